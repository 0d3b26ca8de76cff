// Each thread keeps its own active screen, 2D state and clip across switches.
#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include <cstring>
#include <string>

#include "library/2dvisual/visual_2d_state.h"
#include "library/graphics/screen.h"
#include "library/os/timer.h"
#include "library/system/threads.h"

namespace vrel {
namespace {

// Gives System and two painter threads a screen, 2D state and clip of their own, then has them
// yield to one another and compare the live globals with their own Context after each turn. The
// expected values sit in the shared contexts array, filled before any thread is created;
// mismatches gather in failures and finished painters in painters_done. A second case looks at the
// active screen a newly created thread starts with.
struct Context {
  uint8_t pixels[32 * 16];
  Screen* screen;
  Visual2DState state;
  int32_t clip[4];
};

Context contexts[3];
std::string failures;
int32_t painters_done = 0;

// The three states start at 100, 200 and 300, giving fields 100 to 120, 200 to 220 and 300 to 320,
// so no value of one thread can pass for another's.
Visual2DState numbered_state(int32_t first) {
  Visual2DState state;
  int32_t* fields = reinterpret_cast<int32_t*>(&state);
  for (int i = 0; i < 21; ++i) fields[i] = first + i;
  return state;
}

void select(const Context& c) {
  set_active_screen(c.screen);
  restore_2d_visual(&c.state);  // sets the extent to its viewport
  set_screen_extent(c.clip[0], c.clip[1], c.clip[2], c.clip[3]);
}

void check(const Context& c, char who) {
  Visual2DState now;
  store_2d_visual(&now);
  if (get_active_screen() != c.screen || screen_buffer != c.pixels ||
      screen_x_min != c.clip[0] || screen_y_min != c.clip[1] || screen_x_max != c.clip[2] ||
      screen_y_max != c.clip[3] || std::memcmp(&now, &c.state, sizeof now) != 0) {
    failures += who;
  }
}

template <int index>
void painter() {
  select(contexts[index]);
  for (int i = 0; i < 20; ++i) {
    yield();
    check(contexts[index], static_cast<char>('0' + index));
  }
  ++painters_done;
}

TEST(ThreadsGraphics, EachThreadKeepsItsOwnScreenStateAndClip) {
  set_timer_virtual(true);
  const int32_t sizes[3][2] = {{32, 16}, {16, 8}, {8, 8}};
  for (int i = 0; i < 3; ++i) {
    Context& c = contexts[i];
    c.screen = assign_screen(sizes[i][0], sizes[i][1], 0, c.pixels);
    c.state = numbered_state(100 * (i + 1));
    // For i = 1 the 16 by 8 screen gets the clip 1, 2, 14, 6; left, top and right differ between
    // all three contexts.
    c.clip[0] = i;
    c.clip[1] = i + 1;
    c.clip[2] = sizes[i][0] - 1 - i;
    c.clip[3] = sizes[i][1] - 2;
  }
  create_system_thread();
  select(contexts[0]);
  create_thread("Painter 1", painter<1>);
  create_thread("Painter 2", painter<2>);
  // Drawing nothing, its context is neither saved nor restored, and its
  // scribbles on the clip do not reach the painters.
  const uint32_t bystander = create_thread("Bystander", [] {
    set_thread_non_graphics();
    for (;;) {
      set_screen_extent(-5, -5, -5, -5);
      yield();
    }
  });
  const std::vector<unsigned char> fresh(std::begin(thread[4].saved_context),
                                         std::end(thread[4].saved_context));
  // The bystander never ends, so painters_done is what stops the loop; the bound of 200 turns a
  // painter that never finishes into a wrong count instead of a hang.
  for (int i = 0; i < 200 && painters_done < 2; ++i) {
    yield();
    check(contexts[0], '0');
  }
  EXPECT_EQ(painters_done, 2);
  EXPECT_EQ(failures, "");
  ASSERT_EQ(thread[4].id, bystander);
  EXPECT_EQ(std::vector<unsigned char>(std::begin(thread[4].saved_context),
                                       std::end(thread[4].saved_context)),
            fresh);
}

TEST(ThreadsGraphics, ANewThreadStartsWithNoActiveScreen) {
  set_timer_virtual(true);
  static uint8_t pixels[8 * 8];
  create_system_thread();
  set_active_screen(assign_screen(8, 8, 0, pixels));
  // Starts as a non-null marker, so the null expected below proves that the thread ran and stored
  // what it read.
  static Screen* seen = reinterpret_cast<Screen*>(1);
  create_thread("Fresh", [] { seen = get_active_screen(); });
  yield();
  EXPECT_EQ(seen, nullptr);
  EXPECT_NE(get_active_screen(), nullptr);
}

}  // namespace
}  // namespace vrel
