// The realistic and stable models. Balances and single terms are worked by
// hand from the force laws (tolerance 1e-9 relative unless stated); whole
// flights are checked against the behaviour the laws imply, with the
// tolerance stated beside each.
#include <algorithm>
#include <cmath>

#include "library/maths/random.h"
#include "source/models/flight_units.h"
#include "source/models/physical_model.h"
#include "source/models/tests/models_fixture.h"

namespace vrel::models_test {
namespace {

// Drives the two physical flight models through single force evaluations and through whole timed
// flights, and compares the results with hand-worked numbers or expected behaviour. SetUp puts the
// shared globals and both gust states in a known state, start chooses a model and initialises it,
// and calm then overwrites its state with a still, level helicopter. After that a test either
// calls model() and reads the derivatives, or uses run_steps to let time pass. The models work
// through globals as well as their own state, so a test that changes model or case midway often
// calls SetUp again before start.
class Physical : public HelicopterFixture {
 protected:
  // Loops over cases call this again by hand, so it has to undo what an earlier case left behind:
  // it reseeds both random sources and clears the gusts of both models. Heights given to place are
  // in units of 1/840 m, so 84000 is 100 m.
  void SetUp() override {
    HelicopterFixture::SetUp();
    model_id = FLIGHT_MODEL_REALISTIC;
    initialise_model_mass();
    seed_runtime_random_number(0);
    random_number_seed = 0;
    realistic_model.gusts() = GustState{};
    stable_model.gusts() = GustState{};
    place(1000000, 1000000, 84000);  // 100 m up
  }

  // Initialising writes the state according to the situation set up beforehand, such as height and
  // wind. Globals that steer the start must therefore be set before this call, and state values a
  // test wants to force must be set after it.
  PhysicalFlightModel& start(int32_t id) {
    model_id = id;
    initialise_flight_model();
    return id == FLIGHT_MODEL_REALISTIC ? realistic_model : stable_model;
  }

  // A level, resting helicopter at height z over flat ground, heading
  // north, 10000 kg, rotor at 100 %, no cyclic; calm air (the gusts hold
  // still while frame_time is 0).
  PhysicalModelState& calm(PhysicalFlightModel& m, double z, double collective) {
    PhysicalModelState& s = m.state();
    m.gusts() = GustState{{0, 0, 0}, {1, 1, 1}};
    frame_time = 0.0;
    s.z = z;
    s.ht = 0.0;
    s.u = s.v = s.w = s.p = s.q = s.r = 0.0;
    s.phi = s.theta = s.psi = 0.0;
    s.cone_mu = s.cone_lambda = s.beta = s.gamma = 0.0;
    s.collective = collective;
    s.mass = 10000.0;
    s.relative_mass = 1.2;
    s.rotor_rpm = 100.0;
    s.vortex_ring_effect = 0.0;
    s.m_frame_time = 0.01;
    // The force laws read cached sines and cosines of the attitude, so the caches must be
    // refreshed after the angles change. Tests that alter phi, theta or psi after calm repeat this
    // call for the same reason.
    m.update_trig_caches();
    return s;
  }

