// The start-up preferences: what each setting holds without a preferences
// file and with one that names every key, and the run counter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/sound/sound.h"
#include "library/system/exit_list.h"
#include "library/system/joystick.h"
#include "library/testkit/test_support.h"
#include "source/flight_controls.h"
#include "source/game_state.h"
#include "source/menus/front_end.h"
#include "source/models/flight_model.h"
#include "source/sound/sound_effects.h"
#include "source/startup_options.h"
#include "source/time_of_day.h"

namespace vrel {
namespace {

using test_support::TemporaryTree;
using test_support::write_text_file;

// Every setting the start-up preferences reach, with its preference key.
struct Setting {
  const char* key;
  int32_t* value;
};
const Setting settings[] = {
    {"Quick Start Game Runs", &quick_start_game_runs},
    {"Visual Resolution", &game_video_mode},
    {"Model ID", &model_id},
    {"Forces Type", &forces_type},
    {"Mission Planner", &mission_planner_enabled},
    {"Animations", &animations_enabled},
    {"Throttle reversal", &throttle_reversed},
    {"Sound Speech", &sound_speech_enabled},
    {"Sound Music", &sound_music_enabled},
    {"Sound effects", &sound_effects_enabled},
    {"Sound effects level", &sound_effects_minimal},
    {"Sound Volume", &sound_master_volume},
    {"Sound Card", &sound_card_type},
    {"Sound Address", &sound_address},
    {"Sound IRQ", &sound_irq},
    {"Sound DMA", &sound_dma},
    {"Collective control", &collective_control},
    {"Cyclic control", &cyclic_control},
    {"Tailrotor control", &tailrotor_control},
    {"Control Deadband Size", &control_deadband_size},
    {"Joystick Ax Min", &joy_minax},
    {"Joystick Ax Mid", &joy_midax},
    {"Joystick Ax Max", &joy_maxax},
    {"Joystick Ay Min", &joy_minay},
    {"Joystick Ay Mid", &joy_miday},
    {"Joystick Ay Max", &joy_maxay},
    {"Joystick Bx Min", &joy_minbx},
    {"Joystick Bx Mid", &joy_midbx},
    {"Joystick Bx Max", &joy_maxbx},
    {"Joystick By Min", &joy_minby},
    {"Joystick By Mid", &joy_midby},
    {"Joystick By Max", &joy_maxby},
};

class StartupPreferences : public ::testing::Test {
 protected:
  void SetUp() override { install_debug_log(); }
  // Saving at exit writes into this test's own tree.
  void TearDown() override { do_registered_exits(); }
  void load(const std::string& text) {
    if (!text.empty()) write_text_file(tree.in_cwd("prefs.cfg"), text);
    set_preferences_filename("prefs.cfg");
  }
  static int32_t preference(const char* key) {
    int value = -12345;
    get_preferences_int(key, &value);
    return value;
  }
  TemporaryTree tree;
};

TEST_F(StartupPreferences, WithoutAFileEverySettingTakesItsDefault) {
  // Those that the reading sets first do not keep what was there before.
  animations_enabled = 0;
  sound_master_volume = 5;
  sound_card_type = 7;
  sound_address = sound_irq = sound_dma = 9;
  set_throttle_reversed(1);  // as a command-line option left it
  load("");
  process_preferences();
  const int32_t expected[] = {0, 1, 2, 0, 0, 1, 1, 0, 0, 0, 0, 63, 1, -1, -1, -1,
                              0, 0, 0, 0, 0, 0, 0,  0, 0, 0, 0, 0, 0, 0, 0, 0};
  static_assert(std::size(expected) == std::size(settings));
  for (std::size_t i = 0; i < std::size(settings); ++i) {
    EXPECT_EQ(*settings[i].value, expected[i]) << settings[i].key;
  }
  EXPECT_EQ(rotor_rotation_reversal, 1.0);
  EXPECT_EQ(game_detail_slider, 0);
  EXPECT_EQ(preference("Key Task"), 6);
  EXPECT_EQ(preference("Visual Detail"), -12345);  // reading writes nothing else
}

TEST_F(StartupPreferences, EveryKeyReachesItsOwnSetting) {
  // Distinct values show a key that was misspelt or read into the wrong place.
  std::string text;
  for (std::size_t i = 0; i < std::size(settings); ++i) {
    text += std::string(settings[i].key) + "=" + std::to_string(i + 1) + "\r\n";
  }
  text += "visual detail=7\r\nRotor direction=-1\r\n";
  load(text);
  process_preferences();
  for (std::size_t i = 0; i < std::size(settings); ++i) {
    EXPECT_EQ(*settings[i].value, static_cast<int32_t>(i + 1)) << settings[i].key;
  }
  EXPECT_EQ(rotor_rotation_reversal, -1.0);
  EXPECT_EQ(game_detail_slider, 70);
  EXPECT_EQ(preference("Key Task"), 6);
}

TEST_F(StartupPreferences, OutOfRangeLevelsLeaveTheirSettingAlone) {
  // The enemy-strength level picks a table row; the detail level 0 to 9.
  load("Forces Type=12\r\nVisual Detail=10\r\n");
  process_preferences();
  EXPECT_EQ(forces_type, 0);
  EXPECT_EQ(game_detail_slider, 0);
  set_preferences_int("Forces Type", -2);
  set_preferences_int("Visual Detail", 9);
  process_preferences();
  EXPECT_EQ(forces_type, -2);
  EXPECT_EQ(game_detail_slider, 90);
}

TEST_F(StartupPreferences, TheRunCounterIsKeptInThePreferences) {
  load("Quick Start Game Runs=41\r\n");
  process_preferences();
  EXPECT_EQ(get_quick_start_game_runs(), 41);
  update_quick_start_game_runs();
  EXPECT_EQ(get_quick_start_game_runs(), 42);
  EXPECT_EQ(preference("Quick Start Game Runs"), 42);
  // A counter at its limit stays there.
  set_quick_start_game_runs(INT32_MAX);
  update_quick_start_game_runs();
  EXPECT_EQ(preference("Quick Start Game Runs"), INT32_MAX);
}

}  // namespace
}  // namespace vrel
