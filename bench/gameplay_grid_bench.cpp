// The gameplay grid's share of a mission's load over the sample Vurav
// theatre: sides with a front across the middle, 400 sites (a hundred each
// of AAA, SAM, tanks and APCs) placed with their vehicles and target
// records, the front distances and the static sides; and the nearest-object
// query the destroy markers, the debrief and the planning map ask.
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/gameplay_mission.h"
#include "library/3dvisual/ground_objects.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/missions.h"

namespace vrel {
namespace {

using bench::fill_mission_grid;
using bench::load_vurav;
using bench::SECTOR;
using bench::SITES_A_KIND;

void BM_GameplayGridPlaceAMission(benchmark::State& state) {
  load_vurav();
  for (auto _ : state) {
    fill_mission_grid();
    initialise_front_distances();
    place_dynamic_gameplay_objects();
    initialise_static_objects();
  }
  destroy_all_gameplay_data();
  clear_dynamic_ground_objects();
  state.SetItemsProcessed(state.iterations() * 4 * SITES_A_KIND);
}
BENCHMARK(BM_GameplayGridPlaceAMission)->Unit(benchmark::kMicrosecond);

void BM_GameplayGridNearestObject(benchmark::State& state) {
  load_vurav();
  // A point 20 steps off each of the theatre's own objects.
  std::vector<std::pair<int32_t, int32_t>> points;
  for (int32_t i = 0; i < GROUND_OBJECT_SECTORS; ++i) {
    int16_t* list = static_sector_lists[i];
    for (int32_t k = 0; k < get_ground_object_count(list); ++k) {
      const GroundObjectRecord& r = get_ground_object_records(list)[k];
      points.emplace_back((i / 64) * SECTOR + (r.x + 20) * 256, (i % 64) * SECTOR + r.y * 256);
    }
  }
  for (auto _ : state) {
    int32_t found = 0;
    for (const auto& [x, y] : points) found += get_nearest_target_object(x, y) != nullptr;
    benchmark::DoNotOptimize(found);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(points.size()));
}
BENCHMARK(BM_GameplayGridNearestObject)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrel
