// The exit list: callbacks run once, newest first, however the program ends.
#pragma once
#include <atomic>
#include <cstdint>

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

// SIGTERM, SIGINT and SIGHUP end the program as its exit keys do, the exit
// list included. The handler only notes the signal; the next cooperative
// thread to yield calls `exit` with 128 plus the signal's number (null: run
// the exit list and end the process). A second signal once the first was
// noted ends the process at once, with the same code.
using SignalExit = void (*)(int32_t exit_code);
void install_exit_signals(SignalExit exit);
// Called by yield: runs the exit of a noted signal, once.
void run_noted_exit_signal();
inline std::atomic<int32_t> noted_exit_signal{0};  // the exit code, 0 for none

}  // namespace vrel
