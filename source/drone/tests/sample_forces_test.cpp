// A minute of every theatre's strongest sample mission with all its drones
// on the move: none leaves the theatre, none sinks into the ground, nothing
// is fatal (a fatal report would end the test's process). And the mission
// flown from the LHA's deck: the player starts there, lifts off and lands
// on it again.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "library/3dvisual/features.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/trig_tables.h"
#include "library/testkit/test_support.h"
#include "source/drone/carriers.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_movement.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/player_drone.h"
#include "source/drone/tests/sample_forces_tree.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/menus/flight_record.h"
#include "source/menus/missions.h"
#include "source/models/arcade_model.h"
#include "source/models/flight_model.h"
#include "source/models/flight_units.h"
#include "source/time_of_day.h"

namespace vrel {
namespace {

constexpr int32_t THEATRE_LIMIT = 0x0FFFFFFF;
constexpr int32_t STEP_TICKS = 10;                 // 20 steps a second
constexpr int32_t STEP_TIME = 107374182;           // a twentieth of 2^31
constexpr int32_t STEPS = 60 * 200 / STEP_TICKS;   // a minute
constexpr int32_t BELOW_GROUND = 256;              // a foot of slack for rounding

struct Theatre {
  int32_t map;
  const char* directory;
  const char* mission;  // the one with the most forces
  bool sea;             // with a carrier group on its own open sea
};
const Theatre THEATRES[] = {
    {MAP_VURAV, "vurav.wz", "missdata\\VURAVS05.dta", false},
    {MAP_KOREA, "korea.wz", "missdata\\KOREAS05.dta", true},
    {MAP_AFGHAN, "afghan.wz", "missdata\\AFGHNS05.dta", false},
    {MAP_SARATOV, "saratov.wz", "missdata\\SARATT03.dta", false},
};

class SampleForces : public ::testing::TestWithParam<Theatre> {
 protected:
  static void SetUpTestSuite() { sample = new SampleForcesTree; }
  static void TearDownTestSuite() {
    destroy_all_tasks();
    delete sample;
    sample = nullptr;
  }

