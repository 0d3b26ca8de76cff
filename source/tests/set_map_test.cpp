/*
 * Writes two small theatres that differ in one post's height, then switches between them with
 * set_map and reads the effect from globals. The highest terrain shows which theatre is loaded,
 * and the stored preference shows that the choice was kept. A return of 1 goes with a load, 0 with
 * a map that is already current or unknown.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "library/3dvisual/terrain.h"
#include "library/config/preferences.h"
#include "library/maths/trig_tables.h"
#include "library/system/exit_list.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "source/game_state.h"
#include "source/menus/missions.h"

namespace vrel {
namespace {

TEST(SetMap, LoadsTheChosenTheatreOnce) {
  test_support::TemporaryTree tree;
  compute_trig_tables();
  // Korea's ground is 700 feet high, the training area's 50.
  std::vector<uint8_t> grid = test_support::make_test_grid();
  test_support::set_test_post(grid, 4, 4, 700);
  test_support::write_test_theatre(tree.cwd(), "korea.wz", grid);
  // The same grid is reused, so this overwrites the 700-foot post and leaves 50 for the second
  // theatre.
  test_support::set_test_post(grid, 4, 4, 50);
  test_support::write_test_theatre(tree.cwd(), "saratov.wz", grid);
  set_preferences_filename("prefs.cfg");

  EXPECT_EQ(set_map(MAP_KOREA), 1);
  EXPECT_STREQ(game_visual_init.theatre_directory, "korea.wz\\");
  EXPECT_STREQ(game_visual_init.common_directory, "3DDATA\\");
  EXPECT_EQ(max_terrain_elevation, 700 * 256);
  EXPECT_EQ(game_visual_init.load_flags & 3, 0u);  // the theatre bit is cleared again
  int32_t stored = 0;
  EXPECT_EQ(get_preferences_int("Set Map", &stored), 1);
  EXPECT_EQ(stored, MAP_KOREA);
  EXPECT_EQ(get_map(), MAP_KOREA);

  EXPECT_EQ(set_map(MAP_KOREA), 0);  // current already: nothing loads
  EXPECT_EQ(set_map(MAP_SARATOV), 1);
  EXPECT_EQ(max_terrain_elevation, 50 * 256);
  EXPECT_EQ(set_map(9), 0);  // no such theatre: the current one stays
  EXPECT_EQ(get_map(), MAP_SARATOV);
  // Must run before tree goes out of scope.
  do_registered_exits();
}

}  // namespace
}  // namespace vrel
