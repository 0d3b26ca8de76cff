// The views' per-frame work without the scene draw (the camera of each kind,
// the automatic switches, night vision, the rotor channel), the heads'
// scrolling and following, the computer gunner's scan of a full sky and the sight
// calculations over it.
#include <benchmark/benchmark.h>

#include "bench/gunner_scene.h"
#include "bench/instruction_counter.h"
#include "bench/sights_frame.h"
#include "source/flight_controls.h"

namespace vrel {
namespace {

// The engine stays stopped so that only the view's own work is timed.
void prepare_views(int32_t mode) {
  static Drone helicopter{};
  static Drone soldier{};
  compute_trig_tables();
  helicopter.viewpoint = {0x4000000, 0x4000000, 200000, {}};
  mat_identity_3x3(helicopter.viewpoint.matrix);
  helicopter.instance.world = &helicopter.viewpoint;
  helicopter.instance.object_number = VREL_HELICOPTER_OBJECT;
  soldier = helicopter;
  soldier.instance.world = &soldier.viewpoint;
  soldier.instance.object_number = 916;
  soldier.instance.owner_kind = INSTANCE_OWNER_DRONE;
  soldier.instance.owner = &soldier;
  user_drone = &helicopter;
  control_mode = CONTROL_BOTH;
  delta_time = 0x7fffffff / 30;
  initialise_view_mode();
  set_view_mode(VIEW_PILOT);
  set_drone_camera_subject(&soldier);
  silicon_gunner.current_target = {};
  silicon_gunner.current_target.kind = TARGET_FIXED_POINT;
  silicon_gunner.current_target.position = {0x4100000, 0x4200000, 0};
  if (mode == VIEW_TURRET) set_view_mode(VIEW_CO_PILOT);
  set_view_mode(mode);
  external_roll_input = 0x10000000;  // the free cameras keep turning
}

void BM_ViewUpdate(benchmark::State& state) {
  const auto mode = static_cast<int32_t>(state.range(0));
  prepare_views(mode);
  for (auto _ : state) {
    update_user_scroll();
    update_view_mode_positions();
    update_view_mode();
    benchmark::ClobberMemory();
  }
  deinitialise_view_mode();
  user_drone = nullptr;
}
BENCHMARK(BM_ViewUpdate)
    ->ArgName("view")
    ->Arg(VIEW_PILOT)
    ->Arg(VIEW_EXTERNAL)
    ->Arg(VIEW_DRONE)
    ->Arg(VIEW_TURRET)
    ->Arg(VIEW_SPECTATOR)
    ->Arg(VIEW_REMOTE)
    ->Arg(VIEW_WEAPON_TARGET);

void BM_SiliconGunnerScan(benchmark::State& state) {
  bench::gunner_scene();
  bench::InstructionCounter counter;
  long long instructions = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    counter.start();
    bench::scan_gunner_frame();
    const long long counted = counter.stop();
    if (counted >= 0) instructions += counted;
    ++frames;
  }
  if (counter.fd >= 0) state.counters["instructions"] = benchmark::Counter(double(instructions) / double(frames));
  state.counters["found"] = silicon_gunner.current_target.kind;
}
BENCHMARK(BM_SiliconGunnerScan);

void BM_SightCalculations(benchmark::State& state) {
  bench::sights_scene();
  int64_t sum = 0;
  for (auto _ : state) {
    sum += bench::sights_frame();
    benchmark::DoNotOptimize(sum);
  }
  state.counters["radars"] = threat_warnings.radar_threat_list[THREAT_LIST_SIZE - 1].kind != RADAR_WARNING_NONE;
}
BENCHMARK(BM_SightCalculations);

}  // namespace
}  // namespace vrel
