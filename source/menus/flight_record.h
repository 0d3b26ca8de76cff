// The flight record behind the debrief and the planning map's track: an
// append-only log of the flight's events (time flown, the player's track,
// waypoints reached, kills, what killed the player, landings), and the
// mission accounting ("bill") that counts the mission's targets down while
// the flight runs and says once in the cockpit when every goal is met.
//
// Records hold indices (drone and waypoint slots, ground-object handles),
// never pointers into pools, so a record stays meaningful however the pools
// are reused until clear_debrief_record.
#pragma once
#include <cstdint>
#include <vector>

#include "source/weapons/damage.h"

namespace vrel {

struct Drone;
struct Waypoint;
struct GroundObjectRecord;
struct Object3dInstance;

enum DebriefRecordType : int32_t {
  DEBRIEF_RECORD_UNUSED = 0,
  DEBRIEF_TIME_ELAPSED = 2,
  DEBRIEF_PLAYER_POSITION = 3,
  DEBRIEF_MOBILE_OBJECT_DESTROYED = 8,
  DEBRIEF_GROUND_OBJECT_DESTROYED = 9,
  DEBRIEF_WAYPOINT_ACHIEVED = 10,
  DEBRIEF_LANDING_EVALUATION = 12,
  DEBRIEF_KILLED_BY_DRONE = 13,
  DEBRIEF_KILLED_BY_GROUND_OBJECT = 14,
};

// A kill of this machine's shooters; a remote report names the destroyer by
// its KillCode.
inline constexpr int32_t KILLER_LOCAL = 0;

inline constexpr int32_t NO_RECORD_HANDLE = -1;

// One event; the operands by type:
//   2  a ticks
//   3  a world x, b world y
//   8  a firing ground object, b firing drone, remote killer code,
//      object the destroyed drone, value its object number, side its side
//   9  a firing ground object, b firing drone, remote killer code,
//      object the destroyed ground object, value its object number before
//      the kill, side its side
//   10 object the waypoint
//   12 object the LandingGrade
//   13 value the weapon type, object the drone
//   14 value the weapon type, object the ground object
// Drones and waypoints are pool slots, ground objects handles
// (ground_object_handle); NO_RECORD_HANDLE for none.
struct DebriefRecord {
  int32_t type;  // DebriefRecordType
  int32_t a, b;
  int32_t value;
  int32_t remote;  // KillCode, KILLER_LOCAL for this machine's
  int32_t object;
  int32_t side;  // GameplaySide of a destroyed object
};

inline constexpr int32_t DEBRIEF_RECORDS_PER_BLOCK = 1000;

struct DebriefRecordBlock {
  DebriefRecord records[DEBRIEF_RECORDS_PER_BLOCK];
  DebriefRecordBlock* previous;
  DebriefRecordBlock* next;
};

// From one clear_debrief_record to the next.
struct DebriefRecordList {
  DebriefRecordBlock* first_debrief_group;
  DebriefRecordBlock* last_debrief_group;
  int32_t total_number_debrief_records;
  int32_t number_debrief_player_position_records;
  int32_t last_debrief_position_x, last_debrief_position_y;
  int32_t last_group_used;  // records written in the last block
};
extern DebriefRecordList flight_record;

// More than a route's Target waypoints can ever be.
inline constexpr int32_t MAX_BILL_TARGETS = 64;

// The mission accounting, reset by initialise_bill at each take-off.
struct MissionBill {
  int32_t ground_targets_to_hit;
  int32_t mobile_targets_to_hit;
  int32_t mission_accomplished;
  // The ground objects the route's Target waypoints marked, each once.
  int32_t marked_targets[MAX_BILL_TARGETS];
  int32_t marked_target_count;
};
extern MissionBill mission_bill;

// Appends one record; consecutive time records of one block merge.
void actually_add_debrief_record(int32_t type, int32_t a, int32_t b, int32_t value, int32_t remote,
                                 int32_t object, int32_t side = 0);

// Game clock ticks flown; once per simulation step.
void record_time_elapsed(int32_t ticks);
// A position record when either coordinate moved 128000 or more from the
// last one; the first position of a flight is always recorded.
void record_player_position(int32_t x, int32_t y);
void record_waypoint_achieved(const Waypoint* waypoint);
// A touch-down's LandingGrade.
void record_landing_evaluation(int32_t grade);
// Kills by this machine's shooters (either shooter may be null), then the
// count against the mission's targets.
void record_ground_object_destroyed(GroundObjectRecord* record,
                                    const GroundObjectRecord* firing_ground_object,
                                    const Drone* firing_drone);
void record_mobile_object_destroyed(const Object3dInstance* instance,
                                    const GroundObjectRecord* firing_ground_object,
                                    const Drone* firing_drone);
// Kills a peer reported, with its killer code: a code outside 1 to 3 is
// kept as a kill without a shooter.
void record_remote_ground_object_destroyed(GroundObjectRecord* record, int32_t killer_code);
void record_remote_mobile_object_destroyed(const Object3dInstance* instance, int32_t killer_code);
// What shot the player's helicopter down.
void record_killed_by_drone(const Drone* drone, int32_t weapon);
void record_killed_by_ground_object(const GroundObjectRecord* record, int32_t weapon);
// Stores nothing: counts one recon point.
void record_recon_point_complete(int32_t any);

// Frees every block; the counters and the last position go back to 0.
void clear_debrief_record();
// Every ground object the record says was destroyed gets back its object
// number and loses its destroyed bit.
void debrief_restore_ground_objects();
// The track in colour 245 through the 2D world drawing.
void draw_debrief_player_route();

// Walks the record in order; the callback returns false to stop.
template <typename Visit>
void for_each_debrief_record(Visit visit) {
  for (DebriefRecordBlock* block = flight_record.first_debrief_group; block; block = block->next)
    for (const DebriefRecord& r : block->records) {
      if (r.type == DEBRIEF_RECORD_UNUSED) break;
      if (!visit(r)) return;
    }
}
// The landing grades in the order flown.
std::vector<int32_t> get_debrief_landing_grades();
// The ticks of every time record.
int32_t get_debrief_time_elapsed();

// A ground object's handle in the theatre's or the game's sector lists, and
// back; NO_RECORD_HANDLE and null for none.
int32_t ground_object_handle(const GroundObjectRecord* record);
GroundObjectRecord* ground_object_from_handle(int32_t handle);
// A drone's or a waypoint's pool slot, and back; the player's helicopter,
// which lives outside the pool, has a handle of its own.
inline constexpr int32_t PLAYER_DRONE_HANDLE = 400;
int32_t drone_handle(const Drone* drone);
Drone* drone_from_handle(int32_t handle);
int32_t waypoint_handle(const Waypoint* waypoint);
Waypoint* waypoint_from_handle(int32_t handle);

// Take-off: the targets of the player's route and the mission's kill goal.
void initialise_bill();
void check_and_count_ground_target_destroyed(const GroundObjectRecord* record);
void check_and_count_mobile_target_destroyed(const Object3dInstance* instance);
void check_and_count_recon_point_complete(int32_t any);
// Once per flight, never in the quick start: effect 79 and "Mission
// Accomplished" on the comms panel when every goal is met.
void check_mission_accomplished();

}  // namespace vrel
