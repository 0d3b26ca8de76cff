// The biggest sample mission's data file read into tasks, drones, routes and
// the gameplay grid with its sites, and its forces given back, as the
// mission select screen loads a mission.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/sample_tree.h"
#include "library/3dvisual/mobile_objects.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_tasks.h"
#include "source/menus/missions.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

// The biggest data file, its theatre made current: the sites' vehicles
// depend on it.
const data_builder::DataFile& biggest_sample_mission() {
  static const data_builder::DataFile biggest = [] {
    bench::sample_theatre();
    data_builder::DataFile best;
    for (auto& f : data_builder::make_mission_files())
      if (f.name.ends_with(".dta") && f.bytes.size() > best.bytes.size()) best = std::move(f);
    for (int32_t map = FIRST_MAP; map <= LAST_MAP; ++map)
      if (best.name.compare(9, 5, get_map_code(map)) == 0) set_map(map);
    initialise_drone_headers();
    initialise_mobile_object_map();
    return best;
  }();
  return biggest;
}

void BM_MissionsLoadTheBiggestSampleMission(benchmark::State& state) {
  const data_builder::DataFile& mission = biggest_sample_mission();
  for (auto _ : state) {
    load_mission_data_from(reinterpret_cast<const char*>(mission.bytes.data()), mission.bytes.size(),
                           mission.name.c_str());
    benchmark::DoNotOptimize(get_user_task());
    destroy_all_tasks();
    set_current_waypoint(nullptr);
  }
  state.SetLabel(mission.name);
}
BENCHMARK(BM_MissionsLoadTheBiggestSampleMission);

}  // namespace
}  // namespace vrel
