// Drone records, tasks and notify lists: every computer-controlled aircraft,
// vehicle, ship, train, soldier and gun of a mission and the player's own
// helicopter is a Drone, grouped in Tasks; a lead drone may lead formation
// members.
#pragma once
#include <cstdint>

#include "library/3dvisual/object_library.h"
#include "library/3dvisual/view_core.h"
#include "source/drone/drone_headers.h"
#include "source/drone/waypoints.h"
#include "source/weapons/targets.h"

namespace vrel {

struct Task;
struct HumanData;
struct WeaponRound;

enum ForceSide : int32_t {
  SIDE_NONE = 0,
  SIDE_ALLIED = 1,
  SIDE_ENEMY = 2,
};

enum DroneClass : int32_t {
  DRONE_CLASS_UNDEFINED = 0,
  DRONE_CLASS_HELICOPTER = 1,
  DRONE_CLASS_FIXED_WING = 2,
  DRONE_CLASS_TRACKED = 3,
  DRONE_CLASS_WHEELED = 4,
  DRONE_CLASS_ARTILLERY = 5,
  DRONE_CLASS_STATIC = 6,
  DRONE_CLASS_SHIP = 7,
  DRONE_CLASS_TRAIN = 8,
  DRONE_CLASS_SOLDIER = 9,
};

// Bits of a drone's flags.
inline constexpr uint32_t DRONE_LASER_DESIGNATED = 1u << 0;
inline constexpr uint32_t DRONE_RETREAT = 1u << 1;
inline constexpr uint32_t DRONE_ADVANCE = 1u << 2;
inline constexpr uint32_t DRONE_ATTACKING = 1u << 3;
inline constexpr uint32_t DRONE_ENGAGED = 1u << 4;
inline constexpr uint32_t DRONE_HAS_DROPPED_BOMBS = 1u << 5;
inline constexpr uint32_t DRONE_NOT_ALLOWED_TO_FIRE = 1u << 6;
inline constexpr uint32_t DRONE_IS_ARMED = 1u << 7;
inline constexpr uint32_t DRONE_HAS_ONLY_ONE_WEAPON = 1u << 8;
inline constexpr uint32_t DRONE_CAP_PATROL_LEG = 1u << 9;
inline constexpr uint32_t DRONE_FOLLOW_PARENTS_WAYPOINTS = 1u << 10;
inline constexpr uint32_t DRONE_ON_CARRIER = 1u << 11;
inline constexpr uint32_t DRONE_LASER_BOMBING_RUN = 1u << 12;
inline constexpr uint32_t DRONE_KILL_FAILURE = 1u << 13;
inline constexpr uint32_t DRONE_KILL_SUCCESS = 1u << 14;
inline constexpr uint32_t DRONE_KILL_OUTSTANDING = 1u << 15;
inline constexpr uint32_t DRONE_MANOEUVRING = 1u << 16;
inline constexpr uint32_t DRONE_HAS_AIR_WEAPON = 1u << 17;
inline constexpr uint32_t DRONE_HAS_GROUND_WEAPON = 1u << 18;
inline constexpr uint32_t DRONE_STARTED = 1u << 19;
inline constexpr uint32_t DRONE_FOLLOW_PLAYER = 1u << 20;
inline constexpr uint32_t DRONE_EXPLODE_ON_LOAD = 1u << 21;
inline constexpr uint32_t DRONE_ON_BOARD = 1u << 22;
inline constexpr uint32_t DRONE_GEAR_DOWN = 1u << 23;

enum TaskType : int32_t {
  TASK_UNKNOWN = 0,
  TASK_BATTLEFIELD_AIR_INTERDICTION = 1,
  TASK_STRATEGIC_INTERDICTION = 2,
  TASK_COUNTER_AIR_OPERATIONS = 3,
  TASK_DEFENCE_SUPPRESSION = 4,
  TASK_STRIKE_OPERATIONS = 5,
  TASK_OFFENSIVE_SWEEP = 6,
  TASK_ESCORT_COVER = 7,
  TASK_TANK_FORMATION = 8,
  TASK_GROUND_VEHICLE = 9,
  TASK_ARTILLERY_FIXED_POINT = 10,
  TASK_ARTILLERY_RECON = 11,
  TASK_MOVE_FIRE = 12,
  TASK_BOMBING_STRATEGIC = 13,
  TASK_BOMBING_TACTICAL = 14,
  TASK_COMBAT_AIR_PATROL = 15,
  TASK_ARTILLERY_LINE_OF_SIGHT = 16,
  TASK_BOAT_SQUADRON = 17,
  TASK_BOMBING_LASER_GUIDED = 18,
  TASK_ARTILLERY_AIR_DEFENCE = 19,
  TASK_FORTIFICATIONS = 20,
  TASK_GROUND_VEHICLE_LOOPING = 21,
  TASK_EVACUATION_AIR_DEFENCE = 22,
  TASK_TYPE_COUNT = 23,
};
// By TaskType, and the end entry.
extern const char* const task_names[TASK_TYPE_COUNT + 1];

enum NotifyEvent : int32_t {
  NOTIFY_NONE = 0,
  NOTIFY_DOOR_OPEN = 1,
  NOTIFY_DOORS_CLOSED = 2,
  NOTIFY_LANDED = 3,
  NOTIFY_TAKE_OFF = 4,
  NOTIFY_ATTACKED = 5,
  NOTIFY_DEAD = 6,
  NOTIFY_LANDED_DOORS_OPEN = 7,
  NOTIFY_MAX = 8,
  // The player's helicopter rolled steeply with its doors open.
  NOTIFY_ROLLED_STEEPLY = 9,
};
extern const char* const notify_drone_names[NOTIFY_MAX + 1];

enum CargoType : int32_t {
  CARGO_NONE = 0,
  CARGO_MACHINE_GUN = 5,
  CARGO_MAX = 6,
};
extern const char* const cargo_names[CARGO_MAX + 1];
extern const char* const onboard_names[CARGO_MAX + 1];

inline constexpr int32_t DRONE_NOTIFY_LIST_SIZE = 4;
inline constexpr int32_t SUB_OBJECT_LIST_SIZE = 20;
inline constexpr int32_t NO_CONNECTION = -1;
inline constexpr uint8_t NO_CARRIER = 255;
inline constexpr uint8_t NO_SLOT = 255;

struct DroneWeaponSlot {
  int32_t load;
  int32_t next_fire_time;
};

enum DroneRange : int32_t {
  GROUND_WEAPON_MAX_RANGE = 0,
  GROUND_WEAPON_MIN_RANGE = 1,
  AIR_WEAPON_MAX_RANGE = 2,
  AIR_WEAPON_MIN_RANGE = 3,
};

struct Drone {
  Drone* previous;  // lead drones: in the task; members: in the leader's list
  Drone* next;
  Object3dInstance instance;  // its object number is the drone's type
  Task* task;                 // members: their leader's
  Drone* members;             // newest first
  int32_t formation;          // row of the formation table, 0 none
  int32_t drone_class;        // DroneClass
  int32_t number;
  Viewpoint viewpoint;
  BinaryAngle heading, pitch, roll;
  int32_t speed;  // world units per second (432 per knot)
  Vector3 velocity;
  int32_t speed_change_base, speed_change_goal;
  Waypoint* first_waypoint;
  Waypoint* current_waypoint;
  Waypoint* saved_waypoint;
  int32_t waypoint_count;
  int32_t start_waypoint;
  int32_t waypoint_distance;
  int32_t start_time;  // game clock ticks
  int32_t seed;
  int32_t flare_time;
  int32_t chaff_time;
  HumanData* human_data;  // soldiers, heavy machine guns, the stretcher
  uint8_t damage;
  uint8_t damage_at_break_off;
  uint8_t cap_slot;
  int32_t target_time;
  TargetRecord own_target;
  TargetRecord* target;
  TargetRecord chaff_decoy;
  TargetRecord flare_decoy;
  WeaponRound* round_in_flight;
  int32_t detection_range;
  int32_t killed;
  int32_t weapon_type;
  uint8_t weapon_slot;
  DroneWeaponSlot weapon_slots[DRONE_WEAPON_SLOTS];
  int32_t ranges[4];  // DroneRange
  uint32_t flags;
  int32_t connection_number;  // NO_CONNECTION: computer-controlled
  uint8_t carrier;
  uint8_t carrier_slot;
  int32_t cargo_type;    // CargoType
  int32_t onboard_type;  // CargoType
  Drone* notify_list[DRONE_NOTIFY_LIST_SIZE];
  int32_t listened_event;  // NotifyEvent
};

struct Task {
  Task* previous;
  Task* next;
  int32_t number;
  int32_t side;         // ForceSide
  int32_t type;         // TaskType
  int32_t drone_count;  // lead drones
  int32_t live_count;   // lead drones and members, less the killed
  int32_t battle_cell;  // 0 none, 1 to 4
  Drone* first_drone;
};

inline constexpr int32_t MAX_DRONES = 400;
inline constexpr int32_t DEFAULT_DRONE_OBJECT = 34;
// The player's helicopter.
inline constexpr int32_t VREL_HELICOPTER_OBJECT = 607;
inline constexpr int32_t MAX_DRONE_OBJECT_NUMBER = 1018;

// The mission's forces, kept from the mission's load until its tasks are
// destroyed.
struct DroneForces {
  Drone drone_data[MAX_DRONES];
  int32_t drone_used[MAX_DRONES];
  int32_t lowest_free_drone;  // every slot below it is in use
  Task* first_planned_task;
  Task* current_task;  // selected on the map
  Task* user_task;
  int32_t number_of_tasks;
  Drone* current_drone;  // selected on the map and in the briefing
  Drone* debug_drone;
  int32_t default_sub_object_list[SUB_OBJECT_LIST_SIZE];
};
extern DroneForces drone_forces;

// The player's helicopter's drone; null before the flight's drones exist.
extern Drone* user_drone;

Drone* create_drone(Task* task);
void destroy_drone(Drone* drone);
// Fatal for a number without an object of the library.
void set_drone_object_number(Drone* drone, int32_t object);
// The drone's members made anew from the formation table's row (0: none);
// the drone takes the row's leader type. Fatal for a row outside the table.
void set_drone_formation_type(Drone* drone, int32_t formation);
void set_drone_position(Drone* drone, int32_t x, int32_t y, int32_t z);
void set_drone_attitude(Drone* drone, BinaryAngle heading, BinaryAngle pitch, BinaryAngle roll);
void set_drone_speed(Drone* drone, int32_t speed);
void set_drone_start_waypoint(Drone* drone, int32_t n);
void set_drone_cargo_type(Drone* drone, int32_t cargo);
void set_drone_notify(Drone* drone, int32_t event);
// Set the object type first: a soldier is never on board.
void set_drone_onboard(Drone* drone, int32_t cargo);
// These four act on the drone and on every member.
void set_drone_kill_failure(Drone* drone, int32_t on);
void set_drone_kill_success(Drone* drone, int32_t on);
void set_drone_kill_outstanding(Drone* drone, int32_t on);
void set_drone_laser_designated(Drone* drone, int32_t on);
void set_drone_explode_on_load(Drone* drone, int32_t on);
void set_drone_not_allowed_to_fire(Drone* drone, int32_t on);
Drone* get_next_drone(const Drone* drone);
Drone* get_last_drone(const Drone* drone);
// The members' names for the same operations.
inline void set_simple_drone_position(Drone* drone, int32_t x, int32_t y, int32_t z) {
  set_drone_position(drone, x, y, z);
}
inline void set_simple_drone_attitude(Drone* drone, BinaryAngle heading, BinaryAngle pitch, BinaryAngle roll) {
  set_drone_attitude(drone, heading, pitch, roll);
}
inline Drone* get_next_simple_drone(const Drone* drone) { return get_next_drone(drone); }
inline Drone* get_previous_simple_drone(const Drone* drone) { return get_last_drone(drone); }
void set_drone_first_in_task(Drone* drone);
void set_current_drone(Drone* drone);
Drone* get_current_drone();
int32_t get_drone_speed(const Drone* drone);
int32_t get_drone_start_time(const Drone* drone);
// The drone's private stream: 0 or a negative number; callers take
// (r % d) + d for 1 to d.
int32_t get_drone_random(Drone* drone);
void initialise_drone_attention_level(Drone* drone);
void operate_drone_landing_gear(Drone* drone);
void setup_drone_notify_lists();
// Whether the computer gunner's target has the player's helicopter as its
// own target.
int32_t has_drone_aquired_user(const TargetRecord* target);
// The debug camera to the next or previous live, started drone.
void set_next_drone_view();
void set_last_drone_view();
int32_t is_drone_human(const Drone* drone);
// The leader and its members.
int32_t get_drone_group_size(const Drone* drone);

// A member pushed at the head of the leader's list, built for the object.
Drone* create_simple_drone(Drone* leader, int32_t object);
// Every member of the drone, head first.
void destroy_simple_drones(Drone* leader);

Task* create_task();
void destroy_task(Task* task);
void destroy_all_tasks();
void set_task_type(Task* task, int32_t type);
void set_task_side(Task* task, int32_t side);
int32_t get_task_type(const Task* task);
int32_t get_task_side(const Task* task);
void set_task_battle_cell(Task* task, int32_t cell);
int32_t get_task_battle_cell(const Task* task);
Drone* get_task_drone(const Task* task);
Task* get_first_task();
Task* get_next_task(const Task* task);
Task* get_last_task(const Task* task);
Task* get_final_task(Task* task);
Task* get_first_non_user_task();
Task* get_next_non_user_task(const Task* task);
void set_user_task(Task* task);
Task* get_user_task();
void set_current_task(Task* task);
Task* get_current_task();
// The task and the lead drone whose numbers these are, or null.
Task* find_task_by_number(int32_t number);
Drone* find_drone_by_number(const Task* task, int32_t number);

void initialise_drone_notify_list(Drone* drone);
// 1 when inserted, 0 when the owner's list is full.
int32_t insert_drone_into_notify_list(Drone* listener, Drone* owner, int32_t event);
void notify_drone_list(Drone* owner, int32_t event);
void notify_drone(Drone* listener, Drone* owner, int32_t event);

}  // namespace vrel
