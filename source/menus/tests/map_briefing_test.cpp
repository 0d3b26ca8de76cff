// The briefing: the script's commands and texts, the stores' bounds, a
// script refused with its mission, the screen arranged for each kind of
// player, the Briefing button's speech, the subtitles box, and the sample
// missions' briefings read back over their own routes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/config/preferences.h"
#include "library/sound/sound.h"
#include "library/testkit/test_theatre.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/waypoints.h"
#include "source/menus/front_end.h"
#include "source/menus/game_flow.h"
#include "source/menus/map_briefing.h"
#include "source/menus/mission_select.h"
#include "source/menus/tests/map_boxes_fixture.h"
#include "source/sound/music.h"

namespace vrel {
namespace {

struct Step {
  int32_t type;
  std::vector<int32_t> operands;  // those the step has, in order
  std::string title = "";
};

// The menus built over a route lettered A (departure), B (turn), X
// (target), C (landing).
class Briefing : public MapBoxes {
 protected:
  static constexpr int32_t XS[] = {0x1000000, 0x2000000, 0x3000000, 0x4000000};
  static constexpr int32_t YS[] = {0x1100000, 0x2100000, 0x3100000, 0x4100000};

  void SetUp() override {
    MapBoxes::SetUp();
    tool_box_ = map_objects.map_tool_box;
    key_box_ = map_objects.map_key;

    Task* task = create_task();
    Drone* d = create_drone(task);
    const int32_t types[] = {WAYPOINT_DEPARTURE, WAYPOINT_TURNING, WAYPOINT_TARGET, WAYPOINT_LANDING};
    for (int i = 0; i < 4; ++i) {
      Waypoint* w = append_waypoint(d);
      w->type = types[i];
      w->x = XS[i];
      w->y = YS[i];
    }
    set_current_waypoint(d->first_waypoint);
    update_waypoint_letters();
  }
  void TearDown() override {
    set_game_flow(GAME_FLOW_NONE);
    MapBoxes::TearDown();
  }

