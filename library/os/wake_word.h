// A 32-bit word that threads sleep on in the kernel until another thread
// changes it and wakes them (a Linux futex). Unlike the standard library's
// atomic waits and semaphores it never spins or yields the processor first,
// which at hundreds of hand-overs a second costs more than the hand-over.
#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>

namespace vrel {

// Sleeps while `*word` holds `value`; may return early (a signal, a wake
// meant for a later value): callers test the word again.
void wait_on_word(std::atomic<uint32_t>* word, uint32_t value);
// The same, giving up at `deadline`; false when the deadline passed.
bool wait_on_word_until(std::atomic<uint32_t>* word, uint32_t value,
                        std::chrono::steady_clock::time_point deadline);
// Wakes every thread sleeping on the word (after the caller changed it).
void wake_word_waiters(std::atomic<uint32_t>* word);

}  // namespace vrel
