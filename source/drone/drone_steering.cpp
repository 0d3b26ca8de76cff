/*
 * Steers aircraft and ships through one simulation step: a point to head for is chosen, heading,
 * pitch and speed are eased towards it, and the result becomes a move of the drone's instance. The
 * air and water updates take their handling from the tables by row, call drone_fly_to, and advance
 * the route when it reports an arrival. Within it the climb found feeds both the pitch and the
 * wanted speed, and the velocity is built before the helicopter rules adjust it. Leaving the
 * theatre kills the drone, so callers test for that before touching the route.
 */
#include "source/drone/drone_steering.h"

#include <algorithm>
#include <cstdlib>

#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug_log.h"
#include "library/maths/angles.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"
#include "source/drone/carriers.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/drone_weapons.h"
#include "source/game_state.h"
#include "source/models/flight_model.h"
#include "source/time_of_day.h"
#include "source/warmodel/target_acquisition.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapon_table.h"

namespace vrel {

// Angles are fractions of a full circle of 2^32, so 357913941 is 30 degrees; speeds count 432 to
// the knot, so 86400 is 200 kt. The row comes from the object's header, and the helicopter row is
// also read directly through HELICOPTER_AIR_ROW, so the order of rows must stay in step with both.
const MovementCharacteristics air_drone_characteristics[AIR_DRONE_ROWS] = {
    // transports
    {357913941, 357913941, 596523236, 4320, 151200, 56160, 86400, 129600},
    // attack aircraft
    {477218588, 477218588, 775480206, 6480, 151200, 120960, 129600, 129600},
    // fighters and other fixed-wing
    {596523236, 596523236, 954437177, 12960, 237600, 151200, 151200, 216000},
    // helicopters
    {835132530, 954437177, 954437177, 4320, 86400, -21600, 21600, 64800},
    // none
    {0, 0, 0, 0, 0, 0, 0, 0},
};

// Ships turn through their roll in steer_heading, so a row whose maximum bank is zero could not
// change heading at all.
const MovementCharacteristics water_drone_characteristics[WATER_DRONE_ROWS] = {
    {2386093, 23860929, 0, 0, 4320, 0, 0, 0},      // oil tanker
    {11930465, 23860929, 0, 8, 8640, 0, 0, 0},     // assault carrier
    {5965232, 23860929, 0, 4, 6480, 0, 0, 0},      // submarines and cargo ship
    {23860929, 23860929, 0, 12, 15120, 0, 0, 0},   // frigates
    {11930465, 35791394, 0, 21, 4320, 0, 0, 0},    // barges and small craft
    {47721859, 59652324, 0, 43, 15120, 0, 0, 0},   // patrol and missile boats
    {0, 0, 0, 0, 0, 0, 0, 0},                      // none
};

// Filled only for drone_forces.debug_drone, in whole degrees and feet.
SteeringDebug steering_debug{};

namespace {

// Positions run from 0 to this on both axes: 2^28 units at 256 to the foot, or about 1048576 ft.
constexpr int32_t THEATRE_LIMIT = 0x0FFFFFFF;
constexpr int32_t ROLL_AHEAD_OF_TURN = 23860929;  // 2 degrees
constexpr int32_t LOOK_AHEAD_SECONDS = 4;
constexpr int32_t SLOW_SPEED = 4320;            // 10 kt
constexpr int32_t MINIMUM_CLEARANCE = 10240;    // 40 ft
constexpr int32_t TERRAIN_CLIMB_DISTANCE = 7680;  // 30 ft
constexpr int32_t NEAR_GROUND = 1280;           // 5 ft
constexpr int32_t CEILING = 12800000;           // 50000 ft
constexpr int32_t LOOP_HEIGHT = 768;            // 3 ft
constexpr int32_t LANDING_CLOSE = 25920;        // 101 ft
constexpr int32_t LANDING_APPROACH = 77760;     // 304 ft
constexpr int32_t STEEP_DESCENT = 7680;         // 30 ft
constexpr int32_t CLIMB_OUT_HOLD = 256;
constexpr int32_t ATTACK_SPEED_RANGE = 2027520;  // 1.5 miles
constexpr int32_t FOLLOW_SPEED_LIMIT = 86400;    // 200 kt
constexpr int32_t KNOT = 432;
// Negative is nose down: a helicopter dips its nose to gain speed and raises it to brake.
constexpr int32_t FULL_ACCELERATION_PITCH = -238609294;  // -20 degrees
constexpr int32_t WINGMAN_SPACING = 12800;                // 50 ft
constexpr int32_t WINGMAN_STEP_UP = 6400;                 // 25 ft
constexpr int32_t ATTACK_CLEARANCE = 10240;               // 40 ft
constexpr int32_t RETREAT_HIGH = 128000;                  // 500 ft
constexpr int32_t RETREAT_CLIMB = 64000;

// Takes 64-bit values so that sums and differences can be formed without overflow and cut down
// here. `low` must not exceed `high`, and both must fit in 32 bits.
int32_t clamp_to(int64_t value, int64_t low, int64_t high) {
  return static_cast<int32_t>(std::clamp(value, low, high));
}

// A rate per second over this step; products formed in 64 bits.
int32_t per_step(int64_t rate) { return round_fixed_product(rate * delta_time); }

// The arguments are 64 bits wide so that a position plus a move beyond the 32-bit range is seen as
// outside instead of wrapping back in.
bool outside_theatre(int64_t x, int64_t y) {
  return x < 0 || x > THEATRE_LIMIT || y < 0 || y > THEATRE_LIMIT;
}

Vector3 position_of(const Drone* drone) {
  return {drone->viewpoint.x, drone->viewpoint.y, drone->viewpoint.z};
}

// Read as signed, a difference of two headings is the shorter way round: from 350 to 10 degrees
// gives +20, not -340.
int32_t signed_angle(BinaryAngle angle) { return static_cast<int32_t>(angle); }

bool is_helicopter(const Drone* drone) { return drone->drone_class == DRONE_CLASS_HELICOPTER; }
bool is_ship(const Drone* drone) { return drone->drone_class == DRONE_CLASS_SHIP; }
bool belongs_to_carrier(const Drone* drone) { return drone->carrier != NO_CARRIER; }

int32_t waypoint_speed(const Waypoint* waypoint) { return waypoint ? waypoint->speed : 0; }
// True on the leg that leaves a ground waypoint, which marks a climb-out. On a first leg there is
// no previous waypoint and the answer is false.
bool previous_waypoint_on_ground(const Drone* drone) {
  const Waypoint* current = drone->current_waypoint;
  return current && current->previous && current->previous->z == 0;
}

// The attitude matrix with only the heading.
void level_attitude(Drone* drone) { get_transformation_matrix(drone->heading, 0, 0, drone->viewpoint.matrix); }

// The helicopter row's acceleration, four times as brisk under the arcade
// flight model.
int32_t helicopter_acceleration(int32_t acceleration) {
  return model_id == FLIGHT_MODEL_ARCADE ? acceleration * 4 : acceleration;
}

const char* object_long_name(int32_t object) {
  const Object3dHeader* header = find_3d_object_header(object);
  return header ? header->long_name : "";
}

// Outside an attack the radius is the distance covered in one second, so faster drones begin the
// next leg sooner. At speed 0 it is zero and the drone must be exactly on the point.
int32_t arrival_radius(const Drone* drone) {
  if (drone->flags & DRONE_ATTACKING) return get_weapon_data(drone->weapon_type).maximum_range / 3;
  return drone->speed;
}

// Wanted turn (and roll, heading) of one step; returns the wanted turn.
int32_t steer_heading(Drone* drone, const Vector3& point, int32_t turn_rate, int32_t maximum_bank,
                      int32_t terrain) {
  const int32_t dx = subtract_wrapping(point.x, drone->viewpoint.x);
  const int32_t dy = subtract_wrapping(point.y, drone->viewpoint.y);
  // Directly over the point there is no direction to take, so the present heading is kept.
  const BinaryAngle wanted = dx == 0 && dy == 0 ? drone->heading : iarctan360f(dx, dy);
  const int32_t difference = signed_angle(wanted - drone->heading);
  int32_t wanted_turn = 0;
  if (difference == 0) {
    drone->roll = 0;
  } else if (terrain < drone->viewpoint.z || is_ship(drone)) {
    const int64_t roll = signed_angle(drone->roll);
    // The turn asked for may lead the present bank by 2 degrees at most, so a turn builds up
    // gradually. Banked at 10 degrees with 40 still to turn and a rate of 30, the limit is 12; the
    // roll then grows by twice the gap of 2, or 4 degrees a second.
    const int64_t limit = std::min<int64_t>(std::llabs(roll) + ROLL_AHEAD_OF_TURN, turn_rate);
    wanted_turn = clamp_to(difference, -limit, limit);
    const int64_t rolled = roll + per_step(2 * (static_cast<int64_t>(wanted_turn) - roll));
    const int32_t new_roll = clamp_to(rolled, -static_cast<int64_t>(maximum_bank), maximum_bank);
    drone->roll = static_cast<BinaryAngle>(new_roll);
    // The bank itself is the turn rate: 12 degrees of bank turns the drone 12 degrees a second.
    drone->heading += static_cast<BinaryAngle>(per_step(new_roll));
  } else {
    // An aircraft at or below ground level turns flat, without bank, straight at its turn rate.
    drone->roll = 0;
    wanted_turn = clamp_to(difference, -static_cast<int64_t>(turn_rate), turn_rate);
    drone->heading += static_cast<BinaryAngle>(per_step(wanted_turn));
  }
  if (drone == drone_forces.debug_drone) {
    steering_debug.debug_required_heading = static_cast<int32_t>(wanted / ANGLE_DEGREE);
    steering_debug.debug_adjust_heading = wanted_turn / static_cast<int32_t>(ANGLE_DEGREE);
  }
  return wanted_turn;
}

struct Climb {
  int32_t height;    // to gain (negative: to lose)
  int32_t distance;  // over which it is gained
};

// Look-ahead over sea-level ground (ground objects) or terrain following;
// `killed` when the look-ahead leaves the theatre.
Climb find_climb(Drone* drone, const Vector3& point, int32_t distance, int32_t terrain, bool& killed) {
  const Vector3 here = position_of(drone);
  const Climb to_point{subtract_wrapping(point.z, here.z), distance};
  killed = false;
  // Buildings are looked for only over ground at elevation 0, and only below the tallest object;
  // their heights can then be compared directly with the drone's own. Everywhere else the terrain
  // rule further down applies.
  if (here.z < tallest_object && terrain == 0) {
    // Four seconds of flight along the matrix's forward row: at 200 kt, 86400 * 4 = 345600 units,
    // or 1350 ft. The matrix is still the one from the previous step.
    const int64_t reach = static_cast<int64_t>(drone->speed) * LOOK_AHEAD_SECONDS;
    const int32_t* forward = drone->viewpoint.matrix.m[1];
    const int64_t ax = here.x + static_cast<int64_t>(round_fixed_product(reach * forward[0]));
    const int64_t ay = here.y + static_cast<int64_t>(round_fixed_product(reach * forward[1]));
    const int64_t az = here.z + static_cast<int64_t>(round_fixed_product(reach * forward[2]));
    // Tested before the end point is narrowed to 32 bits and given to the collision test.
    if (outside_theatre(ax, ay)) {
      kill_drone(drone);
      killed = true;
      return {0, 0};
    }
    const Vector3 ahead{static_cast<int32_t>(ax), static_cast<int32_t>(ay),
                        clamp_to(az, INT32_MIN, INT32_MAX)};
    Vector3 hit{};
    const GroundObjectRecord* object = ground_object_line_collision_test(here, ahead, &hit, nullptr);
    const Object3dHeader* header = object ? find_3d_object_header(object->object_number) : nullptr;
    // An object at least as high as the drone asks for a climb to its top over the distance to the
    // hit; a lower one leaves the course to the point unchanged.
    if (header && header->height >= here.z)
      return {header->height - here.z, get_approx_2d_range(hit.x - here.x, hit.y - here.y)};
    return to_point;
  }
  // Half a second's travel, but at least 40 ft: at 30 kt, 6480 is raised to 10240, while at 200 kt
  // it is 43200. At 10 kt or less there is no clearance, which lets a slow drone come down to
  // land.
  const int32_t clearance = drone->speed <= SLOW_SPEED ? 0 : std::max(drone->speed / 2, MINIMUM_CLEARANCE);
  // `velocity` holds the previous step's move, so this samples the ground one step ahead; the
  // higher of the two elevations counts.
  const int32_t ground_ahead =
      std::max(terrain, get_terrain_elevation(add_wrapping(here.x, drone->velocity.x),
                                              add_wrapping(here.y, drone->velocity.y)));
  const int64_t wanted = static_cast<int64_t>(ground_ahead) + clearance;
  // The shortfall is spread over a fixed 30 ft, so the climb steepens with it: 30 ft too low asks
  // for 45 degrees.
  if (terrain != 0 && here.z < wanted)
    return {static_cast<int32_t>(wanted - here.z), TERRAIN_CLIMB_DISTANCE};
  return to_point;
}

// Helicopters ease into a speed change: the first step of a change is held
// to a tenth of the limit, and far from the change's middle the change
// shrinks with the distance to its nearer end.
int32_t shape_helicopter_change(Drone* drone, int32_t wanted, int32_t change, int32_t limit) {
  // With a limit of 4320 and a change from 0 to 43200, the first step gets 432. The full change is
  // allowed from 5400 to 37800; at speed 2700, which is 2700 from the nearer end, it is scaled by
  // 2700 / 5400 to 2160.
  const int32_t shaping = limit / 10;
  if (std::abs(change) <= shaping) return change;
  // A new wanted speed restarts the easing from the speed held now; the same goal keeps its base
  // from step to step.
  if (wanted != drone->speed_change_goal) {
    drone->speed_change_goal = wanted;
    drone->speed_change_base = drone->speed;
  }
  if (drone->speed == drone->speed_change_base) return std::clamp(change, -shaping, shaping);
  const int64_t sum = static_cast<int64_t>(drone->speed_change_base) + wanted;
  // At least 1, since it divides below and the sum can be zero or negative with helicopter speeds.
  const int64_t eighth = std::max<int64_t>(sum / 8, 1);
  const int64_t from_middle = std::llabs(drone->speed - sum / 2);
  if (from_middle <= sum / 4 + eighth) return change;
  const int64_t to_end = std::min(std::llabs(static_cast<int64_t>(drone->speed) - drone->speed_change_base),
                                  std::llabs(static_cast<int64_t>(drone->speed) - drone->speed_change_goal));
  // Never beyond the row's limit: near a change of zero the scale is huge.
  const int64_t eased = std::min(std::llabs(static_cast<int64_t>(change) * to_end / eighth), std::llabs(change));
  // A tenth of the limit is kept as a floor; without it the change would fade to nothing close to
  // either end.
  const int32_t size = static_cast<int32_t>(std::max<int64_t>(eased, shaping));
  return change < 0 ? -size : size;
}

}  // namespace

int32_t drone_fly_to(Drone* drone, const Vector3& point, int32_t pitch_rate, int32_t turn_rate,
                     int32_t maximum_bank, int32_t acceleration, int32_t minimum_speed,
                     int32_t maximum_speed, int32_t radius) {
  const Waypoint* current = drone->current_waypoint;
  // A standing drone with no speed to pick up reports an arrival without moving, which lets the
  // caller go on to the next waypoint or stop it.
  if (drone->speed == 0 && waypoint_speed(current) == 0) return 1;

  const Vector3 here = position_of(drone);
  const int32_t step = per_step(drone->speed);
  const int32_t distance = get_approx_2d_range(subtract_wrapping(point.x, here.x),
                                               subtract_wrapping(point.y, here.y));
  if (drone == drone_forces.debug_drone) steering_debug.debug_distance_to_point = distance / 256;

  // Ships come alongside a waypoint; aircraft at a ground waypoint arrive
  // only once they have set down.
  int32_t arrived = 0;
  // Judged on the position before this step's move. A waypoint at height 0 is one to land on, so
  // being near it is not enough for an aircraft.
  if (distance <= radius) {
    if (!current || current->z != 0 || is_ship(drone)) {
      arrived = 1;
    } else if (here.z == 0) {
      arrived = 1;
      level_attitude(drone);
      drone->pitch = 0;
      drone->roll = 0;
      // At the route's end the stop reports it: a team told twice would
      // board and leave again.
      if (current->next) notify_drone_list(drone, NOTIFY_LANDED);
    }
  }

  // Heading comes first, but the look-ahead in find_climb still uses the matrix and velocity of
  // the last step; both are renewed further down.
  const int32_t terrain = get_terrain_elevation(here.x, here.y);
  const int32_t wanted_turn = steer_heading(drone, point, turn_rate, maximum_bank, terrain);

  Climb climb{0, 0};
  int32_t pitch_change = 0;
  // Ships pass a pitch rate of 0: they skip the climb, stay level and report no height to gain to
  // the speed rule.
  if (pitch_rate != 0) {
    bool killed = false;
    climb = find_climb(drone, point, distance, terrain, killed);
    if (killed) return 0;
  }
  if (climb.height != 0) {
    const BinaryAngle wanted_pitch = iarctan360f(climb.height, climb.distance);
    pitch_change = clamp_to(signed_angle(wanted_pitch - drone->pitch), -static_cast<int64_t>(pitch_rate),
                            pitch_rate);
    drone->pitch += static_cast<BinaryAngle>(per_step(pitch_change));
  } else {
    drone->pitch = 0;
  }
  // calculate_helicopter_pitch is about to overwrite the pitch for display. This copy is put back
  // once the matrix is built, or the next step would steer from the displayed attitude.
  const BinaryAngle steered_pitch = drone->pitch;

  if (static_cast<int64_t>(pitch_change) * 10 > static_cast<int64_t>(pitch_rate) * 8 ||
      static_cast<int64_t>(wanted_turn) * 10 > static_cast<int64_t>(turn_rate) * 8)
    drone->flags |= DRONE_MANOEUVRING;
  else
    drone->flags &= ~DRONE_MANOEUVRING;

  const int32_t wanted_speed = get_drone_required_speed(drone, point, climb.height, distance);
  int32_t speed_change = 0;
  if (wanted_speed != drone->speed) {
    // Within four units the speed is simply set, so it doesn't hover about the wanted value.
    if (std::llabs(static_cast<int64_t>(wanted_speed) - drone->speed) < 4) {
      drone->speed = wanted_speed;
    } else {
      const bool pressing = drone->flags & (DRONE_ATTACKING | DRONE_RETREAT | DRONE_FOLLOW_PLAYER);
      // In ordinary flight six tenths of the acceleration is used: 4320 gives 2592. Attack,
      // retreat and following the player use all of it.
      const int32_t limit = pressing ? acceleration : static_cast<int32_t>(static_cast<int64_t>(acceleration) * 6 / 10);
      speed_change = clamp_to(static_cast<int64_t>(wanted_speed) - drone->speed, -static_cast<int64_t>(limit), limit);
      if (is_helicopter(drone)) speed_change = shape_helicopter_change(drone, wanted_speed, speed_change, limit);
      // A change too small for one step still moves a unit: the speed would
      // otherwise stall short of the wanted speed for good.
      int32_t step_change = per_step(speed_change);
      if (step_change == 0 && speed_change != 0) step_change = speed_change < 0 ? -1 : 1;
      const int64_t speed = static_cast<int64_t>(drone->speed) + step_change;
      // Ships sail on the sea's surface: only aircraft are held slow near the ground.
      const bool near_ground = !is_ship(drone) && static_cast<int64_t>(here.z) - terrain < NEAR_GROUND;
      // Near the ground the lower bound is 0, not the aircraft's minimum speed, so it can roll to
      // a halt, and the upper bound is half the maximum. The inner max keeps the bounds in order
      // for the clamp.
      drone->speed = near_ground ? clamp_to(speed, 0, std::max(maximum_speed / 2, 0))
                                 : clamp_to(speed, minimum_speed, std::max(minimum_speed, maximum_speed));
    }
  }

  // Low fixed-wing aircraft replace the earlier verdict with a range in three dimensions. The
  // tolerance is one step's travel or 5 ft, whichever is larger, so a fast aircraft can't pass
  // over the touchdown point between two steps.
  if (drone->drone_class == DRONE_CLASS_FIXED_WING && static_cast<int64_t>(here.z) - terrain < NEAR_GROUND)
    arrived = get_approx_3d_range(subtract_wrapping(point.x, here.x), subtract_wrapping(point.y, here.y),
                                  subtract_wrapping(point.z, here.z)) < std::max(step, NEAR_GROUND);

  // A move for this step, not a rate per second. Heading 0 points along y, and the horizontal part
  // is not shortened by the pitch.
  drone->velocity = {multiply_fixed(step, get_sine(drone->heading)),
                     multiply_fixed(step, get_cosine(drone->heading)),
                     multiply_fixed(step, get_sine(drone->pitch))};

  // After the velocity, because the bounds rewrite it, and pitch before bounds, because the bounds
  // may level the nose again.
  if (is_helicopter(drone)) {
    calculate_helicopter_pitch(drone, speed_change);
    bound_helicopter_move(drone, climb.height, point);
  }

  // The acceleration pitch is shown but does not steer.
  get_transformation_matrix(drone->heading, drone->pitch, drone->roll, drone->viewpoint.matrix);
  drone->pitch = steered_pitch;

  // Height is held between 0 and the ceiling and the vertical move cut to match. A descent
  // therefore ends on exactly 0, which the landing test above relies on.
  const int64_t z = std::clamp<int64_t>(static_cast<int64_t>(here.z) + drone->velocity.z, 0, CEILING);
  drone->velocity.z = static_cast<int32_t>(z - here.z);
  // Checked before the move is made, so a drone that would leave is killed while still inside.
  if (outside_theatre(static_cast<int64_t>(here.x) + drone->velocity.x,
                      static_cast<int64_t>(here.y) + drone->velocity.y)) {
    kill_drone(drone);
    return 0;
  }
  if (here.z == 0 && drone->velocity.z > 0) notify_drone_list(drone, NOTIFY_TAKE_OFF);
  move_mobile_object(&drone->instance, drone->velocity.x, drone->velocity.y, drone->velocity.z);
  return arrived;
}

// Scales the displayed pitch by the share of full acceleration in use: all of it gives 20 degrees
// nose down, the ordinary six tenths gives 12, and braking raises the nose likewise. The arcade
// factor is in both the change and the divisor, so it cancels out.
void calculate_helicopter_pitch(Drone* drone, int32_t speed_change) {
  const int32_t acceleration = helicopter_acceleration(air_drone_characteristics[HELICOPTER_AIR_ROW].acceleration);
  if (speed_change == 0 || acceleration == 0) {
    drone->pitch = 0;
    return;
  }
  drone->pitch = static_cast<BinaryAngle>(
      static_cast<int32_t>(static_cast<int64_t>(speed_change) * FULL_ACCELERATION_PITCH / acceleration));
}

// Overrides the vertical move, and near a landing the horizontal one, for a helicopter without a
// target that is leaving or approaching a ground waypoint. With a target only the retreat case
// matters, where the nose is held level.
void bound_helicopter_move(Drone* drone, int32_t climb, const Vector3& point) {
  const int64_t dx = static_cast<int64_t>(point.x) - drone->viewpoint.x;
  const int64_t dy = static_cast<int64_t>(point.y) - drone->viewpoint.y;
  const int64_t dz = static_cast<int64_t>(point.z) - drone->viewpoint.z;
  if (drone->target) {
    if (drone->flags & DRONE_RETREAT) drone->pitch = 0;
    return;
  }
  const Waypoint* current = drone->current_waypoint;
  if (previous_waypoint_on_ground(drone)) {
    // Equality means the climb leads up to the point itself and is not a terrain or building
    // correction. The rise is then limited to 15 ft a second and a descent to 5, with the nose
    // level until less than a foot remains.
    if (climb == std::llabs(dz)) {
      drone->velocity.z = clamp_to(dz, -per_step(1280), per_step(3840));
      if (std::llabs(dz) >= CLIMB_OUT_HOLD) drone->pitch = 0;
    }
    return;
  }
  if (!current || current->z > 0) return;
  const int32_t range = get_approx_2d_range(clamp_to(dx, INT32_MIN, INT32_MAX), clamp_to(dy, INT32_MIN, INT32_MAX));
  // The last 101 ft: down at 5 ft a second while more than 30 ft from the point's height, then at
  // 2.5 to touch down gently.
  if (range < LANDING_CLOSE) {
    const bool steep = std::llabs(dz) > STEEP_DESCENT;
    drone->velocity.z = steep ? clamp_to(dz, -per_step(1280), per_step(3840))
                              : clamp_to(dz, -per_step(640), per_step(1920));
    // The horizontal move never exceeds what is left on each axis, so the helicopter doesn't slide
    // past the spot.
    drone->velocity.x = clamp_to(drone->velocity.x, -std::llabs(dx), std::llabs(dx));
    drone->velocity.y = clamp_to(drone->velocity.y, -std::llabs(dy), std::llabs(dy));
  } else if (range > LANDING_APPROACH && climb == dz) {
    // Beyond 304 ft the helicopter keeps its height and leaves the descent for later. A terrain or
    // building climb differs from dz and is let through.
    drone->velocity.z = 0;
  }
}

// The first rule that applies wins: following the player, then a close attack, then the route with
// its take-off and landing cases.
int32_t get_drone_required_speed(Drone* drone, const Vector3& point, int32_t climb, int32_t) {
  if ((drone->flags & DRONE_FOLLOW_PLAYER) && user_drone) {
    const int32_t range = get_3d_range(subtract_wrapping(user_drone->viewpoint.x, drone->viewpoint.x),
                                       subtract_wrapping(user_drone->viewpoint.y, drone->viewpoint.y), 0);
    // The player's airspeed plus a tenth of the horizontal gap, so a drone left behind closes up.
    // At 100 kt and 500 ft, 43200 + 12800 = 56000, within the 200 kt limit.
    const int64_t speed = range / 10 + static_cast<int64_t>(model_airspeed) * KNOT;
    return static_cast<int32_t>(std::min<int64_t>(speed, FOLLOW_SPEED_LIMIT));
  }
  const bool aircraft = drone->drone_class == DRONE_CLASS_HELICOPTER || drone->drone_class == DRONE_CLASS_FIXED_WING;
  if ((drone->flags & DRONE_ATTACKING) && drone->target && aircraft && drone->task != get_user_task()) {
    Vector3 target{};
    get_target_position(drone->target, target);
    const int32_t range = get_approx_3d_range(subtract_wrapping(target.x, drone->viewpoint.x),
                                              subtract_wrapping(target.y, drone->viewpoint.y),
                                              subtract_wrapping(target.z, drone->viewpoint.z));
    // Beyond 1.5 miles the attack speeds don't apply and the route's speed is used.
    if (range < ATTACK_SPEED_RANGE) {
      const int32_t row = get_drone_header_aircraft_type(drone->instance.object_number);
      const MovementCharacteristics& handling = air_drone_characteristics[std::clamp(row, 0, NO_AIR_ROW)];
      return get_target_classification(drone->target) == TARGET_CLASS_AIR ? handling.attack_speed_air
                                                                          : handling.attack_speed_surface;
    }
  }
  const Waypoint* current = drone->current_waypoint;
  if (!current) return 0;
  if (is_helicopter(drone) && !drone->target) {
    const int32_t carrier_speed = belongs_to_carrier(drone) ? get_drone_carrier_speed(drone) : 0;
    if (previous_waypoint_on_ground(drone)) {
      const int64_t rise = std::llabs(static_cast<int64_t>(point.z) - drone->viewpoint.z);
      // A helicopter climbing out rises in place until within a foot of the waypoint's height;
      // from a carrier it takes the ship's speed meanwhile, so it stays over the moving deck.
      if (climb == rise && rise > CLIMB_OUT_HOLD) return carrier_speed;
      return current->speed;
    }
    // The last 304 ft are flown at 10 kt or slower, plus the carrier's speed where there is one.
    if (current->z == 0 && get_approx_2d_range(subtract_wrapping(point.x, drone->viewpoint.x),
                                               subtract_wrapping(point.y, drone->viewpoint.y)) < LANDING_APPROACH)
      return std::min(drone->speed, SLOW_SPEED) + carrier_speed;
  }
  return current->speed;
}

// Without a target the point is the route's, a carrier deck or a place beside the leader; with one
// it is an attack point or the target at route height. A return of 0 means the point lay outside
// the theatre and the drone has been killed.
int32_t get_drone_fly_to_point(Drone* drone, Vector3& point) {
  const Waypoint* current = drone->current_waypoint;
  point = current ? Vector3{current->x, current->y, current->z} : position_of(drone);
  if (!drone->target) {
    Vector3 deck{};
    // A deck is considered only at the route's last waypoint, and only if that lies at height 0 on
    // the ocean.
    if (current && !current->next && current->z == 0 &&
        get_surface_type(current->x, current->y) == SURFACE_OCEAN &&
        get_carrier_aircraft_landing_point(drone, deck)) {
      point = deck;
    } else if ((drone->flags & DRONE_FOLLOW_PLAYER) && drone->task && drone->task->first_drone) {
      const Viewpoint& leader = drone->task->first_drone->viewpoint;
      // Places are measured along the leader's own axes, so the formation turns and banks with it.
      // Number 2 flies 100 ft to the right, 100 ft behind and 50 ft above.
      const int64_t n = drone->number;
      const int64_t right = n * WINGMAN_SPACING, back = -n * WINGMAN_SPACING, up = n * WINGMAN_STEP_UP;
      const auto& m = leader.matrix.m;
      const auto along = [&](int axis) {
        return static_cast<int64_t>(round_fixed_product(right * m[0][axis])) +
               round_fixed_product(back * m[1][axis]) + round_fixed_product(up * m[2][axis]);
      };
      point = {clamp_to(leader.x + along(0), INT32_MIN, INT32_MAX), clamp_to(leader.y + along(1), INT32_MIN, INT32_MAX),
               clamp_to(leader.z + along(2), INT32_MIN, INT32_MAX)};
    }
  } else if (drone->flags & DRONE_ATTACKING) {
    const WeaponData& weapon = get_weapon_data(drone->weapon_type);
    Vector3 target{};
    get_target_position(drone->target, target);
    point = target;
    // Guided rounds are flown straight at the target; others need the point where the target will
    // be.
    if (weapon.round_class != ROUND_GUIDED) {
      const int64_t target_speed = get_target_speed(drone->target);
      // An intercept is worked out only with a speed above 1.2 times the target's: a target at
      // 43200 needs more than 51840. A slower drone substitutes the weapon's own speed, and if
      // that falls short too the point stays on the target.
      const int64_t leading = std::llabs(target_speed) * 12;  // 1.2 times, over ten
      int64_t speed = drone->speed;
      if (std::llabs(speed) * 10 <= leading) speed = weapon.maximum_speed;
      if (speed * 10 > leading) {
        Vector3 heading{};
        get_target_heading_vector(drone->target, heading);
        get_intercept_point(position_of(drone), static_cast<int32_t>(speed), target, heading,
                            static_cast<int32_t>(target_speed), 3, point);
      }
    }
    // The aiming point is kept at least 40 ft, or half a second's travel if more, above the
    // terrain below it, so an attack on a surface target doesn't end in the ground.
    const int32_t clearance = std::max(ATTACK_CLEARANCE, drone->speed / 2);
    point.z = std::max<int32_t>(point.z, clamp_to(static_cast<int64_t>(get_terrain_elevation(point.x, point.y)) + clearance,
                                                  INT32_MIN, INT32_MAX));
  } else {
    get_target_position(drone->target, point);
    // While the target is held but not attacked the drone closes on it at the route's height.
    if (current) point.z = current->z;
  }
  if (outside_theatre(point.x, point.y)) {
    kill_drone(drone);
    return 0;
  }
  return 1;
}

// Mirrors the point to the far side of the drone on each axis: from x = 10000 with the point at
// 14000, half is 2000, and a draw of 500 gives 10000 - 2000 - 500 = 7500.
void set_drone_retreat_point(Drone* drone, Vector3& point) {
  // Half the way to the point, and where on the far side it lands; each use
  // draws afresh.
  const auto half_way = [](int32_t from, int32_t to) { return (static_cast<int64_t>(to) - from) / 2; };
  const auto beyond = [](int32_t from, int64_t half) {
    return clamp_to(from - half - war_model_random() % half, INT32_MIN, INT32_MAX);
  };
  const Viewpoint& here = drone->viewpoint;
  // A half of zero leaves the axis alone, as the remainder by zero would be undefined.
  if (const int64_t h = half_way(here.x, point.x)) point.x = beyond(here.x, h);
  if (const int64_t h = half_way(here.y, point.y)) point.y = beyond(here.y, h);
  if (static_cast<int64_t>(here.z) - get_terrain_elevation(here.x, here.y) > RETREAT_HIGH) {
    if (const int64_t h = half_way(here.z, point.z))
      point.z = beyond(here.z, h);
    else
      point.z = add_wrapping(here.z, war_model_random() % RETREAT_CLIMB);
  } else {
    // At 500 ft or less above ground the retreat adds to the present height instead of mirroring
    // it, since a mirrored point could lie below the terrain.
    point.z = add_wrapping(here.z, war_model_random() % RETREAT_HIGH);
  }
}

void stop_air_drone(Drone* drone) {
  drone->speed = 0;
  drone->roll = 0;
  drone->pitch = 0;
  level_attitude(drone);
  move_mobile_object(&drone->instance, 0, 0, 0);
  // The carrier is told first; the landing notice follows only if the drone is within 5 ft of the
  // terrain elevation.
  if (belongs_to_carrier(drone)) drone_land_on_carrier(drone);
  if (static_cast<int64_t>(drone->viewpoint.z) - get_terrain_elevation(drone->viewpoint.x, drone->viewpoint.y) <
      NEAR_GROUND) {
    level_attitude(drone);
    // The landing notice for the end of a route, which drone_fly_to leaves to this function.
    notify_drone_list(drone, NOTIFY_LANDED);
  }
}

void update_air_drone(Drone* drone) {
  if (drone->killed) return;
  Waypoint* current = drone->current_waypoint;
  // Parked at the end of its route, at exactly the waypoint's height: nothing more to do.
  if (drone->speed == 0 && current && !current->next && current->z == drone->viewpoint.z) return;
  if (drone->flags & DRONE_ON_CARRIER) drone_take_off_from_carrier(drone);
  const int32_t object = drone->instance.object_number;
  const int32_t row = get_drone_header_aircraft_type(object);
  if (row < 0 || row >= NO_AIR_ROW)
    VREL_FATAL("Drone isn't an aircraft in update_air_drone, what're you doing, flying tanks or something?\n "
               "Actually it's a %s(%d)",
               object_long_name(object), object);
  check_air_drone_target_lock(drone);

  const int32_t radius = arrival_radius(drone);
  Vector3 point{};
  const int32_t task_type = drone->task ? drone->task->type : TASK_UNKNOWN;
  const bool bombing = task_type == TASK_BOMBING_STRATEGIC || task_type == TASK_BOMBING_TACTICAL;
  // Until its bombs are gone a bomber keeps to its waypoints, whatever target it holds.
  if (bombing && !(drone->flags & DRONE_HAS_DROPPED_BOMBS)) {
    point = current ? Vector3{current->x, current->y, current->z} : position_of(drone);
  } else if (!get_drone_fly_to_point(drone, point)) {
    return;
  }
  // Applied last because it mirrors whichever point was chosen above.
  if (drone->flags & DRONE_RETREAT) set_drone_retreat_point(drone, point);

  const MovementCharacteristics& handling = air_drone_characteristics[row];
  const int32_t acceleration =
      is_helicopter(drone) ? helicopter_acceleration(handling.acceleration) : handling.acceleration;
  const int32_t arrived = drone_fly_to(drone, point, handling.pitch_rate, handling.turn_rate, handling.maximum_bank,
                                       acceleration, handling.minimum_speed, handling.maximum_speed, radius);
  // A drone killed in flight must not go on to change waypoint or be stopped as if it had landed.
  if (drone->killed) return;

  const bool free_to_move_on = !(drone->flags & DRONE_ATTACKING) && !drone->target;
  // A drone that attacks or holds a target is flying to that, so its arrival says nothing about
  // the route. Strategic bombers are the exception and move on regardless.
  if (arrived && current && (free_to_move_on || task_type == TASK_BOMBING_STRATEGIC)) {
    if (current->next) {
      // The delay belongs to the waypoint just reached, so it is read before the current waypoint
      // changes.
      drone->start_time = game_clock_time + current->delay;
      drone->current_waypoint = current->next;
    } else if (static_cast<int64_t>(current->z) - get_terrain_elevation(drone->viewpoint.x, drone->viewpoint.y) >
               LOOP_HEIGHT) {
      // A route that ends more than 3 ft above the terrain is flown round again, from the first
      // WAYPOINT_CAP_START if there is one, otherwise from its beginning.
      Waypoint* loop = drone->first_waypoint;
      for (Waypoint* w = drone->first_waypoint; w; w = w->next)
        if (w->type == WAYPOINT_CAP_START) {
          loop = w;
          break;
        }
      drone->current_waypoint = loop;
    } else {
      // The height is set before stopping because stop_air_drone measures it to decide whether the
      // drone has landed.
      drone->viewpoint.z = belongs_to_carrier(drone)
                               ? get_drone_carrier_deck_level(drone)
                               : get_terrain_elevation(drone->viewpoint.x, drone->viewpoint.y);
      stop_air_drone(drone);
    }
  }
  operate_drone_landing_gear(drone);
}

void update_water_drone(Drone* drone) {
  if (drone->killed) return;
  Waypoint* current = drone->current_waypoint;
  // A ship at rest on its last waypoint stays there; unlike aircraft, its height isn't compared.
  if (drone->speed == 0 && current && !current->next) return;
  const int32_t object = drone->instance.object_number;
  const int32_t row = get_drone_header_ship_type(object);
  if (row < 0 || row >= NO_SHIP_ROW)
    VREL_FATAL("Drone isn't a ship in update_water_drone, what're you doing, drowning tanks or something? "
               "Actually it's a %s(%d)",
               object_long_name(object), object);

  const int32_t radius = arrival_radius(drone);
  Vector3 point = current ? Vector3{current->x, current->y, current->z} : position_of(drone);
  const bool retreating = drone->flags & DRONE_RETREAT;
  if (retreating) set_drone_retreat_point(drone, point);
  const MovementCharacteristics& handling = water_drone_characteristics[row];
  const int32_t arrived = drone_fly_to(drone, point, 0, handling.turn_rate, handling.maximum_bank,
                                       handling.acceleration, handling.minimum_speed, handling.maximum_speed, radius);
  // A retreating ship steers by a mirrored point, so reaching that must not advance the route.
  if (drone->killed || retreating || !arrived || !current) return;
  // Fires on reaching the waypoint just before a target waypoint, while current_waypoint still
  // names the one reached.
  if (drone->task && drone->task->type == TASK_MOVE_FIRE && current->next &&
      current->next->type == WAYPOINT_TARGET)
    move_fire_drone_action(drone);
  if (current->next) {
    drone->start_time = game_clock_time + current->delay;
    drone->current_waypoint = current->next;
  } else if (drone->first_waypoint && drone->first_waypoint->speed != 0) {
    // The route is sailed as a circuit when its first waypoint has a speed; with speed 0 there,
    // the ship keeps its last waypoint.
    drone->current_waypoint = drone->first_waypoint;
  }
}

}  // namespace vrel
