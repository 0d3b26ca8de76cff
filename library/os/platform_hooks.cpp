/*
 * Keeps the function pointers through which the platform layer calls upwards, one atomic for each
 * hook. The setters store with release and the callers load with acquire, so what a thread wrote
 * before registering a handler is visible to the thread that runs it. A hook still null makes its
 * call do nothing, except that a fatal report then shows a message box and ends the process.
 */
#include "library/os/platform_hooks.h"

#include <atomic>
#include <system_error>
#include <utility>

#include "library/os/window.h"

namespace vrel {

namespace {

// Set once at start-up, read on the window, timer and cooperative threads.
std::atomic<WindowMessageHandler> key_down_handler{nullptr}, key_up_handler{nullptr};
std::atomic<WindowMessageHandler> mouse_move_handler{nullptr}, mouse_click_handler{nullptr};
std::atomic<void (*)()> timer_tick_handler{nullptr};
std::atomic<void (*)()> exit_list_runner{nullptr};
std::atomic<bool (*)()> exit_list_state{nullptr};
std::atomic<PlatformFatalHandler> fatal_handler{nullptr};

// Loads the pointer once, so the null test and the call use the same value even if a setter runs
// in between.
void post(const std::atomic<WindowMessageHandler>& handler, uintptr_t wparam, intptr_t lparam) {
  if (WindowMessageHandler function = handler.load(std::memory_order_acquire)) {
    function(wparam, lparam);
  }
}

}  // namespace

// The two stores are separate, so another thread can briefly see the new key_down with the old
// key_up.
void set_key_message_handlers(WindowMessageHandler key_down, WindowMessageHandler key_up) {
  key_down_handler.store(key_down, std::memory_order_release);
  key_up_handler.store(key_up, std::memory_order_release);
}

void set_mouse_message_handlers(WindowMessageHandler move, WindowMessageHandler click) {
  mouse_move_handler.store(move, std::memory_order_release);
  mouse_click_handler.store(click, std::memory_order_release);
}

void post_key_down_message(uintptr_t wparam, intptr_t lparam) { post(key_down_handler, wparam, lparam); }
void post_key_up_message(uintptr_t wparam, intptr_t lparam) { post(key_up_handler, wparam, lparam); }
void post_mouse_move_message(uintptr_t wparam, intptr_t lparam) {
  post(mouse_move_handler, wparam, lparam);
}
void post_mouse_click_message(uintptr_t wparam, intptr_t lparam) {
  post(mouse_click_handler, wparam, lparam);
}

void set_timer_tick_handler(void (*tick)()) { timer_tick_handler.store(tick, std::memory_order_release); }

void deliver_timer_tick() {
  if (auto tick = timer_tick_handler.load(std::memory_order_acquire)) tick();
}

void set_exit_list_hooks(void (*run)(), bool (*running)()) {
  exit_list_runner.store(run, std::memory_order_release);
  exit_list_state.store(running, std::memory_order_release);
}

void run_exit_list() {
  if (auto run = exit_list_runner.load(std::memory_order_acquire)) run();
}

bool exit_list_running() {
  auto running = exit_list_state.load(std::memory_order_acquire);
  // With no hook registered the answer is false, as if the exit list had not begun.
  return running && running();
}

bool start_os_thread(void (*function)(), std::thread* keep) {
  try {
    std::thread started(function);
    // The thread already runs here. `*keep` must not hold a joinable thread, or the move
    // assignment calls std::terminate.
    if (keep) {
      *keep = std::move(started);
    } else {
      // Destroying a thread that is still joinable would also terminate the program.
      started.detach();
    }
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

void set_platform_fatal_handler(PlatformFatalHandler handler) {
  fatal_handler.store(handler, std::memory_order_release);
}

void report_platform_fatal(const char* message, const char* path, int line) {
  if (PlatformFatalHandler handler = fatal_handler.load(std::memory_order_acquire)) {
    handler(message, path, line);
    // A handler that returns hands control back to the caller.
    return;
  }
  show_message_box(message, "Fatal Error");
  end_process(255);
}

}  // namespace vrel
