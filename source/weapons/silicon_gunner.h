// The computer gunner: it scans the enemy around the helicopter, ranks what
// it sees by the mission's attack priorities, range, angle and threat, keeps
// the best as the player's target, lasers it and calls it out; and the
// player's own target track by hand.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"
#include "source/weapons/targets.h"

namespace vrel {

struct Waypoint;

inline constexpr int32_t SG_PRIORITIES = 8;

enum SiliconGunnerMode : int32_t {
  SG_MODE_EN_ROUTE = 1,
  SG_MODE_ATTACK_AREA = 2,
};

// Reset at flight start.
struct SiliconGunnerFlight {
  TargetRecord current_target;  // the player's target; kind 0 while there is none
  TargetRecord possible_sg_target;  // the candidate being scored
  TargetRecord non_viable_target;   // rejected until a new target is found
  int32_t sg_status;         // the computer gunner is on
  int32_t manual_lock_mode;  // target track by hand is on
  int32_t sg_last_changed;   // game clock tick of the last switch
  int32_t sg_target_priorities[SG_PRIORITIES];  // TargetCategory, most wanted first
  int32_t sg_mode;  // SiliconGunnerMode
  Waypoint* closest_waypoint;
  int32_t closest_waypoint_range;
  double closest_tgt;  // screen distance of the best hand-tracked candidate
  int32_t first_run;   // the scan has not yet taken a candidate
  int32_t target_was_in_range;
  int32_t last_target_sound;
  int32_t vrel_laser_designator_status;
};
extern SiliconGunnerFlight silicon_gunner;

extern const int32_t sg_default_target_priorities[SG_PRIORITIES];

void initialise_silicon_gunner();
// S, T and Backspace.
void register_silicon_gunner_keys();
// Per displayed frame: keep or lose the lock, search, laser.
void silicon_gunner_scan();
// 1 while the gunner or the target track is on (the gunner's head follows).
int32_t get_silicon_gunner_state();
// The gunner and the target track off, and no current target.
void disable_silicon_gunner();
int32_t get_laser_designation_state();
const int32_t* get_default_sg_priorities();

// A direction relative to the helicopter: heading within +-90 degrees (a
// point behind gives its mirror image in front), pitch within -60 to +40.
// 0 (and 0, 0) without a target or a helicopter.
int32_t get_heading_and_pitch_to_current_target(BinaryAngle* heading, BinaryAngle* pitch);
int32_t get_heading_and_pitch_to_target(const TargetRecord* record, BinaryAngle* heading,
                                        BinaryAngle* pitch);
int32_t get_heading_and_pitch_to_vec3d(const Vector3& position, BinaryAngle* heading,
                                       BinaryAngle* pitch);
// Within 90 degrees of heading of the forward axis.
int32_t test_target_in_front(Vector3 vector, Vector3 forward);

// The steps of the scan, for tests.
int32_t scan_for_target();
void prioritise_sg_target(TargetRecord& candidate);
void set_sg_target_priorities(const int32_t* list);
void play_target_recognition_sound_effect(int32_t object_number);
// The key operations.
void cycle_silicon_gunner();
void sg_start_track();
void break_sg_track();

}  // namespace vrel
