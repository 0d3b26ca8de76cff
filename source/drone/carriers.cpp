/*
 * Keeps one piece of carrier state, the DRONE_ON_CARRIER flag, which placing the user sets and a
 * take-off clears; the queries answer 0 or null whatever they are given.
 */
#include "source/drone/carriers.h"

#include "source/drone/drone_tasks.h"

namespace vrel {

// No ships sail yet: no deck to land on, none to leave.
int32_t get_drone_carrier_deck_level(Drone*) { return 0; }
int32_t drone_has_landed(Drone*, Object3dInstance*, const Vector3&) { return 0; }

// Only the flag changes; the instance is ignored and the helicopter isn't moved.
void place_user_on_carrier(Object3dInstance*) {
  if (user_drone) user_drone->flags |= DRONE_ON_CARRIER;
}

void set_up_user_on_carrier() {}

int32_t get_drone_carrier_speed(Drone*) { return 0; }
BinaryAngle get_drone_carrier_heading(Drone*) { return 0; }
Drone* get_drone_carrier(Drone*) { return nullptr; }
void register_ship(Drone*) {}
// The drone must not be null; its other flags are kept.
void drone_take_off_from_carrier(Drone* drone) { drone->flags &= ~DRONE_ON_CARRIER; }
void drone_land_on_carrier(Drone*) {}
int32_t get_carrier_aircraft_landing_point(Drone*, Vector3&) { return 0; }

}  // namespace vrel
