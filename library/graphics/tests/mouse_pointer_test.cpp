// The pointer on the display: the show count, shape changes with their two
// palette colours, the shapes read from the pointer picture, and the wait
// shape the "Wait Pointer" thread draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "library/debug/debug_log.h"
#include "library/graphics/mouse.h"
#include "library/graphics/palette.h"
#include "library/graphics/picture.h"
#include "library/graphics/tests/display_test_support.h"
#include "library/maths/trig_tables.h"
#include "library/os/timer.h"
#include "library/system/files.h"
#include "library/system/input.h"
#include "library/system/threads.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

using test_support::TemporaryTree;
using test_support::write_text_file;
using test_support::mark_surface;
using test_support::read_surface;
using test_support::start_test_display;
using test_support::surface_marker;

// 4 by 3 with its hot spot at (1, 1), and 2 by 2 with its own colours.
const uint8_t wide_pixels[12] = {253, 254, 254, 253, 254, 0, 0, 254, 253, 254, 254, 253};
// One RGB triple for pixel value 253, then one for 254: (10, 20, 30) and (40, 50, 60).
const uint8_t wide_colours[6] = {10, 20, 30, 40, 50, 60};
// The fields run width, height, hot spot x and y, colours, pixels. With the pointer at (100, 50)
// the hot spot puts this shape at columns 99 to 102 and rows 49 to 51.
const MousePointer wide{4, 3, 1, 1, wide_colours, wide_pixels};
const uint8_t small_pixels[4] = {253, 253, 254, 254};
const uint8_t small_colours[6] = {70, 80, 90, 100, 110, 120};
const MousePointer small_shape{2, 2, 0, 0, small_colours, small_pixels};
// Shares its pixels with small_shape but carries no colours, so a change to it can show what
// happens to the palette when the shape brings none.
const MousePointer plain{2, 2, 0, 0, nullptr, small_pixels};

// The expected picture is packed at 640 bytes a row, the layout in which read_surface results are
// compared, whatever pitch the surface itself has.
std::vector<uint8_t> marked_display() {
  std::vector<uint8_t> out(640 * 480);
  for (int32_t y = 0; y < 480; ++y)
    for (int32_t x = 0; x < 640; ++x) out[y * 640 + x] = surface_marker(x, y);
  return out;
}

// The marked display with `shape` drawn at the pointer position.
std::vector<uint8_t> display_with(const MousePointer& shape) {
  std::vector<uint8_t> out = marked_display();
  // The hot spot, not the top left corner, lies on the pointer position. Nothing is clipped below,
  // so the whole shape has to fit on the display.
  const int32_t left = mouse_pointer_x - shape.hot_spot_x, top = mouse_pointer_y - shape.hot_spot_y;
  // Pixel value 0 is transparent and leaves the surface mark in place.
  for (int32_t y = 0; y < shape.height; ++y)
    for (int32_t x = 0; x < shape.width; ++x)
      if (const uint8_t p = shape.pixels[y * shape.width + x]) out[(top + y) * 640 + left + x] = p;
  return out;
}

// Six bytes of the base palette, from the first byte of entry 253 to just past the last byte of
// entry 254, in the same order as a shape's own colours.
std::vector<uint8_t> pointer_colours() {
  return {original_rgb_values + MOUSE_COLOUR_FIRST * 3,
          original_rgb_values + (MOUSE_COLOUR_SECOND + 1) * 3};
}

class MousePointerOnDisplay : public test_support::MarkedDisplay {
 protected:
  // The base set-up runs first, then the pointer goes to a spot where both test shapes lie wholly
  // on the display, as display_with needs.
  void SetUp() override {
    MarkedDisplay::SetUp();
    mouse_pointer_x = 100;
    mouse_pointer_y = 50;
  }
};

