/*
 * Ties each helicopter flown by a person to a drone of the mission, and passes the player's orders
 * to the wingmen. The local player's drone gets its model and camera first, and that sets
 * user_drone, from which the wingman orders start and which the remote updates skip. Reports from
 * other machines are checked, then stored in multi_player_list. Each update copies the stored
 * position, attitude and speed to the drones and fires a stored shot once. Drones without a
 * connection are cleared away only after the connections have been handed out.
 */
#include "source/drone/player_drone.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/fragments.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/maths/matrix.h"
#include "library/maths/vectors.h"
#include "source/avionics/comms_panel.h"
#include "source/drone/carriers.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/drone_weapons.h"
#include "source/game_state.h"
#include "source/menus/game_flow.h"
#include "source/models/flight_model.h"
#include "source/sound/sound_effects.h"
#include "source/warmodel/target_acquisition.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/serial_link.h"
#include "source/zknet/two_player_packets.h"

namespace vrel {

int32_t multi_player_kill_record[MAX_CONNECTIONS] = {};
// The sub-object list given to construct_3d_object for the player's helicopter. Entries 0 and 2
// hold the landing gear and must be set before the object is built.
int32_t vrel_pod_object_numbers[VREL_POD_OBJECT_STORAGE] = {};
Object3dInstance* vrel_pod_pointers[VREL_POD_SLOTS] = {};
Object3dInstance* cannon_pod_object = nullptr;
Object3dInstance* cannon_pod_object_2 = nullptr;
int32_t inner_pod_cannon_flag = 0;
// Counts the reports that failed the checks and changed nothing.
int32_t dropped_remote_player_reports = 0;

namespace {

// The A numbers go into entry 0 of the sub-object list and the B numbers into entry 2, so both
// must change together when the gear moves.
constexpr int32_t GEAR_UP_A = 614, GEAR_UP_B = 620, GEAR_DOWN_A = 623, GEAR_DOWN_B = 624;
// The left wing's pylons fill the slots from 3 and the right wing's from 7. A fifth pylon on the
// left would land in slot 7 and be overwritten by the right wing.
constexpr int32_t FIRST_LEFT_POD_SLOT = 3, FIRST_RIGHT_POD_SLOT = 7;
// The sibling product's helicopters, ours, and what each is flown as here.
constexpr int32_t SIBLING_HELICOPTER = 64, SIBLING_HELICOPTER_B = 103;
constexpr int32_t VREL_WINGMAN_OBJECT = 990, WINGMAN_GEAR_UP_OBJECT = 1009, OLD_VREL_OBJECT = 222;
constexpr int32_t SUPPLY_PALLETS = 473, RED_FLAG = 994, BLUE_FLAG = 995;
constexpr int32_t GAME_FLOW_VERSUS_SIBLING = 8;
// Factor from a reported airspeed to a drone's speed: 100 becomes 43200.
constexpr int32_t KNOT = 432;
constexpr int32_t GUN_BURST_ROUNDS = 4;
constexpr int32_t SALVO_WEAPON = WEAPON_KMGU, SALVO_ROUNDS = 35;
// The largest airspeed whose product with KNOT still fits in 32 bits: 2147483647 / 432 gives
// 4971026. Reports beyond it in either direction are refused.
constexpr int32_t LARGEST_AIRSPEED = INT32_MAX / KNOT;
constexpr int32_t LAST_REMOTE_WEAPON = WEAPON_TURRET_GUN;

// Decides how target_data is read: a world position for a ground target, a task number and a drone
// number for a drone.
enum RemoteTargetKind : int32_t { REMOTE_TARGET_NONE = 0, REMOTE_TARGET_GROUND = 1, REMOTE_TARGET_DRONE = 2 };

constexpr int32_t WINGMAN_REPLY_PRIORITY = 2;
constexpr int32_t WINGMAN_REPLY_TICKS = 1000;

// The values are both the key's offset from the first key of its range and the index into the
// reply tables, so all of them must keep the same order.
enum WingmanCommand : int32_t { GO_HOME = 0, FOLLOW = 1, ATTACK_MY_TARGET = 2, RESUME = 3 };

struct WingmanReply {
  int32_t effect;
  const char* text;
};
// Indexed by WingmanCommand. The effect numbers do not run in command order, so they can't be
// computed from the command.
constexpr WingmanReply wingman_replies[WINGMAN_COMMANDS] = {
    {69, "WM: Going Home"}, {67, "WM: Follow you"}, {68, "WM: Attack Tgt"}, {70, "WM: Resume Pth"}};
constexpr WingmanReply group_replies[WINGMAN_COMMANDS] = {
    {73, "GRP:Going Home"}, {71, "GRP:Follow you"}, {72, "GRP:Attack Tgt"}, {74, "GRP:Resume Path"}};

bool has_connection_mode() { return connection_mode != CONNECTION_NONE; }
bool is_connection_index(int32_t c) { return c >= 0 && c < MAX_CONNECTIONS; }

void copy_name(char (&to)[PLAYER_NAME_LENGTH + 1], const char* from) {
  // The whole buffer is cleared first, so a short name leaves no remains of a longer one, and a
  // null source gives an empty name. Longer names are cut at PLAYER_NAME_LENGTH.
  std::memset(to, 0, sizeof to);
  if (from) std::strncpy(to, from, PLAYER_NAME_LENGTH);
  to[PLAYER_NAME_LENGTH] = 0;
}

// This machine's entry names its helicopter's drone.
void enter_own_drone(Drone* drone) {
  // The connection number is an array index here, so one outside the list enters nothing. Without
  // an active network the name already in the entry stays.
  if (!is_connection_index(my_connection_number)) return;
  PlayerListEntry& entry = multi_player_list[my_connection_number];
  if (network_active) copy_name(entry.name, get_connection_name(my_connection_number));
  entry.drone_number = static_cast<int16_t>(drone->number);
  entry.task_number = static_cast<int16_t>(drone->task ? drone->task->number : 0);
  entry.drone = drone;
  entry.connection_number = static_cast<int8_t>(my_connection_number);
}

// The flight starts where the mission's route does (the first waypoint of
// the player's drone, or its deck), in the world at once.
void place_at_start(Drone* drone) {
  // The instance is taken out of the world before its position changes and put back afterwards, so
  // it is never moved while still placed at the old spot.
  get_transformation_matrix(start_heading, start_pitch, start_roll, drone->viewpoint.matrix);
  set_drone_attitude(drone, start_heading, start_pitch, start_roll);
  remove_mobile_object(&drone->instance);
  set_drone_position(drone, start_x, start_y, start_z);
  place_mobile_object(&drone->instance);
}

// All slots are cleared first: the previous model's sub-instances are gone after a rebuild, and a
// pylon the new model lacks must read as null.
void fill_pod_pointers(Object3dInstance& helicopter) {
  std::fill(std::begin(vrel_pod_pointers), std::end(vrel_pod_pointers), nullptr);
  const auto take_wing = [&](int32_t sub_object, int32_t first_slot) {
    if (!helicopter.sub_instances || sub_object >= helicopter.sub_instance_count) return;
    const Object3dInstance* wing = helicopter.sub_instances[sub_object];
    if (!wing || !wing->sub_instances) return;
    // Stops at the smaller of the wing's own count and the slots kept for it. A left wing with two
    // pylons fills slots 3 and 4 and leaves the rest null.
    for (int32_t i = 0; i < std::min(wing->sub_instance_count, VREL_PYLONS_PER_WING); ++i)
      vrel_pod_pointers[first_slot + i] = wing->sub_instances[i];
  };
  take_wing(VREL_LEFT_WING_SUB_OBJECT, FIRST_LEFT_POD_SLOT);
  take_wing(VREL_RIGHT_WING_SUB_OBJECT, FIRST_RIGHT_POD_SLOT);
}

// Zero is accepted too, since it stands for a player whose helicopter has not been named yet.
bool is_known_helicopter(int32_t object) {
  return object == 0 || object == SIBLING_HELICOPTER || object == SIBLING_HELICOPTER_B ||
         object == OLD_VREL_OBJECT || object == VREL_HELICOPTER_OBJECT || object == VREL_WINGMAN_OBJECT;
}

bool on_map(int32_t x, int32_t y, int32_t z) { return is_inside_theatre(x, y) && z >= 0 && z <= 0x0FFFFFFF; }

// The lead drones of every task, in order.
template <class Visit>
void for_each_lead_drone(Visit&& visit) {
  for (Task* task = get_first_task(); task; task = get_next_task(task))
    for (Drone* drone = get_task_drone(task); drone;) {
      // The next drone is read before the visit, so the walk doesn't depend on what the visit does
      // to this one's links.
      Drone* const next = get_next_drone(drone);
      visit(drone);
      drone = next;
    }
}

// The value returned on leaving the war model's lists says how the drone was listed and must be
// handed back at the end. The owner is set between destruction and construction, so the new object
// belongs to the drone from the start.
void rebuild_remote_instance(Drone* drone, int32_t object, const int32_t* sub_objects) {
  const int32_t listed = take_drone_out_of_war_model(drone);
  destruct_3d_object(&drone->instance);
  drone->instance.owner_kind = INSTANCE_OWNER_DRONE;
  drone->instance.owner = drone;
  construct_3d_object(object, &drone->instance, &drone->viewpoint, sub_objects);
  put_drone_back_in_war_model(drone, listed);
}

// The target a remote player's round flies at; `ground` holds a ground
// object's record for the call.
TargetRecord* remote_target(const PlayerListEntry& entry, TargetRecord& ground) {
  // For a ground target the result points into the caller's own `ground`, so it is good only as
  // long as that record lives. A drone target yields the drone's lasting record.
  switch (entry.target_kind) {
    case REMOTE_TARGET_NONE: return nullptr;
    case REMOTE_TARGET_GROUND: {
      const Vector3 at{entry.target_data[0], entry.target_data[1], entry.target_data[2]};
      // The object is looked up on this machine by the reported position. If none is found there,
      // the round gets no target.
      GroundObjectRecord* object = locate_ground_object(at);
      if (!object) return nullptr;
      ground = TargetRecord{};
      ground.kind = TARGET_GROUND_OBJECT;
      ground.object = object;
      ground.position = at;
      return &ground;
    }
    case REMOTE_TARGET_DRONE: {
      // The first number is the task and the second the drone within it; a pair that matches
      // nothing gives null.
      Drone* target = find_drone_given_droneid_and_taskid(entry.target_data[0], entry.target_data[1]);
      return target ? &target->own_target : nullptr;
    }
    default:
      VREL_FATAL("can't fire at that sort of object %d", entry.target_kind);
      return nullptr;
  }
}

void start_round(WeaponRound* round, const PlayerListEntry& entry, bool launch) {
  if (!round) return;
  // The round takes over the number the shooter's machine reported, and must have it before
  // launch_round runs. Released stores pass launch as false and are only given the number.
  round->random_state = entry.round_parameter;
  if (launch) launch_round(round);
}

// Each commanded drone: the wingman alone, or every drone after the
// player's in the task.
template <class Order>
void command_wingmen(bool group, Order&& order) {
  // Starts behind the player's drone, so the player is never ordered about. An order that returns
  // false ends the walk for the remaining drones as well.
  if (!user_drone) return;
  for (Drone* d = get_next_drone(user_drone); d; d = group ? get_next_drone(d) : nullptr)
    if (!order(d)) return;
}

void go_home(Drone* d) {
  d->target = nullptr;
  // The waypoint is saved before it is replaced, which is what lets a later resume return to the
  // route. A route without a last waypoint leaves the current one in force.
  d->saved_waypoint = d->current_waypoint;
  if (Waypoint* last = get_last_waypoint(d->first_waypoint)) d->current_waypoint = last;
  d->flags &= ~DRONE_FOLLOW_PLAYER;
}

void follow(Drone* d) {
  d->target = nullptr;
  // Only the flag makes the drone follow; its current waypoint stays, and is saved as well because
  // resume needs one.
  d->saved_waypoint = d->current_waypoint;
  d->flags |= DRONE_FOLLOW_PLAYER;
}

void resume(Drone* d) {
  // Without an earlier order to go home or follow there is nothing to return to, so the drone
  // keeps its target and flags.
  if (!d->saved_waypoint) return;
  d->target = nullptr;
  d->flags &= ~DRONE_FOLLOW_PLAYER;
  d->current_waypoint = d->saved_waypoint;
}

}  // namespace

void initialise_multi_player_kill_record() {
  std::fill(std::begin(multi_player_kill_record), std::end(multi_player_kill_record), 0);
}

// ---------------------------------------------------------------- the player

void setup_vrel_drone() {
  trace_startup_step("setup_vrel_drone");
  vrel_pod_object_numbers[0] = GEAR_UP_A;
  vrel_pod_object_numbers[2] = GEAR_UP_B;
  // In these modes the player gets the first drone of the first task, whatever its number. Finding
  // none is fatal, as there would be nothing to fly.
  if (game_mode == GAME_MODE_SINGLE || game_mode == GAME_MODE_PILOT_GUNNER ||
      game_mode == GAME_MODE_ZARNOK_COOPERATIVE) {
    Drone* drone = get_task_drone(get_first_task());
    if (!drone) {
      VREL_FATAL("No vrel drone set");
      return;
    }
    // The drone is put at its start before its model is built, because construct_vrel_drone may go
    // on to set it up on a carrier deck.
    place_at_start(drone);
    construct_vrel_drone(drone);
    drone->connection_number = 0;
    enter_own_drone(drone);
    return;
  }
  // These modes put the player in the first task and the remaining ones in the second. Within the
  // task the drone's number must equal the connection number: connection 2 flies drone 2. If no
  // drone matches, nothing is set up.
  const bool first = game_mode == GAME_MODE_COMBAT || game_mode == GAME_MODE_COOPERATIVE ||
                     game_mode == GAME_MODE_DEATHMATCH || game_mode == GAME_MODE_CAPTURE_THE_FLAG;
  Task* task = first ? get_first_task() : get_next_task(get_first_task());
  set_user_task(task);
  for (Drone* drone = get_task_drone(task); drone; drone = get_next_drone(drone)) {
    if (drone->number != my_connection_number) continue;
    drone->connection_number = my_connection_number;
    enter_own_drone(drone);
    place_at_start(drone);
    construct_vrel_drone(drone);
    return;
  }
}

void construct_vrel_drone(Drone* drone) {
  trace_startup_step("construct_vrel_drone");
  if (!drone) return;
  user_drone = drone;
  // The gear numbers follow the present gear state and have to be in the list before the object is
  // constructed from it.
  vrel_pod_object_numbers[0] = landing_gear_up ? GEAR_UP_A : GEAR_DOWN_A;
  vrel_pod_object_numbers[2] = landing_gear_up ? GEAR_UP_B : GEAR_DOWN_B;
  Object3dInstance& instance = drone->instance;
  // The drone stays listed where it is; only its object changes.
  const int32_t listed = take_drone_out_of_war_model(drone);
  destruct_3d_object(&instance);
  instance.owner_kind = INSTANCE_OWNER_DRONE;
  instance.owner = drone;
  construct_3d_object(VREL_HELICOPTER_OBJECT, &instance, &drone->viewpoint, vrel_pod_object_numbers);
  drone->drone_class = get_drone_header_class(VREL_HELICOPTER_OBJECT);
  put_drone_back_in_war_model(drone, listed);
  // The model, the camera and the viewer all point into this drone rather than to copies, so
  // moving the drone moves them too.
  model_3d = &instance;
  model_vp = &drone->viewpoint;
  game_visual_config.viewer_instance = &instance;
  // The drone shares the gunner's target record: whatever the gunner selects is at once the
  // drone's target.
  drone->target = &silicon_gunner.current_target;
  // The pods can be looked up only now, since the wings' sub-instances come with the new object.
  fill_pod_pointers(instance);
  if (drone->flags & DRONE_ON_CARRIER) set_up_user_on_carrier();
}

// ---------------------------------------------------------------- remote players

int32_t accept_remote_player_report(int32_t connection, const PlayerListEntry& report) {
  // A gun's report holds the barrel's world position in place of the target.
  const bool gun = report.fired_weapon_type == WEAPON_CHAIN_GUN || report.fired_weapon_type == WEAPON_TURRET_GUN;
  // For a drone target the data are numbers, not a position, and are not held against the map. A
  // gun's data are always checked as a position, even when the target kind says drone.
  const bool ground_target_on_map =
      (report.target_kind != REMOTE_TARGET_GROUND && !gun) ||
      on_map(report.target_data[0], report.target_data[1], report.target_data[2]);
  // A report is taken whole or not at all. The index is checked before it is used, a report may
  // not overwrite this machine's own entry, and the ranges here are what later lets the speed be
  // multiplied and the position be set without further tests.
  const bool valid = is_connection_index(connection) && connection != my_connection_number &&
                     report.target_kind >= REMOTE_TARGET_NONE && report.target_kind <= REMOTE_TARGET_DRONE &&
                     ground_target_on_map && report.fired_weapon_type >= 0 &&
                     report.fired_weapon_type <= LAST_REMOTE_WEAPON && report.helicopter_object >= 0 &&
                     report.helicopter_object <= MAX_DRONE_OBJECT_NUMBER &&
                     is_known_helicopter(report.helicopter_object) && on_map(report.x, report.y, report.z) &&
                     report.airspeed >= -LARGEST_AIRSPEED && report.airspeed <= LARGEST_AIRSPEED;
  if (!valid) {
    ++dropped_remote_player_reports;
    return 0;
  }
  // Only flight and weapon data are copied. The name, the drone pointer and the connection, task
  // and drone numbers stay as this machine set them, so a report can't move a player to another
  // drone.
  PlayerListEntry& entry = multi_player_list[connection];
  entry.x = report.x;
  entry.y = report.y;
  entry.z = report.z;
  entry.attitude = report.attitude;
  entry.airspeed = report.airspeed;
  entry.helicopter_object = report.helicopter_object;
  entry.fired_weapon_type = report.fired_weapon_type;
  entry.round_parameter = report.round_parameter;
  entry.target_kind = report.target_kind;
  std::copy(std::begin(report.target_data), std::end(report.target_data), std::begin(entry.target_data));
  return 1;
}

void initialise_network_users() {
  if (!has_connection_mode() || game_mode == GAME_MODE_PILOT_GUNNER) return;
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) {
    PlayerListEntry& entry = multi_player_list[c];
    // A negative connection number marks an unused entry. The local player's drone is set up by
    // setup_vrel_drone.
    if (entry.connection_number < 0 || c == my_connection_number) continue;
    int32_t object = entry.helicopter_object, team = 0;
    // Both sibling types are flown as 64 and go to the second task: a report of 103 becomes object
    // 64, team 1. The others stay in the first task.
    if (object == SIBLING_HELICOPTER || object == SIBLING_HELICOPTER_B) {
      object = SIBLING_HELICOPTER;
      team = 1;
    } else if (object == 0 || object == OLD_VREL_OBJECT || object == VREL_HELICOPTER_OBJECT) {
      // A player whose helicopter no message has named (0) flies this system's.
      object = VREL_WINGMAN_OBJECT;
    }
    // Until a report brings a real attitude, the entry holds the matrix for zero heading, pitch
    // and roll.
    if (allocate_remote_drone(c, object, team)) get_transformation_matrix(0, 0, 0, entry.attitude);
  }
  // With a serial link connected, the kills counted so far are kept.
  if (!serial_link_connected) initialise_multi_player_kill_record();
  // Must follow the loop above, since a drone not yet given a connection would be removed. The
  // local drone needs its connection number by then for the same reason.
  if (game_mode == GAME_MODE_COMBAT || game_mode == GAME_MODE_DEATHMATCH || game_mode == GAME_MODE_CAPTURE_THE_FLAG)
    remove_unallocated_drone();
}

