// The game loop: frame timing, adaptive detail, time acceleration, the die
// flag, the update order by game mode, the quit prompt, frozen frames and
// the two-player link's pacing and exit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/sky.h"
#include "library/3dvisual/tests/object_image_test_support.h"
#include "library/3dvisual/visual_3d_hooks.h"
#include "library/system/keys.h"
#include "library/system/secure_link.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/views.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/player_drone.h"
#include "source/game_state.h"
#include "source/game_thread.h"
#include "source/tests/flight_test_support.h"
#include "source/weapons/damage.h"
#include "source/zknet/links.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/serial_link.h"
#include "source/zknet/tests/link_partner.h"
#include "source/zknet/two_player_packets.h"

namespace vrel {
namespace {

using namespace flight_test;

class GameLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    script = Script{};
    start_script();
  }
  void TearDown() override { stop_script(); }
};

TEST_F(GameLoop, TheFirstFramesAreTimedAsZeroThenEveryStepAddsTheFrame) {
  // 3 start-up frames, then 10-step frames with acceleration 4.
  script.frames_to_run = 5;
  script.at_frame_end = [](int32_t frame) {
    if (frame == 3) accelerated_time = 4;
  };
  game_loop();
  EXPECT_EQ(num_frames, 5);
  // One step per start-up frame, all at clock 0; then four steps per frame
  // of 10 ticks each.
  const std::vector<int32_t> expected = {0, 0, 0, 10, 20, 30, 40, 50, 60, 70, 80};
  EXPECT_EQ(script.clock_at_drones, expected);
  ASSERT_EQ(script.flight_model_steps.size(), 11u);
  EXPECT_EQ(script.flight_model_steps[0].delta_time, 0);
  EXPECT_DOUBLE_EQ(script.flight_model_steps[3].frame_time, 0.05);
  EXPECT_EQ(script.flight_model_steps[3].delta_time, static_cast<int32_t>(0.05 * 2147483647.0));
  // The frame's values are back after the sub-steps.
  EXPECT_DOUBLE_EQ(frame_time, 0.05);
  EXPECT_DOUBLE_EQ(frame_rate, 20.0);
}

TEST_F(GameLoop, LongFramesRunTheFlightModelInSubStepsAndCountAtMostOneSecond) {
  struct Case {
    int32_t steps;
    size_t sub_steps;
    double sub_frame_time;
  };
  const Case cases[] = {
      {150, 2, 0.375},  // 0.75 s: two halves
      {100, 1, 0.5},    // 0x3FFFFFFF is under half a second
      {400, 2, 0.5},    // a frame never counts more than 200 ticks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    script = Script{};
    start_script();
    script.frame_steps = {2, 2, 2, c.steps};
    script.frames_to_run = 4;
    game_loop();
    const std::vector<SubStep> running(script.flight_model_steps.begin() + 3,
                                       script.flight_model_steps.end());
    ASSERT_EQ(running.size(), c.sub_steps);
    for (const SubStep& s : running) EXPECT_DOUBLE_EQ(s.frame_time, c.sub_frame_time);
    EXPECT_EQ(game_clock_time, std::min(c.steps, MAX_FRAME_TICKS));
  }
}

TEST_F(GameLoop, AdaptiveDetailFollowsTheFrameRate) {
  game_visual_config.scan_radius = 7;
  do_not_exceed_map_sector_scan = 7;
  // A loop's start resets the counter.
  script.frames_to_run = 0;
  game_loop();
  auto frames_at = [](double rate, int n) {
    std::vector<int32_t> radii;
    for (int i = 0; i < n; ++i) {
      frame_rate = rate;
      update_adaptive_detail();
      radii.push_back(game_visual_config.scan_radius);
    }
    return radii;
  };
  EXPECT_EQ(frames_at(2.0, 9), (std::vector<int32_t>{7, 7, 6, 6, 6, 5, 5, 5, 4}));
  EXPECT_EQ(frames_at(2.0, 12).back(), 1);  // never below 1
  EXPECT_EQ(frames_at(2.0, 3).back(), 1);
  // Fast frames first walk the slow count back, then the seventh fast frame
  // in a row raises the radius; in-between rates walk the counter to 0.
  EXPECT_EQ(frames_at(20.0, 9), (std::vector<int32_t>{1, 1, 1, 1, 1, 1, 1, 1, 2}));
  frames_at(20.0, 3);
  frames_at(5.0, 3);  // counter from -3 back to 0
  EXPECT_EQ(frames_at(20.0, 7).back(), 3);
  game_visual_config.scan_radius = 7;
  EXPECT_EQ(frames_at(20.0, 14).back(), 7);  // never above the take-off level
  EXPECT_EQ(frames_at(3.0, 3).back(), 7);    // 3.0 and 8.0 are in between
  EXPECT_EQ(frames_at(8.0, 7).back(), 7);
}

