// Routing of input to objects: key bindings first, the captured object,
// leave and enter events, joystick events dropped, and the Object Manager
// thread waiting on the events-pending count.
#include <gtest/gtest.h>

#include <cstring>

#include "library/config/preferences.h"
#include "library/os/timer.h"
#include "library/system/clock.h"
#include "library/system/input.h"
#include "library/system/keys.h"
#include "library/system/threads.h"
#include "library/ui/tests/ui_test_support.h"

namespace vrel {
namespace {

using ui_test::make_root;
using ui_test::record_event;
using ui_test::seen;
using ui_test::seen_types;

// Returning 1 tells the routing that the key is used up.
int take_key(KeyCode, KeyBinding*) { return 1; }

// Members are initialised in the order declared, so root has to stay first: the others name it as
// their parent. The constructor's body runs last and drops whatever the objects recorded while
// they were created.
struct RoutingTree {
  UiObject* root = make_root();
  UiObject* left = create_object(UI_AREA, root, "Left", TAG_POSITION, 0, 0, 99, 99, TAG_NOTIFY,
                                 record_event, 0);
  UiObject* right = create_object(UI_AREA, root, "Right", TAG_POSITION, 200, 0, 299, 99,
                                  TAG_NOTIFY, record_event, 0);
  UiObject* field = create_object(UI_TEXT, root, "Field", TAG_POSITION, 0, 200, 99, 220,
                                  TAG_NOTIFY, record_event, 0);
  RoutingTree() { seen.clear(); }
};

TEST(UiRouting, KeysGoToTheBindingsFirstAndOnlyWhatTheyLeaveReachesTheKeyboardObject) {
  RoutingTree tree;
  // Only KEY_A gets a binding here; KEY_B is left free to show the way past the bindings.
  register_key(KEY_A, take_key);
  keyboard_object = tree.field;
  InputEvent bound{EVENT_KEY, KEY_A, 'a', 0, 0};
  route_event(&bound);
  EXPECT_TRUE(seen.empty());
  InputEvent free_key{EVENT_KEY, KEY_B, 'b', 0, 0};
  route_event(&free_key);
  ASSERT_EQ(seen_types("Field"), (std::vector<int32_t>{EVENT_KEY}));
  EXPECT_EQ(seen.back().z, KEY_B);
}

// Three moves and a press. The first two change the object under the pointer: the old one hears of
// the leaving, the new one gets the entering before the move itself.
TEST(UiRouting, PointerEventsFollowThePointerWithLeaveAndEnterUnlessCaptured) {
  RoutingTree tree;
  InputEvent to_left{EVENT_POINTER_MOVE, 0, 10, 10, 0};
  route_event(&to_left);
  EXPECT_EQ(mouse_object, tree.left);
  InputEvent to_right{EVENT_POINTER_MOVE, 0, 250, 10, 0};
  route_event(&to_right);
  EXPECT_EQ(mouse_object, tree.right);
  EXPECT_EQ(seen_types("Left"), (std::vector<int32_t>{EVENT_POINTER_ENTERS, EVENT_POINTER_MOVE,
                                                      EVENT_POINTER_LEAVES}));
  EXPECT_EQ(seen_types("Right"), (std::vector<int32_t>{EVENT_POINTER_ENTERS, EVENT_POINTER_MOVE}));

  seen.clear();
  // From here on Left receives everything although both events lie over Right, and it gets neither
  // an entering nor a leaving.
  captured_object = tree.left;
  InputEvent back{EVENT_POINTER_MOVE, 0, 250, 50, 0};
  route_event(&back);
  InputEvent press{EVENT_MOUSE_BUTTON, 1, 250, 50, 0};
  route_event(&press);
  EXPECT_EQ(mouse_object, tree.right) << "no re-pick while captured";
  EXPECT_EQ(seen_types("Left"), (std::vector<int32_t>{EVENT_POINTER_MOVE, EVENT_MOUSE_BUTTON}));
  EXPECT_TRUE(seen_types("Right").empty());
}

TEST(UiRouting, JoystickEventsAreDropped) {
  RoutingTree tree;
  // Set directly, so no pointer event has to be routed first and recorded.
  mouse_object = tree.left;
  // Types 6 to 10 are the joystick's.
  for (int32_t type = 6; type <= 10; ++type) {
    InputEvent event{type, 1, 0, 0, 0};
    route_event(&event);
  }
  // The control: a tick sent to the same object does arrive, so the silence before it came from
  // the type of the events.
  InputEvent tick{EVENT_TIMER_TICK, 0, 0, 0, 0};
  route_event(&tick);
  EXPECT_EQ(seen_types("Left"), (std::vector<int32_t>{EVENT_TIMER_TICK}));
}

TEST(UiRouting, APressRaisesTheObjectItReaches) {
  RoutingTree tree;
  // Created last, so it lies on top of Left where they overlap, at (60, 60).
  UiObject* cover = create_object(UI_BOX, tree.root, "Cover", TAG_POSITION, 50, 50, 250, 80, 0);
  ASSERT_EQ(get_object_at(60, 60), cover);
  mouse_object = tree.left;
  // (10, 10) is on Left but outside Cover. The press must lift Left above Cover, which the second
  // look at (60, 60) shows.
  InputEvent press{EVENT_MOUSE_BUTTON, 1, 10, 10, 0};
  route_event(&press);
  EXPECT_EQ(get_object_at(60, 60), tree.left);
}

TEST(UiObjectManager, TheThreadSleepsOnTheEventCountAndRoutesWhatIsPosted) {
  set_timer_virtual(true);
  create_system_thread();
  RoutingTree tree;
  install_object_manager();
  // No display here to copy to.
  set_display_screen_inactive();
  // The thread is found by name, as its slot depends on what was started before it. The bound is
  // tested first, so the search does not read past the table when the name is absent.
  int slot = 0;
  while (slot < MAX_THREADS && std::strcmp(thread[slot].name, "Object Manager") != 0) ++slot;
  ASSERT_LT(slot, MAX_THREADS);
  // Gives the new thread turns enough to start, find nothing to do and go to sleep.
  for (int i = 0; i < 20; ++i) yield();
  // A sleeping thread holds the address of the count it waits on, here the number of events
  // pending.
  EXPECT_EQ(thread[slot].wait_counter, &db_16bit.events_pending);
  const uint32_t runs_before = thread[slot].ticks_and_switches;
  for (int i = 0; i < 20; ++i) yield();
  EXPECT_EQ(thread[slot].ticks_and_switches, runs_before) << "nothing pending: it does not run";

  keyboard_object = tree.field;
  InputEvent key{EVENT_KEY, KEY_C, 0, 0, 0};
  // Posted and not routed: the event goes into the queue, and the thread has to wake and route it.
  post_event(&key);
  InputEvent move{EVENT_POINTER_MOVE, 0, 210, 20, 0};
  post_event(&move);
  // The bound of 50 turns a thread that never wakes into a failed check and not an endless loop.
  for (int i = 0; i < 50 && db_16bit.events_pending.load() != 0; ++i) yield();
  EXPECT_EQ(db_16bit.events_pending.load(), 0);
  EXPECT_EQ(seen_types("Field"), (std::vector<int32_t>{EVENT_KEY}));
  // The move was posted second, so it must be the last one recorded. At (210, 20) it lies over
  // Right.
  EXPECT_EQ(seen.back().object, "Right");
  EXPECT_EQ(mouse_object, tree.right);
}

}  // namespace
}  // namespace vrel

