// Running a flight's loop headless: the virtual clock advanced per frame by a
// script through the loop's frame hooks, and the neighbours' calls recorded
// through the trace.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "library/maths/trig_tables.h"
#include "library/3dvisual/sky.h"
#include "library/3dvisual/tests/object_image_test_support.h"
#include "library/config/preferences.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/graphics/tests/display_test_support.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "library/os/timer.h"
#include "library/system/input.h"
#include "library/system/threads.h"
#include "library/install/install_lib.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/views.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/player_drone.h"
#include "source/game_thread.h"
#include "source/models/flight_model.h"
#include "source/weapons/damage.h"
#include "source/zknet/serial_link.h"

namespace vrel::flight_test {

struct SubStep {
  double frame_time;
  int32_t delta_time;
};

// What the frames do and what was seen.
struct Script {
  std::vector<int32_t> frame_steps = {10};  // clock steps per frame; the last repeats
  int32_t frames_to_run = 1;                // running frames before the loop is ended
  std::function<void(int32_t frame)> at_frame_end;  // after the frame was presented
  std::function<void(const std::string& name)> at_step;  // every traced name
  int32_t frames_started = 0;
  int32_t frames_ended = 0;
  std::vector<SubStep> flight_model_steps;
  std::vector<int32_t> clock_at_drones;
};

inline Script script;

inline void script_frame_started() {
  const size_t i = std::min<size_t>(script.frames_started, script.frame_steps.size() - 1);
  advance_virtual_ticks(script.frame_steps[i] / 2);
  ++script.frames_started;
}

inline void script_frame_drawn() {
  ++script.frames_ended;
  if (script.at_frame_end) script.at_frame_end(script.frames_ended);
  if (script.frames_ended >= script.frames_to_run) game_loop_active = 0;
}

inline void follow_script(const char* name) {
  const std::string step = name;
  if (step == "update_flight_model") {
    script.flight_model_steps.push_back({frame_time, delta_time});
  } else if (step == "update_drones") {
    script.clock_at_drones.push_back(game_clock_time);
  }
  if (script.at_step) script.at_step(step);
}

// A display under the dummy driver in the flight's mode, and the work screen.
inline void start_flight_display() {
  if (work_screen) return;
  ASSERT_TRUE(test_support::start_test_display());
  ASSERT_EQ(set_video_mode(1), 1);
  work_screen = create_screen(WORK_SCREEN_WIDTH, WORK_SCREEN_HEIGHT);
  set_active_screen(work_screen);
}

// The kind of game and the flight's flags as a fresh program has them.
inline void reset_flight_state() {
  game_mode = GAME_MODE_SINGLE;
  connection_mode = CONNECTION_NONE;
  rank_mode = RANK_LEADER;
  control_mode = CONTROL_BOTH;
  serial_link_connected = 0;
  invulnerable = 0;
  no_crashes = 0;
  pause_cheat = 0;
  game_paused = 0;
  following_mate = 0;
  initialise_die_flag();
  discard_events();
}

// The sky dome, a new drone's first object and the player's helicopter.
inline void install_flight_objects() {
  test::install_images(test::object_image({test::TestObject{DEFAULT_DRONE_OBJECT}, test::TestObject{SKY_OBJECT},
                                           test::TestObject{VREL_HELICOPTER_OBJECT}},
                                          VREL_HELICOPTER_OBJECT + 1),
                       test::texture_image(1));
}

// The mission's player's task: one allied helicopter drone.
inline void give_the_flight_a_helicopter() {
  initialise_drone_headers();  // its class, as the program's start-up gives it
  destroy_all_tasks();
  Task* task = create_task();
  set_task_side(task, SIDE_ALLIED);
  set_user_task(task);
  set_drone_object_number(create_drone(task), VREL_HELICOPTER_OBJECT);
}

// Starts recording and following the script; the loop is active.
inline void start_script() {
  start_flight_display();
  reset_flight_state();
  // The helicopter the flight set-up would have built.
  install_flight_objects();
  give_the_flight_a_helicopter();
  setup_vrel_drone();
  initialise_flight_model();
  initialise_view_mode();
  set_view_mode(home_view_mode);
  set_timer_virtual(true);
  set_startup_tracing(true);
  set_startup_trace_hook(follow_script);
  set_game_loop_frame_hooks({script_frame_started, script_frame_drawn});
  game_loop_active = 1;
}

// Stops following: the trace and the frame hooks are the program's again.
inline void stop_script() {
  set_startup_trace_hook(nullptr);
  set_startup_tracing(false);
  set_game_loop_frame_hooks({});
}

// The cockpits as blank glass: their palette, both panoramic pictures and
// every instrument picture at its size.
inline void write_blank_cockpit_files(const test_support::TemporaryTree& tree) {
  test_support::make_directories(tree.in_cwd("COCKPITS"));
  test_support::write_bytes(tree.in_cwd(COCKPIT_PALETTE_FILE),
                            std::vector<uint8_t>(3 * COCKPIT_COLOURS, 0));
  const std::vector<uint8_t> glass(PANORAMIC_WIDTH * PANORAMIC_HEIGHT, 0);
  const PictureImage image{glass.data(), PANORAMIC_WIDTH, PANORAMIC_HEIGHT, PANORAMIC_WIDTH,
                           nullptr, 1, 0};
  for (const char* name : {"COCKPITS/PILOT.LBM", "COCKPITS/GUNNER.LBM"})
    test_support::write_bytes(tree.in_cwd(name), encode_picture(image));
  for (const InstrumentPicture& p : instrument_pictures) {
    test_support::write_bytes(tree.in_cwd(std::string("COCKPITS/") + p.name),
                              std::vector<uint8_t>(p.width * p.height * p.count, 0));
  }
}

// What a flight's set-up reads, over the flat test theatre "VURAV.WZ": the
// title picture, the preferences file, the 3D palette, blank cockpits and an
// object library of the sky dome and the helicopter.
inline void write_flight_files(const test_support::TemporaryTree& tree) {
  std::vector<uint8_t> pixels(WORK_SCREEN_WIDTH * WORK_SCREEN_HEIGHT, 7);
  std::vector<uint8_t> palette(PICTURE_PALETTE_BYTES, 40);
  const PictureImage image{pixels.data(), WORK_SCREEN_WIDTH, WORK_SCREEN_HEIGHT,
                           WORK_SCREEN_WIDTH, palette.data(), 1, 0};
  test_support::make_directories(tree.in_cwd("menuscrn"));
  test_support::write_bytes(tree.in_cwd("menuscrn/title2.lbm"), encode_picture(image));
  set_preferences_filename("prefs.cfg");
  test_support::write_test_theatre(tree.cwd(), "VURAV.WZ");
  test_support::write_test_3d_palette(tree.cwd());
  write_blank_cockpit_files(tree);
  install_flight_objects();
  game_visual_init.load_flags = 0;
  // The program's start-up makes these before any flight; the cockpit's
  // horizons and the helmet sight draw with them.
  compute_trig_tables();
}

// Whether the take-off's thread still flies.
inline bool game_thread_running() {
  for (const ThreadRecord& t : thread) {
    if (t.id && std::string(t.name) == GAME_THREAD_NAME) return true;
  }
  return false;
}

inline std::vector<std::string> traced() {
  const auto& steps = get_startup_trace();
  return {steps.begin(), steps.end()};
}

inline int count_traced(const std::string& name) {
  int n = 0;
  for (const char* step : get_startup_trace()) n += name == step;
  return n;
}

inline void post_key(KeyCode key) {
  InputEvent event{EVENT_KEY, key, 0, 0, 0};
  post_event(&event);
}

}  // namespace vrel::flight_test
