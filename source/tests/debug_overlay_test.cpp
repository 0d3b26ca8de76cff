// The frame-rate line and the debug keys.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "library/3dvisual/object_buffer.h"
#include "library/graphics/polygon.h"
#include "library/install/install_lib.h"
#include "library/graphics/screen.h"
#include "library/system/input.h"
#include "library/system/keys.h"
#include "source/debug_overlay.h"
#include "source/models/flight_model.h"
#include "source/menus/flight_record.h"
#include "source/menus/game_flow.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/pilot_log.h"
#include "source/game_loop.h"
#include "source/game_state.h"

namespace vrel {
namespace {

// Checks the frame-rate line and the keys that steer it and the detail settings. The code under
// test keeps its state in globals, so the fixture gives the cheat flags, the rates, the held keys
// and the visual configuration known values before each test. The tests then call the formatting,
// drawing and key routines directly and read back the text, the pixels, the globals or the startup
// trace. Tracing is switched on for the one test that reads the names which the view keys leave
// behind.
class DebugAids : public ::testing::Test {
 protected:
  void SetUp() override {
    global_debug_cheat_flag = model_cheats_enabled = 0;
    frame_rate = average_frame_rate = 0.0;
    set_startup_tracing(true);
    for (auto& down : db_16bit.key_down) down = 0;
    game_visual_config.scan_radius = 7;
    // Both low bits are set, so the two object detail keys can be seen to clear and set one bit
    // each.
    game_visual_config.object_detail = 3;
    game_visual_config.terrain_detail = 2;
    game_visual_config.flags = 0x0a;
    do_not_exceed_map_sector_scan = 7;
    initialise_debug_information();
  }
  void TearDown() override {
    set_startup_tracing(false);
    for (auto& down : db_16bit.key_down) down = 0;
  }
  // Replaces the whole set of held keys, so hold({}) releases everything. It writes the key table
  // directly and queues no key event.
  static void hold(std::initializer_list<int32_t> keys) {
    for (auto& down : db_16bit.key_down) down = 0;
    for (int32_t key : keys) db_16bit.key_down[key] = 1;
  }
};

TEST_F(DebugAids, TheLineShowsTheFiguresOfTheFrame) {
  // Both rates are padded to six characters and cut to three significant digits: 24.5678 becomes
  // 24.6, and 1234.5 becomes 1.23e+03, which is wider than its field and pushes the rest along.
  // The counts are printed unpadded, signs included.
  const struct {
    double rate, average;
    int32_t polygons, objects, behind;
    const char* line;
  } cases[] = {
      {25.0, 24.5678, 1234, 56, 7, "FRAMES=    25 : AVERAGE=  24.6 : POLYGONS=1234 : OBJECTS=56 : BEHIND=7"},
      {std::numeric_limits<double>::infinity(), 0.0, 0, 0, 0,
       "FRAMES=   inf : AVERAGE=     0 : POLYGONS=0 : OBJECTS=0 : BEHIND=0"},
      {0.5, 1234.5, -1, 7200, 12, "FRAMES=   0.5 : AVERAGE=1.23e+03 : POLYGONS=-1 : OBJECTS=7200 : BEHIND=12"},
  };
  for (const auto& c : cases) {
    frame_rate = c.rate;
    average_frame_rate = c.average;
    polygons_per_frame = c.polygons;
    num_buffered_objects = c.objects;
    num_behind_objects = c.behind;
    char line[200];
    format_debug_information(line, sizeof line);
    EXPECT_EQ(std::string(line), c.line);
  }
}

TEST_F(DebugAids, FAndAltShowTheLineFromCheatLevelFiveAndFAndCtrlHideIt) {
  // Level 4 is one short of the permission, so the same held keys do nothing until the level is 5.
  global_debug_cheat_flag = 4;
  hold({KEY_F, KEY_ALT});
  display_debug_information();
  EXPECT_EQ(display_frame_rate, 0);
  global_debug_cheat_flag = 5;
  display_debug_information();
  EXPECT_EQ(display_frame_rate, 1);
  // The keys switch a lasting state: with nothing held the line stays on until F and Ctrl hide it.
  hold({});
  display_debug_information();
  EXPECT_EQ(display_frame_rate, 1);
  hold({KEY_F, KEY_CTRL});
  display_debug_information();
  EXPECT_EQ(display_frame_rate, 0);
  // With Alt and Ctrl both down the line must not come on.
  hold({KEY_F, KEY_ALT, KEY_CTRL});
  display_debug_information();
  EXPECT_EQ(display_frame_rate, 0);
  initialise_debug_information();
  EXPECT_EQ(display_frame_rate, 0);
}

TEST_F(DebugAids, TheLineIsDrawnAtTheTopLeftInColourOne) {
  Screen* screen = create_screen(400, 20);
  set_active_screen(screen);
  clear_screen(0);
  display_debug_information();  // off: nothing
  int drawn = 0;
  // A row is width plus modulo bytes long, so stepping by the width alone would read the wrong
  // pixels whenever modulo is not zero.
  for (int32_t y = 0; y < 20; ++y)
    for (int32_t x = 0; x < 400; ++x) drawn += screen->pixels[y * (screen->width + screen->modulo) + x] != 0;
  EXPECT_EQ(drawn, 0);

  // Set directly, because no keys are held here and the cheat level is 0; drawing depends on this
  // flag.
  display_frame_rate = 1;
  frame_rate = 30.0;
  display_debug_information();
  int ones = 0, below = 0;
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 400; ++x) {
      const uint8_t p = screen->pixels[y * (screen->width + screen->modulo) + x];
      if (p == 1) ++ones;
      // The text has to fit in rows 0 to 8; a coloured pixel from row 9 down counts as a failure.
      if (p != 0 && y >= 9) ++below;
      EXPECT_TRUE(p == 0 || p == 1);
    }
  }
  EXPECT_GT(ones, 100);
  EXPECT_EQ(below, 0);
  // The screen is taken out of use before it is destroyed, so the active screen never points at
  // freed memory.
  set_active_screen(nullptr);
  destroy_screen(screen);
}