  inline static SampleForcesTree* sample = nullptr;
};

template <class Visit>
void for_each_drone(Visit&& visit) {
  for (Task* t = get_first_task(); t; t = t->next)
    for (Drone* d = t->first_drone; d; d = d->next) {
      visit(d, true);
      for (Drone* m = d->members; m; m = m->next) visit(m, false);
    }
}

TEST_P(SampleForces, AMinuteOfTheMissionKeepsEveryDroneInTheTheatreAndAboveGround) {
  const Theatre& theatre = GetParam();
  // The theatre loaded as the game loads it: the mission's sites take its
  // vehicles.
  set_map(theatre.map);
  const std::string& mission = sample->missions.at(theatre.mission);
  load_mission_data_from(mission.data(), mission.size(), theatre.mission);
  game_mode = GAME_MODE_SINGLE;
  game_clock_time = 0;
  delta_time = STEP_TIME;
  initialise_drones();
  std::map<const Drone*, Vector3> start;
  int32_t drones = 0;
  for_each_drone([&](Drone* d, bool) {
    start[d] = {d->viewpoint.x, d->viewpoint.y, d->viewpoint.z};
    ++drones;
  });
  ASSERT_GT(drones, 5);
  std::vector<Drone*> on_deck;
  for_each_drone([&](Drone* d, bool) {
    if (d->flags & DRONE_ON_CARRIER) on_deck.push_back(d);
  });
  EXPECT_EQ(aircraft_carriers.number_carriers > 0, theatre.sea);
  EXPECT_EQ(!on_deck.empty(), theatre.sea);
  for (int32_t i = 0; i < STEPS; ++i) {
    update_drones();
    game_clock_time += STEP_TICKS;
    for_each_drone([&](const Drone* d, bool) {
      const Viewpoint& p = d->viewpoint;
      ASSERT_FALSE(d->killed) << "drone " << d->number << " of object " << d->instance.object_number;
      ASSERT_TRUE(p.x >= 0 && p.x <= THEATRE_LIMIT && p.y >= 0 && p.y <= THEATRE_LIMIT)
          << "drone " << d->number << " left the theatre";
      if (d->flags & DRONE_ON_CARRIER || d->flags & DRONE_ON_BOARD) return;
      const int32_t ground = d->drone_class == DRONE_CLASS_SHIP ? 0 : get_terrain_elevation(p.x, p.y);
      ASSERT_GE(p.z, ground - BELOW_GROUND) << "drone " << d->number << " of object " << d->instance.object_number
                                            << " at step " << i;
    });
  }
  // Whatever has a speed to go at has gone: aircraft, vehicles, ships.
  std::map<int32_t, int32_t> moved_by_class;
  for_each_drone([&](const Drone* d, bool lead) {
    const Vector3& s = start[d];
    const bool moved = d->viewpoint.x != s.x || d->viewpoint.y != s.y || d->viewpoint.z != s.z;
    if (moved) moved_by_class[d->drone_class]++;
    if (lead && d != user_drone && d->connection_number == NO_CONNECTION && d->task->type != TASK_ARTILLERY_FIXED_POINT &&
        d->first_waypoint && d->first_waypoint->next && d->first_waypoint->next->speed > 5 * 432 &&
        d->drone_class != DRONE_CLASS_SOLDIER && d->drone_class != DRONE_CLASS_ARTILLERY &&
        d->drone_class != DRONE_CLASS_STATIC && d->task != get_user_task()) {
      EXPECT_TRUE(moved) << "drone " << d->number << " of object " << d->instance.object_number;
    }
  });
  EXPECT_GT(moved_by_class[DRONE_CLASS_TRACKED] + moved_by_class[DRONE_CLASS_WHEELED], 0);
  // The deck's helicopters are away, their ships under way.
  for (const Drone* d : on_deck) EXPECT_FALSE(d->flags & DRONE_ON_CARRIER) << d->number;
  if (theatre.sea) {
    EXPECT_GT(moved_by_class[DRONE_CLASS_SHIP], 0);
  }
  destroy_all_tasks();
}

// The drones and the player's helicopter (the arcade model) a twentieth of a
// second on, the collective held at `collective`.
void fly(int32_t steps, double collective) {
  for (int32_t i = 0; i < steps; ++i, game_clock_time += STEP_TICKS) {
    update_drones();
    arcade.delta_vertical_velocity = collective;
    update_flight_model();
  }
}

TEST_F(SampleForces, TheMissionFromTheSeaStartsOnTheLhaAndLandsBackOnIt) {
  set_map(MAP_KOREA);
  const char* const name = "missdata\\KOREAS06.dta";
  const std::string& mission = sample->missions.at(name);
  load_mission_data_from(mission.data(), mission.size(), name);
  game_mode = GAME_MODE_SINGLE;
  game_clock_time = 0;
  delta_time = STEP_TIME;
  frame_time = STEP_TICKS / 200.0;
  user_drone = nullptr;
  initialise_drones();
  Drone* player = get_user_task()->first_drone;
  ASSERT_TRUE(player->flags & DRONE_ON_CARRIER);
  Drone* lha = get_drone_carrier(player);
  ASSERT_NE(lha, nullptr);
  EXPECT_EQ(lha->instance.object_number, LHA_OBJECT);
  EXPECT_EQ(player->carrier_slot, USER_CARRIER_SPOT);
  // Its route comes back to the sea, where the ship will be.
  const Waypoint* last = player->first_waypoint;
  while (last->next) last = last->next;
  EXPECT_EQ(last->z, 0);
  EXPECT_EQ(get_surface_type(last->x, last->y), SURFACE_OCEAN);

  // Built as the flight builds it: standing on the deck, carried by it.
  reset_flight_model_front_end();
  arcade = ArcadeModelState{};
  initialise_die_flag();
  clear_debrief_record();
  setup_vrel_drone();
  ASSERT_EQ(user_drone, player);
  model_id = FLIGHT_MODEL_ARCADE;
  initialise_flight_model();
  const int32_t deck = get_drone_carrier_deck_level(player);
  EXPECT_EQ(vrel_landed, 1);
  EXPECT_EQ(model_vp->z, deck + MODEL_OBJECT_Z_OFFSET);
  Vector3 on_deck{};
  get_relative_offset(lha->viewpoint, *model_vp, on_deck);
  fly(200, 0.0);
  EXPECT_GT(lha->speed, 0);
  Vector3 carried{};
  get_relative_offset(lha->viewpoint, *model_vp, carried);
  EXPECT_NEAR(carried.x, on_deck.x, 4);
  EXPECT_NEAR(carried.y, on_deck.y, 4);
  EXPECT_EQ(model_vp->z, deck + MODEL_OBJECT_Z_OFFSET);

  // Up to a hover over the moving deck, and down onto it again.
  fly(60, 0.4);
  EXPECT_EQ(vrel_landed, 0);
  EXPECT_FALSE(player->flags & DRONE_ON_CARRIER);
  EXPECT_GT(model_vp->z, deck + MODEL_OBJECT_Z_OFFSET + 2000);
  fly(40, 0.0);
  for (int32_t i = 0; i < 400 && vrel_landed == 0; ++i) fly(1, -0.2);
  EXPECT_EQ(die_flag, DIE_FLYING);
  EXPECT_EQ(vrel_landed, 1);
  EXPECT_TRUE(player->flags & DRONE_ON_CARRIER);
  EXPECT_EQ(get_drone_carrier(player), lha);
  EXPECT_EQ(get_debrief_landing_grades(), std::vector<int32_t>{LANDING_GOOD});
  fly(100, 0.0);
  Vector3 back{};
  get_relative_offset(lha->viewpoint, *model_vp, back);
  EXPECT_EQ(model_vp->z, deck + MODEL_OBJECT_Z_OFFSET);
  EXPECT_NEAR(back.y, on_deck.y, 1500);  // near where it stood
  EXPECT_EQ(die_flag, DIE_FLYING);
  destroy_all_tasks();
  user_drone = nullptr;
  model_3d = nullptr;
  model_vp = nullptr;
}

INSTANTIATE_TEST_SUITE_P(EachTheatre, SampleForces, ::testing::ValuesIn(THEATRES),
                         [](const ::testing::TestParamInfo<Theatre>& info) {
                           std::string name = info.param.directory;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace vrel
