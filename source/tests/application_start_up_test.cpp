// The main routine's start-up: the order of its steps, its window lines, the
// first-run choice, the precedence of its option sources, and the way out
// through the exit keys and vrel_exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "library/3dvisual/visual_3d_hooks.h"
#include "library/animplay/animation_player.h"
#include "library/config/preferences.h"
#include "library/graphics/mouse.h"
#include "library/graphics/tests/display_test_support.h"
#include "library/install/install_lib.h"
#include "library/os/startup_window.h"
#include "library/os/timer.h"
#include "library/system/exit_list.h"
#include "library/system/input.h"
#include "library/system/joystick.h"
#include "library/system/threads.h"
#include "library/testkit/test_support.h"
#include "library/ui/ui_repaint.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "source/drone/soldiers.h"
#include "source/application_main.h"
#include "source/drone/drone.h"
#include "source/game_state.h"
#include "source/menus/missions.h"
#include "source/startup_options.h"

namespace vrel {
namespace {

using test_support::TemporaryTree;
using test_support::write_text_file;

class ApplicationStartUp : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VREL_DATA_ROOTS", tree.rop().c_str(), 1);
    // The menus build their fonts from the glyph sheet.
    test_support::write_empty_glyph_sheet(tree.rop());
    test_support::write_still_movement_files(tree.rop(), manipulator_filenames, MANIPULATOR_SEQUENCES);
    // The start-up loads the chosen theatre from the read-only path.
    test_support::write_bytes(tree.in_rop("vrel.rop"), {});
    for (const char* theatre : {"afghan.wz", "korea.wz"})
      test_support::write_test_theatre(tree.rop(), theatre);
    // The first run's preferences screen sets up the world's colours for its preview.
    test_support::write_test_3d_palette(tree.rop());
    unsetenv("VUDUZA");
    set_timer_virtual(true);
  }
  // The preferences are saved into this test's own tree.
  void TearDown() override { do_registered_exits(); }
  void start(std::vector<std::string> words = {}) {
    words_ = std::move(words);
    std::vector<char*> argv{const_cast<char*>("application")};
    for (std::string& word : words_) argv.push_back(word.data());
    argv.push_back(nullptr);
    start_up_application(static_cast<int>(argv.size() - 1), argv.data());
  }
  static std::vector<std::string> trace() {
    const auto& steps = get_startup_trace();
    return {steps.begin(), steps.end()};
  }
  TemporaryTree tree;
  std::vector<std::string> words_;
};

// The order the steps must keep. The trace names the steps as the program
// runs them from its tables, so a step moved in a table shows here.
const std::vector<std::string> library_steps = {
    "install_debug_log",        "find_read_only_path", "create_system_thread",
    "install_mouse",            "set_preferences_filename", "install_joystick",
    "initialise_maths_library", "install_object_manager",
};

std::vector<std::string> expected_steps(std::vector<std::string> first_screen) {
  std::vector<std::string> steps = {"mouse_dont_change_palette", "print_banner",
                                    "free_animation_buffers", "install_lib32"};
  steps.insert(steps.end(), library_steps.begin(), library_steps.end());
  const std::vector<std::string> before = {
      "register exit keys",
      "process_environment_variable",
      "process_command_line",
      "process_preferences",
      "initialise_sound",
      "initialise_missions",
      "set_ui_palette",
      "set_map",
      "report_run_count",
      "initialise_top_ten",
      "initialise_two_player_messages",
      "intro_sequence",
      "setup_menus",
      "shoe_horn_user_object_routine_into_3d_visual",
      "initialise_manipulation_data",
      "initialise_drone_headers",
      "set_display_screen_active",
      "show_first_screen",
  };
  const std::vector<std::string> after = {"start_music", "reset_mouse_area", "mouse_on"};
  steps.insert(steps.end(), before.begin(), before.end());
  steps.insert(steps.end(), first_screen.begin(), first_screen.end());
  steps.insert(steps.end(), after.begin(), after.end());
  return steps;
}

TEST(StartUpTables, HoldEveryStepOnceInItsOrder) {
  std::vector<std::string> library;
  for (const InstallStep& step : install_steps()) library.push_back(step.name);
  EXPECT_EQ(library, library_steps);
  std::vector<std::string> program;
  for (const ApplicationStartUpStep& step : start_up_steps()) program.push_back(step.name);
  std::vector<std::string> expected = expected_steps({});
  std::erase_if(expected, [](const std::string& name) {
    return std::find(library_steps.begin(), library_steps.end(), name) != library_steps.end();
  });
  EXPECT_EQ(program, expected);
}

