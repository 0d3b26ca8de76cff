// A full mission of steered drones: 400 helicopters, fixed-wing aircraft and
// ships on looping routes of four waypoints over the first sample theatre,
// and one steering step of them all.
#pragma once
#include <initializer_list>
#include <vector>

#include "bench/sample_tree.h"
#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/mobile_objects.h"
#include "source/drone/drone_steering.h"
#include "source/drone/drone_tasks.h"
#include "source/game_state.h"

namespace vrel::bench {

inline constexpr int STEERED_TASKS = 25;
inline constexpr int STEERED_DRONES = MAX_DRONES / STEERED_TASKS;
inline constexpr int32_t STEERED_FEET = 256;

// The first of the candidates the sample library holds.
inline int32_t first_object(std::initializer_list<int32_t> candidates) {
  for (int32_t n : candidates)
    if (find_3d_object_header(n)) return n;
  return DEFAULT_DRONE_OBJECT;
}

// With the theatre started; a fiftieth of a second a step.
inline std::vector<Drone*> make_steered_mission() {
  initialise_3d_visual(sample_theatre());
  initialise_mobile_object_map();
  delta_time = 42949673;
  initialise_drone_headers();
  const int32_t kinds[3] = {first_object({64, 507, 686, 307}), first_object({234, 3, 34}),
                            first_object({320, 489, 514, 130})};
  std::vector<Drone*> drones;
  for (int t = 0; t < STEERED_TASKS; ++t) {
    Task* task = create_task();
    set_task_side(task, 1 + t % 2);
    set_task_type(task, 9);
    for (int i = 0; i < STEERED_DRONES; ++i) {
      const int kind = (t * STEERED_DRONES + i) % 3;
      Drone* d = create_drone(task);
      set_drone_object_number(d, kinds[kind]);
      const int32_t x = (12 + t) << 22, y = (12 + i * 2) << 22;
      const int32_t z = kind == 2 ? 0 : 1500 * STEERED_FEET;
      set_mobile_object(&d->instance, x, y, z);
      d->speed = kind == 1 ? 151200 : kind == 0 ? 43200 : 8000;
      // A box of four waypoints, each a mile and a half on.
      const int32_t side = 2027520;
      const int32_t corners[4][2] = {{0, side}, {side, side}, {side, 0}, {0, 0}};
      for (const auto& c : corners) {
        Waypoint* w = append_waypoint(d);
        set_waypoint_position(w, x + c[0], y + c[1], z == 0 ? 0 : z + c[0] / 8);
        set_waypoint_speed(w, d->speed);
      }
      d->current_waypoint = d->first_waypoint;
      drones.push_back(d);
    }
  }
  return drones;
}

inline void steer_mission(const std::vector<Drone*>& drones) {
  for (Drone* d : drones) {
    if (d->drone_class == DRONE_CLASS_SHIP)
      update_water_drone(d);
    else
      update_air_drone(d);
  }
}

}  // namespace vrel::bench
