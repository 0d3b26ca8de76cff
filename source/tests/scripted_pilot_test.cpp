// The scripted pilot flies a short circuit through the real game loop in each
// flight model over flat ground, at the shortest frames and at the frames the
// whole-flight test uses: every phase in its order within a minute, a soft
// landing, no crash, and the helicopter at rest on the ground at the end.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "library/3dvisual/terrain.h"
#include "library/debug/debug_log.h"
#include "library/maths/trig_tables.h"
#include "library/system/input.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/waypoints.h"
#include "source/game_state.h"
#include "source/game_thread.h"
#include "source/menus/flight_record.h"
#include "source/models/flight_model.h"
#include "source/tests/flight_test_support.h"
#include "source/tests/scripted_pilot.h"
#include "source/weapons/damage.h"

namespace vrel {
namespace {

using namespace flight_test;

struct FlightCase {
  int32_t model;
  int32_t frame_steps;  // game clock steps a frame
};

constexpr int32_t STEPS_A_MINUTE = 60 * 200;
constexpr int32_t VECTOR_FLOOR = 1024;  // the vector model keeps this far over the ground

class ScriptedFlight : public ::testing::TestWithParam<FlightCase> {
 protected:
  void SetUp() override {
    install_debug_log();
    compute_trig_tables();  // the instruments read their angles from the tables
    model_id = GetParam().model;
    script = Script{};
    start_script();
    write_flight_files(tree);
    // On the ground, nose north. The route ends far ahead: a landing near
    // its end would stop the loop to ask whether the mission is over.
    start_x = start_y = 1 << 27;
    start_z = 0;
    start_heading = start_pitch = start_roll = 0;
    script.at_step = [](const std::string& step) {
      if (step != "reinitialise_wingmen_drones") return;
      // The helicopter's own route, which goes with its drone.
      while (user_drone->first_waypoint) delete_waypoint(user_drone->first_waypoint);
      set_waypoint_position(append_waypoint(user_drone), start_x, start_y, 0);
      Waypoint* end = append_waypoint(user_drone);
      set_waypoint_position(end, start_x, start_y + 4000000, 0);
      user_drone->current_waypoint = end;
    };
  }
  void TearDown() override { stop_script(); }

  test_support::TemporaryTree tree;
};

TEST_P(ScriptedFlight, FliesTheCircuitAndLandsSoftly) {
  const FlightCase c = GetParam();
  ScriptedPilot pilot(c.model);
  script.frame_steps = {c.frame_steps};
  script.frames_to_run = STEPS_A_MINUTE / c.frame_steps;
  Viewpoint at_rest{};
  script.at_frame_end = [&](int32_t) {
    pilot.fly(frame_time);
    if (pilot.phase() == PILOT_AT_REST && at_rest.x == 0) at_rest = *model_vp;
  };
  game_thread();
  pilot.release_all();

  std::string flown;
  for (const PhaseMark& mark : pilot.phases()) {
    flown += std::string(pilot_phase_name(mark.phase)) + " " + std::to_string(mark.seconds) + "; ";
  }
  SCOPED_TRACE(flown);
  EXPECT_EQ(die_flag, 0);
  ASSERT_EQ(pilot.phases().size(), static_cast<size_t>(PILOT_PHASES));
  for (int i = 0; i < PILOT_PHASES; ++i) {
    EXPECT_EQ(pilot.phases()[i].phase, i);
    if (i > 0) {
      EXPECT_GE(pilot.phases()[i].seconds, pilot.phases()[i - 1].seconds);
    }
  }
  EXPECT_LE(pilot.seconds_at(PILOT_AT_REST), 60.0);
  EXPECT_GE(pilot.highest(), 200.0);
  EXPECT_LE(pilot.highest(), 400.0);
  EXPECT_GE(pilot.degrees_turned(), 90.0);

  if (c.model == FLIGHT_MODEL_VECTOR) {
    EXPECT_TRUE(get_debrief_landing_grades().empty());  // the free flight grades no landing
    EXPECT_EQ(model_airspeed, 0);
    EXPECT_EQ(model_vp->z, get_terrain_elevation(model_vp->x, model_vp->y) + VECTOR_FLOOR);
  } else {
    const std::vector<int32_t> grades = get_debrief_landing_grades();
    ASSERT_EQ(grades.size(), 1u);
    EXPECT_TRUE(grades[0] == LANDING_GOOD || grades[0] == LANDING_FAIR) << grades[0];
    EXPECT_EQ(vrel_landed, 1);
  }
  // Nothing moved from the moment the pilot let go, and no key is left down.
  EXPECT_EQ(model_vp->x, at_rest.x);
  EXPECT_EQ(model_vp->y, at_rest.y);
  EXPECT_EQ(model_vp->z, at_rest.z);
  for (KeyCode key = 1; key < 128; ++key) EXPECT_EQ(check_key(key), 0) << key;
}

const char* const model_names[] = {"Realistic", "Stable", "Arcade", "Vector"};

void PrintTo(const FlightCase& c, std::ostream* os) {
  *os << model_names[c.model] << " in frames of " << c.frame_steps << " steps";
}

std::string name_case(const ::testing::TestParamInfo<FlightCase>& info) {
  return std::string(model_names[info.param.model]) + "In" +
         std::to_string(info.param.frame_steps) + "StepFrames";
}

INSTANTIATE_TEST_SUITE_P(
    EachModel, ScriptedFlight,
    ::testing::Values(FlightCase{FLIGHT_MODEL_REALISTIC, 10}, FlightCase{FLIGHT_MODEL_STABLE, 10},
                      FlightCase{FLIGHT_MODEL_ARCADE, 10}, FlightCase{FLIGHT_MODEL_VECTOR, 10},
                      FlightCase{FLIGHT_MODEL_REALISTIC, 2}, FlightCase{FLIGHT_MODEL_STABLE, 2},
                      FlightCase{FLIGHT_MODEL_ARCADE, 2}, FlightCase{FLIGHT_MODEL_VECTOR, 2}),
    name_case);

}  // namespace
}  // namespace vrel
