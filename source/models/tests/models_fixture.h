// A player's helicopter on a blank stage: the drone with its instance, the
// nine sub-instances (doors 1-4, undercarriage 5 and 8) and a waypoint due
// north, every stand-in answer at its start and the tables computed. Sound
// stays off unless a test switches it on.
#pragma once
#include <gtest/gtest.h>

#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "source/models/arcade_model.h"
#include "source/models/flight_model.h"
#include "source/models/models_avionics_least.h"
#include "source/models/models_flight_controls_least.h"
#include "source/models/models_front_end_least.h"
#include "source/models/models_game_loop_least.h"
#include "source/models/models_stage_least.h"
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
    reset_models_least_stage();
    reset_flight_model_front_end();
    drone = Drone{};
    drone.instance.world_position = &drone.vp;
    drone.instance.sub_instances = sub_pointers;
    drone.instance.sub_instance_count = SUB_INSTANCES;
    for (int i = 0; i < SUB_INSTANCES; ++i) {
      sub[i] = Object3dInstance{};
      sub_vp[i] = Viewpoint{};
      sub[i].relative_position = &sub_vp[i];
      sub_pointers[i] = &sub[i];
    }
    waypoint = Waypoint{0, 1000000, 50000000, 0, nullptr};
    drone.first_waypoint = drone.current_waypoint = &waypoint;
    place(1000000, 1000000, 100000);
    mat_identity_3x3(drone.vp.attitude);
    user_drone = &drone;
    model_3d = &drone.instance;
    model_vp = &drone.vp;
    model_id = FLIGHT_MODEL_ARCADE;
    rotor_rotation_reversal = 1.0;
    wind_strength = 0;
    wind_direction = 0;
  }

  void TearDown() override {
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
    drone.vp.x = x;
    drone.vp.y = y;
    drone.vp.z = z;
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

  bool has_message(const std::string& text) const {
    for (const auto& m : models_least_stage.messages) {
      if (m.text == text) return true;
    }
    return false;
  }

  Drone drone{};
  Object3dInstance sub[SUB_INSTANCES]{};
  Viewpoint sub_vp[SUB_INSTANCES]{};
  Object3dInstance* sub_pointers[SUB_INSTANCES]{};
  Waypoint waypoint{};

 private:
  static SoundBuffer* rotor_loop_buffer() {
    const int32_t channel = sound_effects.rotor_channel;
    if (sample_on(channel) != EFFECT_ROTOR) return nullptr;
    SoundChannelLock lock;
    return channel_info[channel].buffer;
  }

  bool sound_on_ = false;
};

}  // namespace vrel::models_test