int32_t allocate_remote_drone(int32_t connection, int32_t object, int32_t team) {
  if (!has_connection_mode() || !is_connection_index(connection)) return 0;
  Task* task = get_first_task();
  // The team is the number of tasks to step over: 0 stays in the first task, 1 takes the second.
  // Running out of tasks is fatal and allocates nothing.
  for (int32_t i = 0; i < team && task; ++i) task = get_next_task(task);
  if (!task) {
    VREL_FATAL("not enough tasks in this multiplayer mission, remote_n = %d, object %d, team %d", connection, object,
               team);
    return 0;
  }
  // Against the sibling product the remote player takes drone 0 of the task; otherwise the drone's
  // number must match the connection.
  const int32_t wanted = game_flow == GAME_FLOW_VERSUS_SIBLING ? 0 : connection;
  Drone* drone = get_task_drone(task);
  while (drone && drone->number != wanted) drone = get_next_drone(drone);
  if (!drone) return 0;
  // Enemy unless the mode says otherwise. In capture the flag, team 0 is allied and the rest are
  // enemies.
  int32_t side = SIDE_ENEMY;
  switch (game_mode) {
    case GAME_MODE_SINGLE:
      VREL_FATAL("GAME SINGLE PLAYER IN ALLOCATE DRONES");
      side = -1;
      break;
    case GAME_MODE_COOPERATIVE:
    case GAME_MODE_PILOT_GUNNER: side = SIDE_ALLIED; break;
    case GAME_MODE_CAPTURE_THE_FLAG: side = team == 0 ? SIDE_ALLIED : SIDE_ENEMY; break;
    default: break;
  }
  // The drone changes side and type while out of the war model's lists.
  const int32_t listed = take_drone_out_of_war_model(drone);
  // The side sits one bit up in the instance flags, so it is shifted and masked while the other
  // flags are kept. A side of -1 leaves them untouched.
  if (side >= 0)
    drone->instance.flags = (drone->instance.flags & ~INSTANCE_SIDE_MASK) |
                            ((static_cast<uint32_t>(side) << 1) & INSTANCE_SIDE_MASK);
  drone->connection_number = connection;
  PlayerListEntry& entry = multi_player_list[connection];
  entry.connection_number = static_cast<int8_t>(connection);
  entry.drone_number = static_cast<int16_t>(drone->number);
  entry.task_number = static_cast<int16_t>(task->number);
  entry.drone = drone;
  drone_take_off_from_carrier(drone);
  set_drone_object_number(drone, object);
  put_drone_back_in_war_model(drone, listed);
  return 1;
}

