// Key bindings: matching, what do_key_event swallows, layers and held keys.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "library/system/exit_list.h"
#include "library/system/input.h"
#include "library/system/keys.h"

namespace vrel {
namespace {

// Keeps the binding's own code beside the code the handler was given, so a test can tell which
// binding matched as well as what it was told.
struct Call {
  KeyCode binding;
  KeyCode key;
  bool operator==(const Call&) const = default;
  friend void PrintTo(const Call& call, std::ostream* out) {
    *out << "{binding " << call.binding << ", key " << call.key << "}";
  }
};
// Handlers are plain functions with no context of their own, so they record here; SetUp empties it
// before each test.
std::vector<Call> calls;

int handled(KeyCode key, KeyBinding* binding) {
  calls.push_back({binding->key, key});
  return 1;
}

int declined(KeyCode key, KeyBinding* binding) {
  calls.push_back({binding->key, key});
  return 0;
}

// Swapping empties the record, so each check sees only the calls made since the one before.
std::vector<Call> take_calls() {
  std::vector<Call> taken;
  taken.swap(calls);
  return taken;
}

// A held key needs both its down flag and a count of ticks. Serving it zeroes only the count, so a
// test that wants the key served again has to call this again.
void hold(int scan, int ticks) {
  db_16bit.key_down[scan] = 1;
  db_16bit.hold_counters[scan] = ticks;
}

class KeyBindings : public ::testing::Test {
 protected:
  void SetUp() override { calls.clear(); }
  // The bindings are a global list, so what one test registers would otherwise answer in the next.
  void TearDown() override { destroy_key_mappings(); }
};

TEST_F(KeyBindings, ExactBindingsMatchTheWholeCodeAndLowByteBindingsAnyModifiers) {
  register_key(KEY_ANY_MODIFIERS | KEY_ENTER, handled);
  register_key(KEY_CTRL_BIT | KEY_C, handled);
  struct Case {
    KeyCode key;
    int result;
    std::vector<Call> calls;
  };
  // The wide binding ignores Ctrl and Shift (0x601c still finds 0x1001c) but not the release bit.
  // The exact Ctrl+C binding refuses both plain C and Ctrl+Shift+C.
  const Case cases[] = {
      {KEY_ENTER, 1, {{0x1001c, KEY_ENTER}}},
      {KEY_CTRL_BIT | KEY_SHIFT_BIT | KEY_ENTER, 1, {{0x1001c, 0x601c}}},
      {KEY_ENTER | KEY_RELEASE, 0, {}},
      {KEY_CTRL_BIT | KEY_C, 1, {{0x202e, 0x202e}}},
      {KEY_C, 0, {}},
      {KEY_CTRL_BIT | KEY_SHIFT_BIT | KEY_C, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(dispatch_key(c.key), c.result);
    EXPECT_EQ(take_calls(), c.calls);
  }
}

TEST_F(KeyBindings, TheNewestMatchAnswersWhateverItReturns) {
  register_key(KEY_P, handled);
  register_key(KEY_P, declined);
  // The newer handler's 0 becomes the result and the older one is not tried, so declining a key
  // does not pass it down the list.
  EXPECT_EQ(dispatch_key(KEY_P), 0);
  EXPECT_EQ(take_calls(), (std::vector<Call>{{KEY_P, KEY_P}}));
}

TEST_F(KeyBindings, ModifiersDebugMonitorKeysAndZeroAreSwallowed) {
  register_key(KEY_ANY_MODIFIERS | KEY_CTRL, handled);
  register_key(KEY_ANY_MODIFIERS | KEY_F11, handled);
  register_key(KEY_ANY_MODIFIERS | KEY_F12, handled);
  register_key(KEY_ANY_MODIFIERS | 0, handled);
  // Each of these has a binding that would match or is a modifier by itself, yet the result must
  // be 1 with no handler called: they are dropped before dispatch. The codes ending in 57 and 58
  // are F11 and F12 with Ctrl held.
  const KeyCode swallowed[] = {
      KEY_CTRL_BIT | KEY_CTRL, KEY_CTRL | KEY_RELEASE, KEY_SHIFT_BIT | KEY_LEFT_SHIFT,
      KEY_RIGHT_SHIFT | KEY_RELEASE, KEY_ALT_BIT | KEY_ALT, 0x2057, 0x3057, 0x2058, 0x3058, 0};
  for (KeyCode key : swallowed) {
    InputEvent event{EVENT_KEY, key, 0, 0, 0};
    EXPECT_EQ(do_key_event(&event), 1) << key;
  }
  EXPECT_EQ(take_calls(), std::vector<Call>{});
  // The same two keys in other combinations do reach their bindings, even Ctrl+F12 once Shift is
  // added.
  for (KeyCode key : {KEY_F11, KEY_SHIFT_BIT | KEY_CTRL_BIT | KEY_F12, KEY_ALT_BIT | KEY_F11}) {
    InputEvent event{EVENT_KEY, key, 0, 0, 0};
    EXPECT_EQ(do_key_event(&event), 1) << key;
  }
  EXPECT_EQ(take_calls().size(), 3u);
  // A key without a binding returns 0, which tells the caller that it was not used.
  InputEvent unbound{EVENT_KEY, KEY_Q, 0, 0, 0};
  EXPECT_EQ(do_key_event(&unbound), 0);
}

TEST_F(KeyBindings, APushedLayerHidesTheOlderBindingsUntilItsPop) {
  register_key(KEY_ALT_BIT | KEY_X, handled);
  push_keyboard();
  register_key(KEY_P, handled);
  push_keyboard();
  // The search stops at the newest push, so P, bound one layer down, is not seen until the pop. A
  // pop also discards what was bound since its push, which is why P is gone after the second.
  EXPECT_EQ(dispatch_key(KEY_P), 0);
  pop_keyboard();
  EXPECT_EQ(dispatch_key(KEY_P), 1);
  EXPECT_EQ(dispatch_key(KEY_ALT_BIT | KEY_X), 0);
  pop_keyboard();
  EXPECT_EQ(dispatch_key(KEY_P), 0);
  EXPECT_EQ(dispatch_key(KEY_ALT_BIT | KEY_X), 1);
}

TEST_F(KeyBindings, AnUnbalancedPopKeepsTheBottomLayer) {
  register_key(KEY_ALT_BIT | KEY_X, handled);
  register_key(KEY_CTRL_BIT | KEY_ALT_BIT | KEY_DELETE, handled);
  push_keyboard();
  register_key(KEY_P, handled);
  // Only this pop has a push to match. The two after it must change nothing, or the bottom
  // bindings would be lost.
  pop_keyboard();
  pop_keyboard();
  pop_keyboard();
  EXPECT_EQ(dispatch_key(KEY_ALT_BIT | KEY_X), 1);
  EXPECT_EQ(dispatch_key(KEY_CTRL_BIT | KEY_ALT_BIT | KEY_DELETE), 1);
  EXPECT_EQ(dispatch_key(KEY_P), 0);
}

TEST_F(KeyBindings, PushAndPopZeroTheHoldCountersBelow127) {
  // Entries 126 and 127 stand either side of the boundary: clearing covers 0 to 126. Without it,
  // time counted under one layer would be served to the next.
  for (int scan : {0, 57, 126, 127}) db_16bit.hold_counters[scan] = 9;
  push_keyboard();
  EXPECT_EQ(get_key_count(0), 0);
  EXPECT_EQ(get_key_count(126), 0);
  EXPECT_EQ(get_key_count(127), 9);
  db_16bit.hold_counters[57] = 4;
  pop_keyboard();
  EXPECT_EQ(get_key_count(57), 0);
}

TEST_F(KeyBindings, AHeldKeyIsServedOncePerFrameAndItsPressStillReachesOrdinaryBindings) {
  register_key(KEY_SPACE, handled);
  register_key(KEY_HELD | KEY_SPACE, handled);
  hold(KEY_SPACE, 3);
  EXPECT_EQ(dispatch_down_keys(), 1);
  // The handler is given the code with the held bit, 0x20039, so it can tell a held space from the
  // press, 0x39.
  EXPECT_EQ(take_calls(), (std::vector<Call>{{0x20039, 0x20039}}));
  EXPECT_EQ(get_key_count(KEY_SPACE), 0);
  EXPECT_EQ(dispatch_down_keys(), 0);  // no tick since: nothing to serve
  EXPECT_EQ(take_calls(), std::vector<Call>{});
  EXPECT_EQ(dispatch_key(KEY_SPACE), 1);
  EXPECT_EQ(take_calls(), (std::vector<Call>{{KEY_SPACE, KEY_SPACE}}));
}

TEST_F(KeyBindings, AHeldKeyWaitsForItsModifiers) {
  register_key(KEY_HELD | KEY_SHIFT_BIT | KEY_CTRL_BIT | KEY_G, handled);
  hold(KEY_G, 2);
  hold(KEY_LEFT_SHIFT, 2);
  EXPECT_EQ(dispatch_down_keys(), 0);
  EXPECT_EQ(get_key_count(KEY_G), 0);  // zeroed all the same
  // Shift is still down from before, so only G's count and Ctrl have to be supplied.
  hold(KEY_G, 1);
  hold(KEY_CTRL, 1);
  EXPECT_EQ(dispatch_down_keys(), 1);
  EXPECT_EQ(take_calls().size(), 1u);
}

// Only the first held key with a count is served in a frame; the ones after
// it keep their counts for a later frame.
TEST_F(KeyBindings, OneHeldKeyIsServedPerFrameNewestFirst) {
  register_key(KEY_HELD | KEY_G, handled);
  register_key(KEY_HELD | KEY_F, handled);
  push_keyboard();
  register_key(KEY_HELD | KEY_H, handled);
  pop_keyboard();
  hold(KEY_F, 1);
  hold(KEY_G, 1);
  EXPECT_EQ(dispatch_down_keys(), 1);
  EXPECT_EQ(take_calls(), (std::vector<Call>{{KEY_HELD | KEY_F, KEY_HELD | KEY_F}}));
  EXPECT_EQ(get_key_count(KEY_G), 1);
  EXPECT_EQ(dispatch_down_keys(), 1);
  EXPECT_EQ(take_calls(), (std::vector<Call>{{KEY_HELD | KEY_G, KEY_HELD | KEY_G}}));

  push_keyboard();
  // Has to follow the push, which would zero the count. Unlike a binding that lacks its modifiers,
  // one hidden by a layer is never reached, so its count stays.
  hold(KEY_F, 1);
  EXPECT_EQ(dispatch_down_keys(), 0);  // below the marker
  EXPECT_EQ(get_key_count(KEY_F), 1);
}

TEST_F(KeyBindings, TheExitListFreesEveryBinding) {
  register_key(KEY_P, handled);
  push_keyboard();
  register_key(KEY_Q, handled);
  do_registered_exits();
  // Both layers must go, the hidden one too. TearDown then destroys an already empty list, so that
  // has to be harmless.
  EXPECT_EQ(first_key_map, nullptr);
}

}  // namespace
}  // namespace vrel