TEST_F(GameLoop, TimeAccelerationKeysActOnlyInSinglePlayer) {
  register_game_loop_keys();
  std::vector<int32_t> seen;
  for (int i = 0; i < 5; ++i) {
    dispatch_key(KEY_TAB);
    seen.push_back(accelerated_time);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{2, 4, 8, 16, 1}));
  dispatch_key(KEY_SHIFT_BIT | KEY_TAB);
  EXPECT_EQ(accelerated_time, 16);
  dispatch_key(KEY_ESCAPE);
  EXPECT_EQ(accelerated_time, 1);
  dispatch_key(KEY_SHIFT_BIT | KEY_TAB);
  dispatch_key(KEY_CTRL_BIT | KEY_TAB);
  EXPECT_EQ(accelerated_time, 1);
  for (int32_t mode = GAME_MODE_COMBAT; mode <= LAST_GAME_MODE; ++mode) {
    game_mode = mode;
    dispatch_key(KEY_TAB);
    dispatch_key(KEY_SHIFT_BIT | KEY_TAB);
    EXPECT_EQ(accelerated_time, 1) << mode;
  }
}

TEST_F(GameLoop, TheDieFlagKeepsTheFirstReasonAndFiltersCrashes) {
  enum Outcome { IGNORED, ENDS, CRASH_VIEW, COUNTDOWN, ENDS_AND_COUNTDOWN };
  struct Case {
    int32_t reason;
    bool invulnerable, no_crashes, link;
    Outcome outcome;
  };
  std::vector<Case> cases;
  for (bool link : {false, true}) {
    const Outcome ending = link ? COUNTDOWN : ENDS;
    for (bool inv : {false, true}) {
      for (bool nc : {false, true}) {
        for (int32_t r : {1, 8, 9}) cases.push_back({r, inv, nc, link, ending});
        for (int32_t r : {2, 3, 12}) cases.push_back({r, inv, nc, link, inv || nc ? IGNORED : CRASH_VIEW});
        for (int32_t r : {4, 11}) cases.push_back({r, inv, nc, link, inv ? IGNORED : CRASH_VIEW});
        cases.push_back({10, inv, nc, link, CRASH_VIEW});
        for (int32_t r : {5, 6, 7}) cases.push_back({r, inv, nc, link, link ? ENDS_AND_COUNTDOWN : ENDS});
        for (int32_t r : {0, -1, 13}) cases.push_back({r, inv, nc, link, IGNORED});
      }
    }
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "reason " << c.reason << " inv " << c.invulnerable
                                      << " no_crashes " << c.no_crashes << " link " << c.link);
    initialise_die_flag();
    game_loop_active = 1;
    two_player_exit_countdown = 0;
    advance_frames = 0;
    view_mode = VIEW_PILOT;
    invulnerable = c.invulnerable;
    no_crashes = c.no_crashes;
    serial_link_connected = c.link;
    set_die_flag(c.reason);
    EXPECT_EQ(die_flag, c.outcome == IGNORED ? 0 : c.reason);
    EXPECT_EQ(game_loop_active, c.outcome == ENDS || c.outcome == ENDS_AND_COUNTDOWN ? 0 : 1);
    EXPECT_EQ(two_player_exit_countdown,
              c.outcome == COUNTDOWN || c.outcome == ENDS_AND_COUNTDOWN ? 2 : 0);
    EXPECT_EQ(view_mode, c.outcome == CRASH_VIEW ? VIEW_CRASH : VIEW_PILOT);
  }
  // The first reason wins.
  invulnerable = no_crashes = 0;
  serial_link_connected = 0;
  initialise_die_flag();
  set_die_flag(DIE_CRASHED);
  set_die_flag(DIE_SHOT_DOWN);
  set_die_flag(DIE_QUIT);
  EXPECT_EQ(die_flag, DIE_CRASHED);
}

