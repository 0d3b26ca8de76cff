/*
 * Switches the pilot's and the gunner's night sights by setting levels on palette faders and
 * changing the 3D view's visual mode. Two tables describe the faders, which the initialise
 * functions create once and later calls only raise or lower. The gunner's sight is either
 * infra-red, which borrows the whole pilot's set, or low-light, which has three dimming faders of
 * its own but still uses the pilot's glare faders. So initialise_pnvs has to run before either
 * sight can show its full effect.
 */
#include "source/avionics/night_vision.h"

#include "library/3dvisual/view_core.h"
#include "library/debug/debug_log.h"
#include "library/graphics/palette.h"
#include "library/install/install_lib.h"
#include "source/avionics/views.h"
#include "source/game_state.h"

namespace vrel {

// Only records the choice: changing it touches neither the faders nor the visual mode.
int32_t pnvs_status = 0;
int32_t gunners_optics_type = OPTICS_LLTV;
NightVisionFaders night_vision{};

namespace {

// At this darkness or more the gunner gets infra-red.
constexpr double FLIR_DARKNESS = 0.7 * FADER_LEVEL_FULL;
constexpr double PNVS_GLARE = 0.8333333333333333;
constexpr double LLTV_GLARE = 0.1;
constexpr int32_t LLTV_DIMMING = 0x1fffffff;  // a quarter of the way to black

// The member pointer lets a constant table name a slot in night_vision that is filled at run time.
// Both first and last belong to the colour range.
struct FaderRow {
  Fader* NightVisionFaders::*fader;
  int32_t mode, first, last, r, g, b;
};

// pnvs_off walks this table, so a new row is cleared without more code, but pnvs_on raises faders
// by name and needs a line for it.
constexpr FaderRow pnvs_rows[] = {
    {&NightVisionFaders::pnvs_fader, FADER_MONOCHROME, OBJECT_COLOURS_FIRST, SKY_COLOURS_LAST, 0,
     1, 1},
    {&NightVisionFaders::pnvs_fader_2, FADER_MONOCHROME, MAP_COLOURS_FIRST, COCKPIT_COLOURS_LAST, 0,
     1, 1},
    {&NightVisionFaders::pnvs_visual_glare, FADER_TOWARDS_COLOUR, OBJECT_COLOURS_FIRST,
     LUMINOUS_COLOURS_LAST, 0, 127, 127},
    {&NightVisionFaders::pnvs_cockpit_glare, FADER_TOWARDS_COLOUR, COCKPIT_COLOURS_FIRST,
     COCKPIT_COLOURS_LAST, 0, 127, 127},
    {&NightVisionFaders::pnvs_map_glare, FADER_TOWARDS_COLOUR, MAP_COLOURS_FIRST, MAP_COLOURS_LAST,
     0, 127, 127},
    {&NightVisionFaders::pnvs_terrain_fade_down, FADER_TOWARDS_COLOUR, TERRAIN_COLOURS_FIRST,
     TERRAIN_COLOURS_LAST, 0, 0, 0},
    {&NightVisionFaders::pnvs_sky_fade_down, FADER_TOWARDS_COLOUR, SKY_COLOURS_FIRST,
     SKY_COLOURS_LAST, 0, 0, 0},
    {&NightVisionFaders::pnvs_luminous_fade_up, FADER_TOWARDS_COLOUR, LUMINOUS_COLOURS_FIRST,
     LUMINOUS_COLOURS_LAST, 255, 255, 255},
    {&NightVisionFaders::pnvs_object_fade_up, FADER_TOWARDS_COLOUR, OBJECT_COLOURS_FIRST,
     OBJECT_COLOURS_LAST, 200, 200, 200},
};

constexpr FaderRow lltv_rows[] = {
    {&NightVisionFaders::lltv_fader, FADER_TOWARDS_COLOUR, OBJECT_COLOURS_FIRST,
     LUMINOUS_COLOURS_LAST, 0, 0, 0},
    {&NightVisionFaders::lltv_cockpit_fader, FADER_TOWARDS_COLOUR, COCKPIT_COLOURS_FIRST,
     COCKPIT_COLOURS_LAST, 0, 0, 0},
    {&NightVisionFaders::lltv_map_fader, FADER_TOWARDS_COLOUR, MAP_COLOURS_FIRST, MAP_COLOURS_LAST,
     0, 0, 0},
};

template <std::size_t N>
void prepare_faders(const FaderRow (&rows)[N]) {
  for (const FaderRow& row : rows) {
    Fader*& fader = night_vision.*row.fader;
    // A fader from an earlier initialisation is reused at level 0, so repeated calls don't pile up
    // duplicates.
    if (fader) {
      set_fader_level(fader, 0, 0);
    } else {
      // The + 1 turns an inclusive range into a count: 16 to 31 would be 16 colours.
      fader = create_fader(row.mode, NIGHT_VISION_PRIORITY, row.first, row.last - row.first + 1, 0,
                           row.r, row.g, row.b);
    }
  }
}

// The palette follows at its next refresh.
void set_level(Fader* fader, int32_t level) {
  // A fader that was never created is skipped, so switching off before initialisation does no harm
  // here.
  if (fader) set_fader_level(fader, level, 0);
}

void set_glare(int32_t level) {
  set_level(night_vision.pnvs_visual_glare, level);
  set_level(night_vision.pnvs_cockpit_glare, level);
  set_level(night_vision.pnvs_map_glare, level);
}

void set_lltv_faders(int32_t level) {
  set_level(night_vision.lltv_fader, level);
  set_level(night_vision.lltv_cockpit_fader, level);
  set_level(night_vision.lltv_map_fader, level);
}

void set_visual_mode(int32_t mode) {
  game_visual_config.visual_mode = mode;
  set_3d_visual_configuration(game_visual_config);
}

// Glare grows with the remaining light and is nil at full darkness. At half darkness PNVS_GLARE
// gives 5/12 of the full level and LLTV_GLARE 1/20.
int32_t glare_level(double factor) {
  return static_cast<int32_t>((FADER_LEVEL_FULL - game_visual_config.darkness) * factor);
}

}  // namespace

void toggle_pnvs_on_off() {
  if (view_mode == VIEW_TURRET || view_mode == VIEW_OPTICS || view_mode == VIEW_CRASH) return;
  pnvs_status = !pnvs_status;
}

// Darkness is read once per call, so the levels stay put until this is called again.
void pnvs_on() {
  const int32_t darkness = game_visual_config.darkness;
  set_level(night_vision.pnvs_fader, 1);
  set_level(night_vision.pnvs_fader_2, 1);
  set_glare(glare_level(PNVS_GLARE));
  // Overcast leaves the scene as the glare makes it.
  if (game_visual_config.clouds != 2 && game_visual_config.clouds != 3) {
    // At half darkness terrain goes an eighth of the way to black, sky a third, and objects an
    // eighth of the way to light grey; luminous colours turn fully white at any darkness.
    set_level(night_vision.pnvs_terrain_fade_down, darkness / 4);
    set_level(night_vision.pnvs_sky_fade_down, static_cast<int32_t>(darkness * 0.6666666666666666));
    set_level(night_vision.pnvs_luminous_fade_up, FADER_LEVEL_FULL);
    set_level(night_vision.pnvs_object_fade_up, static_cast<int32_t>(darkness * 0.25));
  }
  set_visual_mode(VISUAL_MODE_SENSOR);
}

void pnvs_off() {
  for (const FaderRow& row : pnvs_rows) set_level(night_vision.*row.fader, 0);
  set_visual_mode(VISUAL_MODE_NORMAL);
}

void gunners_optics_on() {
  if (gunners_optics_type == OPTICS_FLIR) {
    pnvs_on();
    return;
  }
  set_lltv_faders(LLTV_DIMMING);
  set_glare(glare_level(LLTV_GLARE));
  set_visual_mode(VISUAL_MODE_SENSOR);
}

// Chooses what to undo by the current type, so gunners_optics_type must not change between on and
// off.
void gunners_optics_off() {
  if (gunners_optics_type == OPTICS_FLIR) {
    pnvs_off();
    return;
  }
  set_lltv_faders(0);
  // The low-light branch of gunners_optics_on never raises these two; clearing them removes
  // monochrome left by pnvs_on.
  set_level(night_vision.pnvs_fader, 0);
  set_level(night_vision.pnvs_fader_2, 0);
  set_glare(0);
  set_visual_mode(VISUAL_MODE_NORMAL);
}

void initialise_pnvs() {
  trace_startup_step("initialise_pnvs");
  prepare_faders(pnvs_rows);
  pnvs_status = 0;
}

// The faders are kept at level 0 for prepare_faders to find again.
void deinitialise_pnvs() {
  trace_startup_step("deinitialise_pnvs");
  pnvs_off();
}

int32_t initialise_lltv() {
  prepare_faders(lltv_rows);
  return 1;
}

void initialise_gunners_optics() {
  trace_startup_step("initialise_gunners_optics");
  // Must come before the test, which reads the view's visual_configuration and not
  // game_visual_config.
  set_3d_visual_configuration(game_visual_config);
  gunners_optics_type = visual_configuration.darkness >= FLIR_DARKNESS ? OPTICS_FLIR : OPTICS_LLTV;
  if (gunners_optics_type == OPTICS_LLTV && !initialise_lltv())
    VREL_FATAL("Problem initialising lltv!");
}

void deinitialise_gunners_optics() {
  trace_startup_step("deinitialise_gunners_optics");
  if (gunners_optics_type == OPTICS_LLTV) set_lltv_faders(0);
}

void get_gunners_optics_type(int32_t* type) { *type = gunners_optics_type; }

}  // namespace vrel
