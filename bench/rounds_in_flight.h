// A full pool of rounds in flight over the first sample theatre: guns,
// rockets, missiles homing on aircraft, bombs, flares and shells, 1024 in
// all, kept full and stepped once a fiftieth of a second.
#pragma once
#include <vector>

#include "bench/sample_tree.h"
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/maths/matrix.h"
#include "source/drone/drone_tasks.h"
#include "source/game_state.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"

namespace vrel::bench {

inline constexpr int32_t ROUND_MIX[] = {WEAPON_CHAIN_GUN, WEAPON_S8,    WEAPON_STINGER, WEAPON_AGM_114A,
                                        WEAPON_FAB250,    WEAPON_FLARE, WEAPON_ARTILLERY, WEAPON_ZSU23_AAA};
inline constexpr int32_t ROUND_FEET = 256;

struct RoundsInFlight {
  std::vector<Drone*> aircraft;  // what the missiles home on
  Drone* shooter = nullptr;
  int32_t fired = 0;
};

inline RoundsInFlight& rounds_in_flight() {
  static RoundsInFlight r;
  return r;
}

// Tops the pool up to 1024; the n-th round of the flight takes the n-th type
// of the mix, from its own spot in the theatre.
inline void fill_rounds() {
  RoundsInFlight& r = rounds_in_flight();
  while (get_number_active_rounds() < MAX_ROUNDS) {
    const int32_t n = r.fired++;
    const int32_t type = ROUND_MIX[n % 8];
    Viewpoint at{};
    at.x = (12 + n % 40) << 22;
    at.y = (12 + (n / 40) % 40) << 22;
    at.z = 1500 * ROUND_FEET;
    get_transformation_matrix(static_cast<BinaryAngle>(n) * 0x9E3779B9u, 0, 0, at.matrix);
    TargetRecord* shooter = &r.shooter->own_target;
    WeaponRound* round = nullptr;
    switch (get_weapon_data(type).round_class) {
      case ROUND_GUIDED: {
        Drone* target = r.aircraft[n % r.aircraft.size()];
        set_mobile_object(&target->instance, at.x + 200000, at.y + 400000, at.z);
        round = construct_guided_weapon(type, at, shooter, shooter, &target->own_target, r.shooter);
        break;
      }
      case ROUND_SIMPLE: round = construct_simple_weapon(type, at, shooter, 0, r.shooter); break;
      case ROUND_BALLISTIC:
        round = construct_balistic_weapon(type, {at.x + 2000000, at.y, 0}, shooter);
        break;
      default: round = construct_unguided_weapon(type, at, shooter, r.shooter); break;
    }
    launch_round(round);
  }
}

inline void make_rounds_in_flight() {
  initialise_3d_visual(sample_theatre());
  initialise_mobile_object_map();
  initialise_weapon_data();
  initialise_drone_headers();
  initialise_weapons();
  frame_time = 0.02;
  delta_time = 42949673;
  RoundsInFlight& r = rounds_in_flight();
  Task* task = create_task();
  set_task_side(task, 2);
  set_task_type(task, 9);
  for (int i = 0; i < 16; ++i) {
    Drone* d = create_drone(task);
    set_drone_object_number(d, 234);
    d->drone_class = DRONE_CLASS_FIXED_WING;
    d->own_target.kind = TARGET_MOBILE_OBJECT;
    d->own_target.object = &d->instance;
    d->instance.owner_kind = INSTANCE_OWNER_DRONE;
    d->instance.owner = d;
    d->speed = 151200;
    set_mobile_object(&d->instance, 20 << 22, 20 << 22, 1500 * ROUND_FEET);
    r.aircraft.push_back(d);
  }
  Task* own = create_task();
  set_task_side(own, 1);
  r.shooter = create_drone(own);
  r.shooter->own_target.kind = TARGET_MOBILE_OBJECT;
  r.shooter->own_target.object = &r.shooter->instance;
  r.shooter->instance.owner_kind = INSTANCE_OWNER_DRONE;
  r.shooter->instance.owner = r.shooter;
  set_mobile_object(&r.shooter->instance, 10 << 22, 10 << 22, 1500 * ROUND_FEET);
  fill_rounds();
}

// One step of the game clock and of every round.
inline void step_rounds() {
  game_clock_time += 4;
  update_rounds();
}

}  // namespace vrel::bench
