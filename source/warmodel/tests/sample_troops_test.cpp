// The sample single mission that carries troops, in each combat theatre:
// the transport lands the squad at the line, the men leave it, gather and
// march on the enemy's trucks in their gaits, shoot them up, walk back to
// the landing zone and wait there, and board when the transport lands
// again. Each phase is checked in its order; a fatal report would end the
// test's process.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/terrain.h"
#include "source/drone/drone.h"
#include "source/drone/drone_movement.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/soldiers.h"
#include "source/drone/tests/sample_forces_tree.h"
#include "source/game_state.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/missions.h"
#include "source/models/flight_model.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/weapon_rounds.h"

namespace vrel {
namespace {

constexpr int32_t STEP_TICKS = 10;                     // 20 steps a second
constexpr int32_t STEPS = 15 * 60 * 200 / STEP_TICKS;  // a quarter of an hour at the most
constexpr int32_t BOARDING_REACH = 256000;

struct Theatre {
  int32_t map;
  const char* name;
  const char* mission;
};
const Theatre COMBAT_THEATRES[] = {
    {MAP_VURAV, "vurav", "missdata\\VURAVS03.dta"},
    {MAP_KOREA, "korea", "missdata\\KOREAS03.dta"},
    {MAP_AFGHAN, "afghan", "missdata\\AFGHNS03.dta"},
};

// The steps at which each phase was first seen; -1 never.
struct Course {
  int32_t landed = -1;     // the transport down beside its riding squad
  int32_t deployed = -1;   // every man out of it and in the world
  int32_t marching = -1;   // every man seen moving in his set's gaits
  int32_t fired = -1;      // the first round a man fired
  int32_t cleared = -1;    // the trucks destroyed
  int32_t regrouped = -1;  // all waiting together at the landing zone
  int32_t aboard = -1;     // every man in the transport again
  int32_t rounds = 0;
  bool posed = false;      // a marching body articulated anew from its sequence
};

bool is_gait(Drone* soldier, int32_t sequence) {
  for (int32_t (*gait)(Drone*) : {walk, walk_jog, jog, jog_run, run})
    if (gait(soldier) == sequence) return true;
  return false;
}

bool on_ground(const Drone* d) {
  return d->viewpoint.z <= get_terrain_elevation(d->viewpoint.x, d->viewpoint.y);
}

int64_t distance_2d(const Drone* a, int32_t x, int32_t y) {
  const int64_t dx = int64_t{a->viewpoint.x} - x, dy = int64_t{a->viewpoint.y} - y;
  return static_cast<int64_t>(std::sqrt(static_cast<double>(dx * dx + dy * dy)));
}

class SampleTroops : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sample = new SampleForcesTree; }
  static void TearDownTestSuite() {
    delete sample;
    sample = nullptr;
  }

  // The mission loaded and its forces started as a flight starts them.
  static void start(const Theatre& theatre) {
    set_map(theatre.map);
    const std::string& mission = sample->missions.at(theatre.mission);
    load_mission_data_from(mission.data(), mission.size(), theatre.mission);
    start_sample_forces(STEP_TICKS);
    init_human_shared_data();
    set_number_of_passengers(0);
    user_drone = get_task_drone(get_user_task());
    ASSERT_NE(user_drone, nullptr);
    model_vp = &user_drone->viewpoint;
    user_drone->drone_class = DRONE_CLASS_HELICOPTER;
    place_mobile_object(&user_drone->instance);
  }
  static void finish() {
    deinitialise_war_model();
    release_gameplay_acquired_targets();
    initialise_rounds();
    user_drone = nullptr;
    model_vp = nullptr;
    destroy_all_tasks();
  }

  inline static SampleForcesTree* sample = nullptr;
};

