// Clipped drawing, line clipping, a fixture screen of windows, the menu
// shot and the display pass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/graphics/blocks.h"
#include "library/os/display_device.h"
#include "library/os/timer.h"
#include "library/os/window_requests.h"
#include "library/system/threads.h"
#include "library/ui/tests/ui_test_support.h"
#include "library/ui/ui_clipped_drawing.h"
#include "library/ui/ui_kinds.h"

namespace vrel {
namespace {

// One line and what clipping must make of it. Both ends belong to the line, in the input as in the
// result.
struct LineCase {
  const char* what;
  std::vector<int32_t> in;   // x1, y1, x2, y2
  std::vector<int32_t> out;  // empty: rejected
};

// Clips against columns 10 to 109 and rows 10 to 59, both ends included, and then against the
// whole display.
TEST(UiClipping, LinesAreClippedToTheExtentOrRejected) {
  ui_test::use_display_extent(640, 480);
  create_menu_screen();
  set_screen_extent(10, 10, 109, 59);
  // The division case enters at column 10, where y = 10 + 10 * 10 / 30 = 13 with the fraction
  // dropped. The line from (100, 0) to (130, 20) reaches row 10 at x = 115, past column 109, so it
  // is rejected although one end started within the columns.
  const std::vector<LineCase> cases = {
      {"vertical, clamped to the rows", {20, 0, 20, 100}, {20, 10, 20, 59}},
      {"vertical, beside the columns", {5, 0, 5, 100}, {}},
      {"vertical, ends swapped", {20, 40, 20, 30}, {20, 30, 20, 40}},
      {"horizontal, clamped to the columns", {-50, 30, 500, 30}, {10, 30, 109, 30}},
      {"horizontal, below the rows", {0, 60, 50, 60}, {}},
      {"diagonal, through the left column", {0, 20, 20, 40}, {10, 30, 20, 40}},
      {"diagonal, across two edges", {0, 0, 50, 50}, {10, 10, 50, 50}},
      {"diagonal, all left", {0, 0, 9, 50}, {}},
      {"diagonal, its clipped x outside the columns", {100, 0, 130, 20}, {}},
      {"diagonal, truncating division", {0, 10, 30, 20}, {10, 13, 30, 20}},
  };
  for (const LineCase& c : cases) {
    // Copies, because the clipping writes its result through the pointers. For a rejected line the
    // coordinates are not looked at afterwards.
    int32_t x1 = c.in[0], y1 = c.in[1], x2 = c.in[2], y2 = c.in[3];
    const int32_t kept = clip_screen_line(&x1, &y1, &x2, &y2);
    if (c.out.empty()) {
      EXPECT_EQ(kept, 0) << c.what;
    } else {
      EXPECT_EQ(kept, 1) << c.what;
      EXPECT_EQ((std::vector<int32_t>{x1, y1, x2, y2}), c.out) << c.what;
    }
  }
  // A horizontal rubber line off the display keeps to the display's columns.
  int32_t x1 = -100, y1 = 5, x2 = 900, y2 = 5;
  // This clips to the display and not to the extent set above, which would have given 10 to 109.
  EXPECT_EQ(clip_video_line(&x1, &y1, &x2, &y2), 1);
  EXPECT_EQ((std::vector<int32_t>{x1, x2}), (std::vector<int32_t>{0, 639}));
}

TEST(UiClipping, SurroundsAndBlocksKeepInsideTheExtent) {
  ui_test::use_display_extent(640, 480);
  create_menu_screen();
  // With zero everywhere, a pixel that still reads 0 below is one that no drawing call touched.
  clear_screen(0);
  set_screen_extent(0, 0, 9, 9);
  draw_clipped_surround(0, 0, 4, 4);
  draw_clipped_inv_surround(5, 5, 20, 20);
  // Raised means light above and to the left, dark below and to the right, with 248 at the two
  // corners where they meet. The zeros show that a surround leaves its inside alone.
  const std::vector<std::vector<uint8_t>> expected_raised = {
      {251, 250, 250, 250, 248}, {250, 0, 0, 0, 247}, {250, 0, 0, 0, 247},
      {250, 0, 0, 0, 247},       {248, 247, 247, 247, 246}};
  for (int32_t y = 0; y < 5; ++y)
    for (int32_t x = 0; x < 5; ++x) EXPECT_EQ(ui_test::menu_pixel(x, y), expected_raised[y][x]) << x << "," << y;
  // The sunken surround has its darkest corner at the top left. Its edges run on to column and row
  // 9, the last ones inside the extent, and its far corner (20, 20) is never drawn.
  EXPECT_EQ(ui_test::menu_pixel(5, 5), 246);
  EXPECT_EQ(ui_test::menu_pixel(9, 5), 247);
  EXPECT_EQ(ui_test::menu_pixel(5, 9), 247);
  EXPECT_EQ(ui_test::menu_pixel(10, 5), 0) << "clipped at the extent";
  EXPECT_EQ(ui_test::menu_pixel(20, 20), 0);
  // Three rows of four pixels, placed at columns 7 to 10 and rows 8 to 10. The extent cuts off the
  // last column and the last row, but the source must still step by four: (9, 9) shows picture[1 *
  // 4 + 2] = 7.
  const uint8_t picture[4 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  set_clipped_block(7, 8, 10, 10, picture, 0);
  EXPECT_EQ(ui_test::menu_pixel(7, 8), 1);
  EXPECT_EQ(ui_test::menu_pixel(9, 9), 7);
  EXPECT_EQ(ui_test::menu_pixel(10, 8), 0);
  EXPECT_EQ(ui_test::menu_pixel(7, 10), 0);
  // Starts at negative coordinates, so clipping has to work on the near sides as well as the far
  // ones. The colour is one byte repeated four times.
  fill_clipped_block(-5, -5, 100, 1, 0x21212121);
  EXPECT_EQ(ui_test::menu_pixel(9, 1), 0x21);
  EXPECT_EQ(ui_test::menu_pixel(10, 1), 0);
}

TEST(UiFixtureScreen, NestedWindowsOverlappingSiblingsAndBothSurrounds) {
  UiObject* root = ui_test::make_root();
  UiObject* back = create_object(UI_BOX, root, "Back", TAG_POSITION, 40, 40, 359, 279, 0);
  // Positions count from the parent's corner: 20, 30 inside a window at 40, 40 puts this one at
  // (60, 70) to (239, 199). Being on, it is drawn sunken.
  create_object(UI_BOX, back, "Inner", TAG_POSITION, 20, 30, 199, 159, TAG_ON, 1,
                TAG_COLOUR, 0xF8F8F8F8, 0);
  // Created after Back and overlapping its lower right part, so it must win at (300, 250). Back's
  // right edge, column 359, stays visible above row 180, where this window begins.
  UiObject* front = create_object(UI_BOX, root, "Front", TAG_POSITION, 250, 180, 549, 399, 0);
  create_object(UI_AREA, front, "Well", TAG_POSITION, 10, 10, 289, 39, TAG_COLOUR, 0x30303030, 0);
  // On the screen this is (450, 360) to (529, 389), so (460, 360) lies on its top edge.
  create_object(UI_BOX, front, "Button", TAG_POSITION, 200, 180, 279, 209, 0);
  ui_test::redraw_everything();
  ui_test::dump_menu_screen("", 640, 480);

  EXPECT_EQ(ui_test::menu_pixel(40, 40), 251) << "raised: the highlight corner";
  EXPECT_EQ(ui_test::menu_pixel(60, 70), 246) << "sunken: the darkest corner top left";
  EXPECT_EQ(ui_test::menu_pixel(239, 199), 251) << "sunken: white bottom right";
  EXPECT_EQ(ui_test::menu_pixel(100, 100), 248) << "the inner window's own colour";
  EXPECT_EQ(ui_test::menu_pixel(300, 250), 249) << "the front window covers the back one";
  EXPECT_EQ(ui_test::menu_pixel(359, 100), 247) << "the back window's right edge where uncovered";
  EXPECT_EQ(ui_test::menu_pixel(270, 200), 0x30);
  EXPECT_EQ(ui_test::menu_pixel(460, 360), 250) << "the button's top edge";
  EXPECT_EQ(ui_test::menu_pixel(600, 450), 0x10);
}

TEST(UiMenuShot, WritesTheMenuScreensTopLeftAsAPictureFile) {
  // Makes the scratch directory current, which is where the shot is looked for below.
  test_support::TemporaryTree tree;
  ui_test::make_root();
  ui_test::redraw_everything();
  menu_screen->pixels[0] = 7;
  menu_screen->pixels[639] = 8;
  // A row of the menu screen is 800 pixels, wider than the 640 the shot takes, so the last row of
  // the shot starts at 479 * 800.
  menu_screen->pixels[479 * 800] = 9;
  menu_screen->pixels[640] = 99;  // beyond the shot's columns
  // Two numbers are already taken, so the shot must go to the next free one, 0002, and leave these
  // files alone.
  test_support::write_bytes(tree.in_cwd("shot0000.lbm"), {1});
  test_support::write_bytes(tree.in_cwd("shot0001.lbm"), {1});
  EXPECT_EQ(screen_shot_key(SCREEN_SHOT_KEY, nullptr), 1);
  const std::vector<uint8_t> file = test_support::read_bytes(tree.in_cwd("shot0002.lbm"));
  // 40 bytes up to the end of BMHD, 8 + 768 for the colours, 8 for the body's header and 640 * 480
  // = 307200 pixels make 308024.
  ASSERT_EQ(file.size(), 308024u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "FORM");
  // The length is stored high byte first and leaves out the 8 bytes before it: 308024 - 8 = 308016
  // = 0x0004B330.
  EXPECT_EQ((std::vector<uint8_t>(file.begin() + 4, file.begin() + 8)),
            (std::vector<uint8_t>{0x00, 0x04, 0xB3, 0x30}));
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "PBM BMHD");
  const std::vector<uint8_t> bmhd(file.begin() + 20, file.begin() + 40);
  // 0x0280 is 640 and 0x01E0 is 480, given once for the picture and once for the page, with 8 bits
  // a pixel.
  EXPECT_EQ(bmhd, (std::vector<uint8_t>{0x02, 0x80, 0x01, 0xE0, 0, 0, 0, 0, 8, 0, 0, 0, 0, 80, 1, 1,
                                        0x02, 0x80, 0x01, 0xE0}));
  EXPECT_EQ(std::string(file.begin() + 40, file.begin() + 44), "CMAP");
  const std::size_t body = 40 + 8 + 768;
  EXPECT_EQ(std::string(file.begin() + body, file.begin() + body + 4), "BODY");
  EXPECT_EQ(file[body + 8], 7);
  EXPECT_EQ(file[body + 8 + 639], 8);
  // The byte after column 639 is the first of the next row, the root's 0x10. A 99 here would mean
  // that rows were copied with the screen's own width.
  EXPECT_EQ(file[body + 8 + 640], 0x10);
  EXPECT_EQ(file[body + 8 + 479 * 640], 9);
}

TEST(UiDisplayPass, CopiesTheUnionOfBandsAndPutsTheToolkitColoursBack) {
  install_display_requests();
  int32_t ok = 0;
  // The answer comes back through the pointer passed along, so ok must outlive the call.
  send_window_request(WindowRequest::START_DISPLAY, reinterpret_cast<intptr_t>(&ok));
  if (!ok) GTEST_SKIP() << "no video";
  ASSERT_EQ(set_video_mode(VIDEO_MODE_640_480), 1);
  ui_test::make_root();
  ui_test::redraw_everything();
  // Stands for an earlier band, rows 100 to 120, that is still on the display and has to be
  // covered again.
  displayed_screen_y1 = 100;
  displayed_screen_y2 = 120;
  // Forgets the band left pending by the full redraw. Otherwise the request below would be added
  // to it and the copied rows would cover the whole screen.
  redisplay_screen_semaphore = 0;
  // Marks the menu screen after it was drawn, so rows copied by the pass can be told from the
  // others.
  fill_block(0x22222222, 0, 0, 640, 480);
  redisplay_screen(300, 200, 310, 210);
  // Another palette load takes the toolkit's colours.
  uint8_t grey[UI_PALETTE_COLOURS * 3];
  for (uint8_t& c : grey) c = 9;
  set_palette_colours(grey, UI_FIRST_COLOUR, UI_PALETTE_COLOURS, 1);
  do_display_screen();
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(lock_display_surface(DISPLAY_PRIMARY, &pixels, &pitch), DISPLAY_OK);
  std::vector<int32_t> copied_rows;
  for (int32_t y = 0; y < 480; ++y) {
    // Column 5 is far from the requested columns 300 to 310: the band is copied by whole rows.
    // Rows are reached through the pitch, which may be larger than the width.
    if (pixels[y * pitch + 5] == 0x22) copied_rows.push_back(y);
  }
  // Unlocked before the ASSERT below, which would leave the test with the surface still locked.
  unlock_display_surface(DISPLAY_PRIMARY);
  ASSERT_FALSE(copied_rows.empty());
  EXPECT_EQ(copied_rows.front(), 100);
  EXPECT_EQ(copied_rows.back(), 210);
  // Rows 100 to 120 and 200 to 210 do not touch, yet the gap between them is copied too: 210 - 100
  // + 1 = 111.
  EXPECT_EQ(copied_rows.size(), 111u);
  // What is remembered for the next pass is the new band alone, not the union.
  EXPECT_EQ(displayed_screen_y1, 200);
  EXPECT_EQ(redisplay_screen_semaphore, 0);
  uint8_t rgb[UI_PALETTE_COLOURS * 3];
  get_palette_registers(rgb, UI_FIRST_COLOUR, UI_PALETTE_COLOURS);
  // The grey 9s are gone, so the pass loaded the toolkit's colours again. Bytes 15 to 17 are the
  // sixth colour, as each takes three bytes.
  EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 3), (std::vector<uint8_t>{66, 97, 100}));
  EXPECT_EQ(std::vector<uint8_t>(rgb + 15, rgb + 18), (std::vector<uint8_t>{255, 255, 255}));
}

}  // namespace
}  // namespace vrel

