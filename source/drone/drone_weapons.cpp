#include "source/drone/drone_weapons.h"

#include "source/drone/drone_tasks.h"

namespace vrel {

// Until the drones release decoys on their own intervals, a decoy counts
// while its record is in use.
int32_t get_drone_chaffed(const Drone* drone) {
  return drone->chaff_time != 0 && drone->chaff_decoy.kind != TARGET_NONE;
}
int32_t get_drone_flared(const Drone* drone) {
  return drone->flare_time != 0 && drone->flare_decoy.kind != TARGET_NONE;
}

// The wreck, the score and the task's count come with the damage.
void kill_drone(Drone* drone) { drone->killed = 1; }

// Until the drones' rounds fly, a drone's shot goes nowhere.
void make_drone_fire(Drone*) {}
void drone_do_chaff(Drone*) {}
void drone_do_flare(Drone*) {}
// A drone may fire again once its round in flight is gone; its evasion of
// missiles comes with its reactions.
void notify_drone_round_destroyed(Drone* drone, const WeaponRound* round) {
  if (drone->round_in_flight == round) drone->round_in_flight = nullptr;
}
void notify_drone_missile_locked(Drone*, const WeaponRound*) {}

}  // namespace vrel
