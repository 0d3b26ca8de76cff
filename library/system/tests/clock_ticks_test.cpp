// The 200 Hz clock over the timer tick.
#include <gtest/gtest.h>

#include <chrono>

#include "library/os/application.h"
#include "library/os/timer.h"
#include "library/system/clock.h"
#include "library/system/exit_list.h"
#include "library/system/input.h"

namespace vrel {
namespace {

// A tick is two clock steps. No ticks would give 0 and is raised to 1; 99 ticks give 198; 101 give
// 202, cut to 200.
TEST(ClockTicks, DeltaTicksAreClampedToOneAndTwoHundred) {
  set_timer_virtual(true);
  // The result is dropped: this call only sets the point the first case measures from.
  get_delta_ticks();
  struct Case {
    int ticks;
    int32_t delta;
  };
  const Case cases[] = {{0, 1}, {0, 1}, {1, 2}, {2, 4}, {99, 198}, {100, 200}, {101, 200}, {150, 200}};
  for (const Case& c : cases) {
    advance_virtual_ticks(c.ticks);
    EXPECT_EQ(get_delta_ticks(), c.delta) << c.ticks << " ticks";
  }
}

// The tick counter is compared with its value at the start, while the hold counters and posted
// events must begin at 0. Three ticks post three events, of which only the first is fetched.
TEST(ClockTicks, EachTickCountsHeldKeysAndPostsATickEvent) {
  set_timer_virtual(true);
  db_16bit.key_down[42] = 1;
  const int32_t start = db_16bit.tick_counter.load();
  advance_virtual_ticks(3);
  EXPECT_EQ(db_16bit.tick_counter.load(), start + 3);
  EXPECT_EQ(clock(), 2 * (start + 3));
  EXPECT_EQ(fast_clock(), 2 * (start + 3));  // no half step on virtual ticks
  EXPECT_EQ(db_16bit.hold_counters[42].load(), 3);
  EXPECT_EQ(db_16bit.hold_counters[43].load(), 0);
  EXPECT_EQ(db_16bit.events_posted.load(), 3);
  InputEvent event{};
  ASSERT_EQ(get_event(&event), 1);
  EXPECT_EQ(event.type, EVENT_TIMER_TICK);
  EXPECT_EQ(event.z, 0);
  EXPECT_EQ(event.x, 0);
  EXPECT_EQ(event.y, 0);
}

// The five ticks after the exits ran neither move the counter nor post events, so both stay as the
// first two ticks left them.
TEST(ClockTicks, TicksStopOnceTheExitListRuns) {
  set_timer_virtual(true);
  advance_virtual_ticks(2);
  const int32_t ticks = db_16bit.tick_counter.load();
  do_registered_exits();
  advance_virtual_ticks(5);
  EXPECT_EQ(db_16bit.tick_counter.load(), ticks);
  EXPECT_EQ(db_16bit.events_posted.load(), 2);
}

TEST(ClockTicks, WaitReturnsOnceMoreThanTheStepsHavePassed) {
  // wait() spins on the clock: the real timer drives it here.
  initialise_windows_timer();
  const int32_t waited = wait(3);
  EXPECT_GT(waited, 3);
  deinitialise_windows_timer();
}

// Thirty steps are fifteen ticks, enough for many reads to fall inside the second half of one.
TEST(ClockTicks, RealTimerClockNeverGoesBackAndShowsTheHalfStep) {
  initialise_windows_timer();
  const int32_t start = fast_clock();
  int32_t last = start;
  bool saw_half_step = false;
  // Until 30 steps have passed: read as fast as possible, across many ticks.
  while (last - start < 30) {
    const int32_t now = fast_clock();
    ASSERT_GE(now, last);
    // Whole ticks give even values, twice the counter, so an odd one can only come from the half
    // step.
    if (now & 1) saw_half_step = true;
    last = now;
  }
  deinitialise_windows_timer();
  EXPECT_TRUE(saw_half_step);
}

}  // namespace
}  // namespace vrel