TEST_F(SampleTroops, TheSquadLandsFightsRegroupsAndBoardsAgainInEachTheatre) {
  for (const Theatre& theatre : COMBAT_THEATRES) {
    SCOPED_TRACE(theatre.name);
    start(theatre);
    Drone *transport = nullptr, *leader = nullptr;
    std::vector<Drone*> trucks;
    for (Task* t = get_first_task(); t; t = get_next_task(t))
      for (Drone* d = t->first_drone; d; d = d->next) {
        if (d->cargo_type != CARGO_NONE) transport = d;
        if (d->human_data && d->onboard_type != CARGO_NONE) leader = d;
      }
    ASSERT_NE(transport, nullptr);
    ASSERT_NE(leader, nullptr);
    ASSERT_EQ(leader->onboard_type, transport->cargo_type);
    std::vector<Drone*> squad;
    for (Drone* d = leader; d; d = get_next_human_in_team(d)) squad.push_back(d);
    ASSERT_EQ(squad.size(), 4u);
    const Waypoint* zone = leader->first_waypoint;
    while (zone->next) zone = zone->next;
    ASSERT_EQ(zone->type, WAYPOINT_HUMAN_BOARDING);
    // The trucks are the enemy's drones parked nearest the squad's route.
    for (Task* t = get_first_task(); t; t = get_next_task(t))
      for (Drone* d = t->first_drone; d; d = d->next)
        if (t->side == SIDE_ENEMY && distance_2d(d, zone->x, zone->y) < 4 * BOARDING_REACH) trucks.push_back(d);
    ASSERT_EQ(trucks.size(), 2u);

    Course course;
    std::vector<std::set<int32_t>> gaits(squad.size());
    for (int32_t step = 0; step < STEPS && course.aboard < 0; ++step) {
      update_drones();
      update_weapons();
      update_war_model();
      const auto all = [&](auto&& holds) {
        for (Drone* d : squad)
          if (!holds(d)) return false;
        return true;
      };
      const auto when = [&](int32_t& phase, bool seen) {
        if (phase < 0 && seen) phase = step;
      };
      when(course.landed, on_ground(transport) && distance_2d(transport, leader->viewpoint.x, leader->viewpoint.y) <
                                                     BOARDING_REACH && all([](Drone* d) {
                                                       return (d->flags & DRONE_ON_BOARD) != 0;
                                                     }));
      if (course.landed >= 0)
        when(course.deployed, all([](Drone* d) {
               return !(d->flags & DRONE_ON_BOARD) && d->human_data->action_state != ACTION_DISEMBARK;
             }));
      if (course.deployed >= 0 && course.marching < 0) {
        for (std::size_t k = 0; k < squad.size(); ++k) {
          HumanData* h = squad[k]->human_data;
          if (h->move_state == MOVE_MOVING && squad[k]->speed > 0 && is_gait(squad[k], h->sequence))
            gaits[k].insert(h->sequence);
        }
        // Walking and running: each man changed his gait with his speed.
        bool changed = true;
        for (const auto& seen : gaits) changed = changed && seen.size() >= 2;
        when(course.marching, changed);
        // Drawn close, the body takes the pose his sequence gives it now.
        HumanData* h = leader->human_data;
        if (h->move_state == MOVE_MOVING && (h->flags & HUMAN_POSE_CHANGED) && !course.posed) {
          Matrix3 thigh = *h->body_parts[2];
          articulate_because_visible(&leader->instance, 0);
          course.posed = !(h->flags & HUMAN_POSE_CHANGED) && std::memcmp(&thigh, h->body_parts[2], sizeof thigh) != 0;
        }
      }
      for (const WeaponRound& r : round_pool.rounds_in_flight)
        if (r.type != 0 && r.launch_time == game_clock_time)
          for (Drone* d : squad)
            if (r.shooter == &d->own_target) {
              when(course.fired, true);
              ++course.rounds;
            }
      when(course.cleared, trucks[0]->killed && trucks[1]->killed);
      if (course.cleared >= 0)
        when(course.regrouped, all([&](Drone* d) {
               return d->human_data->action_state == ACTION_IDLE_WAITING_TO_BOARD &&
                      (d->human_data->flags & HUMAN_WANTS_TO_BOARD) &&
                      distance_2d(d, zone->x, zone->y) < BOARDING_REACH / 20;
             }));
      if (course.regrouped >= 0)
        when(course.aboard, all([](Drone* d) {
               return (d->flags & DRONE_ON_BOARD) && d->human_data->action_state == ACTION_NO_MORE;
             }));
      game_clock_time += STEP_TICKS;
      ++num_frames;
    }
    EXPECT_GE(course.landed, 0);
    EXPECT_GT(course.deployed, course.landed);
    EXPECT_GT(course.marching, course.deployed);
    EXPECT_TRUE(course.posed);
    EXPECT_GT(course.fired, course.deployed);
    EXPECT_GT(course.cleared, course.fired);
    EXPECT_GT(course.regrouped, course.cleared);
    EXPECT_GT(course.aboard, course.regrouped);
    EXPECT_GT(course.rounds, 2);
    for (Drone* d : squad) EXPECT_FALSE(d->killed);
    // Another helicopter than the player's: his passengers stay as they were.
    EXPECT_EQ(get_number_of_passengers(), 0);
    finish();
  }
}

}  // namespace
}  // namespace vrel
