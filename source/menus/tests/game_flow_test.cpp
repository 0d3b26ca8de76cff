// The roads from the flight screen and the theatre choice to the screen that
// follows, and the campaign: its next mission, its branches and their
// situation texts, over the sample menus, missions and texts.
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/graphics/display.h"
#include "library/maths/trig_tables.h"
#include "library/system/input.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "library/system/threads.h"
#include "library/3dvisual/object_library.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_tasks.h"
#include "source/game_state.h"
#include "source/game_thread.h"
#include "source/menus/map_screen.h"
#include "source/menus/campaign.h"
#include "source/menus/game_flow.h"
#include "source/menus/menu_screens.h"
#include "source/menus/mission_select.h"
#include "source/menus/missions.h"
#include "source/menus/pilot_log.h"
#include "source/menus/tests/menu_test_support.h"
#include "source/menus/tests/missions_fixture.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

using test_support::TemporaryTree;

// The stack pointer counts the open screens, so the top one sits at index pointer - 1; with an
// empty stack the answer is null instead of a read at index -1.
UiObject* top_screen() { return screen_stack_pointer ? screen_stack[screen_stack_pointer - 1] : nullptr; }

InputEvent action() { return InputEvent{EVENT_ACTION, 0, 0, 0, 0}; }

// A null object and an object without text both read as "", so a caller that must tell them apart
// has to check the pointer itself.
std::string text_of(const UiObject* object) { return object && object->text.text ? object->text.text : ""; }

// Lines are counted as newlines plus one: "a\nb" gives 2 and an empty text 0. A trailing newline
// would count as one more line, so this suits lists that end without one.
int32_t lines_of(const UiObject* list) {
  const std::string text = text_of(list);
  if (text.empty()) return 0;
  int32_t lines = 1;
  for (char c : text) lines += c == '\n' ? 1 : 0;
  return lines;
}

// The sample menus, missions with their situation texts, and a theatre for
// every map, in a fresh current directory; the menus built and the logs
// loaded (the Immortal pilot).
class GameFlow : public ::testing::Test {
 protected:
  // The order matters: the data files and theatres must lie in the temporary tree before
  // initialise_missions scans for missions, and the menu objects must exist before a screen is
  // pushed. The tests start with flight_screen on top of the stack.
  void SetUp() override {
    compute_trig_tables();
    std::vector<data_builder::DataFile> files = data_builder::make_mission_files();
    data_builder::add_toolkit_files(files);
    data_builder::add_menu_screen_files(files);
    data_builder::add_3d_object_files(files);
    menu_test::write_data_files(tree_, files);
    for (const char* theatre : {"vurav.wz", "korea.wz", "afghan.wz", "saratov.wz"})
      test_support::write_test_theatre(tree_.cwd(), theatre);
    set_preferences_filename("prefs.cfg");
    menu_test::use_menu_display();
    initialise_drone_headers();
    initialise_missions();
    create_menu_objects();
    load_logs();
    // A fatal failure here leaves SetUp early, and the framework then skips the test body, so the
    // tests may use current_log without checking it.
    ASSERT_NE(current_log, nullptr);
    push_screen(flight_screen);
  }
  // This needs the missions to be initialised, so a test that calls deinitialise_missions itself
  // has to initialise them again before it ends.
  void TearDown() override { deinitialise_missions(); }

  // The log's campaign slot of a map, made current.
  static void set_campaign(int32_t map, int32_t level, int32_t lives) {
    // The war zone goes first: the level and lives setters take no map and write to whichever slot
    // is current. Set the other way round, they would land in the previous map's slot.
    set_log_current_campaign_warzone(current_log, map);
    set_log_current_campaign_level(current_log, level);
    set_log_current_campaign_lives(current_log, lives);
  }

  TemporaryTree tree_;
};

