// The scripted pilot flies a whole short circuit through the real game loop
// in each flight model, over flat ground: every phase in its order within a
// minute, a soft landing, no crash, and the helicopter at rest at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "library/3dvisual/sky.h"
#include "library/3dvisual/tests/object_image_test_support.h"
#include "library/3dvisual/terrain.h"
#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/graphics/picture.h"
#include "library/maths/trig_tables.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "source/drone/drone_tasks.h"
#include "source/game_state.h"
#include "source/game_thread.h"
#include "source/menus/flight_record.h"
#include "source/models/flight_model.h"
#include "source/models/flight_units.h"
#include "source/tests/flight_test_support.h"
#include "source/tests/scripted_pilot.h"
#include "source/weapons/damage.h"

namespace vrel {
namespace {

using namespace flight_test;

constexpr int32_t FRAMES_A_MINUTE_AT_TEN_STEPS = 1200;

class ScriptedFlight : public ::testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    install_debug_log();
    compute_trig_tables();  // the instruments read their angles from the tables
    model_id = GetParam();
    script = Script{};
    start_script();
    std::vector<uint8_t> pixels(WORK_SCREEN_WIDTH * WORK_SCREEN_HEIGHT, 7);
    std::vector<uint8_t> palette(PICTURE_PALETTE_BYTES, 40);
    const PictureImage image{pixels.data(), WORK_SCREEN_WIDTH, WORK_SCREEN_HEIGHT,
                             WORK_SCREEN_WIDTH, palette.data(), 1, 0};
    test_support::make_directories(tree.in_cwd("menuscrn"));
    test_support::write_bytes(tree.in_cwd("menuscrn/title2.lbm"), encode_picture(image));
    set_preferences_filename("prefs.cfg");
    test_support::write_test_theatre(tree.cwd(), "VURAV.WZ");
    test_support::write_test_3d_palette(tree.cwd());
    test::install_images(test::object_image({test::TestObject{SKY_OBJECT}}, SKY_OBJECT + 1),
                         test::texture_image(1));
    game_visual_init.load_flags = 0;
    // On the flat ground, nose north, the route's end far ahead so that no
    // landing on the way asks to end the mission.
    start_x = start_y = 1 << 27;
    start_z = 0;
    start_heading = start_pitch = start_roll = 0;
    route_end = {0, start_x, start_y + 4000000, 0, nullptr};
    route_start = {0, start_x, start_y, 0, &route_end};
    script.at_step = [this](const std::string& step) {
      if (step != "reinitialise_wingmen_drones") return;
      user_drone->first_waypoint = &route_start;
      user_drone->current_waypoint = &route_end;
    };
  }
  void TearDown() override { set_startup_trace_hook(nullptr); }

  test_support::TemporaryTree tree;
  Waypoint route_start{}, route_end{};
};

TEST_P(ScriptedFlight, FliesACircuitAndLandsSoftly) {
  ScriptedPilot pilot(model_id);
  script.frame_steps = {10};
  script.frames_to_run = FRAMES_A_MINUTE_AT_TEN_STEPS;
  const bool trace = std::getenv("VREL_PILOT_TRACE") != nullptr;
  double next_print = 0.0;
  script.at_frame_end = [&](int32_t) {
    pilot.fly(frame_time);
    if (trace && pilot.seconds() >= next_print) {
      next_print += 0.5;
      const auto& s = pilot.sight();
      std::printf("%5.1f %-9s h=%6.1f vs=%6.1f fw=%5.1f sd=%5.1f hd=%6.1f p=%5.1f r=%5.1f col=%5.1f rpm=%5.1f ld=%d die=%d\n",
                  pilot.seconds(), pilot_phase_name(pilot.phase()), s.height, s.climb, s.forward,
                  s.side, s.heading * 57.3, s.pitch * 57.3, s.roll * 57.3, model_collective,
                  model_rotor_rpm, vrel_landed, die_flag);
    }
  };
  game_thread();
  pilot.release_all();

  std::string log;
  for (const PhaseMark& mark : pilot.phases()) {
    log += std::string(pilot_phase_name(mark.phase)) + " " + std::to_string(mark.seconds) + "; ";
  }
  SCOPED_TRACE(log);
  if (trace) {
    std::printf("%s grade %d landings %d highest %.0f turned %.0f\n", log.c_str(),
                debrief_landings ? debrief_landing_grades[0] : 0, debrief_landings,
                pilot.highest(), pilot.degrees_turned());
  }
  EXPECT_EQ(die_flag, 0);
  ASSERT_EQ(pilot.phases().size(), static_cast<size_t>(PILOT_PHASES));
  for (int i = 0; i < PILOT_PHASES; ++i) {
    EXPECT_EQ(pilot.phases()[i].phase, i);
    if (i > 0) {
      EXPECT_GE(pilot.phases()[i].seconds, pilot.phases()[i - 1].seconds);
    }
  }
  EXPECT_LE(pilot.seconds_at(PILOT_AT_REST), 60.0);
  EXPECT_GE(pilot.highest(), 200.0);
  EXPECT_LE(pilot.highest(), 400.0);
  EXPECT_GE(pilot.degrees_turned(), 90.0);
  if (model_id == FLIGHT_MODEL_VECTOR) {
    EXPECT_EQ(debrief_landings, 0);  // a free flight grades no landing
  } else {
    ASSERT_EQ(debrief_landings, 1);
    EXPECT_LE(debrief_landing_grades[0], LANDING_FAIR);
    EXPECT_EQ(vrel_landed, 1);
  }
}

std::string model_name(const ::testing::TestParamInfo<int32_t>& info) {
  static const char* const names[] = {"Realistic", "Stable", "Arcade", "Vector"};
  return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(EachModel, ScriptedFlight,
                         ::testing::Values(FLIGHT_MODEL_REALISTIC, FLIGHT_MODEL_STABLE,
                                           FLIGHT_MODEL_ARCADE, FLIGHT_MODEL_VECTOR),
                         model_name);

}  // namespace
}  // namespace vrel
