// The Idle thread on the real clock: while every other thread waits it
// rests in the kernel, and comes back for the nearest wake time or for an
// event posted from outside, without spinning in between. The clock is
// moved by hand (no timer, so no tick events wake anything by the way).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "library/system/clock.h"
#include "library/system/input.h"
#include "library/system/threads.h"

namespace vrel {
namespace {

using Clock = std::chrono::steady_clock;

// Idle's passes through the scheduler: each charges it one switch.
uint32_t idle_passes() { return thread[1].ticks_and_switches - thread[1].ticks_run; }

// Moves the 200 Hz clock as the timer would, two steps every 10 ms, but
// posts nothing and wakes nobody.
class HandClock {
 public:
  HandClock()
      : thread_([this] {
          while (!stop_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            db_16bit.tick_counter.fetch_add(1);
          }
        }) {}
  ~HandClock() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

TEST(ThreadsRest, ASleeperIsWokenAtItsWakeTimeAndIdleRestsMeanwhile) {
  create_system_thread();
  HandClock hand;
  const uint32_t passes = idle_passes();
  const int32_t start = fast_clock();
  const auto began = Clock::now();
  sleep(20);  // 100 ms
  const auto slept = Clock::now() - began;
  EXPECT_GE(steps_between(start, fast_clock()), 20);
  // Woken by its own wake time: Idle's longest rest is a second.
  EXPECT_LT(slept, std::chrono::milliseconds(600));
  // A rest per clock step at most, against hundreds of passes if it polled.
  EXPECT_LE(idle_passes() - passes, 25u);
}

TEST(ThreadsRest, AnEventPostedFromOutsideEndsTheRestAtOnce) {
  create_system_thread();
  const uint32_t passes = idle_passes();
  const auto began = Clock::now();
  std::thread window([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const InputEvent key{EVENT_KEY, 0x1E, 0, 0, 0};
    intr_post_event(&key);
  });
  // Nothing else would ever wake it: the clock stands still.
  sleep_on(&db_16bit.events_pending);
  sleep_on(nullptr);
  const auto waited = Clock::now() - began;
  window.join();
  EXPECT_GE(waited, std::chrono::milliseconds(50));
  EXPECT_LT(waited, std::chrono::milliseconds(600));
  EXPECT_LE(idle_passes() - passes, 3u);
  InputEvent event;
  ASSERT_EQ(get_event(&event), 1);
  EXPECT_EQ(event.type, EVENT_KEY);
}

}  // namespace
}  // namespace vrel
