// Thread slots, fatal cases and the freeze while the application is inactive.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "library/debug/debug_log.h"
#include "library/os/application.h"
#include "library/os/timer.h"
#include "library/system/clock.h"
#include "library/system/input.h"
#include "library/system/threads.h"

namespace vrel {
namespace {

// Covers the thread table from filling to closing, the fatal exits, calls from threads the
// scheduler does not own, and what stands still while the application is inactive. Most cases
// begin with start_threads, which goes over to virtual ticks before it creates System, so the
// clock moves only when a case advances it; the sleep case runs on the real timer instead. Real
// std::thread objects play the outsiders, and the effects are checked after they are joined.
void start_threads() {
  set_timer_virtual(true);
  create_system_thread();
}

void never_runs() {}

TEST(ThreadsLifecycle, NamesAreCutTo15Characters) {
  start_threads();
  EXPECT_STREQ(thread[0].name, "System");
  EXPECT_STREQ(thread[1].name, "Idle");
  // Of these 20 characters the first 15 are kept; the next name has exactly 15 and stays whole.
  create_thread("Twenty characters!!!", never_runs);
  EXPECT_STREQ(thread[2].name, "Twenty characte");
  create_thread("Fifteen chars..", never_runs);
  EXPECT_STREQ(thread[3].name, "Fifteen chars..");
}

int32_t worker_turns = 0;
void counting_worker() {
  for (;;) {
    ++worker_turns;
    yield();
  }
}

TEST(ThreadsLifecycle, ClosingLeavesTheTableAsBeforeStartUpAndItStartsAgain) {
  // The second round starts from the table the first one closed, so anything left behind would
  // show there.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    worker_turns = 0;
    start_threads();
    create_thread("Worker", counting_worker);
    create_thread("Not yet run", never_runs);
    yield();
    ASSERT_GT(worker_turns, 0);
    forbid();  // a close also ends a forbid left open
    close_cooperative_threads();
    EXPECT_EQ(current_thread, -1);
    EXPECT_EQ(tasking_count, 0);
    EXPECT_EQ(get_current_thread_id(), 0u);
    for (const ThreadRecord& t : thread) EXPECT_EQ(t.id, 0u);
    // The threads are gone for good: none runs on.
    const int32_t turns = worker_turns;
    // No cooperative thread is left to switch to, so this returns at once; the 20 ms that follow
    // give a surviving worker time to count.
    yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(worker_turns, turns);
  }
}

TEST(ThreadsLifecycleDeathTest, FatalCases) {
  // Each statement runs in a child process, so neither the slots filled here nor the exit touch
  // the test program itself. System and Idle hold slots 0 and 1, hence the fillers start at 2.
  EXPECT_EXIT(
      {
        install_debug_log();
        start_threads();
        for (int i = 2; i < MAX_THREADS; ++i) ASSERT_NE(create_thread("Filler", never_runs), 0u);
        create_thread("One too many", never_runs);
      },
      testing::ExitedWithCode(10), "Out of Threads");
  EXPECT_EXIT(
      {
        install_debug_log();
        start_threads();
        create_system_thread();
      },
      testing::ExitedWithCode(10), "Cannot Create System Thread");
  EXPECT_EXIT(
      {
        install_debug_log();
        start_threads();
        kill_thread(thread[1].id);
      },
      testing::ExitedWithCode(10), "Cannot Be Killed");
}

TEST(ThreadsLifecycle, CallsFromOutsideTheThreadSystemReturnAtOnce) {
  set_timer_virtual(true);
  // Nothing ever sets this flag, so a call that really waited on it would hang the case.
  static int32_t never = 0;
  yield();
  sleep(100);
  sleep_on(&never);
  one_shot_sleep_on(&never);
  EXPECT_EQ(quick_yield(), 0);
  start_threads();
  // The window thread or the timer must not take a cooperative turn.
  std::thread outsider([] {
    // The clock moves on 20 steps, so a sleep wrongly booked on System would leave it a wake time
    // other than 0.
    advance_virtual_ticks(10);
    yield();
    sleep(10);
    sleep_on(&never);
    set_priority(5);
    EXPECT_EQ(quick_yield(), 0);
  });
  outsider.join();
  EXPECT_EQ(thread[0].priority, DEFAULT_THREAD_PRIORITY);
  EXPECT_EQ(thread[0].wake_time, 0);
  EXPECT_EQ(thread[0].wait_flag, nullptr);
  yield();
  EXPECT_EQ(current_thread, 0);
}

TEST(ThreadsLifecycle, SleepOnTheRealTimerWakesOnceTheStepsHavePassed) {
  initialise_windows_timer();
  create_system_thread();
  for (int32_t steps : {1, 4, 10}) {
    const int32_t start = fast_clock();
    sleep(steps);
    EXPECT_GE(fast_clock() - start, steps);
  }
  deinitialise_windows_timer();
}

// Atomic because the window thread, a real system thread, reads it too.
std::atomic<int> worker_runs{0};

TEST(ThreadsLifecycle, InactiveApplicationFreezesThreadsAndClock) {
  start_threads();
  create_thread("Worker", [] {
    for (;;) {
      worker_runs.fetch_add(1, std::memory_order_relaxed);
      yield();
    }
  });
  constexpr int key = 30;
  db_16bit.key_down[key] = 1;
  advance_virtual_ticks(2);
  yield();
  ASSERT_GT(worker_runs.load(), 0);

  const int32_t ticks = db_16bit.tick_counter.load();
  const int32_t held = db_16bit.hold_counters[key].load();
  const int32_t posted = db_16bit.events_posted.load();
  const int32_t clock_before = fast_clock();
  const int runs_before = worker_runs.load();
  struct Seen {
    int32_t ticks, held, posted, clock;
    int runs;
  } seen{};

  application_active = 0;
  // Plays the window thread: ticks arrive while inactive, then it comes back.
  std::thread window([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    advance_virtual_ticks(20);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    // Read before application_active goes back to 1, since the worker may run again from then on.
    seen = {db_16bit.tick_counter.load(), db_16bit.hold_counters[key].load(),
            db_16bit.events_posted.load(), fast_clock(), worker_runs.load()};
    application_active = 1;
  });
  yield();  // returns only once the application is active again
  window.join();
  EXPECT_EQ(seen.ticks, ticks);
  EXPECT_EQ(seen.held, held);
  EXPECT_EQ(seen.posted, posted);
  EXPECT_EQ(seen.clock, clock_before);
  EXPECT_EQ(seen.runs, runs_before);

  // Only these 3 ticks count, each worth two clock steps, so the clock gains 6; had the 20
  // inactive ticks been kept for later, it would gain 46.
  advance_virtual_ticks(3);
  EXPECT_EQ(db_16bit.tick_counter.load(), ticks + 3);
  EXPECT_EQ(db_16bit.hold_counters[key].load(), held + 3);
  EXPECT_EQ(db_16bit.events_posted.load(), posted + 3);
  EXPECT_EQ(fast_clock(), clock_before + 6);
}

}  // namespace
}  // namespace vrel