// The count starts at 0 and goes -1, -2, -1, 0, 1. At 0 the pointer is still hidden; the step to 1
// draws it and the step back to 0 restores the background.
TEST_F(MousePointerOnDisplay, ShownOnlyWhileTheShowCountIsPositive) {
  set_mouse_pointer(&wide);
  mouse_off();
  mouse_off();
  mouse_on();
  EXPECT_EQ(mouse_on_count, -1);
  EXPECT_EQ(read_surface(DISPLAY_PRIMARY), marked_display());
  mouse_on();
  EXPECT_EQ(read_surface(DISPLAY_PRIMARY), marked_display());
  mouse_on();
  EXPECT_EQ(read_surface(DISPLAY_PRIMARY), display_with(wide));
  // The flag is 1 while the background under the drawn pointer is being kept, and falls back to 0
  // once that background has been put back.
  EXPECT_EQ(mouse_has_been_saved, 1);
  mouse_off();
  EXPECT_EQ(read_surface(DISPLAY_PRIMARY), marked_display());
  EXPECT_EQ(mouse_has_been_saved, 0);
}

TEST_F(MousePointerOnDisplay, TheDisplayPassKeepsThePointerCodeOffTheDisplay) {
  set_mouse_pointer(&wide);
  // While this is set, mouse_on still counts but draws nothing. The later off and on take the
  // count from 1 to 0 and back to 1, which would end at 0 and stay hidden if the first call had
  // not counted.
  display_screen_semaphore = 1;
  mouse_on();
  EXPECT_EQ(read_surface(DISPLAY_PRIMARY), marked_display());
  display_screen_semaphore = 0;
  mouse_off();
  mouse_on();
  EXPECT_EQ(read_surface(DISPLAY_PRIMARY), display_with(wide));
}

TEST_F(MousePointerOnDisplay, ChangingTheShapeRedrawsOnlyForAnotherShape) {
  set_mouse_pointer(&wide);
  mouse_on();
  // Something drawn over the pointer shows whether the pointer is drawn again.
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(lock_display_surface(DISPLAY_PRIMARY, &pixels, &pitch), DISPLAY_OK);
  // The locked surface is addressed by its own pitch, which may differ from 640. The wide shape is
  // transparent at its hot spot, so on a redraw the 7 would give way to the saved background, not
  // to a shape pixel.
  pixels[50 * pitch + 100] = 7;
  unlock_display_surface(DISPLAY_PRIMARY);
  set_mouse_pointer(&wide);
  EXPECT_EQ(read_surface(DISPLAY_PRIMARY)[50 * 640 + 100], 7);
  EXPECT_EQ(get_mouse_pointer(), &wide);

  // The wide shape's background comes back whole although the new shape is
  // smaller, and the small one's when it goes.
  set_mouse_pointer(&small_shape);
  // The 7 lies inside the wide shape's saved area, so restoring that area removes it before the
  // small shape saves its own background. Otherwise the 7 would come back at the mouse_off below.
  EXPECT_EQ(read_surface(DISPLAY_PRIMARY), display_with(small_shape));
  mouse_off();
  EXPECT_EQ(read_surface(DISPLAY_PRIMARY), marked_display());
}

TEST_F(MousePointerOnDisplay, ShapesBringTheirColoursUnlessThePaletteIsLeftAlone) {
  const std::vector<uint8_t> wide_rgb(wide_colours, wide_colours + 6);
  const std::vector<uint8_t> small_rgb(small_colours, small_colours + 6);
  set_mouse_pointer(&wide);
  EXPECT_EQ(pointer_colours(), wide_rgb);
  // A shape without colours keeps the last ones.
  set_mouse_pointer(&plain);
  EXPECT_EQ(pointer_colours(), wide_rgb);

  // With the flag set, neither set_mouse_pointer nor mouse_on touches the palette. Once it is
  // cleared, the next mouse_on brings in the current shape's colours, without the shape being set
  // again.
  mouse_dont_change_palette = 1;
  set_mouse_pointer(&small_shape);
  mouse_on();
  EXPECT_EQ(pointer_colours(), wide_rgb);
  mouse_dont_change_palette = 0;
  mouse_on();
  EXPECT_EQ(pointer_colours(), small_rgb);
  // Nothing but 253 and 254 changes.
  uint8_t expected[256 * 3] = {};
  // The comparison covers the whole table of 768 bytes, so it also relies on the other 254 entries
  // being black from the start.
  std::memcpy(expected + MOUSE_COLOUR_FIRST * 3, small_colours, 6);
  EXPECT_EQ(std::memcmp(original_rgb_values, expected, sizeof expected), 0);
}

