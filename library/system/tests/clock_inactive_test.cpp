// The real timer's half step must not move the clock while the application
// is inactive.
#include <gtest/gtest.h>

#include <chrono>

#include "library/os/application.h"
#include "library/os/timer.h"
#include "library/system/clock.h"
#include "library/system/input.h"

namespace vrel {
namespace {

TEST(ClockInactive, TheHalfStepDoesNotMoveTheClockWhileInactive) {
  initialise_windows_timer();
  application_active = 0;
  // Start at the beginning of a period, where a clock that counted half
  // steps would still have one to gain.
  while (timer_half_step() == 0) {
  }
  while (timer_half_step() == 1) {
  }
  const int32_t ticks = db_16bit.tick_counter.load();
  const int32_t before = fast_clock();
  // Three whole periods: every half step the timer could offer has passed.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
  bool moved = false;
  while (std::chrono::steady_clock::now() < until) {
    if (fast_clock() != before) moved = true;
  }
  EXPECT_FALSE(moved);
  EXPECT_EQ(db_16bit.tick_counter.load(), ticks);
  application_active = 1;
  deinitialise_windows_timer();
}

}  // namespace
}  // namespace vrel
