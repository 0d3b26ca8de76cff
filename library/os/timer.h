// The 10 ms periodic timer: delivers its tick (deliver_timer_tick, which the
// clock takes as windows_timer_interrupt) on its own thread.
#pragma once

namespace vrel {

void initialise_windows_timer();
void deinitialise_windows_timer();
// Asks the timer to stop ticking; safe from inside the tick callback.
void stop_windows_timer();

// 1 while the current 10 ms period is past its half; always 0 in virtual mode.
int timer_half_step();

// Virtual mode: no timer thread; advance_virtual_ticks runs the tick callback
// `ticks` times on the calling thread. Switching it on stops a running timer.
void set_timer_virtual(bool on);
void advance_virtual_ticks(int ticks);
bool timer_is_virtual();

}  // namespace vrel
