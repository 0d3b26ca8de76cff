// Copying the active screen to the display and presenting it: placement by
// video position, full-size screens, flipped modes, lost surfaces and the
// frame that reaches the window.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "library/debug/debug_log.h"
#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/graphics/tests/display_test_support.h"
#include "library/os/application.h"
#include "library/system/exit_list.h"

namespace vrel {
namespace {

using test_support::mark_surface;
using test_support::read_surface;
using test_support::start_test_display;
using test_support::surface_marker;

uint8_t screen_colour(int32_t x, int32_t y) { return static_cast<uint8_t>(7 * x + y + 1); }

Screen* make_patterned_screen(int32_t width, int32_t height) {
  Screen* screen = create_screen(width, height);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) screen->pixels[y * width + x] = screen_colour(x, y);
  return screen;
}

int32_t transfer_result() {
  DisplayRequestBlock block{};
  send_window_request(WindowRequest::TRANSFER_SCREEN, reinterpret_cast<intptr_t>(&block));
  return static_cast<int32_t>(block.p[0]);
}

using DisplayCopy = test_support::MarkedDisplay;

// Placed copies: the expected source of display pixel (x, y), or none
// where the display keeps its own.
TEST_F(DisplayCopy, PlacedScreensLandAtTheirVideoPosition) {
  struct Case {
    int32_t width, height, video_x, video_y;
  };
  const Case cases[] = {
      {1920, 480, -640, 0},  // a cockpit picture scrolled across
      {640, 200, 0, 440},    // only its first 40 rows reach the display
      {640, 200, 0, 480},    // wholly below: nothing, still a success
      {640, 100, 0, -60},    // partly above
      {200, 100, 0, 0},      // narrower than the display: only its columns
      {300, 50, 500, 10},    // runs off the right edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " at " << c.video_x << ","
                                      << c.video_y);
    mark_surface(DISPLAY_PRIMARY);
    Screen* screen = make_patterned_screen(c.width, c.height);
    set_active_screen(screen);
    set_screen_video_position(c.video_x, c.video_y);
    EXPECT_EQ(transfer_result(), 1);
    const std::vector<uint8_t> shown = read_surface(DISPLAY_PRIMARY);
    int wrong = 0;
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640; ++x) {
        const int32_t sx = x - c.video_x, sy = y - c.video_y;
        const bool covered = sx >= 0 && sx < c.width && sy >= 0 && sy < c.height;
        const uint8_t expected = covered ? screen_colour(sx, sy) : surface_marker(x, y);
        wrong += shown[y * 640 + x] != expected;
      }
    }
    EXPECT_EQ(wrong, 0);
    destroy_screen(screen);
  }
}

TEST_F(DisplayCopy, FullSizeScreensIgnoreTheirVideoPosition) {
  Screen* screen = make_patterned_screen(640, 480);
  ASSERT_TRUE(screen->flags & SCREEN_FULL_SIZE);
  set_active_screen(screen);
  set_screen_video_position(100, 100);
  down_load_screen();
  const std::vector<uint8_t> shown = read_surface(DISPLAY_PRIMARY);
  EXPECT_EQ(shown[0], screen_colour(0, 0));
  EXPECT_EQ(shown[479 * 640 + 639], screen_colour(639, 479));
}

TEST_F(DisplayCopy, AFullSizeScreenOfAnEarlierModeShowsOnlyWhatOverlaps) {
  Screen* big = make_patterned_screen(640, 480);
  ASSERT_EQ(set_video_mode(VIDEO_MODE_800_600), 1);
  mark_surface(DISPLAY_PRIMARY);
  set_active_screen(big);
  EXPECT_EQ(transfer_result(), 1);
  const std::vector<uint8_t> shown = read_surface(DISPLAY_PRIMARY);
  EXPECT_EQ(shown[479 * 800 + 639], screen_colour(639, 479));
  EXPECT_EQ(shown[479 * 800 + 640], surface_marker(640, 479));
  EXPECT_EQ(shown[480 * 800], surface_marker(0, 480));

  ASSERT_EQ(set_video_mode(VIDEO_MODE_320_240), 1);
  EXPECT_EQ(transfer_result(), 1);
  EXPECT_EQ(read_surface(DISPLAY_BACK)[239 * 320 + 319], screen_colour(319, 239));
}

TEST_F(DisplayCopy, FlippedModesCopyToTheBackAndShowItAtTheFlip) {
  ASSERT_EQ(set_video_mode(VIDEO_MODE_320_240), 1);
  const uint8_t grey_ramp[6] = {10, 20, 30, 200, 100, 50};
  set_palette_colours(grey_ramp, 1, 2, 1);
  Screen* screen = create_screen(320, 240);
  set_active_screen(screen);
  clear_screen(0x02010201u);
  capture_presented_frames(true);
  mark_surface(DISPLAY_PRIMARY);
  ASSERT_EQ(down_load_windows_screen(), 1);
  EXPECT_EQ(read_surface(DISPLAY_PRIMARY)[5], surface_marker(5, 0));
  display_video_screen();
  const std::vector<uint8_t> shown = read_surface(DISPLAY_PRIMARY);
  EXPECT_EQ(shown[0], 1);
  EXPECT_EQ(shown[1], 2);
  EXPECT_EQ(shown[320], 2);
  // The old visible frame became the back buffer.
  EXPECT_EQ(read_surface(DISPLAY_BACK)[5], surface_marker(5, 0));

  PresentedFrame frame;
  ASSERT_TRUE(read_presented_frame(&frame));
  EXPECT_EQ(frame.width, 320);
  EXPECT_EQ(frame.height, 240);
  EXPECT_EQ(frame.pixels, shown);
  EXPECT_EQ(frame.argb[0], 0xFF0A141Eu);
  EXPECT_EQ(frame.argb[1], 0xFFC86432u);
}

TEST_F(DisplayCopy, AStraightCopyIsShownAgainWithoutAFlip) {
  const uint8_t red[3] = {255, 0, 0};
  set_palette_colours(red, 9, 1, 1);
  Screen* screen = create_screen(640, 480);
  set_active_screen(screen);
  clear_screen(0x09090909u);
  down_load_screen();
  present_display();  // what the window thread does for the redraw asked for
  PresentedFrame frame;
  ASSERT_TRUE(read_presented_frame(&frame));
  EXPECT_EQ(frame.argb[640 * 240 + 320], 0xFFFF0000u);
  EXPECT_EQ(frame.palette[27], 255);
}

TEST_F(DisplayCopy, ALostDisplayReportsNotCopiedUntilItComesBack) {
  Screen* screen = make_patterned_screen(640, 480);
  set_active_screen(screen);
  inject_display_surface_lost(DISPLAY_PRIMARY, 2);
  EXPECT_EQ(transfer_result(), 0);
  EXPECT_EQ(read_surface(DISPLAY_PRIMARY), std::vector<uint8_t>());
  EXPECT_EQ(transfer_result(), 0);
  EXPECT_EQ(transfer_result(), 1);
  EXPECT_EQ(read_surface(DISPLAY_PRIMARY)[1], screen_colour(1, 0));
  // The retrying copy holds its thread until the surface is back.
  inject_display_surface_lost(DISPLAY_PRIMARY, 1);
  EXPECT_EQ(down_load_windows_screen(), 1);
  EXPECT_FALSE(display_surface_lost(DISPLAY_PRIMARY));
}

