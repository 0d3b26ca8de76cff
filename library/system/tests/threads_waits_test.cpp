// Waiting on flags and the clock, and forbid/permit, on virtual ticks.
#include <gtest/gtest.h>

#include <string>

#include "library/os/timer.h"
#include "library/system/clock.h"
#include "library/system/threads.h"

namespace vrel {
namespace {

std::string trace;
int32_t word = 0;
int32_t other_word = 0;
int32_t worker_done = 0;

void start_threads() {
  trace.clear();
  word = other_word = worker_done = 0;
  set_timer_virtual(true);
  create_system_thread();
}

void yield_times(int n) {
  for (int i = 0; i < n; ++i) yield();
}

bool yield_until_done() {
  for (int i = 0; i < 1000 && !worker_done; ++i) yield();
  return worker_done != 0;
}

TEST(ThreadsWaits, SleepOnKeepsWaitingOnTheWordUntilSleepOnNull) {
  start_threads();
  create_thread("Waiter", [] {
    trace += 'w';
    sleep_on(&word);
    trace += '1';
    word = 0;
    yield();  // the flag is still in force: waits for the word again
    trace += '2';
    sleep_on(nullptr);
    trace += '3';
    worker_done = 1;
  });
  yield_times(5);
  EXPECT_EQ(trace, "w");
  word = 1;
  yield();
  EXPECT_EQ(trace, "w1");
  yield_times(5);
  EXPECT_EQ(trace, "w1");
  word = 1;
  ASSERT_TRUE(yield_until_done());
  EXPECT_EQ(trace, "w123");
}

TEST(ThreadsWaits, OneShotSleepOnRestoresThePreviousFlag) {
  start_threads();
  word = 1;
  uint32_t id = create_thread("Waiter", [] {
    sleep_on(&word);
    trace += 'a';
    one_shot_sleep_on(&other_word);
    trace += 'b';
    word = 0;  // back on the first flag, which now holds this thread
    yield();
    trace += 'c';
    worker_done = 1;
  });
  int slot = 0;
  while (thread[slot].id != id) ++slot;
  yield_times(5);
  EXPECT_EQ(trace, "a");
  EXPECT_EQ(thread[slot].wait_flag, &other_word);
  other_word = 1;
  yield_times(5);
  EXPECT_EQ(trace, "ab");
  EXPECT_EQ(thread[slot].wait_flag, &word);
  word = 1;
  ASSERT_TRUE(yield_until_done());
  EXPECT_EQ(trace, "abc");
}

TEST(ThreadsWaits, SleepOnIdleReturnsOnlyAfterIdleHasRun) {
  start_threads();
  // Idle comes round once per 100 yields of a System at the low priority.
  set_priority(LOW_THREAD_PRIORITY);
  create_thread("Waiter", [] {
    has_been_idle = 0;
    sleep_on_idle();
    trace += has_been_idle ? 'i' : '-';
    // The wait was one-shot: this thread runs again without Idle.
    has_been_idle = 0;
    yield();
    trace += has_been_idle ? 'i' : '-';
    worker_done = 1;
  });
  // System stays runnable, so Idle comes round only by its stride.
  int yields = 0;
  while (!worker_done && yields < 1000) {
    yield();
    ++yields;
  }
  EXPECT_EQ(trace, "i-");
  EXPECT_GT(yields, 90);
}

TEST(ThreadsWaits, ForbidStopsSwitchingAndASleepInsideItAppliesAtTheNextYield) {
  start_threads();
  create_thread("Ticker", [] {
    for (;;) {
      advance_virtual_ticks(1);
      trace += 't';
      yield();
    }
  });
  int32_t start = fast_clock();
  forbid();
  forbid();
  yield();
  permit();
  yield();
  sleep(10);  // returns at once, its wake time kept
  EXPECT_EQ(trace, "");
  EXPECT_EQ(fast_clock(), start);
  permit();
  yield();
  // Runnable again once the ticker's fifth tick reaches the wake time; the
  // tie at that reschedule goes to the ticker's higher slot.
  EXPECT_EQ(trace, "tttttt");
  EXPECT_EQ(fast_clock() - start, 12);
  EXPECT_EQ(tasking_count, 0);
}

}  // namespace
}  // namespace vrel
