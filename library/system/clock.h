// The 200 Hz clock over the 10 ms timer tick; stands still while the
// application is inactive.
#pragma once
#include <cstdint>

namespace vrel {

// Clock steps from `earlier` to `later`, right across the clock's wrap: the
// one way to compare two clock values (positive when `later` is after).
inline int32_t steps_between(int32_t earlier, int32_t later) {
  return static_cast<int32_t>(static_cast<uint32_t>(later) - static_cast<uint32_t>(earlier));
}

// Twice the tick count plus the half step; never goes backwards.
int32_t fast_clock();
// The clock from 0, as a fresh program starts it (the tick count and the
// last reading fast_clock keeps to), for a program started again in one
// process (a test program's cases).
void restart_clock();
// Twice the tick count.
int32_t clock();
// Busy-waits until more than `steps` clock steps have passed; returns the
// steps waited.
int32_t wait(int32_t steps);
// Clock steps since the previous call, clamped to 1..200.
int32_t get_delta_ticks();

// Called by the timer every 10 ms, on the timer's own OS thread.
void windows_timer_interrupt();

}  // namespace vrel
