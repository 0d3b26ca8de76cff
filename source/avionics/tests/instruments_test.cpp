// The route as the instruments follow it: sampling without a waypoint, the
// arrival test of each step, and the waypoint keys by seat.
#include <gtest/gtest.h>

#include "library/3dvisual/view_core.h"
#include "source/avionics/instruments.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/waypoints.h"
#include "source/game_state.h"
#include "source/menus/flight_record.h"
#include "source/models/flight_model.h"

namespace vrel {
namespace {

class Route : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 3; ++i) {
      points[i] = Waypoint{};
      points[i].type = WAYPOINT_TURNING;
      points[i].x = 0x1000000 * (i + 1);
      points[i].y = 0x1000000;
      points[i].letter = static_cast<uint8_t>('A' + i);
      points[i].previous = i > 0 ? &points[i - 1] : nullptr;
      points[i].next = i < 2 ? &points[i + 1] : nullptr;
    }
    points[2].x = -0x1000000;  // off the theatre: not the ocean
    drone = Drone{};
    drone.first_waypoint = drone.current_waypoint = &points[0];
    user_drone = &drone;
    vp = Viewpoint{};
    model_vp = &vp;
    control_mode = CONTROL_BOTH;
    game_mode = GAME_MODE_SINGLE;
    initialise_avionics_systems();
    clear_debrief_record();
  }
  void TearDown() override {
    clear_debrief_record();
    user_drone = nullptr;
    model_vp = nullptr;
  }
  // One step with the helicopter `dx` east of waypoint A.
  void step_at(int32_t dx) {
    vp.x = points[0].x + dx;
    vp.y = points[0].y;
    check_waypoint_arrival();
  }
  static int reached() {
    int n = 0;
    for_each_debrief_record([&](const DebriefRecord& r) {
      n += r.type == DEBRIEF_WAYPOINT_ACHIEVED;
      return true;
    });
    return n;
  }
  Waypoint points[3];
  Drone drone;
  Viewpoint vp;
};

TEST_F(Route, AWaypointIsReachedOnTheFirstStepAfterTheClosestPointWithinAMile) {
  // Closing from beyond the mile: nothing; inside it the closest range is kept.
  step_at(-WAYPOINT_ARRIVAL_RANGE - 10);
  EXPECT_EQ(avionics.last_waypoint_range, 0x7FFFFFFF);
  step_at(-WAYPOINT_ARRIVAL_RANGE + 10);
  EXPECT_EQ(avionics.last_waypoint_range, WAYPOINT_ARRIVAL_RANGE - 10);
  step_at(-5000);
  step_at(-100);
  EXPECT_EQ(drone.current_waypoint, &points[0]);
  EXPECT_EQ(avionics.last_waypoint_range, 100);
  // Past it: the range grows and the next waypoint takes over.
  EXPECT_EQ(reached(), 0);
  step_at(300);
  EXPECT_EQ(drone.current_waypoint, &points[1]);
  EXPECT_EQ(avionics.last_waypoint_range, 0x7FFFFFFF);
  EXPECT_EQ(reached(), 1);  // the debrief's tally
  // A range growing again beyond the mile never counts.
  drone.current_waypoint = &points[0];
  step_at(-WAYPOINT_ARRIVAL_RANGE);
  step_at(-WAYPOINT_ARRIVAL_RANGE - 100);
  EXPECT_EQ(drone.current_waypoint, &points[0]);

  // The last waypoint stays current; its landing call is made once.
  drone.current_waypoint = &points[2];
  for (int32_t dx : {-200, -100, 150, -50, 300}) {
    vp.x = points[2].x + dx;
    vp.y = points[2].y;
    check_waypoint_arrival();
  }
  EXPECT_EQ(drone.current_waypoint, &points[2]);
  EXPECT_EQ(avionics.played_landing_message, 1);
  EXPECT_EQ(reached(), 1);  // the last waypoint is landed at, not reached
}

TEST_F(Route, TheKeysStepAndWrapInThePilotsSeatOnly) {
  do_next_waypoint(49);
  EXPECT_EQ(drone.current_waypoint, &points[1]);
  do_next_waypoint(49);
  do_next_waypoint(49);
  EXPECT_EQ(drone.current_waypoint, &points[0]);  // wrapped to the first
  do_previous_waypoint(0x4031);
  EXPECT_EQ(drone.current_waypoint, &points[2]);  // wrapped to the last
  control_mode = CONTROL_GUNNER;
  do_previous_waypoint(0x4031);
  EXPECT_EQ(drone.current_waypoint, &points[2]);
  // A shared helicopter's pilot steps once the partner is told.
  control_mode = CONTROL_PILOT;
  game_mode = GAME_MODE_PILOT_GUNNER;
  do_previous_waypoint(0x4031);
  EXPECT_EQ(drone.current_waypoint, &points[1]);
  do_previous_waypoint(0x4031);  // the same key already queued this frame
  EXPECT_EQ(drone.current_waypoint, &points[1]);
}

TEST_F(Route, SamplingGivesTheWaypointsReadingsOrTheDefaultsWithoutOne) {
  vp.x = points[0].x - 840 * 1000;
  vp.y = points[0].y;
  vp.z = 1472 + 840 * 50;
  model_airspeed = 100;
  get_display_values();
  const InstrumentValues& v = instrument_values;
  EXPECT_EQ(v.display_waypoint_letter, 'A');
  EXPECT_EQ(v.display_waypoint_distance_to_go, 1000);
  EXPECT_EQ(v.display_command_heading, 0x40000000u);  // due east
  EXPECT_EQ(v.display_barometric_altitude, 840 * 50);
  // 840000 units / 256 / (100 knots x 1.7) x 200 ticks.
  EXPECT_EQ(v.display_waypoint_time_to_go, 840000 / 256 / 170 * 200);
  model_airspeed = 0;
  get_display_values();
  EXPECT_EQ(v.display_waypoint_time_to_go, STANDING_WAYPOINT_TIME);
  drone.current_waypoint = nullptr;
  get_display_values();
  EXPECT_EQ(v.display_command_heading, NO_WAYPOINT_COMMAND_HEADING);
  EXPECT_EQ(v.display_waypoint_letter, NO_WAYPOINT_LETTER);
  EXPECT_EQ(v.display_waypoint_distance_to_go, NO_WAYPOINT_DISTANCE);
  EXPECT_EQ(v.display_waypoint_time_to_go, NO_WAYPOINT_TIME);
}

}  // namespace
}  // namespace vrel