TEST_F(GameLoop, ACrashRunsTheCrashViewForAboutFourSecondsThenEndsTheFlight) {
  script.frame_steps = {4};  // 50 frames a second
  script.frames_to_run = 1000;
  script.at_frame_end = [](int32_t frame) {
    if (frame == 10) set_die_flag(DIE_CRASHED);
  };
  game_loop();
  EXPECT_EQ(die_flag, DIE_CRASHED);
  // A quarter of 2^31/50 per frame passes 2^31 after 200 frames.
  EXPECT_NEAR(script.frames_ended - 10, 200, 1);
}

// Which neighbours a simulation step calls, in order, by game mode.
std::vector<std::string> step_calls() {
  static const std::vector<std::string> relevant = {
      "maintain_multi_player_list", "update_remote_drones", "update_drones",
      "update_flight_model",        "update_chaff_flares",  "update_weapons",
      "update_war_model",           "update_avionics_systems", "update_comms_panel",
      "update_3d_visual",           "restore_vrel_weapons"};
  std::vector<std::string> calls;
  for (const std::string& step : traced()) {
    if (std::find(relevant.begin(), relevant.end(), step) != relevant.end()) calls.push_back(step);
  }
  return calls;
}

TEST_F(GameLoop, EachGameModeUpdatesItsNeighboursInOrder) {
  const std::vector<std::string> tail = {"update_flight_model", "update_chaff_flares",
                                         "update_weapons"};
  const std::vector<std::string> after_war = {"update_avionics_systems", "update_comms_panel",
                                              "update_3d_visual"};
  auto expected = [&](std::vector<std::string> head, bool war) {
    head.insert(head.end(), tail.begin(), tail.end());
    if (war) head.push_back("update_war_model");
    head.insert(head.end(), after_war.begin(), after_war.end());
    return head;
  };
  const std::vector<std::string> remote = {"maintain_multi_player_list", "update_remote_drones"};
  std::vector<std::string> remote_then_drones = remote;
  remote_then_drones.push_back("update_drones");
  const std::vector<std::vector<std::string>> by_mode = {
      expected({"update_drones"}, true),  expected(remote, false),
      expected(remote_then_drones, true), expected({"update_drones"}, true),
      expected(remote, false),            expected(remote, false),
      expected(remote_then_drones, true),
  };
  for (int32_t mode = 0; mode <= LAST_GAME_MODE; ++mode) {
    SCOPED_TRACE(mode);
    script = Script{};
    start_script();
    game_mode = mode;
    game_loop();
    EXPECT_EQ(step_calls(), by_mode[mode]);
  }
  // Left Shift held passes over the server's dead reckoning.
  script = Script{};
  start_script();
  game_mode = GAME_MODE_DEATHMATCH;
  windows_key_int(KEY_LEFT_SHIFT);
  game_loop();
  EXPECT_EQ(count_traced("maintain_multi_player_list"), 0);
  EXPECT_EQ(count_traced("update_remote_drones"), 1);
}

TEST_F(GameLoop, GroundControlCallsOnceWhenAGroundStartHasBegun) {
  Waypoint on_the_ground{};
  Drone drone{};
  drone.first_waypoint = &on_the_ground;
  drone.start_time = 25;
  user_drone = &drone;
  std::vector<int32_t> called_at;
  script.frames_to_run = 10;
  script.at_step = [&called_at](const std::string& step) {
    if (step == "play_cockpit_effect") called_at.push_back(game_clock_time);
  };
  game_loop();
  EXPECT_EQ(called_at, (std::vector<int32_t>{30}));
  // An airborne start has no call.
  on_the_ground.z = 256000;
  called_at.clear();
  game_loop_active = 1;
  script.frames_ended = 0;
  game_loop();
  EXPECT_TRUE(called_at.empty());
  user_drone = nullptr;
}

TEST_F(GameLoop, AnUnknownGameModeIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        game_mode = 7;
        game_loop();
      },
      ::testing::ExitedWithCode(255), "unknown game_mode");
}

