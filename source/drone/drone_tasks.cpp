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

Task* get_first_task() { return first_task; }
Task* get_next_task(Task* task) { return task ? task->next : nullptr; }

Waypoint* get_last_waypoint(Waypoint* waypoint) {
  while (waypoint && waypoint->next) waypoint = waypoint->next;
  return waypoint;
}

int32_t is_drone_human(Drone* drone) { return drone && drone->drone_class == DRONE_CLASS_SOLDIER; }

// No drone listens yet; the event is traced by its number.
void notify_drone_list(Drone*, int32_t event) {
  static const char* const names[] = {
      "notify_drone_list(0)", "notify_drone_list(1)", "notify_drone_list(2)",
      "notify_drone_list(3)", "notify_drone_list(4)", "notify_drone_list(5)",
      "notify_drone_list(6)", "notify_drone_list(7)", "notify_drone_list(8)",
      "notify_drone_list(9)"};
  constexpr int32_t known = static_cast<int32_t>(sizeof names / sizeof names[0]);
  trace_startup_step(event >= 0 && event < known ? names[event] : "notify_drone_list");
}
void set_next_drone_view() { trace_startup_step("set_next_drone_view"); }
void set_last_drone_view() { trace_startup_step("set_last_drone_view"); }

}  // namespace vrel
