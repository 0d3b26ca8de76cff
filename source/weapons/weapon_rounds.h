// Weapon rounds in flight: the per-step driver and the mine-lay points.
#pragma once
#include <cstdint>

#include "library/3dvisual/object_library.h"
#include "source/weapons/targets.h"

namespace vrel {

struct Drone;

struct WeaponRound {
  int32_t type;  // WeaponType; 0 a free slot
  int32_t distance_flown;
  int32_t launch_time;  // game clock ticks
  int32_t speed;        // world units per second
  int32_t random_state;
  uint8_t flags;  // bit 0 in flight, 1 motor burning, 2 guided
  Object3dInstance instance;
  TargetRecord* shooter;
  Viewpoint position;
  Vector3 previous_position;
  Vector3 velocity;
  BinaryAngle heading, pitch, roll;
  int32_t lock_word;
  int32_t lock_time;
  TargetRecord* designator;
  TargetRecord target;  // the guided round's copy
  TargetRecord* homing_record;
};

void update_weapons();
void init_mine_waypoints();

// A round made ready at the launch viewpoint; null off the map or with no
// free slot. Nothing moves until launch_round.
WeaponRound* construct_unguided_weapon(int32_t type, const Viewpoint& launch, TargetRecord* shooter,
                                       Drone* launcher);
WeaponRound* construct_guided_weapon(int32_t type, const Viewpoint& launch, TargetRecord* shooter,
                                     TargetRecord* designator, const TargetRecord* target, Drone* launcher);
WeaponRound* construct_simple_weapon(int32_t type, const Viewpoint& launch, TargetRecord* shooter, int32_t value,
                                     Drone* launcher);
void launch_round(WeaponRound* round);

}  // namespace vrel
