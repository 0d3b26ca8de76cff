// The game thread: the order of a flight's set-up and tear-down, the pilot
// log, the way back to the menus, the flags a link game may change, the
// in-flight key layer, the start values and the pause.
#include <gtest/gtest.h>

#include <algorithm>

#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/graphics/palette.h"
#include "library/graphics/picture.h"
#include "library/3dvisual/sky.h"
#include "library/3dvisual/tests/object_image_test_support.h"
#include "library/3dvisual/visual_3d_hooks.h"
#include "library/testkit/test_theatre.h"
#include "library/system/clock.h"
#include "library/system/threads.h"
#include "library/testkit/test_support.h"
#include "library/ui/ui_repaint.h"
#include "source/avionics/views.h"
#include "source/drone/drone.h"
#include "source/drone/drone_tasks.h"
#include "source/models/flight_model.h"
#include "source/game_state.h"
#include "library/testkit/test_theatre.h"
#include "source/game_thread.h"
#include "source/menus/front_end.h"
#include "source/menus/game_flow.h"
#include "source/menus/preferences_screen.h"
#include "source/tests/flight_test_support.h"
#include "source/time_of_day.h"
#include "source/weapons/damage.h"
#include "source/weapons/player_weapons.h"
#include "source/zknet/links.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/serial_link.h"

namespace vrel {
namespace {

using namespace flight_test;

// Fixture for whole flights: a test sets globals and hooks on the shared script, runs
// game_thread() or a single key or start routine, then reads the recorded trace or the globals
// left behind. The two trace helpers cut out the part of the recorded steps that a test compares.
class GameThread : public ::testing::Test {
 protected:
  // Assigning a fresh Script before start_script() drops hooks left by an earlier test. Those
  // lambdas often capture that test's locals by reference, so they must not be called once it has
  // returned.
  void SetUp() override {
    install_debug_log();
    script = Script{};
    start_script();
    write_flight_files(tree);
  }
  void TearDown() override { stop_script(); }

