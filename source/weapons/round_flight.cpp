/*
 * Flies weapon rounds through one simulation step: their speed from motor and drag, their move by
 * round class, and the collisions that end them. Guided rounds refresh their lock first, and the
 * record they then home on may be a decoy instead of the target. do_collisions takes the round's
 * position as the start of the move, so it has to run before the position is advanced. The ground
 * test leaves its results in the shared `collision`, which the mine code reads straight
 * afterwards.
 */
#include "source/weapons/round_flight.h"

#include <algorithm>
#include <cstdlib>

#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/line_of_sight.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug_log.h"
#include "library/maths/angles.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"
#include "source/avionics/cockpits.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/drone_weapons.h"
#include "source/game_state.h"
#include "source/time_of_day.h"
#include "source/weapons/damage.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/weapon_table.h"

namespace vrel {

// Air density relative to the ground, one entry for each 1000 feet from 0 to 70000.
const double air_density_table[AIR_DENSITY_ENTRIES] = {
    1.0,   0.971, 0.943, 0.915, 0.888, 0.862, 0.836, 0.811, 0.786, 0.762, 0.739, 0.716, 0.693, 0.671, 0.65,
    0.629, 0.609, 0.589, 0.57,  0.551, 0.533, 0.515, 0.498, 0.481, 0.464, 0.448, 0.433, 0.417, 0.403, 0.388,
    0.374, 0.361, 0.347, 0.335, 0.322, 0.31,  0.298, 0.285, 0.271, 0.258, 0.246, 0.235, 0.224, 0.213, 0.203,
    0.194, 0.185, 0.176, 0.168, 0.16,  0.152, 0.145, 0.138, 0.131, 0.125, 0.12,  0.114, 0.109, 0.104, 0.099,
    0.094, 0.089, 0.085, 0.081, 0.077, 0.074, 0.07,  0.067, 0.064, 0.061, 0.058};

// Overwritten by each ground test. bounded_end is only set when the ground was reached; otherwise
// it still holds an earlier round's point.
CollisionState collision;

namespace {

constexpr int32_t DENSITY_STEP = 256000;  // 1000 feet
constexpr int32_t DENSITY_CEILING = 17920000;
constexpr int32_t PASSED_TARGET = 0x55555555;  // 120 degrees
// Lengths are in 1/256 foot: this is 100 feet, the laser reach 18000 feet and the air burst 50
// feet.
constexpr int32_t LOW_FLIGHT = 25600;
constexpr int32_t LASER_REACH = 4608000;
constexpr int32_t GROUND_CLUTTER_HEIGHT = 51200;
constexpr int32_t AIR_BURST_HEIGHT = 12800;  // OFAB250 and FAE500 burst this high
constexpr int32_t MINE_CLOUD_CLEARANCE = 2560;
constexpr int32_t MINE_OBJECT = 741;
constexpr int32_t LOS_SHIFT = 3;

int32_t now() { return game_clock_time; }

const WeaponData& data_of(const WeaponRound* round) { return get_weapon_data(round->type); }

// A value times delta_time as a 1.31 fraction, rounded.
int32_t times_dtq(int32_t value) { return multiply_fixed(value, delta_time); }

Vector3 along_forward(const WeaponRound* round, int32_t distance) {
  // Row 1 of the matrix is the round's forward axis, in 1.31 fractions.
  const Matrix3& m = round->position.matrix;
  return {multiply_fixed(distance, m.m[1][0]), multiply_fixed(distance, m.m[1][1]),
          multiply_fixed(distance, m.m[1][2])};
}

Vector3 position_of(const WeaponRound* round) { return {round->position.x, round->position.y, round->position.z}; }

Drone* drone_of(const TargetRecord* record) {
  if (!record || record->kind != TARGET_MOBILE_OBJECT || !record->object) return nullptr;
  const auto* instance = static_cast<const Object3dInstance*>(record->object);
  // The owner pointer is a Drone only with this owner kind, so the check has to come before the
  // cast.
  return instance->owner_kind == INSTANCE_OWNER_DRONE ? static_cast<Drone*>(instance->owner) : nullptr;
}

// Leaves lock_time alone, so the next lock check may take the target again.
void lose_lock(WeaponRound* round) {
  round->homing_record = nullptr;
  round->lock_word &= ~LOCK_LOCKED;
}

void give_up_for_good(WeaponRound* round) {
  lose_lock(round);
  // check_round_target_lock returns at once for this value, so the round never locks again.
  round->lock_time = LOCK_NEVER;
}


// The height of a point above the ground, as the ground test sees it.
bool above_ground(int32_t type, const Vector3& p) {
  // 64 bits, so that taking the burst height off a very low point cannot wrap. Lowering the point
  // makes the ground test succeed while the round is still that far up.
  int64_t z = p.z;
  if (type == WEAPON_OFAB250 || type == WEAPON_FAE500) z -= AIR_BURST_HEIGHT;
  if (type == WEAPON_MINE_CLOUD) z -= MINE_CLOUD_CLEARANCE;
  return z > get_terrain_elevation(p.x, p.y);
}

Vector3 point_between(const Vector3& from, const Vector3& move, int32_t step, int32_t steps) {
  const auto part = [&](int32_t m) { return static_cast<int32_t>(int64_t{m} * step / steps); };
  return {add_wrapping(from.x, part(move.x)), add_wrapping(from.y, part(move.y)), add_wrapping(from.z, part(move.z))};
}

void fly_straight(WeaponRound* round, Vector3& move) { move = along_forward(round, times_dtq(round->speed)); }

void rebuild_orientation(WeaponRound* round) {
  get_transformation_matrix(round->heading, round->pitch, round->roll, round->position.matrix);
}

// Refreshes the lock, then steers. Before guidance_start the round flies straight even with a
// target; after it, a round with nothing to home on sinks under gravity.
void calculate_guided_round_move(WeaponRound* round, Vector3& move) {
  const WeaponData& data = data_of(round);
  TargetRecord* homing = get_rounds_adjusted_target(round);
  if (Drone* drone = drone_of(homing)) notify_drone_missile_locked(drone, round);
  const bool guiding = round->distance_flown >= data.guidance_start;
  if (!guiding || !homing) {
    if (guiding) pitch_round_down(round);
    fly_straight(round, move);
    return;
  }
  const Vector3 t = get_target_pos(homing);
  int32_t dh_target, dp_target;
  get_rounds_direction_change_to_target(round, t, dh_target, dp_target);
  const int32_t seeker = data.seeker_or_spread;
  // Widened before std::abs, because the most negative 32-bit angle has no positive counterpart.
  const int64_t h = std::abs(int64_t{dh_target}), p = std::abs(int64_t{dp_target});
  if (h > PASSED_TARGET || p > PASSED_TARGET) {
    // The target is now behind the round, so the last step is searched for the point where it
    // passed closest. Within three blast radii it goes off there; farther out it has missed and
    // stops homing for good.
    const Vector3 last = round->previous_position, here = position_of(round);
    Vector3 closest{};
    const int32_t miss = get_closest_approach_point(last, here, t, closest);
    if (miss > 3 * int64_t{data.blast_radius}) {
      give_up_for_good(round);
      round->lock_word &= ~LOCK_LOCKED;
      fly_straight(round, move);
      return;
    }
    set_mobile_object(&round->instance, closest.x, closest.y, closest.z);
    damage_anything_in_range(closest, round);
    // do_collisions skips its tests for a round no longer in flight and destroys it, so the damage
    // is not done twice.
    round->flags &= ~ROUND_IN_FLIGHT;
    move = {};
    return;
  }
  // Outside the seeker's cone the round only loses the locked flag. The homing record stays, and a
  // later check can lock again.
  if (h > seeker || p > seeker) {
    round->lock_word &= ~LOCK_LOCKED;
    fly_straight(round, move);
    return;
  }

  Vector3 aim{};
  get_weapon_intercept_point(round, homing, aim);
  // A missile below 100 feet aims no lower than that height until the aim point is within two
  // seconds of flight, so it does not dive into the ground on the way.
  if (round->position.z < LOW_FLIGHT &&
      get_approx_2d_range(subtract_wrapping(aim.x, round->position.x), subtract_wrapping(aim.y, round->position.y)) >
          2 * int64_t{round->speed}) {
    aim.z = std::max(aim.z, LOW_FLIGHT);
  }
  // Without the player's laser the wire-guided missile weaves about its aim.
  if (round->type == WEAPON_ATGM_9M114 && !get_laser_designation_state())
    aim.y = add_wrapping(aim.y, get_spiral_offset());
  int32_t dh, dp;
  get_rounds_direction_change_to_target(round, aim, dh, dp);
  // The turn may leave the target at most 0.7 of the seeker angle off the nose, so leading it does
  // not lose it. With a seeker of 10 degrees, a target at 2 and an aim point at 12, the turn is
  // held to 9, which leaves the target 7 off. A turn limit of 3 then cuts it to 3.
  const int64_t m = static_cast<int64_t>(0.7 * seeker);
  const int64_t a = get_round_turn_limit(data.lateral_acceleration, round->speed);
  const auto limit = [&](int32_t change, int32_t to_target) {
    int64_t c = std::clamp<int64_t>(change, int64_t{to_target} - m, int64_t{to_target} + m);
    return static_cast<int32_t>(std::clamp<int64_t>(c, -a, a));
  };
  round->heading += static_cast<BinaryAngle>(limit(dh, dh_target));
  round->pitch += static_cast<BinaryAngle>(limit(dp, dp_target));
  rebuild_orientation(round);
  fly_straight(round, move);

  // The player's infra-red jammer breaks a lock on the helicopter now and then.
  if (data.guidance == GUIDANCE_INFRA_RED && (round->lock_word & LOCK_LOCKED) &&
      !(vrel_faults & FAULT_IR_JAMMER) && round->target.kind == TARGET_MOBILE_OBJECT &&
      get_target_object_number(&round->target) == VREL_HELICOPTER_OBJECT) {
    // Both draws must succeed, 3 in 4 and 1 in 20, so a lock breaks in about 3 of 80 steps.
    const bool first = get_runtime_random_number() % 4 != 0;
    const bool second = get_runtime_random_number() % 20 == 0;
    if (first && second) {
      give_up_for_good(round);
      round->target = {};
    }
  }
}

void calculate_simple_round_move(WeaponRound* round, Vector3& move) {
  const int32_t type = round->type;
  if (type == WEAPON_MINE_CLOUD && round->landed) {
    move = {};
    return;
  }
  // Relies on the order of the weapon types: everything from KMGU to FAE500 falls as a bomb.
  const bool falls = (type >= WEAPON_KMGU && type <= WEAPON_FAE500) || type == WEAPON_MINE_CLOUD;
  if (!falls) {
    fly_straight(round, move);
    // For these rounds seeker_or_spread is a steady sinking speed, not an angle.
    move.z = subtract_wrapping(move.z, times_dtq(data_of(round).seeker_or_spread));
    return;
  }
  // 32 feet per second squared, rounded by the next lower bit: a step of a full second adds 8192,
  // which is 32 * 256.
  const int32_t gravity = (delta_time >> 18) + ((delta_time >> 17) & 1);
  round->velocity.z = subtract_wrapping(round->velocity.z, gravity);
  move = {times_dtq(round->velocity.x), times_dtq(round->velocity.y), times_dtq(round->velocity.z)};
  if (type == WEAPON_KMGU) {
    move.x = add_wrapping(move.x, shared_fraction_of(1000));
    move.y = add_wrapping(move.y, shared_fraction_of(1000));
  }
  if (type == WEAPON_MINE_CLOUD) {
    if (bound_move_with_ground(round, move)) {
      // From the next step on the cloud stays put, so the scan for a successful lay runs once for
      // each cloud.
      round->landed = 1;
      scan_for_mine_lay_success();
    }
    return;
  }
  // Bombs turn their nose along their path.
  const Matrix3& m = round->position.matrix;
  const auto scaled = [](int32_t axis) { return (axis >> 18) + ((axis >> 17) & 1); };
  // The nose is taken as a 32 foot arrow (8192) and the move is added to it, so it swings round
  // gradually. A level bomb that moves 2048 forward and 2048 down gets 10240 and -2048, about 11
  // degrees nose down.
  Vector3 forward{add_wrapping(scaled(m.m[1][0]), move.x), add_wrapping(scaled(m.m[1][1]), move.y),
                  add_wrapping(scaled(m.m[1][2]), move.z)};
  if (forward.x == 0 && forward.y == 0 && forward.z == 0) forward = {m.m[2][0], m.m[2][1], m.m[2][2]};
  get_3d_normalised_unit_vector(forward);
  if (forward.x == 0 && forward.y == 0) return;  // straight down: keep the last orientation
  generate_matrix_from_vector(forward, round->position.matrix);
}

// The first mobile object the landed cloud's mines may go off under.
void set_off_mines(WeaponRound* round) {
  Object3dInstance* victim = nullptr;
  // Searches around collision.move_start, so bound_move_with_ground must have run for this same
  // cloud just before. The last argument is 0 to begin the search and 1 to go on with it.
  for (Object3dInstance* o = get_mobile_object_in_range(collision.move_start, round->effect_radius, 0); o;
       o = get_mobile_object_in_range(collision.move_start, round->effect_radius, 1)) {
    if ((o->flags & INSTANCE_DESTROYED) || o->object_number == MINE_OBJECT ||
        o->object_number == VREL_HELICOPTER_OBJECT) {
      continue;
    }
    victim = o;
    break;
  }
  if (!victim) return;
  const int64_t r = round->effect_radius / 1024;
  // A radius of 102400 gives r = 100, and with 20 mines left e is 500. The lower bound of 1 keeps
  // the remainder below from dividing by zero.
  int64_t e = r * r / std::max(1, round->mines_left);
  e = std::clamp<int64_t>(e, 1, INT32_MAX);
  if (e == INT32_MAX) e = 0x7FFFFFFE;
  // The odds as the game has always had them: a cloud with e of 1 (low, or
  // with many mines left) never goes off; small e gives 1 in e, large e
  // about 1 in 10.
  if ((get_runtime_random_number() % e) % 10 != 1) return;
  // The mine goes off under the vehicle.
  do_damage_to_mobile_object(victim, round, {victim->world->x, victim->world->y, victim->world->z});
  --round->mines_left;
}

}  // namespace

// Takes the table entry at or below the height without blending: 300000 gives entry 1, 0.971.
// Heights outside the table use its ends.
double sigma(int32_t height) {
  if (height <= 0) return 1.0;
  if (height >= DENSITY_CEILING) return air_density_table[AIR_DENSITY_ENTRIES - 1];
  return air_density_table[height / DENSITY_STEP];
}

// Thrust comes first, then drag on the new speed. maximum_speed caps the round only while its
// motor burns.
void set_round_velocity(WeaponRound* round) {
  const WeaponData& data = data_of(round);
  int64_t speed = round->speed;
  if (round->flags & ROUND_MOTOR_BURNING) {
    // The step that finds the burn time over still gets its thrust; the flag stops it from the
    // next step on.
    if (now() - round->launch_time > data.burn_time) {
      round->flags &= ~ROUND_MOTOR_BURNING;
      remove_a_flame(round);
    }
    speed = std::min<int64_t>(speed + static_cast<int64_t>(data.acceleration * frame_time), data.maximum_speed);
  }
  if (data.drag != 0) {
    const double s = static_cast<double>(speed);
    // Drag grows with the square of the speed and with air density. At 100000 with drag 0.000001
    // at ground level, a step of 0.1 seconds takes off 1000.
    speed = static_cast<int64_t>(s - s * (sigma(round->position.z) * data.drag * s) * frame_time);
  }
  // A long step can take off more than the whole speed; the clamp stops the round instead of
  // sending it backwards.
  round->speed = static_cast<int32_t>(std::clamp<int64_t>(speed, 0, INT32_MAX));
}

// Bends the path down by an angle inversely proportional to the speed, so slow rounds drop faster.
// The cosine makes the bend largest in level flight and nothing when the round points straight up
// or down.
void pitch_round_down(WeaponRound* round) {
  const int32_t per_foot = round->speed / 256;
  if (per_foot <= 0) return;  // too slow to bend: nothing to divide by
  const int32_t g = static_cast<int32_t>((int64_t{delta_time} * 1845) >> 31);
  // 64 bits, because the product below no longer fits 32 bits once c reaches 180.
  const int64_t c = multiply_fixed(g, get_cosine(round->pitch));
  round->pitch -= static_cast<BinaryAngle>(c * 11930465 / per_foot);
  rebuild_orientation(round);
}

void calculate_round_movement(WeaponRound* round, Vector3& move) {
  const WeaponData& data = data_of(round);
  switch (data.round_class) {
    case ROUND_UNGUIDED:
      // Among unguided rounds only a gun round with ROUND_HOMING set drops with gravity; the rest
      // keep their line.
      if (data.category == WEAPON_CATEGORY_GUN && (round->flags & ROUND_HOMING)) pitch_round_down(round);
      fly_straight(round, move);
      break;
    case ROUND_GUIDED:
      calculate_guided_round_move(round, move);
      break;
    case ROUND_SIMPLE:
      calculate_simple_round_move(round, move);
      break;
    default:
      move = {};
  }
}

// The largest turn in one step: sideways speed gained over forward speed, as an angle. An
// acceleration of 1000 for 0.1 seconds at speed 10000 gives 0.01 radian, about 0.57 degrees. A
// round without speed gets the highest limit.
int32_t get_round_turn_limit(int32_t lateral_acceleration, int32_t speed) {
  int64_t t = FIXED_ONE;
  // Worked out for an eighth of the step and multiplied by 8 below, which keeps the arcsine
  // argument small.
  if (speed > 0) t = std::min<int64_t>((int64_t{delta_time / 8} * lateral_acceleration) / speed, FIXED_ONE);
  t = std::max<int64_t>(t, 0);
  const int64_t a = 8 * int64_t{arcsin_table[get_fraction_table_index(static_cast<int32_t>(t))]};
  return static_cast<int32_t>(std::min<int64_t>(a, INT32_MAX));
}

// Returns 1 when the move ends in the ground, and fills `collision` either way. The round itself
// is not moved.
int32_t bound_move_with_ground(const WeaponRound* round, const Vector3& move) {
  const int32_t type = round->type;
  const Vector3 start = collision.move_start = position_of(round);
  collision.move_end = {add_wrapping(start.x, move.x), add_wrapping(start.y, move.y), add_wrapping(start.z, move.z)};
  collision.bounded_move = move;
  if (above_ground(type, collision.move_end)) return 0;
  // Eight steps along the move, then the step found twice more in eights.
  Vector3 from = start, step = move;
  // For a drop of 5120 with the ground 3005 down, the passes find 3200, then 3040, then 3010. Each
  // starts from the last point still above the ground.
  for (int32_t pass = 0; pass < 3; ++pass) {
    // Dividing the step by 8 drops remainders, so a later pass may stop just short of the ground;
    // its far end then counts as the hit.
    Vector3 found = point_between(from, step, 8, 8);
    for (int32_t i = 1; i <= 8; ++i) {
      const Vector3 p = point_between(from, step, i, 8);
      if (!above_ground(type, p)) {
        found = p;
        const Vector3 before = point_between(from, step, i - 1, 8);
        from = before;
        break;
      }
    }
    collision.bounded_end = found;
    step = {static_cast<int32_t>(step.x / 8), static_cast<int32_t>(step.y / 8), static_cast<int32_t>(step.z / 8)};
    if (step.x == 0 && step.y == 0 && step.z == 0) break;
  }
  // Only the sideways part is kept; the height of the hit is in bounded_end.
  collision.bounded_move = {subtract_wrapping(collision.bounded_end.x, start.x),
                            subtract_wrapping(collision.bounded_end.y, start.y), 0};
  return 1;
}

// Returns 1 once the round has been destroyed. The tests run in a fixed order and the first that
// applies ends the round; objects come before the ground, so a vehicle in the path is hit rather
// than the earth under it.
int32_t do_collisions(WeaponRound* round, const Vector3& move) {
  const int32_t ground = bound_move_with_ground(round, move);
  if (round->type == WEAPON_MINE_CLOUD) {
    if (ground && round->landed) set_off_mines(round);
    // A cloud lives until it has landed and its mines are used up.
    if (round->mines_left > 0 || !round->landed) return 0;
    destroy_round(round);
    return 1;
  }
  if (round->flags & ROUND_IN_FLIGHT) {
    const WeaponData& data = data_of(round);
    const Vector3 here = position_of(round);
    const Vector3& end = collision.move_end;
    bool ended = true;
    // The shooter is left out of the line tests, or a round could hit its own launcher as it
    // leaves.
    const Object3dInstance* own = round->shooter && round->shooter->kind == TARGET_MOBILE_OBJECT
                                      ? static_cast<const Object3dInstance*>(round->shooter->object)
                                      : nullptr;
    const GroundObjectRecord* own_site = round->shooter && round->shooter->kind == TARGET_GROUND_OBJECT
                                             ? static_cast<const GroundObjectRecord*>(round->shooter->object)
                                             : nullptr;
    Object3dInstance* hit = nullptr;
    GroundObjectRecord* site = nullptr;
    Vector3 site_position{};
    if (!is_inside_theatre(end.x, end.y)) {
      // The end lies outside the theatre, so the round goes off where it is now.
      damage_anything_in_range(here, round);
    } else if ((hit = mobile_object_line_collision_test(here, end, own, &round->instance)) &&
               !(hit->flags & INSTANCE_DESTROYED)) {
      // A direct hit is taken at the object itself: a round without a blast
      // radius (the guns) does its damage only there.
      do_damage_to_mobile_object(hit, round, {hit->world->x, hit->world->y, hit->world->z});
    } else if ((site = ground_object_line_collision_test(here, end, &site_position, own_site)) &&
               !(site->flags & GROUND_OBJECT_DESTROYED)) {
      do_damage_to_ground_object(site, site_position, round, site_position);
    } else if ((round->speed < data.minimum_speed && !(round->flags & ROUND_MOTOR_BURNING)) ||
               round->distance_flown > 1.5 * data.maximum_range) {
      // A spent round goes off in the air. Low speed counts only once the motor is out, so a
      // missile still gathering speed flies on.
      damage_anything_in_range(here, round);
    } else if (ground) {
      damage_anything_in_range(collision.bounded_end, round);
    } else {
      ended = false;
    }
    if (!ended) return 0;
  }
  destroy_round(round);
  return 1;
}

// These rounds are not flown step by step: the damage falls on the stored impact point once its
// time has come.
int32_t check_balistic_round(WeaponRound* round) {
  if (now() < round->impact_time) return 0;
  damage_anything_in_range(round->impact_point, round);
  destroy_round(round);
  return 1;
}

// ---- Targets and locks ----------------------------------------------------------

TargetRecord* get_rounds_target(WeaponRound* round) {
  const WeaponData& data = data_of(round);
  if (data.round_class != ROUND_GUIDED) return nullptr;
  TargetRecord* target = &round->target;
  // A laser round follows whatever its designating drone has as target now, so a change of target
  // redirects it in flight. When ground forces mark its own target, it keeps that one.
  if (data.guidance == GUIDANCE_LASER && !target_laser_designated_by_ground_forces(target)) {
    if (const Drone* designator = drone_of(round->designator)) target = designator->target;
  }
  return target && target->kind != TARGET_NONE ? target : nullptr;
}

TargetRecord* get_rounds_adjusted_target(WeaponRound* round) {
  // The check must come first, since it sets the homing record read next.
  check_round_target_lock(round, get_rounds_target(round));
  TargetRecord* homing = round->homing_record;
  return homing && homing->kind != TARGET_NONE ? homing : nullptr;
}

void check_round_target_lock(WeaponRound* round, TargetRecord* target) {
  // A distracted round is left on its decoy until lock_time: one fooled at 5000 is not checked
  // again before 5800. Without a homing record the time holds nothing back, except for LOCK_NEVER.
  if (!(round->lock_word & LOCK_LOCKED) && now() < round->lock_time &&
      ((round->homing_record && round->homing_record->kind != TARGET_NONE) || round->lock_time == LOCK_NEVER)) {
    return;
  }
  if (!target || get_target_status(target) == 1) {
    lose_lock(round);
    return;
  }
  const WeaponData& data = data_of(round);
  const Vector3 t = get_target_pos(target);
  const Vector3 here = position_of(round);
  const auto reach = [&t](const Vector3& from) {
    return get_approx_3d_range(subtract_wrapping(t.x, from.x), subtract_wrapping(t.y, from.y),
                               subtract_wrapping(t.z, from.z));
  };
  Drone* target_drone = drone_of(target);
  switch (data.guidance) {
    case GUIDANCE_LASER: {
      if (!round->designator) VREL_FATAL("Laser guided missile with no designator");
      bool held;
      if (target_laser_designated_by_ground_forces(target)) {
        held = reach(here) < LASER_REACH;
      } else {
        const Drone* designating = drone_of(round->designator);
        // The reach is measured from the designator to the target, not from the round. A
        // designating drone must also be alive and have a target.
        held = (!designating || (designating->target && !designating->killed)) &&
               reach(get_target_pos(round->designator)) < LASER_REACH;
      }
      if (!held) {
        lose_lock(round);
        return;
      }
      break;
    }
    case GUIDANCE_RADAR:
      // One draw for each 100 ticks while chaff is out. A round that is fooled homes on the
      // drone's chaff for 800 ticks.
      if (now() >= round->lock_time && has_target_chaffed(target)) {
        if (weapon_distracted_by_decoy(round)) {
          round->lock_word &= ~LOCK_LOCKED;
          round->lock_time = now() + 800;
          round->homing_record = target_drone ? &target_drone->chaff_decoy : nullptr;
          return;
        }
        round->lock_time = now() + 100;
      }
      // A shooter whose radar is on must itself keep sight of the target; this is on top of the
      // round's own sight test below.
      if (round->shooter && target_emits_radar(round->shooter) &&
          !terrain_weighted_los_clear(get_target_pos(round->shooter), t, LOS_SHIFT)) {
        lose_lock(round);
        return;
      }
      break;
    case GUIDANCE_INFRA_RED: {
      if (get_target_classification(target) != TARGET_CLASS_AIR) {
        round->homing_record = nullptr;
        return;
      }
      if (now() >= round->lock_time && has_target_flared(target)) {
        if (weapon_distracted_by_decoy(round)) {
          round->lock_word &= ~LOCK_LOCKED;
          round->lock_time = now() + 800;
          round->homing_record = target_drone ? &target_drone->flare_decoy : nullptr;
          return;
        }
        round->lock_time = now() + 100;
      }
      const VisualConfig& sky = visual_configuration;
      if (sky.clouds == 2 || sky.clouds == 3) {
        give_up_for_good(round);
        return;
      }
      if (sky.clouds == 1) {
        // The layer blocks the view when the round is inside it or when its base or top lies
        // between the two heights. With a layer from 2000 to 3000, a round at 1000 loses a target
        // at 2500.
        const auto between = [](int32_t v, int32_t a, int32_t b) {
          return v > std::min(a, b) && v < std::max(a, b);
        };
        if (between(here.z, sky.cloud_base, sky.cloud_top) || between(sky.cloud_base, here.z, t.z) ||
            between(sky.cloud_top, here.z, t.z)) {
          lose_lock(round);
          return;
        }
      }
      break;
    }
    default:
      VREL_FATAL("Missile has undefined/illegal guidence type");
      return;
  }
  if (!terrain_weighted_los_clear(here, t, LOS_SHIFT)) {
    lose_lock(round);
    return;
  }
  // Below 200 feet an enemy's round may lose its target in the ground clutter, drawn at most once
  // in 200 ticks. It then keeps its homing record and only goes unlocked for up to 199 ticks.
  if (t.z < GROUND_CLUTTER_HEIGHT && round->shooter && get_target_side(round->shooter) == SIDE_ENEMY &&
      now() >= round->lock_time) {
    if (weapon_distracted_by_decoy(round)) {
      round->lock_word &= ~LOCK_LOCKED;
      round->lock_time = now() + static_cast<int32_t>(round_random(round) % 200);
      return;
    }
    round->lock_time = now() + 200;
  }
  // Reached only when every test for this guidance type has passed; it also brings a round back
  // from a decoy to its target.
  round->homing_record = target;
  round->lock_word |= LOCK_LOCKED;
}

int32_t weapon_distracted_by_decoy(WeaponRound* round) {
  if (is_remote_players_mode(game_mode)) return round_random(round) % 24 == 0;
  const uint32_t resistance = std::max<int32_t>(1, data_of(round).decoy_resistance);
  const uint32_t r = round_random(round) % resistance;
  if (round->shooter && get_target_side(round->shooter) == SIDE_ENEMY) {
    // The modifier widens the range of draws that fool an enemy's round: with resistance 20 and
    // modifier 3 the draws 0, 1 and 2 do, so 3 in 20 instead of 1.
    return r / static_cast<uint32_t>(std::max(1, get_forces_decoy_modifier())) == 0;
  }
  return r == 0;
}

void get_weapon_intercept_point(const WeaponRound* round, const TargetRecord* target, Vector3& out) {
  Vector3 heading{};
  get_target_heading_vector(target, heading);
  get_intercept_point(position_of(round), round->speed, get_target_pos(target), heading, get_target_speed(target), 3,
                      out);
}

void get_rounds_direction_change_to_target(const WeaponRound* round, const Vector3& point, int32_t& heading_change,
                                           int32_t& pitch_change) {
  const int32_t dx = subtract_wrapping(point.x, round->position.x);
  const int32_t dy = subtract_wrapping(point.y, round->position.y);
  const int32_t dz = subtract_wrapping(point.z, round->position.z);
  const BinaryAngle heading = iarctan360f(dx, dy);
  const BinaryAngle pitch = iarctan360f(dz, get_approx_2d_range(dx, dy));
  // The unsigned difference read as signed gives the shorter way round: from 350 degrees to 10 is
  // +20, not -340.
  heading_change = static_cast<int32_t>(heading - round->heading);
  pitch_change = static_cast<int32_t>(pitch - round->pitch);
}

}  // namespace vrel
