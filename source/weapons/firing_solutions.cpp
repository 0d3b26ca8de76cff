#include "source/weapons/firing_solutions.h"

#include <algorithm>
#include <cstdlib>

#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/view_core.h"
#include "library/debug/debug_log.h"
#include "library/maths/angles.h"
#include "library/maths/matrix.h"
#include "library/maths/vectors.h"
#include "source/time_of_day.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"

namespace vrel {
namespace {

constexpr int32_t SAM_FLOOR = 12800;
constexpr int32_t AAA_NIGHT_FLOOR = 12800;
constexpr int32_t AAA_DAY_FLOOR = 7680;
constexpr int32_t LEAD_ROUND_HEIGHT = 12800;
constexpr int32_t MAP_LIMIT = 0x0FFFFFFF;
constexpr int64_t PITCH_LIMIT = 0x40000000;

// k x S of the launcher limits: the seeker's half-angle, 0.7 of it for
// launchers that hold the round on their own axis.
int64_t seeker_widening(const WeaponData& w) {
  const bool has_seeker = w.round_class == ROUND_UNGUIDED || w.round_class == ROUND_GUIDED;
  const int64_t s = has_seeker ? static_cast<int32_t>(w.seeker_or_spread) : 0;
  return (w.flags & WEAPON_NARROW_SEEKER_LIMITS) ? static_cast<int64_t>(0.7 * static_cast<double>(s)) : s;
}

bool height_rule_allows(const WeaponData& w, int32_t target_height) {
  switch (w.category) {
    case WEAPON_CATEGORY_SURFACE_TO_AIR:
      return target_height > SAM_FLOOR;
    case WEAPON_CATEGORY_ANTI_AIRCRAFT_GUN:
      return target_height >= (visual_configuration.darkness != 0 ? AAA_NIGHT_FLOOR : AAA_DAY_FLOOR);
    default:
      return true;
  }
}

bool on_map(const Vector3& p) { return p.x >= 0 && p.x <= MAP_LIMIT && p.y >= 0 && p.y <= MAP_LIMIT; }

}  // namespace

BinaryAngle get_heading_bound(int32_t type) {
  const WeaponData& w = get_weapon_data(type);
  // A 180-degree half-range wraps negative: it means all round.
  const auto bound = static_cast<int32_t>(w.heading_half_range + static_cast<uint32_t>(seeker_widening(w)));
  return static_cast<BinaryAngle>(bound < 0 ? 0x7FFFFFFF : bound);
}

BinaryAngle get_pitch_min_bound(int32_t type) {
  const WeaponData& w = get_weapon_data(type);
  const int64_t pitch = static_cast<int32_t>(w.pitch_minimum) - seeker_widening(w);
  return static_cast<BinaryAngle>(static_cast<int32_t>(std::max(pitch, -PITCH_LIMIT)));
}

BinaryAngle get_pitch_max_bound(int32_t type) {
  const WeaponData& w = get_weapon_data(type);
  const int64_t pitch = static_cast<int32_t>(w.pitch_maximum) + seeker_widening(w);
  return static_cast<BinaryAngle>(static_cast<int32_t>(std::min(pitch, PITCH_LIMIT)));
}

WeaponRound* shoot_at_aircraft(TargetRecord* shooter, TargetRecord* target, int32_t type, Drone* launcher) {
  if (!shooter || !target || target->kind == TARGET_NONE || shooter->kind == TARGET_NONE) return nullptr;
  const WeaponData& w = get_weapon_data(type);
  Vector3 p{}, t{};
  get_target_position(shooter, p);
  get_target_position(target, t);
  if (!height_rule_allows(w, t.z)) return nullptr;

  const int32_t range = get_approx_2d_range(subtract_wrapping(t.x, p.x), subtract_wrapping(t.y, p.y));
  if (range < w.minimum_range || range > w.maximum_range) return nullptr;

  // Guns on the ground fire from their muzzles, not their feet.
  if (const Object3dHeader* header = find_3d_object_header(get_target_object_number(shooter))) {
    p.z = std::max(p.z, static_cast<int32_t>(0.8 * header->height));
  }
  const int32_t lead_rounds = std::clamp(p.z / LEAD_ROUND_HEIGHT, 1, 3);

  const bool guided = w.round_class == ROUND_GUIDED;
  Vector3 aim = t;
  if (!guided) {
    Vector3 heading{};
    get_target_heading_vector(target, heading);
    get_intercept_point(p, w.maximum_speed, t, heading, get_target_speed(target), lead_rounds, aim);
  }
  if (!on_map(aim) || !line_intercepts_target(p, aim, shooter, target)) return SHOT_TARGET_LOST;

  Vector3 shooter_heading{};
  get_target_heading_vector(shooter, shooter_heading);
  Vector3 direction{};
  sub_vectors(aim, p, direction);
  const bool held_on_axis = guided && (w.flags & WEAPON_NARROW_SEEKER_LIMITS);
  if (held_on_axis) {
    // The round flies straight out before it steers.
    direction.x = subtract_wrapping(direction.x, multiply_fixed(shooter_heading.x, w.guidance_start));
    direction.y = subtract_wrapping(direction.y, multiply_fixed(shooter_heading.y, w.guidance_start));
    direction.z = subtract_wrapping(direction.z, multiply_fixed(shooter_heading.z, w.guidance_start));
  }
  get_3d_normalised_unit_vector(direction);
  Viewpoint launch{p.x, p.y, p.z, {}};
  get_matrix_from_unit_vector(direction, launch.matrix);

  int32_t heading_difference = 0, pitch_difference = 0;
  calculate_angles_between_3d_vectors(direction, shooter_heading, heading_difference, pitch_difference);
  const int64_t heading_bound = static_cast<int32_t>(get_heading_bound(type));
  if (std::abs(int64_t{heading_difference}) > heading_bound ||
      pitch_difference < static_cast<int32_t>(get_pitch_min_bound(type)) ||
      pitch_difference > static_cast<int32_t>(get_pitch_max_bound(type))) {
    return nullptr;
  }
  if (w.flags & WEAPON_NARROW_SEEKER_LIMITS) {
    launch.matrix.m[1][0] = shooter_heading.x;
    launch.matrix.m[1][1] = shooter_heading.y;
    launch.matrix.m[1][2] = shooter_heading.z;
  }

  WeaponRound* round = nullptr;
  if (w.round_class == ROUND_UNGUIDED) {
    round = construct_unguided_weapon(type, launch, shooter, launcher);
  } else if (guided) {
    round = construct_guided_weapon(type, launch, shooter, shooter, target, launcher);
  } else {
    const char* weapon = weapon_names[type] ? weapon_names[type] : "?";
    VREL_FATAL("Drone %s can't fire at %s with %s, 'cause we don't know how to.", get_target_name(shooter, 1),
               get_target_name(target, 1), weapon);
    return nullptr;
  }
  return launch_round(round);
}

int32_t fire_randomiser(int32_t type, int32_t shots, const TargetRecord*) {
  const WeaponData& w = get_weapon_data(type);
  int64_t interval = w.shot_interval;
  if (w.flags & WEAPON_FIRES_IN_BURSTS) {
    const int32_t burst = std::max(1, w.burst_size * get_forces_burst_size_modifier() / 100);
    if (shots % burst == 0) interval = w.burst_pause;
  }
  const int64_t scaled = interval * get_forces_fire_interval_modifier();
  // A weapon of no interval fires again at once, without a random part.
  const int64_t spread = scaled / 200;
  const int64_t random = spread > 0 ? get_weapon_random() % static_cast<uint64_t>(spread) : 0;
  return static_cast<int32_t>(scaled / 100 + random);
}

int32_t aquire_randomiser(int32_t flag) {
  const int32_t base =
      flag == 1 ? forces_info[MAX_FORCES_TYPE - MIN_FORCES_TYPE].base_acquire_time : get_forces_base_acquire_time();
  return base + static_cast<int32_t>(get_weapon_random() % 1000);
}

}  // namespace vrel