void remove_unallocated_drone() {
  for_each_lead_drone([](Drone* drone) {
    if (drone->connection_number != NO_CONNECTION) return;
    const int32_t object = drone->instance.object_number;
    // Pallets and flags stay in the mission without a player, but go over to the enemy side. Other
    // unclaimed lead drones leave the world and are marked destroyed; the Drone itself is kept.
    if (object == SUPPLY_PALLETS || object == RED_FLAG || object == BLUE_FLAG) {
      change_drone_war_model_side(drone, SIDE_ENEMY);
      return;
    }
    remove_mobile_object(&drone->instance);
    drone->instance.flags |= INSTANCE_DESTROYED;
  });
}

void update_remote_drones() {
  trace_startup_step("update_remote_drones");
  if (!has_connection_mode()) return;
  for_each_lead_drone([](Drone* drone) {
    // The player's own drone is flown by the flight model, and a killed one must not be moved by
    // reports that still arrive.
    if (drone == user_drone || !is_connection_index(drone->connection_number) || drone->killed) return;
    const PlayerListEntry& entry = multi_player_list[drone->connection_number];
    // This product can't overflow for a stored report, because the airspeed was limited when it
    // was accepted.
    drone->speed = entry.airspeed * KNOT;
    drone->viewpoint.matrix = entry.attitude;
    set_mobile_object(&drone->instance, entry.x, entry.y, entry.z);
    // A zero in any coordinate is taken as no position yet. A stored shot then waits in the entry
    // and is fired by a later update.
    if (entry.x != 0 && entry.y != 0 && entry.z != 0) update_remote_weapons(drone);
  });
}