// Each road of the flight screen and the theatre choice: the flow it sets,
// the screen that follows and what that screen lists.
TEST_F(GameFlow, EachRoadLeadsToItsScreenWithItsMissions) {
  InputEvent go = action();
  InputEvent shown{EVENT_DISPLAYABLE_CHANGED, 1, 0, 0, 0};
  // A flow is set beforehand so that the check for GAME_FLOW_NONE proves the screen's shown event
  // cleared it.
  set_game_flow(GAME_FLOW_CAMPAIGN);
  notify_flight_screen(flight_screen, &shown);
  EXPECT_EQ(get_game_flow(), GAME_FLOW_NONE) << "an open flight screen has chosen nothing";

  struct Road {
    const char* name;
    void (*button)(UiObject*, InputEvent*);  // flight screen; null: the flow is set as it stands
    int32_t flow;
    UiObject** screen;
    // Compared only where the road ends on mission_select_screen. The campaign road ends on the
    // situation screen, so its 0 is a filler, while the 0 of versus is a real expectation of an
    // empty list.
    int32_t lines;  // of the mission list
  };
  const Road roads[] = {
      {"training", notify_training_button, GAME_FLOW_TRAINING, &mission_select_screen, 4},
      {"single missions", notify_single_button, GAME_FLOW_SINGLE_MISSIONS, &mission_select_screen, 5},
      {"campaign", notify_campaign_button, GAME_FLOW_CAMPAIGN, &situation_screen, 0},
      {"versus", nullptr, GAME_FLOW_VERSUS_ZARNOK, &mission_select_screen, 0},
  };
  for (const Road& road : roads) {
    SCOPED_TRACE(road.name);
    if (road.button) {
      road.button(nullptr, &go);
    } else {
      // Without a button handler to call, the test sets the flow and pushes world_screen itself,
      // which leaves the stack as deep as the other theatre-choosing roads leave it.
      set_game_flow(road.flow);
      push_screen(world_screen);
    }
    EXPECT_EQ(get_game_flow(), road.flow);
    // Training skips the theatre choice and goes straight to its list with the map already set to
    // Saratov; the other roads stop at world_screen until a map button is pressed.
    if (road.flow != GAME_FLOW_TRAINING) {
      EXPECT_EQ(top_screen(), world_screen);
      // It starts at -1, which neither this check nor the one for training would accept. Versus is
      // left out of the check because no button handler ran for it.
      int32_t sides = -1;
      get_preferences_int("Key Sides", &sides);
      if (road.button) {
        EXPECT_EQ(sides, 1);
      }
      notify_map_vurav_button(nullptr, &go);
      EXPECT_EQ(get_map(), MAP_VURAV);
    } else {
      EXPECT_EQ(get_map(), MAP_SARATOV);
      int32_t sides = -1;
      get_preferences_int("Key Sides", &sides);
      EXPECT_EQ(sides, 0) << "training has no sides";
    }
    EXPECT_EQ(top_screen(), *road.screen);
    if (*road.screen == mission_select_screen) {
      EXPECT_EQ(lines_of(mission_selection_list), road.lines) << text_of(mission_selection_list);
      EXPECT_EQ(lines_of(mission_selection_tick_list), road.lines);
      EXPECT_EQ(get_object_displayable(training_infinite_weapons_button), road.flow == GAME_FLOW_TRAINING);
    }
    // Training lays one screen over the flight screen, the other roads two: the world screen and
    // the one after it. Popping the same number lets the next road start from flight_screen.
    pop_screen();
    if (road.flow != GAME_FLOW_TRAINING) pop_screen();
    EXPECT_EQ(top_screen(), flight_screen);
  }
  // The list still holds the text of the last road in the table, which is versus; reordering the
  // roads would change what this line checks.
  EXPECT_EQ(text_of(mission_selection_list).find("Dawn Strike"), std::string::npos)
      << "the versus list has no single missions";
}

TEST_F(GameFlow, AFlowWithoutATheatreChoiceIsFatalOnTheMap) {
  for (int32_t flow : {0, 2, 5, 7}) {
    // The statement runs in a child process, so the exit with code 10 and the changed game_flow do
    // not reach the other tests. The flow is assigned directly, which leaves set_game_flow and its
    // side effects out of the way.
    EXPECT_EXIT(
        {
          install_debug_log();
          game_flow = flow;
          InputEvent go = action();
          notify_map_vurav_button(nullptr, &go);
        },
        ::testing::ExitedWithCode(10), "Unknown GameFlow on Map Selection")
        << flow;
  }
}

TEST(CampaignChoice, TheSeedPicksTheSameIndexEveryTime) {
  struct Case {
    // The expected indexes agree with the generated number modulo the count: 16838 gives 6 for 8,
    // 2 for 3 and 0 for 1. A count of 0 also gives 0 instead of a division by zero, so a caller
    // must test for an empty list itself; the index alone does not show it.
    int32_t seed, count, index;
  };
  // One step of the generator: seed 1 gives 16838 in bits 16 to 30.
  const Case cases[] = {{1, 8, 6}, {1, 3, 2}, {0, 8, 0}, {1, 1, 0}, {1, 0, 0}, {-1, 5, 4}};
  for (const Case& c : cases) {
    EXPECT_EQ(pick_campaign_candidate(c.seed, c.count), c.index) << c.seed << " of " << c.count;
  }
  // Large and negative seeds must still give an index inside the list, for each count from 1 to
  // MAX_CAMPAIGN_CANDIDATES, since the index is meant for picking from an array of candidates.
  for (int32_t seed : {2, 77, INT32_MAX, INT32_MIN})
    for (int32_t count = 1; count <= MAX_CAMPAIGN_CANDIDATES; ++count) {
      const int32_t index = pick_campaign_candidate(seed, count);
      EXPECT_GE(index, 0);
      EXPECT_LT(index, count);
    }
}

