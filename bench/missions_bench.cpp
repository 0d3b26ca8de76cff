// The biggest sample mission's data file read into tasks, drones and routes,
// and its forces given back, as the mission select screen loads a mission.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/maths/trig_tables.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_tasks.h"
#include "source/menus/missions.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

const data_builder::DataFile& biggest_sample_mission() {
  static const data_builder::DataFile biggest = [] {
    std::vector<data_builder::DataFile> objects;
    data_builder::add_3d_object_files(objects);
    const std::vector<uint8_t>* library = nullptr;
    const std::vector<uint8_t>* textures = nullptr;
    for (const auto& f : objects) {
      if (f.name == "3DDATA\\3DOBJS.BIN") library = &f.bytes;
      if (f.name == "3DDATA\\OBJTEXT.BIN") textures = &f.bytes;
    }
    if (!library || !textures) std::abort();
    install_3d_object_library(library->data(), library->size(), textures->data(), textures->size(), "missions");
    compute_trig_tables();
    initialise_drone_headers();
    initialise_mobile_object_map();
    data_builder::DataFile best;
    for (auto& f : data_builder::make_mission_files())
      if (f.name.ends_with(".dta") && f.bytes.size() > best.bytes.size()) best = std::move(f);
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
