// One step of each flight model, in time and in instructions retired (read
// from the processor's counter where the kernel allows; "instructions" then
// reads 0; on machines without the counter, run the benchmark under
// valgrind --tool=callgrind and divide the model's inclusive count by its
// calls). The helicopter flies a gentle weaving climb over flat ground from
// 780 feet up; each run checks it is still flying, since a crashed
// helicopter's step returns at once (the crash view) and would be timed
// instead.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>

#include "bench/instruction_counter.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "source/models/arcade_model.h"
#include "source/models/flight_model.h"
#include "source/avionics/cockpits.h"
#include "source/drone/drone_tasks.h"
#include "source/flight_controls.h"
#include "source/menus/game_flow.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/avionics/views.h"
#include "source/models/physical_model.h"

namespace vrel {
namespace {

struct Helicopter {
  Drone drone{};
  Object3dInstance& instance = drone.instance;
  Object3dInstance sub[9]{};
  Viewpoint sub_vp[9]{};
  Viewpoint sub_world[9]{};
  Object3dInstance* sub_pointers[9]{};
  Waypoint waypoint{};

  explicit Helicopter(int32_t id) {
    static const bool tables = (compute_trig_tables(), true);
    (void)tables;
    control_mode = CONTROL_BOTH;
    control_input_type = CONTROL_INPUT_KEYBOARD;
    clear_control_inputs();
    vrel_faults = 0;
    reset_flight_model_front_end();
    // A crash of the last helicopter would leave the crash view, in which
    // the step does nothing.
    initialise_die_flag();
    initialise_view_mode();
    set_view_mode(home_view_mode);
    // Placing the helicopter lists its instance: a list left by the last
    // helicopter would point into a dead one.
    initialise_mobile_object_map();
    instance.world = &drone.viewpoint;
    instance.sub_instances = sub_pointers;
    instance.sub_instance_count = 9;
    for (int i = 0; i < 9; ++i) {
      sub[i].relative = &sub_vp[i];
      sub[i].world = &sub_world[i];
      sub_pointers[i] = &sub[i];
    }
    waypoint.x = 1000000;
    waypoint.y = 50000000;
    drone.first_waypoint = drone.current_waypoint = &waypoint;
    drone.viewpoint = {1000000, 1000000, 200000, {}};
    mat_identity_3x3(drone.viewpoint.matrix);
    user_drone = &drone;
    model_3d = &instance;
    model_vp = &drone.viewpoint;
    model_id = id;
    // In the air, not the quick start's 100 feet nose down.
    set_game_flow(GAME_FLOW_NONE);
    initialise_flight_model();
    frame_time = 0.02;
    delta_time = static_cast<int32_t>(frame_time * 2147483647.0);
  }
  ~Helicopter() {
    user_drone = nullptr;
    model_3d = nullptr;
    model_vp = nullptr;
  }
  void fly(int64_t step) {
    // A slowly changing stick keeps every branch of the step awake.
    model_roll_input = static_cast<int32_t>(0x20000000 * std::sin(step * 0.01));
    model_pitch_input = static_cast<int32_t>(-0x10000000 * std::cos(step * 0.013));
    model_heading_input = static_cast<int32_t>(0x10000000 * std::sin(step * 0.007));
    update_flight_model();
    game_clock_time += 4;
  }
  static bool flying() { return die_flag == DIE_FLYING && vrel_landed == 0; }
};

constexpr int LONG_FLIGHT = 10000;

// Each flight lasts LONG_FLIGHT steps (200 seconds, well inside what every
// model flies with these inputs); the next starts afresh, untimed.
void run_model(benchmark::State& state, int32_t id, void (*keys)()) {
  std::optional<Helicopter> helicopter;
  const bench::InstructionCounter counter;
  int64_t step = 0, steps = 0;
  long long instructions = 0;
  for (auto _ : state) {
    if (step == LONG_FLIGHT || !helicopter) {
      state.PauseTiming();
      helicopter.reset();
      helicopter.emplace(id);
      if (keys != nullptr) keys();
      step = 0;
      state.ResumeTiming();
    }
    counter.start();
    helicopter->fly(step++);
    instructions += std::max(counter.stop(), 0LL);
    benchmark::DoNotOptimize(model_vp->x);
    ++steps;
    if (!Helicopter::flying()) {
      state.SkipWithError("the helicopter stopped flying");
      break;
    }
  }
  state.counters["instructions"] =
      benchmark::Counter(static_cast<double>(instructions) / static_cast<double>(steps));
  state.SetItemsProcessed(state.iterations());
}

void BM_arcade_model_step(benchmark::State& state) {
  run_model(state, FLIGHT_MODEL_ARCADE, [] { set_arcade_model_collective(KEY_7); });
}
BENCHMARK(BM_arcade_model_step);

void BM_vector_model_step(benchmark::State& state) {
  run_model(state, FLIGHT_MODEL_VECTOR, [] {
    for (int i = 0; i < 10; ++i) open_throttle(KEY_KEYPAD_PLUS);
  });
}
BENCHMARK(BM_vector_model_step);

void BM_realistic_model_step(benchmark::State& state) {
  run_model(state, FLIGHT_MODEL_REALISTIC, [] { realistic_model.state().collective = 86.0; });
}
BENCHMARK(BM_realistic_model_step);

void BM_stable_model_step(benchmark::State& state) {
  run_model(state, FLIGHT_MODEL_STABLE, [] { stable_model.state().collective = 86.0; });
}
BENCHMARK(BM_stable_model_step);

// 10,000 steps of 0.02 s (one sub-step each) from a fresh start.
void run_long_flight(benchmark::State& state, int32_t id) {
  for (auto _ : state) {
    state.PauseTiming();
    Helicopter helicopter(id);
    state.ResumeTiming();
    for (int64_t step = 0; step < LONG_FLIGHT; ++step) helicopter.fly(step);
    benchmark::DoNotOptimize(model_vp->x);
    if (!Helicopter::flying()) {
      state.SkipWithError("the helicopter stopped flying");
      break;
    }
  }
}
void BM_realistic_model_10000_steps(benchmark::State& state) {
  run_long_flight(state, FLIGHT_MODEL_REALISTIC);
}
BENCHMARK(BM_realistic_model_10000_steps)->Unit(benchmark::kMicrosecond);
void BM_stable_model_10000_steps(benchmark::State& state) {
  run_long_flight(state, FLIGHT_MODEL_STABLE);
}
BENCHMARK(BM_stable_model_10000_steps)->Unit(benchmark::kMicrosecond);

// The yardstick: 10,000 rounds of one sine, one cosine and one square root.
void BM_sin_cos_sqrt_10000(benchmark::State& state) {
  double x = 0.1;
  for (auto _ : state) {
    double sum = 0.0;
    for (int i = 0; i < LONG_FLIGHT; ++i) {
      benchmark::DoNotOptimize(x);
      sum += std::sin(x) + std::cos(x) + std::sqrt(x);
      x += 1e-5;
    }
    benchmark::DoNotOptimize(sum);
  }
}
BENCHMARK(BM_sin_cos_sqrt_10000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrel
