/*
 * Keeps the log of a flight and the running tally of the mission's goals. Events are appended as
 * small records to a chain of fixed-size blocks, and the objects they concern are stored as
 * integer handles, which other functions here turn back into pointers. A kill goes two ways: into
 * the log, with the object's number and side as they were at that moment, and into the bill, whose
 * target counts fall until the mission is announced as accomplished. The bill must be initialised
 * once the player's waypoints and the mission's goals are in place. Ground objects must be
 * restored before the log is cleared, because the restoring reads the log.
 */
#include "source/menus/flight_record.h"

#include <cstdlib>

#include "library/2dvisual/visual_2d.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "source/avionics/comms_panel.h"
#include "source/drone/drone_tasks.h"
#include "source/game_loop.h"
#include "source/menus/game_flow.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/missions.h"
#include "source/sound/sound_effects.h"
#include "source/weapons/weapon_rounds.h"

namespace vrel {

DebriefRecordList flight_record = {};
MissionBill mission_bill = {};

// Pool slots use 0 to MAX_DRONES - 1, so the player's handle is the first number that cannot be
// mistaken for a slot.
static_assert(PLAYER_DRONE_HANDLE == MAX_DRONES);

namespace {

constexpr int32_t POSITION_RECORD_STEP = 128000;
constexpr uint16_t GROUND_OBJECT_MISSION_TARGET = 1 << 12;
constexpr int32_t ROUTE_COLOUR = 245;
constexpr int32_t MISSION_ACCOMPLISHED_EFFECT = 79;
constexpr int32_t ACCOMPLISHED_PRIORITY = 2, ACCOMPLISHED_DURATION = 1000;

// A handle: bit 30 the game's own lists, bits 15 to 26 the sector, bits 0
// to 14 the record's index in the list (a list's count is an int16).
constexpr int32_t HANDLE_DYNAMIC = 1 << 30;
// Example: a dynamic object in sector 3 at index 5 is 1073741824 + 3 * 32768 + 5 = 1073840133; the
// static one in the same place is 98309.
constexpr int32_t HANDLE_SECTOR_SHIFT = 15;
constexpr int32_t HANDLE_INDEX_MASK = (1 << HANDLE_SECTOR_SHIFT) - 1;

int16_t* sector_list(bool dynamic, int32_t sector) {
  return dynamic ? dynamic_ground_objects.dynamic_sector_lists[sector] : static_sector_lists[sector];
}

// Zeroed memory leaves the new block's next link null, so it ends the chain. The caller must store
// the result as the last block, and as the first one too when there was none.
DebriefRecordBlock* new_block(DebriefRecordBlock* previous) {
  auto* block = static_cast<DebriefRecordBlock*>(std::calloc(1, sizeof(DebriefRecordBlock)));
  if (!block) VREL_FATAL("Out of memory for the flight record");
  block->previous = previous;
  if (previous) previous->next = block;
  return block;
}

// The side sits just above bit 0, hence the shift by one: masked flags of 4 give side 2.
int32_t side_of_flags(uint32_t flags) { return static_cast<int32_t>((flags & INSTANCE_SIDE_MASK) >> 1); }

// Whose the instance is: a drone's slot, or none.
int32_t instance_drone(const Object3dInstance* instance) {
  // The owner pointer may be read as a drone only when the owner kind says so; an instance with
  // another kind of owner gets no handle.
  if (!instance || instance->owner_kind != INSTANCE_OWNER_DRONE) return NO_RECORD_HANDLE;
  return drone_handle(static_cast<const Drone*>(instance->owner));
}

// The range test relies on KILL_BY_ALLIED being the lowest code and KILL_BY_PLAYER the highest. A
// code outside them is logged as a local kill, and the remote callers then name no shooter.
int32_t valid_killer_code(int32_t code) {
  return code >= KILL_BY_ALLIED && code <= KILL_BY_PLAYER ? code : KILLER_LOCAL;
}

void add_kill(int32_t type, int32_t firing_ground_object, int32_t firing_drone, int32_t remote,
              int32_t object, int32_t object_number, int32_t side) {
  // The object number goes into the value field, which is where debrief_restore_ground_objects
  // looks for it.
  actually_add_debrief_record(type, firing_ground_object, firing_drone, object_number, remote,
                              object, side);
}

// Call this once per destroyed object and while the record still holds its intact object number:
// that number is what gets restored later, and each call on a marked target lowers the count
// again.
void record_ground_kill(GroundObjectRecord* record, int32_t firing_ground_object,
                        int32_t firing_drone, int32_t remote) {
  if (!record) return;
  add_kill(DEBRIEF_GROUND_OBJECT_DESTROYED, firing_ground_object, firing_drone, remote,
           ground_object_handle(record), record->object_number, side_of_flags(record->flags));
  check_and_count_ground_target_destroyed(record);
}

void record_mobile_kill(const Object3dInstance* instance, int32_t firing_ground_object,
                        int32_t firing_drone, int32_t remote) {
  if (!instance) return;
  // An instance that belongs to no drone is still logged with its number and side; just its handle
  // is missing.
  add_kill(DEBRIEF_MOBILE_OBJECT_DESTROYED, firing_ground_object, firing_drone, remote,
           instance_drone(instance), instance->object_number, side_of_flags(instance->flags));
  check_and_count_mobile_target_destroyed(instance);
}

// Marks are forgotten at the next take-off, so a mission never counts a
// target an earlier mission chose.
void clear_mission_target_marks() {
  // A handle whose index lies beyond the present list gives null and is skipped.
  for (int32_t i = 0; i < mission_bill.marked_target_count; ++i)
    if (GroundObjectRecord* record = ground_object_from_handle(mission_bill.marked_targets[i]))
      record->flags = static_cast<uint16_t>(record->flags & ~GROUND_OBJECT_MISSION_TARGET);
  mission_bill.marked_target_count = 0;
}

bool is_marked_target(int32_t handle) {
  for (int32_t i = 0; i < mission_bill.marked_target_count; ++i)
    if (mission_bill.marked_targets[i] == handle) return true;
  return false;
}

}  // namespace

// The meaning of a, b, value and object depends on the type: a position keeps x and y in a and b,
// a kill keeps its two possible shooters there, and elapsed time keeps its ticks in a.
void actually_add_debrief_record(int32_t type, int32_t a, int32_t b, int32_t value, int32_t remote,
                                 int32_t object, int32_t side) {
  DebriefRecordList& f = flight_record;
  const DebriefRecord record{type, a, b, value, remote, object, side};
  // The last block's fill is kept, so no append searches it.
  int32_t& used = f.last_group_used;
  if (!f.last_debrief_group) {
    f.first_debrief_group = f.last_debrief_group = new_block(nullptr);
    used = 0;
  } else if (used == DEBRIEF_RECORDS_PER_BLOCK) {
    // A full block is dealt with before any merging, so two time records can stand next to each
    // other across a block boundary. Readers must therefore add them up.
    f.last_debrief_group = new_block(f.last_debrief_group);
    used = 0;
  } else if (used > 0 && type == DEBRIEF_TIME_ELAPSED &&
             f.last_debrief_group->records[used - 1].type == DEBRIEF_TIME_ELAPSED) {
    // Consecutive time steps grow one record instead of filling the log: 30 ticks followed by 20
    // leave a single record of 50, and the record total stays the same.
    f.last_debrief_group->records[used - 1].a += a;
    return;
  }
  f.last_debrief_group->records[used++] = record;
  ++f.total_number_debrief_records;
}

void record_time_elapsed(int32_t ticks) {
  actually_add_debrief_record(DEBRIEF_TIME_ELAPSED, ticks, 0, 0, 0, NO_RECORD_HANDLE);
}

void record_player_position(int32_t x, int32_t y) {
  DebriefRecordList& f = flight_record;
  // The difference is taken in 64 bits, since two 32-bit coordinates of opposite sign can lie
  // further apart than 32 bits hold.
  const int64_t dx = static_cast<int64_t>(x) - f.last_debrief_position_x;
  const int64_t dy = static_cast<int64_t>(y) - f.last_debrief_position_y;
  // The first point is kept wherever it lies. After that the axes are tested separately, so a move
  // of 100000 on both is dropped although the straight distance is about 141000.
  if (f.number_debrief_player_position_records > 0 && std::llabs(dx) < POSITION_RECORD_STEP &&
      std::llabs(dy) < POSITION_RECORD_STEP)
    return;
  f.last_debrief_position_x = x;
  f.last_debrief_position_y = y;
  ++f.number_debrief_player_position_records;
  actually_add_debrief_record(DEBRIEF_PLAYER_POSITION, x, y, 0, 0, NO_RECORD_HANDLE);
}

void record_waypoint_achieved(const Waypoint* waypoint) {
  actually_add_debrief_record(DEBRIEF_WAYPOINT_ACHIEVED, 0, 0, 0, 0, waypoint_handle(waypoint));
}

void record_landing_evaluation(int32_t grade) {
  // The grade travels in the object field, where other records keep a handle;
  // get_debrief_landing_grades reads it from there.
  actually_add_debrief_record(DEBRIEF_LANDING_EVALUATION, 0, 0, 0, 0, grade);
}

void record_ground_object_destroyed(GroundObjectRecord* record,
                                    const GroundObjectRecord* firing_ground_object,
                                    const Drone* firing_drone) {
  record_ground_kill(record, ground_object_handle(firing_ground_object), drone_handle(firing_drone),
                     KILLER_LOCAL);
}

void record_remote_ground_object_destroyed(GroundObjectRecord* record, int32_t killer_code) {
  const int32_t code = valid_killer_code(killer_code);
  // A remote kill arrives with a code instead of a shooter, so only the player's code can be
  // turned into a drone handle.
  const int32_t drone = code == KILL_BY_PLAYER ? drone_handle(user_drone) : NO_RECORD_HANDLE;
  record_ground_kill(record, NO_RECORD_HANDLE, drone, code);
}

void record_mobile_object_destroyed(const Object3dInstance* instance,
                                    const GroundObjectRecord* firing_ground_object,
                                    const Drone* firing_drone) {
  record_mobile_kill(instance, ground_object_handle(firing_ground_object),
                     drone_handle(firing_drone), KILLER_LOCAL);
}

void record_remote_mobile_object_destroyed(const Object3dInstance* instance, int32_t killer_code) {
  const int32_t code = valid_killer_code(killer_code);
  const int32_t drone = code == KILL_BY_PLAYER ? drone_handle(user_drone) : NO_RECORD_HANDLE;
  record_mobile_kill(instance, NO_RECORD_HANDLE, drone, code);
}

void record_killed_by_drone(const Drone* drone, int32_t weapon) {
  // Here the object field names the killer, not the victim, and the value field holds the weapon.
  actually_add_debrief_record(DEBRIEF_KILLED_BY_DRONE, 0, 0, weapon, 0, drone_handle(drone));
}

void record_killed_by_ground_object(const GroundObjectRecord* record, int32_t weapon) {
  actually_add_debrief_record(DEBRIEF_KILLED_BY_GROUND_OBJECT, 0, 0, weapon, 0,
                              ground_object_handle(record));
}

// Adds nothing to the log; only the goal count moves.
void record_recon_point_complete(int32_t any) { check_and_count_recon_point_complete(any); }

void clear_debrief_record() {
  trace_startup_step("clear_debrief_record");
  DebriefRecordList& f = flight_record;
  for (DebriefRecordBlock* block = f.first_debrief_group; block;) {
    // The link has to be read before the block holding it is freed.
    DebriefRecordBlock* next = block->next;
    std::free(block);
    block = next;
  }
  // The position too: else a flight starting where the last one ended
  // would lose the first point of its track.
  f = {};
}

// Needs the ground object lists laid out as they were during the flight, because a handle is only
// a position in them. Just the destroyed flag is cleared; a mission target mark stays until the
// next initialise_bill.
void debrief_restore_ground_objects() {
  trace_startup_step("debrief_restore_ground_objects");
  for_each_debrief_record([](const DebriefRecord& r) {
    if (r.type == DEBRIEF_GROUND_OBJECT_DESTROYED) {
      if (GroundObjectRecord* record = ground_object_from_handle(r.object)) {
        record->object_number = static_cast<uint16_t>(r.value);
        record->flags = static_cast<uint16_t>(record->flags & ~GROUND_OBJECT_DESTROYED);
      }
    }
    return true;
  });
}

void draw_debrief_player_route() {
  bool first = true;
  int32_t x = 0, y = 0;
  for_each_debrief_record([&](const DebriefRecord& r) {
    if (r.type != DEBRIEF_PLAYER_POSITION) return true;
    // Each line runs from the previous point to this one, so n points give n - 1 lines. The
    // separate flag is needed because 0, 0 is a valid position.
    if (!first) draw_2d_line(x, y, r.a, r.b, ROUTE_COLOUR);
    first = false;
    x = r.a;
    y = r.b;
    return true;
  });
}

std::vector<int32_t> get_debrief_landing_grades() {
  std::vector<int32_t> grades;
  for_each_debrief_record([&](const DebriefRecord& r) {
    if (r.type == DEBRIEF_LANDING_EVALUATION) grades.push_back(r.object);
    return true;
  });
  return grades;
}

int32_t get_debrief_time_elapsed() {
  int64_t ticks = 0;
  for_each_debrief_record([&](const DebriefRecord& r) {
    if (r.type == DEBRIEF_TIME_ELAPSED) ticks += r.a;
    return true;
  });
  // The sum is built in 64 bits and capped, so a huge total cannot wrap to a negative time.
  return ticks > INT32_MAX ? INT32_MAX : static_cast<int32_t>(ticks);
}

// Finds the record by testing its address against the span of each sector's list, dynamic lists
// first. This may walk every sector twice, and a record that lies in no list gets no handle.
int32_t ground_object_handle(const GroundObjectRecord* record) {
  if (!record) return NO_RECORD_HANDLE;
  for (bool dynamic : {true, false}) {
    for (int32_t sector = 0; sector < GROUND_OBJECT_SECTORS; ++sector) {
      int16_t* list = sector_list(dynamic, sector);
      const int32_t count = get_ground_object_count(list);
      if (count <= 0) continue;
      const GroundObjectRecord* first = get_ground_object_records(list);
      if (record >= first && record < first + count)
        return (dynamic ? HANDLE_DYNAMIC : 0) | sector << HANDLE_SECTOR_SHIFT |
               static_cast<int32_t>(record - first);
    }
  }
  return NO_RECORD_HANDLE;
}

GroundObjectRecord* ground_object_from_handle(int32_t handle) {
  if (handle < 0) return nullptr;
  const int32_t sector = (handle & ~HANDLE_DYNAMIC) >> HANDLE_SECTOR_SHIFT;
  const int32_t index = handle & HANDLE_INDEX_MASK;
  // The sector must be checked before it indexes the list table, and the index before it is added
  // to the list's first record.
  if (sector >= GROUND_OBJECT_SECTORS) return nullptr;
  int16_t* list = sector_list((handle & HANDLE_DYNAMIC) != 0, sector);
  if (index >= get_ground_object_count(list)) return nullptr;
  return get_ground_object_records(list) + index;
}

int32_t drone_handle(const Drone* drone) {
  const Drone* first = drone_forces.drone_data;
  // The pool is tried first, so a player's drone that lives in it gets its slot number;
  // PLAYER_DRONE_HANDLE is for one held outside the pool.
  if (drone && drone >= first && drone < first + MAX_DRONES) return static_cast<int32_t>(drone - first);
  return drone && drone == user_drone ? PLAYER_DRONE_HANDLE : NO_RECORD_HANDLE;
}

Drone* drone_from_handle(int32_t handle) {
  if (handle == PLAYER_DRONE_HANDLE) return user_drone;
  // A handle names a slot, not a particular drone: it resolves to whichever drone holds the slot
  // now, and to null when the slot is free.
  if (handle < 0 || handle >= MAX_DRONES || !drone_forces.drone_used[handle]) return nullptr;
  return &drone_forces.drone_data[handle];
}

int32_t waypoint_handle(const Waypoint* waypoint) {
  const Waypoint* first = waypoint_pool.waypoint_data;
  // Only the address range is tested here; whether the slot is in use is checked on the way back,
  // in waypoint_from_handle.
  if (!waypoint || waypoint < first || waypoint >= first + MAX_WAYPOINTS) return NO_RECORD_HANDLE;
  return static_cast<int32_t>(waypoint - first);
}

Waypoint* waypoint_from_handle(int32_t handle) {
  if (handle < 0 || handle >= MAX_WAYPOINTS || !waypoint_pool.waypoint_used[handle]) return nullptr;
  return &waypoint_pool.waypoint_data[handle];
}

// Old marks go first, since the duplicate test below reads the same table. The counts of recon
// points, passengers and mines are left as they are.
void initialise_bill() {
  trace_startup_step("initialise_bill");
  clear_mission_target_marks();
  mission_bill.ground_targets_to_hit = 0;
  mission_bill.mobile_targets_to_hit = 0;
  mission_bill.mission_accomplished = 0;
  if (user_drone) {
    for (const Waypoint* w = user_drone->first_waypoint; w; w = w->next) {
      if (w->type != WAYPOINT_TARGET) continue;
      GroundObjectRecord* record = get_nearest_target_object(w->x, w->y);
      // A null record gives no handle and is skipped below, so the flags are never written through
      // null. At the table's limit marking and counting stop together, which keeps the count equal
      // to the number of marked objects. Three Target waypoints, two of them by one object, make
      // two targets.
      const int32_t handle = ground_object_handle(record);
      // Two Target waypoints by one object are one target to hit.
      if (handle == NO_RECORD_HANDLE || is_marked_target(handle) ||
          mission_bill.marked_target_count == MAX_BILL_TARGETS)
        continue;
      record->flags = static_cast<uint16_t>(record->flags | GROUND_OBJECT_MISSION_TARGET);
      mission_bill.marked_targets[mission_bill.marked_target_count++] = handle;
      ++mission_bill.ground_targets_to_hit;
    }
  }
  // This count comes from the mission's data, while the kills that lower it are recognised by the
  // drone's DRONE_KILL_SUCCESS flag, so the two have to agree.
  mission_bill.mobile_targets_to_hit = mission_world.mission_success_count;
}

void check_and_count_ground_target_destroyed(const GroundObjectRecord* record) {
  // Kills of unmarked objects end here and leave the bill alone.
  if (!record || !(record->flags & GROUND_OBJECT_MISSION_TARGET)) return;
  --mission_bill.ground_targets_to_hit;
  check_mission_accomplished();
}

void check_and_count_mobile_target_destroyed(const Object3dInstance* instance) {
  if (!instance || instance->owner_kind != INSTANCE_OWNER_DRONE || !instance->owner) return;
  if (!(static_cast<const Drone*>(instance->owner)->flags & DRONE_KILL_SUCCESS)) return;
  --mission_bill.mobile_targets_to_hit;
  check_mission_accomplished();
}

// The argument is ignored; every call counts as one more point reached.
void check_and_count_recon_point_complete(int32_t) {
  ++recon_reached_count;
  check_mission_accomplished();
}

void check_mission_accomplished() {
  // Once announced, later calls stop here, so the sound and messages come once per bill.
  if (mission_bill.mission_accomplished || get_game_flow() == GAME_FLOW_QUICK_START) return;
  const MissionWorld& m = mission_world;
  // Every goal has to be met at the same time, and one with a requirement of zero holds nothing
  // back. With two ground targets, the first hit leaves 1 and returns; the second leaves 0 and
  // lets the other goals decide. A count below zero also passes.
  if (mission_bill.ground_targets_to_hit > 0 || mission_bill.mobile_targets_to_hit > 0 ||
      number_of_humans_boarded < m.mission_humans_loaded_count ||
      number_of_humans_deployed < m.mission_humans_deployed_count ||
      recon_reached_count < m.mission_recon_target_count ||
      weapons.successful_mine_lays < weapons.mine_waypoints)
    return;
  play_cockpit_effect(MISSION_ACCOMPLISHED_EFFECT);
  add_comms_panel_message("  Mission", ACCOMPLISHED_PRIORITY, ACCOMPLISHED_DURATION);
  add_comms_panel_message("Accomplished", ACCOMPLISHED_PRIORITY, ACCOMPLISHED_DURATION);
  mission_bill.mission_accomplished = 1;
}

}  // namespace vrel
