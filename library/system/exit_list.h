// The exit list: callbacks run once, newest first, however the program ends.
#pragma once
#include <atomic>

namespace vrel {

using ExitCallback = void (*)();

void register_exit(ExitCallback callback);
void do_registered_exits();

// 0 until the exit list starts running, then 1 for good.
extern std::atomic<int> already_exiting;

}  // namespace vrel
