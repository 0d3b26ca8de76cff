// The scheduler on virtual ticks: every expectation below is exact, because
// the clock moves only when a test thread advances it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/os/timer.h"
#include "library/system/clock.h"
#include "library/system/input.h"
#include "library/system/threads.h"

namespace vrel {
namespace {

std::string trace;

void start_threads() {
  set_timer_virtual(true);
  create_system_thread();
}

int slot_of(uint32_t id) {
  for (int slot = 0; slot < MAX_THREADS; ++slot) {
    if (thread[slot].id == id) return slot;
  }
  return -1;
}

TEST(ThreadsScheduler, IdleRunsOncePerItsStrideOverTheStrideOfSystem) {
  start_threads();
  EXPECT_EQ(has_been_idle, 1);  // the start-up yield let Idle set itself up
  EXPECT_EQ(thread[1].priority, IDLE_THREAD_PRIORITY);
  EXPECT_EQ(thread[1].non_graphics, 1u);
  // At the default priority that is once per 10000 yields. Each yield is two
  // hand-overs between system threads, which a loaded machine makes slow, so
  // the law is shown at cheaper ratios; ties go to Idle's higher slot.
  struct Case {
    uint32_t priority;
    int every;
  };
  const Case cases[] = {{LOW_THREAD_PRIORITY, 100}, {2500, 400}};
  for (const Case& c : cases) {
    set_priority(c.priority);
    has_been_idle = 0;
    std::vector<int> idle_after;
    for (int i = 1; i <= 3 * c.every; ++i) {
      yield();
      if (has_been_idle) {
        idle_after.push_back(i);
        has_been_idle = 0;
      }
    }
    EXPECT_EQ(idle_after, (std::vector<int>{c.every, 2 * c.every, 3 * c.every})) << c.priority;
  }
  EXPECT_EQ(current_thread, 0);
}

std::vector<int32_t> idle_seen_by_ticker;

// Stands in for the timer, at Idle's stride, so that it and Idle alternate.
void ticker() {
  set_priority(IDLE_THREAD_PRIORITY);
  for (;;) {
    advance_virtual_ticks(1);
    idle_seen_by_ticker.push_back(has_been_idle);
    has_been_idle = 0;
    yield();
  }
}

// From the start of the clock, and across its wrap.
class SleepingSystem : public ::testing::TestWithParam<int32_t> {};

TEST_P(SleepingSystem, LetsIdleRunUntilTheWakeTime) {
  idle_seen_by_ticker.clear();
  db_16bit.tick_counter.store(GetParam());
  start_threads();
  create_thread("Ticker", ticker);
  has_been_idle = 0;
  int32_t start = fast_clock();
  sleep(200);
  // Chosen at the first reschedule whose clock reached the wake time: the
  // ticker's hundredth tick; Idle ran between every two ticks.
  EXPECT_EQ(steps_between(start, fast_clock()), 200);
  ASSERT_EQ(idle_seen_by_ticker.size(), 100u);
  EXPECT_EQ(idle_seen_by_ticker[0], 0);
  for (size_t i = 1; i < idle_seen_by_ticker.size(); ++i) {
    EXPECT_EQ(idle_seen_by_ticker[i], 1) << "between ticks " << i << " and " << i + 1;
  }
}

INSTANTIATE_TEST_SUITE_P(ThreadsScheduler, SleepingSystem,
                         ::testing::Values(0, INT32_MAX / 2 - 50));

int32_t busy_finished = 0;
int32_t all_busy_done = 0;

void busy(char name) {
  for (int i = 0; i < 5; ++i) {
    trace += name;
    yield();
  }
  if (++busy_finished == 2) all_busy_done = 1;
}

TEST(ThreadsScheduler, EqualBusyThreadsAlternateHighestSlotFirst) {
  start_threads();
  uint32_t a = create_thread("A", [] { busy('A'); });
  uint32_t b = create_thread("B", [] { busy('B'); });
  EXPECT_EQ(slot_of(a), 2);
  EXPECT_EQ(slot_of(b), 3);
  EXPECT_EQ(number_of_threads, 4);
  sleep_on(&all_busy_done);
  sleep_on(nullptr);
  EXPECT_EQ(trace, "BABABABABA");
  // Ended threads give their slots back and the table shrinks to Idle.
  EXPECT_EQ(slot_of(a), -1);
  EXPECT_EQ(slot_of(b), -1);
  EXPECT_EQ(number_of_threads, 2);
  // A freed slot is taken again.
  EXPECT_EQ(slot_of(create_thread("C", [] {})), 2);
}

TEST(ThreadsScheduler, ChargeGrowsWithTheRunAndIsCapped) {
  start_threads();
  struct Case {
    int ticks;  // 10 ms ticks run before yielding
    uint32_t charged_strides;
  };
  // Steps run are twice the ticks: 0 -> one stride, 511 steps -> two, the
  // cap of 4660 steps -> ten however long the run.
  const Case cases[] = {{0, 1}, {255, 1}, {256, 2}, {511, 2}, {512, 3}, {2329, 10}, {100000, 10}};
  for (const Case& c : cases) {
    yield();  // pass back to 0 with the clock at the last reschedule
    uint32_t ticks_before = thread[0].ticks_run;
    advance_virtual_ticks(c.ticks);
    // Idle's pass is far above: System is charged, then brought back to 0
    // by the minimum, so the charge shows as Idle's pass going down.
    uint32_t idle_pass = thread[1].pass;
    yield();
    EXPECT_EQ(idle_pass - thread[1].pass, c.charged_strides * DEFAULT_THREAD_PRIORITY)
        << c.ticks << " ticks";
    uint32_t steps = std::min<uint32_t>(2u * static_cast<uint32_t>(c.ticks), MAX_CHARGED_STEPS);
    EXPECT_EQ(thread[0].ticks_run - ticks_before, steps) << c.ticks << " ticks";
  }
}

int32_t never = 0;

TEST(ThreadsScheduler, PriorityDriftsOneStepPerRescheduleBackToBase) {
  start_threads();
  // Waiting for good, so each yield of System is exactly one reschedule.
  uint32_t waiter = create_thread("Waiter", [] { sleep_on(&never); });
  yield();
  int slot = slot_of(waiter);
  set_thread_high_priority(waiter);
  set_low_priority();
  EXPECT_EQ(thread[slot].priority, HIGH_THREAD_PRIORITY);
  EXPECT_EQ(thread[0].priority, LOW_THREAD_PRIORITY);
  yield();
  EXPECT_EQ(thread[slot].priority, HIGH_THREAD_PRIORITY + 1);
  EXPECT_EQ(thread[0].priority, LOW_THREAD_PRIORITY - 1);
  EXPECT_EQ(thread[0].base_priority, DEFAULT_THREAD_PRIORITY);
  set_priority(DEFAULT_THREAD_PRIORITY);
  for (int i = 0; i < 98; ++i) yield();
  EXPECT_EQ(thread[slot].priority, DEFAULT_THREAD_PRIORITY);
  yield();
  EXPECT_EQ(thread[slot].priority, DEFAULT_THREAD_PRIORITY);
  set_thread_higher_priority(waiter);
  yield();
  EXPECT_EQ(thread[slot].priority, HIGHER_THREAD_PRIORITY + 1);
  EXPECT_EQ(thread[0].priority, DEFAULT_THREAD_PRIORITY);
}

}  // namespace
}  // namespace vrel
