// A player's helicopter over a small flat theatre: the drone with its
// instance, the nine sub-instances (doors 1-4, undercarriage 5 and 8) and a
// waypoint due north, the shared flight state as a fresh flight has it, the
// neighbours' calls traced and the tables computed. Sound stays off unless a
// test switches it on.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "library/3dvisual/features.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/tests/object_image_test_support.h"
#include "library/install/install_lib.h"
#include "library/maths/matrix.h"
#include "library/testkit/test_theatre.h"
#include "library/maths/trig_tables.h"
#include "source/models/arcade_model.h"
#include "source/models/flight_model.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/comms_panel.h"
#include "source/avionics/views.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/player_drone.h"
#include "source/weapons/damage.h"
#include "source/weapons/player_weapons.h"
#include "source/flight_controls.h"
#include "source/menus/flight_record.h"
#include "source/menus/game_flow.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/pilot_log.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/drone/soldiers.h"
#include "source/zknet/two_player_packets.h"
#include "source/sound/tests/effects_test_support.h"

namespace vrel::models_test {

class HelicopterFixture : public test_support::SoundGameTest {
 protected:
  static constexpr int SUB_INSTANCES = 9;
  // Short samples: a one-shot effect is over within PLAY_OUT_FRAMES.
  static constexpr std::size_t SAMPLE_BYTES = 400;
  static constexpr int32_t PLAY_OUT_FRAMES = 2000;

  void SetUp() override {
    static const bool tables = (compute_trig_tables(), true);
    (void)tables;
    reset_flight_state();
    reset_flight_model_front_end();
    // The arcade model keeps some of its state from flight to flight: a
    // test's first flight is a fresh program's.
    arcade = ArcadeModelState{};
    // Placing the helicopter lists its instance; a list left by an earlier
    // test would point into a dead fixture.
    initialise_mobile_object_map();
    // Re-arming builds the helicopter anew from its object.
    test::install_images(test::object_image({test::TestObject{VREL_HELICOPTER_OBJECT}}, VREL_HELICOPTER_OBJECT + 1),
                         test::texture_image(1));
    set_ground_feet(0);
    drone = Drone{};
    instance.world = &drone.viewpoint;
    instance.sub_instances = sub_pointers;
    instance.sub_instance_count = SUB_INSTANCES;
    for (int i = 0; i < SUB_INSTANCES; ++i) {
      sub[i] = Object3dInstance{};
      sub_vp[i] = Viewpoint{};
      sub[i].relative = &sub_vp[i];
      sub[i].world = &sub_world[i];
      sub_pointers[i] = &sub[i];
    }
    waypoint = Waypoint{};
    waypoint.x = 1000000;
    waypoint.y = 50000000;
    drone.first_waypoint = drone.current_waypoint = &waypoint;
    place(1000000, 1000000, 100000);
    mat_identity_3x3(drone.viewpoint.matrix);
    user_drone = &drone;
    model_3d = &instance;
    model_vp = &drone.viewpoint;
    model_id = FLIGHT_MODEL_ARCADE;
    rotor_rotation_reversal = 1.0;
    wind_strength = 0;
    wind_direction = 0;
  }

  void TearDown() override {
    set_startup_tracing(false);
    release_test_theatre();
    user_drone = nullptr;
    model_3d = nullptr;
    model_vp = nullptr;
    if (sound_on_) {
      deinitialise_sound_data();
      test_support::SoundGameTest::TearDown();
      sound_on_ = false;
    }
  }

  // Sound on the test's mixer, with samples for the rows the models play:
  // the rotor loop, the door sounds and the warning tone.
  void switch_sound_on() {
    if (sound_on_) return;
    test_support::SoundGameTest::SetUp();
    sound_on_ = true;
    for (int32_t row : {EFFECT_ROTOR, EFFECT_CARGO_DOORS_OPEN, EFFECT_CARGO_DOORS_CLOSE, EFFECT_WARNING})
      write_row(row, test_support::Bytes(SAMPLE_BYTES, 0x90));
    initialise_sound_data();
  }
  void play_out() { mix(PLAY_OUT_FRAMES); }

  // Where the rotor loop is in its sample (0 when it has just started), and
  // its rate; -1 without a loop.
  static int32_t rotor_loop_position() {
    SoundBuffer* buffer = rotor_loop_buffer();
    return buffer ? sample_position(buffer) : -1;
  }
  static int32_t rotor_loop_rate() {
    SoundBuffer* buffer = rotor_loop_buffer();
    return buffer ? audio_buffer_rate(buffer) : -1;
  }

  void place(int32_t x, int32_t y, int32_t z) {
    drone.viewpoint.x = x;
    drone.viewpoint.y = y;
    drone.viewpoint.z = z;
  }

  // The whole theatre's ground at this height (world z = feet x 256).
  void set_ground_feet(uint16_t feet) {
    std::vector<uint8_t> grid = test_support::make_test_grid();
    for (int i = 0; i < test_support::TEST_GRID_POSTS; ++i)
      for (int j = 0; j < test_support::TEST_GRID_POSTS; ++j) test_support::set_test_post(grid, i, j, feet);
    test_support::write_test_theatre(tree.cwd(), "TEST.WZ", grid);
    visual_initialisation = &theatre_;
    initialise_terrain();
  }

