// The training ground's troop lift flown through the whole program,
// headless: the scripted pilot takes the squad from the pad to the landing
// zone and lands, opens the doors and the men leave, go forward and shoot up
// the trucks, walk to the pick-up point and wait; he lifts off and lands
// beside them with the doors open, and they climb back in. Each phase is
// checked in its order; a fatal report would end the test's process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "source/avionics/comms_panel.h"
#include "source/drone/drone.h"
#include "source/drone/soldiers.h"
#include "source/entry/tests/whole_flight.h"
#include "source/game_state.h"
#include "source/menus/game_flow.h"
#include "source/menus/missions.h"
#include "source/tests/scripted_pilot.h"
#include "source/weapons/weapon_rounds.h"

namespace vrel {
namespace {

using namespace whole_flight;
using flight_test::PILOT_AT_REST;
using flight_test::PilotPlan;
using flight_test::ScriptedPilot;

constexpr int32_t TROOP_LIFT = 4;  // the training ground's mission number
constexpr int32_t SQUAD = 4;       // a rifleman leading three
constexpr int32_t MOST_FRAMES = 8 * 60 * FRAMES_PER_SECOND;
constexpr int32_t BOARDING_REACH = 256000;  // a soldier hears a helicopter landed this near

// The frames at which each phase was first seen; -1 never.
struct Course {
  int32_t landed = -1;       // at rest at the landing zone, the doors opened
  int32_t deployed = -1;     // every man out and in the world, none aboard
  int32_t fired = -1;        // a round of a man's in flight
  int32_t cleared = -1;      // both trucks destroyed
  int32_t waiting = -1;      // every man waiting to board at the pick-up point
  int32_t landed_again = -1; // at rest beside them, the doors opened
  int32_t aboard = -1;       // every man climbed in again
  int32_t troops_deployed_shown = -1, soldier_aboard_shown = -1;
  int32_t passengers_at_start = -1, passengers_out = -1, passengers_back = -1;
};

bool comms_panel_holds(const char* text) {
  for (const CommsMessage& m : comms.comms_panel)
    if (m.time_left > 0 && std::strcmp(m.text, text) == 0) return true;
  return false;
}

int64_t feet_between(const Drone* d, int32_t x, int32_t y) {
  return static_cast<int64_t>(std::hypot(double(d->viewpoint.x) - x, double(d->viewpoint.y) - y)) / FOOT;
}

MissionRecord* troop_lift() {
  for (MissionRecord* r = mission_list.first_mission; r; r = r->next)
    if (r->war_zone == MAP_SARATOV && r->game_flow == GAME_FLOW_TRAINING && r->number == TROOP_LIFT) return r;
  return nullptr;
}

TEST(TroopLift, TheSquadLeavesThePlayersHelicopterFightsAndIsTakenBack) {
  SampleProgram program;
  ASSERT_TRUE(program.started());
  MissionRecord* mission = troop_lift();
  ASSERT_NE(mission, nullptr);
  set_map(MAP_SARATOV);
  set_game_flow(GAME_FLOW_TRAINING);
  load_mission_data(mission);

  // The route's landings: the zone, then beside the pick-up point.
  std::vector<const Waypoint*> landings;
  for (const Waypoint* w = get_task_drone(get_user_task())->first_waypoint; w; w = w->next)
    if (w->type == WAYPOINT_LANDING) landings.push_back(w);
  ASSERT_EQ(landings.size(), 3u);
  PilotPlan out;
  out.circuit_height = 150;
  out.cruise_speed = 40;
  out.to_destination = true;
  out.destination_x = landings[0]->x;
  out.destination_y = landings[0]->y;
  PilotPlan back = out;
  back.circuit_height = 100;
  back.cruise_speed = 20;
  back.let_down_feet = 300;
  back.destination_x = landings[1]->x;
  back.destination_y = landings[1]->y;
  ScriptedPilot outward(FLIGHT_MODEL_STABLE, out);
  std::unique_ptr<ScriptedPilot> homeward;

  Course course;
  std::vector<Drone*> squad, trucks;
  const Waypoint* pick_up = nullptr;
  int64_t zone_feet = -1, beside_feet = -1;
  bool lost_a_man = false;
  const auto all = [&](auto&& holds) {
    for (Drone* d : squad)
      if (!holds(d)) return false;
    return true;
  };
  const FlightRecord flight = program.fly_loaded_mission(FLIGHT_MODEL_STABLE, MOST_FRAMES, [&](int32_t frame) {
    const auto when = [&](int32_t& phase, bool seen) {
      if (phase < 0 && seen) phase = frame;
    };
    if (frame == 1) {
      for (Task* t = get_first_task(); t; t = get_next_task(t))
        for (Drone* d = t->first_drone; d; d = d->next) {
          if (d->human_data && d->onboard_type == user_drone->cargo_type && squad.empty())
            for (Drone* s = d; s; s = get_next_human_in_team(s)) squad.push_back(s);
          if (t->side == SIDE_ENEMY) trucks.push_back(d);
        }
      if (!squad.empty())
        for (pick_up = squad[0]->first_waypoint; pick_up->next;) pick_up = pick_up->next;
      course.passengers_at_start = get_number_of_passengers();
    }
    if (squad.empty()) return;
    for (Drone* d : squad) lost_a_man = lost_a_man || d->killed;
    if (!homeward) outward.fly(frame_time);
    if (course.landed < 0 && outward.phase() == PILOT_AT_REST) {
      outward.tap(KEY_D);
      course.landed = frame;
      zone_feet = feet_between(user_drone, squad[0]->viewpoint.x, squad[0]->viewpoint.y);
    }
    if (course.landed >= 0)
      when(course.deployed, all([](Drone* d) {
             return !(d->flags & DRONE_ON_BOARD) && d->human_data->action_state != ACTION_DISEMBARK;
           }));
    when(course.troops_deployed_shown, comms_panel_holds("Troops Deployed"));
    if (course.deployed == frame) {
      course.passengers_out = get_number_of_passengers();
      outward.tap(KEY_D);  // the doors closed behind them
    }
    for (const WeaponRound& r : round_pool.rounds_in_flight)
      for (Drone* d : squad)
        if (r.type != 0 && r.shooter == &d->own_target) when(course.fired, true);
    when(course.cleared, trucks.size() == 2 && trucks[0]->killed && trucks[1]->killed);
    if (course.deployed >= 0)
      when(course.waiting, all([&](Drone* d) {
             return d->human_data->action_state == ACTION_IDLE_WAITING_TO_BOARD &&
                    (d->human_data->flags & HUMAN_WANTS_TO_BOARD) && feet_between(d, pick_up->x, pick_up->y) < 50;
           }));
    // Once they wait, the short hop to them.
    if (course.waiting >= 0 && !homeward) homeward = std::make_unique<ScriptedPilot>(FLIGHT_MODEL_STABLE, back);
    if (homeward) {
      homeward->fly(frame_time);
      if (course.landed_again < 0 && homeward->phase() == PILOT_AT_REST) {
        homeward->tap(KEY_D);
        course.landed_again = frame;
        beside_feet = feet_between(user_drone, pick_up->x, pick_up->y);
      }
    }
    if (course.landed_again >= 0) {
      when(course.soldier_aboard_shown, comms_panel_holds("Soldier Aboard"));
      when(course.aboard, all([](Drone* d) { return (d->flags & DRONE_ON_BOARD) != 0; }));
    }
    // Long enough for the men to run over and climb in, and a second more.
    if (course.aboard >= 0 && frame > course.aboard + FRAMES_PER_SECOND) {
      course.passengers_back = get_number_of_passengers();
      game_loop_active = 0;
    }
    if (course.landed_again >= 0 && frame > course.landed_again + 90 * FRAMES_PER_SECOND) game_loop_active = 0;
  });
  ASSERT_EQ(squad.size(), static_cast<std::size_t>(SQUAD));
  ASSERT_EQ(trucks.size(), 2u);
  EXPECT_EQ(course.passengers_at_start, SQUAD);
  EXPECT_GT(course.landed, 0);
  EXPECT_LT(zone_feet * FOOT, BOARDING_REACH) << zone_feet << " feet from the squad";
  EXPECT_GT(course.troops_deployed_shown, course.landed);
  EXPECT_GT(course.deployed, course.landed);
  EXPECT_EQ(course.passengers_out, 0);
  EXPECT_GT(course.fired, course.deployed);
  EXPECT_GT(course.cleared, course.fired);
  EXPECT_GT(course.waiting, course.deployed);
  EXPECT_GT(course.landed_again, course.waiting);
  EXPECT_LT(beside_feet * FOOT, BOARDING_REACH) << beside_feet << " feet from the pick-up point";
  EXPECT_GT(course.soldier_aboard_shown, course.landed_again);
  EXPECT_GT(course.aboard, course.landed_again);
  EXPECT_EQ(course.passengers_back, SQUAD);
  EXPECT_FALSE(lost_a_man);
  EXPECT_EQ(flight.die_flag, DIE_FLYING);
}

}  // namespace
}  // namespace vrel
