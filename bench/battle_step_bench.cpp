// One step of the whole flight loop in the middle of a battle
// (bench/battle_flight.h): 400 drones fighting round the player's helicopter
// and 1024 rounds in flight, along eight sectors of front or gathered within
// the view range before it. The round pool's top-up before each step is not
// timed. A frame of the gathered fight drawn from the pilot's seat. The same
// steps and frame are the "battle_step", "fight_in_view_step" and
// "battle_frame" workloads of scripts/bench-instructions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/battle_flight.h"
#include "bench/instruction_counter.h"

namespace vrel {
namespace {

constexpr int64_t BATTLE_STEPS = 1000;  // 50 seconds of the fight

// state.range(0): the fight gathered in view.
void BM_BattleStepOf400DronesAnd1024Rounds(benchmark::State& state) {
  const bench::InstructionCounter counter;
  int64_t step = BATTLE_STEPS, steps = 0;
  long long instructions = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (step == BATTLE_STEPS) {
      if (state.range(0)) {
        bench::set_up_fight_in_view();
      } else {
        bench::set_up_battle_flight();
      }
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
BENCHMARK(BM_BattleStepOf400DronesAnd1024Rounds)->ArgName("in_view")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_BattleFrame(benchmark::State& state) {
  std::vector<uint8_t> pixels;
  const bench::BattleFrame frame = bench::set_up_battle_frame(pixels);
  for (auto _ : state) bench::draw_battle_frame(frame.eye);
  deinitialise_cockpits();
  destroy_screen(frame.screen);
}
BENCHMARK(BM_BattleFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrel
