// What the platform layer hands to the modules above it. The layer names
// nothing above itself: each receiver plugs its handler in here when its
// code is linked (a registration beside the handler), and until then the
// platform drops the message or takes the plain way out.
#pragma once
#include <cstdint>
#include <thread>

namespace vrel {

// Key and mouse messages of the window thread (wparam, lparam as the window
// messages carry them).
using WindowMessageHandler = void (*)(uintptr_t wparam, intptr_t lparam);
void set_key_message_handlers(WindowMessageHandler key_down, WindowMessageHandler key_up);
void set_mouse_message_handlers(WindowMessageHandler move, WindowMessageHandler click);
void post_key_down_message(uintptr_t wparam, intptr_t lparam);
void post_key_up_message(uintptr_t wparam, intptr_t lparam);
void post_mouse_move_message(uintptr_t wparam, intptr_t lparam);
void post_mouse_click_message(uintptr_t wparam, intptr_t lparam);

// The 10 ms tick, on the timer's thread.
void set_timer_tick_handler(void (*tick)());
void deliver_timer_tick();

// The exit list: how to run it, and whether it has begun.
void set_exit_list_hooks(void (*run)(), bool (*running)());
void run_exit_list();
bool exit_list_running();

// Starts an OS thread running `function`, detached unless `keep` is given
// to hold it; false when the system has no thread to give (std::thread
// throws std::system_error then).
bool start_os_thread(void (*function)(), std::thread* keep = nullptr);

// A fatal report of the platform's own, through the handler (which returns
// only while the exit list runs); without one, the message box and exit
// code 255.
using PlatformFatalHandler = void (*)(const char* message, const char* path, int line);
void set_platform_fatal_handler(PlatformFatalHandler handler);
void report_platform_fatal(const char* message, const char* path, int line);

}  // namespace vrel
