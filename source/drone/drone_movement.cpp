/*
 * Puts each drone at the start of its route and then drives the ground vehicles and trains along
 * it, handing aircraft, ships and soldiers to their own update functions. initialise_drones must
 * come first, as it resolves the waypoint each later step relies on. After that update_drones
 * takes one step per call: waypoint_distance runs down by the speed, and when a step would use it
 * up the drone is set on the waypoint, turned to the next and given the rest of the step on the
 * new leg. Members either keep formation beside their leader or follow its waypoints in column,
 * and check_movement_type switches between the two through DRONE_FOLLOW_PARENTS_WAYPOINTS.
 */
#include "source/drone/drone_movement.h"

#include <algorithm>

#include "library/3dvisual/features.h"
#include "library/3dvisual/fragments.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/maths/angles.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"
#include "source/drone/carriers.h"
#include "source/drone/drone_steering.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/formation_table.h"
#include "source/drone/soldiers.h"
#include "source/game_state.h"
#include "source/time_of_day.h"

namespace vrel {

namespace {

constexpr const char* TOO_FEW_WAYPOINTS =
    "OK, now then, all drones must have two, (thats 2, II) waypoints each, otherwise they will lose they're way "
    "won't they? So be a good girl and give that nice drone another waypoint.";

// A drone of one of these tasks has no route to run: it starts at speed 0, is marked started at
// once and update_drones passes its whole task over.
bool is_fixed_task(const Task* task) {
  const int32_t type = task ? task->type : TASK_UNKNOWN;
  return type == TASK_ARTILLERY_FIXED_POINT || type == TASK_ARTILLERY_RECON || type == TASK_ARTILLERY_LINE_OF_SIGHT ||
         type == TASK_FORTIFICATIONS;
}
// A drone without a task reads as TASK_UNKNOWN, so callers can compare types without a null test.
int32_t task_type_of(const Drone* drone) { return drone->task ? drone->task->type : TASK_UNKNOWN; }
bool has_battle_cell(const Drone* drone) { return drone->task && drone->task->battle_cell != 0; }

// Saturates instead of wrapping, so an oversized product ends at the limit with its sign intact.
int32_t clamp_to_int(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

// A length times a 1.31 fraction, rounded; lengths of a whole theatre and
// more stay exact in 64 bits.
int32_t scale_by(int64_t length, int32_t fraction) { return round_fixed_product(length * fraction); }

// A rate per second over this step.
int32_t per_step(int64_t rate) { return round_fixed_product(rate * delta_time); }

// The root is capped at INT32_MAX because the diagonal of two long sides can be longer than a
// 32-bit value holds. Sides of 3 and 4 give 5.
int32_t exact_2d_distance(int64_t dx, int64_t dy) {
  return static_cast<int32_t>(std::min<uint64_t>(isqrt64(static_cast<uint64_t>(dx * dx + dy * dy)), INT32_MAX));
}
// Both coordinates are widened before the subtraction, so points at opposite ends of the range do
// not overflow.
int32_t distance_to(const Drone* drone, int32_t x, int32_t y) {
  return exact_2d_distance(static_cast<int64_t>(x) - drone->viewpoint.x, static_cast<int64_t>(y) - drone->viewpoint.y);
}
// The x difference goes first, so a heading of 0 points along +y and a quarter turn along +x.
// set_velocity depends on this when it takes the sine for x and the cosine for y.
BinaryAngle heading_to(int32_t from_x, int32_t from_y, int32_t to_x, int32_t to_y) {
  return iarctan360f(subtract_wrapping(to_x, from_x), subtract_wrapping(to_y, from_y));
}

// A formation offset turned into the world by a heading: dx to the right of
// it, dy ahead.
Vector3 turned_offset(BinaryAngle heading, const FormationMember& entry) {
  // At heading 0 the offset comes out as dx, dy unchanged. At a quarter turn the sine is 1 and the
  // cosine 0, which gives dy, -dx: a member with dx 0 and dy -100 lands at x -100, behind a leader
  // facing +x. The height offset is not turned.
  const int32_t s = get_sine(heading), c = get_cosine(heading);
  return {clamp_to_int(static_cast<int64_t>(scale_by(entry.dx, c)) + scale_by(entry.dy, s)),
          clamp_to_int(static_cast<int64_t>(scale_by(entry.dy, c)) - scale_by(entry.dx, s)), entry.dz};
}
Vector3 offset_point(int32_t x, int32_t y, int32_t z, BinaryAngle heading, const FormationMember& entry) {
  const Vector3 o = turned_offset(heading, entry);
  return {add_wrapping(x, o.x), add_wrapping(y, o.y), add_wrapping(z, o.z)};
}

// Null for an unknown formation or an entry outside it. start_members then uses a zero offset,
// while the later movement code leaves the member where it is.
const FormationMember* formation_entry(const Drone* drone, int32_t entry) {
  const Formation* layout = get_formation(drone->formation);
  if (!layout || entry < 0 || entry >= layout->member_count) return nullptr;
  return &layout->members[entry];
}
// The count includes the leader, who is entry 0. Walks over the members start at this count minus
// 1 and step down, so the head of the list takes the last entry of the layout.
int32_t formation_count(const Drone* drone) {
  const Formation* layout = get_formation(drone->formation);
  return layout ? layout->member_count : 1;
}

// Has to follow a change of heading, pitch or roll, since the matrix is not derived from them
// anywhere else in the movement step.
void build_attitude(Drone* drone) {
  get_transformation_matrix(drone->heading, drone->pitch, drone->roll, drone->viewpoint.matrix);
}
// Reads the heading and pitch, so set those first. The horizontal part carries the full speed even
// on a slope, which matches waypoint_distance: that is a flat distance and runs down by the same
// speed.
void set_velocity(Drone* drone, int32_t speed) {
  drone->velocity = {scale_by(speed, get_sine(drone->heading)), scale_by(speed, get_cosine(drone->heading)),
                     scale_by(speed, get_sine(drone->pitch))};
}

// Ground vehicles and trains ride on the ground, over hills and hollows the
// straight legs between waypoints would cut through.
bool rides_on_ground(const Drone* drone) {
  const int32_t c = drone->drone_class;
  return c == DRONE_CLASS_TRACKED || c == DRONE_CLASS_WHEELED || c == DRONE_CLASS_TRAIN;
}
// Writes the height straight into the viewpoint for the x and y already there, so the drone must
// be moved sideways first.
void settle_on_ground(Drone* drone) {
  if (!rides_on_ground(drone)) return;
  drone->viewpoint.z = get_terrain_elevation(drone->viewpoint.x, drone->viewpoint.y);
}

// Moved in the registry whether or not the instance is listed yet: taken
// out where it stands and left out; `place_drone` lists it.
void put_drone_at(Drone* drone, int32_t x, int32_t y, int32_t z) {
  remove_mobile_object(&drone->instance);
  drone->viewpoint.x = x;
  drone->viewpoint.y = y;
  drone->viewpoint.z = z;
}
void place_drone(Drone* drone) {
  remove_mobile_object(&drone->instance);
  place_mobile_object(&drone->instance);
}
// For a drone that rides on the ground dz does not last: the second placement replaces the height
// with that of the terrain under the new point.
void move_drone_by(Drone* drone, int32_t dx, int32_t dy, int32_t dz) {
  move_mobile_object(&drone->instance, dx, dy, dz);
  if (rides_on_ground(drone)) {
    const Viewpoint& p = drone->viewpoint;
    set_mobile_object(&drone->instance, p.x, p.y, get_terrain_elevation(p.x, p.y));
  }
}

// Steps a copy of the shared seed, so giving a drone its own seed does not advance the shared
// stream.
void draw_seed(Drone* drone) {
  uint32_t state = random_number_seed;
  step_private_random_stream(state);
  drone->seed = static_cast<int32_t>(state);
}

bool is_live(const Drone* drone) { return !drone->killed; }

// Goes by the lead place in the user's task and not by user_drone, which initialise_drones may
// have cleared by the time this is asked.
bool is_players_helicopter(const Drone* drone) {
  return drone && drone->task && drone->task == get_user_task() && drone == drone->task->first_drone;
}

// ---------------------------------------------------------------- start

bool at_sea(const Waypoint* w) { return w && w->z == 0 && get_surface_type(w->x, w->y) == SURFACE_OCEAN; }

// A helicopter that starts at sea and gets a carrier place is put on the waypoint itself and skips
// the heading and formation work. If it gets none, or starts on land, it takes the ordinary start
// below.
void set_drone_start_position(Drone* drone) {
  Waypoint* start = drone->current_waypoint;
  if (drone->drone_class == DRONE_CLASS_HELICOPTER) {
    if (at_sea(start) && register_carrier_aircraft(drone)) {
      put_drone_at(drone, start->x, start->y, start->z);
      return;
    }
    // A route that ends at sea also registers the helicopter with a carrier, but here it goes on
    // to the ordinary start.
    if (at_sea(get_last_waypoint(start)) && register_carrier_aircraft(drone)) drone_take_off_from_carrier(drone);
  }
  if (!start->next) {
    VREL_FATAL("%s", TOO_FEW_WAYPOINTS);
    return;
  }
  drone->heading = heading_to(start->x, start->y, start->next->x, start->next->y);
  // A leader with members stands at entry 0 of its layout, which need not be the waypoint itself.
  // A drone without members stands exactly on the waypoint.
  const FormationMember* leader = drone->members ? formation_entry(drone, 0) : nullptr;
  if (leader) {
    const Vector3 p = offset_point(start->x, start->y, start->z, drone->heading, *leader);
    put_drone_at(drone, p.x, p.y, p.z);
  } else {
    put_drone_at(drone, start->x, start->y, start->z);
  }
}

// Needs the position and heading from set_drone_start_position. It moves current_waypoint on by
// one, so a caller that still wants the start must keep it beforehand.
void setup_drone_direction_data(Drone* drone) {
  Waypoint* start = drone->current_waypoint;
  drone->pitch = 0;
  drone->roll = 0;
  drone->speed = is_fixed_task(drone->task) ? 0 : start->speed;
  const bool aircraft = drone->drone_class == DRONE_CLASS_HELICOPTER || drone->drone_class == DRONE_CLASS_FIXED_WING;
  const int32_t ground = get_terrain_elevation(drone->viewpoint.x, drone->viewpoint.y);
  // Aircraft are only lifted when they would be below the terrain; everything else is set to
  // ground height whatever its waypoint says.
  if (!aircraft || drone->viewpoint.z < ground) drone->viewpoint.z = ground;
  // update_drones holds the drone, unless it is a soldier, until the game clock reaches this
  // value.
  drone->start_time = start->delay;
  if (!start->next) {
    VREL_FATAL("%s", TOO_FEW_WAYPOINTS);
    return;
  }
  drone->current_waypoint = start->next;
  drone->waypoint_distance = distance_to(drone, drone->current_waypoint->x, drone->current_waypoint->y);
  drone->velocity = {scale_by(drone->speed, get_sine(drone->heading)), scale_by(drone->speed, get_cosine(drone->heading)),
                     0};
  get_transformation_matrix(drone->heading, 0, 0, drone->viewpoint.matrix);
  if (drone->drone_class == DRONE_CLASS_HELICOPTER) {
    // A helicopter at height 0 or on a deck starts at rest. One in the air keeps its route speed
    // in speed_change_base, because start_drone clears speed itself afterwards.
    if (drone->viewpoint.z != 0 && !(drone->flags & DRONE_ON_CARRIER))
      drone->speed_change_base = drone->speed;
    else
      drone->speed = 0;
  }
}

// Each member in its place about the leader at the start waypoint, facing
// its own place about the leader's next one.
void start_members(Drone* drone, const Waypoint* start) {
  // Steps down once per member, living or not, so that each keeps its own entry of the layout.
  int32_t entry = formation_count(drone) - 1;
  for (Drone* m = drone->members; m; m = m->next, --entry) {
    m->instance.flags &= ~INSTANCE_DESTROYED;
    m->killed = 0;
    m->pitch = 0;
    m->roll = 0;
    const FormationMember* offset = formation_entry(drone, entry);
    const FormationMember none{};
    const FormationMember& e = offset ? *offset : none;
    const Vector3 p = offset_point(start->x, start->y, start->z, drone->heading, e);
    put_drone_at(m, p.x, p.y, p.z);
    settle_on_ground(m);
    const Waypoint* goal = drone->current_waypoint;
    // Start and goal carry the same offset turned by the same heading, so the member faces
    // parallel to the line between the two waypoints instead of converging on the leader's.
    const Vector3 q = offset_point(goal->x, goal->y, goal->z, drone->heading, e);
    m->heading = heading_to(p.x, p.y, q.x, q.y);
    m->velocity = {scale_by(drone->speed, get_sine(m->heading)), scale_by(drone->speed, get_cosine(m->heading)), 0};
    build_attitude(m);
    // A member on board something is given a position but stays out of the registry.
    if (!(m->flags & DRONE_ON_BOARD)) place_drone(m);
    // Artillery members get a waypoint of their own, the second of the leader's route; other
    // members get one only when a column forms.
    if (m->drone_class == DRONE_CLASS_ARTILLERY && drone->first_waypoint)
      m->current_waypoint = drone->first_waypoint->next;
    draw_seed(m);
    // A soldier knows his place in the team, and a gun's crew dies at its post.
    if (HumanData* h = m->human_data) {
      // The old slot bits are cleared first, so starting the same soldier again cannot mix two
      // slot numbers.
      h->flags = (h->flags & ~(HUMAN_SLOT_MASK | HUMAN_GUN_CREW)) | (static_cast<uint32_t>(entry) & HUMAN_SLOT_MASK);
      if (drone->drone_class == DRONE_CLASS_ARTILLERY) h->flags |= HUMAN_GUN_CREW;
    }
  }
}

void start_drone(Drone* drone) {
  drone->instance.flags &= ~INSTANCE_DESTROYED;
  drone->killed = 0;
  // Kept here because setup_drone_direction_data moves current_waypoint on, and start_members has
  // to lay the formation out around the start.
  Waypoint* start = drone->current_waypoint;
  set_drone_start_position(drone);
  setup_drone_direction_data(drone);
  if (!(drone->flags & DRONE_ON_CARRIER)) {
    if (drone->first_waypoint->type == WAYPOINT_SOLDIERS_DEPLOY) set_human_deploy(drone);
    // The player's helicopter is listed by the flight model once it is
    // built; listed here as well it would stand in its own way.
    if (!(drone->flags & DRONE_ON_BOARD) && !is_players_helicopter(drone)) place_drone(drone);
  }
  // A tank formation whose first waypoint is its target is aimed back at that waypoint and loses
  // DRONE_ADVANCE, so in a battle cell update_drones does not move it until the flag for advance
  // or retreat is set.
  if (task_type_of(drone) == TASK_TANK_FORMATION && drone->first_waypoint->type == WAYPOINT_TARGET) {
    drone->current_waypoint = drone->first_waypoint;
    drone->waypoint_distance = distance_to(drone, drone->first_waypoint->x, drone->first_waypoint->y);
    drone->flags &= ~DRONE_ADVANCE;
  }
  draw_seed(drone);
  if (drone->formation) start_members(drone, start);
  // Comes after start_members, since forming a column measures each member's distance and heading
  // from where it stands.
  check_movement_type(drone);
  const bool fixed = is_fixed_task(drone->task);
  // Visits the leader, then its member list. Speeds are cleared and DRONE_STARTED is dropped so
  // that the first update sets them through set_drone_starting_speed; fixed tasks are marked
  // started instead.
  for (Drone* d = drone; d; d = d == drone ? drone->members : d->next) {
    d->speed = 0;
    d->flags = fixed ? d->flags | DRONE_STARTED : d->flags & ~DRONE_STARTED;
  }
  // Done last, so a drone that is to be a wreck from the outset breaks up at its starting place.
  if (drone->flags & DRONE_EXPLODE_ON_LOAD) {
    maintain_3d_object(&drone->instance);
    kill_drone(drone);
    fragment_3d_object(&drone->instance);
  }
}

// The player's helicopter starts where the flight puts it (from a deck it
// takes its spot there), and like every drone it is bound for the waypoint
// after its start: the flight models face that one, not the point under
// them. A route of one waypoint leaves it bound for the start.
void start_players_helicopter(Drone* drone) {
  Waypoint* start = drone->current_waypoint;
  drone->instance.flags &= ~INSTANCE_DESTROYED;
  drone->killed = 0;
  if (drone->drone_class == DRONE_CLASS_HELICOPTER && at_sea(start)) register_carrier_aircraft(drone);
  drone->start_time = start->delay;
  if (Waypoint* next = start->next) {
    drone->heading = heading_to(start->x, start->y, next->x, next->y);
    drone->current_waypoint = next;
    // Measured from the start waypoint and not from the viewpoint, which this function does not
    // set.
    drone->waypoint_distance =
        exact_2d_distance(static_cast<int64_t>(next->x) - start->x, static_cast<int64_t>(next->y) - start->y);
  }
  draw_seed(drone);
}

// ---------------------------------------------------------------- ground

void move_ground_drone(Drone* x) {
  // The countdown uses speed and the move uses velocity, so the two must describe the same motion
  // or the drone reaches its waypoint too early or too late.
  x->waypoint_distance -= per_step(x->speed);
  move_drone_by(x, per_step(x->velocity.x), per_step(x->velocity.y), per_step(x->velocity.z));
}

// Each living member moves by its own velocity, with no look at waypoints; its place is corrected
// when the leader passes one.
void move_ground_simple_drones(Drone* d) {
  for (Drone* m = d->members; m; m = m->next) {
    if (!is_live(m)) continue;
    m->waypoint_distance -= per_step(m->speed);
    move_drone_by(m, per_step(m->velocity.x), per_step(m->velocity.y), per_step(m->velocity.z));
  }
}

// The speed times the share of a distance in the leader's distance; a
// leader already at its waypoint leaves the share whole.
int32_t share_of_speed(int32_t speed, int32_t distance, int32_t leader_distance) {
  // Lets a member finish its leg together with the leader: at speed 50, with 900 to go against the
  // leader's 1000, it gets 45. The product is taken in 64 bits before the division.
  if (leader_distance <= 0) return speed;
  return clamp_to_int(static_cast<int64_t>(speed) * distance / leader_distance);
}

}  // namespace

// ---------------------------------------------------------------- public

void initialise_drones() {
  trace_startup_step("initialise_drones");
  // The first pass gives each drone with a route its current waypoint, and only then does the
  // second start them. start_waypoint counts from 0, so 0 means the first waypoint, and a number
  // past the end of the route is fatal.
  for (Task* t = get_first_task(); t; t = t->next) {
    for (Drone* d = t->first_drone; d; d = d->next) {
      // Only the program's own drones come without a route (every mission's
      // has two waypoints at least): they stand where they were put.
      if (!d->first_waypoint) continue;
      Waypoint* w = d->first_waypoint;
      for (int32_t n = 0; w && n < d->start_waypoint; ++n) w = w->next;
      if (!w) {
        VREL_FATAL("Drone does not have enough waypoints for start waypoint number");
        return;
      }
      d->current_waypoint = w;
    }
  }
  // The player's helicopter is chosen again once the drones stand ready;
  // only the lead of the player's own task may stand for it till then.
  if (!is_players_helicopter(user_drone)) user_drone = nullptr;
  for (Task* t = get_first_task(); t; t = t->next)
    for (Drone* d = t->first_drone; d; d = d->next) {
      if (!d->first_waypoint) continue;
      if (is_players_helicopter(d)) {
        start_players_helicopter(d);
        continue;
      }
      start_drone(d);
    }
  // The decks' aircraft where their ships now start.
  for (int32_t i = 0; i < aircraft_carriers.number_carriers; ++i)
    if (Drone* ship = aircraft_carriers.carriers[i].ship) maintain_3d_object(&ship->instance);
}

void update_drones() {
  trace_startup_step("update_drones");
  for (Task* t = get_first_task(); t; t = t->next) {
    if (is_fixed_task(t)) continue;
    for (Drone* d = t->first_drone; d; d = d->next) {
      const bool soldier = d->drone_class == DRONE_CLASS_SOLDIER;
      // Soldiers are handed to update_human even when destroyed or before their start time; the
      // others are held back here.
      if (!soldier && ((d->instance.flags & INSTANCE_DESTROYED) || game_clock_time < d->start_time)) continue;
      // The user's drone and drones with a connection number are not moved by this loop.
      if (d == user_drone || d->connection_number != NO_CONNECTION) continue;
      // True on the first update after the start, once any start delay is over.
      if (!(d->flags & DRONE_STARTED)) {
        set_drone_starting_speed(d);
        if (t->type == TASK_TANK_FORMATION) {
          // A tank formation shares one velocity and so moves as a rigid block, while the members
          // of other ground groups below drive along their own headings.
          set_velocity(d, d->speed);
          for (Drone* m = d->members; m; m = m->next) m->velocity = d->velocity;
        } else if (rides_on_ground(d)) {
          // A route begun at a standing start would otherwise run its first
          // leg down without moving, then jump to the leg's end.
          set_velocity(d, d->speed);
          for (Drone* m = d->members; m; m = m->next) set_velocity(m, d->speed);
        }
      }
      switch (d->drone_class) {
        case DRONE_CLASS_UNDEFINED:
          VREL_FATAL("Drone has not had its class defined");
          return;
        case DRONE_CLASS_HELICOPTER:
        case DRONE_CLASS_FIXED_WING:
          update_air_drone(d);
          break;
        case DRONE_CLASS_TRACKED:
        case DRONE_CLASS_WHEELED:
          // Inside a battle cell a vehicle moves only while it is advancing or retreating;
          // reaching the target waypoint clears both flags and stops it here.
          if (!t->battle_cell || (d->flags & (DRONE_ADVANCE | DRONE_RETREAT))) update_ground_drone(d);
          break;
        case DRONE_CLASS_ARTILLERY:
        case DRONE_CLASS_STATIC:
          break;
        case DRONE_CLASS_SHIP:
          update_water_drone(d);
          // The aircraft on its deck go where the ship goes.
          if (d->carrier != NO_CARRIER) maintain_3d_object(&d->instance);
          break;
        case DRONE_CLASS_TRAIN:
          update_train(d);
          break;
        case DRONE_CLASS_SOLDIER:
          update_human(d);
          break;
        default:
          VREL_FATAL("Drone has illegal class");
          return;
      }
    }
  }
}

void set_drone_starting_speed(Drone* drone) {
  drone->flags |= DRONE_STARTED;
  const Waypoint* current = drone->current_waypoint;
  if (drone->drone_class != DRONE_CLASS_HELICOPTER) {
    // A waypoint's speed applies to the leg that leads to it, so the waypoint ahead is the one to
    // read.
    drone->speed = current ? current->speed : 0;
    for (Drone* m = drone->members; m; m = m->next) {
      m->speed = drone->speed;
      m->flags |= DRONE_STARTED;
    }
  } else if (drone->viewpoint.z != 0 && !(drone->flags & DRONE_ON_CARRIER)) {
    // A helicopter takes the speed of the waypoint it has just left, as current_waypoint is
    // already one further on.
    drone->speed = current && current->previous ? current->previous->speed : 0;
  } else {
    drone->speed = 0;
  }
}

// Covers the leader and its members. Only a value of exactly 1 marks them started; any other lets
// the next update give them a starting speed again.
void set_drone_zero_speed(Drone* drone, int32_t started) {
  for (Drone* d = drone; d; d = d == drone ? drone->members : d->next) {
    d->speed = 0;
    d->flags = started == 1 ? d->flags | DRONE_STARTED : d->flags & ~DRONE_STARTED;
  }
}

void update_ground_drone(Drone* drone) {
  if (drone->flags & DRONE_FOLLOW_PARENTS_WAYPOINTS) {
    update_ground_drone_movement(drone, drone, 0);
    // A leader that has just left the column has put its members in their
    // places already.
    if (!(drone->flags & DRONE_FOLLOW_PARENTS_WAYPOINTS)) return;
    // In column each member runs down its own distance to its own waypoint, so no call here may
    // move the members as a group as well.
    for (Drone* m = drone->members; m; m = m->next) update_ground_drone_movement(m, drone, 0);
  } else {
    update_ground_drone_movement(drone, drone, 1);
  }
}

void update_train(Drone* drone) {
  if (drone->killed) return;
  update_ground_drone_movement(drone, drone, 0);
  // The car behind the locomotive is the last member pushed on the list.
  Drone* car = drone->members;
  while (car && car->next) car = car->next;
  // Walks from the end of the list back to its head. A dead car ends the walk, so the cars after
  // it stay where they are.
  for (; car; car = car->previous) {
    if (car->killed) break;
    update_ground_drone_movement(car, drone, 0);
  }
}

// x is the drone that moves and d the leader whose speed sets the step, so a whole column or train
// advances at one pace.
void update_ground_drone_movement(Drone* x, Drone* d, int32_t with_members) {
  if (x->killed) return;
  if (d->speed == 0) {
    x->speed = 0;
    return;
  }
  const int32_t step = per_step(d->speed);
  // A step equal to the remaining distance already counts as passing the waypoint, so the distance
  // never settles at exactly 0 on this path.
  if (step < x->waypoint_distance) {
    move_ground_drone(x);
    if (with_members) move_ground_simple_drones(x);
    return;
  }
  // Saved because passing the waypoint overwrites it, and the members' move still needs the old
  // value.
  const int32_t old_distance = x->waypoint_distance;
  move_ground_drone_past_waypoint(x, step);
  if (with_members) move_simple_drones_past_waypoint(x, step, old_distance);
}

void move_ground_drone_past_waypoint(Drone* x, int32_t step) {
  if (x->killed) return;
  Waypoint* passed = x->current_waypoint;
  if (!passed) {
    x->speed = 0;
    x->waypoint_distance = 0;
    return;
  }
  const int32_t old_distance = x->waypoint_distance;
  set_mobile_object(&x->instance, passed->x, passed->y, passed->z);
  // Arrival at the target inside a battle cell ends the move. Passing 1 keeps the group marked as
  // started, so the next update does not set it off again.
  if (has_battle_cell(x) && passed->type == WAYPOINT_TARGET) {
    x->flags &= ~(DRONE_RETREAT | DRONE_ADVANCE);
    set_drone_zero_speed(x, 1);
    return;
  }
  Waypoint* next = nullptr;
  // A retreat runs the route backwards and does not wait at the waypoints it passes.
  if (x->flags & DRONE_RETREAT) {
    next = passed->previous;
  } else {
    // With a delay of 30 at clock 100 the drone is held until 130; a delay of 0 lets it go on at
    // the next update.
    x->start_time = game_clock_time + passed->delay;
    next = passed->next;
    if (!next && task_type_of(x) == TASK_GROUND_VEHICLE_LOOPING) next = x->first_waypoint;
  }
  const int32_t old_speed = x->speed;
  if (next) {
    x->current_waypoint = next;
    x->speed = next->speed;
    const Viewpoint& p = x->viewpoint;
    x->heading = heading_to(p.x, p.y, next->x, next->y);
    // Level legs skip the angle and get a pitch of exactly 0.
    if (next->z == p.z) {
      x->pitch = 0;
    } else {
      const int32_t range = get_approx_2d_range(subtract_wrapping(next->x, p.x), subtract_wrapping(next->y, p.y));
      x->pitch = iarctan360f(subtract_wrapping(next->z, p.z), range);
    }
    // With 30 left to the waypoint and a step of 50, the remaining 20 are driven along the new
    // leg, so corners cost no time.
    const int64_t left = std::max<int64_t>(static_cast<int64_t>(step) - old_distance, 0);
    move_drone_by(x, scale_by(left, get_sine(x->heading)), scale_by(left, get_cosine(x->heading)),
                  scale_by(left, get_sine(x->pitch)));
    // Measured afresh after that last move, so rounding in the countdown does not build up from
    // leg to leg.
    x->waypoint_distance = distance_to(x, next->x, next->y);
  } else {
    x->speed = 0;
    x->waypoint_distance = 0;
  }
  set_velocity(x, x->speed);
  build_attitude(x);
  if (x->speed != old_speed) {
    for (Drone* m = x->members; m; m = m->next) {
      if (!is_live(m)) continue;
      if (old_speed != 0) {
        // Scales the member's own velocity and so keeps its direction: going from speed 40 to 60
        // turns a component of 10 into 15. From a standstill there is no ratio to use, and the
        // velocity is built from the member's heading instead.
        m->velocity = {clamp_to_int(static_cast<int64_t>(m->velocity.x) * x->speed / old_speed),
                       clamp_to_int(static_cast<int64_t>(m->velocity.y) * x->speed / old_speed),
                       clamp_to_int(static_cast<int64_t>(m->velocity.z) * x->speed / old_speed)};
      } else {
        set_velocity(m, x->speed);
      }
      m->speed = x->speed;
    }
  }
  // Comes last because a switch of formation uses the new waypoint, heading, position and distance
  // set above.
  check_movement_type(x);
}

// Expects the leader to have been moved past its waypoint already, as the members are set around
// its new position and heading.
void move_simple_drones_past_waypoint(Drone* d, int32_t step, int32_t old_distance) {
  int32_t entry = formation_count(d) - 1;
  for (Drone* m = d->members; m; m = m->next, --entry) {
    if (m->killed) continue;
    int32_t distance = m->waypoint_distance;
    const FormationMember* offset = formation_entry(d, entry);
    // When the leader has stopped at the end of its route, the members keep their places and only
    // take over the speed of 0.
    if (d->speed != 0 && offset) {
      const Vector3 p = offset_point(d->viewpoint.x, d->viewpoint.y, d->viewpoint.z, d->heading, *offset);
      set_mobile_object(&m->instance, p.x, p.y, p.z);
      settle_on_ground(m);
      const Vector3 goal = get_drone_drive_to_point(d, d->formation, entry);
      m->heading = heading_to(p.x, p.y, goal.x, goal.y);
      distance = distance_to(m, goal.x, goal.y);
      m->pitch = 0;
      set_velocity(m, share_of_speed(d->speed, distance, d->waypoint_distance));
      if (step > 0) {
        const int64_t left = std::max<int64_t>(static_cast<int64_t>(step) - old_distance, 0);
        const auto part = [&](int32_t v) { return clamp_to_int(static_cast<int64_t>(per_step(v)) * left / step); };
        move_drone_by(m, part(m->velocity.x), part(m->velocity.y), part(m->velocity.z));
      }
      build_attitude(m);
    }
    m->waypoint_distance = distance;
    m->speed = d->speed;
  }
}

// The offset is turned by the leader's present heading. Without a waypoint the point lies about
// the leader itself, and without a matching entry it is the bare waypoint.
Vector3 get_drone_drive_to_point(const Drone* drone, int32_t formation, int32_t entry) {
  const Waypoint* w = drone->current_waypoint;
  const Vector3 base = w ? Vector3{w->x, w->y, w->z}
                         : Vector3{drone->viewpoint.x, drone->viewpoint.y, drone->viewpoint.z};
  const Formation* layout = get_formation(formation);
  if (!layout || entry < 0 || entry >= layout->member_count) return base;
  return offset_point(base.x, base.y, base.z, drone->heading, layout->members[entry]);
}

void check_movement_type(Drone* drone) {
  const Waypoint* current = drone->current_waypoint;
  // A lone drone, or one with no waypoint ahead, cannot lead a column.
  if (!drone->members || !current) {
    drone->flags &= ~DRONE_FOLLOW_PARENTS_WAYPOINTS;
    return;
  }
  const SurfaceType surface = get_surface_type(current->x, current->y);
  bool column = surface == SURFACE_RIVER || surface == SURFACE_ROAD || surface == SURFACE_RAILWAY;
  const Waypoint* previous = current->previous;
  // A height other than 0 at the current waypoint, the next or either of the two before it also
  // calls for a column, so the group closes up before such a stretch and stays closed until it is
  // well past.
  const Waypoint* near[] = {current, current->next, previous, previous ? previous->previous : nullptr};
  for (const Waypoint* w : near)
    column = column || (w && w->z != 0);
  if (column) {
    // Already in column: setting the members up again would overwrite waypoints they are still
    // driving to.
    if (drone->flags & DRONE_FOLLOW_PARENTS_WAYPOINTS) return;
    for (Drone* m = drone->members; m; m = m->next) {
      if (!is_live(m)) continue;
      // Members share the leader's route from here on but keep their own place in it, each heading
      // straight for the current waypoint from where it stands.
      m->current_waypoint = drone->current_waypoint;
      m->first_waypoint = drone->first_waypoint;
      m->speed = drone->speed;
      m->waypoint_distance = distance_to(m, current->x, current->y);
      m->heading = heading_to(m->viewpoint.x, m->viewpoint.y, current->x, current->y);
      m->pitch = 0;
      set_velocity(m, m->speed);
      build_attitude(m);
    }
    drone->flags |= DRONE_FOLLOW_PARENTS_WAYPOINTS;
    return;
  }
  if (!(drone->flags & DRONE_FOLLOW_PARENTS_WAYPOINTS)) return;
  int32_t entry = formation_count(drone) - 1;
  // Leaving the column puts each living member straight back into its place about the leader, at a
  // speed that brings it to its next place as the leader arrives.
  for (Drone* m = drone->members; m; m = m->next, --entry) {
    const FormationMember* offset = formation_entry(drone, entry);
    if (!is_live(m) || !offset) continue;
    const Vector3 p = offset_point(drone->viewpoint.x, drone->viewpoint.y, drone->viewpoint.z, drone->heading, *offset);
    set_mobile_object(&m->instance, p.x, p.y, p.z);
    settle_on_ground(m);
    const Vector3 goal = get_drone_drive_to_point(drone, drone->formation, entry);
    m->heading = heading_to(p.x, p.y, goal.x, goal.y);
    m->pitch = 0;
    set_velocity(m, share_of_speed(drone->speed, distance_to(m, goal.x, goal.y), drone->waypoint_distance));
    m->speed = drone->speed;
    build_attitude(m);
  }
  // update_ground_drone tests this flag right after moving the leader, to avoid moving members
  // that have just been placed.
  drone->flags &= ~DRONE_FOLLOW_PARENTS_WAYPOINTS;
}

}  // namespace vrel
