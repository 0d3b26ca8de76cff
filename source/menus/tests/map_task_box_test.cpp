// The task box: the first task's lines with the pilot's name and the
// wingmen's colons under it, the list's bound, clicks that select the task
// or a drone, and a drone the list cannot name.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "source/drone/drone_tasks.h"
#include "source/drone/formation_table.h"
#include "library/3dvisual/effects_support.h"
#include "source/drone/waypoints.h"
#include "source/menus/map_task_box.h"
#include "source/menus/pilot_log.h"
#include "source/menus/tests/map_boxes_fixture.h"
#include "source/weapons/silicon_gunner.h"

namespace vrel {
namespace {

// Builds a small planning state and checks the task box against it: the text it shows, the row
// table behind that text, and what a click on a row does to the current task and drone. Row 0
// stands for the task and row n for drone n - 1, and the expectations on text, table and highlight
// all rest on that offset. The tests open or refresh the box, then read back the global task_box,
// so tasks, log and user task must be set before the box is filled.
constexpr int32_t ARMOUR_FORMATION = 19;

class TaskList : public MapBoxes {
 protected:
  void SetUp() override {
    MapBoxes::SetUp();
    log_ = create_log();
    current_log = log_;
    // Created before other_, so it is the task that get_first_task and the box find, whichever
    // task the user flies.
    first_ = create_task();
    for (int32_t n = 0; n < 3; ++n) {
      Drone* d = create_drone(first_);
      set_drone_object_number(d, VREL_HELICOPTER_OBJECT);
      d->number = n;
      append_waypoint(d)->type = WAYPOINT_DEPARTURE;
      append_waypoint(d)->type = WAYPOINT_LANDING;
    }
    // Gets a formation type and no helicopter model, so its row reads as a formation; it comes
    // last and so lands on row 4.
    Drone* armour = create_drone(first_);
    set_drone_formation_type(armour, ARMOUR_FORMATION);
    other_ = create_task();
    create_drone(other_);
  }
  void TearDown() override {
    // Cleared before the logs are freed, so the global does not point at a freed log.
    current_log = nullptr;
    free_logs();
    MapBoxes::TearDown();
  }

