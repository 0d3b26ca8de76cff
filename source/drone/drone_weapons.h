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
// A round the drone fired is gone.
void notify_drone_round_destroyed(Drone* drone, const WeaponRound* round);
// A missile homes on the drone.
void notify_drone_missile_locked(Drone* drone, const WeaponRound* round);

}  // namespace vrel