void get_remote_gun_burst(const Drone* drone, const int32_t barrel[3], int32_t weapon, Viewpoint out[4]) {
  const WeaponData& data = get_weapon_data(weapon);
  // The distance between neighbouring rounds of the burst. With an interval of zero the step is 0
  // and all four start at the same point.
  const int64_t step = data.shot_interval > 0 ? data.launch_speed / data.shot_interval : 0;
  Viewpoint at = drone->viewpoint;
  // A barrel position off the map is ignored and the burst starts from the helicopter's own
  // viewpoint.
  if (on_map(barrel[0], barrel[1], barrel[2])) {
    at.x = barrel[0];
    at.y = barrel[1];
    at.z = barrel[2];
  }
  // The peer tells where the barrel is, not where it points: the turret
  // bears on the shooter's target, so the burst goes at it when this machine
  // knows it, else along the helicopter's nose.
  Vector3 aim{at.matrix.m[1][0], at.matrix.m[1][1], at.matrix.m[1][2]};
  if (drone->target && drone->target->kind != TARGET_NONE) {
    const Vector3 to = get_target_pos(drone->target);
    Vector3 towards{subtract_wrapping(to.x, at.x), subtract_wrapping(to.y, at.y), subtract_wrapping(to.z, at.z)};
    // A target exactly at the barrel gives no direction to normalise, so the aim stays along the
    // nose.
    if (towards.x != 0 || towards.y != 0 || towards.z != 0) {
      get_3d_normalised_unit_vector(towards);
      aim = towards;
    }
  }
  get_matrix_from_unit_vector(aim, at.matrix);
  const Vector3 forward{at.matrix.m[1][0], at.matrix.m[1][1], at.matrix.m[1][2]};
  // The first round starts at the barrel and each later one up to a step further on. With a step
  // of 1000 and a forward x of 0x40000000, one half in 1.31, x grows by 500.
  for (int32_t i = 0; i < GUN_BURST_ROUNDS; ++i) {
    out[i] = at;
    // A 1.31 unit vector: a step of `step` units along it.
    const int64_t nx = at.x + ((step * forward.x) >> 31), ny = at.y + ((step * forward.y) >> 31),
                  nz = at.z + ((step * forward.z) >> 31);
    // The sums are 64-bit, so a step over the edge is seen before it is narrowed, and the terrain
    // is asked only about points on the map. A step off the map or into the ground isn't taken,
    // and the round starts where the one before it did.
    const bool inside = nx >= 0 && nx <= 0x0FFFFFFF && ny >= 0 && ny <= 0x0FFFFFFF && nz >= 0 && nz <= INT32_MAX;
    if (inside && nz >= get_terrain_elevation(static_cast<int32_t>(nx), static_cast<int32_t>(ny))) {
      at.x = static_cast<int32_t>(nx);
      at.y = static_cast<int32_t>(ny);
      at.z = static_cast<int32_t>(nz);
    }
  }
}

