// Carrier ships: the decks the player's helicopter lands on and leaves.
#pragma once
#include <cstdint>

#include "library/3dvisual/object_library.h"
#include "library/maths/fixed.h"

namespace vrel {

struct Drone;

// World z of the deck of the carrier the drone stands on.
int32_t get_drone_carrier_deck_level(Drone* drone);
// Whether the helicopter's collision with the instance is a deck landing.
int32_t drone_has_landed(Drone* drone, Object3dInstance* instance, const Vector3& point);
// Parks the player's helicopter on the carrier instance's deck.
void place_user_on_carrier(Object3dInstance* instance);
// The player's helicopter built on a deck: parked on its carrier's spot.
void set_up_user_on_carrier();
int32_t get_drone_carrier_speed(Drone* drone);
BinaryAngle get_drone_carrier_heading(Drone* drone);
Drone* get_drone_carrier(Drone* drone);
// A ship drone joins the mission's carriers when it is given its type.
void register_ship(Drone* drone);
// An aircraft of a carrier leaves its deck spot, or comes to rest on it.
void drone_take_off_from_carrier(Drone* drone);
void drone_land_on_carrier(Drone* drone);
// 1 with the deck point the aircraft lands on; 0 when none is free.
int32_t get_carrier_aircraft_landing_point(Drone* drone, Vector3& point);

}  // namespace vrel
