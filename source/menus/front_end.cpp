#include "source/menus/front_end.h"

#include "library/graphics/mouse.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_widgets.h"
#include "source/menus/debrief.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/menu_screens.h"
#include "source/menus/pilot_log.h"
#include "source/menus/preferences_screen.h"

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

// The detail settings of the 3D view come with the game loop's visual
// configuration; the slider value is kept already.
void set_generic_game_detail(int32_t level) {
  if (level < 0 || level > MAX_GAME_DETAIL_LEVEL) return;
  game_detail_slider = level * 10;
}

}  // namespace vrel
