// The arcade and vector models. Expected values are worked from the step's
// formulas by hand (the first steps of a hover, a climb and a banked turn);
// tolerances are 1e-9 on positions and attitudes, 1e-6 on fuel times.
#include <algorithm>
#include <cmath>

#include "source/models/flight_units.h"
#include "source/models/tests/models_fixture.h"

namespace vrel::models_test {
namespace {

class Arcade : public HelicopterFixture {
 protected:
  void SetUp() override {
    HelicopterFixture::SetUp();
    model_id = FLIGHT_MODEL_ARCADE;
  }
  void start(int32_t game_flow = 0) {
    set_game_flow(game_flow);
    initialise_flight_model();
  }
};

constexpr double F = 0.05;
constexpr int32_t FULL = 0x7fffffff;

TEST_F(Arcade, AHoverHoldsItsHeightAndBurnsTheIdleFuel) {
  start();  // 100000 units up, no inputs
  EXPECT_EQ(landing_gear_up, 1);
  EXPECT_EQ(vrel_landed, 0);
  EXPECT_DOUBLE_EQ(arcade.Wt, 14058.0 + 2130.0 + 2130.0);  // set_fuel, then + fuel (as written)
  run_steps(1, F);
  // c = 0.4 + 18318 x 5e-05; burn 0.7 c per second in the hover.
  EXPECT_NEAR(arcade.fuel, 2129.9539435, 1e-9);
  EXPECT_NEAR(projected_flight_time, 2312.327188888, 1e-6);
  EXPECT_DOUBLE_EQ(arcade.z, 100000.0);
  EXPECT_EQ(drone.viewpoint.z, 101472);
  EXPECT_EQ(model_collective, 50.0);
  EXPECT_EQ(model_engine_torque_1, 50.0);
  EXPECT_EQ(model_engine_rpm_2, 100.0);
  EXPECT_EQ(model_engine_temp_1, 800.0);
  EXPECT_EQ(model_rotor_rpm, 100.0);
  EXPECT_EQ(model_fuel, 2129);
  EXPECT_EQ(model_fuel_times_ten, 21299);
  EXPECT_EQ(model_rate_of_climb, 0);
}

TEST_F(Arcade, ASecondFlightsWeightCountsTheFuelTheFirstLeft) {
  start();
  arcade.fuel = 500.0;
  arcade.pitch = arcade.roll = 0.3;
  arcade.vertical_velocity = arcade.lateral_velocity = 900.0;
  arcade.delta_vertical_velocity = 0.5;
  arcade.overheat_message = 1;
  arcade.rotor_sound = 2;
  start();
  // Wt = 14058, set_fuel adds 2130 - 500, then + fuel.
  EXPECT_DOUBLE_EQ(arcade.Wt, 17818.0);
  EXPECT_DOUBLE_EQ(arcade.fuel, 2130.0);
  for (double v : {arcade.pitch, arcade.roll, arcade.vertical_velocity, arcade.lateral_velocity,
                   arcade.delta_vertical_velocity})
    EXPECT_EQ(v, 0.0);
  EXPECT_EQ(arcade.overheat_message, 0);
  EXPECT_EQ(arcade.rotor_sound, 1);
  EXPECT_EQ(arcade.reset_altitude, 1);
}

TEST_F(Arcade, FullCollectiveClimbsFortyFeetASecond) {
  start();
  set_arcade_model_collective(KEY_0);
  run_steps(4, F);
  EXPECT_DOUBLE_EQ(arcade.z, 100000.0 + 4 * 512.0);
  EXPECT_EQ(model_rate_of_climb, 10240);
  EXPECT_EQ(model_collective, 100.0);
  EXPECT_NEAR(arcade.fuel, 2129.815720637580, 1e-9);
  EXPECT_NEAR(projected_flight_time, 2311.513653459, 1e-6);
}

TEST_F(Arcade, ClimbIsLimitedNearTheCeilingAndWithAFailedEngine) {
  const struct {
    const char* name;
    int32_t z;
    uint32_t faults;
    int32_t climb;
  } cases[] = {
      {"9500 feet: half rate", 2432000, 0, 5120},
      {"10000 feet: none", 2560000, 0, 0},
      {"one engine failed: 20 feet per second", 100000, FAULT_RIGHT_ENGINE_FAILED, 5120},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    place(1000000, 1000000, c.z);
    start();
    vrel_faults = c.faults;
    set_arcade_model_collective(KEY_0);
    run_steps(1, F);
    EXPECT_EQ(model_rate_of_climb, c.climb);
  }
}

TEST_F(Arcade, ANeutralCollectiveFollowsTheGroundBackToItsHeight) {
  start();
  run_steps(1, F);  // the held height is taken: 100000
  set_ground_feet(8);  // 2048 units
  run_steps(1, F);
  EXPECT_DOUBLE_EQ(arcade.z, 100102.4);  // 5 % of the 2048 lost
  Vector3 velocity;
  get_model_world_velocity_vector(velocity);
  EXPECT_EQ(velocity.z, 2048);  // the step's adjustment
  run_steps(99, F);
  EXPECT_NEAR(arcade.z - 2048.0, 100000.0 - 2048.0 * std::pow(0.95, 100), 1e-6);
}

TEST_F(Arcade, AQuickStartFliesAt140KnotsAHundredFeetUpAndABankTurnsIt) {
  start(1);
  EXPECT_DOUBLE_EQ(arcade.forward_velocity, 60480.0);
  EXPECT_DOUBLE_EQ(arcade.z, 25600.0);
  EXPECT_EQ(drone.viewpoint.z, 25600 + 1472);
  EXPECT_EQ(landing_gear_up, 1);
  EXPECT_EQ(vrel_landed, 0);

  model_roll_input = FULL;
  run_steps(1, F);
  EXPECT_NEAR(arcade.roll, 0.097124999954, 1e-9);
  EXPECT_NEAR(arcade.pitch, -0.002513274122872, 1e-12);
  EXPECT_NEAR(arcade.heading, 4.035909337421924e-03, 1e-9);
  EXPECT_NEAR(arcade.forward_velocity, 60294.701325469, 1e-6);
  EXPECT_NEAR(arcade.lateral_velocity, 105.672, 1e-6);
  EXPECT_EQ(drone.viewpoint.x, 1000017);
  EXPECT_EQ(drone.viewpoint.y, 1003014);
  EXPECT_EQ(model_airspeed, 139);
  EXPECT_NEAR(model_airspeed_km, 258.405862823438, 1e-9);
  EXPECT_GT(model_heading, 0);
  EXPECT_GT(model_roll, 0);  // right wing down
}

TEST_F(Arcade, FullForwardStickStopsAt184KnotsWithinFifteenDegreesOfTrim) {
  start(1);
  model_pitch_input = -FULL;
  run_steps(300, F);
  EXPECT_DOUBLE_EQ(arcade.forward_velocity, 79360.0);
  const double trim = 0.0628318530718;  // full trim at speed
  EXPECT_GE(arcade.pitch + trim, -0.2617993877991666 - 1e-12);
  EXPECT_EQ(model_airspeed, 183);
}

TEST_F(Arcade, SidewaysSpeedIsLimitedByForwardSpeed) {
  start();
  run_steps(1, F);
  EXPECT_DOUBLE_EQ(arcade.lateral_vmax, 19456.0);  // 45 knots in a hover
  arcade.forward_velocity = 25920.0;               // 60 knots
  arcade.lateral_velocity = 5000.0;
  run_steps(1, F);
  EXPECT_DOUBLE_EQ(arcade.lateral_vmax, 0.0);
}

TEST_F(Arcade, TouchDownsAreGradedByTheFrontEnd) {
  place(1000000, 1000000, 50);
  start();
  ASSERT_EQ(vrel_landed, 0);
  set_arcade_model_collective(KEY_4);  // -0.2: 2048 units per second down
  run_steps(2, F);  // below the ground after one step, graded at the next
  EXPECT_EQ(landing_grades(), std::vector<int32_t>{LANDING_FAIR});
  EXPECT_EQ(vrel_landed, 1);

  SetUp();
  place(1000000, 1000000, 600);
  start();
  operate_landing_gear(1);  // gear down: the wheels stand 512 up
  set_arcade_model_collective(KEY_1);  // -0.8: 9.75 m/s
  run_steps(2, F);
  EXPECT_EQ(landing_grades(), std::vector<int32_t>{LANDING_CRASH});
  EXPECT_EQ(die_flag, 3);
}

TEST_F(Arcade, ALandedStartHasTheGearDownAndLiftsOffWithCollective) {
  place(1000000, 1000000, 0);
  start();
  EXPECT_EQ(landing_gear_up, 0);
  EXPECT_EQ(vrel_landed, 1);
  set_arcade_model_collective(KEY_0);
  run_steps(1, F);
  EXPECT_EQ(vrel_landed, 0);
  const auto& events = notify_events();
  EXPECT_NE(std::find(events.begin(), events.end(), NOTIFY_TAKE_OFF), events.end());
}

// Kept as written: on the ground the speeds are multiplied by 0.5 x F each
// step (not reduced by it), and the heading is only turned in the air.
TEST_F(Arcade, OnTheGroundSpeedsAreScaledByHalfTheFrameTimeAndTheHeadingHolds) {
  place(1000000, 1000000, 0);
  start();
  ASSERT_EQ(vrel_landed, 1);
  arcade.forward_velocity = 1000.0;
  arcade.lateral_velocity = -400.0;
  model_heading_input = 0x7fffffff;
  run_steps(1, F);
  EXPECT_DOUBLE_EQ(arcade.forward_velocity, 25.0);
  EXPECT_DOUBLE_EQ(arcade.lateral_velocity, -10.0);
  EXPECT_DOUBLE_EQ(arcade.heading, 0.0);
}

TEST_F(Arcade, FuelBurnFollowsAirspeedAndRunningDryFailsBothEngines) {
  switch_sound_on();
  start();
  const struct {
    int32_t airspeed;
    double factor;  // of the consumption c
  } burns[] = {{0, 0.7}, {30, 0.6}, {60, 0.5}, {61, 61.0 / 180.0 + 3.0 / 18.0}, {180, 1.0 + 1.0 / 6.0}};
  for (const auto& b : burns) {
    SCOPED_TRACE(b.airspeed);
    model_airspeed = b.airspeed;
    frame_time = F;
    update_arcade_flight_model();
    EXPECT_NEAR(arcade.delta_fuel, b.factor * arcade.fuel_consumption, 1e-12);
    arcade.forward_velocity = 0.0;
  }

  arcade.fuel = 300.0;  // about 326 s left
  run_steps(1, F);
  EXPECT_NE(vrel_faults & FAULT_LOW_FUEL, 0u);
  arcade.fuel = 400.0;
  run_steps(1, F);
  EXPECT_EQ(vrel_faults & FAULT_LOW_FUEL, 0u);

  EXPECT_EQ(playing_with(EFFECT_ROTOR), 0);  // the flight set-up starts the first loop
  arcade.fuel = 0.0;
  run_steps(2, F);
  EXPECT_EQ(vrel_faults & 0x00300000u, 0x00300000u);
  EXPECT_EQ(projected_flight_time, 0.0);
  EXPECT_EQ(count_messages("OUT OF FUEL"), 1);
  EXPECT_EQ(arcade.rotor_sound, 2);  // the loop without engine power
  EXPECT_EQ(playing_with(EFFECT_ROTOR), 1);
  set_arcade_model_collective(KEY_0);  // dead engines: ignored
  EXPECT_LT(arcade.delta_vertical_velocity, 0.0);  // autorotation: pitch 0 gives -1
  EXPECT_EQ(model_rotor_rpm, 99.0);

  play_out();
  EXPECT_GT(rotor_loop_position(), 0);
  set_fuel(2130.0);  // a combat re-arm
  EXPECT_EQ(vrel_faults & 0x00300000u, 0u);
  run_steps(3, F);
  EXPECT_EQ(arcade.rotor_sound, 1);
  EXPECT_EQ(rotor_loop_position(), 0);  // started anew with engine power
  EXPECT_EQ(playing_with(EFFECT_ROTOR), 1);
}

TEST_F(Arcade, AnEngineFireOverheatsAndFailsTheEngine) {
  start();
  run_steps(1, F);  // 800 degrees while nothing burns
  vrel_faults |= FAULT_LEFT_ENGINE_FIRE;
  run_steps(150, F);  // +20 a second: exactly 950
  EXPECT_EQ(vrel_faults & FAULT_LEFT_ENGINE_FAILED, 0u);
  EXPECT_TRUE(has_message("ENGINE OVERHEAT"));
  run_steps(1, F);
  EXPECT_NE(vrel_faults & FAULT_LEFT_ENGINE_FAILED, 0u);
  EXPECT_TRUE(has_message("LHS ENG FAILED"));
  EXPECT_EQ(count_messages("ENGINE OVERHEAT"), 1);

  SetUp();
  start();
  invulnerable = 1;
  vrel_faults |= FAULT_RIGHT_ENGINE_FIRE;
  run_steps(2000, F);
  EXPECT_EQ(vrel_faults & FAULT_RIGHT_ENGINE_FAILED, 0u);
  EXPECT_FALSE(has_message("ENGINE OVERHEAT"));
}

TEST_F(Arcade, TheDigitKeysSetTheCollectiveOnlyFromThePilotsSide) {
  start();
  const double settings[10] = {-0.8, -0.6, -0.4, -0.2, 0.0, 0.2, 0.4, 0.6, 0.8, 1.0};
  for (int i = 0; i < 10; ++i) {
    set_arcade_model_collective(KEY_1 + i);
    EXPECT_DOUBLE_EQ(arcade.delta_vertical_velocity, settings[i]);
  }
  control_mode = 1;
  set_arcade_model_collective(KEY_1);
  EXPECT_DOUBLE_EQ(arcade.delta_vertical_velocity, 1.0);
  control_mode = 0;
  // A key the pilot/gunner link already carries this frame is not taken again.
  game_mode = GAME_MODE_PILOT_GUNNER;
  two_player_key_count = TWO_PLAYER_KEYS_PER_FRAME;
  set_arcade_model_collective(KEY_1);
  EXPECT_DOUBLE_EQ(arcade.delta_vertical_velocity, 1.0);
}

class Vector : public HelicopterFixture {
 protected:
  void SetUp() override {
    HelicopterFixture::SetUp();
    model_id = FLIGHT_MODEL_VECTOR;
  }
};

TEST_F(Vector, TheThrottleKeysSetTheSpeedAlongTheNose) {
  initialise_flight_model();
  EXPECT_EQ(drone.viewpoint.x, start_x);
  EXPECT_EQ(drone.viewpoint.z, start_z);
  for (int i = 0; i < 20; ++i) open_throttle(KEY_KEYPAD_PLUS);
  EXPECT_EQ(vector_model.velocity, 435200.0);
  open_throttle(KEY_KEYPAD_PLUS);
  EXPECT_EQ(vector_model.velocity, 435200.0);
  run_steps(1, F);
  EXPECT_EQ(model_airspeed, 1000);
  EXPECT_EQ(drone.viewpoint.y, start_y + 21760);  // heading north
  EXPECT_EQ(drone.viewpoint.x, start_x);
  close_throttle(KEY_KEYPAD_MINUS);
  EXPECT_EQ(vector_model.velocity, 435200.0 - 21760.0);
  close_throttle(KEY_SHIFT_BIT | KEY_KEYPAD_MINUS);
  EXPECT_EQ(vector_model.velocity, 0.0);
  open_throttle(KEY_SHIFT_BIT | KEY_KEYPAD_PLUS);
  EXPECT_EQ(vector_model.velocity, 435200.0);
}

TEST_F(Vector, TheControlsTurnTheAttitudeAndTheGroundStopsTheDescent) {
  initialise_flight_model();
  model_pitch_input = -FULL;  // nose down at 45 degrees a second
  for (int i = 0; i < 20; ++i) open_throttle(KEY_KEYPAD_PLUS);
  run_steps(1, 0.1);
  // One step of -pi/4 x 0.1 rad: the nose 4.5 degrees down.
  const double pitch = -(FULL * FIXED_FRACTION) * MODEL_QUARTER_PI * 0.1;
  EXPECT_NEAR(vector_model.mat_attitude.m[1][2], std::sin(pitch), 1e-12);
  EXPECT_NEAR(model_pitch, pitch / MODEL_TWO_PI * 4294967296.0, 2.7e5);  // table resolution
  EXPECT_EQ(model_rate_of_climb, static_cast<int32_t>(43520.0 * std::sin(pitch)));

  set_ground_feet(1172);  // 300032 units
  run_steps(1, 0.1);
  EXPECT_EQ(drone.viewpoint.z, 301056);
}

}  // namespace
}  // namespace vrel::models_test
