// The planning map's task box: the first task of the mission and its
// drones, the player's name on the player's line; a click selects the task
// or a drone, whose route the map then shows.
#pragma once
#include <cstdint>

namespace vrel {

struct UiObject;
struct InputEvent;
struct Task;
struct Drone;

enum TaskBoxLineKind : int32_t {
  TASK_BOX_EMPTY = 0,
  TASK_BOX_TASK = 1,
  TASK_BOX_DRONE = 2,
};

struct TaskBoxLine {
  int32_t kind;  // TaskBoxLineKind
  Task* task;
  Drone* drone;
};

// Drones past the last line are not listed.
inline constexpr int32_t TASK_BOX_LINES = 1000;

// Kept for the program; the lines are rebuilt with the list.
struct TaskBox {
  UiObject* map_task_box;
  UiObject* map_task_text;
  TaskBoxLine task_box_data[TASK_BOX_LINES];
};
extern TaskBox task_box;

// The box, hidden, into the map screen.
void initialise_task_box(UiObject* parent);
// The list anew; with `select` the line of the current selection lit.
void update_map_task_box(int32_t select);
// The "Task" tool: the list with the selection lit, and the box on top.
void open_map_task_box();
void notify_map_task_box(UiObject* box, InputEvent* event);
void notify_map_task_text(UiObject* text, InputEvent* event);

}  // namespace vrel