// A level's missions as the campaign sees them: which is offered for a log
// state, and the ends of a campaign.
TEST_F(GameFlow, TheNextCampaignMissionPrefersUntriedThenFailedAndKeepsTheSeed) {
  // Ten missions of one level, numbered 40 to 49 ahead of the sample list.
  for (int32_t n = 49; n >= 40; --n) {
    // New records go to the front of the list, so counting down leaves 40 to 49 in ascending
    // order. The sample mission of level 6 then comes after these ten and stays outside the eight
    // that are considered.
    MissionRecord* r = create_mission();
    r->number = n;
    r->game_flow = GAME_FLOW_CAMPAIGN;
    r->war_zone = MAP_KOREA;
    r->campaign_level = 6;
  }
  struct Case {
    const char* name;
    int32_t level, lives, seed;
    // A mission without an entry here is untried. Outcome 2 is a failure; the cases treat 1, 3 and
    // 4 as neither untried nor failed.
    std::vector<std::pair<int32_t, int32_t>> states;  // mission, outcome
    int32_t expected;
  };
  // The list is cut to eight before outcomes are looked at. With 40 to 46 done, 47 alone is left
  // and is picked whatever the seed; were the cut made afterwards, 47, 48 and 49 would remain and
  // seed 1 would give index 2, mission 49. In "untried before failed" the untried ones are 43 to
  // 47, and seed 0 takes the first.
  const Case cases[] = {
      {"seed 1 over the first eight", 6, 4, 1, {}, 46},
      {"seed 0", 6, 4, 0, {}, 40},
      {"the ninth and tenth are never offered", 6, 4, 1, {{40, 3}, {41, 3}, {42, 3}, {43, 3}, {44, 3}, {45, 3}, {46, 3}},
       47},
      {"untried before failed", 6, 4, 0, {{40, 2}, {41, 2}, {42, 3}}, 43},
      {"failed before done", 6, 4, 0,
       {{40, 3}, {41, 4}, {42, 3}, {43, 2}, {44, 3}, {45, 3}, {46, 1}, {47, 3}}, 43},
      {"all done: any of the eight", 6, 4, 1,
       {{40, 3}, {41, 3}, {42, 3}, {43, 3}, {44, 3}, {45, 3}, {46, 3}, {47, 3}}, 46},
      {"lost: level 0", 0, 4, 1, {}, CAMPAIGN_LOST},
      {"lost: no lives", 6, 0, 1, {}, CAMPAIGN_LOST},
      {"won", 11, 4, 1, {}, CAMPAIGN_WON},
      {"a level without missions", 9, 4, 1, {}, CAMPAIGN_NO_MISSION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The slot carries the missions and outcomes of the case before, so it is emptied before the
    // new state goes in.
    clear_log_current_campaign(current_log);
    set_campaign(MAP_KOREA, c.level, c.lives);
    // Korea's samples are levels 3 to 10; 9's is hidden for the last case.
    for (MissionRecord* r = mission_list.first_mission; r; r = r->next)
      if (r->war_zone == MAP_KOREA && r->game_flow == GAME_FLOW_CAMPAIGN && r->number < 40)
        r->campaign_level = r->number == 9 ? 0 : r->number;
    set_log_current_campaign_seed(current_log, c.seed);
    for (const auto& [mission, outcome] : c.states) {
      // An outcome is stored in two steps: the mission gets an entry in the slot, then the entry,
      // found by its number, gets its state.
      add_log_current_campaign_mission(current_log, mission);
      set_log_current_campaign_mission_state(current_log, mission, outcome);
    }
    // The pointer starts as a non-null dummy, so a null afterwards proves that the call wrote it
    // on the paths without a mission. It is not to be dereferenced unless a mission was returned.
    MissionRecord* out = reinterpret_cast<MissionRecord*>(1);
    const int32_t got = get_next_campaign_mission(&out);
    EXPECT_EQ(got, c.expected);
    // One return value carries both kinds of answer: zero or more is a mission number, and the
    // CAMPAIGN_ codes for the other endings are told apart by their sign.
    if (got >= 0) {
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(out->number, got);
      EXPECT_EQ(get_current_selected_mission(), out);
      MissionRecord* again = nullptr;
      EXPECT_EQ(get_next_campaign_mission(&again), got) << "the same state, the same mission";
    } else {
      EXPECT_EQ(out, nullptr);
    }
    // Choosing must not advance the seed. If it did, asking twice for the same log state could
    // offer a different mission.
    EXPECT_EQ(get_log_current_campaign_seed(current_log), c.seed);
  }
  // Clearing also takes away the slot's claim to be the current campaign, so the answer is "no
  // map" and not "lost", although level and lives are gone too.
  clear_log_current_campaign(current_log);
  MissionRecord* out = nullptr;
  EXPECT_EQ(get_next_campaign_mission(&out), CAMPAIGN_NO_MAP);
}

// do_campaign_missions on Vurav from each log state: the text shown, the Ok
// button, the mission chosen and what is left of the campaign.
TEST_F(GameFlow, EachCampaignBranchShowsItsSituation) {
  set_map(MAP_VURAV);
  struct Case {
    const char* name;
    // log_map is the theatre the log points at when the campaign is entered. The level, lives and
    // flown count go into Vurav's slot whatever log_map says.
    int32_t log_map, level, lives, last_result, flown;
    // The button's state beforehand matters because a running campaign leaves it alone: 1 stays 1
    // and 0 stays 0. A new campaign turns it on from 0, and a lost or won one turns it off from 1.
    int32_t ok_before;
    const char* text_starts;
    int32_t ok_after;
    int32_t chosen;  // mission number, or -1 for none
    // A cleared slot reads level 3, no lives and no missions. A new campaign begins at the same
    // level but with 4 lives; a campaign entered from another theatre keeps the lives and missions
    // it had.
    int32_t map_after, level_after, lives_after, flown_after;
  };
  const Case cases[] = {
      {"a new campaign", 0, 3, 0, 2, 0, 0, "The war in Vurav begins.", 1, -1, MAP_VURAV, 3, 4, 0},
      {"the next mission", MAP_VURAV, 5, 3, 3, 2, 1, "Day 3 of the war in Vurav. They now move", 1, 5, MAP_VURAV, 5, 3, 2},
      {"after a failure", MAP_VURAV, 4, 2, 2, 2, 0, "The mission failed", 0, 4, MAP_VURAV, 4, 2, 2},
      // A lost or won campaign is cleared.
      {"lost", MAP_VURAV, 4, 0, 2, 2, 1, "The front has broken.", 0, -1, 0, 3, 0, 0},
      {"won", MAP_VURAV, 11, 2, 3, 8, 1, "The enemy's last dumps burn", 0, -1, 0, 3, 0, 0},
      // Fallen back to its first level, the campaign goes on from there.
      {"back at level 3 from another theatre", MAP_AFGHAN, 3, 1, 2, 2, 1, "The mission failed", 1, 3, MAP_VURAV, 3, 1,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    clear_log_campaigns(current_log);
    // Vurav's slot is made current while it is filled, and the log is turned to the case's own
    // theatre afterwards. The slots keep their contents per map, so the values stay in Vurav's.
    set_log_current_campaign_warzone(current_log, MAP_VURAV);
    set_log_current_campaign_level(current_log, c.level);
    set_log_current_campaign_lives(current_log, c.lives);
    // The fillers are numbered from 20 so that they do not clash with missions 3, 4 and 5, which
    // the cases expect to be chosen as untried.
    for (int32_t i = 0; i < c.flown; ++i) add_log_current_campaign_mission(current_log, 20 + i);
    set_log_current_campaign_warzone(current_log, c.log_map);
    set_last_campaign_mission_result(c.last_result);
    set_object_displayable(situation_ok_button, c.ok_before);
    do_campaign_missions();
    EXPECT_EQ(top_screen(), situation_screen);
    // Searching backwards from position 0 can match at the very start and nowhere else, so this is
    // a test for a prefix.
    EXPECT_EQ(text_of(situation_text).rfind(c.text_starts, 0), 0u) << text_of(situation_text);
    EXPECT_EQ(get_object_displayable(situation_ok_button), c.ok_after);
    if (c.chosen < 0) {
      EXPECT_EQ(campaign_choice.current_campaign_mission, nullptr);
    } else {
      ASSERT_NE(campaign_choice.current_campaign_mission, nullptr);
      EXPECT_EQ(campaign_choice.current_campaign_mission->number, c.chosen);
    }
    EXPECT_EQ(get_log_current_campaign_warzone(current_log), c.map_after);
    // The slot is read by its map because the log no longer points at Vurav after a lost or won
    // campaign.
    const CampaignSlot& slot = current_log->campaigns[MAP_VURAV];
    EXPECT_EQ(slot.level, c.level_after);
    EXPECT_EQ(slot.lives, c.lives_after);
    EXPECT_EQ(slot.mission_count, c.flown_after);
    pop_screen();
  }
  // The case after "won" cleared the campaigns again, yet the victory still stands: it is recorded
  // apart from the slots.
  EXPECT_EQ(get_log_campaign_won(current_log, MAP_VURAV), 1);
}

TEST(SituationText, ASectionRunsToTheNextSingleColon) {
  struct Case {
    const char* file;
    const char* section;
    bool found;
    const char* text;
  };
  // The header matches in either case and may be followed by more words, but a longer word such as
  // ":Situations" is not a match. Blank lines after the header are dropped, whether they end in \n
  // or \r\n. A double colon does not end the section but comes out as a colon and a space, and a
  // header with nothing after it is found with an empty text.
  const Case cases[] = {
      {":Situation\r\n\r\nAdvance::hold\nthe line.\n:Failure\nLost.\n", ":Situation", true, "Advance: hold\nthe line.\n"},
      {":Situation\nA\n:Failure\nLost.", ":Failure", true, "Lost."},
      {":SITUATION extra\nUpper case.\n", ":Situation", true, "Upper case.\n"},
      {":Situations\nNot this one.\n", ":Situation", false, ""},
      {"No sections at all.\n", ":Description", false, ""},
      {":Description", ":Description", true, ""},
      {":Description\nTo the end", ":Description", true, "To the end"},
  };
  for (const Case& c : cases) {
    // The starting text makes sure that a section found empty really overwrites the string. What
    // the string holds when nothing is found is left open.
    std::string text = "untouched";
    EXPECT_EQ(find_situation_section(c.file, std::string(c.file).size(), c.section, &text), c.found) << c.file;
    if (c.found) {
      EXPECT_EQ(text, c.text) << c.file;
    }
  }
}

TEST_F(GameFlow, AMissingSituationOrSectionIsFatal) {
  set_map(MAP_VURAV);
  EXPECT_EXIT(
      {
        install_debug_log();
        set_situation_text(MAP_VURAV, 0, 4);
      },
      ::testing::ExitedWithCode(10), "Unknown Campaign Result");
  // A failure's text is taken from the file of the next level, so level 10 looks for file 11. The
  // message names the level that was asked for, not the file's number.
  EXPECT_EXIT(
      {
        install_debug_log();
        set_situation_text(MAP_VURAV, 10, MISSION_FAILURE);  // file 11 does not exist
      },
      ::testing::ExitedWithCode(10), "couldn't find mission text warzone 1, level 10");
  // A success reads the file of its own level. Replacing file 04 with one that has only a failure
  // section lets the file open and the search for the section fail.
  test_support::write_text_file(tree_.in_cwd("missdata/VURAVL04.txt"), ":Failure\nOnly this.\n");
  EXPECT_EXIT(
      {
        install_debug_log();
        set_situation_text(MAP_VURAV, 4, MISSION_SUCCESS);
      },
      ::testing::ExitedWithCode(10), "Cannot find find in ptr");
}

TEST(CampaignAnimations, OnlyLevelsThreeToTenOfTheThreeCampaignsHaveACutScene) {
  struct Case {
    int32_t map, level;
    const char* file;
  };
  // The first and last valid levels are paired with the ones just outside. The extreme integers
  // guard the range check: INT32_MIN less the first level would overflow if the subtraction came
  // before the comparison.
  const Case cases[] = {
      {MAP_VURAV, 3, "anims\\kaz01.q3"},   {MAP_VURAV, 10, "anims\\dump.q3"},   {MAP_KOREA, 4, "anims\\zrnok.q3"},
      {MAP_AFGHAN, 10, "anims\\afcity.q3"}, {MAP_VURAV, 2, nullptr},             {MAP_VURAV, 11, nullptr},
      {MAP_AFGHAN, INT32_MAX, nullptr},    {MAP_AFGHAN, INT32_MIN, nullptr},    {MAP_SARATOV, 5, nullptr},
      {MAP_NONE, 5, nullptr},              {-1, 5, nullptr},
  };
  for (const Case& c : cases) {
    const char* got = get_campaign_animation(c.map, c.level);
    if (c.file)
      EXPECT_STREQ(got, c.file) << c.map << "/" << c.level;
    else
      EXPECT_EQ(got, nullptr) << c.map << "/" << c.level;
  }
}

TEST_F(GameFlow, SpeechFilesAreNamedByKindMapAndLevel) {
  set_map(MAP_AFGHAN);
  set_campaign(MAP_AFGHAN, 5, 4);
  // Level 5 and mission 7 differ on purpose, so each name shows which of the two it was built
  // from.
  mission_selection.speech_mission_number = 7;
  struct Case {
    int32_t kind;
    const char* name;
  };
  // The situation and the victory use the level, 05; a failure uses the level after it, 06, as its
  // text does; the start is fixed at 00. The mission kinds use the mission's number, 07, and
  // training names Saratov even while the map is Afghan. An unknown kind gives an empty name.
  const Case cases[] = {{SPEECH_CAMPAIGN_SITUATION, "speech\\AFGHNL05.raw"}, {SPEECH_CAMPAIGN_START, "speech\\AFGHNL00.raw"},
                        {SPEECH_CAMPAIGN_MISSION, "speech\\AFGHNC07.raw"},  {SPEECH_CAMPAIGN_FAILED, "speech\\AFGHND06.raw"},
                        {SPEECH_CAMPAIGN_WON, "speech\\AFGHNE05.raw"},      {SPEECH_SINGLE_MISSION, "speech\\AFGHNS07.raw"},
                        {SPEECH_TRAINING_MISSION, "speech\\SARATT07.raw"},  {9, ""}};
  for (const Case& c : cases) {
    // The buffer starts with "x" so that an empty result shows the function cleared it.
    char name[64] = "x";
    build_speech_filename(c.kind, name, sizeof name);
    EXPECT_STREQ(name, c.name) << c.kind;
  }
  set_map(MAP_SARATOV);
  char name[64] = "x";
  build_speech_filename(SPEECH_SINGLE_MISSION, name, sizeof name);
  EXPECT_STREQ(name, "") << "the training ground has no mission speech";
  build_speech_filename(SPEECH_TRAINING_MISSION, name, sizeof name);
  EXPECT_STREQ(name, "speech\\SARATT07.raw");
}

// The versus game's drone set comes in on the way into flow 8 and goes on the
// way out, once each: a row changed in between shows whether it ran again.
TEST(GameFlowDrones, TheVersusSetIsSwappedOnlyWhenFlow8IsEnteredOrLeft) {
  initialise_drone_headers();
  // The flow is assigned directly so that no drone set is swapped before the start-up table has
  // been copied.
  game_flow = GAME_FLOW_NONE;
  std::vector<DroneHeader> start_up;
  for (int32_t object = 0; is_drone_header_object(object); ++object) start_up.push_back(get_drone_header(object));
  set_game_flow(GAME_FLOW_VERSUS_ZARNOK);
  // The first drone whose first weapon differs from its start-up one serves as the probe; a drone
  // armed alike in both sets could not show a swap.
  int32_t rearmed = -1;
  for (int32_t object = 0; object < static_cast<int32_t>(start_up.size()) && rearmed < 0; ++object)
    if (get_drone_header(object).weapon_types[0] != start_up[object].weapon_types[0]) rearmed = object;
  ASSERT_GE(rearmed, 0) << "the versus set arms some drone otherwise";
  const auto clear_weapons = [&] { set_drone_weapon_types(rearmed, 0, 0, 0, 0, 0); };
  const auto weapon = [&] { return get_drone_header(rearmed).weapon_types[0]; };
  // The zeroed row is a marker: a set laid on again would overwrite it, so a zero that survives
  // shows that the table was not touched.
  clear_weapons();
  set_game_flow(GAME_FLOW_VERSUS_ZARNOK);
  EXPECT_EQ(weapon(), 0) << "set again, the versus set is not laid on again";
  set_game_flow(GAME_FLOW_SINGLE_MISSIONS);
  EXPECT_EQ(weapon(), start_up[rearmed].weapon_types[0]) << "leaving flow 8 restores the start-up table";
  clear_weapons();
  set_game_flow(GAME_FLOW_CAMPAIGN);
  EXPECT_EQ(weapon(), 0) << "between other flows the table is left alone";
  // The headers and the flow are globals that outlive this test, so both go back to their start
  // values for the tests after it.
  initialise_drone_headers();
  game_flow = GAME_FLOW_NONE;
}

// The scroll bar's value names the first line shown, kept within the text.
TEST_F(GameFlow, TheSituationScrollBarKeepsToTheTextsLines) {
  set_map(MAP_VURAV);
  set_situation_text(MAP_VURAV, 0, 0);
  push_screen(situation_screen);
  const int32_t lines = situation_text->text.line_count;
  ASSERT_GE(lines, 2);
  struct Case {
    int32_t x, line;
  };
  for (const Case& c : {Case{1, 1}, Case{-7, 0}, Case{1000, lines - 1}, Case{INT32_MIN, 0}}) {
    // The bar passes its value in the event's x, so negative and oversized values can be fed in
    // directly; they are held to 0 and to the last line.
    InputEvent moved{EVENT_ACTION, 0, c.x, 0, 0};
    notify_situation_scrollbar(situation_scroll_bar, &moved);
    EXPECT_EQ(situation_text->text.start_line, c.line) << c.x;
  }
}

// A press on a line of the single missions shows it with "Commit"; a second
// press on it, or one below the list, clears the choice.
TEST_F(GameFlow, APressOnAMissionLineShowsItsDescriptionAndCommit) {
  InputEvent go = action();
  notify_single_button(nullptr, &go);
  notify_map_vurav_button(nullptr, &go);
  ASSERT_EQ(top_screen(), mission_select_screen);
  const int32_t line_height = mission_selection_list->text.font->cell_height;
  const auto press_line = [&](int32_t line) {
    // The press lands half a line height below the line's top, well inside it, so rounding at the
    // edges cannot pick a neighbour.
    InputEvent press{EVENT_MOUSE_BUTTON, 1, mission_selection_list->x1 + 5,
                     mission_selection_list->y1 + line * line_height + line_height / 2, 0};
    notify_mission_selection_list(mission_selection_list, &press);
  };
  struct Step {
    int32_t line;
    bool shown;
    const char* title;  // the chosen mission's
  };
  const Step steps[] = {{1, true, "Armour at the Crossing"}, {1, false, nullptr}, {4, true, "Deep Raid"},
                        {12, false, nullptr}, {0, true, "Dawn Strike"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.line);
    press_line(step.line);
    EXPECT_EQ(get_object_displayable(mission_select_background), step.shown);
    // Commit lies in the panel: it hides with it.
    if (step.shown) {
      EXPECT_EQ(get_object_displayable(mission_selection_load_button), 1);
    }
    if (step.title) {
      ASSERT_NE(get_current_selected_mission(), nullptr);
      EXPECT_STREQ(get_current_selected_mission()->title, step.title);
      EXPECT_EQ(text_of(mission_selection_info_text), get_current_selected_mission()->description);
      EXPECT_EQ(mission_selection.speech_mission_number, get_current_selected_mission()->number)
          << "speech follows the mission's number";
    } else {
      EXPECT_EQ(get_current_selected_mission(), nullptr);
    }
  }
}

// The lines' marks come from the pilot's log; a gap in the numbers leaves
// each narration with its own mission.
TEST_F(GameFlow, EachLineShowsItsMissionsOutcomeAndSpeaksItsOwnNumber) {
  // Mission n gets outcome n, which covers the four outcomes in one pass; mission 5 gets no entry
  // and shows the mark for not flown.
  for (int32_t number = 1; number <= 4; ++number) {
    add_log_mission(current_log, MAP_VURAV, 0, number);
    set_log_mission_state(current_log, MAP_VURAV, number, 0, number);
  }
  MissionRecord* second = nullptr;
  for (MissionRecord* m = mission_list.first_mission; m; m = m->next)
    if (m->war_zone == MAP_VURAV && m->game_flow == GAME_FLOW_SINGLE_MISSIONS && m->number == 2) second = m;
  ASSERT_NE(second, nullptr);
  // From here on, line and number part: the second line holds mission 3. Speech chosen by line
  // position would play mission 2's narration for it.
  delete_mission(second);
  InputEvent go = action();
  notify_single_button(nullptr, &go);
  notify_map_vurav_button(nullptr, &go);
  EXPECT_EQ(text_of(mission_selection_number_list), "  1\n  3\n  4\n  5");
  EXPECT_EQ(text_of(mission_selection_tick_list), "-\n\x02\n\x01\n.") << "done, success, outstanding, not flown";
  // Mission 2 is no longer listed, so its failure mark is asked for directly; the log keeps the
  // outcome without the mission.
  EXPECT_EQ(get_mission_outcome_mark(2), '\x03') << "failure";
  // One and a half cell heights down is the middle of the second line.
  InputEvent press{EVENT_MOUSE_BUTTON, 1, mission_selection_list->x1 + 5,
                   mission_selection_list->y1 + mission_selection_list->text.font->cell_height * 3 / 2, 0};
  notify_mission_selection_list(mission_selection_list, &press);
  ASSERT_NE(get_current_selected_mission(), nullptr);
  EXPECT_EQ(get_current_selected_mission()->number, 3);
  EXPECT_EQ(mission_selection.speech_mission_number, 3);
  char name[64];
  build_speech_filename(SPEECH_SINGLE_MISSION, name, sizeof name);
  EXPECT_STREQ(name, "speech\\VURAVS03.raw");
}

// A linked partner's mirror names a line of the list; one the list does not
// have selects nothing.
TEST_F(GameFlow, APartnersLineIsTakenOnlyWhenTheListHasIt) {
  InputEvent go = action();
  notify_single_button(nullptr, &go);
  notify_map_vurav_button(nullptr, &go);
  const int32_t rank = rank_mode;
  // The mirrored events are tried in the wingman's role. The role is a global, so the old one is
  // saved and put back after the loop.
  rank_mode = RANK_WINGMAN;
  struct Case {
    int32_t line;
    int32_t number;  // of the chosen mission, 0 for none
  };
  for (const Case& c : {Case{2, 3}, Case{5, 0}, Case{-1, 0}, Case{INT32_MAX, 0}, Case{INT32_MIN, 0}, Case{4, 5}}) {
    // Both the mission and the marked line are cleared first; otherwise a rejected line could
    // leave the previous case's choice in place.
    set_current_selected_mission(nullptr);
    set_object_text_selected_line(mission_selection_list, -1);
    InputEvent mirrored{EVENT_POINTER_MOVE, 0, c.line, -1, 0};
    notify_mission_selection_list(mission_selection_list, &mirrored);
    const MissionRecord* chosen = get_current_selected_mission();
    EXPECT_EQ(chosen ? chosen->number : 0, c.number) << c.line;
    EXPECT_EQ(get_object_text_selected_line(mission_selection_list), c.number ? c.line : -1) << c.line;
  }
  rank_mode = rank;
}

// The level buttons move a campaign at will: they stand only in a campaign
// flow and only for a pilot with a cheat level.
TEST_F(GameFlow, TheLevelButtonsServeOnlyACheatingPilotInACampaign) {
  set_map(MAP_VURAV);
  set_campaign(MAP_VURAV, 3, 4);
  reset_mission_filter();
  filter_missions_on_warzone(MAP_VURAV);
  filter_missions_on_campaign_missions();
  filter_missions_on_campaign_level(3);
  struct Case {
    int32_t flow, cheat;
    bool offered;
  };
  for (const Case& c : {Case{GAME_FLOW_SINGLE_MISSIONS, 5, false}, Case{GAME_FLOW_CAMPAIGN, 0, false},
                        Case{GAME_FLOW_TRAINING, 0, false}, Case{GAME_FLOW_CAMPAIGN, 5, true}}) {
    SCOPED_TRACE(c.flow * 10 + c.cheat);
    set_game_flow(c.flow);
    global_debug_cheat_flag = c.cheat;
    update_mission_select_screen();
    for (UiObject* button : mission_level_button) EXPECT_EQ(get_object_displayable(button), c.offered);
    InputEvent press = action();
    // The handler is called even where its button is hidden, which shows that it checks the flow
    // and the cheat level itself. The button at index 5 stands for level 6.
    notify_mission_selection_level(mission_level_button[5], &press);
    EXPECT_EQ(get_log_current_campaign_level(current_log), c.offered ? 6 : 3);
    EXPECT_EQ(get_missions_campaign_level_filter(), c.offered ? 6 : 3);
    if (c.offered) {
      EXPECT_EQ(text_of(mission_selection_list), "Vurav Campaign: Day 4");
    }
    // The offered case moves both the campaign and the filter to level 6, so both return to level
    // 3 before another case runs.
    set_campaign(MAP_VURAV, 3, 4);
    filter_missions_on_campaign_level(3);
  }
  global_debug_cheat_flag = 0;
}

// "New" saves the chosen mission as one more of its list, there again after
// the next start-up's scan.
TEST_F(GameFlow, ANewMissionIsSavedWithAllItsFilesAndListedAtTheNextStart) {
  InputEvent go = action();
  notify_single_button(nullptr, &go);
  notify_map_vurav_button(nullptr, &go);
  // The mission's drones need the sample library (the test theatres carry none).
  data_builder::install_sample_object_library("missions");
  InputEvent press{EVENT_MOUSE_BUTTON, 1, mission_selection_list->x1 + 5, mission_selection_list->y1 + 2, 0};
  notify_mission_selection_list(mission_selection_list, &press);
  ASSERT_NE(get_current_selected_mission(), nullptr);
  // The text is copied because the mission records are torn down and read anew further on.
  const std::string description = get_current_selected_mission()->description;
  notify_mission_selection_new(mission_selection_new_button, &go);
  ASSERT_NE(map_objects.map_tool_save_button, nullptr);
  EXPECT_EQ(map_objects.map_tool_save_button->colour, 0xF9F9F9F9u) << "saved: nothing to save";
  set_mission_requires_saving();
  EXPECT_EQ(map_objects.map_tool_save_button->colour, 0xF7F7F7F7u);
  set_mission_no_save_required();
  // The sample has five single missions for Vurav, so the new one becomes number 6, and its text,
  // mission and data files share that number.
  for (const char* file : {"missdata/VURAVS06.txt", "missdata/VURAVS06.mis", "missdata/VURAVS06.dta"})
    EXPECT_TRUE(std::filesystem::exists(tree_.in_cwd(file))) << file;
  EXPECT_EQ(lines_of(mission_selection_list), 6);
  // Dropping the missions and scanning again stands in for a restart: what is listed afterwards
  // can have come only from the files on disk.
  deinitialise_missions();
  initialise_missions();
  reset_mission_filter();
  filter_missions_on_warzone(MAP_VURAV);
  filter_missions_on_single_missions();
  update_mission_select_screen();
  EXPECT_EQ(lines_of(mission_selection_list), 6);
  const MissionRecord* last = nullptr;
  // The new mission belongs at the end of the list, so the walk keeps the last record it meets.
  for (const MissionRecord* m = get_first_mission(); m; m = get_next_mission(m)) last = m;
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(last->number, 6);
  EXPECT_STREQ(last->title, "Dawn Strike (new)");
  EXPECT_EQ(last->description, description);
  EXPECT_EQ(last->game_flow, GAME_FLOW_SINGLE_MISSIONS);
  EXPECT_EQ(last->war_zone, MAP_VURAV);
  // The drones' tasks go before the object library they depend on. This test loads that library
  // itself, so TearDown does not release it.
  destroy_all_tasks();
  release_3d_object_library();
}

// Takeoff starts nothing while a flight runs or in a game mode the flight
// cannot fly.
TEST_F(GameFlow, TakeoffWaitsForTheFlightBeforeAndKnownGameModes) {
  const auto game_threads = [] {
    int32_t n = 0;
    // A record with id 0 is not in use, and its name is then not looked at.
    for (const ThreadRecord& t : thread) n += t.id && std::string(t.name) == GAME_THREAD_NAME ? 1 : 0;
    return n;
  };
  InputEvent go = action();
  struct Case {
    int32_t running, mode;
  };
  // The first case has a valid mode but a flight still running; the others have no flight but a
  // mode just past either end of the valid range, so each case has a single reason to refuse.
  for (const Case& c : {Case{1, GAME_MODE_SINGLE}, Case{0, LAST_GAME_MODE + 1}, Case{0, -1}}) {
    game_thread_active = c.running;
    game_mode = c.mode;
    notify_takeoff_button(map_takeoff_button, &go);
    EXPECT_EQ(game_threads(), 0) << c.running << "/" << c.mode;
  }
  // Both are globals, so they are reset here to keep a later test from seeing a running flight or
  // an invalid mode.
  game_thread_active = 0;
  game_mode = GAME_MODE_SINGLE;
}

}  // namespace
}  // namespace vrel