TEST_F(ApplicationStartUp, TheFirstRunGoesThroughEveryStepInOrder) {
  set_startup_tracing(true);
  start();
  EXPECT_EQ(trace(), expected_steps({"push_screen_dark(main_screen)",
                                     "push_screen(preferences_screen)"}));
  // The first run is not counted until the preferences screen is left.
  EXPECT_EQ(get_quick_start_game_runs(), 0);
  EXPECT_EQ(get_map(), MAP_AFGHAN);
  int map = 0;
  EXPECT_EQ(get_preferences_int("Set Map", &map), 1);
  EXPECT_EQ(map, MAP_AFGHAN);
  EXPECT_EQ(user_object_routine, articulate_because_visible);
  EXPECT_EQ(ui_user_palette, new_ui_palette);
  EXPECT_EQ(display_screen_active, 1);
  EXPECT_EQ(
      animation_playing_routine_flag_for_signalling_whether_to_free_the_buffer_memory_after_playing_or_failing_to_play_an_animation_file,
      1);
  EXPECT_EQ(mouse_dont_change_palette, 0);
  EXPECT_EQ(mouse_on_count, 1);
  EXPECT_STREQ(thread[current_thread].name, "System");
}

TEST_F(ApplicationStartUp, TheWindowShowsTheBannerAndEachStage) {
  start();
  const int count = number_of_user_strings.load();
  std::vector<std::string> lines(user_strings, user_strings + count);
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], " ");
  EXPECT_EQ(lines[1], "Vrel '96");
  EXPECT_EQ(lines[2], " ");
  // The build time, then the build date.
  EXPECT_TRUE(std::regex_match(lines[3], std::regex(R"(\d\d:\d\d:\d\d [A-Z][a-z]{2} [ \d]\d \d{4})")))
      << lines[3];
  EXPECT_EQ(lines[4], " ");
  const std::vector<std::string> rest(lines.begin() + 5, lines.end());
  EXPECT_EQ(rest, (std::vector<std::string>{"Loading ...", "   System", "   Sound", "   Missions",
                                            "   Map Data"}));
}

TEST_F(ApplicationStartUp, LaterRunsShowTheMainScreenAndCountTheRun) {
  write_text_file(tree.in_cwd("prefs.cfg"), "Quick Start Game Runs=20\r\nSet Map=2\r\n");
  set_startup_tracing(true);
  ::testing::internal::CaptureStdout();
  start();
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(trace(), expected_steps({"push_screen(main_screen)", "update_quick_start_game_runs"}));
  EXPECT_EQ(get_quick_start_game_runs(), 21);
  // Every tenth run reports the count before counting itself.
  EXPECT_NE(out.find("\n20\n\n"), std::string::npos) << out;
  EXPECT_EQ(get_map(), MAP_KOREA);
}

TEST_F(ApplicationStartUp, AMapThatIsNoTheatreFallsBackToTheDefault) {
  write_text_file(tree.in_cwd("prefs.cfg"), "Set Map=77\r\n");
  start();
  EXPECT_EQ(get_map(), MAP_AFGHAN);
}

TEST_F(ApplicationStartUp, CommandLineOverridesEnvironmentAndPreferencesOverrideBoth) {
  setenv("VUDUZA", "-q1 -c2 -J7", 1);
  start({"-Q0", "-J9"});
  EXPECT_EQ(get_throttle_reversed(), 0);
  EXPECT_EQ(game_video_card, 2);
  EXPECT_EQ(max_ever_joystick_timeout, 900);
}

TEST_F(ApplicationStartUp, ThrottleReversalInThePreferencesWins) {
  write_text_file(tree.in_cwd("prefs.cfg"), "Throttle reversal=0\r\n");
  start({"-Q1"});
  EXPECT_EQ(get_throttle_reversed(), 0);
}

void note_exit() { std::fputs("exit list ran\n", stderr); }

TEST_F(ApplicationStartUp, AltXEndsTheProgramWithItsKeyCode) {
  // The exit status keeps the low 8 bits of 4141; the full code is reported.
  EXPECT_EXIT(
      {
        // The menus are on screen now: the toolkit's threads present them.
        test_support::start_test_display();
        start();
        register_exit(note_exit);
        InputEvent alt_x{};
        alt_x.type = EVENT_KEY;
        alt_x.z = EXIT_KEY_ALT_X;
        post_event(&alt_x);
        // The toolkit's input thread takes the key from the ring.
        for (;;) {
          advance_virtual_ticks(1);
          yield();
        }
      },
      ::testing::ExitedWithCode(4141 & 255), "exit list ran\nvrel: exit code 4141\n");
}

TEST_F(ApplicationStartUp, CtrlAltDeleteIsBoundToo) {
  EXPECT_EXIT(
      {
        start();
        dispatch_key(EXIT_KEY_CTRL_ALT_DELETE);
      },
      ::testing::ExitedWithCode(0x3053 & 255), "vrel: exit code 12371\n");
}

TEST(VrelExit, RunsTheExitListAndReportsCodesBeyondEightBits) {
  EXPECT_EXIT(
      {
        register_exit(note_exit);
        vrel_exit(4141);
      },
      ::testing::ExitedWithCode(45), "exit list ran\nvrel: exit code 4141\n");
  EXPECT_EXIT(vrel_exit(-1), ::testing::ExitedWithCode(255), "vrel: exit code -1\n");
  EXPECT_EXIT(
      {
        register_exit(note_exit);
        vrel_exit(30);
      },
      ::testing::ExitedWithCode(30), "^exit list ran\n$");
}

}  // namespace
}  // namespace vrel