  // The trace between two steps, both included.
  static std::vector<std::string> between(const std::string& first, const std::string& last) {
    // The search for the last step begins at the first one, so an earlier occurrence of the same
    // name is not taken. If either step is absent the result is empty, which makes the comparison
    // with a non-empty expected list fail.
    const std::vector<std::string> all = traced();
    auto from = std::find(all.begin(), all.end(), first);
    auto to = std::find(from, all.end(), last);
    if (to == all.end()) return {};
    return {from, to + 1};
  }
  // The trace without the loop's frames.
  static std::vector<std::string> outside_the_loop() {
    // Keeps everything up to and including "game_loop", then resumes at the next "clear_screen",
    // the first step of the tear-down. The set-up also traces a "clear_screen"; searching from the
    // loop onward passes over that one.
    const std::vector<std::string> all = traced();
    auto loop = std::find(all.begin(), all.end(), "game_loop");
    auto after = std::find(loop, all.end(), "clear_screen");
    std::vector<std::string> steps(all.begin(), loop + 1);
    steps.insert(steps.end(), after, all.end());
    return steps;
  }
  test_support::TemporaryTree tree;
};

// Runs one complete flight and compares the set-up trace as a whole, so a step added, dropped or
// moved between the two end markers fails the test.
TEST_F(GameThread, AFlightIsSetUpInItsOrder) {
  // The engine's hooks as the flight runs (its stop takes them out again).
  UserRoutine routine_in_flight = nullptr;
  UserObjectRoutine object_routine_in_flight = nullptr;
  // The hooks are sampled at the moment the loop is entered, after all set-up is done. Reading
  // them after game_thread() returns would be too late, because the tear-down has removed them by
  // then.
  script.at_step = [&](const std::string& step) {
    if (step != "game_loop") return;
    routine_in_flight = user_routine;
    object_routine_in_flight = user_object_routine;
  };
  game_thread();
  const std::vector<std::string> set_up = {
      "create_screen",
      "load_graphics",
      "general_initialise_connection",
      "initialise_static_objects",
      "remove_destroy_objects",
      "initialise_vrel_fault_status",
      "initialise_avionics_systems",
      "initialise_silicon_gunner",
      "initialise_controls",
      "initialise_view_mode",
      "initialise_3d_visual",
      "initialise_war_model",
      "initialise_drones",
      "setup_drone_notify_lists",
      "initialise_comms_panel",
      "initialise_debug_information",
      "initialise_die_flag",
      "initialise_camera_drone",
      "setup_vrel_drone",
      "construct_vrel_drone",
      "store_vrel_weapons",
      "reinitialise_wingmen_drones",
      "initialise_flight_model",
      "initialise_flight_plan_extents",
      "set_view_mode",
      "initialise_keys",
      "register_debug_keys",
      "register_pause_keys",
      "register_game_loop_keys",
      "register_flight_model_keys",
      "register_view_mode_keys",
      "register_cockpit_keys",
      "register_avionics_keys",
      "register_weapons_keys",
      "register_two_player_message_keys",
      "register_silicon_gunner_keys",
      "register_wingman_control_keys",
      "initialise_graphics_library(flight)",
      "clear_screen",
      "initialise_lighting",
      "initialise_pnvs",
      "initialise_gunners_optics",
      "initialise_3d_palette",
      "initialise_cockpits",
      "shoe_horn_user_routine_into_3d_visual",
      "initialise_bill",
      "init_human_shared_data",
      "init_mine_waypoints",
      "init_recon_data",
      "init_laser_bomb_data",
      "init_atarget_designate_time",
      "set_current_rotor_sound",
  };
  EXPECT_EQ(between("create_screen", "set_current_rotor_sound"), set_up);
  EXPECT_EQ(game_thread_active, 0);
  EXPECT_EQ(work_screen, nullptr);
  EXPECT_EQ(routine_in_flight, general_wait_sync);
  EXPECT_EQ(object_routine_in_flight, articulate_because_visible);
}

// Checks a flight in three slices: the opening steps from the front of the trace, the stretch from
// the end of set-up to the loop, and the tear-down from the back. "forbid" comes first and
// "permit" only just before the closing fade, so the whole flight and the routing to the menus lie
// between them.
TEST_F(GameThread, TheThreadHoldsTheSchedulerFromStartToRoutingAndTearsDownInOrder) {
  set_game_flow(GAME_FLOW_SINGLE_MISSIONS);
  game_thread();
  const std::vector<std::string> expected = {
      "forbid",
      "save_and_stop_music",
      "add_log_mission",
      "push_keyboard",
      "clear_debrief_record",
  };
  std::vector<std::string> steps = outside_the_loop();
  ASSERT_GE(steps.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(steps.begin(), steps.begin() + expected.size()), expected);
  // The trace shows the 3D palette initialised a second time here, after its place in the set-up
  // list and after the battle cell and laser object searches.
  const std::vector<std::string> after_set_up = {
      "set_current_rotor_sound", "find_battle_cells", "find_laser_objects",
      "initialise_3d_palette",   "initialise_quick_start_score", "game_loop",
  };
  EXPECT_EQ(between("set_current_rotor_sound", "game_loop"), after_set_up);
  const std::vector<std::string> tear_down = {
      "clear_screen",
      "destroy_screen",
      "deinitialise_3d_visual",
      "deinitialise_cockpits",
      "deinitialise_pnvs",
      "deinitialise_gunners_optics",
      "deinitialise_instrument_lights",
      "deinitialise_view_mode",
      "deinitialise_war_model",
      "pop_keyboard",
      "initialise_graphics_library(menu)",
      "repaint_area",
      "do_debrief",
      "redraw_map_waypoint",
      "initialise_3d_palette",
      "permit",
      "fade_in",
  };
  // Taken by counting back from the end, so the tear-down must be the very last thing traced.
  // Within it, the flight's screen and views go first, the keyboard layer is popped before the
  // menu graphics return, and the debrief runs on the menu display.
  const std::vector<std::string> tail(steps.end() - tear_down.size(), steps.end());
  EXPECT_EQ(tail, tear_down);
  // The count is above zero while the loop runs, so zero here shows that each "forbid" of the
  // flight was matched by a "permit".
  EXPECT_EQ(tasking_count, 0);
}

// Runs one flight for each menu flow and collects only the log steps. An empty list means the flow
// must leave the pilot log untouched; the campaign must write two entries, in the given order.
TEST_F(GameThread, OnlyMissionFlowsAreLoggedAndACampaignTwice) {
  struct Case {
    int32_t flow;
    std::vector<std::string> logged;
  };
  const Case cases[] = {
      {GAME_FLOW_NONE, {"add_log_mission"}},
      {GAME_FLOW_QUICK_START, {}},
      {GAME_FLOW_TRAINING, {"add_log_mission"}},
      {GAME_FLOW_SINGLE_MISSIONS, {"add_log_mission"}},
      {GAME_FLOW_CAMPAIGN, {"add_log_mission(campaign)", "add_log_current_campaign_mission"}},
      {GAME_FLOW_NETWORK_DEATHMATCH, {}},
      {GAME_FLOW_CAPTURE_THE_FLAG, {}},
      {GAME_FLOW_VERSUS_ZARNOK, {"add_log_mission"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flow);
    script = Script{};
    start_script();
    set_game_flow(c.flow);
    game_thread();
    std::vector<std::string> logged;
    for (const std::string& step : traced()) {
      // rfind with position 0 can match only at the start, so this is a prefix test. It accepts
      // "add_log_mission(campaign)" and "add_log_current_campaign_mission" as well as the plain
      // "add_log_mission".
      if (step.rfind("add_log", 0) == 0) logged.push_back(step);
    }
    EXPECT_EQ(logged, c.logged);
  }
}

// Table of endings: each row gives the state a flight ends in and the exact steps that lead back
// to its menu. Flow, quick start flags and the first-run mark are set before the thread starts,
// while mode, connection and die reason are injected during the flight.
TEST_F(GameThread, EachEndingRoutesBackToItsScreen) {
  struct Case {
    const char* name;
    int32_t mode, flow, quick_start, first_run, die, connection;
    std::vector<std::string> route;
  };
  // The multiplayer debrief restores the ground (games against each other)
  // or runs the mission's debrief (games together).
  auto multi_player = [](const char* debrief) {
    return std::vector<std::string>{"initialise_server_data", "set_sort_connections", "restore_music",
                                    "do_multi_player_debrief", debrief, "initialise_multi_player_data"};
  };
  // Joins three step lists in order. An empty middle makes it a plain concatenation of two, as in
  // the cable row, where "do_preamble" is followed by the relayout steps.
  auto with = [](std::vector<std::string> head, const std::vector<std::string>& middle,
                 std::vector<std::string> tail) {
    head.insert(head.end(), middle.begin(), middle.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const std::vector<std::string> relayout = {"set_object_interaction", "retree", "repaint_area"};
  const Case cases[] = {
      {"single mission", 0, GAME_FLOW_SINGLE_MISSIONS, 0, 0, 1, 0, {"do_debrief"}},
      {"arcade quick start", 0, GAME_FLOW_QUICK_START, QUICK_START_ARCADE, 0, 1, 0,
       {"restore_music", "debrief_restore_ground_objects", "record_quick_start_score",
        "do_top_ten", "pop_screen_dark", "push_screen_dark(top_ten_screen)"}},
      {"invulnerable quick start", 0, GAME_FLOW_QUICK_START, QUICK_START_INVULNERABLE, 0, 1, 0,
       {"restore_music", "debrief_restore_ground_objects"}},
      {"first-run flight", 0, GAME_FLOW_QUICK_START, QUICK_START_INVULNERABLE, 1, 1, 0,
       {"restore_music", "debrief_restore_ground_objects", "pop_screen_dark"}},
      {"network single", 0, GAME_FLOW_NETWORK_DEATHMATCH, 0, 0, 1, CONNECTION_NETWORK,
       {"restore_music", "debrief_restore_ground_objects"}},
      {"deathmatch", 4, GAME_FLOW_NETWORK_DEATHMATCH, 0, 0, 1, CONNECTION_NETWORK,
       with({"set_network_buttons"}, multi_player("debrief_restore_ground_objects"), relayout)},
      {"network co-operative", 2, GAME_FLOW_SINGLE_MISSIONS, 0, 0, 1, CONNECTION_NETWORK,
       with({"initialise_modem_message_box", "notify_network_channel"}, multi_player("do_debrief"), relayout)},
      {"combat on a cable", 1, GAME_FLOW_NETWORK_DEATHMATCH, 0, 0, 1, CONNECTION_SERIAL,
       with({}, multi_player("debrief_restore_ground_objects"), with({"do_preamble"}, {}, relayout))},
      {"link failed", 3, GAME_FLOW_SINGLE_MISSIONS, 0, 0, 6, CONNECTION_MODEM,
       with({}, multi_player("do_debrief"), with({"push_screen(modem_screen)"}, {}, relayout))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    script = Script{};
    start_script();
    set_game_flow(c.flow);
    quick_start_flags_required = c.quick_start;
    first_run_flight_pending = c.first_run;
    // The link set-up decides the kind of game; the flight ends for the reason.
    script.at_step = [&c](const std::string& step) {
      if (step == "general_initialise_connection") {
        game_mode = c.mode;
        connection_mode = c.connection;
      }
    };
    // Writes the reason straight into die_flag, past the filtering in set_die_flag(), and repeats
    // it at every frame's end so that it still stands when the loop is left.
    script.at_frame_end = [&c](int32_t) { die_flag = c.die; };
    game_thread();
    std::vector<std::string> route = between("initialise_graphics_library(menu)",
                                             "redraw_map_waypoint");
    ASSERT_GE(route.size(), 3u);
    // Cuts off the two steps common to every ending, the menu graphics and the first
    // "repaint_area", and the closing "redraw_map_waypoint". For a single mission, four traced
    // steps shrink to just "do_debrief". The size check above keeps these offsets inside the
    // vector.
    route = std::vector<std::string>(route.begin() + 2, route.end() - 1);
    EXPECT_EQ(route, c.route);
    // Holds for every row, but only the first-run row starts at 1: there it shows that the mark is
    // used up by one flight.
    EXPECT_EQ(first_run_flight_pending, 0);
  }
}

TEST_F(GameThread, AnUnknownGameModeCannotBeDebriefed) {
  // The threadsafe style runs the test binary afresh for the child process instead of continuing
  // from a bare fork, which matters when the program uses threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        script.at_step = [](const std::string& step) {
          // The mode is spoiled only in the tear-down, after the loop has finished. Set any
          // earlier, the loop itself would reject mode 7 and exit with code 255, and the debrief's
          // own check with code 10 would not be reached.
          if (step == "deinitialise_3d_visual") game_mode = 7;
        };
        game_thread();
      },
      ::testing::ExitedWithCode(10), "Can't debrief an unknown game mode");
}

// Each option starts at a value that differs from what the hook writes, so a missing restore
// shows. forces_type starts at 2 while the preference says 4: ending at 4 proves that it is
// reloaded from the preference and not from a saved copy.
TEST_F(GameThread, TheOptionsALinkGameChangesLastOnlyForItsFlight) {
  set_preferences_int("Forces Type", 4);
  invulnerable = 1;
  infinite_weapons = 0;
  infinite_fuel = 1;
  forces_type = 2;
  script.at_step = [](const std::string& step) {
    if (step != "general_initialise_connection") return;
    invulnerable = 0;
    infinite_weapons = 1;
    infinite_fuel = 0;
    forces_type = 9;
  };
  game_thread();
  EXPECT_EQ(invulnerable, 1);
  EXPECT_EQ(infinite_weapons, 0);
  EXPECT_EQ(infinite_fuel, 1);
  EXPECT_EQ(forces_type, 4);  // back to the preference
  // A preference that names no table row leaves the level alone.
  set_preferences_int("Forces Type", 40);
  // The hook must go before the second flight, or it would set forces_type to 9 again. With it
  // gone, the 4 left by the first flight has to survive the preference of 40.
  script.at_step = nullptr;
  game_thread();
  EXPECT_EQ(forces_type, 4);
}

TEST_F(GameThread, ATakeOffRunsTheWholeFlightOnItsOwnThreadEvenWhenTheFadeYields) {
  create_system_thread();
  invulnerable = 1;
  bool flying_alone = false;
  script.at_step = [&flying_alone](const std::string& step) {
    if (step == "game_loop") flying_alone = tasking_count > 0;
    if (step == "general_initialise_connection") invulnerable = 0;
    if (step == "fade_in") yield();  // the toolkit's fade gives others their turn
  };
  ASSERT_NE(do_takeoff(), 0u);
  // The test's thread gives up its turn until the flight's thread is done. The turn == 0 part
  // forces one yield even if the new thread does not count as running yet, and the limit of 1000
  // turns makes a stuck flight fail instead of hanging.
  for (int turn = 0; turn < 1000 && (game_thread_running() || turn == 0); ++turn) yield();
  EXPECT_FALSE(game_thread_running());
  EXPECT_TRUE(flying_alone);
  EXPECT_EQ(invulnerable, 1);  // the thread got as far as its last steps
  EXPECT_EQ(game_thread_active, 0);
  EXPECT_EQ(tasking_count, 0);
}

int exit_key_presses = 0;
// Counts the presses that get through and returns the new count, which is non-zero, so a delivered
// key can be told from one that found no handler.
int note_exit_key(KeyCode, KeyBinding*) { return ++exit_key_presses; }

TEST_F(GameThread, TheMenusKeysRestDuringTheFlightAndWakeAfterIt) {
  register_key(KEY_ALT_BIT | KEY_X, note_exit_key);
  // Starts at -1, a value the test does not accept, so a flight that ran no frame at all cannot
  // pass for one in which the key was ignored.
  int handled_in_flight = -1;
  script.at_frame_end = [&handled_in_flight](int32_t) {
    handled_in_flight = dispatch_key(KEY_ALT_BIT | KEY_X);
  };
  game_thread();
  EXPECT_EQ(handled_in_flight, 0);
  EXPECT_EQ(exit_key_presses, 0);
  EXPECT_EQ(dispatch_key(KEY_ALT_BIT | KEY_X), 1);
  EXPECT_EQ(exit_key_presses, 1);
  // And the flight's own keys are gone with its layer.
  EXPECT_EQ(dispatch_key(KEY_CTRL_BIT | KEY_Q), 0);
}

// Calls do_dataxchg() on a two-point route, then a one-point route, then no task. The player
// starts at the first waypoint, faces the second and has the second as current target; with no
// second point the heading is 0 and the first stays current.
TEST_F(GameThread, TheStartComesFromThePlayersRoute) {
  Waypoint first{}, second{};
  first.x = 1000, first.y = 2000, first.z = 300;
  second.x = 1000 + 5000, second.y = 2000;
  first.next = &second;
  Drone drone{};
  drone.first_waypoint = &first;
  Task task{};
  task.first_drone = &drone;
  user_drone = &drone;
  set_user_task(&task);
  do_dataxchg();
  EXPECT_EQ(start_x, 1000);
  EXPECT_EQ(start_y, 2000);
  EXPECT_EQ(start_z, 300);
  // The second point lies 5000 along x and 0 along y, a quarter turn from +y. A full turn is 2^32,
  // so a quarter is 0x40000000.
  EXPECT_EQ(start_heading, 0x40000000u);  // east: from +y toward +x
  EXPECT_EQ(get_current_waypoint(), &second);

  first.next = nullptr;
  start_heading = 123;
  do_dataxchg();
  EXPECT_EQ(start_heading, 0u);
  EXPECT_EQ(get_current_waypoint(), &first);

  set_user_task(nullptr);  // no task: nothing to start from
  // 77 is a marker: without a task the start values must be left as they are, while the current
  // waypoint is cleared.
  start_x = 77;
  do_dataxchg();
  EXPECT_EQ(start_x, 77);
  EXPECT_EQ(get_current_waypoint(), nullptr);
  // The drone lives on this test's stack, so the global pointer to it must be cleared before the
  // function returns.
  user_drone = nullptr;
}

// A linked game's player flies the task's helicopter of his number, and
// starts from its route, not on top of the first player's.
TEST_F(GameThread, EachLinkedPlayerStartsFromTheRouteOfHisOwnNumber) {
  Waypoint first[3]{};
  Drone drones[3]{};
  // Chains three helicopters numbered 0 to 2, whose routes start at x = 1000, 2000 and 3000. With
  // connection number 2, a mode that gives each player his own machine yields 3000, and one that
  // uses the first machine yields 1000.
  for (int32_t k = 0; k < 3; ++k) {
    first[k].x = 1000 * (k + 1);
    drones[k].number = k;
    drones[k].first_waypoint = &first[k];
    if (k > 0) drones[k - 1].next = &drones[k];
  }
  Task task{};
  task.first_drone = &drones[0];
  set_user_task(&task);
  struct Case {
    int32_t mode;
    int32_t start_x;
  };
  const Case cases[] = {
      {GAME_MODE_DEATHMATCH, 3000}, {GAME_MODE_CAPTURE_THE_FLAG, 3000}, {GAME_MODE_COMBAT, 3000},
      {GAME_MODE_COOPERATIVE, 3000}, {GAME_MODE_PILOT_GUNNER, 1000},  // one helicopter for both seats
      {GAME_MODE_SINGLE, 1000},
  };
  my_connection_number = 2;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    game_mode = c.mode;
    do_dataxchg();
    EXPECT_EQ(start_x, c.start_x);
  }
  my_connection_number = 0;
  game_mode = GAME_MODE_SINGLE;
  set_user_task(nullptr);
}

// The pause's own fader: any but the one the views keep for the crash.
const Fader* pause_fader() {
  // Walks the linked list of active faders and returns the first that is not the crash fader, or
  // null when the pause has none, which is what the test expects once the pause is over.
  for (const Fader* f = fader_list; f; f = f->next)
    if (f != views.crash_fader) return f;
  return nullptr;
}

// Samples the fader at each vertical retrace. The key wait in the middle is answered by a release,
// which must not end the pause, and then by a real press.
TEST_F(GameThread, ThePauseDimsTheScreenToHalfAndBackAndLosesNoGameTime) {
  register_pause_keys();
  std::vector<int32_t> levels;
  script.at_step = [&levels](const std::string& step) {
    if (step == "wait_for_vertical_retrace") levels.push_back(pause_fader() ? pause_fader()->level : -1);
    if (step == "wait_for_key_press") {
      post_key(KEY_P | KEY_RELEASE);
      post_key(KEY_P);
      advance_virtual_ticks(300);
    }
  };
  // Reads the tick counter once to set its starting point, so that the reading after the pause
  // covers only what happened in between.
  get_delta_ticks();
  dispatch_key(KEY_P);
  std::vector<int32_t> expected;
  // The dimming climbs from 0 to 50 hundredths of 0x7FFFFFFF, ending at 1073741823, and the way
  // back starts at 49, so the half level appears once: 51 + 50 = 101 samples. The 64-bit index is
  // needed because 50 * 0x7FFFFFFF does not fit in 32 bits.
  for (int64_t i = 0; i <= 50; ++i) expected.push_back(static_cast<int32_t>(i * 0x7FFFFFFF / 100));
  for (int64_t n = 49; n >= 0; --n) expected.push_back(static_cast<int32_t>(n * 0x7FFFFFFF / 100));
  EXPECT_EQ(levels, expected);
  EXPECT_EQ(pause_fader(), nullptr);
  EXPECT_EQ(get_delta_ticks(), 1);  // the paused time was dropped
}

TEST_F(GameThread, OutsideSinglePlayerThePauseKeyOnlyFreezesWithTheCheat) {
  register_pause_keys();
  game_mode = GAME_MODE_COOPERATIVE;
  dispatch_key(KEY_P);
  EXPECT_EQ(count_traced("wait_for_key_press"), 0);
  EXPECT_EQ(game_paused, 0);
  pause_cheat = 1;
  // With the cheat, P merely toggles game_paused, in single player (mode 0) too, and never enters
  // the waiting pause. The second press returns the flag to 0, so each mode starts unfrozen.
  for (int32_t mode : {0, 1, 3, 6}) {
    game_mode = mode;
    dispatch_key(KEY_P);
    EXPECT_EQ(game_paused, 1);
    dispatch_key(KEY_P);
    EXPECT_EQ(game_paused, 0);
  }
  EXPECT_EQ(count_traced("wait_for_key_press"), 0);
}

}  // namespace
}  // namespace vrel
