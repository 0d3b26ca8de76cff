/*
 * Holds the front end's shared settings and screen pointers, builds the menus at start-up, and
 * turns one detail level into the values a flight is drawn with. setup_menus creates the screens
 * before it sets up the debrief, logs and preferences. set_generic_game_detail copies a row of a
 * constant table into game_visual_config and the smoke variables, then sets the slider value to
 * match.
 */
#include "source/menus/front_end.h"

#include "library/graphics/mouse.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_widgets.h"
#include "source/game_state.h"
#include "source/menus/debrief.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/menu_screens.h"
#include "source/menus/pilot_log.h"
#include "source/menus/preferences_screen.h"
#include "source/weapons/weapon_rounds.h"

namespace vrel {

int32_t mission_planner_enabled = 0;
int32_t animations_enabled = 1;
int32_t collective_control = 0;
int32_t cyclic_control = 0;
int32_t tailrotor_control = 0;
int32_t sound_speech_enabled = 0;
int32_t sound_music_enabled = 0;
int32_t sound_effects_enabled = 0;
int32_t sound_effects_minimal = 0;

UiObject* main_screen = nullptr;
UiObject* preferences_screen = nullptr;
UiObject* top_ten_screen = nullptr;
UiObject* options_buttons[MAX_OPTIONS_BUTTONS + 1] = {};

int32_t game_detail_slider = 0;

// The loop ends at the first null, so a gap in the array would leave the buttons after it
// unchanged.
void set_options_buttons_displayable(int32_t displayable) {
  for (int i = 0; i < MAX_OPTIONS_BUTTONS && options_buttons[i]; ++i) set_object_displayable(options_buttons[i], displayable);
}

void setup_menus() {
  create_menu_objects();
  initialise_debrief();
  load_logs();
  update_preferences_screen();
  set_mouse_pointer(mp_arrow);
  menu_font = menu_11x15;
}

namespace {

// By level: what the 3D view draws and how long the rounds' smoke lasts.
struct DetailLevel {
  int32_t scan_radius, far_depth_limit, terrain_detail, object_detail;
  bool sky_band, shadows;
  int32_t smoke_density, smoke_lifetime;
};
// The row index is the level: level 0 alone lacks the sky band and has half the depth limit,
// shadows start at level 4, and levels 7 to 9 differ only in scan radius (3, 5, 7).
constexpr DetailLevel DETAIL_LEVELS[MAX_GAME_DETAIL_LEVEL + 1] = {
    {1, 2097152, 0, 0, false, false, 1, 400}, {1, 4194304, 0, 0, true, false, 1, 400},
    {1, 4194304, 1, 0, true, false, 2, 400},  {1, 4194304, 1, 2, true, false, 2, 400},
    {1, 4194304, 1, 2, true, true, 2, 400},   {1, 4194304, 2, 2, true, true, 2, 600},
    {1, 4194304, 2, 3, true, true, 3, 600},   {3, 4194304, 2, 3, true, true, 3, 600},
    {5, 4194304, 2, 3, true, true, 3, 600},   {7, 4194304, 2, 3, true, true, 3, 600},
};

}  // namespace

void set_generic_game_detail(int32_t level) {
  if (level < 0 || level > MAX_GAME_DETAIL_LEVEL) return;
  const DetailLevel& d = DETAIL_LEVELS[level];
  VisualConfig& c = game_visual_config;
  c.scan_radius = d.scan_radius;
  c.far_depth_limit = d.far_depth_limit;
  c.terrain_detail = d.terrain_detail;
  c.object_detail = d.object_detail;
  // Both bits are cleared before the row's are set, so going from level 4 to 3 drops the shadows
  // and keeps the other flags.
  c.flags = (c.flags & ~(VISUAL_FLAG_HORIZON_BAND | VISUAL_FLAG_SHADOWS)) |
            (d.sky_band ? VISUAL_FLAG_HORIZON_BAND : 0) | (d.shadows ? VISUAL_FLAG_SHADOWS : 0);
  smoke_density = d.smoke_density;
  smoke_lifetime = d.smoke_lifetime;
  game_detail_slider = level * 10;
}

}  // namespace vrel
