// Display modes: the table of the four modes, what a driver that lacks a
// size does to each, and the resets that follow a successful change.
#include <gtest/gtest.h>

#include "library/debug/debug_log.h"
#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/graphics/tests/display_test_support.h"

namespace vrel {
namespace {

using test_support::start_test_display;

// Nothing is set up here, so these are the initial values of the globals, and they hold only while
// no mode has been set earlier in the process.
TEST(DisplayMode, BeforeAnyModeTheDisplayReads320By240) {
  EXPECT_EQ(video_screen_width, 320);
  EXPECT_EQ(video_screen_height, 240);
  EXPECT_EQ(video_screen_x_max, 319);
  EXPECT_EQ(video_screen_y_max, 239);
  EXPECT_EQ(half_video_screen_width, 160);
  EXPECT_EQ(mouse_pointer_x, 160);
  EXPECT_EQ(mouse_pointer_y, 120);
}

TEST(DisplayMode, EachModeSetsItsSizeExtentFlipChainAndRowSteps) {
  ASSERT_TRUE(start_test_display());
  struct Case {
    int32_t mode, width, height, double_buffer;
  };
  // The list goes back and forth between modes with and without a flip chain, so the back surface
  // has to be both created and removed on the way. The first mode comes again at the end, reached
  // from a flipped one.
  const Case cases[] = {{VIDEO_MODE_640_480, 640, 480, 0},
                        {VIDEO_MODE_320_240, 320, 240, 1},
                        {VIDEO_MODE_800_600, 800, 600, 0},
                        {VIDEO_MODE_320_200, 320, 200, 1},
                        {VIDEO_MODE_640_480, 640, 480, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // Set to 1 before each change, so that the 0 read below proves the change cleared it.
    video_double_buffer = 1;
    ASSERT_EQ(set_video_mode(c.mode), 1);
    EXPECT_EQ(video_mode, c.mode);
    EXPECT_EQ(video_double_buffer, 0);
    EXPECT_EQ(vesa_double_buffer, c.double_buffer);
    EXPECT_EQ(video_screen_width, c.width);
    EXPECT_EQ(video_screen_height, c.height);
    EXPECT_EQ(video_screen_x_min, 0);
    EXPECT_EQ(video_screen_y_min, 0);
    EXPECT_EQ(video_screen_x_max, c.width - 1);
    EXPECT_EQ(video_screen_y_max, c.height - 1);
    EXPECT_EQ(half_video_screen_width, c.width / 2);
    EXPECT_EQ(half_video_screen_height, c.height / 2);
    EXPECT_EQ(display_surface_exists(DISPLAY_BACK), c.double_buffer == 1);
    // Rows are stepped by the surface's pitch, which may be larger than the width. With a pitch of
    // 640, the last row of a 480-row mode starts at 479 * 640 = 306560.
    const int32_t pitch = display_surface_pitch(DISPLAY_PRIMARY);
    EXPECT_GE(pitch, c.width);
    EXPECT_EQ(windows_buffer_steps[c.height - 1], (c.height - 1) * pitch);
    EXPECT_EQ(mouse_pointer_x, c.width / 2);
    EXPECT_EQ(mouse_pointer_y, c.height / 2);
  }
}

TEST(DisplayMode, UnknownModesAreFatal) {
  install_debug_log();
  ASSERT_TRUE(start_test_display());
  // Each exit happens in a child process, so the loop goes on to the next mode with this process
  // unchanged.
  for (int32_t mode : {4, -1, 100})
    EXPECT_EXIT(set_video_mode(mode), ::testing::ExitedWithCode(10), "Video mode unknown");
}

// Requests are installed but no display is started. The change returns 0 and the width stays 320,
// although video_mode reads as the 640 by 480 mode: that variable alone does not show that a mode
// is in force.
TEST(DisplayMode, WithoutADisplayNoModeIsSet) {
  install_display_requests();
  EXPECT_EQ(set_video_mode(VIDEO_MODE_640_480), 0);
  EXPECT_EQ(video_mode, VIDEO_MODE_640_480);
  EXPECT_EQ(video_screen_width, 320);
}

// A driver whose list lacks one size: the flipped modes refuse, the others
// stop the program.
TEST(DisplayMode, AMissingSizeRefusesFlippedModesAndStopsTheOthers) {
  install_debug_log();
  // The driver's list has to be in place before the display starts, since the start finds out
  // which sizes are available.
  const DisplaySize without_320_240[] = {{320, 200, 8}, {640, 480, 8}, {800, 600, 8}};
  set_display_driver_modes(without_320_240, 3);
  ASSERT_TRUE(start_test_display());
  ASSERT_EQ(set_video_mode(VIDEO_MODE_640_480), 1);
  initialise_solid_colours();
  // These three values differ from what a reset would leave; solid_colours[3], for one, would
  // become 0x03030303. If they survive, the refused initialisation returned before it touched the
  // tables.
  colour_intensity[5][9] = 77;
  solid_colours[3] = 0;
  original_rgb_values[0] = 99;
  EXPECT_EQ(initialise_graphics_library(0, VIDEO_MODE_320_240), 0);
  // Nothing was reset, and the display kept its mode.
  EXPECT_EQ(colour_intensity[5][9], 77);
  EXPECT_EQ(solid_colours[3], 0u);
  EXPECT_EQ(original_rgb_values[0], 99);
  EXPECT_EQ(video_screen_width, 640);

  const DisplaySize without_800_600[] = {{320, 200, 8}, {320, 240, 8}, {640, 480, 8}};
  set_display_driver_modes(without_800_600, 3);
  // The display is released and started again so that the new list takes effect. Now the flipped
  // 320 by 240 mode succeeds, and the missing 800 by 600 mode, which has no flip chain, ends the
  // program instead of returning 0.
  send_window_request(WindowRequest::RELEASE_DISPLAY, 0);
  ASSERT_TRUE(start_test_display());
  EXPECT_EQ(set_video_mode(VIDEO_MODE_320_240), 1);
  EXPECT_EXIT(set_video_mode(VIDEO_MODE_800_600), ::testing::ExitedWithCode(10),
              "Video mode not supported");
}

TEST(DisplayMode, AvailabilityIgnoresColourDepth) {
  // No size is listed at 8 bits, yet both count as available and 640 by 480 can be set. A size
  // that is absent at every depth, such as 320 by 200, is still refused.
  const DisplaySize deep_only[] = {{640, 480, 16}, {800, 600, 32}};
  set_display_driver_modes(deep_only, 2);
  ASSERT_TRUE(start_test_display());
  EXPECT_EQ(windows_640_480, 1);
  EXPECT_EQ(windows_800_600, 1);
  EXPECT_EQ(windows_320_240, 0);
  EXPECT_EQ(set_video_mode(VIDEO_MODE_640_480), 1);
  EXPECT_EQ(set_video_mode(VIDEO_MODE_320_200), 0);
}

TEST(DisplayMode, ASuccessfulInitialisationResetsTheTablesAndReadsThePalette) {
  ASSERT_TRUE(start_test_display());
  // Spoiled entries show that the reset happens: colour_intensity[200][3] returns to its first
  // index, 200, and solid_colours[17] to 17, or 0x11, repeated in all four bytes. The palette
  // value is read back from the palette object, so 200 gives way to 0.
  colour_intensity[200][3] = 1;
  solid_colours[17] = 5;
  original_rgb_values[30] = 200;
  ASSERT_EQ(initialise_graphics_library(2, VIDEO_MODE_800_600), 1);
  EXPECT_EQ(video_card, 2);
  EXPECT_EQ(colour_intensity[200][3], 200);
  EXPECT_EQ(solid_colours[17], 0x11111111u);
  // The palette object starts all black.
  EXPECT_EQ(original_rgb_values[30], 0);
}

// No display is started for this, as the call only hands back its argument.
TEST(DisplayMode, BiosModesAreOnlyEchoed) {
  EXPECT_EQ(set_bios_video_mode(3), 3);
  EXPECT_EQ(set_bios_video_mode(0x13), 0x13);
}

}  // namespace
}  // namespace vrel
