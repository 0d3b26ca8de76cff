// Carrier ships: a ship whose object has empty sub-object slots carries
// aircraft on them, deck spots where a parked aircraft hangs in the ship's
// instance tree and so moves and is drawn with the ship.
#pragma once
#include <cstdint>

#include "library/3dvisual/object_library.h"
#include "library/3dvisual/view_core.h"
#include "library/maths/fixed.h"

namespace vrel {

struct Drone;

inline constexpr int32_t MAX_CARRIERS = 3;
inline constexpr int32_t MAX_CARRIER_SPOTS = 9;
inline constexpr uint8_t NO_SPOT_SUB_OBJECT = 255;
// The player always starts on this deck spot of the LHA.
inline constexpr int32_t LHA_OBJECT = 130;
inline constexpr uint8_t USER_CARRIER_SPOT = 7;
// The player's height above its object's origin, in the deck test.
inline constexpr int32_t USER_DECK_HEIGHT = 1472;

struct Carrier {
  uint8_t free_spots;  // spots not handed out yet: the lowest numbers
  uint8_t spot_count;
  uint8_t spot_sub_objects[MAX_CARRIER_SPOTS];  // slot of the ship's instance
  Drone* ship;
  Drone* parked[MAX_CARRIER_SPOTS];
  Viewpoint spot_positions[MAX_CARRIER_SPOTS];  // relative to the ship
};

// Rebuilt for every mission.
struct AircraftCarriers {
  Carrier carriers[MAX_CARRIERS];
  int32_t number_carriers;
};
extern AircraftCarriers aircraft_carriers;

// Before a mission's drones are built.
void initialise_aircraft_carriers();
// A ship drone joins the mission's carriers when it is given its type.
void register_ship(Drone* ship);
// 1 when the aircraft got a deck spot (and stands on it).
int32_t register_carrier_aircraft(Drone* drone);
// An aircraft of a carrier leaves its deck spot, or comes to rest on it.
void drone_take_off_from_carrier(Drone* drone);
void drone_land_on_carrier(Drone* drone);
// 1 with the world point of the aircraft's deck spot; 0 without one.
int32_t get_carrier_aircraft_landing_point(Drone* drone, Vector3& point);
// The carrier ship of an aircraft or of a ship (null none), its speed,
// heading and the world z of its deck.
Drone* get_drone_carrier(Drone* drone);
int32_t get_drone_carrier_speed(Drone* drone);
BinaryAngle get_drone_carrier_heading(Drone* drone);
int32_t get_drone_carrier_deck_level(Drone* drone);
// Whether the helicopter's collision with the instance is a deck landing.
int32_t drone_has_landed(Drone* drone, Object3dInstance* instance, const Vector3& point);
// The player's helicopter on its deck spot at flight start, and parked on
// the carrier instance's deck when it lands there (0: no carrier).
void set_up_user_on_carrier();
int32_t place_user_on_carrier(Object3dInstance* instance);
// The free spot nearest the aircraft on the carrier instance; 255 none.
uint8_t get_nearest_available_landing_index(Drone* drone, Object3dInstance* instance);
void swap_drone_carrier_slots(Drone* a, Drone* b);
// The viewpoint's offset on the reference's axes; with it, a heading-only
// attitude of the viewpoint's heading less the reference's.
void get_relative_offset(const Viewpoint& reference, const Viewpoint& viewpoint, Vector3& out);
void get_relative_viewpoint(const Viewpoint& reference, const Viewpoint& viewpoint, Viewpoint& out);
// A drone about to lose its instance: whatever hangs on a ship's deck, or
// the ship under it, lets go first.
void release_carrier_instance(Drone* drone);

}  // namespace vrel
