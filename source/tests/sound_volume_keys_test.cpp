// The two keys of the master volume at start-up: the main routine's
// "Sound Volume" is read first and the sound's "Sound Master Volume" after,
// so the latter wins when both are there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "library/os/timer.h"
#include "library/system/exit_list.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "source/drone/soldiers.h"
#include "source/application_main.h"
#include "source/sound/sound_effects.h"

namespace vrel {
namespace {

class SoundVolumeKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("VREL_DATA_ROOTS", tree.rop().c_str(), 1);
    // The menus build their fonts from the glyph sheet.
    test_support::write_empty_glyph_sheet(tree.rop());
    test_support::write_still_movement_files(tree.rop(), manipulator_filenames, MANIPULATOR_SEQUENCES);
    test_support::write_bytes(tree.in_rop("vrel.rop"), {});
    test_support::write_test_theatre(tree.rop(), "afghan.wz");
    test_support::write_test_3d_palette(tree.rop());
    unsetenv("VUDUZA");
    set_timer_virtual(true);
  }
  void TearDown() override { do_registered_exits(); }
  void start(const std::string& prefs) {
    test_support::write_text_file(tree.in_cwd("prefs.cfg"), prefs);
    char name[] = "application";
    char* argv[] = {name, nullptr};
    start_up_application(1, argv);
  }
  test_support::TemporaryTree tree;
};

TEST_F(SoundVolumeKeys, TheLaterKeyWinsWhenBothArePresent) {
  start("Sound Volume=20\r\nSound Master Volume=44\r\nSound Music Volume=30\r\n");
  EXPECT_EQ(sound_master_volume, 44);
  EXPECT_EQ(sound_music_volume, 30);
}

TEST_F(SoundVolumeKeys, TheOlderKeyAloneStillSetsTheMasterVolume) {
  start("Sound Volume=20\r\n");
  EXPECT_EQ(sound_master_volume, 20);
  EXPECT_EQ(sound_music_volume, 63);
}

}  // namespace
}  // namespace vrel
