// A minute of every theatre's strongest sample mission with all its drones
// on the move: none leaves the theatre, none sinks into the ground, nothing
// is fatal (a fatal report would end the test's process).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/trig_tables.h"
#include "library/testkit/test_support.h"
#include "source/drone/carriers.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_movement.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/tests/sample_forces_tree.h"
#include "source/game_state.h"
#include "source/menus/missions.h"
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

INSTANTIATE_TEST_SUITE_P(EachTheatre, SampleForces, ::testing::ValuesIn(THEATRES),
                         [](const ::testing::TestParamInfo<Theatre>& info) {
                           std::string name = info.param.directory;
                           return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace vrel