  // The game's extra ground-object lists of the theatre (64 x 64, x sector
  // first), as the visual initialisation hands them to the engine.
  void set_extra_ground_objects(int16_t* const* lists) { theatre_.extra_ground_objects = lists; }

  // The surface under the helicopter's sector (0, 0): one face over all of it.
  void set_surface(SurfaceType surface) {
    static const uint8_t vertices[] = {4, 0, 0, 128, 128, 0, 128, 144, 0, 144, 144, 0, 144, 128};
    surface_faces_ = {1, 0, 2, static_cast<uint8_t>(surface), 4, 0, 0, 1, 2, 3};
    surface_record_ = {vertices, surface_faces_.data(), nullptr};
    feature_layer_1[0][0] = &surface_record_;
  }

  // The shared state as a fresh flight has it.
  static void reset_flight_state() {
    frame_time = 0.0;
    delta_time = 0;
    game_clock_time = 0;
    game_mode = GAME_MODE_SINGLE;
    connection_mode = CONNECTION_NONE;
    control_mode = CONTROL_BOTH;
    die_flag = collision_object = no_crashes = prompt_for_game_quit = 0;
    game_loop_active = 1;
    start_fuel = 2130;
    vrel_faults = 0;
    invulnerable = 0;
    view_mode = VIEW_PILOT;
    inner_pod_cannon_flag = 0;
    cannon_pod_object = cannon_pod_object_2 = nullptr;
    global_debug_cheat_flag = model_cheats_enabled = 0;
    control_input_type = CONTROL_INPUT_KEYBOARD;
    control_has_abs_throttle = 0;
    clear_control_inputs();
    destroy_all_tasks();
    set_game_flow(GAME_FLOW_NONE);
    two_player_key_count = 0;
    set_number_of_passengers(0);
    initialise_comms_panel();
    clear_debrief_record();
    set_startup_tracing(true);
  }

  // The neighbours' calls traced since the last look, by name.
  static int traced(const char* name) {
    const auto& trace = get_startup_trace();
    return static_cast<int>(std::count_if(trace.begin(), trace.end(),
                                          [&](const char* step) { return std::strcmp(step, name) == 0; }));
  }
  // The events told to the helicopter's notify list, in order.
  static std::vector<int32_t> notify_events() {
    std::vector<int32_t> events;
    for (const char* step : get_startup_trace()) {
      int32_t event = 0;
      if (std::sscanf(step, "notify_drone_list(%d)", &event) == 1) events.push_back(event);
    }
    return events;
  }
  static void clear_trace() { set_startup_tracing(true); }
  static std::vector<int32_t> landing_grades() {
    return get_debrief_landing_grades();
  }

  // Runs the front end's update n times at frame time f.
  void run_steps(int n, double f) {
    frame_time = f;
    delta_time = static_cast<int32_t>(f * 2147483647.0);
    for (int i = 0; i < n; ++i) {
      update_flight_model();
      game_clock_time += static_cast<int32_t>(f * 200.0 + 0.5);
    }
  }

  // A message of the comms panel still showing or waiting.
  static const CommsMessage* find_message(const std::string& text) {
    for (const CommsMessage& m : comms.comms_panel) {
      if (m.time_left <= 0 && !m.changing) continue;
      const char* shown = m.changing ? m.changing_text : m.text;
      if (shown && text == shown) return &m;
    }
    return nullptr;
  }
  static bool has_message(const std::string& text) { return find_message(text) != nullptr; }
  // How often the text was posted: nothing counts the panel down here.
  static int count_messages(const std::string& text) {
    int count = 0;
    for (const CommsMessage& m : comms.comms_panel) count += m.time_left > 0 && text == m.text;
    return count;
  }
  static int messages_in_use() {
    int used = 0;
    for (const CommsMessage& m : comms.comms_panel) used += m.time_left > 0 || m.changing;
    return used;
  }

  Drone drone{};
  Object3dInstance& instance = drone.instance;
  Object3dInstance sub[SUB_INSTANCES]{};
  Viewpoint sub_vp[SUB_INSTANCES]{};
  Viewpoint sub_world[SUB_INSTANCES]{};
  Object3dInstance* sub_pointers[SUB_INSTANCES]{};
  Waypoint waypoint{};

 private:
  static void release_test_theatre() {
    visual_initialisation = nullptr;
    feature_layer_1[0][0] = nullptr;
  }
  std::vector<uint8_t> surface_faces_;
  FeatureRecord surface_record_{};
  VisualInitialisation theatre_{0, "3DDATA\\", "TEST.WZ\\", nullptr};
  static SoundBuffer* rotor_loop_buffer() {
    const int32_t channel = sound_effects.rotor_channel;
    if (sample_on(channel) != EFFECT_ROTOR) return nullptr;
    SoundChannelLock lock;
    return channel_info[channel].buffer;
  }

  bool sound_on_ = false;
};

}  // namespace vrel::models_test
