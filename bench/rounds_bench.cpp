// One simulation step of a full pool of 1024 rounds in flight over the first
// sample theatre (bench/rounds_in_flight.h), refilled between steps.
#include <benchmark/benchmark.h>

#include "bench/rounds_in_flight.h"

namespace vrel::bench {
namespace {

void BM_RoundsStepAFullPool(benchmark::State& state) {
  make_rounds_in_flight();
  for (auto _ : state) {
    state.PauseTiming();
    fill_rounds();
    state.ResumeTiming();
    step_rounds();
  }
  state.SetItemsProcessed(state.iterations() * MAX_ROUNDS);
}
BENCHMARK(BM_RoundsStepAFullPool)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrel::bench
