// One simulation step of the whole flight loop with each flight model
// (bench/flight_step.h): the player's helicopter set up as the game does,
// flying over the default theatre. Each flight lasts FLIGHT_STEPS steps
// and the next starts afresh, untimed; a run whose helicopter lands or
// crashes is reported, not timed. The same steps are the "step_<model>"
// workloads of scripts/bench-instructions.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/flight_step.h"
#include "bench/instruction_counter.h"

namespace vrel {
namespace {

constexpr int64_t FLIGHT_STEPS = 1000;  // 50 seconds

void BM_FlightStep(benchmark::State& state) {
  const auto model = static_cast<int32_t>(state.range(0));
  const bench::InstructionCounter counter;
  int64_t step = FLIGHT_STEPS, steps = 0;
  long long instructions = 0;
  for (auto _ : state) {
    if (step == FLIGHT_STEPS) {
      state.PauseTiming();
      bench::set_up_flight_step(model);
      step = 0;
      state.ResumeTiming();
    }
    counter.start();
    bench::run_flight_step();
    instructions += std::max(counter.stop(), 0LL);
    ++step, ++steps;
    if (!bench::helicopter_flying()) {
      state.SkipWithError("the helicopter stopped flying");
      break;
    }
  }
  state.counters["instructions"] = benchmark::Counter(double(instructions) / double(std::max<int64_t>(steps, 1)));
}
BENCHMARK(BM_FlightStep)
    ->ArgName("model")
    ->Arg(FLIGHT_MODEL_REALISTIC)
    ->Arg(FLIGHT_MODEL_STABLE)
    ->Arg(FLIGHT_MODEL_ARCADE)
    ->Arg(FLIGHT_MODEL_VECTOR);

}  // namespace
}  // namespace vrel