TEST_F(GameLoop, QuitPromptNoGoesOnWithoutLostTimeAndYesEndsTheFlight) {
  register_game_loop_keys();
  std::fill(end_mission_yn.pixels, end_mission_yn.pixels + END_MISSION_WIDTH * END_MISSION_HEIGHT,
            9);
  script.frames_to_run = 6;
  int32_t answer = KEY_N;
  script.at_frame_end = [](int32_t frame) {
    if (frame == 4) post_key(KEY_CTRL_BIT | KEY_Q);
  };
  // The answer arrives while the prompt waits; the time it waits is not
  // counted: the clock jumps 150 steps meanwhile.
  script.at_step = [&answer](const std::string& step) {
    if (step != "wait_for_key_press") return;
    post_key(KEY_Y | KEY_RELEASE);  // releases do not answer
    advance_virtual_ticks(75);
    post_key(answer);
    answer = KEY_Y;
  };
  game_loop();
  // Frame 5 shows the prompt (N); frames 4 to 6 count 10 ticks each.
  EXPECT_EQ(die_flag, DIE_FLYING);
  EXPECT_EQ(prompt_for_game_quit, 0);
  EXPECT_EQ(game_clock_time, 30);
  EXPECT_EQ(count_traced("wait_for_key_press"), 1);
  // The prompt sits in the middle of the work screen's width.
  const uint8_t* row = work_screen->pixels + 116 * WORK_SCREEN_WIDTH;
  EXPECT_EQ(row[195], 0);
  EXPECT_EQ(row[196], 9);
  EXPECT_EQ(row[196 + 247], 9);
  EXPECT_EQ(row[196 + 248], 0);

  script.frames_to_run = 1000;
  script.frames_ended = 0;
  script.at_frame_end = [](int32_t frame) {
    if (frame == 1) post_key(KEY_CTRL_BIT | KEY_ESCAPE);
  };
  game_loop_active = 1;
  game_loop();
  EXPECT_EQ(die_flag, DIE_QUIT);
  EXPECT_EQ(script.frames_ended, 2);
}

// A network game's machine, the server above all, must not stop for the
// question: the frames run on under it and its answer comes from them.
TEST_F(GameLoop, TheQuitPromptOfANetworkGameStaysOverRunningFrames) {
  register_game_loop_keys();
  std::fill(end_mission_yn.pixels, end_mission_yn.pixels + END_MISSION_WIDTH * END_MISSION_HEIGHT, 9);
  struct Case {
    KeyCode answer;
    int32_t die_flag;
    int32_t frames;  // frames run in all
  };
  // Asked after frame 2 (taken in frame 3), answered after frame 6 (taken
  // in frame 7): the question is drawn over frames 3 to 6; Y ends the flight
  // with frame 7, N lets it run to the end.
  for (const Case& c : {Case{KEY_N, DIE_FLYING, 12}, Case{KEY_Y, DIE_QUIT, 7}}) {
    SCOPED_TRACE(c.answer);
    script = Script{};
    start_script();
    game_mode = GAME_MODE_DEATHMATCH;
    connection_mode = CONNECTION_NETWORK;
    script.frames_to_run = 12;
    // The question's first pixel as the frame before left it, wiped at
    // every frame's end (nothing else draws there).
    std::vector<int32_t> drawn;
    work_screen->pixels[116 * WORK_SCREEN_WIDTH + 196] = 0;
    script.at_frame_end = [&c, &drawn](int32_t frame) {
      uint8_t& pixel = work_screen->pixels[116 * WORK_SCREEN_WIDTH + 196];
      drawn.push_back(pixel);
      pixel = 0;
      if (frame == 2) post_key(KEY_CTRL_BIT | KEY_Q);
      if (frame == 4) post_key(KEY_Y | KEY_RELEASE);  // releases do not answer
      if (frame == 6) post_key(c.answer);
    };
    // A question that held the loop would wait here for ever: answered, the
    // frames it held are missing.
    script.at_step = [&c](const std::string& step) {
      if (step == "wait_for_key_press") post_key(c.answer);
    };
    game_loop();
    std::vector<int32_t> expected(static_cast<size_t>(c.frames), 0);
    std::fill(expected.begin() + 3, expected.begin() + 7, 9);
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(die_flag, c.die_flag);
    EXPECT_EQ(prompt_for_game_quit, c.answer == KEY_Y ? 1 : 0);
    EXPECT_EQ(script.frames_ended, c.frames);
    EXPECT_EQ(count_traced("wait_for_key_press"), 0);
  }
}

