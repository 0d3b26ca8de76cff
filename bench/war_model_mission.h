// A mission at war over the sample Vurav theatre: the gameplay grid of
// bench/gameplay_mission.h with its sites placed, the war model started over
// the theatre's radars, and 400 armed drones (helicopters, fixed-wing
// aircraft, tanks and ships) across the front, listed by the sectors they
// stand in; the player's helicopter in the middle of the sites. One step is
// the war model's step of a frame.
#pragma once
#include <vector>

#include "bench/gameplay_mission.h"
#include "bench/steered_mission.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/mobile_objects.h"
#include "source/drone/drone_tasks.h"
#include "source/game_state.h"
#include "source/models/flight_model.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/weapon_table.h"

namespace vrel::bench {

inline Viewpoint warring_player{};

// The first drone type of the class the sample library draws.
inline int32_t first_object_of_class(int32_t drone_class) {
  for (int32_t n = 0; n <= MAX_DRONE_OBJECT_NUMBER; ++n)
    if (find_3d_object_header(n) && get_drone_header_class(n) == drone_class) return n;
  return DEFAULT_DRONE_OBJECT;
}

inline std::vector<Drone*> make_warring_mission() {
  load_vurav();
  initialise_3d_visual(sample_theatre());
  initialise_mobile_object_map();
  initialise_weapon_data();
  initialise_drone_headers();
  fill_mission_grid();
  initialise_front_distances();
  place_dynamic_gameplay_objects();
  initialise_war_model();
  const int32_t kinds[4] = {first_object_of_class(DRONE_CLASS_HELICOPTER), first_object_of_class(DRONE_CLASS_FIXED_WING),
                            first_object_of_class(DRONE_CLASS_TRACKED), first_object_of_class(DRONE_CLASS_SHIP)};
  std::vector<Drone*> drones;
  for (int t = 0; t < STEERED_TASKS; ++t) {
    Task* task = create_task();
    set_task_side(task, 1 + t % 2);
    set_task_type(task, TASK_COUNTER_AIR_OPERATIONS);  // the aircraft among them look for aircraft
    for (int i = 0; i < STEERED_DRONES; ++i) {
      const int kind = (t * STEERED_DRONES + i) % 4;
      Drone* d = create_drone(task);
      set_drone_object_number(d, kinds[kind]);
      d->flags |= DRONE_IS_ARMED | DRONE_STARTED;
      const int32_t x = (27 + t % 10) * SECTOR + i * 250000, y = (10 + (t + i) % 10) * SECTOR + 2000000;
      set_mobile_object(&d->instance, x, y, kind < 2 ? 1500 * STEERED_FEET : 0);
      drones.push_back(d);
    }
  }
  warring_player = Viewpoint{31 * SECTOR + 2000000, 14 * SECTOR + 2000000, 500 * STEERED_FEET, {}};
  model_vp = &warring_player;
  num_frames = 0;
  return drones;
}

inline void step_war_model() {
  update_war_model();
  ++num_frames;
}

inline void end_warring_mission() {
  model_vp = nullptr;
  deinitialise_war_model();
  destroy_all_tasks();
  destroy_all_gameplay_data();
  clear_dynamic_ground_objects();
  deinitialise_3d_visual();
}

}  // namespace vrel::bench