  static std::vector<Step> steps() {
    std::vector<Step> out;
    static constexpr int OPERANDS[] = {0, 2, 0, 1, 1, 0, 0, 0, 4, 2, 3, 0, 0, 0};
    for (int32_t i = 0; i < briefing.number_briefing_commands; ++i) {
      const BriefingEntry& e = briefing.briefing_data[i];
      Step s{e.type, {}, e.title};
      for (int k = 0; k < OPERANDS[e.type]; ++k) s.operands.push_back(e.operand[k]);
      out.push_back(s);
    }
    return out;
  }
  static std::string subtitles() {
    const char* text = get_object_text(briefing_controls.subtitle_text);
    return text ? text : "";
  }
  UiObject* tool_box_ = nullptr;
  UiObject* key_box_ = nullptr;
};

bool operator==(const Step& a, const Step& b) {
  return a.type == b.type && a.operands == b.operands && a.title == b.title;
}
void PrintTo(const Step& s, std::ostream* os) {
  *os << "{" << s.type << " " << ::testing::PrintToString(s.operands) << " '" << s.title << "'}";
}

TEST_F(Briefing, EachCommandAndTextBecomesItsStep) {
  constexpr int32_t A_X = XS[0], A_Y = YS[0], B_X = XS[1], B_Y = YS[1], X_X = XS[2], X_Y = YS[2];
  struct Case {
    const char* script;
    std::vector<Step> steps;
    const char* subtitles;
    int32_t tracks;
  } const cases[] = {
      {"Text one{TRACK Title}Text two",
       {{BRIEFING_TEXT, {0, 8}}, {BRIEFING_TRACK, {}, "Title"}, {BRIEFING_TEXT, {9, 8}}},
       "Text one\nText two\n",
       1},
      // The word is matched without regard to case at the command's start.
      {"{fit}{Fit the map}{FIT}{FITNESS}{track}{TRACK \t  Far  }",
       {{BRIEFING_FIT, {}}, {BRIEFING_FIT, {}}, {BRIEFING_FIT, {}}, {BRIEFING_FIT, {}},
        {BRIEFING_TRACK, {}}, {BRIEFING_TRACK, {}, "Far  "}},
       "",
       2},
      {"{SYNC}{SPEECH12}{SPEECH 12}{SYNC -3}{RESYNC}",
       {{BRIEFING_SYNC, {0}}, {BRIEFING_SPEECH, {12}}, {BRIEFING_SPEECH, {12}}, {BRIEFING_SYNC, {-3}},
        {BRIEFING_RESYNC, {}}},
       "",
       0},
      // A letter naming no waypoint drops its command only.
      {"{FLY A}{FLY AB}{FLY  BX}{FLY QB}{ROTATE X}{ROTATE Q}{ROTATE}",
       {{BRIEFING_FLY, {A_X, A_Y, B_X, B_Y}}, {BRIEFING_FLY, {B_X, B_Y, X_X, X_Y}}, {BRIEFING_ROTATE, {X_X, X_Y}}},
       "",
       0},
      // Later groups overwrite earlier ones; unknown letters leave theirs.
      {"{KEY A A + E S -}{KEY EE+}{KEY A Z +}{KEY}{KEY A}",
       {{BRIEFING_KEY, {2, 2, 0}}, {BRIEFING_KEY, {2, 3, 1}}, {BRIEFING_KEY, {1, 0, 1}}, {BRIEFING_KEY, {0, 0, 0}},
        {BRIEFING_KEY, {1, 0, 0}}},
       "",
       0},
      {"{ZOOM}{NO3D}{PAY}{NOPAY}",
       {{BRIEFING_ZOOM, {}}, {BRIEFING_NO_3D, {}}, {BRIEFING_PAY, {}}, {BRIEFING_NO_PAY, {}}},
       "",
       0},
      // Whitespace around texts is not shown; whitespace alone is no text.
      {"  \n{ZOOM}\t \v\f\r\n{FIT}  Last\tone \r\n", {{BRIEFING_ZOOM, {}}, {BRIEFING_FIT, {}}, {BRIEFING_TEXT, {0, 8}}},
       "Last\tone\n", 0},
      // An open brace runs to the end of the script.
      {"Before{TRACK Last words", {{BRIEFING_TEXT, {0, 6}}, {BRIEFING_TRACK, {}, "Last words"}}, "Before\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    do_briefing(c.script);
    EXPECT_EQ(steps(), c.steps);
    EXPECT_EQ(subtitles(), c.subtitles);
    EXPECT_EQ(briefing.number_of_tracks, c.tracks);
  }
}

TEST_F(Briefing, TheStoresStopAtTheirBoundsAndTheTextStillShows) {
  std::string script;
  for (int i = 0; i < MAX_BRIEFING_COMMANDS + 40; ++i) script += "{ZOOM}";
  script += "Still read";
  do_briefing(script.c_str());
  EXPECT_EQ(briefing.number_briefing_commands, MAX_BRIEFING_COMMANDS);
  EXPECT_EQ(subtitles(), "Still read\n");

  // A command beyond 99 characters keeps its first 99; the text after its
  // brace is read as ever.
  const std::string title(150, 't');
  do_briefing(("{TRACK " + title + "}After").c_str());
  ASSERT_EQ(briefing.number_briefing_commands, 2);
  EXPECT_EQ(std::string(briefing.briefing_data[0].title), title.substr(0, BRIEFING_COMMAND_SIZE - 1 - 6));
  EXPECT_EQ(subtitles(), "After\n");
  char command[BRIEFING_COMMAND_SIZE];
  EXPECT_TRUE(check_briefing_script(("{ZOOM}{" + std::string(300, 'k') + "}").c_str(), command) == false);
  EXPECT_EQ(std::strlen(command), std::size_t{BRIEFING_COMMAND_SIZE - 1});
}

// A mission whose briefing the map could not show is refused as its text is
// read, naming it; the map never meets the command.
TEST_F(Briefing, AnUnknownCommandIsRefusedWithItsMission) {
  const auto read = [](const std::string& text) {
    MissionRecord* r = create_mission();
    process_mission_file(r, text.data(), text.size(), "missdata\\VURAVS04.txt", MISSION_TEXT_FILE);
    return r;
  };
  EXPECT_NE(read(":TITLE\nHold the Line\n:BRIEFING\n{TRACK Go}{fitness}{KEY A A +}Go\n")->briefing, nullptr);
  EXPECT_EXIT(read(":TITLE\nHold the Line\n:BRIEFING\nFly {FIT}{HOVER low} now\n"), ::testing::ExitedWithCode(255),
              "Add Unknown Briefing Command HOVER low \\(mission \"Hold the Line\", missdata.VURAVS04.txt\\)");
  EXPECT_EXIT(read(":BRIEFING\n{ FIT}\n"), ::testing::ExitedWithCode(255), "Add Unknown Briefing Command  FIT");
  EXPECT_EXIT(add_briefing_command("HOVER"), ::testing::ExitedWithCode(255), "Add Unknown Briefing Command HOVER");
}

// Who sees what: a single player plans and takes off, the leader of a
// linked game takes off for both, the wingman only reads; free planning
// has no subtitles or track buttons.
TEST_F(Briefing, TheScreenIsArrangedForEachPlayer) {
  const BriefingControls& c = briefing_controls;
  struct Case {
    int32_t mode, rank;
    const char* script;
    bool takeoff, tool_box, subtitles;
  } const cases[] = {
      {GAME_MODE_SINGLE, RANK_WINGMAN, "{TRACK Go}Go", true, true, true},
      {GAME_MODE_COOPERATIVE, RANK_LEADER, "{TRACK Go}Go", true, false, true},
      {GAME_MODE_COOPERATIVE, RANK_WINGMAN, "{TRACK Go}Go", false, false, true},
      {GAME_MODE_SINGLE, RANK_LEADER, nullptr, true, true, false},
      {GAME_MODE_PILOT_GUNNER, RANK_WINGMAN, nullptr, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.mode) + "/" + std::to_string(k.rank) + (k.script ? " script" : " none"));
    set_object_text(c.briefing_button, "Debrief");
    for (UiObject* o : {key_box_, task_box.map_task_box, map_3d_view.map_3d_view_box, debrief_view.log_box,
                        debrief_view.retry_button})
      set_object_displayable(o, 1);
    game_mode = k.mode;
    rank_mode = k.rank;
    do_briefing(k.script);
    EXPECT_STREQ(get_object_text(c.briefing_button), "Briefing");
    EXPECT_TRUE(shown(c.briefing_button));
    EXPECT_EQ(shown(map_takeoff_button), k.takeoff);
    EXPECT_EQ(shown(tool_box_), k.tool_box);
    EXPECT_EQ(shown(c.subtitle_box), k.subtitles);
    for (UiObject* b : {c.start_button, c.back_button, c.forward_button, c.end_button}) EXPECT_EQ(shown(b), k.subtitles);
    for (UiObject* o : {key_box_, task_box.map_task_box, map_3d_view.map_3d_view_box, debrief_view.log_box,
                        debrief_view.retry_button})
      EXPECT_FALSE(shown(o)) << o->name;
    // Free planning leaves the subtitles box tall for whoever opens it.
    if (!k.script) {
      EXPECT_EQ(get_object_height(c.subtitle_box), SUBTITLE_BOX_TALL);
    }
  }
}

// The Briefing button opens the subtitles with the flow's speech, unless a
// speech is still playing, and closes them; "Debrief" opens them silently.
TEST_F(Briefing, TheBriefingButtonSpeaksOnceAndTogglesTheSubtitles) {
  const BriefingControls& c = briefing_controls;
  sound_installed = 1;
  sound_speech_enabled = 1;
  const auto speech_of = [](int32_t kind) {
    char name[64];
    build_speech_filename(kind, name, sizeof name);
    return std::string(name);
  };
  struct Case {
    int32_t flow;
    bool playing;
    const char* label;
    std::string speech;
  } const cases[] = {
      {GAME_FLOW_TRAINING, false, "Briefing", speech_of(SPEECH_TRAINING_MISSION)},
      {GAME_FLOW_SINGLE_MISSIONS, false, "Briefing", speech_of(SPEECH_SINGLE_MISSION)},
      {GAME_FLOW_CAMPAIGN, false, "Briefing", speech_of(SPEECH_CAMPAIGN_MISSION)},
      {GAME_FLOW_QUICK_START, false, "Briefing", ""},
      {GAME_FLOW_SINGLE_MISSIONS, true, "Briefing", ""},
      {GAME_FLOW_SINGLE_MISSIONS, false, "Debrief", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.flow) + (k.playing ? " playing " : " ") + k.label);
    set_game_flow(k.flow);
    music_state.waiting_for_buffer_empty = k.playing ? 1 : 0;
    mission_selection.current_speech_file[0] = '\0';
    set_object_text(c.briefing_button, k.label);
    set_object_displayable(c.subtitle_box, 0);
    press(c.briefing_button);
    EXPECT_TRUE(shown(c.subtitle_box));
    EXPECT_EQ(std::string(mission_selection.current_speech_file), k.speech);
    mission_selection.current_speech_file[0] = '\0';
    press(c.briefing_button);
    EXPECT_FALSE(shown(c.subtitle_box));
    EXPECT_EQ(std::string(mission_selection.current_speech_file), "") << "closing says nothing";
  }
  music_state.waiting_for_buffer_empty = 0;
  sound_speech_enabled = 0;
  sound_installed = 0;
}

// The track buttons put the planning boxes away; ">>" the subtitles too.
// The size toggle and the scroll bar keep the text in its box.
TEST_F(Briefing, TheSubtitlesBoxStepsSizesAndScrolls) {
  const BriefingControls& c = briefing_controls;
  std::string script = "{TRACK Long}";
  for (int i = 0; i < 30; ++i) script += "{FIT}Line " + std::to_string(i);
  do_briefing(script.c_str());
  for (UiObject* button : {c.start_button, c.back_button, c.forward_button, c.end_button}) {
    SCOPED_TRACE(get_object_text(button));
    set_object_displayable(key_box_, 1);
    set_object_displayable(tool_box_, 1);
    set_object_displayable(c.subtitle_box, button == c.end_button);
    press(button);
    EXPECT_FALSE(shown(key_box_));
    EXPECT_FALSE(shown(tool_box_));
    EXPECT_EQ(shown(c.subtitle_box), button != c.end_button);
  }

  struct Size {
    int32_t height, top;
  };
  for (const Size s : {Size{SUBTITLE_BOX_SHORT, 428}, Size{SUBTITLE_BOX_TALL, 268}, Size{SUBTITLE_BOX_SHORT, 428}}) {
    notify_briefing_subtitle_min_max_button();
    EXPECT_EQ(get_object_height(c.subtitle_box), s.height);
    EXPECT_EQ(get_object_width(c.subtitle_box), 500);
    EXPECT_EQ(get_object_y(c.subtitle_box), s.top);
    EXPECT_EQ(get_object_bottom(c.subtitle_box), 478);
    EXPECT_EQ(get_object_height(c.subtitle_text), s.height - 20);
    EXPECT_EQ(get_object_width(c.subtitle_text), 470);
    EXPECT_EQ(get_object_height(c.subtitle_scroll_bar), s.height - 20);
    EXPECT_LE(get_object_bottom(c.subtitle_text), get_object_bottom(c.subtitle_box));
  }
  InputEvent drag{EVENT_SLIDER_DRAGGED, 0, 12, 0, 0};
  notify(c.subtitle_scroll_bar, &drag);
  EXPECT_EQ(get_object_text_start_line(c.subtitle_text), 12);
  EXPECT_EQ(get_object_slider_position(c.subtitle_scroll_bar), 12);
  // A new briefing starts at its first line.
  do_briefing("{FIT}One");
  EXPECT_EQ(get_object_text_start_line(c.subtitle_text), 0);
}

// Every sample mission's briefing is one the map shows: read by the mission
// list, and each single mission's commands all kept over its own route.
TEST_F(Briefing, TheSampleMissionsBriefOverTheirRoutes) {
  test_support::write_test_theatre(tree_->cwd(), "vurav.wz");
  std::vector<data_builder::DataFile> objects;
  data_builder::add_3d_object_files(objects);
  write_samples(objects);
  write_samples(sample_missions());
  set_preferences_filename("prefs.cfg");
  initialise_missions();
  ASSERT_EQ(set_map(MAP_VURAV), 1);
  int32_t briefed = 0;
  filter_missions_on_warzone(MAP_VURAV);
  filter_missions_on_single_missions();
  for (MissionRecord* m = get_first_mission(); m; m = get_next_mission(m)) {
    SCOPED_TRACE(m->title);
    ASSERT_NE(m->briefing, nullptr);
    load_mission_data(m);
    do_briefing(m->briefing);
    int32_t commands = 0;
    for (const char* p = m->briefing; (p = std::strchr(p, '{')); ++p) ++commands;
    int32_t texts = 0;
    for (const Step& s : steps()) texts += s.type == BRIEFING_TEXT;
    EXPECT_EQ(briefing.number_briefing_commands, commands + texts) << "a command was dropped";
    EXPECT_GE(briefing.number_of_tracks, 3);
    EXPECT_GE(texts, 4);
    if (!briefed) menu_test::write_menu_picture("first");
    ++briefed;
  }
  EXPECT_EQ(briefed, 5);
}

}  // namespace
}  // namespace vrel
