// A full mission of every class of drone (aircraft, ships, armour, trucks,
// guns, trains, soldiers) on looping routes over the first sample theatre,
// started as a flight starts them; one dispatch step moves them all.
#pragma once
#include <vector>

#include "bench/steered_mission.h"
#include "source/drone/drone_movement.h"

namespace vrel::bench {

inline constexpr int MOVING_KINDS = 9;

inline int make_moving_mission() {
  initialise_3d_visual(sample_theatre());
  initialise_mobile_object_map();
  delta_time = 42949673;
  game_clock_time = 0;
  initialise_drone_headers();
  const int32_t kinds[MOVING_KINDS] = {first_object({64, 507, 686}), first_object({234, 3, 34}), first_object({93, 90}),
                                       first_object({99, 219}),      first_object({204, 74}),    first_object({447}),
                                       first_object({320, 489, 514}), first_object({523}),       first_object({916})};
  int count = 0;
  for (int t = 0; t < STEERED_TASKS; ++t) {
    Task* task = create_task();
    set_task_side(task, 1 + t % 2);
    set_task_type(task, TASK_GROUND_VEHICLE_LOOPING);
    for (int i = 0; i < STEERED_DRONES; ++i, ++count) {
      const int kind = count % MOVING_KINDS;
      Drone* d = create_drone(task);
      set_drone_object_number(d, kinds[kind]);
      const int32_t x = (12 + t) << 22, y = (12 + i * 2) << 22;
      const bool air = kind < 2;
      const int32_t speed = kind == 1 ? 151200 : kind == 0 ? 43200 : kind == 6 ? 8000 : 6480;
      const int32_t side = 2027520;
      const int32_t corners[4][2] = {{0, 0}, {0, side}, {side, side}, {side, 0}};
      for (const auto& c : corners) {
        Waypoint* w = append_waypoint(d);
        set_waypoint_position(w, x + c[0], y + c[1], air ? 1500 * STEERED_FEET : 0);
        set_waypoint_speed(w, speed);
      }
    }
  }
  initialise_drones();
  // Every drone under way.
  update_drones();
  return count;
}

}  // namespace vrel::bench