// A display that stays lost while the program is in front, or while it
// ends, is given up with the report of a lost surface.
TEST_F(DisplayCopy, ADisplayThatStaysLostIsGivenUp) {
  set_active_screen(make_patterned_screen(640, 480));
  set_display_retry_wait(0);
  struct Case {
    const char* what;
    int active;
    int exiting;
    const char* said;
  };
  for (const Case c : {Case{"in front", 1, 0, "FATAL \\*\\*\\* Unable to lock video memory - surface lost"},
                       Case{"ending", 0, 1, "returned 0"}}) {
    EXPECT_EXIT(
        {
          application_active = c.active;
          already_exiting = c.exiting;
          inject_display_surface_lost(DISPLAY_PRIMARY, 1000000);
          const int32_t copied = down_load_windows_screen();
          // The report returns while the exit list runs.
          std::fprintf(stderr, "returned %d\n", copied);
          std::_Exit(copied == 0 && c.exiting ? 7 : 8);
        },
        ::testing::ExitedWithCode(c.exiting ? 7 : 10), c.said)
        << c.what;
  }
  // Switched away, it waits: the surface comes back after more tries than
  // the program in front would allow.
  application_active = 0;
  inject_display_surface_lost(DISPLAY_PRIMARY, DISPLAY_LOST_RETRIES + 5);
  EXPECT_EQ(down_load_windows_screen(), 1);
  application_active = 1;
}

TEST_F(DisplayCopy, LockFailuresStopTheProgramWithTheirMessage) {
  struct Case {
    DisplayResult result;
    const char* message;
  };
  const Case cases[] = {
      {DISPLAY_INVALID_OBJECT, "Unable to lock video memory - invalid object"},
      {DISPLAY_SURFACE_LOST, "Unable to lock video memory - surface lost"},
      {DISPLAY_OUT_OF_MEMORY, "Unable to lock video memory - out of memory"},
      {DISPLAY_INVALID_PARAMS, "Unable to lock video memory - invalid params"},
      {DISPLAY_SURFACE_BUSY, "Unable to lock video memory - surface busy"},
      {DISPLAY_WAS_STILL_DRAWING, "Unable to lock video memory - was still drawing"},
  };
  Screen* screen = create_screen(640, 480);
  set_active_screen(screen);
  for (const Case& c : cases) {
    inject_display_lock_failure(DISPLAY_PRIMARY, c.result, 1);
    EXPECT_EXIT(transfer_result(), ::testing::ExitedWithCode(10), c.message);
    inject_display_lock_failure(DISPLAY_PRIMARY, DISPLAY_OK, 0);
  }
  // Any other failure counts as a lost display: not copied, try again.
  inject_display_lock_failure(DISPLAY_PRIMARY, DISPLAY_OTHER_ERROR, 1);
  EXPECT_EQ(transfer_result(), 0);
  EXPECT_EQ(transfer_result(), 1);
}

TEST(DisplayCopyWithoutMode, CopyingBeforeAnyModeReturnsAtOnce) {
  ASSERT_TRUE(start_test_display());
  Screen* screen = create_screen(320, 240);
  set_active_screen(screen);
  down_load_screen();  // would wait for ever if "no display" meant "lost"
  display_screen();
  EXPECT_EQ(display_screen_semaphore, 0);
}

TEST_F(DisplayCopy, ExclusiveOrLinesGoOntoTheOverlayAndLeaveTheVisibleSurfaceAlone) {
  const std::vector<uint8_t> before = read_surface(DISPLAY_PRIMARY);
  draw_windows_xored_video_line(10, 20, 30, 20);
  std::vector<uint8_t> bits = read_surface(DISPLAY_OVERLAY);
  EXPECT_EQ(bits[20 * 640 + 10], 0xB9);
  EXPECT_EQ(bits[20 * 640 + 30], 0xB9);
  EXPECT_EQ(bits[20 * 640 + 31], 0);
  EXPECT_TRUE(read_surface(DISPLAY_PRIMARY) == before);
  draw_windows_xored_video_line(10, 20, 30, 20);
  bits = read_surface(DISPLAY_OVERLAY);
  EXPECT_EQ(bits[20 * 640 + 10], 0);
  draw_windows_textured_xored_video_line(0, 0, 3, 0);
  bits = read_surface(DISPLAY_OVERLAY);
  EXPECT_EQ(bits[0], 0xB9);
  EXPECT_EQ(bits[1], 0);
}

}  // namespace
}  // namespace vrel
