// The hand-over between cooperative threads: however often and in whatever
// order they switch, only one of them runs, and a thread that ends gives its
// slot to the very next thread created.
#include <gtest/gtest.h>

#include <atomic>

#include "library/os/timer.h"
#include "library/system/threads.h"

namespace vrel {
namespace {

void start_threads() {
  set_timer_virtual(true);
  create_system_thread();
}

// Written with atomics so that two threads running at once show as a
// count, not as a data race the test itself commits.
std::atomic<int> running{0};
std::atomic<int> overlaps{0};
std::atomic<int> rounds_done{0};
std::atomic<int> work{0};
int32_t all_workers_done = 0;
constexpr int WORKERS = 5;
constexpr int ROUNDS = 400;

void take_turn() {
  if (running.fetch_add(1) != 0) overlaps.fetch_add(1);
  for (int spin = 0; spin < 200; ++spin) work.fetch_add(1, std::memory_order_relaxed);
  if (running.fetch_sub(1) != 1) overlaps.fetch_add(1);
}

template <uint32_t stride>
void worker() {
  set_priority(stride);
  for (int i = 0; i < ROUNDS; ++i) {
    take_turn();
    yield();
  }
  if (rounds_done.fetch_add(1) + 1 == WORKERS) all_workers_done = 1;
}

TEST(ThreadsHandover, OnlyOneThreadRunsWhateverTheStrides) {
  start_threads();
  // Small strides run many turns in a row, equal ones alternate: both the
  // thread chosen again and the switch to another are exercised.
  create_thread("Stride 1", worker<1>);
  create_thread("Stride 10", worker<10>);
  create_thread("Stride 50", worker<50>);
  create_thread("Stride 100 a", worker<100>);
  create_thread("Stride 100 b", worker<100>);
  while (!all_workers_done) {
    take_turn();
    yield();
  }
  EXPECT_EQ(overlaps.load(), 0);
  EXPECT_EQ(rounds_done.load(), WORKERS);
  EXPECT_EQ(current_thread, 0);
}

int brief_runs = 0;

TEST(ThreadsHandover, AnEndedThreadsSlotServesTheNextThreadAtOnce) {
  start_threads();
  for (int i = 0; i < 200; ++i) {
    const uint32_t id = create_thread("Brief", [] { ++brief_runs; });
    ASSERT_EQ(thread[2].id, id);
    // The tie goes to the new thread's higher slot; once it has ended the
    // next turn is System's again.
    yield();
    ASSERT_EQ(brief_runs, i + 1);
    ASSERT_EQ(thread[2].id, 0u);
    ASSERT_EQ(number_of_threads, 2);
  }
}

}  // namespace
}  // namespace vrel
