// The whole game as a player meets it, headless, in a process of its own on a
// sample tree built afresh: the intro, the menus, a mission flown and fought,
// the debrief and the pilot log, and Alt+X; a campaign mission to its
// situation text and the next level. The pictures of set moments are checked
// against references/game_<scenario>.txt.
#include "source/entry/tests/whole_game.h"

#include <gtest/gtest.h>

#include "source/menus/debrief.h"
#include "source/menus/game_flow.h"
#include "source/menus/map_briefing.h"
#include "source/menus/menu_screens.h"
#include "source/menus/missions.h"
#include "source/menus/pilot_log.h"

namespace vrel {
namespace {

using scripted_player::PlayerProcess;
using scripted_player::ProcessEnd;
using scripted_player::ScriptedPlayer;
using whole_game::Moments;
using whole_game::Sortie;
using ::testing::Test;

constexpr int32_t SCENARIO_SECONDS = 280;  // under the case's own 300
constexpr int32_t SORTIE_FRAMES_LIMIT = 6000;

// The program in a child on `tree`; the child's moments come back in a file
// beside the tree's directories.
struct Scenario {
  test_support::TemporaryTree tree;
  std::string moments_file() const { return tree.root() + "/moments.txt"; }

  ProcessEnd run(const PlayerProcess::Script& script) {
    if (data_builder::build_data_tree(tree.rop()) <= 0) return {};
    PlayerProcess process(script, tree.rop(), scripted_player::PLAYED_BEFORE_PREFERENCES, tree.cwd());
    return process.wait(SCENARIO_SECONDS);
  }
};

// The payload panel: the outer pair's R60s (no aircraft to meet) make way
// for 9M114s, and the inner pair takes cannon pods.
void load_for_the_armour(ScriptedPlayer& player, Moments& moments) {
  ASSERT_TRUE(player.click("Pay"));
  moments.see("payload");
  ASSERT_TRUE(player.click_named("9M114 spiral tube select"));
  ASSERT_TRUE(player.click("Outer Pylon"));
  ASSERT_TRUE(player.click_named("ubk 23/250 cannon pod select"));
  ASSERT_TRUE(player.click("Inner Pylon"));
  moments.see("payload-changed");
  for (const int32_t s : {0, 1}) EXPECT_EQ(vrel_weapons.stations[s].type, WEAPON_UPK23_250) << "station " << s;
  for (const int32_t s : {2, 3}) EXPECT_EQ(vrel_weapons.stations[s].type, WEAPON_ATGM_9M114) << "station " << s;
  ASSERT_TRUE(player.click_named("CloseBox"));
}

// Takes off from the map, flies the sortie and checks the fight: every
// class carried fired, something destroyed, the helicopter shot at and
// landed at base.
void fly_the_sortie(ScriptedPlayer& player, Moments& moments, const std::vector<int32_t>& classes) {
  Sortie sortie(player);
  player.on_frame([&](int32_t frame) {
    sortie.fly(frame);
    // The hook comes before the frame is shown: the picture is the one before.
    const auto shown_after = [&](Sortie::Stage s) { return sortie.stage_frame(s) > 0 && frame == sortie.stage_frame(s) + 2; };
    if (frame == 2) moments.see("on-the-pad");
    if (shown_after(Sortie::FIGHT)) moments.see("fight");
    if (shown_after(Sortie::HOMEBOUND)) moments.see("fought");
    if (frame >= SORTIE_FRAMES_LIMIT) game_loop_active = 0;
  });
  ASSERT_TRUE(player.click("Takeoff"));
  const int32_t frames = player.frames_flown();
  player.on_frame({});

  EXPECT_EQ(sortie.stage(), Sortie::LANDING) << "the sortie ended early, at frame " << frames;
  EXPECT_LT(sortie.feet_from_home(), 250.0) << "landed at base";
  EXPECT_GT(sortie.frames_shot_at(), 0) << "the target's defences fired at the helicopter";
  std::vector<int32_t> types;
  int32_t kills = 0;
  for (const whole_game::WeaponUse& use : sortie.weapons_used()) {
    types.push_back(use.type);
    kills += use.kills;
    EXPECT_LT(use.rounds_after, use.rounds_before) << "weapon " << use.type << " fired nothing";
  }
  EXPECT_EQ(types, classes) << "every class carried, in the order Enter selects them";
  EXPECT_GT(kills, 0) << "the fight destroyed nothing";
}

void flies_dawn_strike(ScriptedPlayer& player, const std::string& moments_file) {
  Moments moments;
  ASSERT_FALSE(player.intro_checksums().empty());
  moments.see("title", player.intro_checksums().back());
  moments.see("main-menu");
  ASSERT_TRUE(player.click("menuscrn\\flight.bbm"));
  moments.see("flight-menu");
  ASSERT_TRUE(player.click("menuscrn\\single.bbm"));
  moments.see("theatres");
  ASSERT_TRUE(player.click("menuscrn\\w_vurav.bbm"));
  moments.see("mission-list");
  ASSERT_TRUE(player.click("Dawn Strike"));
  moments.see("mission-chosen");
  ASSERT_TRUE(player.click("Commit"));
  moments.see("map-and-briefing");

  load_for_the_armour(player, moments);
  if (Test::HasFatalFailure()) return;

  fly_the_sortie(player, moments, {WEAPON_TURRET_GUN, WEAPON_UPK23_250, WEAPON_ATGM_9M114});
  if (Test::HasFatalFailure()) return;

  moments.see("debrief");
  EXPECT_FALSE(get_object_displayed(briefing_controls.subtitle_box)) << "the briefing lies over the verdict";
  const int32_t outcome = debrief.mission_state;
  EXPECT_EQ(outcome, MISSION_OUTSTANDING) << "the SAM site, the outstanding goal, destroyed: " << debrief.debrief_explanation;
  ASSERT_TRUE(player.click("Exit"));
  moments.see("log-question");
  ASSERT_TRUE(player.click("Log"));
  moments.see("logged");
  ASSERT_NE(current_log, nullptr);
  EXPECT_EQ(get_log_total_missions(current_log), 1);
  EXPECT_EQ(get_log_mission_state(current_log, MAP_VURAV, 0, 1), outcome);
  test_support::write_text_file(moments_file, moments.text() + "outcome " + std::to_string(outcome) + "\n");
  player.key(EXIT_KEY_ALT_X);
  ADD_FAILURE() << "Alt+X did not end the program";
}

TEST(WholeGame, SingleMissionFromTheIntroToTheLogAndAltX) {
  Scenario scenario;
  const std::string moments_file = scenario.moments_file();
  const ProcessEnd end = scenario.run([&](ScriptedPlayer& p) { flies_dawn_strike(p, moments_file); });
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exit_code, EXIT_KEY_ALT_X & 0xff);
  EXPECT_TRUE(end.script_passed);
  const std::string moments = test_support::read_text_file(moments_file);
  ASSERT_FALSE(moments.empty()) << "the scenario never reached its end";
  whole_game::expect_moments_as_recorded("single", moments);

