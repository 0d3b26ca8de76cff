/*
 * Steers the chin turret toward the gunner's view or the computer gunner's target, keeps the
 * muzzle flash on the barrel, and works out impact points and times for the sights. An aim finds
 * the turret parts again, picks a direction, holds it to the turret's reach, and then turns mount,
 * barrel and flash together. What it finds and decides stays in the one shared turret_gun, and the
 * target comes from silicon_gunner. The flash can be shown only after an aim has found the barrel.
 * The trajectory functions at the end use just their arguments and leave the turret alone.
 */
#include "source/weapons/sights.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "library/3dvisual/mobile_objects.h"
#include "library/debug/debug_log.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"
#include "source/avionics/views.h"
#include "source/game_state.h"
#include "source/models/flight_model.h"
#include "source/time_of_day.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"

namespace vrel {

// The mount, barrel and viewpoint pointers are borrowed from the helicopter object and go stale
// when it is rebuilt; the flash object is held here and must be destroyed from here.
TurretGun turret_gun{};

namespace {

// The computer gunner's target is taken only within this of the view.
constexpr int32_t TEN_DEGREES = 0x071C71C7;
constexpr int32_t INTERCEPT_REFINEMENTS = 3;
constexpr double FEET = 256.0;
constexpr double GRAVITY_FEET = 32.0;

// Accepts a null parent and returns null for a missing child, so lookups can be nested and checked
// once at the end. Only the upper bound of the index is tested.
Object3dInstance* sub_instance(const Object3dInstance* parent, int32_t index) {
  if (!parent || !parent->sub_instances || index >= parent->sub_instance_count) return nullptr;
  return parent->sub_instances[index];
}

int32_t hold(BinaryAngle angle, BinaryAngle below, BinaryAngle above) {
  return std::clamp(static_cast<int32_t>(angle), -static_cast<int32_t>(below), static_cast<int32_t>(above));
}

// The mount and the barrel of the helicopter as it is built now: the
// helicopter object is rebuilt whenever the gear moves or the load changes.
void find_turret_parts() {
  TurretGun& t = turret_gun;
  Object3dInstance* mount = sub_instance(sub_instance(model_3d, TURRET_CARRIER_SUB_OBJECT), TURRET_MOUNT_SUB_OBJECT);
  if (!mount) VREL_FATAL("Turret gun mount doesn't exist!!");
  Object3dInstance* barrel = sub_instance(mount, 0);
  if (!barrel) VREL_FATAL("Turret gun barrel doesn't exist!!");
  t.turret_gun_mount_object = mount;
  t.turret_gun_barrel_object = barrel;
  t.turret_gun_vp = barrel->world;
  // The flash is built once and outlives rebuilds of the helicopter, while the pointers above are
  // fetched anew on each call. An invalid flash object number leaves object_number at 0, which the
  // other functions take as having no flash.
  if (t.turret_gun_flash_object.object_number == 0 && is_3d_object_number_valid(TURRET_FLASH_OBJECT)) {
    const Object3dLists& lists = object_3d_lists[barrel->object_number];
    t.flash_object_rel_vp = Viewpoint{};
    // Identity stands when the barrel lists no sub-objects, putting the flash at the barrel's own
    // origin and orientation.
    mat_identity_3x3(t.flash_object_rel_vp.matrix);
    if (lists.sub_object_count > 0)
      std::memcpy(&t.flash_object_rel_vp, lists.sub_objects + 4, sizeof(Viewpoint));
    static const int32_t no_variants[20] = {};
    construct_3d_object(TURRET_FLASH_OBJECT, &t.turret_gun_flash_object, &t.flash_vp, no_variants);
    // As rounds are: drawn, never hit, damaged or taken for a target.
    t.turret_gun_flash_object.flags |= INSTANCE_DESTROYED;
    t.flash_shown = 0;
  }
}

// The muzzle's place in the world from the barrel's.
void place_flash() {
  TurretGun& t = turret_gun;
  const Viewpoint& b = *t.turret_gun_vp;
  const Viewpoint& r = t.flash_object_rel_vp;
  const Matrix3& m = b.matrix;
  // The offset is in barrel axes and the matrix rows are those axes in world terms, so each world
  // coordinate sums down a column.
  const int32_t x = add_wrapping(b.x, dot_fixed(r.x, m.m[0][0], r.y, m.m[1][0], r.z, m.m[2][0]));
  const int32_t y = add_wrapping(b.y, dot_fixed(r.x, m.m[0][1], r.y, m.m[1][1], r.z, m.m[2][1]));
  const int32_t z = add_wrapping(b.z, dot_fixed(r.x, m.m[0][2], r.y, m.m[1][2], r.z, m.m[2][2]));
  mat_mul_3x3_3x3(r.matrix, m, t.flash_vp.matrix);
  // Listed, it moves through the registry: it may cross into another sector.
  if (t.flash_shown) {
    set_mobile_object(&t.turret_gun_flash_object, x, y, z);
  } else {
    // An unlisted flash has no place in the registry to update, so its viewpoint is written
    // directly.
    t.flash_vp.x = x;
    t.flash_vp.y = y;
    t.flash_vp.z = z;
  }
}

// The mount takes only heading and the barrel only pitch. The flash comes last because it is
// placed from the barrel's world viewpoint, which has to reflect the new angles first.
void turn_turret(BinaryAngle heading, BinaryAngle pitch) {
  TurretGun& t = turret_gun;
  get_skew_only_transformation_matrix(heading, t.turret_gun_mount_object->relative->matrix);
  get_pitch_only_transformation_matrix(pitch, t.turret_gun_barrel_object->relative->matrix);
  maintain_3d_object(model_3d);
  // The flash rides on the muzzle.
  if (t.turret_gun_flash_object.object_number != 0) place_flash();
}

// arcsine(part / whole), a quarter turn when the part is the whole.
BinaryAngle arcsine_of(int64_t part, int64_t whole) {
  // A direction with no length in this plane, such as straight up for the heading, gives angle 0
  // and avoids dividing by zero.
  if (whole == 0) return 0;
  if (std::llabs(part) >= whole) return part < 0 ? 0u - 0x40000000u : 0x40000000u;
  // The ratio is a fraction of 2^31: 3 over 5 gives 1288490188. The test above keeps it below
  // 2^31, so it fits 32 bits.
  return get_arcsin(static_cast<int32_t>((part << 31) / whole));
}

Vector3 helicopter_position() { return {model_vp->x, model_vp->y, model_vp->z}; }

// An invalid weapon gives 0, which callers test for before dividing.
int32_t current_weapon_speed() {
  return is_weapon_type_valid(current_weapon) ? weapons_data[current_weapon].maximum_speed : 0;
}

}  // namespace

void forget_turret_gun() {
  TurretGun& t = turret_gun;
  // The flash must leave the world before its object is destroyed. The reset afterwards also
  // returns last_aim_tick to -1, so an earlier aim's result is not reused.
  show_turret_gun_flash(false);
  if (t.turret_gun_flash_object.object_number != 0) destruct_3d_object(&t.turret_gun_flash_object);
  t = TurretGun{};
}

void show_turret_gun_flash(bool shown) {
  TurretGun& t = turret_gun;
  // Asking for the state already in force does nothing, so the flash is never listed or removed
  // twice.
  if (t.turret_gun_flash_object.object_number == 0 || !t.turret_gun_vp || (t.flash_shown != 0) == shown) return;
  if (shown) {
    // Runs while flash_shown is still 0, so the position goes straight into the viewpoint before
    // the object is listed there.
    place_flash();
    place_mobile_object(&t.turret_gun_flash_object);
  } else {
    remove_mobile_object(&t.turret_gun_flash_object);
  }
  t.flash_shown = shown ? 1 : 0;
}

bool turret_angles_for(int64_t right, int64_t forward, int64_t up, BinaryAngle* heading, BinaryAngle* pitch) {
  const auto across = static_cast<int64_t>(isqrt64(static_cast<uint64_t>(right * right + forward * forward)));
  const auto length = static_cast<int64_t>(isqrt64(static_cast<uint64_t>(right * right + forward * forward + up * up)));
  const BinaryAngle h = arcsine_of(right, across), p = arcsine_of(up, length);
  const int32_t held_h = hold(h, TURRET_HEADING_LIMIT, TURRET_HEADING_LIMIT);
  const int32_t held_p = hold(p, TURRET_PITCH_DOWN_LIMIT, TURRET_PITCH_UP_LIMIT);
  *heading = static_cast<BinaryAngle>(held_h);
  *pitch = static_cast<BinaryAngle>(held_p);
  // True only if holding changed neither angle. Straight ahead and 30 degrees up gives pitch 20
  // and false.
  return held_h == static_cast<int32_t>(h) && held_p == static_cast<int32_t>(p);
}

int32_t position_turret_gun() {
  TurretGun& t = turret_gun;
  // Only a full aim at the target records its tick, so it runs once per tick; the along-view exits
  // are worked out again on each call.
  if (t.last_aim_tick == game_clock_time) return t.last_aim_result;
  find_turret_parts();
  BinaryAngle view_heading, view_pitch;
  get_gunners_view_mode_position(&view_heading, &view_pitch);
  view_heading = static_cast<BinaryAngle>(hold(view_heading, TURRET_HEADING_LIMIT, TURRET_HEADING_LIMIT));
  view_pitch = static_cast<BinaryAngle>(hold(view_pitch, TURRET_PITCH_DOWN_LIMIT, TURRET_PITCH_UP_LIMIT));
  const TargetRecord& target = silicon_gunner.current_target;
  const auto along_view = [&](int32_t result) {
    turn_turret(view_heading, view_pitch);
    return t.turret_gun_state = result;
  };
  if (!get_silicon_gunner_state()) return along_view(TURRET_ALONG_VIEW);
  if (target.kind == TARGET_NONE) return along_view(TURRET_CANNOT_BEAR);
  BinaryAngle target_heading, target_pitch;
  get_heading_and_pitch_to_current_target(&target_heading, &target_pitch);
  // Unsigned subtraction wraps to the short way round: 350 minus 5 degrees reads as -15. Widening
  // to 64 bits keeps abs defined for the most negative value. The view was already held to the
  // turret's limits, so the comparison is with where the turret can point.
  if (std::abs(int64_t{static_cast<int32_t>(target_heading - view_heading)}) > TEN_DEGREES ||
      std::abs(int64_t{static_cast<int32_t>(target_pitch - view_pitch)}) > TEN_DEGREES)
    return along_view(TURRET_ON_TARGET);

  Vector3 aim = get_target_pos(&target);
  if (get_target_speed(&target) != 0) {
    Vector3 heading{};
    get_target_heading_vector(&target, heading);
    // The target's present position goes in as aim and is overwritten by the intercept point; a
    // stationary target skips this.
    get_intercept_point(helicopter_position(), get_weapon_data(WEAPON_TURRET_GUN).maximum_speed, aim, heading,
                        get_target_speed(&target), INTERCEPT_REFINEMENTS, aim);
  }
  t.turret_gun_intercept = aim;
  const Viewpoint& from = *t.turret_gun_vp;
  const int64_t dx = subtract_wrapping(aim.x, from.x), dy = subtract_wrapping(aim.y, from.y),
                dz = subtract_wrapping(aim.z, from.z);
  const Matrix3& m = model_vp->matrix;
  // Projects the world offset on a helicopter axis, one matrix row each for right, forward and up.
  // Entries are fractions of 2^31, hence the shift.
  const auto along = [&](int32_t row) {
    return (dx * m.m[row][0] + dy * m.m[row][1] + dz * m.m[row][2]) >> 31;
  };
  BinaryAngle heading, pitch;
  const bool within = turret_angles_for(along(0), along(1), along(2), &heading, &pitch);
  turn_turret(heading, pitch);
  t.turret_gun_state = within ? TURRET_ON_TARGET : TURRET_CANNOT_BEAR;
  t.last_aim_tick = game_clock_time;
  t.last_aim_result = t.turret_gun_state;
  return t.turret_gun_state;
}

int32_t get_vrel_range_to_target() {
  const TargetRecord& target = silicon_gunner.current_target;
  if (target.kind == TARGET_NONE || !model_vp) return 0;
  const Vector3 at = get_target_pos(&target);
  return get_3d_range(subtract_wrapping(at.x, model_vp->x), subtract_wrapping(at.y, model_vp->y),
                      subtract_wrapping(at.z, model_vp->z));
}

double compute_bomb_trajectory(const Vector3& position, const Vector3& velocity, Vector3& out) {
  const double vz = velocity.z / FEET, pz = position.z / FEET;
  // Solves height + vz*t - 16*t*t = 0 for the later root. From 1600 feet in level flight, root is
  // 102400, its square root 320, and t 10 seconds. If root is not positive, t is 0 and the release
  // point comes back.
  const double root = vz * vz + 2 * GRAVITY_FEET * pz;
  const double t = root > 0 ? (vz + std::sqrt(root)) / GRAVITY_FEET : 0;
  const auto along = [t](int32_t p, int32_t v) {
    // Clamped first because converting an out-of-range double to an integer is undefined.
    return static_cast<int32_t>(std::clamp(p + v * t, double{INT32_MIN}, double{INT32_MAX}));
  };
  out = {along(position.x, velocity.x), along(position.y, velocity.y),
         static_cast<int32_t>(std::clamp(position.z + t * (velocity.z - t * 0.5 * GRAVITY_FEET * FEET),
                                         double{INT32_MIN}, double{INT32_MAX}))};
  return t;
}

double compute_rocket_trajectory(const Viewpoint& viewpoint, const Vector3& direction, Vector3& out) {
  // A straight line with no drop: from height 25600 at -2560 a second, t is 10. Climbing from
  // above height 0 gives a negative time.
  const double t = direction.z != 0 ? -static_cast<double>(viewpoint.z) / direction.z : -1;
  const auto along = [t](int32_t p, int32_t d) {
    return static_cast<int32_t>(std::clamp(p + d * t, double{INT32_MIN}, double{INT32_MAX}));
  };
  out = {along(viewpoint.x, direction.x), along(viewpoint.y, direction.y), along(viewpoint.z, direction.z)};
  return t;
}

int32_t current_weapon_time_till_impact() {
  const WeaponRound* round = get_last_round_fired();
  const TargetRecord& target = silicon_gunner.current_target;
  const int32_t speed = current_weapon_speed();
  if (!round || target.kind == TARGET_NONE || speed <= 0) return 0;
  const Vector3 at = get_target_pos(&target);
  // Integer division drops the fraction, so less than a second of flight left reads as 0.
  return get_3d_range(subtract_wrapping(at.x, round->position.x), subtract_wrapping(at.y, round->position.y),
                      subtract_wrapping(at.z, round->position.z)) /
         speed;
}

void get_calculated_weapon_intercept_point(Vector3& out) {
  TargetRecord& target = silicon_gunner.current_target;
  out = {};
  if (target.kind == TARGET_NONE) return;
  out = get_target_pos(&target);
  const int32_t speed = current_weapon_speed();
  if (target.kind != TARGET_MOBILE_OBJECT || get_target_classification(&target) != TARGET_CLASS_AIR || speed <= 0)
    return;
  // Where the target will be when the rounds get there.
  const int64_t t = get_vrel_range_to_target() / speed;
  Vector3 forward{};
  get_target_heading_vector(&target, forward);
  const int64_t lead = int64_t{get_target_speed(&target)} * t;
  // The heading vector is a fraction of 2^31, so a lead of 600 with forward.x at one half moves x
  // by 300.
  out.x = add_wrapping(out.x, static_cast<int32_t>(forward.x * lead >> 31));
  out.y = add_wrapping(out.y, static_cast<int32_t>(forward.y * lead >> 31));
  out.z = add_wrapping(out.z, static_cast<int32_t>(forward.z * lead >> 31));
}

}  // namespace vrel
