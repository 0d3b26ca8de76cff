#include "library/system/clock.h"

#include <atomic>
#include <thread>

#include "library/debug/debug_log.h"
#include "library/os/application.h"
#include "library/os/platform_hooks.h"
#include "library/os/timer.h"
#include "library/system/exit_list.h"
#include "library/system/input.h"

namespace vrel {

namespace {

constexpr int32_t MAX_DELTA_TICKS = 200;

// The highest value fast_clock has returned. The tick count and the half step
// are read apart, so a read can land a half step behind the one before; the
// clock holds its last value instead of stepping back, which would charge the
// running thread the largest possible run at the next switch.
std::atomic<int32_t> last_fast_clock{0};
int32_t last_delta_clock = 0;

}  // namespace

int32_t fast_clock() {
  int32_t ticks = db_16bit.tick_counter.load(std::memory_order_acquire);
  // The timer's periods run on while the application is inactive, but its
  // ticks do not count; neither may their halves, or the clock would creep.
  const int half_step = application_stopped() ? 0 : timer_half_step();
  int32_t value = static_cast<int32_t>(static_cast<uint32_t>(ticks) * 2u +
                                       static_cast<uint32_t>(half_step));
  int32_t last = last_fast_clock.load(std::memory_order_relaxed);
  while (steps_between(last, value) > 0) {
    if (last_fast_clock.compare_exchange_weak(last, value, std::memory_order_relaxed)) {
      return value;
    }
  }
  return last;
}

void restart_clock() {
  db_16bit.tick_counter.store(0, std::memory_order_release);
  last_fast_clock.store(0, std::memory_order_relaxed);
}

int32_t clock() {
  return static_cast<int32_t>(
      static_cast<uint32_t>(db_16bit.tick_counter.load(std::memory_order_acquire)) * 2u);
}

int32_t wait(int32_t steps) {
  int32_t start = fast_clock();
  int32_t waited;
  while ((waited = steps_between(start, fast_clock())) <= steps) std::this_thread::yield();
  return waited;
}

int32_t get_delta_ticks() {
  int32_t now = fast_clock();
  int32_t delta = steps_between(last_delta_clock, now);
  last_delta_clock = now;
  if (delta < 1) return 1;
  if (delta > MAX_DELTA_TICKS) return MAX_DELTA_TICKS;
  return delta;
}

void windows_timer_interrupt() {
  if (already_exiting.load(std::memory_order_acquire)) {
    stop_windows_timer();
    return;
  }
  if (application_stopped()) return;
  int32_t tick = db_16bit.tick_counter.fetch_add(1, std::memory_order_acq_rel) + 1;
  for (int key = 0; key < 128; ++key) {
    if (db_16bit.key_down[key].load(std::memory_order_relaxed)) {
      db_16bit.hold_counters[key].fetch_add(1, std::memory_order_relaxed);
    }
  }
  InputEvent tick_event{EVENT_TIMER_TICK, 0, 0, 0, tick};
  intr_post_event(&tick_event);
}

namespace {
[[maybe_unused]] const bool timer_hooked = (set_timer_tick_handler(windows_timer_interrupt), true);
[[maybe_unused]] const bool fatal_clock_hooked = (set_fatal_clock_hook(fast_clock), true);
}  // namespace

}  // namespace vrel
