// The pool of screens, the active-screen globals and what is left of them
// when a screen goes away.
#include <gtest/gtest.h>

#include <vector>

#include "library/debug/debug_log.h"
#include "library/graphics/blocks.h"
#include "library/graphics/display.h"
#include "library/graphics/screen.h"

namespace vrel {
namespace {

// The flags are compared as a whole, so a stray extra bit fails as surely as a missing one. Both
// dimensions must match the display: 320 by 200 shares only the width, and 240 by 320 has the
// right numbers swapped.
TEST(ScreenPool, CreatedScreensOwnTheirPixelsAndAreFullSizeOnlyAtTheDisplaySize) {
  struct Case {
    int32_t width, height;
    bool full_size;
  };
  // Before any mode change the display reads 320 by 240.
  const Case cases[] = {{320, 240, true}, {640, 480, false}, {320, 200, false}, {240, 320, false}};
  for (const Case& c : cases) {
    Screen* screen = create_screen(c.width, c.height);
    EXPECT_EQ(screen->width, c.width);
    EXPECT_EQ(screen->height, c.height);
    EXPECT_EQ(screen->modulo, 0);
    EXPECT_EQ(screen->video_x, 0);
    EXPECT_EQ(screen->video_y, 0);
    EXPECT_NE(screen->pixels, nullptr);
    EXPECT_EQ(screen->flags, SCREEN_OWNS_PIXELS | (c.full_size ? SCREEN_FULL_SIZE : 0u))
        << c.width << "x" << c.height;
    destroy_screen(screen);
  }
}

// The size equals the 320 by 240 display, which would earn a created screen the full-size flag,
// yet flags must stay zero. Each row takes 320 + 4 = 324 bytes, hence the buffer size. The vector
// keeps ownership of the pixels.
TEST(ScreenPool, AssignedScreensAreNeverOwnedNorFullSize) {
  std::vector<uint8_t> memory(324 * 240);
  Screen* screen = assign_screen(320, 240, 4, memory.data());
  EXPECT_EQ(screen->flags, 0u);
  EXPECT_EQ(screen->modulo, 4);
  EXPECT_EQ(screen->pixels, memory.data());
  destroy_screen(screen);
}

// Slot 0 is expected for the first screen, so the pool must be empty when this test starts.
// Destroying b frees slot 1 between two live screens, and the next create must return that same
// record even though its size differs.
TEST(ScreenPool, TheLowestFreeSlotIsTakenFirst) {
  Screen* a = create_screen(8, 8);
  Screen* b = create_screen(8, 8);
  Screen* c = create_screen(8, 8);
  EXPECT_EQ(a, &screen_pool[0]);
  EXPECT_EQ(c, &screen_pool[2]);
  destroy_screen(b);
  EXPECT_EQ(create_screen(4, 4), b);
}

TEST(ScreenPool, TheHundredAndFirstScreenIsFatal) {
  install_debug_log();
  std::vector<uint8_t> pixel(1);
  // One shared pixel serves every record, because assigned screens do not own their memory.
  for (int i = 0; i < MAX_SCREENS; ++i) ASSERT_NE(assign_screen(1, 1, 0, pixel.data()), nullptr);
  // EXPECT_EXIT runs the call in a child process, so the fatal exit with code 10 ends the child
  // and not the test run.
  EXPECT_EXIT(assign_screen(1, 1, 0, pixel.data()), ::testing::ExitedWithCode(10),
              "FATAL \\*\\*\\* Not Enough Screens");
}

TEST(ScreenPool, DestroyingARecordThatIsNotALiveScreenIsFatal) {
  install_debug_log();
  Screen outside{};
  EXPECT_EXIT(destroy_screen(&outside), ::testing::ExitedWithCode(10), "Too many Screens");
  Screen* twice = create_screen(4, 4);
  // This destroy happens in the parent, so the child of the next check starts with the record
  // already released.
  destroy_screen(twice);
  // A second destroy would free the pixels again.
  EXPECT_EXIT(destroy_screen(twice), ::testing::ExitedWithCode(10), "Too many Screens");
}

TEST(ScreenPool, ScreensTallerThanTheRowTableAreFatal) {
  install_debug_log();
  EXPECT_EXIT(create_screen(16, MAX_SCREEN_ROWS + 1), ::testing::ExitedWithCode(10),
              "Bad screen size 16 x 601");
  EXPECT_EXIT(create_screen(-1, 4), ::testing::ExitedWithCode(10), "Bad screen size");
  // The limit itself is allowed. The last row, index 599, starts 2 * 599 = 1198 bytes into the
  // pixels.
  Screen* tallest = create_screen(2, MAX_SCREEN_ROWS);
  set_active_screen(tallest);
  EXPECT_EQ(screen_line_start[MAX_SCREEN_ROWS - 1], tallest->pixels + 2 * (MAX_SCREEN_ROWS - 1));
}

// A 10 by 6 screen with a modulo of 2, at video position (-3, 7).
class ActiveScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = assign_screen(10, 6, 2, memory.data());
    screen->video_x = -3;
    screen->video_y = 7;
    set_active_screen(screen);
  }
  // Six rows of 10 pixels plus 2 modulo bytes, 72 in all. As a member it exists before SetUp takes
  // its address.
  std::vector<uint8_t> memory = std::vector<uint8_t>(12 * 6, 0);
  Screen* screen = nullptr;
};