namespace vrel {
namespace {

TEST(UiKeys, AltMTogglesContinuousMoveAndStoresIt) {
  test_support::TemporaryTree tree;
  ASSERT_EQ(ui_continuous_move, 1);
  EXPECT_EQ(continuous_move_key(CONTINUOUS_MOVE_KEY, nullptr), 1);
  EXPECT_EQ(ui_continuous_move, 0);
  // -1 is neither of the two states, so a lookup that wrote nothing would be noticed.
  int stored = -1;
  EXPECT_EQ(get_preferences_int("UI Continuous Move", &stored), 1);
  EXPECT_EQ(stored, 0);
  toggle_continuous_move();
  // Asked for in lower case on purpose: the name of a preference is matched without regard to
  // case.
  EXPECT_EQ(get_preferences_int("ui continuous move", &stored), 1);
  EXPECT_EQ(stored, 1);
}

}  // namespace
}  // namespace vrel

namespace vrel {
namespace {

TEST(UiCursor, TheCursorFlashesEvery50ClockStepsOnceWantedAndSitsAfterTheText) {
  set_timer_virtual(true);
  create_system_thread();
  UiObject* root = make_root();
  install_object_manager();
  set_display_screen_inactive();
  UiObject* field = create_object(UI_TEXT, root, "Field", TAG_POSITION, 20, 30, 200, 45, TAG_FONT,
                                  &standard_5x9, TAG_TEXT, "ab", 0);
  update_keyboard_cursor(field);
  // The field's left edge, 12 columns for the two letters and one more.
  EXPECT_EQ(cursor_x, 20 + 12 + 1);
  EXPECT_EQ(cursor_y, 30);
  std::vector<int32_t> flips;
  int32_t last = cursor_flash;
  const int32_t start = fast_clock();
  // Each tick is followed by several yields, so the threads can act on it before the phase is
  // read.
  for (int i = 0; i < 120; ++i) {
    advance_virtual_ticks(1);
    for (int k = 0; k < 4; ++k) yield();
    if (cursor_flash != last) {
      // Noted in clock steps and not in ticks. Four flips 50 steps apart span 150 steps within 120
      // ticks, so the clock runs faster than one step a tick.
      flips.push_back(fast_clock() - start);
      last = cursor_flash;
    }
  }
  ASSERT_GE(flips.size(), 4u);
  // Distances are compared and not the times themselves, because the first flip depends on where
  // the phase stood at the start.
  for (std::size_t i = 1; i < flips.size(); ++i) EXPECT_EQ(flips[i] - flips[i - 1], 50);
  // No keyboard object means no cursor is wanted. The loop after it runs for longer than one flip,
  // so a phase still flashing would have had its chance to come on.
  update_keyboard_cursor(nullptr);
  for (int i = 0; i < 60; ++i) {
    advance_virtual_ticks(1);
    for (int k = 0; k < 4; ++k) yield();
  }
  EXPECT_EQ(cursor_flash, 0) << "no cursor wanted: the phase stays off";
}

}  // namespace
}  // namespace vrel