TEST_F(DebugAids, TheDetailKeysChangeTheConfigurationInPlace) {
  set_visual_configuration(KEY_ALT_BIT | KEY_3);
  EXPECT_EQ(game_visual_config.scan_radius, 3);
  // The sector scan limit has to follow the radius, or the two would disagree after a key press.
  EXPECT_EQ(do_not_exceed_map_sector_scan, 3);
  set_visual_configuration(KEY_ALT_BIT | KEY_7);
  EXPECT_EQ(game_visual_config.scan_radius, 7);

  // These keys toggle bits: 9 takes 3 to 1 and 0 takes 1 to 0. Pressed again in the other order
  // they go 0, 1, 3.
  set_visual_configuration(KEY_ALT_BIT | KEY_9);
  EXPECT_EQ(game_visual_config.object_detail, 1);
  set_visual_configuration(KEY_ALT_BIT | KEY_0);
  EXPECT_EQ(game_visual_config.object_detail, 0);
  set_visual_configuration(KEY_ALT_BIT | KEY_0);
  set_visual_configuration(KEY_ALT_BIT | KEY_9);
  EXPECT_EQ(game_visual_config.object_detail, 3);

  for (int32_t level = 0; level < 3; ++level) {
    // Relies on F1, F2 and F3 having consecutive key codes.
    set_visual_configuration(KEY_ALT_BIT | (KEY_F1 + level));
    EXPECT_EQ(game_visual_config.terrain_detail, level);
  }
  // Starting from 0x0a, Alt+8 clears 0x02 and leaves 0x08, then Alt+F4 clears 0x08.
  set_visual_configuration(KEY_ALT_BIT | KEY_8);
  EXPECT_EQ(game_visual_config.flags, 0x08);
  set_visual_configuration(KEY_ALT_BIT | KEY_F4);
  EXPECT_EQ(game_visual_config.flags, 0x00);

  // The radius is 7 here, so a plain 3 wrongly taken for Alt+3 would show up as 3.
  const VisualConfig before = game_visual_config;
  set_visual_configuration(KEY_ALT_BIT | KEY_F5);
  set_visual_configuration(KEY_3);
  EXPECT_EQ(game_visual_config.scan_radius, before.scan_radius);
  EXPECT_EQ(game_visual_config.flags, before.flags);
}

TEST_F(DebugAids, TheFlightModelKeysAreBoundOnlyWithTheCheatPermission) {
  // Cleared first, so that the 1 expected at the end can come only from the key.
  over_torque_flag = 0;
  push_keyboard();
  model_cheats_enabled = 0;
  register_debug_keys();
  EXPECT_EQ(dispatch_key(0x1014), 0);
  EXPECT_EQ(dispatch_key(0x700F), 0);
  EXPECT_EQ(dispatch_key(0x1001), 1);  // Alt+Esc: taken, nothing done
  EXPECT_EQ(dispatch_key(0x58), 1);
  EXPECT_EQ(dispatch_key(0x4058), 1);
  const auto& trace = get_startup_trace();
  // Exactly two names: the view keys left one each, and Alt+Esc left none. The size is asserted
  // before the entries are indexed.
  ASSERT_EQ(trace.size(), 2u);
  EXPECT_STREQ(trace[0], "set_next_drone_view");
  EXPECT_STREQ(trace[1], "set_last_drone_view");
  EXPECT_EQ(dispatch_key(0x1004), 1);
  EXPECT_EQ(game_visual_config.scan_radius, 3);
  pop_keyboard();

  push_keyboard();
  // The permission is set before the keys are registered, as in the first half, and now the two
  // refused keys are taken.
  model_cheats_enabled = 1;
  register_debug_keys();
  EXPECT_EQ(dispatch_key(0x1014), 1);
  EXPECT_EQ(over_torque_flag, 1);
  EXPECT_EQ(dispatch_key(0x700F), 1);
  pop_keyboard();
}

}  // namespace
}  // namespace vrel
