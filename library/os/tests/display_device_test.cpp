// The display device under SDL's dummy driver: surfaces, flips, the palette
// conversion of what is presented, and redraws asked for from elsewhere.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "library/os/display_device.h"
#include "library/os/sdl_event_hooks.h"

namespace vrel {
namespace {

// Gives each test an open display of 64 by 40 with a back buffer, a known palette and the capture
// of presented frames, which the tests read back to see the result. Closing the display afterwards
// keeps one test's surfaces out of the next.
class DisplayDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(open_display());
    ASSERT_TRUE(set_display_mode(64, 40, true));
    uint8_t palette[768] = {};
    // Entry i is red i, green 0 and blue 255 - i, so a captured colour tells which index it came
    // from: 15 gives 0xFF0F00F0.
    for (int i = 0; i < 256; ++i) {
      palette[i * 3] = static_cast<uint8_t>(i);
      palette[i * 3 + 2] = static_cast<uint8_t>(255 - i);
    }
    create_display_palette(palette);
    capture_presented_frames(true);
  }
  void TearDown() override { close_display(); }

  // Makes every row the same ramp, colour + x, so a pixel's value shows both the fill and its
  // column. The size is fixed at 64 by 40, so the surface must be at least that large. A failed
  // lock ends only this helper, not the test that called it.
  static void fill(DisplaySurface surface, uint8_t colour) {
    uint8_t* pixels = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(lock_display_surface(surface, &pixels, &pitch), DISPLAY_OK);
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 64; ++x) pixels[y * pitch + x] = static_cast<uint8_t>(colour + x);
    unlock_display_surface(surface);
  }

  static PresentedFrame presented() {
    PresentedFrame frame;
    EXPECT_TRUE(read_presented_frame(&frame));
    return frame;
  }
};

// Rows must be stepped by the pitch and not by the width, because the surface has bytes beyond
// column 63.
TEST_F(DisplayDevice, SurfacesHaveAPitchWiderThanTheirRows) {
  EXPECT_TRUE(display_surface_exists(DISPLAY_PRIMARY));
  EXPECT_TRUE(display_surface_exists(DISPLAY_BACK));
  EXPECT_GT(display_surface_pitch(DISPLAY_PRIMARY), 64);
  // Setting the mode again without a back buffer takes the old one away, and locking it then
  // reports an invalid object.
  ASSERT_TRUE(set_display_mode(64, 40, false));
  EXPECT_FALSE(display_surface_exists(DISPLAY_BACK));
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  EXPECT_EQ(lock_display_surface(DISPLAY_BACK, &pixels, &pitch), DISPLAY_INVALID_OBJECT);
}

TEST_F(DisplayDevice, PresentingConvertsTheVisibleSurfaceThroughThePalette) {
  fill(DISPLAY_PRIMARY, 10);
  present_display();
  PresentedFrame frame = presented();
  ASSERT_EQ(frame.width, 64);
  ASSERT_EQ(frame.height, 40);
  // The captured frame is packed, with rows 64 apart whatever the surface's pitch. Column 5 of the
  // last row holds 10 + 5 = 15.
  EXPECT_EQ(frame.pixels[39 * 64 + 5], 15);
  EXPECT_EQ(frame.argb[39 * 64 + 5], 0xFF0F00F0u);
  // A palette change reaches the next present, and only then.
  const uint8_t green[3] = {0, 255, 0};
  // Changes entry 15 alone, the one that column 5 uses.
  set_display_palette(15, 1, green);
  EXPECT_EQ(presented().argb[5], 0xFF0F00F0u);
  present_display();
  EXPECT_EQ(presented().argb[5], 0xFF00FF00u);
  uint8_t back[3];
  get_display_palette(15, 1, back);
  EXPECT_EQ(back[1], 255);
}

TEST_F(DisplayDevice, AFlipShowsTheBackBufferAndKeepsTheOldFrameBehind) {
  fill(DISPLAY_PRIMARY, 1);
  fill(DISPLAY_BACK, 100);
  present_display();
  // The flip has to present by itself: no present_display follows it, yet the count must rise by
  // exactly one.
  const int before = presented().presents;
  flip_display();
  PresentedFrame frame = presented();
  EXPECT_EQ(frame.pixels[0], 100);
  EXPECT_EQ(frame.presents, before + 1);
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(lock_display_surface(DISPLAY_BACK, &pixels, &pitch), DISPLAY_OK);
  // The two surfaces trade places, so the back buffer now holds the ramp that began at 1.
  EXPECT_EQ(pixels[0], 1);
  unlock_display_surface(DISPLAY_BACK);
}

