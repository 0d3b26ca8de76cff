// The cost of one cooperative hand-over (yield to another thread and back)
// beside one uncontended semaphore release and acquire.
#include <benchmark/benchmark.h>

#include <semaphore>

#include "library/os/timer.h"
#include "library/system/threads.h"

namespace {

void start_partner() {
  static bool started = false;
  if (started) return;
  started = true;
  vrel::set_timer_virtual(true);
  vrel::create_system_thread();
  // Same stride as the caller: every yield goes to it and comes straight back.
  vrel::create_thread("Partner", [] {
    for (;;) vrel::yield();
  });
}

void BM_CooperativeYieldRoundTrip(benchmark::State& state) {
  start_partner();
  for (auto _ : state) vrel::yield();
}
BENCHMARK(BM_CooperativeYieldRoundTrip);

void BM_SemaphoreReleaseAcquire(benchmark::State& state) {
  std::binary_semaphore semaphore{0};
  for (auto _ : state) {
    semaphore.release();
    semaphore.acquire();
  }
}
BENCHMARK(BM_SemaphoreReleaseAcquire);

}  // namespace