TEST(MouseGraphic, TheFirstTwoColoursBecomeThePointersOwnAndTheRestTransparent) {
  // 5 by 3 picture of a 4 by 2 shape at (1, 1): colours 0 and 1 are
  // transparent, 9 is met first, then 4, and 6 comes too late.
  const uint8_t picture[15] = {
      9, 9, 9, 9, 9,  //
      9, 1, 9, 4, 0,  //
      9, 6, 4, 9, 1,  //
  };
  // Entry c is (c, 2c, 255 - c) in byte arithmetic, so the three components differ in a known way:
  // entry 9 is (9, 18, 246) and entry 4 is (4, 8, 251).
  uint8_t palette[768] = {};
  for (int c = 0; c < 256; ++c) {
    palette[c * 3] = static_cast<uint8_t>(c);
    palette[c * 3 + 1] = static_cast<uint8_t>(c * 2);
    palette[c * 3 + 2] = static_cast<uint8_t>(255 - c);
  }
  uint8_t pixels[8];
  uint8_t colours[6];
  // The arguments after the palette are the shape's x, y, width and height; the result is the
  // number of colours found. Row one, 1 9 4 0, becomes 0 253 254 0, and row two, 6 4 9 1, becomes
  // 0 254 253 0.
  EXPECT_EQ(map_mouse_graphic(picture, 5, palette, 1, 1, 4, 2, pixels, colours), 2);
  const uint8_t expected_pixels[8] = {0, 253, 254, 0, 0, 254, 253, 0};
  EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 8),
            std::vector<uint8_t>(expected_pixels, expected_pixels + 8));
  const uint8_t expected_colours[6] = {9, 18, 246, 4, 8, 251};
  EXPECT_EQ(std::vector<uint8_t>(colours, colours + 6),
            std::vector<uint8_t>(expected_colours, expected_colours + 6));

  // One colour only: the second is black.
  const uint8_t one[4] = {0, 9, 1, 9};
  // The colours buffer still holds 4, 8, 251 from the call above, so a sum of 0 shows that the
  // missing second colour is written as black and not just left alone.
  EXPECT_EQ(map_mouse_graphic(one, 2, palette, 0, 0, 2, 2, pixels, colours), 1);
  EXPECT_EQ(colours[3] + colours[4] + colours[5], 0);
}

// Holds the address of the global pointer, so the table can be built before install_mouse and
// still give the shape that is installed when it is read. There is no y because every shape starts
// in row 0 of the picture.
struct ShapeSpot {
  const MousePointer* const* shape;
  int32_t x, width, height, hot_x, hot_y;
};
// The wait shape has no entry, since its pixels are drawn by a thread and do not come from the
// picture.
const ShapeSpot shape_spots[] = {
    {&mp_arrow, 0, 32, 32, 0, 0},      {&mp_move, 32, 32, 32, 15, 15},
    {&mp_close, 64, 32, 32, 15, 15},   {&mp_resize, 96, 32, 32, 15, 15},
    {&mp_zoom, 128, 32, 32, 15, 15},   {&mp_waypoint, 160, 32, 32, 15, 15},
    {&mp_rotate, 192, 32, 32, 15, 15}, {&mp_text, 224, 32, 32, 15, 15},
    {&mp_3d, 256, 18, 12, 7, 4},
};