TEST_F(GameLoop, QuittingInATwoPlayerModeEndsWithoutThePrompt) {
  register_game_loop_keys();
  game_mode = GAME_MODE_COOPERATIVE;
  script.frames_to_run = 100;
  script.at_frame_end = [](int32_t frame) {
    if (frame == 2) post_key(KEY_CTRL_BIT | KEY_Q);
  };
  game_loop();
  EXPECT_EQ(die_flag, DIE_QUIT);
  EXPECT_EQ(count_traced("wait_for_key_press"), 0);
  EXPECT_EQ(script.frames_ended, 3);
}

TEST_F(GameLoop, FrozenFramesMeasureNoTimeAndTheFirstFrameAfterCountsAtMostOneSecond) {
  pause_cheat = 1;
  register_pause_keys();
  script.frames_to_run = 7;
  int frozen_frames = 0;
  script.at_frame_end = [](int32_t frame) {
    if (frame == 4) post_key(KEY_P);
  };
  script.at_step = [&frozen_frames](const std::string& step) {
    // Frozen frames draw but run no simulation and no overlay.
    if (step == "draw_cockpit" && game_paused && ++frozen_frames == 5) {
      post_key(KEY_P);
      advance_virtual_ticks(400);
    }
  };
  game_loop();
  EXPECT_EQ(frozen_frames, 5);
  EXPECT_EQ(script.frames_ended, 7);
  // Frames 4 and 5 (which freezes at its start): 10 ticks each; frame 6
  // after the freeze: the cap; frame 7: 10.
  EXPECT_EQ(game_clock_time, 10 + 10 + 200 + 10);
}

// The partner's side of a cable or modem link, played by the test over an
// in-memory byte pair.
class LinkedLoop : public GameLoop {
 protected:
  void SetUp() override {
    GameLoop::SetUp();
    // The partner's packets arrive through the frame's hook: the engine draws.
    test_support::write_test_theatre(tree.cwd(), "VURAV.WZ");
    test_support::write_test_3d_palette(tree.cwd());
    test::install_images(test::object_image({test::TestObject{SKY_OBJECT}}, SKY_OBJECT + 1),
                         test::texture_image(1));
    initialise_3d_visual(&game_visual_init);
    shoe_horn_user_routine_into_3d_visual(general_wait_sync);
    serial_link_connected = 1;
    game_mode = GAME_MODE_COOPERATIVE;
    partner.standing = test::LinkPartner::bytes_of(test::LinkPartner::flying(0));
    partner.join();
  }
  void TearDown() override {
    partner.leave();
    clear_multi_player_list();  // it named the fixture's drone
    deinitialise_3d_visual();
    GameLoop::TearDown();
  }
  // The two players' list as the flight's start makes it, this machine by its rank.
  void start_link_game() {
    initialise_serial_game();
    multi_player_list[1 - my_connection_number].drone = &partner_drone;
  }
  void script_partner(std::initializer_list<std::pair<int32_t, uint8_t>> packets) {
    for (auto [ticks, flags] : packets) {
      partner.script.push_back(test::LinkPartner::bytes_of(test::LinkPartner::flying(ticks, flags)));
    }
  }
  std::vector<int32_t> sent_ticks() const {
    std::vector<int32_t> ticks;
    for (std::size_t i = 0; i < partner.received.size(); ++i) ticks.push_back(partner.sent_leader_wingman(i).frame_ticks);
    return ticks;
  }
  test_support::TemporaryTree tree;
  test::LinkPartner partner;
  Drone partner_drone{};
};

TEST_F(LinkedLoop, TheModemLeaderUsesTheTicksItMeasuredThreeFramesEarlier) {
  connection_mode = CONNECTION_MODEM;
  rank_mode = RANK_LEADER;
  start_link_game();
  script.frame_steps = {2, 2, 2, 2, 2, 20, 40, 60, 80, 100};
  script.frames_to_run = 10;
  std::vector<int32_t> used;
  script.at_frame_end = [&used](int32_t) { used.push_back(frame_ticks); };
  game_loop();
  // Five start-up frames; two packets sent ahead before the first frame.
  EXPECT_EQ(used, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 20, 40}));
  EXPECT_EQ(sent_ticks(), (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 20, 40, 60, 80, 100}));
  // The pipe is emptied at the end: every packet the partner sent was taken.
  EXPECT_EQ(secure.counts.frames_received, 12);
  EXPECT_EQ(two_player.counts.packets_applied, 12);
  EXPECT_EQ(count_traced("set_game_timeouts"), 1);
  EXPECT_EQ(secure.fast_timeout, MENU_LINK_TIMEOUT);
}

