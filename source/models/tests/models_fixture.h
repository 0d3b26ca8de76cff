// A player's helicopter on a blank stage: the drone with its instance, the
// nine sub-instances (doors 1-4, undercarriage 5 and 8) and a waypoint due
// north, every stand-in answer at its start and the tables computed.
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

namespace vrel::models_test {

class HelicopterFixture : public ::testing::Test {
 protected:
  static constexpr int SUB_INSTANCES = 9;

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
};

}  // namespace vrel::models_test