// The temporary tree is a member, so it exists before SetUp runs and before a test writes its
// files. The timer is made virtual before the system thread is created, and from then on the tests
// move time themselves.
class MouseInstall : public ::testing::Test {
 protected:
  void SetUp() override {
    install_debug_log();
    set_timer_virtual(true);
    create_system_thread();
  }
  TemporaryTree tree;
};

TEST_F(MouseInstall, EachShapeComesFromItsPlaceInThePointerPicture) {
  // Shape i: colours 10 + 2i and 11 + 2i at its top left, 200 (one too
  // many) at its bottom right; a stray 90 just outside each.
  std::vector<uint8_t> picture(640 * 480, 0);
  uint8_t palette[768] = {};
  // Red and green equal the index and blue stays 0, so colour 10 must come back as (10, 10, 0).
  for (int c = 0; c < 256; ++c) palette[c * 3] = palette[c * 3 + 1] = static_cast<uint8_t>(c);
  int i = 0;
  for (const ShapeSpot& s : shape_spots) {
    picture[s.x] = static_cast<uint8_t>(10 + 2 * i);
    picture[s.x + 1] = static_cast<uint8_t>(11 + 2 * i);
    // As the third colour met in the shape, 200 becomes transparent, which is why the expected
    // pixels hold nothing but 253 and 254 at the start.
    picture[(s.height - 1) * 640 + s.x + s.width - 1] = 200;
    picture[s.height * 640 + s.x] = 90;
    ++i;
  }
  // The last shape has no neighbour, so it gets a stray at its right edge; beside the others lies
  // the first colour of the next shape.
  picture[256 + 18] = 90;
  const std::vector<uint8_t> file = encode_picture(
      {picture.data(), 640, 480, 640, palette, PICTURE_BYTERUN1, 0});
  // The file must be in place before install_mouse reads it. The string is built from iterators,
  // so zero bytes in the picture do not cut it short.
  write_text_file(tree.in_cwd("uidata/mouse.lbm"), std::string(file.begin(), file.end()));

  install_mouse();
  i = 0;
  for (const ShapeSpot& s : shape_spots) {
    SCOPED_TRACE(::testing::Message() << "shape at " << s.x);
    const MousePointer& shape = **s.shape;
    EXPECT_EQ(shape.width, s.width);
    EXPECT_EQ(shape.height, s.height);
    EXPECT_EQ(shape.hot_spot_x, s.hot_x);
    EXPECT_EQ(shape.hot_spot_y, s.hot_y);
    std::vector<uint8_t> expected(static_cast<std::size_t>(s.width) * s.height, 0);
    expected[0] = 253;
    expected[1] = 254;
    EXPECT_EQ(std::vector<uint8_t>(shape.pixels, shape.pixels + expected.size()), expected);
    ASSERT_NE(shape.palette, nullptr);
    const uint8_t a = static_cast<uint8_t>(10 + 2 * i), b = static_cast<uint8_t>(11 + 2 * i);
    EXPECT_EQ(std::vector<uint8_t>(shape.palette, shape.palette + 6),
              (std::vector<uint8_t>{a, a, 0, b, b, 0}));
    ++i;
  }
  EXPECT_EQ(get_mouse_pointer(), mp_arrow);
  EXPECT_EQ(mouse_on_count, 0);
  EXPECT_EQ(mouse_dont_change_palette, 0);
}

// A missing picture is tolerated here, although load_graphics ends the program for a missing file.
// The shapes stay valid objects with null colours and transparent pixels, and the arrow is still
// selected.
TEST_F(MouseInstall, WithoutThePictureTheShapesAreBlank) {
  install_mouse();
  for (const ShapeSpot& s : shape_spots) {
    const MousePointer& shape = **s.shape;
    EXPECT_EQ(shape.palette, nullptr);
    EXPECT_TRUE(std::all_of(shape.pixels, shape.pixels + shape.width * shape.height,
                            [](uint8_t p) { return p == 0; }));
  }
  EXPECT_EQ(get_mouse_pointer(), mp_arrow);
}