void update_remote_weapons(Drone* drone) {
  if (!has_connection_mode() || !is_connection_index(drone->connection_number)) return;
  PlayerListEntry& entry = multi_player_list[drone->connection_number];
  const int32_t w = entry.fired_weapon_type;
  if (w == 0) return;
  // Cleared before anything is fired, so one report gives one shot however many updates pass
  // before the next report.
  entry.fired_weapon_type = 0;
  TargetRecord* shooter = &drone->own_target;
  TargetRecord ground{};
  // A gun's target_data hold the barrel position, so they must not be read as a target.
  TargetRecord* target = w == WEAPON_CHAIN_GUN || w == WEAPON_TURRET_GUN ? nullptr : remote_target(entry, ground);
  switch (w) {
    case WEAPON_CHAIN_GUN:
    case WEAPON_TURRET_GUN: {
      Viewpoint burst[GUN_BURST_ROUNDS];
      get_remote_gun_burst(drone, entry.target_data, w, burst);
      for (const Viewpoint& at : burst) {
        WeaponRound* round = construct_unguided_weapon(w, at, shooter, drone);
        // As on the shooter's machine, rounds fired at nothing fall away.
        if (round && entry.target_kind == REMOTE_TARGET_NONE) round->flags |= ROUND_HOMING;
        start_round(round, entry, true);
      }
      break;
    }
    case 2:
    case 18:
      start_round(construct_guided_weapon(w, drone->viewpoint, shooter, shooter, target, drone), entry, true);
      break;
    // This group differs from 2 and 18 only in the fourth argument, which is null instead of the
    // shooter's own record.
    case 3: case 6: case 9: case 10:
      start_round(construct_guided_weapon(w, drone->viewpoint, shooter, nullptr, target, drone), entry, true);
      break;
    case 4: case 5: case 16: case 17:
      start_round(construct_unguided_weapon(w, drone->viewpoint, shooter, drone), entry, true);
      break;
    case 7: drone_do_flare(drone); break;
    case 8: drone_do_chaff(drone); break;
    case 11: case 12: case 13: case 14: case 15: {
      // The salvo weapon releases 35 rounds for one report and the others one. All rounds of a
      // salvo get the same round_parameter, and none goes through launch_round.
      const int32_t rounds = w == SALVO_WEAPON ? SALVO_ROUNDS : 1;
      const int32_t fall = get_weapon_data(w).seeker_or_spread;
      for (int32_t i = 0; i < rounds; ++i)
        start_round(construct_simple_weapon(w, drone->viewpoint, shooter, fall, drone), entry, false);
      break;
    }
    default: VREL_FATAL("remote drone can't fire weapon requested."); return;
  }
}