// The derived globals follow from 10 by 6 with modulo 2: the row step is 10 + 2 = 12 and the
// centre is (5, 3). The extent maxima are inclusive, so they are 9 and 5.
TEST_F(ActiveScreen, SettingAScreenCopiesItIntoTheGlobals) {
  EXPECT_EQ(get_active_screen(), screen);
  EXPECT_EQ(screen_width, 10);
  EXPECT_EQ(screen_height, 6);
  EXPECT_EQ(screen_modulo, 2);
  EXPECT_EQ(screen_y_inc, 12);
  EXPECT_EQ(screen_video_x_position, -3);
  EXPECT_EQ(screen_video_y_position, 7);
  EXPECT_EQ(screen_buffer, memory.data());
  EXPECT_EQ(full_size_screen, 0);
  EXPECT_EQ(screen_x_centre, 5);
  EXPECT_EQ(screen_y_centre, 3);
  const int32_t extent[4] = {screen_x_min, screen_y_min, screen_x_max, screen_y_max};
  EXPECT_EQ(std::vector<int32_t>(extent, extent + 4), (std::vector<int32_t>{0, 0, 9, 5}));
  for (int row = 0; row < 6; ++row) EXPECT_EQ(screen_line_start[row], memory.data() + 12 * row);
}

TEST_F(ActiveScreen, ExtentAndVideoPositionFollowTheirSetters) {
  set_screen_extent(2, 1, 7, 4);
  EXPECT_EQ(screen_x_min, 2);
  EXPECT_EQ(screen_y_max, 4);
  reset_screen_extent();
  EXPECT_EQ(screen_x_max, 9);
  EXPECT_EQ(screen_y_max, 5);
  set_screen_video_position(40, -2);
  EXPECT_EQ(screen->video_x, 40);
  EXPECT_EQ(screen->video_y, -2);
  EXPECT_EQ(screen_video_x_position, 40);
  EXPECT_EQ(screen_video_y_position, -2);
}

// Passing null clears only the active pointer. Size, extent and row table still describe the old
// screen, with row 5 at 5 * 12 = 60 bytes.
TEST_F(ActiveScreen, NoneForgetsTheScreenButKeepsTheGlobals) {
  set_screen_extent(1, 2, 3, 4);
  set_active_screen(nullptr);
  EXPECT_EQ(get_active_screen(), nullptr);
  EXPECT_EQ(screen_width, 10);
  EXPECT_EQ(screen_y_inc, 12);
  EXPECT_EQ(screen_buffer, memory.data());
  EXPECT_EQ(screen_x_min, 1);
  EXPECT_EQ(screen_y_max, 4);
  EXPECT_EQ(screen_line_start[5], memory.data() + 60);
}

TEST_F(ActiveScreen, ClearingFillsTheWholeScreenWhateverTheExtent) {
  set_screen_extent(3, 2, 4, 3);
  clear_screen(0x07070707u);
  for (int y = 0; y < 6; ++y) {
    // The last two bytes of each 12-byte row are modulo and must keep their zero, while pixels
    // outside the extent of 3..4 by 2..3 are still filled.
    for (int x = 0; x < 12; ++x) EXPECT_EQ(memory[y * 12 + x], x < 10 ? 7 : 0) << x << "," << y;
  }
}

// After its screen has gone, the globals must not lead a draw into freed
// pixels, however the screen went.
TEST(ScreenDestroy, TheGlobalsOfAGoneScreenPointAtTheSink) {
  enum class Way { destroy_active, destroy_after_none, activate_destroyed };
  for (Way way : {Way::destroy_active, Way::destroy_after_none, Way::activate_destroyed}) {
    Screen* screen = create_screen(64, 48);
    set_active_screen(screen);
    switch (way) {
      case Way::destroy_active:
        destroy_screen(screen);
        break;
      case Way::destroy_after_none:
        set_active_screen(nullptr);
        destroy_screen(screen);
        break;
      case Way::activate_destroyed:
        set_active_screen(nullptr);
        // With the buffer global changed, it no longer matches the screen's pixels when the screen
        // is destroyed. The later activation of the dead record must then still end at the sink.
        screen_buffer = nullptr;  // as another thread's globals would be
        destroy_screen(screen);
        set_active_screen(screen);
        break;
    }
    EXPECT_EQ(get_active_screen(), nullptr);
    EXPECT_EQ(screen_buffer, screen_sink);
    EXPECT_EQ(screen_width, 1);
    EXPECT_EQ(screen_height, 1);
    EXPECT_EQ(screen_x_max, 0);
    EXPECT_EQ(screen_y_max, 0);
    // Every table entry is checked, not just the first row, because a draw with a stale extent can
    // ask for any row.
    for (uint8_t* row : screen_line_start) ASSERT_EQ(row, screen_sink);
    // Clipped draws land in the sink, even with the old extent put back.
    clear_screen(0x01010101u);
    set_screen_extent(0, 0, 63, 47);
    fill_block(0x02020202u, 0, 0, 64, 48);
    // The fill uses 2 where the clear used 1, so a 2 here shows that the fill itself reached the
    // sink.
    EXPECT_EQ(screen_sink[0], 2);
  }
}

}  // namespace
}  // namespace vrel