TEST_F(MouseInstall, LongFileReadsKeepThePointerMoving) {
  install_mouse();
  write_text_file(tree.in_cwd("big.bin"), std::string(20000, 'x'));
  {
    // Position and moved flag change together under the lock. The block ends before the load, so
    // the lock is not held while the file is read.
    InputBlockLock lock;
    db_16bit.pointer_x = 77;
    db_16bit.pointer_y = 66;
    db_16bit.pointer_moved = 1;
  }
  std::vector<char> buffer(20000);
  // The test does not call update_mouse_pointer itself; the new position has to reach the pointer
  // while the load is running.
  ASSERT_EQ(VREL_LOAD_FILE("big.bin", buffer.data(), buffer.size()), 1);
  EXPECT_EQ(mouse_pointer_x, 77);
  EXPECT_EQ(mouse_pointer_y, 66);
}

// Lets every thread that is due run.
void run_threads() {
  // Yielding does not advance the virtual clock, so repeated turns cannot make a waiting thread
  // due early.
  for (int i = 0; i < 20; ++i) yield();
}

// Returns a copy, because the thread redraws the shape's pixels in place and a test needs the
// earlier state to compare with.
std::vector<uint8_t> wait_pixels() { return {mp_wait->pixels, mp_wait->pixels + 32 * 32}; }
uint8_t wait_pixel(int32_t x, int32_t y) { return mp_wait->pixels[y * 32 + x]; }

TEST_F(MouseInstall, TheWaitThreadTurnsTheHandOnlyWhileTheWaitShapeIsShown) {
  // The trig tables are filled before the install, so they are ready by the time the hand is
  // drawn.
  compute_trig_tables();
  install_mouse();
  run_threads();
  EXPECT_EQ(wait_pixels(), std::vector<uint8_t>(32 * 32, 0));

  set_mouse_pointer(mp_wait);
  EXPECT_EQ(pointer_colours(), std::vector<uint8_t>(mouse_wait_palette, mouse_wait_palette + 6));
  advance_virtual_ticks(6);
  run_threads();
  // A face of 254 inside an outline of 253, the hand one 32nd of a turn on
  // from three o'clock, reaching in to the centre.
  EXPECT_EQ(wait_pixel(0, 0), 0);
  EXPECT_EQ(wait_pixel(15, 7), 253);
  EXPECT_EQ(wait_pixel(23, 15), 253);
  EXPECT_EQ(wait_pixel(10, 15), 254);
  EXPECT_EQ(wait_pixel(15, 15), 253);
  // One 32nd of a turn is 11.25 degrees. Six pixels right of the centre (15, 15) that is about 1.2
  // down, hence (21, 16); y grows downwards, so the hand turns clockwise.
  EXPECT_EQ(wait_pixel(21, 16), 253);
  for (uint8_t p : wait_pixels()) EXPECT_TRUE(p == 0 || p == 253 || p == 254);

  // Not before 12 clock steps are up.
  const std::vector<uint8_t> first = wait_pixels();
  // Five ticks leave the picture alone and the sixth redraws it.
  advance_virtual_ticks(5);
  run_threads();
  EXPECT_EQ(wait_pixels(), first);
  advance_virtual_ticks(1);
  run_threads();
  EXPECT_NE(wait_pixels(), first);
  // Now two 32nds, 22.5 degrees: about 2.5 down at six pixels out, which lands on row 17.
  EXPECT_EQ(wait_pixel(21, 17), 253);

  set_mouse_pointer(mp_arrow);
  const std::vector<uint8_t> last = wait_pixels();
  // Twelve ticks are twice what a redraw took above, yet the picture stays, because the arrow is
  // the shape in use.
  advance_virtual_ticks(12);
  run_threads();
  EXPECT_EQ(wait_pixels(), last);
}

}  // namespace
}  // namespace vrel
