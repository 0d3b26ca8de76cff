/*
 * Puts threads to sleep on a 32-bit word and wakes them through the raw Linux futex call. Both
 * waits test the word first to save a system call, and the kernel compares it again before
 * sleeping, so a change in between is not missed.
 */
#include "library/os/wake_word.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

namespace vrel {

namespace {

// The kernel reads the word as a plain 32-bit integer, so the atomic may add neither size nor a
// lock.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) &&
              std::atomic<uint32_t>::is_always_lock_free);

long futex(std::atomic<uint32_t>* word, int operation, uint32_t value, const timespec* timeout) {
  // Private: the words are never shared with another process.
  return syscall(SYS_futex, reinterpret_cast<uint32_t*>(word), operation | FUTEX_PRIVATE_FLAG,
                 value, timeout, nullptr, 0);
}

}  // namespace

void wait_on_word(std::atomic<uint32_t>* word, uint32_t value) {
  if (word->load(std::memory_order_acquire) != value) return;
  futex(word, FUTEX_WAIT, value, nullptr);
}

bool wait_on_word_until(std::atomic<uint32_t>* word, uint32_t value,
                        std::chrono::steady_clock::time_point deadline) {
  if (word->load(std::memory_order_acquire) != value) return true;
  const auto left = deadline - std::chrono::steady_clock::now();
  if (left <= std::chrono::steady_clock::duration::zero()) return false;
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
  // FUTEX_WAIT takes a relative time: 1'500'000'000 ns left becomes 1 s and 500'000'000 ns.
  const timespec timeout{static_cast<time_t>(ns / 1'000'000'000), static_cast<long>(ns % 1'000'000'000)};
  if (futex(word, FUTEX_WAIT, value, &timeout) == 0) return true;
  // A signal or an already changed word also fails the call, but counts as an early return.
  return errno != ETIMEDOUT;
}

void wake_word_waiters(std::atomic<uint32_t>* word) { futex(word, FUTEX_WAKE, INT_MAX, nullptr); }

}  // namespace vrel
