// The game loop's own cost per simulation step, with every neighbour it calls
// still a least body: what the real subsystems add shows against this.
#include <benchmark/benchmark.h>

#include "library/install/install_lib.h"
#include "source/avionics/comms_panel.h"
#include "source/game_loop.h"
#include "source/game_state.h"

namespace vrel {
namespace {

void set_up_single_player_step() {
  set_startup_tracing(false);
  game_mode = GAME_MODE_SINGLE;
  frame_ticks = 10;
  frame_time = 0.05;
  delta_time = static_cast<int32_t>(0.05 * 2147483647.0);
  initialise_comms_panel();
  add_comms_panel_message("Gear Down", 2, 0x7FFFFFFF);
}

void BM_SimulationStep(benchmark::State& state) {
  set_up_single_player_step();
  const int32_t sub_steps = static_cast<int32_t>(state.range(0));
  for (auto _ : state) {
    game_clock_time = 0;  // never wraps however long the run
    simulation_step(frame_time / sub_steps, delta_time / sub_steps, sub_steps);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SimulationStep)->Arg(1)->Arg(2);

// The same step in a network game: the remote players and no war model.
void BM_SimulationStepDeathmatch(benchmark::State& state) {
  set_up_single_player_step();
  game_mode = GAME_MODE_DEATHMATCH;
  for (auto _ : state) {
    game_clock_time = 0;
    simulation_step(frame_time, delta_time, 1);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_SimulationStepDeathmatch);

}  // namespace
}  // namespace vrel
