#include "source/drone/drone_tasks.h"

#include "library/install/install_lib.h"

namespace vrel {

Drone* user_drone = nullptr;
Waypoint* current_waypoint = nullptr;
Task* first_task = nullptr;

namespace {
Drone* current_drone = nullptr;
}  // namespace

Task* get_user_task() {
  if (!user_drone) return nullptr;
  for (Task* task = first_task; task; task = task->next) {
    if (task->first_drone == user_drone) return task;
  }
  return nullptr;
}

Drone* get_task_drone(Task* task) { return task ? task->first_drone : nullptr; }

void set_current_drone(Drone* drone) { current_drone = drone; }
void set_current_waypoint(Waypoint* waypoint) { current_waypoint = waypoint; }

void initialise_drones() { trace_startup_step("initialise_drones"); }
void setup_drone_notify_lists() { trace_startup_step("setup_drone_notify_lists"); }
void update_drones() { trace_startup_step("update_drones"); }

}  // namespace vrel
