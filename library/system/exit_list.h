// The exit list: callbacks run once, newest first, however the program ends.
#pragma once
#include <atomic>

namespace vrel {

using ExitCallback = void (*)();

// The first call also hooks the list into the run-time exit.
void register_exit(ExitCallback callback);
// Runs the list once: newest first, then whatever the callbacks registered.
void do_registered_exits();

// 0 until the exit list starts running, then 1 for good.
extern std::atomic<int> already_exiting;

}  // namespace vrel
