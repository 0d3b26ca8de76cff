/*
 * Lends target records out of one fixed array and answers questions about whatever a record points
 * at. The record's kind decides how its untyped object pointer is read: as a ground object, as a
 * mobile instance, or not at all for a fixed point, which has just a position. A mobile instance
 * leads on through its owner to a drone or a weapon round, so those answers come from live data
 * rather than from the record. The designate functions take slots and release_target_sanely
 * returns them, keeping the count in step with the records in use.
 */
#include "source/weapons/targets.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/line_of_sight.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug_log.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/player_drone.h"
#include "source/menus/gameplay_grid.h"
#include "source/models/flight_model.h"
#include "source/weapons/object_patch_table.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"

namespace vrel {

TargetPool target_pool = {};

namespace {

TargetPool& pool = target_pool;

// A sector is 2 to the power 22, or 4194304, units on a side; shifting a coordinate right by this
// gives its sector number.
constexpr int32_t SECTOR_SHIFT = 22;

// Tests the address alone, not the kind: a free slot still belongs to the pool, while a record
// embedded in a drone does not.
bool in_pool(const TargetRecord* record) {
  return record >= pool.targets && record < pool.targets + MAX_TARGETS;
}

const GroundObjectRecord* ground_object_of(const TargetRecord* record) {
  return static_cast<const GroundObjectRecord*>(record->object);
}
const Object3dInstance* instance_of(const TargetRecord* record) {
  return static_cast<const Object3dInstance*>(record->object);
}

// The drone or round behind a mobile record; null when it is something else.
const Drone* drone_of(const TargetRecord* record) {
  // The kind must be tested before the object pointer is read as an instance; a ground object read
  // that way would yield a meaningless owner_kind.
  if (record->kind != TARGET_MOBILE_OBJECT) return nullptr;
  const Object3dInstance* instance = instance_of(record);
  return instance->owner_kind == INSTANCE_OWNER_DRONE ? static_cast<const Drone*>(instance->owner)
                                                       : nullptr;
}
const WeaponRound* round_of(const TargetRecord* record) {
  if (record->kind != TARGET_MOBILE_OBJECT) return nullptr;
  const Object3dInstance* instance = instance_of(record);
  return instance->owner_kind == INSTANCE_OWNER_WEAPON_ROUND
             ? static_cast<const WeaponRound*>(instance->owner)
             : nullptr;
}

// Every query but the few that answer anything asks this first.
void check_target(const TargetRecord* record) {
  if (record->kind == TARGET_NONE) {
    VREL_FATAL("Trying to get data on target of unknown type");
  } else if (record->kind < TARGET_NONE || record->kind > TARGET_FIXED_POINT) {
    VREL_FATAL("Trying to get data on target of illegal (%d) type", record->kind);
  } else if (record->kind == TARGET_MOBILE_OBJECT) {
    const int32_t owner = instance_of(record)->owner_kind;
    if (owner != INSTANCE_OWNER_DRONE && owner != INSTANCE_OWNER_WEAPON_ROUND) {
      VREL_FATAL("Mobile instance of unknown type...");
    }
  }
}

Vector3 instance_position(const Object3dInstance* instance) {
  const Viewpoint& vp = *instance->world;
  return {vp.x, vp.y, vp.z};
}

// The side sits in bits 1 and 2 of the flags, for ground objects and instances alike: flags of 5
// give (5 >> 1) & 3 = 2.
int32_t object_side(uint32_t flags) { return static_cast<int32_t>((flags >> 1) & 3); }

const char* header_name(int32_t object, int32_t long_name) {
  if (!is_3d_object_number_valid(object)) return "Illegal target type";
  const Object3dHeader* header = object_3d_headers[object];
  const char* name = long_name ? header->long_name : header->short_name;
  const std::size_t size = long_name ? sizeof header->long_name : sizeof header->short_name;
  // The search for the terminator stops at the array's size, so a name that fills its array
  // without one is replaced instead of being read past its end.
  return std::memchr(name, 0, size) ? name : "Illegal target type";
}

// The gameplay cell's slot whose site is this ground object.
template <int N>
bool holds_site(GameplayObject* const (&slots)[N], const void* object) {
  // Slots may be empty, hence the null tests. Objects are compared, not records, because a second
  // record designated on the same site has another address but the same object.
  for (const GameplayObject* site : slots) {
    if (site && site->own_target && site->own_target->object == object) return true;
  }
  return false;
}

// Finds the gameplay cell under the record's position and lets the group of slots that holds the
// object pick the reach. An object outside the grid, or in none of the groups, has reach 0.
int32_t ground_weapon_range(const TargetRecord* record, bool maximum) {
  const GameplayCell* cell = get_gameplay_cell(record->position.x, record->position.y);
  if (!cell) return 0;
  if (holds_site(cell->aaa, record->object)) return maximum ? AAA_MAX_RANGE : AAA_MIN_RANGE;
  if (holds_site(cell->sam, record->object)) return maximum ? SAM_MAX_RANGE : SAM_MIN_RANGE;
  if (holds_site(cell->tanks, record->object)) return maximum ? TANK_MAX_RANGE : TANK_MIN_RANGE;
  if (holds_site(cell->apc, record->object)) {
    // The apc slots have no single reach: the object number picks the AAA or SAM figures, and
    // numbers not listed get 0 although they are sites.
    switch (ground_object_of(record)->object_number) {
      case 54: case 96: case 208: return maximum ? AAA_MAX_RANGE : AAA_MIN_RANGE;
      case 201: return maximum ? SAM_MAX_RANGE : SAM_MIN_RANGE;
      default: return 0;
    }
  }
  return 0;
}

int32_t target_weapon_range(const TargetRecord* record, bool maximum) {
  check_target(record);
  if (const Drone* drone = drone_of(record)) {
    return drone->ranges[maximum ? AIR_WEAPON_MAX_RANGE : AIR_WEAPON_MIN_RANGE];
  }
  if (record->kind == TARGET_GROUND_OBJECT) return ground_weapon_range(record, maximum);
  return 0;
}

// Flares and chaff answer 0, but another kind of round as the target is fatal. Free, ground and
// fixed records leave at the first line, so check_target is not called.
int32_t decoy_state(const TargetRecord* record, bool chaff) {
  if (record->kind != TARGET_MOBILE_OBJECT) return 0;
  if (const Drone* drone = drone_of(record)) return chaff ? get_drone_chaffed(drone) : get_drone_flared(drone);
  if (const WeaponRound* round = round_of(record)) {
    if (round->type == WEAPON_FLARE || round->type == WEAPON_CHAFF) return 0;
    VREL_FATAL("Weapon targeted on another weapon! How'd that happen?");
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- the pool

TargetRecord* get_next_target_slot() {
  // The count goes up before the search, and both failing paths take it down again so that it
  // matches the records lent out. With 6048 in use it reaches 6049 and the request is refused.
  if (++pool.number_active_targets > MAX_TARGETS) {
    VREL_FATAL("No target slots left");
    --pool.number_active_targets;
    return nullptr;
  }
  // Searches in a ring from the rover: with rover at 6000 the first pass tries 6000 to 6047 and
  // the second 0 to 5999, so no slot is looked at twice.
  for (int32_t pass = 0; pass < 2; ++pass) {
    const int32_t from = pass == 0 ? pool.rover : 0;
    const int32_t to = pass == 0 ? MAX_TARGETS : pool.rover;
    for (int32_t i = from; i < to; ++i) {
      if (pool.targets[i].kind != TARGET_NONE) continue;
      pool.rover = i + 1 < MAX_TARGETS ? i + 1 : 0;
      // The slot still says TARGET_NONE here. The caller must set a kind, or a later search will
      // take it for free and lend it out twice.
      return &pool.targets[i];
    }
  }
  // The count only counts records handed out.
  --pool.number_active_targets;
  return nullptr;
}

TargetRecord* designate_ground_target(GroundObjectRecord* object, const Vector3& position) {
  TargetRecord* record = get_next_target_slot();
  if (!record) return nullptr;
  *record = TargetRecord{};
  record->position = position;
  record->kind = TARGET_GROUND_OBJECT;
  record->object = object;
  return record;
}

TargetRecord* designate_fixed_point_target(const Vector3& position) {
  // Asked first because get_next_target_slot treats a full pool as fatal, while for an aim point
  // it is an ordinary outcome.
  if (pool.number_active_targets >= MAX_TARGETS) return nullptr;
  TargetRecord* record = get_next_target_slot();
  if (!record) return nullptr;
  *record = TargetRecord{};
  record->position = position;
  record->kind = TARGET_FIXED_POINT;
  return record;
}

void release_target_sanely(TargetRecord* record) {
  if (!record) return;
  if (record->kind == TARGET_MOBILE_OBJECT) {
    switch (instance_of(record)->owner_kind) {
      case INSTANCE_OWNER_DRONE:
        return;  // the drone's own record
      case INSTANCE_OWNER_WEAPON_ROUND:
        VREL_FATAL("Trying to release weapon round as target, no AMMs thank you!");
        return;
      case INSTANCE_OWNER_NONE:
        VREL_FATAL("Weapon targeted on object with unknown user type!");
        return;
      default:
        VREL_FATAL("Weapon targeted on object with illegal user type!");
        return;
    }
  }
  // A free record given back twice, or a record held outside the pool,
  // does not move the count.
  const bool counted = in_pool(record) && record->kind != TARGET_NONE;
  *record = TargetRecord{};
  // The decision to count was made before the record was wiped; afterwards the kind is TARGET_NONE
  // and a first release would look like a repeated one.
  if (counted) --pool.number_active_targets;
}

int32_t get_number_active_targets() { return pool.number_active_targets; }
int32_t is_pool_target(const TargetRecord* record) { return in_pool(record); }

// ---------------------------------------------------------------- queries

int32_t get_target_position(const TargetRecord* record, Vector3& out) {
  out = get_target_pos(record);
  return 1;
}

Vector3 get_target_pos(const TargetRecord* record) {
  check_target(record);
  switch (record->kind) {
    case TARGET_GROUND_OBJECT: return {record->position.x, record->position.y, 0};
    case TARGET_MOBILE_OBJECT: return instance_position(instance_of(record));
    default: return record->position;
  }
}

int32_t get_target_heading_vector(const TargetRecord* record, Vector3& out) {
  check_target(record);
  if (record->kind == TARGET_GROUND_OBJECT) {
    // The shift brings the stored heading to the scale of the trig tables. Heading 0 gives sine 0
    // and cosine 1, so it points along +y, like the fixed point's default.
    const BinaryAngle heading = static_cast<BinaryAngle>(ground_object_of(record)->heading) << 16;
    out = {get_sine(heading), get_cosine(heading), 0};
  } else if (record->kind == TARGET_MOBILE_OBJECT) {
    const Drone* drone = drone_of(record);
    // The player's own drone is answered from the flight model, as its velocity cut to unit
    // length, so the vector follows its movement. Other drones and rounds use row 1 of their
    // matrix.
    if (drone && drone == user_drone) {
      get_model_world_velocity_vector(out);
      get_3d_normalised_unit_vector(out);
    } else {
      const Matrix3& m = instance_of(record)->world->matrix;
      out = {m.m[1][0], m.m[1][1], m.m[1][2]};
    }
  } else {
    out = {0, FIXED_ONE, 0};
  }
  return 1;
}

int32_t get_target_object_number(const TargetRecord* record) {
  check_target(record);
  if (record->kind == TARGET_GROUND_OBJECT) return ground_object_of(record)->object_number;
  if (record->kind == TARGET_MOBILE_OBJECT) return instance_of(record)->object_number;
  return 0;
}

int32_t get_target_speed(const TargetRecord* record) {
  check_target(record);
  if (const Drone* drone = drone_of(record)) return get_drone_speed(drone);
  if (const WeaponRound* round = round_of(record)) return round->speed;
  return 0;
}

int32_t get_target_status(const TargetRecord* record) {
  // Must come before check_target, which treats a free record as fatal; here it simply means that
  // the target is gone.
  if (record->kind == TARGET_NONE) return 1;
  check_target(record);
  if (record->kind == TARGET_GROUND_OBJECT) return (ground_object_of(record)->flags & GROUND_OBJECT_DESTROYED) != 0;
  if (const Drone* drone = drone_of(record)) return (drone->instance.flags & INSTANCE_DESTROYED) != 0;
  return 0;
}

int32_t get_target_side(const TargetRecord* record) {
  check_target(record);
  if (record->kind == TARGET_GROUND_OBJECT) return object_side(ground_object_of(record)->flags);
  if (record->kind == TARGET_MOBILE_OBJECT) return object_side(instance_of(record)->flags);
  return SIDE_NONE;
}

int32_t target_emits_radar(const TargetRecord* record) {
  check_target(record);
  const Drone* drone = drone_of(record);
  return drone ? object_is_radar(drone->instance.object_number) : 0;
}

int32_t get_target_classification(TargetRecord* record) {
  // The first answer is cached and returned from then on, even if the target changes later. Wiping
  // the record, on release or designation, clears it.
  if (record->classification != TARGET_CLASS_UNKNOWN) return record->classification;
  check_target(record);
  int32_t classification = TARGET_CLASS_SURFACE;
  if (record->kind == TARGET_MOBILE_OBJECT) {
    const Drone* drone = drone_of(record);
    // A mobile target that is not a drone is a weapon round and counts as air. Drones of classes
    // other than these two stay surface.
    if (!drone || drone->drone_class == DRONE_CLASS_HELICOPTER || drone->drone_class == DRONE_CLASS_FIXED_WING) {
      classification = TARGET_CLASS_AIR;
    }
  } else if (record->kind == TARGET_FIXED_POINT) {
    // A point is surface at exactly the terrain's elevation; one unit above or below makes it air.
    if (record->position.z != get_terrain_elevation(record->position.x, record->position.y)) {
      classification = TARGET_CLASS_AIR;
    }
  }
  record->classification = classification;
  return classification;
}

int32_t target_laser_designated_by_ground_forces(const TargetRecord* record) {
  if (record->kind == TARGET_GROUND_OBJECT) {
    return (ground_object_of(record)->flags & GROUND_OBJECT_LASER_DESIGNATED) != 0;
  }
  if (record->kind == TARGET_MOBILE_OBJECT) {
    if (const Drone* drone = drone_of(record)) return (drone->flags & DRONE_LASER_DESIGNATED) != 0;
  }
  return 0;
}

int32_t has_target_chaffed(const TargetRecord* record) { return decoy_state(record, true); }
int32_t has_target_flared(const TargetRecord* record) { return decoy_state(record, false); }

int32_t targets_equivalent(const TargetRecord* a, const TargetRecord* b) {
  if (a == b) return 1;
  if (!a || !b || a->kind != b->kind) return 0;
  // Fixed points have no object to compare, so an equal position decides.
  if (a->kind == TARGET_FIXED_POINT) return a->position == b->position;
  return a->kind != TARGET_NONE && a->object == b->object;
}

const char* get_target_name(const TargetRecord* record, int32_t long_name) {
  // Handled without check_target, so that a free record or one of illegal kind yields a text to
  // show instead of a fatal stop.
  switch (record->kind) {
    case TARGET_NONE: return "No Target";
    case TARGET_GROUND_OBJECT: return header_name(ground_object_of(record)->object_number, long_name);
    case TARGET_MOBILE_OBJECT: {
      const Object3dInstance* instance = instance_of(record);
      if (instance->owner_kind == INSTANCE_OWNER_DRONE)
        if (const char* player = user_name_for_drone(static_cast<const Drone*>(instance->owner))) return player;
      return header_name(instance->object_number, long_name);
    }
    case TARGET_FIXED_POINT: return "Fixed point target";
    default: return "Illegal target type";
  }
}

int32_t target_in_sector_range(const TargetRecord* record, const Vector3& point, int32_t range) {
  constexpr int32_t SECTOR = 1 << SECTOR_SHIFT;
  int32_t sectors = range >> SECTOR_SHIFT;
  // Rounds to the nearest sector, an exact half going down: 11000000 is 2 sectors with 2611392
  // left over, more than 2097152, so it becomes 3, while 10000000 stays at 2.
  if ((range & (SECTOR - 1)) > SECTOR / 2) ++sectors;
  const Vector3 target = get_target_pos(record);
  const int32_t dx = (target.x >> SECTOR_SHIFT) - (point.x >> SECTOR_SHIFT);
  const int32_t dy = (target.y >> SECTOR_SHIFT) - (point.y >> SECTOR_SHIFT);
  // Compares whole sectors on x and y separately, so the area is a square and height is ignored.
  // At 0 sectors, two points a unit apart across a sector border are out of range.
  return std::abs(dx) <= sectors && std::abs(dy) <= sectors;
}

int32_t line_of_sight_on_target(const TargetRecord* observer, const TargetRecord* target) {
  return line_intercepts_target(get_target_pos(observer), get_target_pos(target), observer, target);
}

int32_t line_intercepts_target(const Vector3& from, const Vector3& to, const TargetRecord* observer,
                               const TargetRecord* target) {
  constexpr int32_t FINE_SAMPLING_SHIFT = 3;
  if (!terrain_weighted_los_clear(from, to, FINE_SAMPLING_SHIFT)) return 0;
  // The line starts at the observer, whose own instance is left out so that it cannot be reported
  // as the obstacle.
  const Object3dInstance* skip =
      observer && observer->kind == TARGET_MOBILE_OBJECT ? instance_of(observer) : nullptr;
  const Object3dInstance* mobile = mobile_object_line_collision_test(from, to, skip, nullptr);
  Vector3 where{};
  const GroundObjectRecord* ground = ground_object_line_collision_test(from, to, &where, nullptr);
  if (!mobile && !ground) return 1;
  // Once a mobile object is struck the answer rests on it alone: the line counts as clear when it
  // is the target's own instance, and a ground object also found is not consulted.
  if (mobile) return target->kind == TARGET_MOBILE_OBJECT && mobile == target->object;
  if (target->kind == TARGET_MOBILE_OBJECT) return 1;
  // A ground target is expected to be struck itself, so that hit counts as clear. A fixed point
  // has no object, so a ground object on the line blocks it.
  return target->kind == TARGET_GROUND_OBJECT && ground == target->object;
}

int32_t get_target_min_weapon_range(const TargetRecord* record) { return target_weapon_range(record, false); }
int32_t get_target_max_weapon_range(const TargetRecord* record) { return target_weapon_range(record, true); }

// One line naming the drone; the drone's own dump is not followed, as two
// drones aiming at each other would dump each other for ever.
void display_target_debug(const TargetRecord* record) {
  const Drone* drone = record ? drone_of(record) : nullptr;
  if (!drone) return;
  char line[64];
  std::snprintf(line, sizeof line, "Target drone %d of task %d", drone->number,
                drone->task ? drone->task->number : -1);
}

}  // namespace vrel
