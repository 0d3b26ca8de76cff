#include "source/drone/carriers.h"

#include <cstring>

#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/debug/debug_log.h"
#include "library/maths/matrix.h"
#include "library/maths/vectors.h"
#include "source/drone/drone_tasks.h"
#include "source/game_state.h"
#include "source/models/flight_model.h"

namespace vrel {

AircraftCarriers aircraft_carriers = {};

namespace {

AircraftCarriers& state = aircraft_carriers;

// The carrier record of a ship or an aircraft, when its index names one in
// use with a ship.
Carrier* carrier_of(const Drone* drone) {
  if (!drone || drone->carrier >= state.number_carriers) return nullptr;
  Carrier& c = state.carriers[drone->carrier];
  return c.ship ? &c : nullptr;
}

// The sub-instance slot of a spot, when the spot exists on its ship.
Object3dInstance** spot_slot(Carrier& c, uint8_t spot) {
  if (spot >= c.spot_count) return nullptr;
  const uint8_t index = c.spot_sub_objects[spot];
  Object3dInstance& ship = c.ship->instance;
  if (index == NO_SPOT_SUB_OBJECT || index >= ship.sub_instance_count || !ship.sub_instances) return nullptr;
  return &ship.sub_instances[index];
}

// The aircraft's own spot on its own carrier; null when either is missing.
Carrier* spot_of(const Drone* drone) {
  Carrier* c = carrier_of(drone);
  return c && drone->carrier_slot < c->spot_count ? c : nullptr;
}

int32_t deck_height(const Object3dInstance& ship) {
  const Object3dHeader* header = find_3d_object_header(ship.object_number);
  return add_wrapping(ship.world ? ship.world->z : 0, header ? header->max_z : 0);
}

void hang_on_deck(Carrier& c, Drone* drone) {
  Object3dInstance** slot = spot_slot(c, drone->carrier_slot);
  // The player's helicopter is carried by the flight model, never by the
  // ship's tree, which would draw it a second time.
  if (!slot || drone == user_drone) return;
  remove_mobile_object(&drone->instance);
  *slot = &drone->instance;
  drone->instance.relative = &c.spot_positions[drone->carrier_slot];
  maintain_3d_object(&c.ship->instance);
}

void unhang_from_deck(Carrier& c, const Drone* drone, uint8_t spot) {
  Object3dInstance** slot = spot_slot(c, spot);
  if (slot && *slot == &drone->instance) *slot = nullptr;
}

// Gives up the drone's spot (its parked entry and its place in the tree).
void leave_spot(Drone* drone) {
  if (Carrier* c = spot_of(drone)) {
    unhang_from_deck(*c, drone, drone->carrier_slot);
    if (c->parked[drone->carrier_slot] == drone) c->parked[drone->carrier_slot] = nullptr;
  }
  drone->carrier_slot = NO_SLOT;
}

// A spot of this very carrier for the drone: one not handed out yet, else
// none.
bool take_spot_on(Carrier& c, uint8_t carrier, Drone* drone) {
  if (c.free_spots == 0) return false;
  const uint8_t spot = static_cast<uint8_t>(c.free_spots - 1);
  if (!spot_slot(c, spot)) return false;
  c.free_spots--;
  drone->carrier = carrier;
  drone->carrier_slot = spot;
  c.parked[spot] = drone;
  return true;
}

int32_t round_dot(int64_t a, int32_t m0, int64_t b, int32_t m1, int64_t c, int32_t m2) {
  return round_fixed_product(a * m0 + b * m1 + c * m2);
}

}  // namespace

void initialise_aircraft_carriers() {
  state = AircraftCarriers{};
  for (Carrier& c : state.carriers) std::memset(c.spot_sub_objects, NO_SPOT_SUB_OBJECT, sizeof c.spot_sub_objects);
}

void register_ship(Drone* ship) {
  // A ship given its type again keeps its record.
  int32_t index = state.number_carriers;
  for (int32_t i = 0; i < state.number_carriers; ++i)
    if (state.carriers[i].ship == ship) index = i;
  if (index >= MAX_CARRIERS) return;
  const Object3dInstance& instance = ship->instance;
  uint8_t spots[MAX_CARRIER_SPOTS];
  int32_t count = 0;
  for (int32_t i = 0; i < instance.sub_instance_count && count < MAX_CARRIER_SPOTS; ++i)
    if (!instance.sub_instances[i]) spots[count++] = static_cast<uint8_t>(i);
  if (count == 0) return;
  const Object3dLists* lists = find_3d_object_lists(instance.object_number);
  Carrier& c = state.carriers[index];
  c = Carrier{};
  std::memset(c.spot_sub_objects, NO_SPOT_SUB_OBJECT, sizeof c.spot_sub_objects);
  for (int32_t s = 0; s < count; ++s) {
    const uint8_t* entry = lists->sub_objects + spots[s] * SUB_OBJECT_ENTRY_SIZE;
    if (read_image_32(entry) != 0) {
      VREL_FATAL("Ship sub object indicies incorrect");
      return;
    }
    c.spot_sub_objects[s] = spots[s];
    std::memcpy(&c.spot_positions[s], entry + 4, sizeof(Viewpoint));
  }
  c.free_spots = c.spot_count = static_cast<uint8_t>(count);
  c.ship = ship;
  ship->carrier = static_cast<uint8_t>(index);
  if (index == state.number_carriers) state.number_carriers++;
}

int32_t register_carrier_aircraft(Drone* drone) {
  // A drone that holds a spot from an earlier flight of the mission takes it
  // again.
  if (Carrier* c = spot_of(drone); c && c->parked[drone->carrier_slot] == drone) {
    drone->flags |= DRONE_ON_CARRIER;
    hang_on_deck(*c, drone);
    return 1;
  }
  int32_t index = 0;
  while (index < state.number_carriers && state.carriers[index].free_spots == 0) ++index;
  if (index >= state.number_carriers) return 0;
  Carrier& c = state.carriers[index];
  if (!c.ship) return 0;
  const uint8_t spot = static_cast<uint8_t>(c.free_spots - 1);
  if (c.spot_sub_objects[spot] == NO_SPOT_SUB_OBJECT) {
    VREL_FATAL("Carrier can't count - null index for slot");
    return 0;
  }
  if (!spot_slot(c, spot)) {
    VREL_FATAL("Carrier can't count - sub object index invalid");
    return 0;
  }
  take_spot_on(c, static_cast<uint8_t>(index), drone);
  drone->flags |= DRONE_ON_CARRIER;
  hang_on_deck(c, drone);
  return 1;
}

void drone_take_off_from_carrier(Drone* drone) {
  Carrier* c = spot_of(drone);
  drone->flags &= ~DRONE_ON_CARRIER;
  if (!c) return;
  const Drone* ship = c->ship;
  // Where the deck has carried it (an instance rebuilt since it was hung
  // has no place on the deck to be carried by).
  const bool hung = spot_slot(*c, drone->carrier_slot) && *spot_slot(*c, drone->carrier_slot) == &drone->instance;
  if (hung && drone->instance.relative) maintain_3d_object(&c->ship->instance);
  drone->speed = ship->speed;
  drone->heading = ship->heading;
  drone->pitch = ship->pitch;
  drone->roll = ship->roll;
  if (const Waypoint* w = drone->current_waypoint) {
    const int64_t dx = static_cast<int64_t>(w->x) - drone->viewpoint.x;
    const int64_t dy = static_cast<int64_t>(w->y) - drone->viewpoint.y;
    drone->waypoint_distance = static_cast<int32_t>(isqrt64(static_cast<uint64_t>(dx * dx + dy * dy)));
  }
  get_transformation_matrix(drone->heading, drone->pitch, drone->roll, drone->viewpoint.matrix);
  unhang_from_deck(*c, drone, drone->carrier_slot);
  if (hung && (drone->viewpoint.x != 0 || drone->viewpoint.y != 0)) place_mobile_object(&drone->instance);
}

void drone_land_on_carrier(Drone* drone) {
  Carrier* c = spot_of(drone);
  if (!c) return;
  drone->flags |= DRONE_ON_CARRIER;
  if (c->ship->killed) return;
  get_relative_viewpoint(c->ship->viewpoint, drone->viewpoint, c->spot_positions[drone->carrier_slot]);
  c->parked[drone->carrier_slot] = drone;
  hang_on_deck(*c, drone);
}

int32_t get_carrier_aircraft_landing_point(Drone* drone, Vector3& point) {
  const Carrier* c = spot_of(drone);
  if (!c) return 0;
  const Viewpoint& spot = c->spot_positions[drone->carrier_slot];
  const Viewpoint& ship = c->ship->viewpoint;
  Vector3 offset{};
  mat_mul_transposed_vec3d(ship.matrix, {spot.x, spot.y, spot.z}, offset);
  point = {add_wrapping(ship.x, offset.x), add_wrapping(ship.y, offset.y), add_wrapping(ship.z, offset.z)};
  return 1;
}

Drone* get_drone_carrier(Drone* drone) {
  const Carrier* c = carrier_of(drone);
  return c ? c->ship : nullptr;
}

int32_t get_drone_carrier_speed(Drone* drone) {
  const Drone* ship = get_drone_carrier(drone);
  return ship ? ship->speed : 0;
}

BinaryAngle get_drone_carrier_heading(Drone* drone) {
  const Drone* ship = get_drone_carrier(drone);
  return ship ? ship->heading : 0;
}

int32_t get_drone_carrier_deck_level(Drone* drone) {
  const Drone* ship = get_drone_carrier(drone);
  return ship ? deck_height(ship->instance) : 0;
}

int32_t drone_has_landed(Drone* drone, Object3dInstance* instance, const Vector3& point) {
  if (!instance || instance->owner_kind != INSTANCE_OWNER_DRONE) return 0;
  const Drone* ship = static_cast<const Drone*>(instance->owner);
  const Carrier* c = carrier_of(ship);
  if (!c || c->ship != ship) return 0;
  const int32_t deck = deck_height(*instance);
  const int32_t height =
      drone == user_drone ? subtract_wrapping(drone->viewpoint.z, USER_DECK_HEIGHT) : drone->viewpoint.z;
  return deck > height && deck > point.z ? 0 : 1;
}

void set_up_user_on_carrier() {
  Drone* user = user_drone;
  Carrier* c = user ? spot_of(user) : nullptr;
  if (!c) return;
  // Hung on the deck before it was the player's, and rebuilt since.
  unhang_from_deck(*c, user, user->carrier_slot);
  if (game_mode != GAME_MODE_COOPERATIVE && c->ship->instance.object_number == LHA_OBJECT &&
      USER_CARRIER_SPOT < c->spot_count && spot_slot(*c, USER_CARRIER_SPOT) && user->carrier_slot != USER_CARRIER_SPOT) {
    if (Drone* other = c->parked[USER_CARRIER_SPOT]; other && other != user) {
      swap_drone_carrier_slots(user, other);
    } else {
      leave_spot(user);
      user->carrier_slot = USER_CARRIER_SPOT;
      c->parked[USER_CARRIER_SPOT] = user;
    }
  }
  model_rel_vp = c->spot_positions[user->carrier_slot];
  model_rel_vp_instance = &c->ship->instance;
  user->instance.relative = &model_rel_vp;
  drone_take_off_from_carrier(user);
  user->flags |= DRONE_ON_CARRIER;
  vrel_landed = 1;
  const Viewpoint& p = user->viewpoint;
  position_vrel_object(p.x, p.y, p.z);
  reposition_model(p.x, p.y, p.z);
}

int32_t place_user_on_carrier(Object3dInstance* instance) {
  Drone* user = user_drone;
  if (!user || !instance || instance->owner_kind != INSTANCE_OWNER_DRONE) return 0;
  Drone* ship = static_cast<Drone*>(instance->owner);
  Carrier* c = carrier_of(ship);
  if (!c || c->ship != ship) return 0;
  const uint8_t carrier = ship->carrier;
  const uint8_t spot = get_nearest_available_landing_index(user, instance);
  // A spot kept from another ship would name this ship's spot of that number.
  if (user->carrier != carrier) leave_spot(user);
  if (spot == NO_SLOT) {
    user->carrier = carrier;
  } else if (user->carrier == carrier && user->carrier_slot == spot) {
    swap_drone_carrier_slots(user, user);
  } else if (!c->parked[spot]) {
    leave_spot(user);
    user->carrier = carrier;
    user->carrier_slot = spot;
    c->parked[spot] = user;
  } else {
    Drone* other = c->parked[spot];
    if (user->carrier_slot == NO_SLOT && !take_spot_on(*c, carrier, user)) {
      // No spot of its own to give the other aircraft: the player stands
      // on the deck without one.
      user->carrier = carrier;
    } else {
      swap_drone_carrier_slots(user, other);
    }
  }
  get_relative_viewpoint(ship->viewpoint, user->viewpoint, model_rel_vp);
  model_rel_vp.z = deck_height(*instance);
  model_rel_vp_instance = instance;
  user->instance.relative = &model_rel_vp;
  user->flags |= DRONE_ON_CARRIER;
  return 1;
}

uint8_t get_nearest_available_landing_index(Drone* drone, Object3dInstance* instance) {
  if (!instance || instance->owner_kind != INSTANCE_OWNER_DRONE) {
    VREL_FATAL("Trying to get landing point for non-drone");
    return NO_SLOT;
  }
  const Drone* ship = static_cast<const Drone*>(instance->owner);
  Carrier* c = carrier_of(ship);
  if (!c || c->ship != ship) {
    VREL_FATAL("Trying to get landing point for non-carrier");
    return NO_SLOT;
  }
  Vector3 here{};
  get_relative_offset(ship->viewpoint, drone->viewpoint, here);
  uint8_t nearest = NO_SLOT;
  int32_t best = 0;
  for (uint8_t s = 0; s < c->spot_count; ++s) {
    Object3dInstance** slot = spot_slot(*c, s);
    if (!slot || *slot) continue;
    const Viewpoint& p = c->spot_positions[s];
    const int32_t range = get_approx_3d_range(subtract_wrapping(p.x, here.x), subtract_wrapping(p.y, here.y),
                                              subtract_wrapping(p.z, here.z));
    if (nearest == NO_SLOT || range < best) nearest = s, best = range;
  }
  return nearest;
}

void swap_drone_carrier_slots(Drone* a, Drone* b) {
  Carrier* ca = spot_of(a);
  Carrier* cb = spot_of(b);
  if (ca) unhang_from_deck(*ca, a, a->carrier_slot);
  if (cb) unhang_from_deck(*cb, b, b->carrier_slot);
  std::swap(a->carrier, b->carrier);
  std::swap(a->carrier_slot, b->carrier_slot);
  for (Drone* d : {a, b}) {
    Carrier* c = spot_of(d);
    if (!c) continue;
    c->parked[d->carrier_slot] = d;
    d->instance.relative = &c->spot_positions[d->carrier_slot];
    if (d->flags & DRONE_ON_CARRIER) hang_on_deck(*c, d);
    maintain_3d_object(&c->ship->instance);
  }
}

void get_relative_offset(const Viewpoint& reference, const Viewpoint& viewpoint, Vector3& out) {
  const int64_t dx = static_cast<int64_t>(viewpoint.x) - reference.x;
  const int64_t dy = static_cast<int64_t>(viewpoint.y) - reference.y;
  const int64_t dz = static_cast<int64_t>(viewpoint.z) - reference.z;
  const auto& m = reference.matrix.m;
  out = {round_dot(dx, m[0][0], dy, m[0][1], dz, m[0][2]), round_dot(dx, m[1][0], dy, m[1][1], dz, m[1][2]),
         round_dot(dx, m[2][0], dy, m[2][1], dz, m[2][2])};
}

void get_relative_viewpoint(const Viewpoint& reference, const Viewpoint& viewpoint, Viewpoint& out) {
  Vector3 offset{};
  get_relative_offset(reference, viewpoint, offset);
  out.x = offset.x;
  out.y = offset.y;
  out.z = offset.z;
  get_transformation_matrix(get_heading(viewpoint.matrix) - get_heading(reference.matrix), 0, 0, out.matrix);
}

void release_carrier_instance(Drone* drone) {
  for (int32_t i = 0; i < state.number_carriers; ++i) {
    Carrier& c = state.carriers[i];
    if (!c.ship) continue;
    for (uint8_t s = 0; s < c.spot_count; ++s) {
      if (c.ship == drone) {
        if (Object3dInstance** slot = spot_slot(c, s); slot && *slot && (*slot)->owner_kind == INSTANCE_OWNER_DRONE)
          *slot = nullptr;
      } else if (c.parked[s] == drone) {
        unhang_from_deck(c, drone, s);
        c.parked[s] = nullptr;
      }
    }
    if (c.ship == drone) c.ship = nullptr;
  }
}

}  // namespace vrel