TEST_F(LinkedLoop, TheWingmanTakesTheLeadersTicksAndDropsAPacketBeyondOneSecond) {
  connection_mode = CONNECTION_SERIAL;
  rank_mode = RANK_WINGMAN;
  start_link_game();
  script_partner({{0, 0}, {0, 0}, {0, 0}, {30, 0}, {250, 0}, {200, 0}, {7, 0}});
  script.frames_to_run = 7;
  std::vector<int32_t> used;
  script.at_frame_end = [&used](int32_t) { used.push_back(frame_ticks); };
  game_loop();
  // A frame uses the ticks received in the frame before; 250 ticks is no
  // frame a leader measures: that packet is dropped and the 30 stand.
  EXPECT_EQ(used, (std::vector<int32_t>{0, 0, 0, 0, 30, 30, 200}));
  EXPECT_EQ(two_player.counts.packets_dropped, 1);
  EXPECT_EQ(die_flag, DIE_FLYING);
}

TEST_F(LinkedLoop, QuittingOnACableEndsTwoFramesLaterAndThePartnerOneFrameAfterTheMark) {
  register_game_loop_keys();
  connection_mode = CONNECTION_SERIAL;
  rank_mode = RANK_LEADER;
  start_link_game();
  script.frames_to_run = 100;
  script.at_frame_end = [](int32_t frame) {
    if (frame == 4) post_key(KEY_CTRL_BIT | KEY_Q);
  };
  game_loop();
  EXPECT_EQ(script.frames_ended, 6);
  ASSERT_EQ(partner.received.size(), 6u);
  // The mark goes out with the first packet after the quitting frame.
  EXPECT_EQ(partner.sent_leader_wingman(4).flags & LINK_COUNTDOWN, 0);
  EXPECT_EQ(partner.sent_leader_wingman(5).flags & LINK_COUNTDOWN, LINK_COUNTDOWN);

  // The partner: the mark arrives with frame 4's packet; that frame is the last.
  script = Script{};
  start_script();
  serial_link_connected = 1;
  connection_mode = CONNECTION_SERIAL;
  game_mode = GAME_MODE_COOPERATIVE;
  partner.leave();
  partner = test::LinkPartner{};
  partner.standing = test::LinkPartner::bytes_of(test::LinkPartner::flying(0));
  partner.join();
  initialise_die_flag();
  start_link_game();
  script_partner({{0, 0}, {0, 0}, {0, 0}, {10, LINK_COUNTDOWN}});
  script.frames_to_run = 100;
  game_loop();
  EXPECT_EQ(script.frames_ended, 4);
  EXPECT_EQ(die_flag, DIE_FLYING);
}

TEST_F(LinkedLoop, ASilentPartnerEndsTheFlightAsALinkFailure) {
  connection_mode = CONNECTION_SERIAL;
  rank_mode = RANK_LEADER;
  start_link_game();
  partner.silent = true;
  script.frames_to_run = 100;
  game_loop();
  EXPECT_EQ(die_flag, DIE_LINK_FAILED);
  EXPECT_LT(script.frames_ended, 100);
}

TEST_F(LinkedLoop, ACombatOutcomeIsCreditedOnlyToTheTwoLinkPlayers) {
  connection_mode = CONNECTION_SERIAL;
  game_mode = GAME_MODE_COMBAT;
  struct Case {
    int32_t me, score;
    int32_t record0, record1;
  };
  const Case cases[] = {{0, 1, 1, 0}, {0, -1, 0, 1}, {1, 1, 0, 1}, {1, -1, 1, 0},
                        {0, 0, 0, 0}, {2, 1, 0, 0},  {-1, -1, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.me << " " << c.score);
    std::fill(std::begin(multi_player_kill_record), std::end(multi_player_kill_record), 0);
    my_connection_number = c.me;
    combat_score = c.score;
    game_loop_active = 1;
    script.frames_ended = 0;
    script.frames_to_run = 1;
    game_loop();
    EXPECT_EQ(multi_player_kill_record[0], c.record0);
    EXPECT_EQ(multi_player_kill_record[1], c.record1);
    for (int i = 2; i < MAX_CONNECTIONS; ++i) EXPECT_EQ(multi_player_kill_record[i], 0);
  }
}

}  // namespace
}  // namespace vrel
