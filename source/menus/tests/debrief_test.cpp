// The debrief: the listing groups, the kill counts and lists, the verdict
// of each kind of flight, the explanation text's bound, the pilot's fate,
// the log entry, the award screens, and the debrief view itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/ground_objects.h"
#include "library/graphics/display.h"
#include "library/graphics/screen.h"
#include "library/maths/random.h"
#include "library/system/input.h"
#include "library/testkit/test_theatre.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/menus/campaign.h"
#include "source/menus/debrief.h"
#include "source/menus/flight_record.h"
#include "source/menus/front_end.h"
#include "source/menus/game_flow.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/map_screen.h"
#include "source/menus/menu_screens.h"
#include "source/menus/mission_select.h"
#include "source/menus/missions.h"
#include "source/menus/modem_control.h"
#include "source/menus/modem_screen.h"
#include "source/menus/pilot_log.h"
#include "source/menus/tests/menu_test_support.h"
#include "source/menus/tests/missions_fixture.h"
#include "source/models/flight_model.h"
#include "source/weapons/weapon_rounds.h"
#include "source/zknet/serial_link.h"
#include "tools/data_builder/data_3d.h"

namespace vrel {
namespace {

// Whatever a kill list or a collision line can name has a name of its own
// in the sample library.
TEST(DebriefNames, EveryObjectOfTheListingGroupsHasALongName) {
  // Checks both ends of each regrouping: an object listed under another number needs a name, and
  // so does the number it is listed under. An entry of 0 has no listed name to check, and an
  // object listed as itself is skipped.
  std::set<int32_t> named;
  // "Object" counts as no name, so a model that carries it is reported as missing.
  for (const data_builder::ObjectModel& m : data_builder::make_object_models())
    if (!m.long_name.empty() && m.long_name != "Object") named.insert(m.number);
  initialise_debrief();
  // Gathered rather than asserted one by one, so that a failure prints the whole set of numbers.
  std::vector<int32_t> missing;
  for (int32_t n = 0; n < DEBRIEF_OBJECTS; ++n) {
    const int32_t listed = debrief_tables.debrief_collection[n];
    if (listed == n) continue;
    if (listed != 0 && !named.count(listed)) missing.push_back(listed);
    if (!named.count(n)) missing.push_back(n);
  }
  EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

// A sector is 2^22 units wide, so home lies 1000 units inside sector 20 both ways.
constexpr int32_t HOME_X = (20 << 22) + 1000, HOME_Y = (20 << 22) + 1000;
// Sector 1301, counting 64 to a row: next to home's, not the same one.
constexpr int32_t SECTOR = 20 * 64 + 21;  // where the ground objects stand
// Both are listed under their own numbers in these tests, unlike 157 and 160, which go under 156.
constexpr int32_t SHILKA = 99, BMP = 80;

// Blank lines are kept, which the kill list test needs between its groups; a line feed at the very
// end adds no empty line.
std::vector<std::string> lines_of(const char* text) {
  std::vector<std::string> lines;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Compares whole lines, so "Vrel was shot down" does not match the line that goes on to name the
// shooter.
bool has_line(const std::string& line) {
  const std::vector<std::string> lines = lines_of(debrief.debrief_explanation);
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The header is used unchecked, so the object must be in the loaded library.
std::string long_name(int32_t object) { return find_3d_object_header(object)->long_name; }

// A flight over the sample library: the player's helicopter with its route
// from home back home, the mission's goals, a pilot, and forces to kill.
class DebriefFlight : public Missions {
 protected:
  // Puts back the globals that a flight leaves behind, since these tests share one process and the
  // debrief reads them directly. The base set-up comes first because it provides the directory
  // tree used next.
  void SetUp() override {
    Missions::SetUp();
    test_support::make_directories(tree_->in_cwd("log"));
    clear_debrief_record();
    initialise_debrief();
    destroy_all_gameplay_data();
    die_flag = DIE_FLYING;
    collision_object = 0;
    // No goals at all: a test that sets no counts gets a flight judged by its landing and its
    // ending.
    mission_world = {};
    number_of_humans_boarded = number_of_humans_deployed = recon_reached_count = 0;
    weapons.mine_waypoints = weapons.successful_mine_lays = 0;
    set_game_flow(GAME_FLOW_SINGLE_MISSIONS);
    game_mode = GAME_MODE_SINGLE;
    global_debug_cheat_flag = 0;
    // Fixes the draws that decide a pilot's fate, so that a run can be repeated.
    random_number_seed = 1;
    player_ = Drone{};
    player_.viewpoint.x = HOME_X;
    player_.viewpoint.y = HOME_Y;
    // Points into the fixture, so TearDown must clear it before the fixture goes.
    user_drone = &player_;
    append_waypoint(&player_)->type = WAYPOINT_DEPARTURE;
    Waypoint* home = append_waypoint(&player_);
    // The landing point is home itself; the endings test moves the player away from it to fail the
    // mission.
    home->type = WAYPOINT_LANDING;
    home->x = HOME_X;
    home->y = HOME_Y;
    log_ = create_log();
    set_log_name(log_, "Ivan");
    set_log_rank(log_, PILOT_RANK_SERGEANT);
    set_log_status(log_, PILOT_STATUS_ACTIVE);
    current_log = log_;
    allies_ = create_task();
    set_task_side(allies_, SIDE_ALLIED);
    enemies_ = create_task();
    set_task_side(enemies_, SIDE_ENEMY);
    // One word for the count, then room for sixteen records of six words. The sector list keeps a
    // pointer to this storage, so it must not be resized afterwards.
    ground_.assign(1 + 16 * 6, 0);
    static_sector_lists[SECTOR] = ground_.data();
  }
  void TearDown() override {
    // Unhooked first, as the storage it points to goes with the fixture.
    static_sector_lists[SECTOR] = nullptr;
    while (player_.first_waypoint) delete_waypoint(player_.first_waypoint);
    user_drone = nullptr;
    current_log = nullptr;
    free_logs();
    clear_debrief_record();
    set_game_flow(GAME_FLOW_NONE);
    Missions::TearDown();
  }

  // The goal flags are added to those the drone already has; without any, its death counts towards
  // no goal.
  Drone* drone(Task* task, int32_t object, uint32_t goals = 0) {
    Drone* d = create_drone(task);
    set_drone_object_number(d, object);
    d->flags |= goals;
    return d;
  }
  // Marks the drone dead and records it, as the game would. `by` decides whose list the kill falls
  // in: the player's, or that of the shooter's side.
  void kill(Drone* d, const Drone* by) {
    d->killed = 1;
    record_mobile_object_destroyed(&d->instance, nullptr, by);
  }
  // A ground object of the sector, of the side given.
  GroundObjectRecord* ground(int32_t object, int32_t side) {
    // A reference to the list's own count word, so taking a record also makes the list one longer.
    // Sixteen records fit.
    int16_t& count = ground_[0];
    GroundObjectRecord* r = get_ground_object_records(ground_.data()) + count++;
    r->object_number = static_cast<uint16_t>(object);
    // The count has already gone up, so the first object stands at 10, the second at 20.
    r->x = static_cast<uint16_t>(10 * count);
    // The side starts at bit 1 of the flags; bit 0 stays clear.
    r->flags = static_cast<uint16_t>(side << 1);
    return r;
  }
  // Ends the flight properly for evaluate_debrief: some time elapsed and a landing grade, good
  // unless the test says otherwise.
  void landed(int32_t grade = LANDING_GOOD) {
    record_time_elapsed(6000);
    record_landing_evaluation(grade);
  }
  // The name as the explanation text gives it, which is not the bare name set in SetUp.
  std::string pilot() const { return get_log_long_name(log_); }

  Drone player_;
  PilotLog* log_ = nullptr;
  Task* allies_ = nullptr;
  Task* enemies_ = nullptr;
  // The count word and records that static_sector_lists points to.
  std::vector<int16_t> ground_;
};

// A mission to kill two of three, three for outstanding: the goals and the
// casualties against them.
TEST_F(DebriefFlight, KillGoalsGiveTheVerdictAndCasualtiesFailItWhateverElse) {
  // Kills flagged for success and for outstanding add up: two and one of the player's make the
  // three for outstanding. The same third kill by an ally leaves the result at success, and one
  // casualty overrides everything.
  const struct {
    const char* name;
    int32_t successes, outstanding_by_player, outstanding_by_ally, casualties;
    int32_t state;
    const char* line;
  } cases[] = {
      {"one of two", 1, 0, 0, 0, MISSION_FAILURE, "Insufficient targets destroyed."},
      {"two of two", 2, 0, 0, 0, MISSION_SUCCESS, "Enough targets for success."},
      {"and the player's third", 2, 1, 0, 0, MISSION_OUTSTANDING, "Enough targets for success."},
      {"a third by an ally", 2, 0, 1, 0, MISSION_SUCCESS, "Enough targets for success."},
      {"with an allied casualty", 2, 1, 0, 1, MISSION_FAILURE, "Allied or civilian casualties too high."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Frees the last case's drones along with the tasks, which is why both tasks are made again
    // and the wingman after them.
    destroy_all_tasks();
    clear_debrief_record();
    allies_ = create_task();
    set_task_side(allies_, SIDE_ALLIED);
    enemies_ = create_task();
    set_task_side(enemies_, SIDE_ENEMY);
    // No casualty is allowed, so a single one fails the mission.
    mission_world.mission_failure_count = 0;
    mission_world.mission_success_count = 2;
    mission_world.mission_outstanding_count = 3;
    // Made in each case, though just one has it shoot: the pointer from the case before is no
    // longer valid.
    Drone* wingman = drone(allies_, BMP);
    for (int i = 0; i < c.successes; ++i) kill(drone(enemies_, SHILKA, DRONE_KILL_SUCCESS), &player_);
    for (int i = 0; i < c.outstanding_by_player; ++i)
      kill(drone(enemies_, SHILKA, DRONE_KILL_OUTSTANDING), &player_);
    for (int i = 0; i < c.outstanding_by_ally; ++i)
      kill(drone(enemies_, SHILKA, DRONE_KILL_OUTSTANDING), wingman);
    for (int i = 0; i < c.casualties; ++i) kill(drone(allies_, BMP, DRONE_KILL_FAILURE), &player_);
    landed();
    evaluate_debrief();
    EXPECT_EQ(debrief.mission_state, c.state);
    EXPECT_TRUE(has_line(c.line)) << debrief.debrief_explanation;
  }
}

// Data sent home does not lift a mission its casualties failed; alone it
// is the goal.
TEST_F(DebriefFlight, ReconnaissanceDecidesOnlyWhatTheKillGoalsLeftOpen) {
  // The last row shows that the two findings are separate: the line about the data still reports
  // success while the verdict is failure.
  const struct {
    const char* name;
    int32_t casualties, needed, sent;
    int32_t state;
    const char* line;
  } cases[] = {
      {"all sent", 0, 2, 2, MISSION_SUCCESS, "Reconnaissance data was sent successfully."},
      {"some sent", 0, 2, 1, MISSION_FAILURE, "You failed to send all required reconnaissance data."},
      {"none sent", 0, 2, 0, MISSION_FAILURE, "You failed to send any reconnaissance data."},
      {"all sent, a casualty", 1, 2, 2, MISSION_FAILURE, "Reconnaissance data was sent successfully."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear_debrief_record();
    // The kill counts needed stay at zero from SetUp, so reconnaissance is the one goal left; zero
    // casualties are allowed.
    mission_world.mission_failure_count = 0;
    mission_world.mission_recon_target_count = c.needed;
    recon_reached_count = c.sent;
    for (int i = 0; i < c.casualties; ++i) kill(drone(allies_, BMP, DRONE_KILL_FAILURE), &player_);
    landed();
    evaluate_debrief();
    EXPECT_EQ(debrief.mission_state, c.state);
    EXPECT_TRUE(has_line(c.line)) << debrief.debrief_explanation;
  }
}

// Kills listed by destroyer and side, each under its listed number; a kill
// without a shooter, by neutral forces or with a peer's unknown code is in
// no list and ends nothing.
TEST_F(DebriefFlight, KillListsCountEachKillUnderItsListedObject) {
  Drone* wingman = drone(allies_, BMP);
  Drone* shilka = drone(enemies_, SHILKA);
  // 157 and 160 are both listed under 156, so these two kills become one line with a count of 2.
  record_ground_object_destroyed(ground(157, GAMEPLAY_SIDE_ENEMY), nullptr, &player_);
  record_ground_object_destroyed(ground(160, GAMEPLAY_SIDE_ENEMY), nullptr, &player_);
  // 13 is expected in no line and its own row stays at zero, though the player destroyed it.
  record_ground_object_destroyed(ground(13, GAMEPLAY_SIDE_ENEMY), nullptr, &player_);
  // The shooter is a drone of the enemy task, which puts this loss among the kills by enemy
  // forces.
  record_ground_object_destroyed(ground(216, GAMEPLAY_SIDE_ALLIED), nullptr, shilka);
  record_mobile_object_destroyed(&drone(enemies_, BMP)->instance, nullptr, wingman);
  record_mobile_object_destroyed(&drone(allies_, BMP)->instance, nullptr, &player_);
  // Nobody's, a neutral gun's and a peer's unknown code.
  record_mobile_object_destroyed(&drone(enemies_, BMP)->instance, nullptr, nullptr);
  record_ground_object_destroyed(ground(447, GAMEPLAY_SIDE_ENEMY), ground(156, GAMEPLAY_SIDE_NEUTRAL), nullptr);
  record_remote_mobile_object_destroyed(&drone(enemies_, BMP)->instance, 9);
  // The header table's last row is counted too.
  actually_add_debrief_record(DEBRIEF_MOBILE_OBJECT_DESTROYED, NO_RECORD_HANDLE, PLAYER_DRONE_HANDLE,
                              MAX_DRONE_OBJECT_NUMBER, 0, NO_RECORD_HANDLE, GAMEPLAY_SIDE_ENEMY);
  // High enough that the player's one allied kill is counted without failing the mission.
  mission_world.mission_failure_count = 5;
  landed();
  evaluate_debrief();

  // The first index of the counts is the side less one.
  const int32_t enemy = GAMEPLAY_SIDE_ENEMY - 1, allied = GAMEPLAY_SIDE_ALLIED - 1;
  EXPECT_EQ(debrief.debrief_count[enemy][156][DESTROYED_BY_PLAYER], 2);
  EXPECT_EQ(debrief.debrief_count[enemy][157][DESTROYED_BY_PLAYER], 0);
  EXPECT_EQ(debrief.debrief_count[enemy][13][DESTROYED_BY_PLAYER], 0);
  EXPECT_EQ(debrief.debrief_count[enemy][MAX_DRONE_OBJECT_NUMBER][DESTROYED_BY_PLAYER], 1);
  EXPECT_EQ(debrief.debrief_count[allied][216][DESTROYED_BY_ENEMY_FORCES], 1);
  EXPECT_EQ(debrief.debrief_count[enemy][BMP][DESTROYED_BY_ALLIED_FORCES], 1);
  EXPECT_EQ(debrief.debrief_count[allied][BMP][DESTROYED_BY_PLAYER], 1);
  // Allied and enemy forces together, so the neutral gun's kill is seen to fall to neither.
  EXPECT_EQ(debrief.debrief_count[enemy][447][DESTROYED_BY_ALLIED_FORCES] +
                debrief.debrief_count[enemy][447][DESTROYED_BY_ENEMY_FORCES],
            0);
  EXPECT_EQ(debrief.failure_objects, 1);  // the player's allied kill

  const std::vector<std::string> lines = lines_of(debrief.debrief_explanation);
  // The order matters: the player's kills, then other allied forces', then the enemy's, with a
  // blank line between them. In the player's part the friendly losses come before the enemy
  // targets.
  const std::vector<std::string> expected = {
      "Targets destroyed by " + pilot() + ":",
      "  Friendly Fire Casualties Caused:",
      "  1 x " + long_name(BMP),
      "  Enemy Targets:",
      "  2 x " + long_name(156),
      "  1 x ",  // the table's last row has no object in the sample library
      "",
      "Targets destroyed by other allied forces:",
      "  Enemy Targets:",
      "  1 x " + long_name(BMP),
      "",
      "Targets destroyed by enemy forces:",
      "  Allied Targets:",
      "  1 x " + long_name(216),
  };
  const auto first = std::find(lines.begin(), lines.end(), expected[0]);
  ASSERT_NE(first, lines.end()) << debrief.debrief_explanation;
  // Compares from the first heading to the end of the text, so an extra line, such as one for the
  // kill without a shooter, fails here too.
  EXPECT_EQ(std::vector<std::string>(first, lines.end()), expected);
  EXPECT_EQ(debrief.mission_state, MISSION_SUCCESS);  // "Good flying."
}

// How the flight ended, the landing and where: the verdict, its lines and
// the pilot's fate.
TEST_F(DebriefFlight, EachEndingOfTheFlightHasItsVerdictAndLines) {
  // The collision object has two uses: what the helicopter ran into, or who shot it down. A grade
  // of 0 means that no landing is recorded. Two rows have the title ABORTED while their state is
  // still a failure: quitting in the air and landing behind the lines.
  const struct {
    const char* name;
    int32_t die, collision, grade;
    bool enemy_cell, far_away;
    int32_t state;
    const char* title;
    std::vector<std::string> lines;
    bool dead;
  } cases[] = {
      {"home and landed", DIE_END_REQUESTED, 0, LANDING_GOOD, false, false, MISSION_SUCCESS, " - SUCCESS",
       {"Good flying."}, false},
      {"quit in the air", DIE_QUIT, 0, 0, false, false, MISSION_FAILURE, " - ABORTED", {}, false},
      {"shot down", DIE_SHOT_DOWN, SHILKA, 0, false, false, MISSION_FAILURE, " - FAILURE",
       {"Vrel was shot down by " + long_name(SHILKA) + ".", "Ivan-was-killed"}, true},
      {"shot down by nobody known", DIE_SHOT_DOWN, 0, 0, false, false, MISSION_FAILURE, " - FAILURE",
       {"Vrel was shot down"}, true},
      {"crash landing", DIE_CRASH_LANDING, 0, LANDING_CRASH, false, false, MISSION_FAILURE, " - FAILURE",
       {"Vrel crash landed."}, true},
      {"into the ground", DIE_CRASHED, 11, 0, false, false, MISSION_FAILURE, " - FAILURE",
       {"Vrel crash landed."}, true},
      {"into a building", DIE_CRASHED, 160, 0, false, false, MISSION_FAILURE, " - FAILURE",
       {"Vrel collided with " + long_name(156) + "."}, true},
      {"ditched on land", DIE_DITCHED, 0, LANDING_DITCHED, false, false, MISSION_FAILURE, " - FAILURE",
       {"Vrel crash landed."}, true},
      {"too fast", DIE_OVER_SPEED, 0, 0, false, false, MISSION_FAILURE, " - FAILURE",
       {"Vrel disintegrated due to excessive speed.", "Ivan-was-killed"}, true},
      {"landed away from home", DIE_END_REQUESTED, 0, LANDING_GOOD, false, true, MISSION_FAILURE, " - FAILURE",
       {"Good flying.", "Mission failed due to not returning too landing point."}, false},
      {"landed behind the lines", DIE_END_REQUESTED, 0, LANDING_FAIR, true, false, MISSION_FAILURE, " - ABORTED",
       {"Misson failed due to landing in enemy territory."}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clear_debrief_record();
    // The same seed before each row, so a fate that depends on draws does not depend on the rows
    // before it.
    random_number_seed = 2;
    die_flag = c.die;
    collision_object = c.collision;
    // Clears the enemy cell that an earlier row may have set.
    destroy_all_gameplay_data();
    // 4000000 is less than a sector's 4194304: the player is still in home's sector, yet too far
    // from the landing point.
    player_.viewpoint.x = HOME_X + (c.far_away ? 4000000 : 0);
    player_.viewpoint.z = 0;
    if (c.enemy_cell) set_gameplay_side(GAMEPLAY_SIDE_ENEMY, player_.viewpoint.x, player_.viewpoint.y);
    record_time_elapsed(1000);
    if (c.grade) record_landing_evaluation(c.grade);
    evaluate_debrief();
    EXPECT_EQ(debrief.mission_state, c.state);
    EXPECT_EQ(get_debrief_verdict_title(), std::string(c.title));
    EXPECT_EQ(debrief.you_are_dead, c.dead);
    for (std::string line : c.lines) {
      // The table holds a marker because the pilot's long name is known only once the fixture is
      // set up; `line` is a copy so that it can be replaced.
      if (line == "Ivan-was-killed") line = pilot() + " was killed.";
      EXPECT_TRUE(has_line(line)) << line << " in:" << debrief.debrief_explanation;
    }
  }
}

// One kill meets both counts of 1, so the flight would be outstanding; the heavy landing lowers it
// by one step, not to a failure.
TEST_F(DebriefFlight, AHeavyLandingTakesTheOutstandingAway) {
  mission_world.mission_success_count = 1;
  mission_world.mission_outstanding_count = 1;
  kill(drone(enemies_, SHILKA, DRONE_KILL_SUCCESS), &player_);
  landed(LANDING_HEAVY);
  evaluate_debrief();
  EXPECT_EQ(debrief.mission_state, MISSION_SUCCESS);
  EXPECT_TRUE(has_line("Mission not outstanding due to heavy landing."));
  EXPECT_EQ(get_debrief_verdict_title(), std::string(" - SUCCESS"));
}

// The seed whose next draws from the shared generator have these parities.
uint32_t seed_drawing(std::initializer_list<int> parities) {
  // Tries seeds upwards from 1 and does not return until one fits; an empty list of parities gives
  // 1.
  for (uint32_t seed = 1;; ++seed) {
    uint32_t s = seed;
    bool fits = true;
    // Each draw advances the copy `s`, so the parities are matched in order while `seed` keeps the
    // starting value to return.
    for (int p : parities) fits = fits && (get_random_number(s) & 1) == p;
    if (fits) return seed;
  }
}

TEST_F(DebriefFlight, ThePilotsFateFollowsTheCrashTheTerritoryAndTheDraws) {
  // The parities are the draws a row depends on; an empty list means that the outcome does not
  // hang on chance. Behind the lines, a crash with an odd first draw is missing in action; after
  // an even one, the second draw chooses between prisoner and injured. A landing there depends on
  // the distance: 1 draws, 2 leaves no fate, 3 means captured.
  const struct {
    const char* name;
    int32_t enemy, crashed, distance;
    std::initializer_list<int> draws;
    int32_t status;
  } cases[] = {
      {"crash at home, odd", 0, 1, 0, {1}, PILOT_FATE_KILLED},
      {"crash at home, even", 0, 1, 0, {0}, PILOT_FATE_INJURED},
      {"crash behind the lines, odd", 1, 1, 1, {1}, PILOT_FATE_MISSING_IN_ACTION},
      {"crash by the front, even then odd", 1, 1, 1, {0, 1}, PILOT_FATE_PRISONER_OF_WAR},
      {"crash by the front, even then even", 1, 1, 1, {0, 0}, PILOT_FATE_INJURED},
      {"landed by the front, odd", 1, 0, 1, {1}, PILOT_FATE_PRISONER_OF_WAR},
      {"landed by the front, even", 1, 0, 1, {0}, PILOT_FATE_ESCAPED},
      {"landed far behind", 1, 0, 3, {}, PILOT_FATE_PRISONER_OF_WAR},
      {"landed two sectors in", 1, 0, 2, {}, PILOT_FATE_NONE},
      {"landed at home", 0, 0, 1, {}, PILOT_FATE_NONE},
  };
  for (const auto& c : cases) {
    random_number_seed = seed_drawing(c.draws);
    // Needed before each row, because set_pilot_crash_status leaves an existing fate alone.
    debrief.pilot_status = PILOT_FATE_NONE;
    set_pilot_crash_status(c.enemy, c.crashed, c.distance);
    EXPECT_EQ(debrief.pilot_status, c.status) << c.name;
  }
  debrief.pilot_status = PILOT_FATE_INJURED;  // a fate once set stays
  set_pilot_crash_status(1, 1, 5);
  EXPECT_EQ(debrief.pilot_status, PILOT_FATE_INJURED);
}

TEST_F(DebriefFlight, TheExplanationNeverRunsPastItsBuffer) {
  debrief.explanation_length = 0;
  debrief.debrief_explanation[0] = '\0';
  const std::string long_line(300, 'x');
  for (int i = 0; i < 40; ++i) add_explanation("%s", long_line.c_str());
  // An empty line still costs its line feed, so these creep up to the very end of the buffer,
  // where the long lines leave a gap.
  for (int i = 0; i < 3000; ++i) add_explanation("%s", "");
  const int32_t length = debrief.explanation_length;
  EXPECT_LT(length, DEBRIEF_EXPLANATION_SIZE);
  // The recorded length and the terminator must agree, even after lines have been dropped.
  EXPECT_EQ(static_cast<int32_t>(std::strlen(debrief.debrief_explanation)), length);
  // Six whole lines fit, each after its line feed; the seventh is dropped.
  EXPECT_EQ(std::count(debrief.debrief_explanation, debrief.debrief_explanation + length, 'x'), 6 * 300);
}

// What the log keeps of a flight, by road: the outcome, the times, the
// counts and, when the pilot did not come back, the status.
TEST_F(DebriefFlight, TheMissionIsLoggedByItsRoadAndThePilotsFate) {
  // Training adds to the total time but not to the combat time. A pilot who escaped stays active,
  // though the flight counts as a failure.
  const struct {
    const char* name;
    int32_t flow, state;
    bool dead;
    int32_t fate;
    int32_t combat_time, status;
  } cases[] = {
      {"training, killed", GAME_FLOW_TRAINING, MISSION_FAILURE, true, PILOT_FATE_KILLED, 0,
       PILOT_STATUS_KILLED_IN_TRAINING},
      {"single, killed", GAME_FLOW_SINGLE_MISSIONS, MISSION_FAILURE, true, PILOT_FATE_KILLED, 500,
       PILOT_STATUS_KILLED_IN_ACTION},
      {"single, missing", GAME_FLOW_SINGLE_MISSIONS, MISSION_FAILURE, true, PILOT_FATE_MISSING_IN_ACTION,
       500, PILOT_STATUS_MISSING_IN_ACTION},
      {"single, captured", GAME_FLOW_SINGLE_MISSIONS, MISSION_FAILURE, true, PILOT_FATE_PRISONER_OF_WAR,
       500, PILOT_STATUS_PRISONER_OF_WAR},
      {"single, injured", GAME_FLOW_SINGLE_MISSIONS, MISSION_FAILURE, true, PILOT_FATE_INJURED, 500,
       PILOT_STATUS_INJURED},
      {"single, escaped", GAME_FLOW_SINGLE_MISSIONS, MISSION_FAILURE, true, PILOT_FATE_ESCAPED, 500,
       PILOT_STATUS_ACTIVE},
      {"single, outstanding", GAME_FLOW_SINGLE_MISSIONS, MISSION_OUTSTANDING, false, PILOT_FATE_NONE, 500,
       PILOT_STATUS_ACTIVE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh log for each row, so the counts expected below are those of a single flight.
    current_log = log_ = create_log();
    set_log_name(log_, "Pyotr");
    set_log_status(log_, PILOT_STATUS_ACTIVE);
    set_game_flow(c.flow);
    current_mission_number = 7;
    // The mission is entered in the log first; log_this_mission then fills in its outcome.
    add_log_mission(log_, get_map(), 0, 7);
    // Set by hand instead of through evaluate_debrief, so that rows can combine outcome and fate
    // freely.
    debrief.mission_state = c.state;
    debrief.you_are_dead = c.dead;
    debrief.pilot_status = c.fate;
    debrief.total_time_for_debrief = 500;
    log_this_mission();
    EXPECT_EQ(get_log_mission_state(log_, get_map(), 0, 7), c.state);
    EXPECT_EQ(get_log_total_time(log_), 500);
    EXPECT_EQ(get_log_combat_time(log_), c.combat_time);
    EXPECT_EQ(get_log_total_missions(log_), 1);
    // The comparison gives 1 or 0, which is the count expected after one flight.
    EXPECT_EQ(get_log_failed_missions(log_), c.state == MISSION_FAILURE);
    EXPECT_EQ(get_log_outstanding_missions(log_), c.state == MISSION_OUTSTANDING);
    EXPECT_EQ(get_log_status(log_), c.status);
    ASSERT_NE(log_->log_number, 0);  // saved
    // Read back into a separate record, to show that the saved file holds the new status and not
    // just the log in memory.
    PilotLog read{};
    ASSERT_TRUE(load_log(&read, log_->log_number));
    EXPECT_EQ(read.status, c.status);
    EXPECT_EQ(read.total_time, 500);
  }
}

TEST_F(DebriefFlight, APilotDeadWithoutAFateIsAFault) {
  // A death always needs a fate to be logged under. The call runs in a child process, whose exit
  // with 255 and message are what is checked.
  debrief.you_are_dead = 1;
  debrief.pilot_status = PILOT_FATE_NONE;
  EXPECT_EXIT(log_this_mission(), ::testing::ExitedWithCode(255), "Pilot is dead and alive!");
}

// The debrief over the built menus: the map screen turned into the debrief
// view, the log box, and the award screens that logging brings.
class DebriefScreen : public DebriefFlight {
 protected:
  // The picture files and the theatre must exist before the menu objects are created from them.
  // The debrief is then initialised a second time, now that those objects are there.
  void SetUp() override {
    DebriefFlight::SetUp();
    menu_test::write_menu_screen_files(*tree_);
    test_support::write_test_theatre(tree_->cwd(), "vurav.wz", {});
    menu_test::use_menu_display();
    create_menu_objects();
    initialise_debrief();
    // The list goes under the map, so that leaving the map uncovers it; several tests look for it
    // on top afterwards.
    push_screen_dark(mission_select_screen);
    push_screen_dark(map_screen);
    current_mission_number = 3;
    add_log_mission(log_, get_map(), 0, 3);
  }
  // The menu screen as drawn, for VREL_TEST_PICTURES.
  static void picture(const std::string& suffix) { menu_test::write_menu_picture(suffix); }
  // The stack pointer counts the screens, so the top one is at the index below it; an empty stack
  // gives null.
  static UiObject* top() { return screen_stack_pointer ? screen_stack[screen_stack_pointer - 1] : nullptr; }
  // A press by this player: the fourth value is 0, where the partner's press has -1. A null button
  // fails the test but only returns from here, so the caller runs on.
  static void press(UiObject* button) {
    InputEvent event{EVENT_ACTION, 0, 0, 0, 0};
    ASSERT_NE(button, nullptr);
    notify(button, &event);
  }
  // Successful single missions already in the log, on the sample map.
  void log_successes(int32_t n) {
    // Numbered from 10, to stay clear of mission 3, which the tests fly.
    for (int32_t i = 0; i < n; ++i) {
      add_log_mission(log_, get_map(), 0, 10 + i);
      set_log_mission_state(log_, get_map(), 10 + i, 0, MISSION_SUCCESS);
    }
  }
};

TEST_F(DebriefScreen, TheMapScreenShowsTheVerdictAndTheLogBoxLeavesIt) {
  debrief_tables.debrief_success_text = "The convoy is stopped.";
  // The one flagged kill is enough for success and short of the three for outstanding; the other
  // two kills carry no goal.
  mission_world.mission_success_count = 1;
  mission_world.mission_outstanding_count = 3;
  kill(drone(enemies_, SHILKA, DRONE_KILL_SUCCESS), &player_);
  kill(drone(enemies_, BMP), &player_);
  kill(drone(enemies_, BMP), drone(allies_, BMP));
  landed();
  do_debrief();
  EXPECT_EQ(top(), map_screen);
  // While the debrief shows, leaving the screen by another way is routed through the same exit
  // routine.
  EXPECT_EQ(special_exit_button, check_debrief_exit);
  EXPECT_STREQ(get_object_text(debrief_view.title), "Debrief - SUCCESS");
  // Finding the text at position 0 means that the explanation begins with it; the rest may follow.
  EXPECT_EQ(std::string(get_object_text(debrief_view.text)).rfind("The convoy is stopped.\n", 0), 0u);
  EXPECT_TRUE(get_object_displayable(map_debrief_exit_button));
  EXPECT_FALSE(get_object_displayable(map_exit_button));
  EXPECT_FALSE(get_object_displayable(debrief_view.log_box));
  picture("verdict");

  // The first Exit does not leave: it opens the log box over the map, and the choice made there
  // leaves.
  press(map_debrief_exit_button);
  EXPECT_EQ(top(), map_screen);
  EXPECT_TRUE(get_object_displayable(debrief_view.log_box));
  EXPECT_TRUE(get_object_displayable(debrief_view.retry_button));
  picture("log_box");

  press(debrief_view.log_button);
  EXPECT_EQ(top(), mission_select_screen);
  EXPECT_EQ(special_exit_button, nullptr);
  EXPECT_TRUE(get_object_displayable(map_exit_button));
  EXPECT_EQ(get_log_mission_state(log_, get_map(), 0, 3), MISSION_SUCCESS);
  EXPECT_EQ(get_log_success_missions(log_), 1);
}

TEST_F(DebriefScreen, DontLogLeavesTheLogAsItWasAndAFlightWithoutARecordHasNoVerdict) {
  // Nothing was recorded, not even a landing, so the title has no verdict added to it.
  do_debrief();
  EXPECT_STREQ(get_object_text(debrief_view.title), "Debrief");
  const char* text = get_object_text(debrief_view.text);
  EXPECT_TRUE(!text || !*text) << text;
  // The exit routine's log box has no retry in a shared game.
  game_mode = GAME_MODE_COOPERATIVE;
  check_debrief_exit();
  EXPECT_FALSE(get_object_displayable(debrief_view.retry_button));
  game_mode = GAME_MODE_SINGLE;
  // Leaves as the log button does, but the mission must still read as not flown.
  press(debrief_view.do_not_log_button);
  EXPECT_EQ(top(), mission_select_screen);
  EXPECT_EQ(get_log_total_missions(log_), 0);
  EXPECT_EQ(get_log_mission_state(log_, get_map(), 0, 3), MISSION_NOT_FLOWN);
}

// The mission chosen on the list is still the chosen one when its flight
// ends, though the list was hidden under the map: the debrief shows its
// failure text, the Exit brings back the GoTo button, and only the list
// shown again forgets the choice.
TEST_F(DebriefScreen, TheChosenMissionOutlivesTheListUnderTheMap) {
  MissionRecord* mission = create_mission();
  mission->failure = text_concatenate(nullptr, "The ford is still theirs.", 0);
  // Takes away the map from SetUp, so that the mission is chosen with the list on top, as a player
  // would.
  pop_screen_dark();
  ASSERT_EQ(top(), mission_select_screen);
  set_current_selected_mission(mission);
  push_screen_dark(map_screen);
  EXPECT_EQ(get_current_selected_mission(), mission);
  // Hidden beforehand, so that their return below can be put down to the Exit.
  set_options_buttons_displayable(0);
  // One kill is needed and none is made, so the good landing still ends in a failure and its text.
  mission_world.mission_success_count = 1;
  landed();
  do_debrief();
  EXPECT_STREQ(get_object_text(debrief_view.title), "Debrief - FAILURE");
  EXPECT_EQ(std::string(get_object_text(debrief_view.text)).rfind("The ford is still theirs.\n", 0), 0u)
      << get_object_text(debrief_view.text);
  press(map_debrief_exit_button);
  // The array ends with a null; without this check an empty one would pass the loop below
  // unexamined.
  ASSERT_NE(options_buttons[0], nullptr);
  for (UiObject** b = options_buttons; *b; ++b) EXPECT_TRUE(get_object_displayable(*b)) << (*b)->name;
  press(debrief_view.do_not_log_button);
  EXPECT_EQ(top(), mission_select_screen);
  // The list was shown again by leaving the map, and that is the moment the choice is dropped.
  EXPECT_EQ(get_current_selected_mission(), nullptr);
}

// A linked game's debrief leaves for the two-player screen on both machines:
// no log box, nothing logged, the view given up; the partner's press is taken
// only while the debrief shows, and is never sent back.
TEST_F(DebriefScreen, ALinkedGamesExitReturnsBothPlayersToTheTwoPlayerScreen) {
  game_mode = GAME_MODE_PILOT_GUNNER;
  // The -1 marks the press as the partner's, arrived over the link.
  InputEvent partners{EVENT_ACTION, 0, 0, -1, 0};
  notify(map_debrief_exit_button, &partners);
  EXPECT_EQ(top(), map_screen) << "no debrief shows: the partner's press is not taken";

  // Switched on so that leaving can be seen to switch it off again.
  set_object_on(start_game_button, 1);
  do_debrief();
  // Up just for this one press: with a link, a press sent back would show as a menu byte, checked
  // below.
  serial_link_connected = 1;
  notify(map_debrief_exit_button, &partners);
  serial_link_connected = 0;
  EXPECT_EQ(top(), modem_screen);
  EXPECT_EQ(get_menu_byte(), MENU_BYTE_NONE) << "the partner's press went back";
  EXPECT_FALSE(get_object_on(start_game_button));
  EXPECT_STREQ(get_object_text(start_game_button), "Start Game");
  EXPECT_FALSE(get_object_displayable(debrief_view.panel));
  EXPECT_FALSE(get_object_displayable(debrief_view.log_box));
  EXPECT_FALSE(get_object_displayable(map_debrief_exit_button));
  EXPECT_TRUE(get_object_displayable(map_exit_button));
  EXPECT_EQ(special_exit_button, nullptr);
  EXPECT_EQ(get_log_total_missions(log_), 0);

  // This player's own press, on a game that had no cable or modem link.
  push_screen_dark(map_screen);
  do_debrief();
  press(map_debrief_exit_button);
  EXPECT_EQ(top(), modem_screen);
  game_mode = GAME_MODE_SINGLE;
}

// Logging the mission that reaches a threshold of the log's: the new rank's
// picture first, the medals under it, each closed in turn.
TEST_F(DebriefScreen, ThresholdsReachedByTheLoggedMissionBringTheirAwardScreens) {
  // `successes` are those already in the log, so 4 there makes the flown mission the fifth. The
  // expected screens are listed from the top of the stack down; the empty lists are flights that
  // bring none.
  const struct {
    const char* name;
    int32_t rank, successes, campaigns_won;
    bool cheat_level, shift;
    std::vector<UiObject* const*> screens;  // top first
    const char* picture;
  } cases[] = {
      {"fifth success", PILOT_RANK_SERGEANT, 4, 0, false, false, {&promotion_screen}, "menuscrn\\prm_lt.lbm"},
      {"fifteenth success", PILOT_RANK_LIEUTENANT, 14, 0, false, false, {&promotion_screen},
       "menuscrn\\prm_cpt.lbm"},
      {"thirtieth success", PILOT_RANK_CAPTAIN, 29, 0, false, false, {&promotion_screen},
       "menuscrn\\prm_mjr.lbm"},
      {"fiftieth success", PILOT_RANK_MAJOR, 49, 0, false, false, {&promotion_screen},
       "menuscrn\\prm_lcol.lbm"},
      {"fourth success", PILOT_RANK_SERGEANT, 3, 0, false, false, {}, nullptr},
      {"tenth success with a campaign won", PILOT_RANK_LIEUTENANT, 9, 1, false, false, {&medal_1_screen},
       nullptr},
      {"Left Shift without the cheat setting", PILOT_RANK_SERGEANT, 0, 0, false, true, {}, nullptr},
      {"Left Shift with it", PILOT_RANK_SERGEANT, 0, 0, true, true,
       {&medal_1_screen, &medal_2_screen, &medal_3_screen}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    current_log = log_ = create_log();
    set_log_name(log_, "Ivan");
    set_log_status(log_, PILOT_STATUS_ACTIVE);
    set_log_rank(log_, c.rank);
    // Entered before the flight, so that the one logged below is what reaches the threshold.
    log_successes(c.successes);
    add_log_mission(log_, get_map(), 0, 3);
    // The medal row needs a campaign already won, which the log shows by its level.
    if (c.campaigns_won) {
      set_log_current_campaign_warzone(log_, MAP_VURAV);
      set_log_current_campaign_level(log_, CAMPAIGN_WON_LEVEL);
    }
    global_debug_cheat_flag = c.cheat_level ? 1 : 0;
    // Key code 42 is the Left Shift. It must be down while the log button is pressed, and is let
    // go by the same code with 0x80 added.
    if (c.shift) windows_key_int(42);
    while (screen_stack_pointer > 1) pop_screen_dark();
    // Builds the stack afresh, the row before having left its own screens on it.
    push_screen_dark(mission_select_screen);
    push_screen_dark(map_screen);
    clear_debrief_record();
    // With no goals set, a good landing is a success: the one that is added to the log.
    landed();
    do_debrief();
    press(map_debrief_exit_button);
    press(debrief_view.log_button);
    if (c.shift) windows_key_int(42 | 0x80);
    // Stops the test before the loop below reaches under the stack.
    ASSERT_GE(screen_stack_pointer, static_cast<int32_t>(c.screens.size()));
    for (std::size_t i = 0; i < c.screens.size(); ++i)
      EXPECT_EQ(screen_stack[screen_stack_pointer - 1 - i], *c.screens[i]) << i;
    if (c.picture) {
      EXPECT_STREQ(promotion_screen->picture.file_name, c.picture);
      picture(c.name);
    }
    // Each screen's Exit closes it and its bit.
    for (std::size_t i = 0; i < c.screens.size(); ++i) {
      // Asked again each time round, as the last Exit has uncovered the next screen.
      UiObject* screen = top();
      UiObject* exit = nullptr;
      // The button is found by its name among the screen's children; if there is none, press
      // reports it.
      for (UiObject* o = screen->first_child; o; o = o->next_sibling)
        if (std::string(o->name) == "Exit") exit = o;
      press(exit);
    }
    // With a bit left over, the debrief would still be waiting for a screen already closed.
    EXPECT_EQ(debrief_tables.wait_for_ego_boost_screens_mask, 0);
    EXPECT_EQ(top(), mission_select_screen);
  }
}


// A campaign flight is logged as the debrief is left: the campaign's
// record, its seed one step on, its result for the next mission's choice;
// a pilot who did not come back is shown in the log screen. The Immortal
// pilot flies on.
TEST_F(DebriefScreen, ACampaignFlightIsLoggedOnLeavingAndTheCampaignGoesOn) {
  // `depth` is the number of screens expected on the stack at the end: 1 when map and situation
  // screen are both gone, 2 when the log screen lies over what remains.
  const struct {
    const char* name;
    int32_t status;
    int32_t die;
    UiObject* const* next;
    int32_t depth;
  } cases[] = {{"active", PILOT_STATUS_ACTIVE, DIE_FLYING, &exit_screen, 1},
               {"immortal", PILOT_STATUS_IMMORTAL, DIE_FLYING, &exit_screen, 1},
               {"shot down", PILOT_STATUS_ACTIVE, DIE_SHOT_DOWN, &log_screen, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    current_log = log_ = create_log();
    set_log_name(log_, "Ivan");
    set_log_status(log_, PILOT_STATUS_ACTIVE);
    if (c.status == PILOT_STATUS_IMMORTAL) log_->status = PILOT_STATUS_IMMORTAL;
    set_log_current_campaign_warzone(log_, MAP_VURAV);
    // A known seed, so that the expected next one can be worked out with step_random_seed(5)
    // below.
    set_log_current_campaign_seed(log_, 5);
    ASSERT_NE(add_log_current_campaign_mission(log_, 3), nullptr);
    set_game_flow(GAME_FLOW_CAMPAIGN);
    die_flag = c.die;
    while (screen_stack_pointer > 1) pop_screen_dark();
    // In a campaign the situation screen lies under the map, in place of the mission list.
    push_screen_dark(situation_screen);
    push_screen_dark(map_screen);
    clear_debrief_record();
    // A good landing is recorded in all three rows; being shot down still makes the third a
    // failure.
    landed();
    do_debrief();
    press(map_debrief_exit_button);
    // A campaign flight gives no choice about logging, so the first Exit leaves at once.
    EXPECT_FALSE(get_object_displayable(debrief_view.log_box));
    const int32_t state = c.die == DIE_FLYING ? MISSION_SUCCESS : MISSION_FAILURE;
    EXPECT_EQ(get_log_current_campaign_mission_state(log_, 3), state);
    EXPECT_EQ(get_log_current_campaign_seed(log_), static_cast<int32_t>(step_random_seed(5)));
    EXPECT_EQ(campaign_choice.last_campaign_mission_result, state);
    // The map and the situation screen are left (the campaign's next
    // situation comes with the theatre the campaign flies in).
    EXPECT_EQ(top(), *c.next);
    EXPECT_EQ(screen_stack_pointer, c.depth);
  }
}

}  // namespace
}  // namespace vrel
