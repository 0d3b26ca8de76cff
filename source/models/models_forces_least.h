// Least stand-ins for the forces' records and services that the flight
// models use: the player's drone, its waypoints, tasks and carrier.
#pragma once
#include <cstdint>

#include "source/models/models_visual_3d_least.h"

namespace vrel {

struct Waypoint {
  int32_t type;  // 15: soldiers deploy there
  int32_t x, y, z;
  Waypoint* next;
};

inline constexpr uint32_t DRONE_ON_CARRIER = 1u << 11;

struct Drone {
  Object3dInstance instance;
  Viewpoint vp;
  uint32_t flags;
  Waypoint* first_waypoint;
  Waypoint* current_waypoint;
  int32_t start_time;
  int32_t* formation;  // null, or a formations entry (first value: member count)
  Drone* notify_list[4];
  int32_t drone_class;  // 9 soldier
};

struct Task {
  Task* next;
  Drone* first_drone;
};

// NotifyEvent values.
inline constexpr int32_t NOTIFY_DOORS_CLOSED = 2;
inline constexpr int32_t NOTIFY_TAKE_OFF = 4;
inline constexpr int32_t NOTIFY_LANDED_DOORS_OPEN = 7;
inline constexpr int32_t NOTIFY_ROLLED_STEEPLY = 9;

extern Drone* user_drone;

int32_t get_drone_carrier_deck_level(Drone* drone);
int32_t drone_has_landed(Drone* drone, Object3dInstance* instance, const Vector3& point);
void place_user_on_carrier(Object3dInstance* instance);
void construct_vrel_drone(Drone* drone);
void set_number_of_passengers(int32_t count);
int32_t get_number_of_passengers();
int32_t is_drone_human(Drone* drone);
void notify_drone_list(Drone* drone, int32_t event);
int32_t get_drone_carrier_speed(Drone* drone);
BinaryAngle get_drone_carrier_heading(Drone* drone);
Drone* get_drone_carrier(Drone* drone);
Task* get_first_task();
Task* get_next_task(Task* task);
Drone* get_task_drone(Task* task);
Waypoint* get_last_waypoint(Waypoint* waypoint);
// The drone camera to the next or previous drone of the battle.
void set_next_drone_view();
void set_last_drone_view();

}  // namespace vrel
