#include "library/os/timer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#include "library/os/platform_hooks.h"

namespace vrel {

namespace {

using TimerClock = std::chrono::steady_clock;
constexpr auto TIMER_PERIOD = std::chrono::milliseconds(10);
constexpr auto HALF_PERIOD = std::chrono::milliseconds(5);
// Further behind than this (a stopped process, a debugger) the timer takes up
// its schedule from now instead of delivering a burst of stale ticks.
constexpr auto RESYNC_AFTER = std::chrono::milliseconds(100);

// Never destroyed: a fatal exit may leave the timer running.
std::thread* timer_thread = nullptr;
std::atomic<bool> timer_stop{false};
std::atomic<bool> timer_running{false};
std::atomic<bool> timer_virtual{false};
// Scheduled time of the latest tick, in steady-clock nanoseconds.
std::atomic<int64_t> period_start_ns{0};

int64_t to_ns(TimerClock::time_point t) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
}

void run_timer() {
  // Absolute deadlines keep the period free of drift.
  auto next = TimerClock::now();
  period_start_ns.store(to_ns(next), std::memory_order_release);
  while (!timer_stop.load(std::memory_order_acquire)) {
    next += TIMER_PERIOD;
    std::this_thread::sleep_until(next);
    if (timer_stop.load(std::memory_order_acquire)) break;
    auto now = TimerClock::now();
    if (now - next > RESYNC_AFTER) next = now;
    // Published before the tick, so a reader never sees the new period's
    // half step with the old tick count.
    period_start_ns.store(to_ns(next), std::memory_order_release);
    deliver_timer_tick();
  }
  timer_running.store(false, std::memory_order_release);
}

}  // namespace

void initialise_windows_timer() {
  if (timer_thread || timer_virtual.load()) return;
  timer_stop.store(false);
  timer_running.store(true);
  timer_thread = new std::thread;
  if (!start_os_thread(run_timer, timer_thread)) {
    delete timer_thread;
    timer_thread = nullptr;
    timer_running.store(false);
    report_platform_fatal("Out of Threads", __FILE__, __LINE__);
  }
}

void deinitialise_windows_timer() {
  if (!timer_thread) return;
  timer_stop.store(true);
  if (timer_thread->get_id() == std::this_thread::get_id()) {
    timer_thread->detach();
  } else {
    timer_thread->join();
  }
  delete timer_thread;
  timer_thread = nullptr;
}

void stop_windows_timer() { timer_stop.store(true, std::memory_order_release); }

int timer_half_step() {
  if (timer_virtual.load(std::memory_order_relaxed) ||
      !timer_running.load(std::memory_order_acquire)) {
    return 0;
  }
  int64_t since_tick = to_ns(TimerClock::now()) - period_start_ns.load(std::memory_order_acquire);
  return since_tick >= std::chrono::nanoseconds(HALF_PERIOD).count() ? 1 : 0;
}

void set_timer_virtual(bool on) {
  if (on) deinitialise_windows_timer();
  timer_stop.store(false);
  timer_virtual.store(on);
}

bool timer_is_virtual() { return timer_virtual.load(std::memory_order_relaxed); }

void advance_virtual_ticks(int ticks) {
  for (int i = 0; i < ticks && !timer_stop.load(std::memory_order_acquire); ++i) {
    deliver_timer_tick();
  }
}

}  // namespace vrel
