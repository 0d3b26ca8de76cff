// The debrief after a single mission, training or campaign flight: the
// flight record judged (kill goals, reconnaissance, target waypoints, extra
// and protected objects, where and how the helicopter ended, the landing,
// the pilot's fate), the verdict with its explanations and kill lists on
// the planning map's screen, and the log box that logs the mission, drops
// it or flies it again, with the promotion and medal screens logging earns.
#pragma once
#include <cstdint>

#include "source/drone/drone_tasks.h"

namespace vrel {

struct UiObject;
struct InputEvent;

// Object numbers the kill counts cover: every row of the header table.
inline constexpr int32_t DEBRIEF_OBJECTS = MAX_DRONE_OBJECT_NUMBER + 1;
inline constexpr int32_t DEBRIEF_EXPLANATION_SIZE = 2048;

enum PilotFate : int32_t {
  PILOT_FATE_NONE = 0,
  PILOT_FATE_MISSING_IN_ACTION = 1,
  PILOT_FATE_PRISONER_OF_WAR = 2,
  PILOT_FATE_INJURED = 3,
  PILOT_FATE_KILLED = 4,
  PILOT_FATE_ESCAPED = 5,  // landed in enemy territory and got away
};

enum Destroyer : int32_t {
  DESTROYED_BY_PLAYER = 0,
  DESTROYED_BY_ALLIED_FORCES = 1,
  DESTROYED_BY_ENEMY_FORCES = 2,
  DESTROYERS = 3,
  // A kill with no shooter, or by a neutral one: not counted in the lists.
  DESTROYED_BY_NOBODY = -1,
};

// One debrief's evaluation, rebuilt by every do_debrief.
struct DebriefEvaluation {
  int32_t mission_state, targets_state, player_state;  // MissionOutcome
  uint8_t you_are_dead, mission_aborted, landed_in_enemy_territory, landed_too_far_away;
  uint8_t distance_to_front;
  int32_t pilot_status;  // PilotFate
  int32_t failure_objects, success_objects, outstanding_objects;
  int32_t total_time_for_debrief;  // ticks
  char debrief_explanation[DEBRIEF_EXPLANATION_SIZE];
  int32_t explanation_length;
  // [side of the destroyed object - 1][object number][Destroyer]
  int32_t debrief_count[3][DEBRIEF_OBJECTS][DESTROYERS];
};
extern DebriefEvaluation debrief;

// Kept for the program: the listing groups and the mission's debrief texts
// (set when a mission is loaded from the mission select screen).
struct DebriefTables {
  int32_t debrief_collection[DEBRIEF_OBJECTS];
  const char* debrief_failure_text;
  const char* debrief_success_text;
  const char* debrief_outstanding_text;
  int32_t wait_for_ego_boost_screens_mask;  // LOG_TO_DO_* screens still open
};
extern DebriefTables debrief_tables;

// The debrief view's objects on the map screen.
struct DebriefView {
  UiObject* panel;
  UiObject* title;
  UiObject* text;
  UiObject* scroll_bar;
  UiObject* log_box;
  UiObject* log_button;
  UiObject* do_not_log_button;
  UiObject* retry_button;
};
extern DebriefView debrief_view;

// While the menus are set up: the listing groups and the view's objects.
void initialise_debrief();
// The view, and the verdict when there is a flight record.
void do_debrief();
// The evaluation alone (do_debrief's steps on the record), for a flight
// record that exists.
void evaluate_debrief();
// The verdict's title suffix (" - SUCCESS" ...) and mission text.
const char* get_debrief_verdict_title();
const char* get_debrief_verdict_text();

int32_t check_debrief_exit();
void notify_debrief_exit_button(UiObject* button, InputEvent* event);
void notify_debrief_log_button(UiObject* button, InputEvent* event);
void notify_debrief_do_not_log_button(UiObject* button, InputEvent* event);
void notify_debrief_retry_mission_button(UiObject* button, InputEvent* event);
void notify_promotion_exit_button(UiObject* button, InputEvent* event);

// 1 when the first kill record of the drone names the player's helicopter
// as its shooter.
int32_t i_killed_this_drone(const Drone* drone);
// The destroyer of one kill record.
int32_t get_destroyer(int32_t firing_ground_object, int32_t firing_drone, int32_t remote);
void debrief_count_object_kills();
void debrief_check_mobiles_for_kills();
void set_pilot_crash_status(int32_t in_enemy_territory, int32_t crashed, int32_t distance_to_front);
void debrief_find_landing_evaluation();
void display_debrief_count();
// A line feed, then the line when the whole text stays below its size.
void add_explanation(const char* format, ...) __attribute__((format(printf, 1, 2)));
void log_this_mission();

}  // namespace vrel
