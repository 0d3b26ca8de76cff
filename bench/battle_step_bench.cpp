// One step of the whole flight loop in the middle of a battle
// (bench/battle_flight.h): 400 drones fighting round the player's helicopter
// and 1024 rounds in flight. The round pool's top-up before each step is not
// timed. The same steps are the "battle_step" workload of
// scripts/bench-instructions.
#include <benchmark/benchmark.h>

#include <algorithm>

#include "bench/battle_flight.h"
#include "bench/instruction_counter.h"

namespace vrel {
namespace {

constexpr int64_t BATTLE_STEPS = 1000;  // 50 seconds of the fight

void BM_BattleStepOf400DronesAnd1024Rounds(benchmark::State& state) {
  const bench::InstructionCounter counter;
  int64_t step = BATTLE_STEPS, steps = 0;
  long long instructions = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (step == BATTLE_STEPS) {
      bench::set_up_battle_flight();
      step = 0;
    }
    bench::top_up_battle_rounds();
    state.ResumeTiming();
    counter.start();
    bench::run_flight_step();
    instructions += std::max(counter.stop(), 0LL);
    ++step, ++steps;
  }
  state.counters["instructions"] = benchmark::Counter(double(instructions) / double(std::max<int64_t>(steps, 1)));
}
BENCHMARK(BM_BattleStepOf400DronesAnd1024Rounds)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrel
