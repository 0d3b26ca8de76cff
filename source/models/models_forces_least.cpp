/*
 * Answers questions about carriers, landing, passengers and tasks from values in
 * models_least_stage, whatever drone is passed, and counts or logs requests such as rebuilds and
 * notifications. A task walk starts at get_first_task and follows get_next_task until null.
 */
#include "source/models/models_forces_least.h"

#include "source/models/models_stage_least.h"

namespace vrel {

Drone* user_drone = nullptr;

int32_t get_drone_carrier_deck_level(Drone*) { return models_least_stage.carrier_deck_level; }
int32_t drone_has_landed(Drone*, Object3dInstance*, const Vector3&) {
  return models_least_stage.drone_has_landed;
}
void place_user_on_carrier(Object3dInstance*) {
  ++models_least_stage.carrier_parks;
  // The parking is counted even with no user drone; the flag needs one to be set on.
  if (user_drone != nullptr) user_drone->flags |= DRONE_ON_CARRIER;
}
void construct_vrel_drone(Drone*) { ++models_least_stage.drones_rebuilt; }
void set_number_of_passengers(int32_t count) { models_least_stage.passengers = count; }
int32_t get_number_of_passengers() { return models_least_stage.passengers; }
// A null drone counts as not human.
int32_t is_drone_human(Drone* drone) { return drone != nullptr && drone->drone_class == 9; }
void notify_drone_list(Drone*, int32_t event) { models_least_stage.notify_events.push_back(event); }
int32_t get_drone_carrier_speed(Drone*) { return models_least_stage.carrier_speed; }
BinaryAngle get_drone_carrier_heading(Drone*) { return models_least_stage.carrier_heading; }
Drone* get_drone_carrier(Drone*) { return models_least_stage.carrier; }
Task* get_first_task() { return models_least_stage.first_task; }
Task* get_next_task(Task* task) { return task == nullptr ? nullptr : task->next; }
Drone* get_task_drone(Task* task) { return task == nullptr ? nullptr : task->first_drone; }
// Null gives null and a lone waypoint returns itself. The chain must end in null, or the loop
// never finishes.
Waypoint* get_last_waypoint(Waypoint* waypoint) {
  while (waypoint != nullptr && waypoint->next != nullptr) waypoint = waypoint->next;
  return waypoint;
}

void set_next_drone_view() { ++models_least_stage.drone_view_steps; }
// Lowers the counter that set_next_drone_view raises, so it holds net steps: two forward and one
// back add 1.
void set_last_drone_view() { --models_least_stage.drone_view_steps; }

}  // namespace vrel