int32_t network_mission_has_players_drones(char* message, int32_t size) {
  const auto lead_numbered = [](const Task* task, int32_t number) {
    for (Drone* d = get_task_drone(task); d; d = get_next_drone(d))
      if (d->number == number) return true;
    return false;
  };
  // Repeats the choice of task and drone made by setup_vrel_drone and allocate_remote_drone. If
  // either of those changes, this must follow, or a mission could pass here and then lack a drone.
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) {
    const PlayerListEntry& entry = multi_player_list[c];
    if (entry.connection_number < 0) continue;
    bool found = false;
    if (c == my_connection_number) {
      const bool first_drone = game_mode == GAME_MODE_SINGLE || game_mode == GAME_MODE_PILOT_GUNNER ||
                               game_mode == GAME_MODE_ZARNOK_COOPERATIVE;
      const bool first_task = first_drone || game_mode == GAME_MODE_COMBAT ||
                              game_mode == GAME_MODE_COOPERATIVE || game_mode == GAME_MODE_DEATHMATCH ||
                              game_mode == GAME_MODE_CAPTURE_THE_FLAG;
      const Task* task = first_task ? get_first_task() : get_next_task(get_first_task());
      found = first_drone ? get_task_drone(task) != nullptr : lead_numbered(task, c);
    } else {
      const bool sibling =
          entry.helicopter_object == SIBLING_HELICOPTER || entry.helicopter_object == SIBLING_HELICOPTER_B;
      const Task* task = get_first_task();
      if (sibling) task = get_next_task(task);
      found = task && lead_numbered(task, game_flow == GAME_FLOW_VERSUS_SIBLING ? 0 : c);
    }
    if (!found) {
      // The message is optional and is cut to the given size. Players are counted from 1 in it:
      // connection 2 is reported as player 3. The first player without a drone ends the check.
      if (message && size > 0)
        std::snprintf(message, static_cast<std::size_t>(size), "This mission has no helicopter for player %d",
                      c + 1);
      return 0;
    }
  }
  return 1;
}

