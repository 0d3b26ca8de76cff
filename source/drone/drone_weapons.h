// The drones' weapons and decoys.
#pragma once
#include <cstdint>

namespace vrel {

struct Drone;
struct WeaponRound;

// Whether the drone's last chaff or flare is still drawing seekers off.
int32_t get_drone_chaffed(const Drone* drone);
int32_t get_drone_flared(const Drone* drone);
// The drone is out of the fight for good.
void kill_drone(Drone* drone);
// The drone fires its current weapon at its target.
void make_drone_fire(Drone* drone);
// A chaff or flare round released from the drone.
void drone_do_chaff(Drone* drone);
void drone_do_flare(Drone* drone);
// A round the drone fired is gone.
void notify_drone_round_destroyed(Drone* drone, const WeaponRound* round);
// A missile homes on the drone.
void notify_drone_missile_locked(Drone* drone, const WeaponRound* round);

}  // namespace vrel
