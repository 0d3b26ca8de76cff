// Left Shift held at start-up passes over the first-run preferences screen:
// the main screen comes first and the run is counted at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "library/config/preferences.h"
#include "library/install/install_lib.h"
#include "library/os/timer.h"
#include "library/system/exit_list.h"
#include "library/system/input.h"
#include "library/system/keys.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "source/drone/soldiers.h"
#include "source/application_main.h"
#include "source/startup_options.h"

namespace vrel {
namespace {

// Runs the whole start-up in a temporary data tree with Left Shift already down, then reads the
// end of the startup trace. The key is sent through the ordinary keyboard entry before start-up
// begins, since that is when it has to be seen. The run count is checked both in memory and in the
// stored preferences.
TEST(FirstRunChoice, LeftShiftHeldShowsTheMainScreenAndCountsTheRun) {
  test_support::TemporaryTree tree;
  setenv("VREL_DATA_ROOTS", tree.rop().c_str(), 1);
  // The menus build their fonts from the glyph sheet.
  test_support::write_empty_glyph_sheet(tree.rop());
  test_support::write_still_movement_files(tree.rop(), manipulator_filenames, MANIPULATOR_SEQUENCES);
  test_support::write_bytes(tree.in_rop("vrel.rop"), {});
  test_support::write_test_theatre(tree.rop(), "afghan.wz");
  test_support::write_test_3d_palette(tree.rop());
  unsetenv("VUDUZA");
  set_timer_virtual(true);
  windows_key_int(KEY_LEFT_SHIFT);
  // Without the key registered as held, the rest would test the ordinary path.
  ASSERT_EQ(check_key(KEY_LEFT_SHIFT), 1);

  set_startup_tracing(true);
  char program[] = "application";
  char* argv[] = {program, nullptr};
  start_up_application(1, argv);

  // The trace holds C strings; copying them makes the comparison go by text and not by address.
  const std::vector<std::string> steps(get_startup_trace().begin(), get_startup_trace().end());
  const std::vector<std::string> main_first = {"push_screen(main_screen)",
                                               "update_quick_start_game_runs", "start_music"};
  // Guards the iterator arithmetic below, which reaches five entries back from the end.
  ASSERT_GE(steps.size(), main_first.size() + 3);
  // The last two steps are left out: of eight names, entries 3 to 5 are compared.
  EXPECT_EQ(std::vector<std::string>(steps.end() - 5, steps.end() - 2), main_first);
  EXPECT_EQ(get_quick_start_game_runs(), 1);
  int runs = 0;
  EXPECT_EQ(get_preferences_int("Quick Start Game Runs", &runs), 1);
  EXPECT_EQ(runs, 1);
  do_registered_exits();
}

}  // namespace
}  // namespace vrel
