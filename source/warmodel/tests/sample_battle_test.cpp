// The combat theatres' sample missions with their forces at war, the
// player's helicopter on its pad and then hovering over the objective: in
// the strongest both sides fire, the fight costs both sides drones and the
// air defences take the player on; in every one the pools stay within their
// bounds and come back whole (a fatal report would end the test's process).
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "library/3dvisual/mobile_objects.h"
#include "source/drone/drone_movement.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/tests/sample_forces_tree.h"
#include "source/game_state.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/missions.h"
#include "source/models/flight_model.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/weapon_rounds.h"

namespace vrel {
namespace {

constexpr int32_t STEP_TICKS = 10;  // 20 steps a second
constexpr int32_t STEPS = 4 * 60 * 200 / STEP_TICKS;  // four minutes
constexpr int32_t HOVER_STEPS = 60 * 200 / STEP_TICKS;
constexpr int32_t HOVER = 300 * 256;

struct Theatre {
  int32_t map;
  const char* name;
  const char* letters;  // of its missions' names
  const char* mission;  // its strongest
};
const Theatre COMBAT_THEATRES[] = {
    {MAP_VURAV, "vurav", "VURAV", "missdata\\VURAVS05.dta"},
    {MAP_KOREA, "korea", "KOREA", "missdata\\KOREAS05.dta"},
    {MAP_AFGHAN, "afghan", "AFGHN", "missdata\\AFGHNS05.dta"},
};

int32_t side_of_shooter(const WeaponRound& round) {
  const TargetRecord* shooter = round.shooter;
  return shooter && shooter->kind != TARGET_NONE ? get_target_side(shooter) : SIDE_NONE;
}

// Whether an enemy drone or air-defence site has the player in its sights.
bool player_targeted(const Drone* player) {
  for (Task* t = get_first_task(); t; t = get_next_task(t))
    for (Drone* lead = t->first_drone; lead; lead = lead->next)
      for (Drone* d = lead; d; d = d == lead ? lead->members : d->next)
        if (t->side == SIDE_ENEMY && d->target == &player->own_target) return true;
  for (const GameplayObject& site : gameplay_grid.gameplay_objects)
    if (site.acquired_target == &player->own_target) return true;
  return false;
}

// What a flight of a mission came to.
struct Fight {
  std::map<int32_t, int32_t> fired, lost;  // by side
  bool player_engaged = false;
};

// Flies the mission's forces for `steps`, the player's helicopter on its pad
// and over its target waypoint for the last `hover_steps`; every record
// lent out comes back at the end.
Fight fly(const SampleForcesTree& sample, int32_t map, const std::string& name, int32_t steps, int32_t hover_steps) {
  Fight fight;
  set_map(map);
  const std::string& mission = sample.missions.at(name);
  const int32_t records_before = get_number_active_targets();
  load_mission_data_from(mission.data(), mission.size(), name.c_str());
  const int32_t site_records = get_number_active_targets() - records_before;
  start_sample_forces(STEP_TICKS);

  Drone* player = get_task_drone(get_user_task());
  EXPECT_NE(player, nullptr);
  if (!player) return fight;
  user_drone = player;
  model_vp = &player->viewpoint;
  const Waypoint* objective = player->first_waypoint;
  while (objective && objective->type != WAYPOINT_TARGET) objective = objective->next;
  if (!objective) objective = player->first_waypoint;
  player->drone_class = DRONE_CLASS_HELICOPTER;
  place_mobile_object(&player->instance);

  int32_t most_rounds = 0, most_sectors = 0;
  for (int32_t step = 0; step < steps; ++step) {
    if (step == steps - hover_steps)
      set_mobile_object(&player->instance, objective->x, objective->y, objective->z + HOVER);
    update_drones();
    update_weapons();
    update_war_model();
    for (const WeaponRound& r : round_pool.rounds_in_flight)
      if (r.type != 0 && r.launch_time == game_clock_time) ++fight.fired[side_of_shooter(r)];
    fight.player_engaged |= player_targeted(player);
    most_rounds = std::max(most_rounds, get_number_active_rounds());
    most_sectors = std::max(most_sectors, war_model_grid.number_active_warmodel_sectors);
    game_clock_time += STEP_TICKS;
    ++num_frames;
  }
  for (Task* t = get_first_task(); t; t = get_next_task(t))
    for (Drone* lead = t->first_drone; lead; lead = lead->next)
      for (Drone* d = lead; d; d = d == lead ? lead->members : d->next) fight.lost[t->side] += d->killed != 0;
  EXPECT_LT(most_rounds, MAX_ROUNDS);
  EXPECT_LT(most_sectors, WAR_MODEL_POOL_SIZE / 4);

  deinitialise_war_model();
  release_gameplay_acquired_targets();
  initialise_rounds();
  EXPECT_EQ(get_number_active_targets() - records_before, site_records);
  EXPECT_EQ(war_model_grid.number_active_warmodel_sectors, 0);
  user_drone = nullptr;
  model_vp = nullptr;
  destroy_all_tasks();
  return fight;
}

class SampleBattle : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { sample = new SampleForcesTree; }
  static void TearDownTestSuite() {
    delete sample;
    sample = nullptr;
  }
  inline static SampleForcesTree* sample = nullptr;
};

TEST_F(SampleBattle, MinutesOfEachCombatTheatresStrongestMissionAreAFightOnBothSides) {
  std::map<int32_t, int32_t> lost;  // over every theatre
  for (const Theatre& theatre : COMBAT_THEATRES) {
    SCOPED_TRACE(theatre.name);
    const Fight fight = fly(*sample, theatre.map, theatre.mission, STEPS, HOVER_STEPS);
    EXPECT_GT(fight.fired.count(SIDE_ALLIED) ? fight.fired.at(SIDE_ALLIED) : 0, 0);
    EXPECT_GT(fight.fired.count(SIDE_ENEMY) ? fight.fired.at(SIDE_ENEMY) : 0, 0);
    EXPECT_TRUE(fight.player_engaged);
    for (const auto& [side, n] : fight.lost) lost[side] += n;
  }
  EXPECT_GT(lost[SIDE_ALLIED], 0);
  EXPECT_GT(lost[SIDE_ENEMY], 0);
}

// Every other mission of the combat theatres for a minute: none meets a
// fatal report, and each gives back what it lent out.
TEST_F(SampleBattle, AMinuteOfEveryOtherCombatMissionRunsItsCourse) {
  int32_t flown = 0;
  for (const Theatre& theatre : COMBAT_THEATRES)
    for (const auto& [name, text] : sample->missions) {
      const std::string prefix = std::string("missdata\\") + theatre.letters;
      if (name.rfind(prefix, 0) != 0 || name.size() < 4 || name.substr(name.size() - 4) != ".dta") continue;
      if (name == theatre.mission || name[prefix.size()] == 'T') continue;
      SCOPED_TRACE(name);
      fly(*sample, theatre.map, name, HOVER_STEPS, HOVER_STEPS / 2);
      ++flown;
    }
  EXPECT_GT(flown, 20);
}

}  // namespace
}  // namespace vrel