// The overlay lies over whatever the visible surface shows: it survives a
// copy into the primary and a flip, and XORed again it leaves the frame
// exactly as it would be without it.
TEST_F(DisplayDevice, TheOverlayIsPresentedOverTheFrameAndComesOffExactly) {
  // Draws a box's outline by XOR into the overlay. Each outline pixel is visited once, corners
  // too; a second visit would cancel it. Drawing the same box again therefore removes it.
  const auto xor_box = [](int x0, int y0, int x1, int y1) {
    uint8_t* bits = nullptr;
    int32_t pitch = 0;
    ASSERT_EQ(lock_display_surface(DISPLAY_OVERLAY, &bits, &pitch), DISPLAY_OK);
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x)
        if (y == y0 || y == y1 || x == x0 || x == x1) bits[y * pitch + x] ^= 0xB9;
    unlock_display_surface(DISPLAY_OVERLAY);
  };
  ASSERT_TRUE(display_surface_exists(DISPLAY_OVERLAY));
  fill(DISPLAY_PRIMARY, 10);
  fill(DISPLAY_BACK, 100);
  present_display();
  const PresentedFrame plain = presented();
  xor_box(5, 6, 30, 20);
  xor_box(20, 0, 63, 39);  // crossing the first: the shared pixels cancel
  present_display();
  PresentedFrame frame = presented();
  // The overlay is XORed into the palette index before the colour is looked up: 15 ^ 0xB9 is 182,
  // which the palette turns into red 182 and blue 73.
  EXPECT_EQ(frame.pixels[6 * 64 + 5], static_cast<uint8_t>((10 + 5) ^ 0xB9));
  // Column 20 of row 6 lies on the first box's top edge and on the second's left edge, so two XORs
  // leave the plain index 30.
  EXPECT_EQ(frame.pixels[6 * 64 + 20], 10 + 20) << "on both boxes";
  EXPECT_EQ(frame.pixels[7 * 64 + 6], 10 + 6) << "inside";
  EXPECT_EQ(frame.argb[6 * 64 + 5], 0xFF000000u | ((10u + 5u) ^ 0xB9u) << 16 | (255u - ((10u + 5u) ^ 0xB9u)));
  // What is copied into the visible surface goes under the overlay.
  fill(DISPLAY_PRIMARY, 40);
  present_display();
  // The second box's corner is at 63, 39, where the new content is 103; 103 ^ 0xB9 gives 222.
  EXPECT_EQ(presented().pixels[39 * 64 + 63], static_cast<uint8_t>((40 + 63) ^ 0xB9));
  flip_display();
  frame = presented();
  EXPECT_EQ(frame.pixels[39 * 64 + 63], static_cast<uint8_t>((100 + 63) ^ 0xB9)) << "over the new front";
  EXPECT_EQ(frame.pixels[38 * 64 + 62], 100 + 62);
  // Brings the surface filled from 40 back to the front before the boxes are taken off.
  flip_display();
  xor_box(20, 0, 63, 39);
  xor_box(5, 6, 30, 20);
  present_display();
  // Kept for the last loop, since the next fill overwrites the surface with the ramp from 10 to
  // compare it with the plain frame.
  frame = presented();
  fill(DISPLAY_PRIMARY, 10);
  present_display();
  EXPECT_TRUE(presented().pixels == plain.pixels);
  EXPECT_TRUE(presented().argb == plain.argb);
  // Taken off over new content, it leaves that content as it is.
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(frame.pixels[y * 64 + x], 40 + x) << x << "," << y;
}

TEST_F(DisplayDevice, LostSurfacesComeBackAfterTheirFailedRestores) {
  // The 1 is the number of restores that fail before one succeeds, so the first restore below is
  // refused and the second works.
  inject_display_surface_lost(DISPLAY_BACK, 1);
  EXPECT_TRUE(display_surface_lost(DISPLAY_BACK));
  EXPECT_FALSE(display_surface_lost(DISPLAY_PRIMARY));
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  EXPECT_EQ(lock_display_surface(DISPLAY_BACK, &pixels, &pitch), DISPLAY_SURFACE_LOST);
  EXPECT_FALSE(restore_display_surface(DISPLAY_BACK));
  EXPECT_TRUE(restore_display_surface(DISPLAY_BACK));
  EXPECT_EQ(lock_display_surface(DISPLAY_BACK, &pixels, &pitch), DISPLAY_OK);
  unlock_display_surface(DISPLAY_BACK);
  // This failure is used up by a single lock; the next one succeeds with no restore between them.
  inject_display_lock_failure(DISPLAY_PRIMARY, DISPLAY_SURFACE_BUSY, 1);
  EXPECT_EQ(lock_display_surface(DISPLAY_PRIMARY, &pixels, &pitch), DISPLAY_SURFACE_BUSY);
  EXPECT_EQ(lock_display_surface(DISPLAY_PRIMARY, &pixels, &pitch), DISPLAY_OK);
  unlock_display_surface(DISPLAY_PRIMARY);
}

TEST_F(DisplayDevice, ARedrawAskedForOnAnotherThreadIsPresentedByTheEventLoop) {
  present_display();
  const int before = presented().presents;
  // The join comes before the loop, so the fill and all 20 requests are done when the first event
  // is handled. More than one present would then mean that the requests were not merged.
  std::thread([] {
    fill(DISPLAY_PRIMARY, 50);
    // A burst: one present serves them all.
    for (int i = 0; i < 20; ++i) request_display_redraw();
  }).join();
  // Play the window thread's loop until the redraw has been presented (the
  // test's own time limit catches one that never comes).
  while (presented().presents == before) {
    SDL_Event event;
    // The hooks do the presenting, on this thread. The timeout lets the loop look at the count
    // again even when no event comes.
    if (SDL_WaitEventTimeout(&event, 10)) call_sdl_event_hooks(event);
  }
  PresentedFrame frame = presented();
  EXPECT_EQ(frame.presents, before + 1);
  EXPECT_EQ(frame.pixels[0], 50);
}