  // What it leaves: the preferences and the pilot's log, read back as the
  // next run will.
  EXPECT_NE(test_support::read_text_file(scenario.tree.in_cwd("prefs.cfg")).find("Quick Start Game Runs=2"),
            std::string::npos);
  const std::string logged = test_support::read_text_file(scenario.tree.in_cwd("log/current.log"));
  EXPECT_FALSE(logged.empty()) << "no current pilot saved";
  load_logs();
  ASSERT_NE(current_log, nullptr) << "the saved log does not load";
  EXPECT_EQ(get_log_total_missions(current_log), 1);
  const std::size_t at = moments.find("outcome ");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(get_log_mission_state(current_log, MAP_VURAV, 0, 1), std::stoi(moments.substr(at + 8)));
}

// A new campaign over Vurav: its description, the first day's situation, the
// mission flown, and the next day's situation once the debrief is left.
void flies_the_first_day(ScriptedPlayer& player, const std::string& moments_file) {
  Moments moments;
  ASSERT_TRUE(player.click("menuscrn\\flight.bbm"));
  ASSERT_TRUE(player.click("menuscrn\\campaign.bbm"));
  moments.see("theatres");
  ASSERT_TRUE(player.click("menuscrn\\w_vurav.bbm"));
  moments.see("campaign-start");
  EXPECT_NE(std::string(get_object_text(situation_text)).find("The war in Vurav begins."), std::string::npos);
  ASSERT_TRUE(player.click("Ok"));
  moments.see("first-situation");
  EXPECT_EQ(std::string(get_object_text(situation_text)).rfind("Day 1 of the war in Vurav.", 0), 0u)
      << get_object_text(situation_text);
  ASSERT_TRUE(player.click("Ok"));
  moments.see("first-mission-map");
  ASSERT_NE(current_log, nullptr);
  EXPECT_EQ(get_log_current_campaign_level(current_log), 3);

  load_for_the_armour(player, moments);
  if (Test::HasFatalFailure()) return;
  fly_the_sortie(player, moments, {WEAPON_TURRET_GUN, WEAPON_UPK23_250, WEAPON_ATGM_9M114});
  if (Test::HasFatalFailure()) return;
  moments.see("debrief");
  EXPECT_EQ(debrief.mission_state, MISSION_SUCCESS) << debrief.debrief_explanation;
  // A campaign's debrief logs the day as it closes.
  ASSERT_TRUE(player.click("Exit"));
  moments.see("next-situation");
  EXPECT_EQ(get_log_current_campaign_level(current_log), 4);
  EXPECT_EQ(std::string(get_object_text(situation_text)).rfind("Day 2 of the war in Vurav.", 0), 0u)
      << get_object_text(situation_text);
  test_support::write_text_file(moments_file, moments.text());
}

TEST(WholeGame, CampaignMissionToTheNextDaysSituation) {
  Scenario scenario;
  const std::string moments_file = scenario.moments_file();
  const ProcessEnd end = scenario.run([&](ScriptedPlayer& p) { flies_the_first_day(p, moments_file); });
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exit_code, 0);
  EXPECT_TRUE(end.script_passed);
  const std::string moments = test_support::read_text_file(moments_file);
  ASSERT_FALSE(moments.empty()) << "the scenario never reached its end";
  whole_game::expect_moments_as_recorded("campaign", moments);
}

}  // namespace
}  // namespace vrel
