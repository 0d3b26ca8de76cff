#include "library/os/window_requests.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "library/os/window.h"

namespace vrel {

namespace {

std::atomic<WindowRequestHandler> request_handlers[WINDOW_REQUEST_COUNT];

thread_local bool is_window_thread = false;
std::atomic<bool> window_thread_attached{false};

// One request in flight at a time: senders queue on sender_mutex, the one
// holding it hands its call over under call_mutex and waits for `done`.
std::mutex sender_mutex;
std::mutex call_mutex;
std::condition_variable call_done;
struct WaitingCall {
  bool waiting;
  bool done;
  WindowRequestHandler function;
  int32_t code;
  intptr_t param;
  intptr_t result;
};
WaitingCall waiting_call{};
// For event queues that cannot be woken from another thread.
std::condition_variable window_signal;
bool window_signalled = false;

intptr_t perform_window_request(int32_t code, intptr_t param) {
  if (code < 0 || code >= WINDOW_REQUEST_COUNT) return 0;
  if (WindowRequestHandler handler = request_handlers[code].load()) return handler(code, param);
  return perform_default_window_request(code, param);
}

}  // namespace

intptr_t call_on_window_thread(WindowRequestHandler function, int32_t code, intptr_t param) {
  if (is_window_thread || !window_thread_attached) return function(code, param);
  std::lock_guard sender(sender_mutex);
  {
    std::lock_guard lock(call_mutex);
    // The window thread may have gone while this sender queued.
    if (!window_thread_attached) return function(code, param);
    waiting_call = {true, false, function, code, param, 0};
  }
  wake_window_thread();
  std::unique_lock lock(call_mutex);
  call_done.wait(lock, [] { return waiting_call.done; });
  waiting_call.done = false;
  return waiting_call.result;
}

intptr_t send_window_request(WindowRequest code, intptr_t param) {
  return call_on_window_thread(perform_window_request, static_cast<int32_t>(code), param);
}

void set_window_request_handler(int32_t code, WindowRequestHandler handler) {
  if (code >= 0 && code < WINDOW_REQUEST_COUNT) request_handlers[code] = handler;
}

void attach_window_thread() {
  is_window_thread = true;
  window_thread_attached = true;
}

void detach_window_thread() {
  {
    std::lock_guard lock(call_mutex);
    window_thread_attached = false;
  }
  perform_waiting_window_request();
  is_window_thread = false;
}

bool on_window_thread() { return is_window_thread; }

void signal_window_thread() {
  {
    std::lock_guard lock(call_mutex);
    window_signalled = true;
  }
  window_signal.notify_all();
}

void wait_for_window_signal(int milliseconds) {
  std::unique_lock lock(call_mutex);
  window_signal.wait_for(lock, std::chrono::milliseconds(milliseconds),
                         [] { return window_signalled || waiting_call.waiting; });
  window_signalled = false;
}

bool window_thread_running() { return window_thread_attached; }

void perform_waiting_window_request() {
  WaitingCall call;
  {
    std::lock_guard lock(call_mutex);
    if (!waiting_call.waiting) return;
    waiting_call.waiting = false;
    call = waiting_call;
  }
  // Without the lock: the work may itself send requests, which then run here.
  const intptr_t result = call.function(call.code, call.param);
  {
    std::lock_guard lock(call_mutex);
    waiting_call.result = result;
    waiting_call.done = true;
  }
  call_done.notify_all();
}

}  // namespace vrel
