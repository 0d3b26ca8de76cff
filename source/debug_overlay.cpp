/*
 * Draws one line of frame figures and handles the keys that alter the 3D settings in flight.
 * register_debug_keys ties key combinations to handlers, which write straight into shared state
 * such as game_visual_config. The overlay's switch takes another path: display_debug_information
 * polls the held keys itself and keeps the result in display_frame_rate, which
 * initialise_debug_information clears.
 */
#include "source/debug_overlay.h"

#include <cstdio>

#include "library/3dvisual/object_buffer.h"
#include "library/graphics/picture.h"
#include "library/graphics/polygon.h"
#include "library/graphics/text.h"
#include "library/system/input.h"
#include "library/system/memory.h"
#include "source/models/flight_model.h"
#include "source/drone/drone_tasks.h"
#include "source/menus/flight_record.h"
#include "source/menus/game_flow.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/pilot_log.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/models/physical_model.h"

namespace vrel {

int32_t display_frame_rate = 0;

namespace {

constexpr int32_t OVERLAY_CHEAT_LEVEL = 5;
constexpr std::size_t OVERLAY_LINE_SIZE = 200;
constexpr int32_t OVERLAY_COLOUR = 1;

// Flag bits of the visual configuration and object-detail bits.
constexpr int32_t HORIZON_BAND = 1 << 1;
constexpr int32_t SHADOWS = 1 << 3;
// Equals HORIZON_BAND (both 2), but the two never clash: this bit lives in object_detail, that one
// in flags.
constexpr int32_t GOURAUD_OBJECTS = 1 << 1;
constexpr int32_t TEXTURED_OBJECTS = 1 << 0;

}  // namespace

void initialise_debug_information() {
  display_frame_rate = 0;
  add_monitor("frame_rate ... ");
  add_monitor("delta_time ... ");
  add_monitor("polygons_per_frame ... ");
}

void format_debug_information(char* line, std::size_t size) {
  std::snprintf(line, size, "FRAMES=%6.3g : AVERAGE=%6.3g : POLYGONS=%d : OBJECTS=%d : BEHIND=%d",
                frame_rate, average_frame_rate, polygons_per_frame, num_buffered_objects,
                num_behind_objects);
}

void display_debug_information() {
  if (display_frame_rate != 0) {
    char line[OVERLAY_LINE_SIZE];
    format_debug_information(line, sizeof line);
    // Position, colour and font are shared text state, so all are set here rather than taken as
    // the last text left them.
    text_x_position = 0;
    text_y_position = 0;
    text_colour = OVERLAY_COLOUR;
    set_text_font(&standard_5x9);
    print_text_string(line);
  }
  // Held keys, not key events: both act on every frame they are held.
  const bool allowed = global_debug_cheat_flag >= OVERLAY_CHEAT_LEVEL;
  // Read after the drawing, so a change shows from the next call. With F, Alt and Ctrl all held,
  // the second test wins and the overlay ends up off. The cheat level gates only these keys, not
  // the drawing above.
  if (allowed && check_key(KEY_F) && check_key(KEY_ALT)) display_frame_rate = 1;
  if (allowed && check_key(KEY_F) && check_key(KEY_CTRL)) display_frame_rate = 0;
}

int breakout(KeyCode, KeyBinding*) { return 1; }

int screen_shot(KeyCode, KeyBinding*) {
  take_screen_shot();
  return 1;
}

int set_visual_configuration(KeyCode key, KeyBinding*) {
  VisualConfig& config = game_visual_config;
  switch (key) {
    case KEY_ALT_BIT | KEY_1:
    case KEY_ALT_BIT | KEY_2:
    case KEY_ALT_BIT | KEY_3:
    case KEY_ALT_BIT | KEY_4:
    case KEY_ALT_BIT | KEY_5:
    case KEY_ALT_BIT | KEY_6:
    case KEY_ALT_BIT | KEY_7:
      // The mask drops the Alt bit, and the distance from KEY_1 gives the radius: Alt+3 leaves
      // KEY_3, 2 above KEY_1, plus 1 makes 3. This needs KEY_1 to KEY_7 to have consecutive codes.
      config.scan_radius = (key & 0x7f) - KEY_1 + 1;
      do_not_exceed_map_sector_scan = config.scan_radius;
      break;
    // The exclusive-or flips one bit and keeps the rest, so a second press restores the setting.
    case KEY_ALT_BIT | KEY_8: config.flags ^= HORIZON_BAND; break;
    case KEY_ALT_BIT | KEY_9: config.object_detail ^= GOURAUD_OBJECTS; break;
    case KEY_ALT_BIT | KEY_0: config.object_detail ^= TEXTURED_OBJECTS; break;
    case KEY_ALT_BIT | KEY_F1: config.terrain_detail = 0; break;
    case KEY_ALT_BIT | KEY_F2: config.terrain_detail = 1; break;
    case KEY_ALT_BIT | KEY_F3: config.terrain_detail = 2; break;
    case KEY_ALT_BIT | KEY_F4: config.flags ^= SHADOWS; break;
    default: break;
  }
  return 1;
}

namespace {

int next_drone_view(KeyCode, KeyBinding*) {
  set_next_drone_view();
  return 1;
}

int last_drone_view(KeyCode, KeyBinding*) {
  set_last_drone_view();
  return 1;
}

}  // namespace

void register_debug_keys() {
  register_key(KEY_ALT_BIT | KEY_ESCAPE, breakout);
  register_key(KEY_ALT_BIT | KEY_BACKSPACE, screen_shot);
  // Walks the digits as one run of codes, which relies on KEY_0 coming after KEY_9, not before
  // KEY_1.
  for (KeyCode digit = KEY_1; digit <= KEY_0; ++digit) {
    register_key(KEY_ALT_BIT | digit, set_visual_configuration);
  }
  for (KeyCode f = KEY_F1; f <= KEY_F4; ++f) register_key(KEY_ALT_BIT | f, set_visual_configuration);
  // Tested only at registration: a later change of the flag neither adds nor removes these two
  // bindings.
  if (model_cheats_enabled != 0) {
    register_key(KEY_ALT_BIT | KEY_T, toggle_overtorque);
    register_key(KEY_ALT_BIT | KEY_CTRL_BIT | KEY_SHIFT_BIT | KEY_TAB, model_cheat);
  }
  register_key(KEY_F12, next_drone_view);
  register_key(KEY_SHIFT_BIT | KEY_F12, last_drone_view);
}

}  // namespace vrel