void notify_remote_user_of_kill(Drone* drone) {
  if (!has_connection_mode()) return;
  const int32_t connection = check_for_remote_kill(drone->task ? drone->task->number : -1, drone->number);
  // A drone no player flies is left to others. One already killed is passed over, so it isn't
  // broken up or reported a second time.
  if (connection < 0 || drone->killed) return;
  kill_drone(drone);
  fragment_3d_object(&drone->instance);
  network_send_kill_user(connection);
}

namespace {
bool on_a_cable_or_modem() { return connection_mode == CONNECTION_SERIAL || connection_mode == CONNECTION_MODEM; }
}  // namespace

void notify_remote_users_of_fire(const WeaponRound* round) {
  if (!round) return;
  // On a cable or modem the shot is stored for the two-player data instead. With no connection
  // neither branch is taken.
  if (connection_mode == CONNECTION_NETWORK) network_send_player_fired(round);
  else if (on_a_cable_or_modem()) store_round_data_for_two_player(*round);
}

void notify_remote_users_of_flare() {
  if (connection_mode == CONNECTION_NETWORK) network_send_player_flared();
  else if (on_a_cable_or_modem()) store_flare_data_for_two_player();
}

void notify_remote_users_of_chaff() {
  if (connection_mode == CONNECTION_NETWORK) network_send_player_chaffed();
  else if (on_a_cable_or_modem()) store_chaff_data_for_two_player();
}

