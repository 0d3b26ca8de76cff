// Drone records, tasks and their routes of waypoints, and the drones' moves.
#pragma once
#include <cstdint>

#include "library/3dvisual/view_core.h"

namespace vrel {

enum WaypointType : int32_t {
  WAYPOINT_SOLDIERS_DEPLOY = 15,
};

struct Waypoint {
  int32_t type;  // WaypointType
  int32_t x, y, z;
  Waypoint* next;
};

// Bit 11 of a drone's flags: it stands on a carrier deck.
constexpr uint32_t DRONE_ON_CARRIER = 1u << 11;
constexpr int DRONE_NOTIFY_LIST_SIZE = 4;

struct Drone {
  Object3dInstance* instance;
  Viewpoint viewpoint;
  uint32_t flags;
  Waypoint* first_waypoint;
  Waypoint* current_waypoint;
  int32_t start_time;  // game clock ticks
  int32_t object_number;
  const int32_t* formation;
  int32_t drone_class;  // DroneClass
  Drone* notify_list[DRONE_NOTIFY_LIST_SIZE];
};

enum DroneClass : int32_t {
  DRONE_CLASS_SOLDIER = 9,
};

enum NotifyEvent : int32_t {
  NOTIFY_DOORS_CLOSED = 2,
  NOTIFY_TAKE_OFF = 4,
  NOTIFY_LANDED_DOORS_OPEN = 7,
  NOTIFY_ROLLED_STEEPLY = 9,
};

struct Task {
  Task* next;
  Drone* first_drone;
};

// The player's helicopter's drone; null before the flight's drones exist.
extern Drone* user_drone;
// The planning map's selected waypoint; null when none.
extern Waypoint* current_waypoint;

// The mission's tasks (null: none); the player's task is the one the
// player's drone leads.
extern Task* first_task;
Task* get_user_task();
Drone* get_task_drone(Task* task);
void set_current_drone(Drone* drone);
void set_current_waypoint(Waypoint* waypoint);

void initialise_drones();
void setup_drone_notify_lists();
// One simulation step of every started, live drone.
void update_drones();

Task* get_first_task();
Task* get_next_task(Task* task);
// The route's last waypoint from the given one (null for null).
Waypoint* get_last_waypoint(Waypoint* waypoint);
int32_t is_drone_human(Drone* drone);
// Tells the drones of the drone's notify list a NotifyEvent.
void notify_drone_list(Drone* drone, int32_t event);
// The drone camera to the next or previous drone of the battle.
void set_next_drone_view();
void set_last_drone_view();

}  // namespace vrel
