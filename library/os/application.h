// Application activation, shared by the window thread, the scheduler and the timer.
#pragma once
#include <atomic>

namespace vrel {

// 1 while the application is the active one; starts at 1; written only when
// the window gains or loses focus.
extern std::atomic<int> application_active;
// 0 until the first activation has been seen, then 1.
extern std::atomic<int> application_active_count;

}  // namespace vrel