namespace vrel {
namespace {

// Nothing here calls a redraw or a copy: creating the objects queues the areas, and the installed
// threads must do the rest.
TEST(UiThreadsOnADisplay, TheUpdateAndDisplayThreadsBringAWindowToTheDisplay) {
  install_display_requests();
  int32_t ok = 0;
  send_window_request(WindowRequest::START_DISPLAY, reinterpret_cast<intptr_t>(&ok));
  if (!ok) GTEST_SKIP() << "no video";
  ASSERT_EQ(set_video_mode(VIDEO_MODE_640_480), 1);
  set_timer_virtual(true);
  create_system_thread();
  install_object_manager();
  UiObject* root = create_object(UI_AREA, nullptr, "Root", TAG_POSITION, 0, 0, 639, 479,
                                 TAG_COLOUR, 0x10101010, 0);
  create_object(UI_BOX, root, "Window", TAG_POSITION, 100, 100, 299, 199, 0);
  // The toolkit's threads run while this one yields and the clock goes on.
  for (int i = 0; i < 400; ++i) {
    advance_virtual_ticks(1);
    yield();
  }
  // Both counts at zero mean that no area waits to be drawn and no band waits to be copied, so the
  // display can be read as final.
  EXPECT_EQ(update_required, 0);
  EXPECT_EQ(redisplay_screen_semaphore, 0);
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(lock_display_surface(DISPLAY_PRIMARY, &pixels, &pitch), DISPLAY_OK);
  // Read into locals so that the surface is unlocked before anything is compared.
  const uint8_t corner = pixels[100 * pitch + 100], inside = pixels[150 * pitch + 150],
                outside = pixels[50 * pitch + 50];
  unlock_display_surface(DISPLAY_PRIMARY);
  EXPECT_EQ(corner, 251);
  EXPECT_EQ(inside, 249);
  EXPECT_EQ(outside, 0x10);
}

}  // namespace
}  // namespace vrel
