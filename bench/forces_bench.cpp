// The forces of a full mission: 400 drones made in tasks of leaders with
// formations and routes, and destroyed again; one pass of the target queries
// the weapons and the gunner ask of every drone.
#include <benchmark/benchmark.h>

#include <vector>

#include "library/3dvisual/object_library.h"
#include "library/maths/trig_tables.h"
#include "source/drone/drone_tasks.h"
#include "source/weapons/targets.h"
#include "tools/data_builder/data_3d_model.h"

namespace vrel {
namespace {

constexpr int TASKS = 25;
constexpr int LEADERS = 4;
constexpr int32_t DIAMOND_OF_TANKS = 1;  // a leader and three members: 25 x 4 x 4 = 400 drones
constexpr int ROUTE = 6;

// The library is built inside the initialiser of a static, so the first benchmark to run pays for
// it and later calls only test the guard. Both benchmarks call this before their timed loop, which
// keeps the encoding out of the figures.
void install_forces_library() {
  static const bool installed = [] {
    using namespace data_builder;
    const NodePtr body = part(box(-256, 256, -512, 512, 0, 256), Paint{});
    std::vector<ObjectModel> models;
    // The three object numbers share one box body.
    for (int32_t number : {DEFAULT_DRONE_OBJECT, 54, 93}) models.push_back({number, 0, "Box", "Plain box", body, {}});
    const std::vector<uint8_t> objects = encode_object_library(models);
    const std::vector<uint8_t> textures = encode_texture_library({});
    install_3d_object_library(objects.data(), objects.size(), textures.data(), textures.size(), "forces");
    compute_trig_tables();
    return true;
  }();
  (void)installed;
}

// Lays the tasks out in columns 8 to 32 and each task's leaders in rows 8 to 11, a cell being 1 <<
// 22 units wide; sides alternate between 1 and 2.
void make_mission() {
  for (int t = 0; t < TASKS; ++t) {
    Task* task = create_task();
    set_task_side(task, 1 + t % 2);
    set_task_type(task, 8);
    for (int l = 0; l < LEADERS; ++l) {
      Drone* leader = create_drone(task);
      set_drone_position(leader, (8 + t) << 22, (8 + l) << 22, 0);
      set_drone_formation_type(leader, DIAMOND_OF_TANKS);
      for (int w = 0; w < ROUTE; ++w) {
        Waypoint* waypoint = append_waypoint(leader);
        // The first waypoint lies on the leader itself and the last 500,000 units further along y,
        // so a route stays inside its leader's cell of 4,194,304 units.
        set_waypoint_position(waypoint, (8 + t) << 22, ((8 + l) << 22) + w * 100000, 0);
        set_waypoint_speed(waypoint, 20000);
      }
    }
  }
  update_waypoints();
}

void BM_ForcesMakeAndDestroyAMission(benchmark::State& state) {
  install_forces_library();
  for (auto _ : state) {
    make_mission();
    destroy_all_tasks();
  }
  // The rate is per drone only while TASKS, LEADERS and the formation size multiply up to
  // MAX_DRONES; change them together.
  state.SetItemsProcessed(state.iterations() * MAX_DRONES);
}
BENCHMARK(BM_ForcesMakeAndDestroyAMission)->Unit(benchmark::kMicrosecond);

void BM_TargetQueriesOverEveryDrone(benchmark::State& state) {
  install_forces_library();
  make_mission();
  // These point into the drones themselves, so the mission must stand until the timed loop is
  // over.
  std::vector<TargetRecord*> records;
  for (Task* t = get_first_task(); t; t = get_next_task(t)) {
    for (Drone* d = get_task_drone(t); d; d = get_next_drone(d)) {
      records.push_back(&d->own_target);
      // Members hang from their leader's own list and the task's list does not lead to them, hence
      // the inner walk.
      for (Drone* m = d->members; m; m = m->next) records.push_back(&m->own_target);
    }
  }
  // Column 20, row 10 is amid the mission, so the range test meets both answers: a leader in
  // column 8 is 12 cells away, beyond the 8 asked for.
  const Vector3 centre{20 << 22, 10 << 22, 0};
  for (auto _ : state) {
    int64_t sum = 0;
    for (TargetRecord* r : records) {
      // Put back on each pass, so that a classification left by the pass before cannot change the
      // work measured.
      r->classification = TARGET_CLASS_UNKNOWN;
      Vector3 heading{};
      get_target_heading_vector(r, heading);
      const Vector3 at = get_target_pos(r);
      sum += at.x + heading.y + get_target_speed(r) + get_target_side(r) + get_target_status(r) +
             get_target_classification(r) + target_in_sector_range(r, centre, 8 << 22) +
             target_laser_designated_by_ground_forces(r) + has_target_chaffed(r) +
             get_target_max_weapon_range(r) + targets_equivalent(r, records.front());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(records.size()));
  destroy_all_tasks();
}
BENCHMARK(BM_TargetQueriesOverEveryDrone)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrel
