// Soldiers over the sample objects and movement files: posing one body as it
// is drawn near, and one simulation step of a hundred men marching in squads.
#include <benchmark/benchmark.h>

#include <vector>

#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/soldiers.h"
#include "source/game_state.h"
#include "tools/data_builder/data_3d.h"

namespace vrel {
namespace {

constexpr int32_t SQUAD = 90;  // a rifleman leading three
constexpr int SQUADS = 25;

// Both benchmarks call this, and the static initialiser makes the costly encoding and parsing
// happen once.
void install_soldiers() {
  static const bool installed = [] {
    compute_trig_tables();
    std::vector<data_builder::DataFile> files;
    data_builder::add_movement_files(files);
    // The list starts empty, so file i must be sequence i: manipulator is filled purely by the
    // order in which add_movement_files appends.
    for (int32_t i = 0; i < MANIPULATOR_SEQUENCES; ++i) {
      const auto& text = files[static_cast<std::size_t>(i)].bytes;
      parse_movement_file(reinterpret_cast<const char*>(text.data()), text.size(), &manipulator[i]);
    }
    const std::vector<uint8_t> objects = data_builder::encode_object_library(data_builder::make_object_models());
    const std::vector<uint8_t> textures = data_builder::encode_texture_library(data_builder::make_object_textures());
    install_3d_object_library(objects.data(), objects.size(), textures.data(), textures.size(), "soldiers");
    initialise_drone_headers();
    return true;
  }();
  (void)installed;
}

void BM_SoldierPosedForDrawing(benchmark::State& state) {
  install_soldiers();
  Task* task = create_task();
  Drone* rifleman = create_drone(task);
  set_drone_object_number(rifleman, 916);
  HumanData* h = rifleman->human_data;
  h->sequence = 6;  // walking with his rifle
  int32_t phase = 0;
  for (auto _ : state) {
    h->animation_phase = phase;
    // Steps through the sequence and wraps below total_time, which must not be zero. With a total
    // of 100 the phases run 0, 37, 74, 11, so successive poses differ.
    phase = (phase + 37) % manipulator[6].total_time;
    operate_human_body(rifleman);
    benchmark::DoNotOptimize(h->body_parts[0]->m[0][0]);
  }
  destroy_all_tasks();
}
BENCHMARK(BM_SoldierPosedForDrawing);

void BM_SquadsMarchOneStep(benchmark::State& state) {
  install_soldiers();
  initialise_mobile_object_map();
  std::vector<Drone*> leaders;
  for (int s = 0; s < SQUADS; ++s) {
    Task* task = create_task();
    set_task_side(task, SIDE_ENEMY);
    Drone* leader = create_drone(task);
    set_drone_object_number(leader, 916);
    set_drone_formation_type(leader, SQUAD);
    // Squads stand side by side, one 1 << 22 step apart in x, from 8 to 32.
    const int32_t x = (8 + s) << 22, y = 8 << 22;
    int32_t slot = 3;
    // Visits the leader first, then the members along their chain. They take slots 3, 2 and 1 in
    // the low bits of their flags.
    for (Drone* d = leader; d; d = d == leader ? leader->members : d->next) {
      if (d != leader) d->human_data->flags |= static_cast<uint32_t>(slot--);
      set_drone_position(d, x, y, 0);
      get_transformation_matrix(0, 0, 0, d->viewpoint.matrix);
      place_mobile_object(&d->instance);
    }
    // The four points are the corners of a 40000-unit square, visited row by row: (0,0), (1,0),
    // (0,1), (1,1).
    for (int w = 0; w < 4; ++w) {
      Waypoint* waypoint = append_waypoint(leader);
      waypoint->x = x + (w % 2) * 40000, waypoint->y = y + (w / 2) * 40000;
      waypoint->speed = 2592, waypoint->type = WAYPOINT_HUMAN_TURN;
    }
    leaders.push_back(leader);
  }
  frame_time = 0.05;
  // A twentieth of full scale, matching the 0.05 s in frame_time. The clock's 10 per step belongs
  // to the same step, so the three must change together.
  delta_time = 0x7FFFFFFF / 20;
  game_clock_time = 0;
  for (Drone* leader : leaders) {
    update_human(leader);
    give_order_to_formation(leader, ACTION_MOVE);
  }
  for (auto _ : state) {
    for (Drone* leader : leaders) update_human(leader);
    // Advanced after the whole pass, so every squad in a step sees the same time.
    game_clock_time += 10;
  }
  // Counts men, not squads: 25 leaders with three members each make 100 per iteration.
  state.SetItemsProcessed(state.iterations() * SQUADS * 4);
  // The drones were placed in the mobile object map, so they go before the map does.
  destroy_all_tasks();
  deinitialise_mobile_object_map();
}
BENCHMARK(BM_SquadsMarchOneStep)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrel
