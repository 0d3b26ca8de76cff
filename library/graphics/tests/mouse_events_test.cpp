// Mouse messages become pointer events; inside an area positions are
// relative and held at its edges.
#include <gtest/gtest.h>

#include "library/graphics/display.h"
#include "library/os/mouse_device.h"
#include "library/system/input.h"
#include "library/graphics/mouse.h"

namespace vrel {
namespace {

// Moves the cursor and takes the event the move posts.
InputEvent move_to(int32_t x, int32_t y, uintptr_t buttons = 0) {
  set_relative_cursor_pos(x, y);
  windows_mouse_move(buttons, 0);
  InputEvent event{};
  EXPECT_EQ(get_event(&event), 1);
  EXPECT_EQ(get_event(&event), 0) << "one event per message";
  return event;
}

TEST(MouseEvents, MovesAndClicksPostTheButtonsThePositionAndTheTime) {
  db_16bit.tick_counter = 1234;
  // Shift (4) and Ctrl (8) ride along in the message and are not posted.
  InputEvent event = move_to(30, 40, MOUSE_BUTTON_LEFT | 4 | 8);
  EXPECT_EQ(event.type, EVENT_POINTER_MOVE);
  EXPECT_EQ(event.z, MOUSE_BUTTON_LEFT);
  EXPECT_EQ(event.x, 30);
  EXPECT_EQ(event.y, 40);
  EXPECT_EQ(event.time, 1234);

  set_relative_cursor_pos(31, 41);
  windows_mouse_click(MOUSE_BUTTON_LEFT | MOUSE_BUTTON_RIGHT, 0);
  ASSERT_EQ(get_event(&event), 1);
  EXPECT_EQ(event.type, EVENT_MOUSE_BUTTON);
  EXPECT_EQ(event.z, MOUSE_BUTTON_LEFT | MOUSE_BUTTON_RIGHT);
  EXPECT_EQ(event.x, 31);
  EXPECT_EQ(event.y, 41);
  EXPECT_EQ(windows_mouse_pos_x, 31);
  EXPECT_EQ(windows_mouse_pos_y, 41);
}

TEST(MouseEvents, ThePointerFollowsOnlyWhenItHasMoved) {
  move_to(200, 150);
  update_mouse_pointer();
  EXPECT_EQ(mouse_pointer_x, 200);
  EXPECT_EQ(mouse_pointer_y, 150);
  EXPECT_EQ(db_16bit.pointer_moved, 0);
  // Nothing moved since: the position is left as it is.
  mouse_pointer_x = -5;
  update_mouse_pointer();
  EXPECT_EQ(mouse_pointer_x, -5);
}

TEST(MouseEvents, InsideAnAreaPositionsAreHeldAtItsEdgesAndComeBackAtOnce) {
  move_to(150, 150);
  set_mouse_area(100, 100, 200, 200);
  EXPECT_EQ(mouse_clipped, 1);
  struct Step {
    int32_t cursor_x, cursor_y, x, y;
  };
  // Relative to (150, 150), where the cursor was when the area was set.
  const Step steps[] = {
      {100, 150, 100, 100},  // 50 left of it: held at both near edges
      {110, 150, 110, 100},  // 10 right: off the edge at once
      {110, 400, 110, 200},  // held at the bottom
      {110, 390, 110, 190},
      {400, 390, 200, 190},  // held at the right
      {395, 390, 195, 190},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(::testing::Message() << s.cursor_x << "," << s.cursor_y);
    const InputEvent event = move_to(s.cursor_x, s.cursor_y);
    EXPECT_EQ(event.x, s.x);
    EXPECT_EQ(event.y, s.y);
  }
  // Clicks are placed the same way; the drawn pointer keeps the cursor's place.
  set_relative_cursor_pos(390, 380);
  windows_mouse_click(MOUSE_BUTTON_LEFT, 0);
  InputEvent event{};
  ASSERT_EQ(get_event(&event), 1);
  EXPECT_EQ(event.x, 190);
  EXPECT_EQ(event.y, 180);
  EXPECT_EQ(db_16bit.pointer_x, 390);
}

TEST(MouseEvents, RightAfterTheAreaIsSetThePositionReadsWhereItWasPut) {
  move_to(150, 150);
  set_mouse_area(100, 100, 200, 200);
  set_mouse_position(120, 130);
  InputEvent event = move_to(150, 150);
  EXPECT_EQ(event.x, 120);
  EXPECT_EQ(event.y, 130);
  event = move_to(155, 160);
  EXPECT_EQ(event.x, 125);
  EXPECT_EQ(event.y, 140);
}

TEST(MouseEvents, TheWholeDisplayIsNoAreaAndTheCursorMovesInsideTheDisplay) {
  move_to(150, 150);
  set_mouse_area(0, 0, 319, 239);
  EXPECT_EQ(mouse_clipped, 0);
  EXPECT_EQ(move_to(5, 6).x, 5);
  set_mouse_area(10, 10, 20, 20);
  reset_mouse_area();
  EXPECT_EQ(mouse_clipped, 0);
  EXPECT_EQ(db_16bit.pointer_area_x2, 319);
  EXPECT_EQ(db_16bit.pointer_area_y2, 239);
  EXPECT_EQ(move_to(300, 7).x, 300);

  db_16bit.pointer_moved = 0;
  set_mouse_position(1000, -5);
  int32_t x = 0, y = 0;
  get_relative_cursor_pos(&x, &y);
  EXPECT_EQ(x, 319);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(windows_mouse_pos_x, 319);
  update_mouse_pointer();
  EXPECT_EQ(mouse_pointer_x, 319);
  EXPECT_EQ(mouse_pointer_y, 0);
}

}  // namespace
}  // namespace vrel
