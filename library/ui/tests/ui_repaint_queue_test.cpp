// The repaint queue: overlaps split away so each pixel is queued once,
// priority first, the queue collapsed beyond 64, and the redraw it drives.
#include <gtest/gtest.h>

#include <vector>

#include "library/ui/tests/ui_test_support.h"

namespace vrel {
namespace {

using Areas = std::vector<std::vector<int32_t>>;
using ui_test::queued_areas;

// Rectangles include both corners, and the expected list is in queue order, head first.
struct QueueCase {
  const char* what;
  std::vector<std::vector<int32_t>> added;  // x1, y1, x2, y2, priority
  Areas expected;
};

// Without priority the queued rectangle stays whole and the new one is cut: 50 to 149 less 0 to 99
// leaves (100, 50, 149, 99) at the right and the strip (50, 100, 149, 149) below. Pieces above and
// below take the full width, those at the sides just the shared rows. With priority it is the
// other way round: the new one goes first uncut, and (0, 0, 99, 99) shrinks to (0, 0, 49, 99).
TEST(UiRepaintQueue, SplitsMergesAndPrioritises) {
  const std::vector<QueueCase> cases = {
      {"an overlap leaves the right part and the part below",
       {{0, 0, 99, 99, 0}, {50, 50, 149, 149, 0}},
       {{0, 0, 99, 99}, {100, 50, 149, 99}, {50, 100, 149, 149}}},
      {"a rectangle inside a queued one changes nothing",
       {{0, 0, 99, 99, 0}, {10, 10, 20, 20, 0}},
       {{0, 0, 99, 99}}},
      {"the parts above and to the left come first",
       {{50, 50, 99, 99, 0}, {0, 0, 149, 149, 0}},
       {{50, 50, 99, 99}, {0, 0, 149, 49}, {0, 50, 49, 99}, {100, 50, 149, 99}, {0, 100, 149, 149}}},
      {"a prioritised whole screen after three leaves one entry",
       {{0, 0, 9, 9, 0}, {100, 100, 109, 109, 0}, {300, 0, 310, 5, 0}, {0, 0, 639, 479, 1}},
       {{0, 0, 639, 479}}},
      {"a prioritised rectangle goes first, the old ones after it without its part",
       {{0, 0, 99, 99, 0}, {200, 200, 210, 210, 0}, {50, 0, 149, 99, 1}},
       {{50, 0, 149, 99}, {0, 0, 49, 99}, {200, 200, 210, 210}}},
      {"clipped to the display; wholly outside or inverted is nothing",
       {{-20, -20, 9, 9, 0}, {630, 470, 700, 500, 0}, {640, 0, 700, 10, 0}, {5, 5, 4, 4, 0}},
       {{0, 0, 9, 9}, {630, 470, 639, 479}}},
  };
  ui_test::use_display_extent(640, 480);
  for (const QueueCase& c : cases) {
    // The queue is global, so what one case leaves behind would cut the rectangles of the next.
    clear_repaint_queue();
    for (const auto& a : c.added) repaint_area(a[0], a[1], a[2], a[3], a[4]);
    EXPECT_EQ(queued_areas(), c.expected) << c.what;
    EXPECT_EQ(update_required, repaint_count) << c.what;
    EXPECT_EQ(repaint_count, static_cast<int32_t>(c.expected.size())) << c.what;
  }
}

TEST(UiRepaintQueue, QueueingBeyond64MergesEverythingIntoOneBoundingBox) {
  ui_test::use_display_extent(800, 600);
  // Each square is 4 pixels wide and the steps are 10 and 8, so none overlap and 65 calls give 65
  // entries. The last ends at (643, 515), inside the display, so none is clipped either.
  for (int32_t i = 0; i < 65; ++i) repaint_area(i * 10, i * 8, i * 10 + 3, i * 8 + 3, 0);
  ASSERT_EQ(repaint_count, 65);
  // Finding more than 64 queued, this call joins all of them with its own rectangle: from the
  // first corner (0, 0) to (705, 595).
  repaint_area(700, 590, 705, 595, 0);
  EXPECT_EQ(queued_areas(), (Areas{{0, 0, 705, 595}}));
  EXPECT_EQ(update_required, 1);
  // The peak stays at 65, as the new rectangle was merged and not added as a 66th entry.
  EXPECT_EQ(max_repaint_count, 65);
  int32_t in_use = 0;
  for (const RepaintArea& a : repaint_areas) in_use += a.in_use;
  EXPECT_EQ(in_use, 1) << "every merged entry went back to the pool";
}

// Heavy overlap splits rectangles into many pieces, which is what could use up the pool.
TEST(UiRepaintQueue, AThousandOverlappingRectanglesNeverExhaustThePool) {
  ui_test::use_display_extent(800, 600);
  uint32_t state = 1;
  for (int i = 0; i < 1000; ++i) {
    // A fixed seed and unsigned wrap-around give the same rectangles in every run. The largest
    // corner is 699 + 90, 499 + 90, so the display clips nothing.
    state = state * 1103515245u + 12345u;
    const int32_t x = static_cast<int32_t>((state >> 16) % 700);
    const int32_t y = static_cast<int32_t>((state >> 8) % 500);
    // The last argument is the priority, set for i = 0, 97, 194 and so on, which brings both ways
    // of cutting into the mix.
    repaint_area(x, y, x + 90, y + 90, (i % 97) == 0);
    ASSERT_LE(repaint_count, REPAINT_AREA_POOL_SIZE);
  }
  // What is queued covers each pixel once.
  std::vector<uint8_t> cover(800 * 600, 0);
  for (RepaintArea* a = repaint_head; a; a = a->next) {
    // The comparison sees the count before it is raised, so a pixel met a second time reads 1 and
    // stops the test.
    for (int32_t y = a->y1; y <= a->y2; ++y)
      for (int32_t x = a->x1; x <= a->x2; ++x) ASSERT_EQ(cover[y * 800 + x]++, 0);
  }
}

TEST(UiRepaintQueueDeathTest, FreeingAnAreaNotInUseIsFatal) {
  ui_test::use_display_extent(640, 480);
  repaint_area(0, 0, 10, 10, 0);
  repaint_head->in_use = 0;
  // The clearing runs in a child process, which exits with the message, while this process keeps
  // its queue.
  EXPECT_EXIT(clear_repaint_queue(), ::testing::ExitedWithCode(255), "Cannot Free Repaint Area");
  // Only the child died: the queue here is made whole again.
  repaint_head->in_use = 1;
  clear_repaint_queue();
}

int32_t redraw_count = 0;
void count_redraws(UiObject*, InputEvent* event) {
  if (event->type == EVENT_REDRAW) ++redraw_count;
}

// Creates two objects far apart, then dirties a corner of one and checks that the rest of it and
// the other object are left alone.
TEST(UiRedraw, OnlyObjectsMeetingTheDirtyRectangleAreDrawnClippedToIt) {
  UiObject* root = ui_test::make_root();
  ui_test::redraw_everything();
  redisplay_screen_semaphore = 0;  // as if the display had taken the band
  UiObject* a = create_object(UI_AREA, root, "A", TAG_POSITION, 10, 10, 49, 49, TAG_COLOUR, 0x05050505, 0);
  UiObject* b = create_object(UI_AREA, root, "B", TAG_POSITION, 300, 300, 339, 339,
                              TAG_NOTIFY_WHEN_REDRAW, 1, TAG_NOTIFY, count_redraws, 0);
  ui_test::redraw_everything();
  EXPECT_EQ(ui_test::menu_pixel(10, 10), 5);
  // A ends at column and row 49, so this is the first pixel past its corner.
  EXPECT_EQ(ui_test::menu_pixel(50, 50), 0x10);
  // Its creation queued several pieces, each drawn once.
  EXPECT_GE(redraw_count, 1) << "drawn by its own routines, through event 20";
  const int32_t redraws = redraw_count;
  EXPECT_EQ(update_required, 0);
  EXPECT_EQ(redisplay_screen_semaphore, 1);
  EXPECT_EQ(redisplay_screen_y1, 10);
  EXPECT_EQ(redisplay_screen_y2, 339) << "the pending band grows over both";

  a->colour = 0x06060606;  // behind the toolkit's back: only what is queued is redrawn
  // Rows and columns 0 to 19 meet A in its 10 by 10 top left corner and miss B altogether.
  repaint_area(0, 0, 19, 19, 0);
  update_screen();
  EXPECT_EQ(ui_test::menu_pixel(19, 19), 6);
  EXPECT_EQ(ui_test::menu_pixel(20, 20), 5) << "the rest of A is left as it was";
  EXPECT_EQ(redraw_count, redraws);
  (void)b;
}

// A redraw lets other threads run between objects; one of them may hand the
// display over (the intro, the flight) or take it back meanwhile.
int32_t display_seen_during_redraw = -1;
// Called from inside a redraw in place of another thread. The object's item picks the direction: 0
// hands the display over, anything else takes it back.
void switch_display_while_drawn(UiObject* object, InputEvent* event) {
  if (event->type != EVENT_REDRAW || object->on) return;
  object->on = 1;  // once: taking the display back queues a whole repaint
  if (object->item) {
    set_display_screen_active();
  } else {
    set_display_screen_inactive();
  }
  // Read after the switch, so for a display taken back it tells whether that took effect at once
  // or waits for the end of the redraw.
  display_seen_during_redraw = display_screen_active;
}

TEST(UiRedraw, TheDisplayStaysAsAnotherThreadSetItDuringARedraw) {
  UiObject* root = ui_test::make_root();
  ui_test::redraw_everything();
  UiObject* a = create_object(UI_AREA, root, "A", TAG_POSITION, 10, 10, 49, 49,
                              TAG_NOTIFY_WHEN_REDRAW, 1, TAG_NOTIFY, switch_display_while_drawn, 0);
  display_screen_active = 1;
  ui_test::redraw_everything();
  EXPECT_EQ(display_screen_active, 0) << "handed over during the redraw, it stays inactive";

  // Second half: the display is now inactive, item 1 makes the routine take it back, and on must
  // be cleared or the routine would return at once.
  set_attr(a, TAG_ITEM, 1, 0);
  a->on = 0;
  ui_test::redraw_everything();
  EXPECT_EQ(display_seen_during_redraw, 0) << "no half-drawn band is copied";
  EXPECT_EQ(display_screen_active, 1) << "taken back during the redraw, it is active after it";
}

// The bar stands one column right of the cursor's x, in rows 53 to 61 for a cursor at y = 50.
TEST(UiRedraw, TheTextCursorIsDrawnWhileItsPhaseIsOn) {
  ui_test::make_root();
  ui_test::redraw_everything();
  set_cursor(100, 50, 1);
  // Set by hand, since no thread is running here to flip the phase.
  cursor_flash = 1;
  ui_test::redraw_everything();
  // Covers 16 rows, so the ones just above and below the bar are checked to keep the background.
  for (int32_t y = 50; y < 66; ++y) {
    const uint8_t expected = (y >= 53 && y <= 61) ? 251 : 0x10;
    EXPECT_EQ(ui_test::menu_pixel(101, y), expected) << y;
  }
  EXPECT_EQ(ui_test::menu_pixel(100, 55), 0x10);
}

}  // namespace
}  // namespace vrel
