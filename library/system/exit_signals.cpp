#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "library/os/window.h"
#include "library/system/exit_list.h"
#include "library/system/threads.h"

namespace vrel {

namespace {

constexpr int EXIT_SIGNALS[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int32_t SIGNAL_EXIT_BASE = 128;

std::atomic<SignalExit> signal_exit{nullptr};

// Only what is safe in a handler: lock-free atomics, the futex that wakes a
// resting Idle thread, _exit.
void note_exit_signal(int number) {
  const int saved_errno = errno;
  int32_t expected = 0;
  const int32_t code = SIGNAL_EXIT_BASE + number;
  if (!noted_exit_signal.compare_exchange_strong(expected, code)) _exit(expected);
  wake_idle_thread();
  errno = saved_errno;
}

void exit_by_exit_list(int32_t code) {
  do_registered_exits();
  end_process(code);
}

}  // namespace

void install_exit_signals(SignalExit exit) {
  signal_exit.store(exit ? exit : exit_by_exit_list);
  struct sigaction action {};
  action.sa_handler = note_exit_signal;
  sigemptyset(&action.sa_mask);
  // A read or a wait that the signal interrupts carries on.
  action.sa_flags = SA_RESTART;
  for (int number : EXIT_SIGNALS) sigaction(number, &action, nullptr);
}

void run_noted_exit_signal() {
  static std::atomic<bool> taken{false};
  const int32_t code = noted_exit_signal.load(std::memory_order_acquire);
  if (code == 0 || already_exiting.load(std::memory_order_acquire) || taken.exchange(true)) return;
  signal_exit.load()(code);
}

}  // namespace vrel
