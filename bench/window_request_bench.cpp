// Round trip of a window request from another thread: the per-frame cost of
// every presentation and palette request.
#include <benchmark/benchmark.h>

#include <thread>

#include "library/os/window.h"
#include "library/os/window_requests.h"

namespace {

intptr_t add_operands(int32_t, intptr_t param) {
  auto* block = reinterpret_cast<vrel::WindowRequestBlock*>(param);
  // The parameter carries the block's address as an integer, so the sum lands in the sender's own
  // block: 1 and 2 leave 3 in p[2].
  block->p[2] = block->p[0] + block->p[1];
  return 1;
}

void BM_WindowRequestRoundTrip(benchmark::State& state) {
  vrel::set_window_request_handler(vrel::WindowRequest::SET_PALETTE, add_operands);
  std::atomic<bool> ready{false};
  std::thread window([&] {
    if (!vrel::initialise_window_events()) return;
    // Set only once the event set-up has succeeded, which holds back the first request until then.
    ready = true;
    vrel::run_message_loop();
    vrel::detach_window_thread();
  });
  while (!ready) std::this_thread::yield();
  vrel::WindowRequestBlock block{{1, 2, 0, 0}};
  for (auto _ : state) {
    vrel::send_window_request(vrel::WindowRequest::SET_PALETTE, reinterpret_cast<intptr_t>(&block));
    benchmark::DoNotOptimize(block.p[2]);
  }
  // Must come before the join: the thread can finish only after its message loop returns.
  vrel::stop_message_loop();
  window.join();
}
BENCHMARK(BM_WindowRequestRoundTrip);

}  // namespace
