// The exit list: callbacks run once, newest first, however the program ends.
#pragma once
#include <atomic>

namespace vrel {

using ExitCallback = void (*)();

// The first call also hooks the list into the run-time exit.
void register_exit(ExitCallback callback);
// Registers the callback unless it waits in the list already: for what
// must run once however often its module is set up.
void register_exit_once(ExitCallback callback);
// Runs the list once: newest first, then whatever the callbacks registered.
void do_registered_exits();

// 0 until the exit list starts running, then 1 for good.
extern std::atomic<int> already_exiting;

// For a program that starts again in one process (a test program running
// its cases): once run, the list takes callbacks and runs again.
void reopen_exit_list();

}  // namespace vrel
