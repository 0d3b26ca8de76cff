// Key messages into KeyCodes, the event ring and its merging, characters.
#include <gtest/gtest.h>

#include <atomic>
#include <ostream>
#include <thread>
#include <vector>

#include "library/system/input.h"
#include "library/system/keys.h"

namespace vrel {
namespace {

// Feeds key messages and ready-made events into the input layer and checks what get_event hands
// back, in what order and with which fields filled in or merged. Key messages carry a packed
// lparam: a repeat count of 1 in the low bits, the scan code from bit 16 and the extended flag at
// bit 24. Ring counters, down flags, hold counters and the tick counter are shared through
// db_16bit, so the exact totals rely on starting with an empty ring and events_posted at zero.
intptr_t lparam_of(int scan, int extended) {
  return (static_cast<intptr_t>(scan) << 16) | (static_cast<intptr_t>(extended) << 24) | 1;
}

// The defaulted equality lets whole vectors be compared, and googletest finds PrintTo by argument
// lookup, so a mismatch prints readable pairs.
struct Taken {
  int32_t z;
  int32_t x;
  bool operator==(const Taken&) const = default;
  friend void PrintTo(const Taken& taken, std::ostream* out) {
    *out << "{z " << taken.z << ", x " << taken.x << "}";
  }
};

// Reads until get_event returns 0, so the ring is empty again for the next case.
std::vector<Taken> take_all_keys() {
  std::vector<Taken> taken;
  InputEvent event;
  while (get_event(&event)) {
    EXPECT_EQ(event.type, EVENT_KEY);
    taken.push_back({event.z, event.x});
  }
  return taken;
}

// The assertion returns from this helper alone; the calling test goes on with the failure
// recorded.
void post(int32_t type, int32_t z, int32_t x, int32_t y, int32_t time) {
  InputEvent event{type, z, x, y, time};
  ASSERT_EQ(intr_post_event(&event), 1);
}

TEST(InputKeys, KeyMessagesPostKeyCodesWithTheModifiersDownAfterThem) {
  struct Message {
    bool down;
    int scan;
    int extended;
  };
  struct Case {
    const char* what;
    std::vector<Message> messages;
    std::vector<Taken> taken;
  };
  // A release adds 128 to the scan code, so 30 comes back as 158, with no character. Modifier bits
  // show the state after the message: pressing Shift gives 0x4000 | 42, releasing it plain 170. An
  // extended key is preceded by a 224 event that carries the modifiers held before it, so right
  // Ctrl's own prefix has no Ctrl bit while Enter's has. Scan code 0 yields at most that prefix,
  // and codes past 127 yield nothing.
  const Case cases[] = {
      {"A", {{true, 30, 0}, {false, 30, 0}}, {{30, 'a'}, {158, 0}}},
      {"Shift A",
       {{true, 42, 0}, {true, 30, 0}, {false, 30, 0}, {false, 42, 0}},
       {{0x4000 | 42, 0}, {0x4000 | 30, 'A'}, {0x4000 | 158, 0}, {170, 0}}},
      {"right Shift 1", {{true, 54, 0}, {true, 2, 0}}, {{0x4000 | 54, 0}, {0x4000 | 2, '!'}}},
      {"Ctrl C", {{true, 29, 0}, {true, 46, 0}}, {{0x2000 | 29, 0}, {0x2000 | 46, 3}}},
      {"Alt X", {{true, 56, 0}, {true, 45, 0}}, {{0x1000 | 56, 56 * 256}, {0x1000 | 45, 45 * 256}}},
      {"Up", {{true, 72, 1}, {false, 72, 1}}, {{224, 0}, {72, 0}, {224, 0}, {200, 0}}},
      {"right Ctrl Enter",
       {{true, 29, 1}, {true, 28, 1}},
       {{224, 0}, {0x2000 | 29, 0}, {0x2000 | 224, 0}, {0x2000 | 28, 10}}},
      {"no scan code", {{true, 0, 1}, {true, 0, 0}}, {{224, 0}}},
      {"scan code past 127", {{true, 0xb0, 0}, {false, 0xb0, 0}}, {}},
      {"auto-repeat", {{true, 17, 0}, {true, 17, 0}, {false, 17, 0}}, {{17, 'w'}, {17, 'w'}, {145, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const Message& m : c.messages) {
      (m.down ? windows_keydown : windows_keyup)(0, lparam_of(m.scan, m.extended));
    }
    EXPECT_EQ(take_all_keys(), c.taken);
    // Several cases end with keys still held; a Shift left down would add its bit to the next
    // case's codes.
    for (auto& flag : db_16bit.key_down) flag = 0;
  }
}

TEST(InputKeys, DownFlagsFollowPressAndRelease) {
  // The event takes its time from this counter, which the check on event.time relies on.
  db_16bit.tick_counter = 77;
  windows_keydown(0, lparam_of(57, 0));
  EXPECT_EQ(check_key(57), 1);
  InputEvent event;
  ASSERT_EQ(get_event(&event), 1);
  EXPECT_EQ(event.time, 77);
  windows_keyup(0, lparam_of(57, 0));
  EXPECT_EQ(check_key(57), 0);
  db_16bit.hold_counters[57] = 5;
  EXPECT_EQ(get_key_count(57), 5);
  clear_key_count(57);
  EXPECT_EQ(get_key_count(57), 0);
  // Valid scan codes run from 0 to 127. The last value is 57 with the Alt bit set: modifiers are
  // not stripped, so it is out of range too.
  for (int outside : {-1, 128, 0x1039}) {
    EXPECT_EQ(check_key(outside), 0);
    EXPECT_EQ(get_key_count(outside), 0);
    clear_key_count(outside);
  }
}

TEST(InputKeys, CharactersFromTheTables) {
  struct Case {
    int32_t key;
    int32_t character;
  };
  // Ctrl takes precedence over Shift, so both with A give 1, and a release gives no character. Alt
  // puts the scan code in the high byte: X is 45 * 256 = 11520.
  const Case cases[] = {
      {KEY_A, 'a'},          {KEY_SHIFT_BIT | KEY_A, 'A'},  {KEY_CTRL_BIT | KEY_C, 3},
      {KEY_ALT_BIT | KEY_X, 45 << 8}, {KEY_A | KEY_RELEASE, 0}, {KEY_ESCAPE, 27},
      {KEY_ENTER, 10},       {KEY_BACKSPACE, 8},            {KEY_TAB, 9},
      {KEY_SPACE, ' '},      {KEY_SHIFT_BIT | KEY_2, '@'},  {KEY_SEMICOLON, ';'},
      {KEY_APOSTROPHE, '`'}, {KEY_SHIFT_BIT | KEY_APOSTROPHE, '"'}, {KEY_GRAVE, 0},
      {KEY_BACKSLASH, 0},    {KEY_102ND, '\\'},             {KEY_SHIFT_BIT | KEY_102ND, 0},
      {KEY_SHIFT_BIT | KEY_SLASH, '?'}, {KEY_F1, 0},       {KEY_CTRL_BIT | KEY_SHIFT_BIT | KEY_A, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(get_key_ascii(c.key), c.character) << "key " << c.key;
  }
}

TEST(InputRing, HoldsAtMost255AndDropsTheRest) {
  int accepted = 0;
  // Keys do not merge, so each accepted post takes a place. Of 300 posts the last 45 are refused;
  // the times read back, 0 to 254, show that the oldest events are kept.
  for (int i = 0; i < 300; ++i) {
    InputEvent event{EVENT_KEY, 30, 0, 0, i};
    accepted += post_event(&event);
  }
  EXPECT_EQ(accepted, INPUT_RING_CAPACITY);
  EXPECT_EQ(db_16bit.events_posted, 255);
  EXPECT_EQ(db_16bit.events_pending, 255);
  InputEvent event;
  for (int i = 0; i < 255; ++i) {
    ASSERT_EQ(get_event(&event), 1);
    EXPECT_EQ(event.time, i);
  }
  EXPECT_EQ(get_event(&event), 0);
  EXPECT_EQ(db_16bit.events_pending, 0);
}

TEST(InputRing, KeepsOrderAcrossTheWrap) {
  InputEvent event;
  // Each round stays under the capacity and empties the ring, but the 1000 events in total exceed
  // it, so places must be reused.
  for (int round = 0; round < 5; ++round) {
    for (int i = 0; i < 200; ++i) post(EVENT_KEY, 30, 0, 0, round * 1000 + i);
    for (int i = 0; i < 200; ++i) {
      ASSERT_EQ(get_event(&event), 1);
      ASSERT_EQ(event.time, round * 1000 + i);
    }
  }
  EXPECT_EQ(get_event(&event), 0);
}

TEST(InputRing, PointerMovesAndTicksMergeUpToTheNextOtherEvent) {
  for (int i = 1; i <= 10; ++i) {
    post(EVENT_POINTER_MOVE, 1, i * 10, i * 20, i * 2);
    post(EVENT_TIMER_TICK, 0, 0, 0, i * 2 + 1);
  }
  post(EVENT_KEY, 30, 0, 0, 50);
  post(EVENT_POINTER_MOVE, 2, 7, 8, 51);
  post(EVENT_TIMER_TICK, 0, 0, 0, 52);
  post(EVENT_TIMER_TICK, 0, 0, 0, 53);
  post(EVENT_POINTER_MOVE, 0, 9, 9, 54);
  post(EVENT_MOUSE_BUTTON, 1, 9, 9, 55);

  struct Expected {
    int32_t type, z, x, y, time;
  };
  // Of 26 posts four events come out. The first move absorbs everything up to the key, keeping the
  // last move's position and time 20 instead of the last tick's 21. The key was posted with x 0
  // and gets its 'a' on the way out. The move at 51 passes over two ticks to the one at 54, and
  // the button ends that run.
  const Expected expected[] = {
      {EVENT_POINTER_MOVE, 1, 100, 200, 20},  // the last move; the ticks after it are dropped
      {EVENT_KEY, 30, 'a', 0, 50},
      {EVENT_POINTER_MOVE, 0, 9, 9, 54},
      {EVENT_MOUSE_BUTTON, 1, 9, 9, 55},
  };
  for (const Expected& e : expected) {
    InputEvent event;
    ASSERT_EQ(get_event(&event), 1);
    EXPECT_EQ(event.type, e.type);
    EXPECT_EQ(event.z, e.z);
    EXPECT_EQ(event.x, e.x);
    EXPECT_EQ(event.y, e.y);
    EXPECT_EQ(event.time, e.time);
  }
  InputEvent event;
  EXPECT_EQ(get_event(&event), 0);

  post(EVENT_TIMER_TICK, 0, 0, 0, 60);
  post(EVENT_TIMER_TICK, 0, 0, 0, 61);
  post(EVENT_POINTER_MOVE, 0, 1, 1, 62);
  ASSERT_EQ(get_event(&event), 1);
  EXPECT_EQ(event.type, EVENT_TIMER_TICK);
  EXPECT_EQ(event.time, 61);  // a tick takes the later ticks, not the move
  ASSERT_EQ(get_event(&event), 1);
  EXPECT_EQ(event.type, EVENT_POINTER_MOVE);
}

TEST(InputRing, ProducersOnOtherThreadsLoseNothingButWhatDidNotFit) {
  // Slot 0 posts keys, slot 1 mouse buttons: neither type merges, so every
  // accepted event must come out once, in its producer's order. How the
  // threads interleave is up to the scheduler; only the first 255 posts are
  // sure to fit.
  constexpr int PER_PRODUCER = 20000;
  std::atomic<int> accepted[2]{};
  std::atomic<bool> done{false};
  auto produce = [&](int slot, int32_t type) {
    for (int i = 0; i < PER_PRODUCER; ++i) {
      InputEvent event{type, 30, 0, 0, i};
      accepted[slot] += intr_post_event(&event);
    }
  };
  int taken[2] = {0, 0};
  // Starts below the first time, 0, so that the first event of each producer passes the strict
  // comparison.
  std::vector<int32_t> last_time(2, -1);
  std::thread consumer([&] {
    InputEvent event;
    for (;;) {
      // The flag must be read before draining. If it was already set, both producers have finished
      // and this drain sees all that is left; read afterwards, it could end the loop with events
      // posted in between still waiting.
      bool finished = done;
      while (get_event(&event)) {
        int slot = event.type == EVENT_KEY ? 0 : 1;
        // Refused posts are not retried, so times may skip but must still rise; an equal time
        // would mean an event delivered twice.
        EXPECT_GT(event.time, last_time[slot]);
        last_time[slot] = event.time;
        ++taken[slot];
      }
      if (finished) break;
    }
  });
  std::thread keys(produce, 0, EVENT_KEY);
  std::thread buttons(produce, 1, EVENT_MOUSE_BUTTON);
  keys.join();
  buttons.join();
  done = true;
  consumer.join();
  // The plain counters in taken can be read here because the consumer, their only writer, has been
  // joined.
  EXPECT_EQ(taken[0], accepted[0].load());
  EXPECT_EQ(taken[1], accepted[1].load());
  EXPECT_GE(accepted[0] + accepted[1], INPUT_RING_CAPACITY);
  EXPECT_EQ(db_16bit.events_posted, accepted[0] + accepted[1]);
  EXPECT_EQ(db_16bit.events_pending, 0);
}

}  // namespace
}  // namespace vrel