// Connection 0 is a valid answer, so callers must test for a negative result and not for zero.
int32_t check_for_remote_kill(int32_t task_number, int32_t drone_number) {
  if (!has_connection_mode()) return -1;
  for (int32_t c = 0; c < MAX_CONNECTIONS; ++c) {
    const PlayerListEntry& entry = multi_player_list[c];
    if (entry.connection_number >= 0 && entry.task_number == task_number && entry.drone_number == drone_number)
      return c;
  }
  return -1;
}

Drone* find_drone_given_droneid_and_taskid(int32_t task_number, int32_t drone_number) {
  // The task number comes first and the drone number second, the reverse of the order in the name.
  // Both are int32_t, so a swap would compile unnoticed.
  Task* task = find_task_by_number(task_number);
  return task ? find_drone_by_number(task, drone_number) : nullptr;
}

const char* user_name_for_drone(const Drone* drone) {
  if (!has_connection_mode() || !drone || !is_connection_index(drone->connection_number)) return nullptr;
  // Points into the player list itself, so the text changes when the entry's name does.
  return multi_player_list[drone->connection_number].name;
}

void remove_multi_drone(Drone* drone) {
  kill_drone(drone);
  fragment_3d_object(&drone->instance);
}

void revive_multi_drone(Drone* drone, int32_t object) {
  // Unset entries stay 0. The wingman model, used for all but the sibling types, gets its raised
  // gear in entry 0.
  int32_t sub_objects[SUB_OBJECT_LIST_SIZE] = {};
  int32_t rebuilt = VREL_WINGMAN_OBJECT;
  if (object == SIBLING_HELICOPTER || object == SIBLING_HELICOPTER_B)
    rebuilt = SIBLING_HELICOPTER;
  else
    sub_objects[0] = WINGMAN_GEAR_UP_OBJECT;
  // The instance leaves the world before the rebuild destroys it, and is placed again only once it
  // is whole and no longer marked destroyed.
  remove_mobile_object(&drone->instance);
  rebuild_remote_instance(drone, rebuilt, sub_objects);
  // With this cleared, update_remote_drones moves the drone again. Until then it stands where it
  // was.
  drone->killed = 0;
  drone->damage = 0;
  drone->damage_at_break_off = 0;
  drone->instance.flags &= ~INSTANCE_DESTROYED;
  place_mobile_object(&drone->instance);
}

// ---------------------------------------------------------------- wingmen

void register_wingman_control_keys() {
  trace_startup_step("register_wingman_control_keys");
  // One handler serves both key ranges and works out the command from the key code, so each range
  // must be WINGMAN_COMMANDS consecutive codes.
  for (int i = 0; i < WINGMAN_COMMANDS; ++i) {
    register_key(WINGMAN_KEY_FIRST + i, send_wingman_message);
    register_key(GROUP_KEY_FIRST + i, send_wingman_message);
  }
}

int send_wingman_message(KeyCode key, KeyBinding*) {
  const int wingman = key - WINGMAN_KEY_FIRST;
  const int group_key = key - GROUP_KEY_FIRST;
  // A key outside the wingman's range is taken as a group key and then tested against that range.
  // WINGMAN_KEY_FIRST + 2 gives command 2, attack, for the single wingman.
  const bool group = !(wingman >= 0 && wingman < WINGMAN_COMMANDS);
  const int command = group ? group_key : wingman;
  if (group && !(group_key >= 0 && group_key < WINGMAN_COMMANDS)) {
    VREL_FATAL("attempting to pass UNKNOWN message to wingman!");
    return 1;
  }
  // Forgetting a target here leaves its record where it is.
  TargetRecord* player_target = &silicon_gunner.current_target;
  switch (command) {
    case GO_HOME: command_wingmen(group, [](Drone* d) { return go_home(d), true; }); break;
    case FOLLOW: command_wingmen(group, [](Drone* d) { return follow(d), true; }); break;
    case ATTACK_MY_TARGET:
      command_wingmen(group, [&](Drone* d) {
        // With no target selected the walk stops at the first drone, and all of them keep the
        // targets they have.
        if (player_target->kind == TARGET_NONE) return false;
        // The drones get a pointer to the player's record, not a copy, so they turn to a new
        // target as soon as the player selects one.
        d->target = player_target;
        return true;
      });
      break;
    default: command_wingmen(group, [](Drone* d) { return resume(d), true; }); break;
  }
  const WingmanReply& reply = (group ? group_replies : wingman_replies)[command];
  play_radio_effect(reply.effect);
  add_comms_panel_message(reply.text, WINGMAN_REPLY_PRIORITY, WINGMAN_REPLY_TICKS);
  return 1;
}

}  // namespace vrel