// Plays the window thread's loop for a while, or until something was
// presented past `presents`; the count it reached.
int run_event_loop(int presents, std::chrono::milliseconds longest) {
  const auto end = std::chrono::steady_clock::now() + longest;
  PresentedFrame frame;
  while (std::chrono::steady_clock::now() < end) {
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, 5)) call_sdl_event_hooks(event);
    // Stops at the first new present, so a long limit costs time only when nothing is presented.
    if (read_presented_frame(&frame) && frame.presents > presents) break;
  }
  // Reads once more, so the count is current after a timeout too; 0 means that there was no frame
  // to read.
  return read_presented_frame(&frame) ? frame.presents : 0;
}

// Paints a square straight into the primary without presenting it. Nothing is clipped, so the
// square must lie within the surface.
void paint_block(uint8_t colour, int x0, int y0, int size) {
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(lock_display_surface(DISPLAY_PRIMARY, &pixels, &pitch), DISPLAY_OK);
  for (int y = y0; y < y0 + size; ++y)
    for (int x = x0; x < x0 + size; ++x) pixels[y * pitch + x] = colour;
  unlock_display_surface(DISPLAY_PRIMARY);
}

TEST_F(DisplayDevice, RedrawsOfAStillFrameAreNotPresentedAndAChangeIsShownAsAWholeFrameWouldBe) {
  // 320 by 240 in the dummy driver's 640 by 480 window: twice the size, the
  // case where the software renderer copies a change alone.
  ASSERT_TRUE(set_display_mode(320, 240, false));
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(lock_display_surface(DISPLAY_PRIMARY, &pixels, &pitch), DISPLAY_OK);
  // Neighbouring pixels differ in this pattern, so a change copied to the wrong place shows in the
  // window's pixels.
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) pixels[y * pitch + x] = static_cast<uint8_t>(x ^ y);
  unlock_display_surface(DISPLAY_PRIMARY);
  present_display();
  std::vector<uint32_t> before, changed, whole;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(read_window_pixels(&before, &width, &height));
  const int presents = presented().presents;

  request_display_redraw();
  // No pixel changed, so the whole 100 milliseconds pass and the count must stay where it was.
  EXPECT_EQ(run_event_loop(presents, std::chrono::milliseconds(100)), presents);

  // Odd places and sizes, a corner included.
  paint_block(7, 33, 17, 5);
  paint_block(200, 315, 235, 5);
  request_display_redraw();
  ASSERT_EQ(run_event_loop(presents, std::chrono::seconds(10)), presents + 1);
  PresentedFrame frame = presented();
  // Column 35 of row 19 is inside the first block, which covers columns 33 to 37 and rows 17 to
  // 21.
  EXPECT_EQ(frame.pixels[19 * 320 + 35], 7);
  EXPECT_EQ(frame.argb[19 * 320 + 35], 0xFF0700F8u);
  // The last pixel belongs to the corner block: index 200 is red 0xC8 and blue 55, or 0x37.
  EXPECT_EQ(frame.argb[239 * 320 + 319], 0xFFC80037u);
  // The first pixel is outside both blocks and keeps its index 0, which is pure blue.
  EXPECT_EQ(frame.argb[0], 0xFF0000FFu);
  ASSERT_TRUE(read_window_pixels(&changed, &width, &height));
  // Without this the comparison below would also pass if the window had never been updated.
  EXPECT_NE(changed, before);
  present_display();
  ASSERT_TRUE(read_window_pixels(&whole, &width, &height));
  EXPECT_TRUE(changed == whole) << "the change was not copied where the whole frame puts it";
}

TEST_F(DisplayDevice, TheModeListCanBeNarrowed) {
  DisplaySize sizes[8];
  EXPECT_EQ(get_display_modes(sizes, 8), 4);
  const DisplaySize one[] = {{640, 480, 16}};
  set_display_driver_modes(one, 1);
  EXPECT_EQ(get_display_modes(sizes, 8), 1);
  EXPECT_EQ(sizes[0].bits_per_pixel, 16);
  // The result is the number of modes there are, not the number written, so a size of 0 can be
  // used to ask for the count.
  EXPECT_EQ(get_display_modes(sizes, 0), 1);
  // A null list with -1 brings the usual four modes back.
  set_display_driver_modes(nullptr, -1);
  EXPECT_EQ(get_display_modes(sizes, 8), 4);
}

TEST_F(DisplayDevice, VerticalBlanksCome) {
  wait_for_vertical_blank();
  // The second wait shows that blanks keep coming after the first.
  wait_for_vertical_blank();
  EXPECT_TRUE(display_flip_done());
}

}  // namespace
}  // namespace vrel