  static std::vector<std::string> lines() {
    std::vector<std::string> out;
    std::stringstream in(get_object_text(task_box.map_task_text));
    // Splitting on line ends keeps the empty first line, so out[0] is the task's row and out[1]
    // the first drone's.
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // Counts from 0 along the first task's chain with no check for its end, so k must be below the
  // task's drone count.
  static Drone* drone(int32_t k) {
    Drone* d = get_task_drone(get_first_task());
    while (k-- > 0) d = d->next;
    return d;
  }
  // A left or right press over a line of the list.
  static void click(int32_t line, int32_t buttons) {
    UiObject* text = task_box.map_task_text;
    // A row is the font's cell height plus one pixel; the extra 2 in the press puts it inside the
    // row, not on its edge.
    const int32_t height = get_object_font(text)->cell_height + 1;
    InputEvent press{EVENT_MOUSE_BUTTON, buttons, text->x1 + 4, text->y1 + line * height + 2,
                     0};
    notify(text, &press);
  }

  PilotLog* log_ = nullptr;
  Task* first_ = nullptr;
  Task* other_ = nullptr;
};

TEST_F(TaskList, ThePilotsLineAndTheWingmensColonsLineUp) {
  const std::string helicopter = find_3d_object_header(VREL_HELICOPTER_OBJECT)->long_name;
  const std::string formation = std::string("  Formation : ") + get_formation_name(ARMOUR_FORMATION);
  // With a 13-letter name the overhang is 13 - 8 = 5, so "Wingman" is followed by 1 + 5 = 6 spaces
  // and both colons fall in column 13. When the user's task is another one, the name goes and the
  // wingmen return to a single space.
  struct Case {
    const char* pilot;
    bool players_task;
    std::vector<std::string> lines;
  } const cases[] = {
      {"Ivan", true,
       {"", "Ivan     : " + helicopter, "Wingman : " + helicopter, "Wingman : " + helicopter, formation}},
      // Beyond eight characters every wingman takes the same overhang.
      {"Alexandrovich", true,
       {"", "Alexandrovich: " + helicopter, "Wingman      : " + helicopter, "Wingman      : " + helicopter,
        formation}},
      {"Alexandrovich", false, {"", helicopter, "Wingman : " + helicopter, "Wingman : " + helicopter, formation}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pilot) + (c.players_task ? " leads" : " elsewhere"));
    set_log_name(log_, c.pilot);
    set_user_task(c.players_task ? first_ : other_);
    open_map_task_box();
    EXPECT_EQ(lines(), c.lines);
    EXPECT_TRUE(shown(task_box.map_task_box));
    EXPECT_EQ(get_object_width(task_box.map_task_box), 300);
    EXPECT_EQ(get_object_height(task_box.map_task_box), 15 * (4 + 4));
    EXPECT_EQ(get_object_width(task_box.map_task_text), 300 - 22);
    const TaskBoxLine& task_line = task_box.task_box_data[0];
    EXPECT_EQ(task_line.kind, TASK_BOX_TASK);
    EXPECT_EQ(task_line.task, first_);
    for (int32_t k = 0; k < 4; ++k) {
      EXPECT_EQ(task_box.task_box_data[k + 1].kind, TASK_BOX_DRONE);
      EXPECT_EQ(task_box.task_box_data[k + 1].drone, drone(k));
    }
    // The task and four drones fill rows 0 to 4, so row 5 must be marked as the end.
    EXPECT_EQ(task_box.task_box_data[5].kind, TASK_BOX_EMPTY);
  }
  // The player's target list, left empty by the mission, takes the
  // computer gunner's order.
  const Waypoint* first = drone(0)->first_waypoint;
  for (int32_t i = 0; i < ATTACK_PRIORITIES; ++i) EXPECT_EQ(first->attack_priorities[i], get_default_sg_priorities()[i]);
}

TEST_F(TaskList, ClicksSelectTheTaskOrADrone) {
  set_user_task(first_);
  set_current_drone(drone(2));
  press(tool_button("Map Task Button"));
  EXPECT_TRUE(shown(task_box.map_task_box));
  // Drone 2 was made current before the box opened, and it sits on row 2 + 1 = 3.
  EXPECT_EQ(get_object_text_selected_line(task_box.map_task_text), 3) << "the selection lit on opening";

  click(2, 1);
  EXPECT_EQ(get_current_drone(), drone(1));
  EXPECT_EQ(get_object_text_selected_line(task_box.map_task_text), 2);
  // Selecting the task also makes its first drone current, yet the highlight stays on row 2 from
  // the click before.
  click(0, 1);
  EXPECT_EQ(get_current_task(), first_);
  EXPECT_EQ(get_current_drone(), drone(0));
  EXPECT_EQ(get_object_text_selected_line(task_box.map_task_text), 2) << "the task's line lights only when lit";
  // Past the list nothing changes; the right button only lights.
  click(7, 1);
  EXPECT_EQ(get_current_drone(), drone(0));
  click(4, 2);
  EXPECT_EQ(get_current_drone(), drone(0));
  EXPECT_EQ(get_object_text_selected_line(task_box.map_task_text), 4);
}

// A first task larger than the list: its last line is the 999th drone's.
TEST_F(TaskList, TheListStopsAtItsLastLine) {
  // Sized once and never grown, because first_drone and the next links point into its storage.
  std::vector<Drone> many(TASK_BOX_LINES + 200);
  Task big{};
  big.first_drone = many.data();
  big.drone_count = static_cast<int32_t>(many.size());
  for (std::size_t k = 0; k < many.size(); ++k) {
    many[k].task = &big;
    // Gives every drone something the list can name; one with neither formation nor object ends
    // the program.
    many[k].formation = ARMOUR_FORMATION;
    many[k].next = k + 1 < many.size() ? &many[k + 1] : nullptr;
  }
  // The real task is put back before the checks, since big and many die with this test while the
  // fixture's teardown still follows.
  Task* const planned = drone_forces.first_planned_task;
  drone_forces.first_planned_task = &big;
  update_map_task_box(0);
  drone_forces.first_planned_task = planned;
  EXPECT_EQ(lines().size(), std::size_t{TASK_BOX_LINES});
  EXPECT_EQ(task_box.task_box_data[TASK_BOX_LINES - 1].drone, &many[TASK_BOX_LINES - 2]);
}

TEST_F(TaskList, ADroneWithoutFormationOrObjectIsFatal) {
  // This drone was never given a formation, so clearing its object number leaves the list nothing
  // to name it by.
  drone(1)->instance.object_number = 0;
  // The call runs in a child process, so the exit does not end the test run.
  EXPECT_EXIT(update_map_task_box(0), ::testing::ExitedWithCode(255), "Unknown Drone Object Number");
}

}  // namespace
}  // namespace vrel
