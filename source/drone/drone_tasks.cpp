#include "source/drone/drone_tasks.h"

#include "library/system/install_lib.h"

namespace vrel {

Drone* user_drone = nullptr;
Waypoint* current_waypoint = nullptr;

namespace {
Drone* current_drone = nullptr;
}  // namespace

// Tasks come with the mission files; until then the player has none.
Task* get_user_task() { return nullptr; }

Drone* get_task_drone(Task* task) { return task ? task->first_drone : nullptr; }

void set_current_drone(Drone* drone) { current_drone = drone; }
void set_current_waypoint(Waypoint* waypoint) { current_waypoint = waypoint; }

void initialise_drones() { trace_startup_step("initialise_drones"); }
void setup_drone_notify_lists() { trace_startup_step("setup_drone_notify_lists"); }
void update_drones() { trace_startup_step("update_drones"); }

}  // namespace vrel
