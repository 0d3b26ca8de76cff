// Target records: whatever can be aimed at, tracked, designated or hit (a
// ground object, a mobile instance, a fixed point), and every question asked
// of one. Pool records are lent out and must all come back: the pool is not
// cleared between flights.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

struct GroundObjectRecord;
struct Object3dInstance;

enum TargetKind : int32_t {
  TARGET_NONE = 0,  // a free pool record
  TARGET_GROUND_OBJECT = 1,
  TARGET_MOBILE_OBJECT = 2,
  TARGET_FIXED_POINT = 3,
};

enum TargetClassification : int32_t {
  TARGET_CLASS_UNKNOWN = 0,
  TARGET_CLASS_SURFACE = 1,
  TARGET_CLASS_AIR = 2,
};

struct TargetRecord {
  Vector3 relative_position;  // target minus observer (the computer gunner's)
  Vector3 position;           // kinds 1 and 3 (ground objects: x and y)
  int32_t priority_score;
  int32_t kind;            // TargetKind
  int32_t classification;  // TargetClassification, cached
  void* object;            // GroundObjectRecord, Object3dInstance or null
};

inline constexpr int32_t MAX_TARGETS = 6048;

struct TargetPool {
  TargetRecord targets[MAX_TARGETS];
  int32_t number_active_targets;
  int32_t rover;  // where the next search begins
};
// Kept for the program's run.
extern TargetPool target_pool;

// Null when the pool has no free record (the count is then unchanged).
TargetRecord* designate_ground_target(GroundObjectRecord* object, const Vector3& position);
// Aim points come and go all flight: a full pool gives null, never a stop,
// and the asker goes on without a target.
TargetRecord* designate_fixed_point_target(const Vector3& position);
// Counts one more record in use and returns a free one; fatal beyond 6048.
TargetRecord* get_next_target_slot();
// Gives a pool record back; a drone's own record and null are ignored.
void release_target_sanely(TargetRecord* record);
// Records lent out and not yet given back.
int32_t get_number_active_targets();
// Whether the record is one of the pool's (and not one embedded elsewhere).
int32_t is_pool_target(const TargetRecord* record);

int32_t get_target_position(const TargetRecord* record, Vector3& out);
// The same position (the instance's for a mobile target).
Vector3 get_target_pos(const TargetRecord* record);
int32_t get_target_heading_vector(const TargetRecord* record, Vector3& out);
int32_t get_target_object_number(const TargetRecord* record);
// World units per second.
int32_t get_target_speed(const TargetRecord* record);
// 1 when the target is gone.
int32_t get_target_status(const TargetRecord* record);
int32_t get_target_side(const TargetRecord* record);  // ForceSide
int32_t target_emits_radar(const TargetRecord* record);
int32_t get_target_classification(TargetRecord* record);
int32_t target_laser_designated_by_ground_forces(const TargetRecord* record);
int32_t has_target_chaffed(const TargetRecord* record);
int32_t has_target_flared(const TargetRecord* record);
int32_t targets_equivalent(const TargetRecord* a, const TargetRecord* b);
const char* get_target_name(const TargetRecord* record, int32_t long_name);
int32_t target_in_sector_range(const TargetRecord* record, const Vector3& point, int32_t range);
// Whether the line from the observer to the target clears the terrain and
// every other object; the observer may be null.
int32_t line_of_sight_on_target(const TargetRecord* observer, const TargetRecord* target);
int32_t line_intercepts_target(const Vector3& from, const Vector3& to,
                               const TargetRecord* observer, const TargetRecord* target);
int32_t get_target_min_weapon_range(const TargetRecord* record);
int32_t get_target_max_weapon_range(const TargetRecord* record);
void display_target_debug(const TargetRecord* record);

// The weapon reach of the gameplay grid's sites, in world units.
inline constexpr int32_t AAA_MIN_RANGE = 128000, AAA_MAX_RANGE = 1344000;
inline constexpr int32_t SAM_MIN_RANGE = 1280000, SAM_MAX_RANGE = 6400000;
inline constexpr int32_t TANK_MIN_RANGE = 25600, TANK_MAX_RANGE = 97999872;

}  // namespace vrel