  // Density factor of the airflow at height z.
  static double density(double z) { return 1.0 - z * 3.2 * 2.61e-05; }
};

// The sample points sit on the joints of the piecewise functions, between them and beyond their
// ends, so a moved breakpoint or a lost clamp shows up. These functions are static and need no
// fixture.
TEST(PhysicalLaws, RotorTorqueAndInflowFunctionsFollowTheirPieces) {
  const struct {
    double collective, rpm, drag;
  } drags[] = {{100, 100, 100}, {50, 100, 54.54545454545454}, {50, 110, 76.36363636363636},
               {120, 100, 136}, {120, 110, 244.8}};
  // Rotor speed above 100 weighs more at high collective: going from 100 to 110 multiplies the
  // drag by 1.4 at collective 50 (54.55 to 76.36) but by 1.8 at collective 120 (136 to 244.8).
  for (const auto& d : drags) {
    EXPECT_NEAR(PhysicalFlightModel::compute_rotor_drag(d.collective, d.rpm), d.drag, 1e-9);
  }
  const struct {
    double speed, gamma;
  } gammas[] = {{-20, 0.05}, {-10, 0.05}, {-7.5, 0.025}, {-5, 0}, {13.88888888888889, 0},
                {25, 0.014}, {36.1111111111111, 0.028}, {94.44444444444444, 0.163}, {200, 0.163}};
  // Halfway points prove the straight pieces: -7.5 lies midway between -10 and -5 and gives 0.025,
  // half of 0.05; 25 m/s lies midway between 13.89 and 36.11 and gives 0.014, half of 0.028.
  // Speeds of -20 and 200 give the end values.
  for (const auto& g : gammas) {
    SCOPED_TRACE(g.speed);
    EXPECT_NEAR(PhysicalFlightModel::compute_gamma(g.speed), g.gamma, 1e-12);
  }
  const struct {
    double mass, gain;
  } gains[] = {{8500, 4.0}, {8750, 3.935}, {10250, 3.525}, {11999, 3.08024}, {7000, 4.0},
               {20000, 3.08024}};
  // Masses outside the range take the nearest end value: 7000 kg gives the gain of 8500 kg, and
  // 20000 kg that of 11999 kg.
  for (const auto& g : gains) {
    SCOPED_TRACE(g.mass);
    EXPECT_NEAR(PhysicalFlightModel::get_gamma_const(g.mass), g.gain, 1e-12);
  }
}

// With the weight exactly carried, the three linear accelerations must vanish and the g force must
// be 1, which also shows that a level, resting helicopter picks up no stray sideways or forward
// force.
TEST_F(Physical, TrimCollectiveCarriesTheWeightInBothModels) {
  // Thrust = collective x 1100 + 4000 (the inflow term at no vertical flow).
  const double trim = (10000.0 * 9.8 - 4000.0) / 1100.0;  // 85.4545 %
  for (int32_t id : {FLIGHT_MODEL_REALISTIC, FLIGHT_MODEL_STABLE}) {
    SCOPED_TRACE(id);
    PhysicalFlightModel& m = start(id);
    PhysicalModelState& s = calm(m, 100.0, trim);
    m.model();
    m.model();  // the g force reads the forces of the step before
    EXPECT_NEAR(s.rotor_force, 98000.0, 1e-7);
    EXPECT_NEAR(s.w_dot, 0.0, 1e-12);
    EXPECT_NEAR(s.u_dot, 0.0, 1e-12);
    EXPECT_NEAR(s.v_dot, 0.0, 1e-12);
    EXPECT_NEAR(model_g_force, 1.0, 1e-12);
  }
}

// One sub-step in three regimes against a separate transcription of the
// force and moment laws (relative tolerance 1e-12): the stable model in
// forward flight with every control and rate non-zero; the realistic model
// at 103 m/s with retreating-blade stall, a lingering vortex ring and the
// torque reaction; both on the ground, rolling at 3 m/s with the brake on.
struct SubStepCase {
  const char* name;
  int32_t id;
  int32_t landed;
  double z, collective, mass, phi, theta, psi, u, v, w, cone_lambda, cone_mu, beta, gamma, rpm;
  double p, q, r, w_dot_before, rotor_yawing_moment, vortex_ring;
  // Expected results of one model() call. A NaN here means that the term is not compared in that
  // case.
  double u_dot, v_dot, w_dot, phi_dot, theta_dot, psi_dot, p_dot, q_dot, r_dot, rotor_force;
};

TEST_F(Physical, SubStepsMatchTheLawsTermByTerm) {
  const double none = std::nan("");
  const SubStepCase cases[] = {
      {"stable, forward flight", FLIGHT_MODEL_STABLE, 0, 150.0, 70.0, 10000.0, 0.1, -0.05, 0.3,
       50.0, 2.0, 1.0, -0.05, 0.03, 0.07, 0.02, 100.0, 0.05, -0.02, 0.1, 0.0, 0.0, 0.0,
       -0.762749869166529, -4.10995044320152, -6.64502794015905, 0.0451207458673105,
       -0.0298834249702433, 0.09762575496732, 0.176931021160544, -0.17479014633997,
       -0.0682386222200095, 153796.828274763},
      {"realistic, on the ground", FLIGHT_MODEL_REALISTIC, 1, 0.0, 40.0, 9000.0, 0.01, 0.04, 1.0,
       3.0, 0.5, 0.2, 0.03, 0.05, 0.0, 0.02513274122872, 90.0, 0.01, 0.005, 0.02, 1.0, 0.2, 0.0,
       -3.75200897012775, -0.0912858745667009, 3.13619826367517, 0.0108023879528956,
       0.00479975333539999, 0.0200650490741057, -0.314174512278926, -0.0420692411938087,
       -0.22106192982976, 59710.9563758806},
      {"stable, on the ground", FLIGHT_MODEL_STABLE, 1, 0.0, 40.0, 9000.0, 0.01, 0.04, 1.0, 3.0,
       0.5, 0.2, 0.03, 0.05, 0.0, 0.02513274122872, 90.0, 0.01, 0.005, 0.02, 1.0, 0.0, 0.0,
       -3.75200897012775, -0.0912858745667009, 3.13570865970296, 0.0108023879528956,
       0.00479975333539999, 0.0200650490741057, -0.0587921335187517, -0.0420692411938087,
       -0.22106192982976, 59710.9563758806},
      {"realistic, stalled at 103 m/s", FLIGHT_MODEL_REALISTIC, 0, 300.0, 10.0, 10000.0, 0.1, -0.1,
       0.3, 103.0, 2.0, 1.0, -0.05, 0.03, 0.07, 0.15, 100.0, 0.05, -0.02, 0.1, 0.0, 0.25, 10.0,
       -11.8065144294303, -9.76942384486276, 3.09239154790265, none, none, none,
       0.667054294684277, -0.00465333872550589, -0.372777292570147, 33421.8341403056},
  };
  for (const SubStepCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A full reset is needed because the cases switch model, landing state, gear and brake, which
    // are globals that would otherwise carry over into the next case.
    SetUp();
    PhysicalFlightModel& m = start(c.id);
    PhysicalModelState& s = calm(m, c.z, c.collective);
    vrel_landed = c.landed;
    landing_gear_up = c.landed ? 0 : 1;
    vrel_wheel_brake_on = c.landed;
    s.mass = c.mass;
    // The relative mass is not derived by model() from the mass set here, so both are set
    // together: 12000 / 10000 = 1.2 and 12000 / 9000 = 1.333.
    s.relative_mass = 12000.0 / c.mass;
    s.phi = c.phi;
    s.theta = c.theta;
    s.psi = c.psi;
    s.wind_x = 2.0;
    s.wind_y = -1.0;
    s.u = c.u;
    s.v = c.v;
    s.w = c.w;
    s.cone_lambda = c.cone_lambda;
    s.cone_mu = c.cone_mu;
    s.beta = c.beta;
    s.gamma = c.gamma;
    s.rotor_rpm = c.rpm;
    s.p = c.p;
    s.q = c.q;
    s.r = c.r;
    s.w_dot = c.w_dot_before;
    s.tail_rotor_moment = 0.3;
    s.rotor_yawing_moment = c.rotor_yawing_moment;
    s.vortex_ring_effect = c.vortex_ring;
    m.update_trig_caches();
    m.model();
    const struct {
      const char* name;
      double value, expected;
    } terms[] = {
        {"u_dot", s.u_dot, c.u_dot},       {"v_dot", s.v_dot, c.v_dot},
        {"w_dot", s.w_dot, c.w_dot},       {"phi_dot", s.phi_dot, c.phi_dot},
        {"theta_dot", s.theta_dot, c.theta_dot}, {"psi_dot", s.psi_dot, c.psi_dot},
        {"p_dot", s.p_dot, c.p_dot},       {"q_dot", s.q_dot, c.q_dot},
        {"r_dot", s.r_dot, c.r_dot},       {"rotor_force", s.rotor_force, c.rotor_force},
    };
    for (const auto& t : terms) {
      SCOPED_TRACE(t.name);
      // A comparison with NaN would fail, so those terms are passed over. The tolerance scales
      // with the expected value, which works because no expected value is zero.
      if (!std::isnan(t.expected)) {
        EXPECT_NEAR(t.value, t.expected, std::fabs(t.expected) * 1e-12);
      }
    }
  }
  // The last case, stalled:
  EXPECT_NEAR(realistic_model.state().blade_stall_factor, 32.5268048115671, 1e-10);
  // This check and the one above it read what the last loop pass left in the realistic model, so
  // the stalled case must stay at the end of the table.
  EXPECT_DOUBLE_EQ(blade_stall_factor, realistic_model.state().blade_stall_factor);  // published
}

// The expected thrust is rebuilt from two parts: the collective part, which ground effect
// multiplies, and the inflow part, which it does not. The thin-air factor multiplies both. On the
// ground that gives 55000 x 1.33 + 4000 = 77150 N, and at 5000 m (55000 + 4000) x 0.46 = 27140 N.
TEST_F(Physical, GroundEffectAndThinAirScaleTheThrust) {
  PhysicalFlightModel& m = start(FLIGHT_MODEL_STABLE);
  const struct {
    const char* name;
    double z, speed, kge, altitude;
  } cases[] = {
      {"on the ground: a third more", 0.0, 0.0, 1.33, 1.0},
      {"40 m: none", 40.0, 0.0, 1.0, 1.0},
      {"V^2 200 near the ground: none", 0.0, std::sqrt(200.0), 1.0, 1.0},
      {"2000 m", 2000.0, 0.0, 1.0, 1.0},
      {"5000 m: 0.018 % less a metre", 5000.0, 0.0, 1.0, 0.46},
      {"7556 m: none left (not negative)", 7556.0, 0.0, 1.0, 0.0},
      {"8000 m: held at none", 8000.0, 0.0, 1.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PhysicalModelState& s = calm(m, c.z, 50.0);
    s.u = c.speed / density(c.z);
    m.model();
    EXPECT_NEAR(s.kge, c.kge, 1e-9);
    // The inflow part stops growing at V^2 = 200, while the lift term keeps using the full square
    // of the speed: at V^2 = 200 it is 1.7 - 70 / 300 = 1.4667.
    const double v2 = std::min(s.air_u * s.air_u, 200.0);
    const double lift = 1.7 - 70.0 / (s.air_u * s.air_u + 100.0);
    const double expected = (50.0 * 1100.0 * lift * c.kge + (v2 + 50.0) * 20000.0 * 0.004) * c.altitude;
    EXPECT_NEAR(s.rotor_force, expected, 1e-6);
  }
}

// The two models lose lift by different routes. The realistic rotor has a stall factor, which at
// 100 leaves 12 % of the lift and shakes the helicopter by 2.5 degrees (0.0436 rad). The stable
// rotor fades with V^2 down to a fixed lift of 0.15 and reports neither stall nor shake.
TEST_F(Physical, HighSpeedLiftStallsTheRealisticRotorAndFadesTheStableOne) {
  const struct {
    const char* name;
    int32_t id;
    double speed, lift, stall, shake;
  } cases[] = {
      {"realistic, stall 100", FLIGHT_MODEL_REALISTIC, 150.0, (1.7 - 70.0 / 22600.0) * 0.12, 100.0,
       0.0436332312998},
      {"realistic, onset at 92 m/s", FLIGHT_MODEL_REALISTIC, 92.0, 1.7 - 70.0 / 8564.0, 0.0, 0.0},
      {"stable at V^2 10000: half", FLIGHT_MODEL_STABLE, 100.0, (1.7 - 70.0 / 10100.0) * 0.5, 0.0, 0.0},
      {"stable at V^2 12100: held at 0.15", FLIGHT_MODEL_STABLE, 110.0, 0.15, 0.0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    PhysicalFlightModel& m = start(c.id);
    // At 40 m there is no ground effect, and the air is not yet thin, so the lift term alone
    // accounts for the differences between the cases.
    PhysicalModelState& s = calm(m, 40.0, 50.0);
    s.u = c.speed / density(40.0);
    m.model();
    // At these speeds the inflow part sits at its cap of 250 x 80 = 20000 N. For the last case the
    // sum is 55000 x 0.15 + 20000 = 28250 N.
    EXPECT_NEAR(s.rotor_force, 55000.0 * c.lift + 250.0 * 20000.0 * 0.004, 1e-5);
    EXPECT_NEAR(s.blade_stall_factor, c.stall, 1e-9);
    EXPECT_NEAR(s.jiggle_wiggle, c.shake, 1e-12);
  }
}

TEST_F(Physical, VortexRingBuildsInTheOwnDownwashOnlyInTheRealisticModel) {
  PhysicalFlightModel& m = start(FLIGHT_MODEL_REALISTIC);
  PhysicalModelState& s = calm(m, 100.0, 60.0);
  s.w = 12.0 / density(100.0);  // sinking at 12 m/s
  m.model();
  EXPECT_NEAR(s.vortex_ring_effect, 15.68, 1e-9);  // 1568 a second, 0.01 s
  // Five steps would add 5 x 15.68 = 78.4, which is past the cap of 65, so the last of them must
  // be cut short.
  for (int i = 0; i < 4; ++i) m.model();
  EXPECT_NEAR(s.vortex_ring_effect, 65.0, 1e-12);  // the cap (60 + 70) / 2
  // Without the sink the ring does not vanish at once but loses 0.5 % in a step.
  s.w = 0.0;
  for (int i = 0; i < 139; ++i) m.model();
  EXPECT_NEAR(s.vortex_ring_effect, 65.0 * std::pow(0.995, 139), 1e-9);  // about half in 1.39 s

  PhysicalFlightModel& stable = start(FLIGHT_MODEL_STABLE);
  PhysicalModelState& t = calm(stable, 100.0, 60.0);
  t.w = 12.0 / density(100.0);
  stable.model();
  EXPECT_EQ(t.vortex_ring_effect, 0.0);
}

// The number of sub-steps is the whole part of frame x 30, plus one, so a sub-step stays shorter
// than 1/30 s. A frame of 0.1 s gives 3 + 1 = 4 steps of 0.025 s, and 0.4 s gives 12 + 1 = 13. A
// zero frame gives a zero step without dividing by zero.
TEST_F(Physical, ALongFrameIsSplitIntoThirtiethsOfASecond) {
  PhysicalFlightModel& m = start(FLIGHT_MODEL_STABLE);
  const struct {
    double frame, sub_step;
  } cases[] = {{0.1, 0.025}, {0.02, 0.02}, {0.0, 0.0}, {0.4, 0.4 / 13}};
  for (const auto& c : cases) {
    run_steps(1, c.frame);
    EXPECT_DOUBLE_EQ(m.state().m_frame_time, c.sub_step);
  }
}

// Pitch may not pass a quarter turn, so an angle beyond it is rewritten as the same attitude with
// heading and roll turned by half a turn. Here 1.55 + 0.0628 = 1.6128 is past 1.5708 and becomes
// 3.1416 - 1.6128 = 1.5288.
TEST_F(Physical, PitchingThroughTheVerticalFoldsTheAnglesAndKeepsTheNoseWhereItWas) {
  PhysicalFlightModel& m = start(FLIGHT_MODEL_STABLE);
  PhysicalModelState& s = calm(m, 500.0, 85.0);
  s.theta = 1.55;
  s.q = MODEL_PI;  // the most the rate may be
  m.update_trig_caches();
  run_steps(1, 0.02);  // one sub-step: 1.55 + pi x 0.02
  const double through = 1.55 + MODEL_PI * 0.02;
  EXPECT_NEAR(s.theta, MODEL_PI - through, 1e-9);
  EXPECT_NEAR(s.psi, MODEL_PI, 1e-6);
  // A roll of plus or minus half a turn is the same attitude, so the sign is left free.
  EXPECT_NEAR(std::fabs(s.phi), MODEL_PI, 1e-6);
  AttitudeMatrix unfolded;
  get_mat(0.0, through, 0.0, unfolded);
  // Row 1 of the matrix is the nose direction. Comparing it with a matrix built from the unfolded
  // pitch shows that the fold changed the angles and not where the helicopter points.
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(s.mat_attitude.m[1][j], unfolded.m[1][j], 1e-5);
}

TEST_F(Physical, TheThreeStartSituations) {
  // Quick start: 30 m up at 72 m/s, nose 7.2 degrees down; a 10-knot east
  // wind (blowing along +x) comes in from the right.
  wind_strength = 10;
  // A full turn is 2^32, so one degree is about 11930464.7. The rounded-up constant makes the
  // angle slightly more than 90 degrees, which is where the tiny north part of the wind comes
  // from.
  wind_direction = 90 * 11930465u;
  set_game_flow(1);
  PhysicalModelState& q = start(FLIGHT_MODEL_REALISTIC).state();
  EXPECT_DOUBLE_EQ(q.z, 30.0);
  EXPECT_NEAR(q.u, 72.0 * std::cos(-0.1256637061436), 1e-6);  // the wind's north part: ~2e-7
  EXPECT_NEAR(q.w, 72.0 * std::sin(-0.1256637061436), 1e-9);
  // A knot is 432 length units a second and a metre is 840 units, so 10 knots are 4320 / 840 =
  // 5.143 m/s.
  EXPECT_NEAR(q.v, -10.0 * 432.0 / 840.0, 1e-6);
  EXPECT_EQ(landing_gear_up, 1);
  EXPECT_EQ(q.collective, 90.0);
  EXPECT_EQ(q.engine_torque, 90.0);

  SetUp();
  // Set before start, because the start is what must clear this published value.
  blade_stall_factor = 50.0;  // left by an earlier realistic flight
  PhysicalModelState& a = start(FLIGHT_MODEL_STABLE).state();
  EXPECT_EQ(a.collective, 75.0);
  EXPECT_EQ(a.engine_rpm, 75.0);
  EXPECT_EQ(vrel_landed, 0);
  EXPECT_EQ(blade_stall_factor, 0.0);  // not the last realistic flight's

  SetUp();
  // Has to come after SetUp, which puts the helicopter at 100 m, and before start, which picks the
  // landed situation from the height.
  place(1000000, 1000000, 0);
  PhysicalModelState& g = start(FLIGHT_MODEL_REALISTIC).state();
  EXPECT_EQ(vrel_landed, 1);
  EXPECT_EQ(landing_gear_up, 0);
  EXPECT_EQ(vrel_wheel_brake_on, 1);
  EXPECT_EQ(g.collective, 30.0);
  EXPECT_EQ(g.rotor_rpm, 80.0);
  EXPECT_DOUBLE_EQ(g.theta, 0.058119464091415);
  EXPECT_EQ(g.model_acceleration, 1);
}

// The lever is read as an unsigned fraction f of 2^32, with larger values meaning less collective.
// The ends follow 130 - 130f above the detent (f = 0.01 gives 128.7) and 137 - 130f below it (f =
// 0.5 gives 72). At f = 0.25 the two give 97.5 and 104.5, and the collective rests at 100 between
// them.
TEST_F(Physical, TheCollectiveFollowsTheLeverWithADetentOrTheDigitKeys) {
  PhysicalFlightModel& m = start(FLIGHT_MODEL_REALISTIC);
  control_has_abs_throttle = 1;
  control_input_type = 2;
  const struct {
    uint32_t lever;
    double collective;
  } cases[] = {{0x40000000u, 100.0}, {42949673u, 128.7}, {0u, 130.0}, {0x80000000u, 72.0},
               {0xFFFFFFFFu, 7.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lever);
    model_throttle_input = static_cast<int32_t>(c.lever);
    run_steps(1, 0.02);
    EXPECT_NEAR(m.state().collective, c.collective, 1e-6);
  }
  control_has_abs_throttle = 0;
  model_throttle_input = 0;
  m.set_collective(KEY_3);
  EXPECT_EQ(m.state().collective, 30.0);
  m.set_collective(KEY_0);
  EXPECT_EQ(m.state().collective, 100.0);
  // In this control mode the digit keys leave the collective alone, so it keeps the 100 from the
  // key before.
  control_mode = 1;
  m.set_collective(KEY_5);
  EXPECT_EQ(m.state().collective, 100.0);
}

class PhysicalFaults : public Physical, public ::testing::WithParamInterface<int32_t> {};

TEST_P(PhysicalFaults, FuelRunsLowThenOut) {
  PhysicalFlightModel& m = start(GetParam());
  PhysicalModelState& s = m.state();
  frame_time = 0.05;
  s.engine_torque = 0.0;  // burn 0.3 a second
  // The extra 0.3 x 0.05 is what the call itself burns, so exactly 359 s of fuel remain
  // afterwards. The two values, 359 and 361, lie either side of the low-fuel limit and show that
  // the fault is cleared again as well as set.
  s.fuel = 359.0 * 0.3 + 0.3 * 0.05;
  m.fuel_calculations();
  EXPECT_NEAR(projected_flight_time, 359.0, 1e-9);
  EXPECT_NE(vrel_faults & FAULT_LOW_FUEL, 0u);
  s.fuel = 361.0 * 0.3 + 0.3 * 0.05;
  m.fuel_calculations();
  EXPECT_EQ(vrel_faults & FAULT_LOW_FUEL, 0u);
  // Fuel counts 0.7 kg a unit on top of the 8500 kg: 108.3 x 0.7 + 8500 = 8575.81 kg.
  EXPECT_NEAR(s.mass, 361.0 * 0.3 * 0.7 + 8500.0, 1e-9);

  s.fuel = 0.0;
  m.fuel_calculations();
  // The second call with an empty tank must not add another message.
  m.fuel_calculations();
  EXPECT_EQ(vrel_faults & 0x00300000u, 0x00300000u);
  EXPECT_EQ(projected_flight_time, 0.0);
  EXPECT_EQ(count_messages("OUT OF FUEL"), 1);
  // With an engine already gone no message.
  initialise_comms_panel();
  vrel_faults = FAULT_LEFT_ENGINE_FAILED;
  m.fuel_calculations();
  EXPECT_FALSE(has_message("OUT OF FUEL"));
}

TEST_P(PhysicalFaults, OverTorqueSetsAnEngineOnFireUntilItFails) {
  switch_sound_on();
  PhysicalFlightModel& m = start(GetParam());
  PhysicalModelState& s = m.state();
  frame_time = 0.05;
  delta_time = static_cast<int32_t>(0.05 * 2147483647.0);  // 10 ticks
  s.engine_rpm = 105.0;  // 5/30 of a tick per tick on the engine timer
  s.rotor_rpm = 100.0;
  int updates = 0, warnings = 0;
  // The update limit ends the loop if the fire does not break out, and the count check below then
  // fails instead of the test hanging.
  while ((vrel_faults & FAULT_RIGHT_ENGINE_FIRE) == 0 && updates < 3000) {
    m.model_faults();
    ++updates;
    if (playing_with(EFFECT_WARNING) > 0) {
      ++warnings;
      // The warning has to finish here, or the same sound would be counted again on the next
      // update.
      play_out();
    }
  }
  EXPECT_EQ(updates, 2401);  // just past 4000 after 120 s
  EXPECT_EQ(vrel_faults & FAULT_LEFT_ENGINE_FIRE, 0u);
  EXPECT_TRUE(has_message("ENGINE OVRTORQ"));
  EXPECT_GE(warnings, 100);  // every 201 ticks

  s.engine_rpm = 90.0;
  s.right_engine_temperature = 900.0;
  double failed_at = 0.0;
  for (int i = 0; i < 400 && (vrel_faults & FAULT_RIGHT_ENGINE_FAILED) == 0; ++i) {
    m.model_faults();
    failed_at = s.right_engine_temperature;
  }
  EXPECT_NE(vrel_faults & FAULT_RIGHT_ENGINE_FAILED, 0u);
  EXPECT_GT(failed_at, 950.0);
  // The temperature at failure is checked as a range, not as one value. The loop records it after
  // each update, so it holds the reading at which the failure bit appeared.
  EXPECT_LE(failed_at, 1000.0);
  EXPECT_TRUE(has_message("ENGINE OVERHEAT"));
  EXPECT_TRUE(has_message("RHS ENG FAILED"));
  EXPECT_FALSE(has_message("ENGINE OVRTORQ"));  // the over-torque line went away
  m.model_faults();
  EXPECT_EQ(count_messages("RHS ENG FAILED"), 1);
}

TEST_P(PhysicalFaults, AWornGearboxAndASlowRotorRaiseTheirBits) {
  PhysicalFlightModel& m = start(GetParam());
  PhysicalModelState& s = m.state();
  frame_time = 0.05;
  delta_time = static_cast<int32_t>(0.05 * 2147483647.0);
  s.rotor_rpm = 89.0;
  s.engine_rpm = 90.0;
  s.engine_torque_ss = 110.0;  // 30 over: a tick a tick
  vrel_faults |= FAULT_HYDRAULICS;
  m.model_faults();
  EXPECT_NE(vrel_faults & FAULT_LOW_ROTOR_RPM, 0u);
  EXPECT_NEAR(s.gearbox_timer, 10.0, 1e-9);
  // The first update brought the gearbox timer to 10; 400 more bring it to 4010. Unlike the engine
  // timer in the over-torque test, this one sets both engines on fire.
  for (int i = 0; i < 400; ++i) m.model_faults();
  EXPECT_EQ(vrel_faults & (FAULT_LEFT_ENGINE_FIRE | FAULT_RIGHT_ENGINE_FIRE),
            FAULT_LEFT_ENGINE_FIRE | FAULT_RIGHT_ENGINE_FIRE);
  s.rotor_rpm = 95.0;
  m.model_faults();
  EXPECT_EQ(vrel_faults & FAULT_LOW_ROTOR_RPM, 0u);
}

// Runs the fault tests once for each model, with the model id as the parameter.
INSTANTIATE_TEST_SUITE_P(BothModels, PhysicalFaults,
                         ::testing::Values(FLIGHT_MODEL_REALISTIC, FLIGHT_MODEL_STABLE));

// The random draw is added to a part fixed by the touch-down, which is 80 for 10 m/s and 2
// degrees: 80 + 68 = 148 starts the resonance and 80 + 12 = 92 does not. A soft landing and the
// stable model give no effect at all.
TEST_F(Physical, AHardTiltedTouchDownMayStartGroundResonance) {
  const struct {
    const char* name;
    int32_t id;
    uint32_t seed;
    double sink, roll;
    double effect;
    int32_t flag;
  } cases[] = {
      {"10 m/s, 2 degrees, draw 68", FLIGHT_MODEL_REALISTIC, 1, -10.0, 0.034906585039886591, 148.0, 1},
      {"10 m/s, 2 degrees, draw 12", FLIGHT_MODEL_REALISTIC, 4, -10.0, 0.034906585039886591, 92.0, 0},
      {"1.5 m/s never", FLIGHT_MODEL_REALISTIC, 1, -1.5, 0.034906585039886591, 0.0, 0},
      {"stable never", FLIGHT_MODEL_STABLE, 1, -10.0, 0.034906585039886591, 0.0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    PhysicalFlightModel& m = start(c.id);
    operate_landing_gear(1);
    PhysicalModelState& s = m.state();
    // Seeded right before the touch-down so that the draw is the one named in the case.
    random_number_seed = c.seed;
    s.z = 0.1;
    s.ht = 0.0;
    s.z_dot = c.sink;
    s.phi = c.roll;
    s.rotor_rpm = 100.0;
    m.check_touch_down();
    EXPECT_DOUBLE_EQ(s.ground_resonance_effect, c.effect);
    EXPECT_EQ(s.ground_resonance_flag, c.flag);
    EXPECT_EQ(vrel_landed, 1);
    EXPECT_DOUBLE_EQ(s.z, c.id == FLIGHT_MODEL_STABLE ? 0.0 : 0.1);  // the stable one snaps
  }
}

TEST_F(Physical, GroundResonanceGrowsToNineDegreesAndRollsTheHelicopterOver) {
  PhysicalFlightModel& m = start(FLIGHT_MODEL_REALISTIC);
  PhysicalModelState& s = m.state();
  random_number_seed = 0;
  // Set after start, which marks a helicopter at 100 m as airborne.
  vrel_landed = 1;
  operate_landing_gear(1);
  s.ground_resonance_flag = 1;
  s.collective = 50.0;
  s.m_frame_time = 0.01;
  double first_evaluation = -1.0;
  // 2100 steps of 0.01 s cover 21 s, just beyond the latest time accepted below. The loop stops at
  // the first landing grade, and the amplitude is checked on the way against its cap of 9 degrees
  // (0.1571 rad).
  for (int i = 0; i < 2100 && first_evaluation < 0; ++i) {
    m.compute_ground_resonance(0);
    EXPECT_LE(s.resonance_amplitude, 0.1570796326795);
    if (!landing_grades().empty()) first_evaluation = s.resonance_time;
  }
  EXPECT_GT(first_evaluation, 5.0);
  EXPECT_LE(first_evaluation, 20.01);
  EXPECT_EQ(landing_grades(), std::vector<int32_t>{LANDING_CRASH});
  EXPECT_EQ(die_flag, 3);

  // Lowering the collective damps it out; the end is graded again.
  SetUp();
  PhysicalFlightModel& n = start(FLIGHT_MODEL_REALISTIC);
  PhysicalModelState& t = n.state();
  vrel_landed = 1;
  t.ground_resonance_flag = 1;
  // Close enough to zero that a single damped step ends the resonance.
  t.resonance_amplitude = 1e-5;
  t.collective = 0.0;
  t.m_frame_time = 0.01;
  n.compute_ground_resonance(0);
  EXPECT_EQ(t.ground_resonance_flag, 0);
  EXPECT_EQ(landing_grades().size(), 1u);
}

TEST_F(Physical, TheTwoModelsShareCodeButNeverState) {
  auto fly_realistic = [this] {
    start(FLIGHT_MODEL_REALISTIC);
    realistic_model.state().collective = 90.0;
    model_roll_input = 0x20000000;
    run_steps(40, 0.05);
    // The lambda returns a copy of the state. With a reference, the later flight would overwrite
    // the first result and the comparisons below would hold trivially.
    return realistic_model.state();
  };
  const PhysicalModelState alone = fly_realistic();

  SetUp();
  start(FLIGHT_MODEL_STABLE);
  model_pitch_input = -0x30000000;
  run_steps(40, 0.05);
  const double stable_z = stable_model.state().z;
  SetUp();
  const PhysicalModelState after = fly_realistic();
  // Exact equality is meant: after the same reset and the same inputs, the flight must repeat bit
  // for bit, even though the stable model has flown in between.
  EXPECT_EQ(after.z, alone.z);
  EXPECT_EQ(after.phi, alone.phi);
  EXPECT_EQ(after.u, alone.u);
  EXPECT_EQ(stable_model.state().z, stable_z);  // untouched by the realistic flight

  // Both engines out, windmilling: the stable rotor changes speed at two
  // thirds of the realistic rate for the same net torque.
  double change[2];
  int k = 0;
  for (int32_t id : {FLIGHT_MODEL_REALISTIC, FLIGHT_MODEL_STABLE}) {
    PhysicalFlightModel& m = start(id);
    vrel_faults |= 0x00300000u;
    m.state().windmill = 30.0;
    m.state().rotor_drag = 10.0;
    m.state().engine_torque = 0.0;
    m.state().rotor_rpm = 80.0;
    frame_time = 0.05;
    m.engine_calculations();
    change[k++] = m.state().rotor_rpm - 80.0;
  }
  // The net torque is 30 - 10 = 20, so the realistic rotor gains 20 x 0.3 x 0.05 = 0.3 and the
  // stable one 0.2.
  EXPECT_NEAR(change[0], 20.0 * 0.3 * 0.05, 1e-12);
  EXPECT_NEAR(change[1], change[0] * 2.0 / 3.0, 1e-12);
}

// Whole flights in the stable model (no random effects): what the laws
// imply over a few seconds.
TEST_F(Physical, StableFlightsBehaveAsTheirControlsSay) {
  const double trim = (9991.0 * 9.8 - 4000.0) / 1100.0;  // mass with fuel: 8500 + 2130 x 0.7
  {
    SCOPED_TRACE("hover at the trim collective holds within 0.5 m for 5 s");
    PhysicalModelState& s = start(FLIGHT_MODEL_STABLE).state();
    s.collective = trim;
    run_steps(100, 0.05);
    EXPECT_NEAR(s.z, 100.0, 0.5);
  }
  {
    SCOPED_TRACE("collective 95 climbs");
    SetUp();
    PhysicalModelState& s = start(FLIGHT_MODEL_STABLE).state();
    s.collective = 95.0;
    run_steps(100, 0.05);
    EXPECT_GT(s.z, 105.0);
    EXPECT_GT(model_rate_of_climb, 0);
  }
  {
    SCOPED_TRACE("the left pedal (Z: a positive heading input) yaws to the left");
    SetUp();
    PhysicalModelState& s = start(FLIGHT_MODEL_STABLE).state();
    s.collective = trim;
    model_heading_input = 0x7fffffff;
    run_steps(40, 0.05);
    EXPECT_LT(s.r, 0.0);
    EXPECT_LT(model_heading, 0);  // west of north
  }
  {
    SCOPED_TRACE("forward flight at 100 knots keeps going");
    SetUp();
    PhysicalModelState& s = start(FLIGHT_MODEL_STABLE).state();
    s.u = 51.44;
    s.collective = 80.0;
    run_steps(20, 0.05);
    EXPECT_GT(s.u, 40.0);
    EXPECT_GT(model_airspeed, 75);
  }
  {
    SCOPED_TRACE("both engines out: the collective down keeps the rotor turning as it sinks");
    SetUp();
    place(1000000, 1000000, 840000);  // 1000 m
    switch_sound_on();
    PhysicalModelState& s = start(FLIGHT_MODEL_STABLE).state();
    vrel_faults |= 0x00300000u;
    s.collective = 10.0;
    // The first step runs apart so that play_out can finish the sounds begun in it before the
    // other 99 steps.
    run_steps(1, 0.05);
    play_out();
    run_steps(99, 0.05);
    EXPECT_LT(s.z, 1000.0);
    EXPECT_GT(s.rotor_rpm, 60.0);
    EXPECT_EQ(model_engine_torque_1 < 75.0, true);
    EXPECT_EQ(s.rotor_sound, 2);  // the loop without engine power, started once
    EXPECT_GT(rotor_loop_position(), 0);
    EXPECT_EQ(playing_with(EFFECT_ROTOR), 1);
    EXPECT_EQ(rotor_loop_rate(), static_cast<int32_t>(s.rotor_rpm * 12000.0 * 0.01));  // pitch: the rotor speed
  }
}

// The deck speed is in length units a second: 8820 / 840 = 10.5 m/s. A heading of 0x40000000 is a
// quarter turn, so with the nose to the north the whole speed becomes sideways motion to the right
// and none of it forward speed.
TEST_F(Physical, LeavingACarrierKeepsTheDecksFullSpeedAndHeading) {
  PhysicalFlightModel& m = start(FLIGHT_MODEL_REALISTIC);
  m.set_variables(8820, 0x40000000u);  // 10.5 m/s toward the east; the nose points north
  EXPECT_NEAR(m.state().v, 10.5, 1e-6);
  EXPECT_NEAR(m.state().u, 0.0, 1e-6);
}

TEST_F(Physical, KeptAsWritten) {
  {
    SCOPED_TRACE("the brake acts on u above two sub-step lengths (m/s against seconds)");
    PhysicalFlightModel& m = start(FLIGHT_MODEL_STABLE);
    PhysicalModelState& s = calm(m, 0.0, 30.0);
    vrel_landed = 1;
    vrel_wheel_brake_on = 1;
    s.u = 0.015;  // under 2 x 0.01
    m.model();
    const double slow = s.u_dot;
    s.u = 0.025;
    m.model();
    // The two speeds differ by just 0.01 m/s, so a drop of more than 2.9 in the acceleration comes
    // from the brake and not from drag.
    EXPECT_LT(s.u_dot, slow - 2.9);
  }
  {
    SCOPED_TRACE("from 200 m/s the cyclic has no pitch authority");
    PhysicalFlightModel& m = start(FLIGHT_MODEL_STABLE);
    PhysicalModelState& s = calm(m, 500.0, 50.0);
    s.u = 210.0 / density(500.0);
    s.cone_lambda = 0.1;
    m.model();
    const double with_cyclic = s.q_dem;
    s.cone_lambda = 0.0;
    m.model();
    // The pitch demand is the same with and without cyclic, which shows that the cyclic term has
    // dropped out at 210 m/s.
    EXPECT_NEAR(with_cyclic, s.q_dem, 1e-6);
  }
  {
    SCOPED_TRACE("Alt+T off: the airspeed reads air_u x factor x 1.944");
    PhysicalFlightModel& m = start(FLIGHT_MODEL_REALISTIC);
    m.state().u = 50.0;
    toggle_overtorque(0x1014);
    model_cheat();
    model_cheat();  // factor 3
    run_steps(1, 0.02);
    EXPECT_EQ(model_airspeed, static_cast<int32_t>(m.state().air_u * 3 * 1.944444444444444));
    // Two presses take the factor from 1 to 3. Eight more make ten in all and bring it round to 1
    // again, in both models.
    for (int i = 0; i < 8; ++i) model_cheat();
    EXPECT_EQ(m.state().model_acceleration, 1);
    EXPECT_EQ(stable_model.state().model_acceleration, 1);
  }
}

}  // namespace
}  // namespace vrel::models_test
