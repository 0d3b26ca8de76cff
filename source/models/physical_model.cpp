/*
 * Simulates a helicopter in metres, seconds and radians and publishes the results in the shared
 * model_ values. Each frame, update reads the inputs, cuts the frame into short steps that turn
 * airflow into forces, moments and motion, then runs the engine, landing, fuel and fault logic
 * once. Two instances share the code and differ by their traits, which decide whether the hard
 * effects apply. Speeds u, v and w are along the body's forward, right and down axes. The state s_
 * belongs to the instance, but the fault word, landed flag and viewpoint are shared, and
 * initialise has to run before update.
 */
#include "source/models/physical_model.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "library/maths/angles.h"
#include "library/maths/random.h"
#include "source/models/arcade_model.h"
#include "source/models/flight_model.h"
#include "source/models/flight_model_table.h"
#include "source/models/flight_units.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/comms_panel.h"
#include "source/avionics/views.h"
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
#include "source/zknet/net_messages.h"
#include "source/zknet/two_player_packets.h"
#include "library/3dvisual/craters.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/terrain.h"
#include "source/drone/carriers.h"
#include "source/drone/soldiers.h"
#include "source/sound/sound_effects.h"

namespace vrel {

// The final value switches on the hard effects (gusts, blade stall, vortex ring, ground resonance
// and rollover) for the realistic model and leaves them off for the stable one.
const PhysicalModelTraits realistic_model_traits = {0.0942477796077, 0.3, 0.942477796077, true};
const PhysicalModelTraits stable_model_traits = {0.1570796326795, 0.2, 0.0628318530718, false};
PhysicalFlightModel realistic_model(realistic_model_traits);
PhysicalFlightModel stable_model(stable_model_traits);

namespace {

constexpr uint32_t LEFT_FAILED = FAULT_LEFT_ENGINE_FAILED;
constexpr uint32_t RIGHT_FAILED = FAULT_RIGHT_ENGINE_FAILED;
constexpr uint32_t BOTH_FAILED = LEFT_FAILED | RIGHT_FAILED;
constexpr uint32_t LEFT_FIRE = FAULT_LEFT_ENGINE_FIRE;
constexpr uint32_t RIGHT_FIRE = FAULT_RIGHT_ENGINE_FIRE;

// About 3.33 degrees.
constexpr double LEVEL_PITCH = 0.058119464091415;  // the fuselage sits nose up on its wheels
// 512 world units at 840 units to the metre.
constexpr double WHEEL_HEIGHT_METRES = 0.6095238095238096;
// Times 840 this is 268435440, so a clamped position still fits an int32 in world units.
constexpr double THEATRE_METRES = 319566.0;
constexpr double CEILING_METRES = 10000.0;
constexpr double SIX_DEGREES = 0.1047197551196667;
constexpr double ONE_AND_A_HALF_DEGREES = 0.02617993877991666;
constexpr double LOW_FUEL_SECONDS = 360.0;
constexpr double RESONANCE_ROLL = 0.00314159265359;
constexpr double NINE_DEGREES = 0.1570796326795;

// Compares with the whole mask, since a plain non-zero test would also be true with one engine
// out.
bool both_failed() { return (vrel_faults & BOTH_FAILED) == BOTH_FAILED; }
bool any_failed() { return (vrel_faults & BOTH_FAILED) != 0; }
bool on_carrier() { return user_drone != nullptr && (user_drone->flags & DRONE_ON_CARRIER) != 0; }

// The comms panel takes durations and timers in clock ticks.
int32_t get_frame_ticks() {
  // Full scale is 200 ticks, rounded to nearest: a delta_time of 0x08000000, a sixteenth of full
  // scale, gives 12.5 and so 13. Below a four-hundredth of full scale the result is 0, and the
  // timers stand still for that frame.
  return static_cast<int32_t>(std::lround(200.0 * delta_time / 2147483648.0));
}

// Moves a value `by` away from zero (negative for zero itself).
double push_from_zero(double value, double by) { return value > 0.0 ? value + by : value - by; }

// Brings a heading back to 0 up to 2 pi by one turn at most, so the input may be off by no more
// than that: -0.1 becomes about 6.18.
double wrap_heading(double psi) {
  if (psi >= MODEL_TWO_PI) return psi - MODEL_TWO_PI;
  if (psi < 0.0) return psi + MODEL_TWO_PI;
  return psi;
}

// Keeps roll between -pi and pi, again by a single turn: 3.2 becomes about -3.08.
double wrap_roll(double phi) {
  if (phi > MODEL_PI) return phi - MODEL_TWO_PI;
  if (phi < -MODEL_PI) return phi + MODEL_TWO_PI;
  return phi;
}

// Used when pitch passes the vertical. A heading of exactly pi gives 2 pi, which wrap_heading
// folds to 0 on the next step.
double turn_heading_half(double psi) {
  psi += MODEL_PI;
  return psi > MODEL_TWO_PI ? psi - MODEL_TWO_PI : psi;
}

// Expects a roll already within -pi to pi: 0.1 becomes about -3.04, which is the same bank seen
// from the opposite heading.
double turn_roll_half(double phi) {
  phi += MODEL_PI;
  return phi > MODEL_PI ? phi - MODEL_TWO_PI : phi;
}

// The shared generator, stepped; its bits 16 to 30 in place, modulo 100.
uint32_t draw_in_place_percent() {
  random_number_seed = step_random_seed(random_number_seed);
  // The low 16 bits are masked off, so the value is a multiple of 65536 and the remainder falls on
  // multiples of 4 from 0 to 96. The thresholds that add this draw to a score depend on that
  // range.
  return (random_number_seed & 0x7fff0000u) % 100u;
}

int32_t draw_runtime(int32_t modulo) { return get_runtime_random_number() % modulo; }

}  // namespace

// Gives the torque needed to turn the rotor at collective c and speed n, on the scale of engine
// torque. Collective 100 at 100 rpm costs 100, and collective 50 costs 60 * 100 / 110, about 54.5.
// Past 100 both slopes steepen: collective 110 costs 118, and 110 rpm at collective 100 costs 140,
// which holds back an overspeeding rotor.
double PhysicalFlightModel::compute_rotor_drag(double c, double n) {
  if (c <= 100.0) {
    const double t = c + 10.0;
    return n <= 100.0 ? t * n * 0.00909090909090909
                      : ((n - 100.0) * 4.0 + 100.0) * t * 0.00909090909090909;
  }
  const double s = (c - 100.0) * 1.8 + 100.0;
  return n <= 100.0 ? s * n * 0.01 : ((n - 100.0) * 8.0 + 100.0) * s * 0.01;
}

// Gives the trim angle for a forward airspeed in metres a second, in straight pieces that meet at
// their ends: 0 up to 13.9, 0.028 at 36.1 and 0.163 from 94.4 on. Flying backwards faster than 5
// raises it again, up to 0.05 at -10.
double PhysicalFlightModel::compute_gamma(double speed) {
  if (speed < -5.0) return (std::max(speed, -10.0) + 5.0) * -0.01;
  if (speed < 13.88888888888889) return 0.0;
  if (speed <= 36.1111111111111) return (speed - 13.88888888888889) * 0.00126;
  if (speed <= 94.44444444444444) return (speed - 36.1111111111111) * 0.002314285714285714 + 0.028;
  return 0.163;
}

// Interpolates the trim gain between table entries 500 kg apart, starting at 8500. A mass of 9250
// gives i = 1 and f = 250, halfway between 3.87 and 3.72, so 3.795.
double PhysicalFlightModel::get_gamma_const(double mass) {
  static constexpr double gains[8] = {4.0, 3.87, 3.72, 3.59, 3.46, 3.33, 3.2, 3.08};
  // Stopping at 11999 keeps i at 6 or below, so gains[i + 1] stays inside the table.
  mass = std::clamp(mass, 8500.0, 11999.0);
  const int i = std::clamp(static_cast<int>((mass - 8500.0) * 0.002), 0, 6);
  const double f = std::clamp(mass - 500.0 * i - 8500.0, 0.0, 500.0);
  return gains[i] + (gains[i + 1] - gains[i]) * f * 0.002;
}

// Has to follow a change of phi, theta or psi before the next step: the forces and the conversion
// to world axes use these cached values, and the viewpoint gets its attitude here.
void PhysicalFlightModel::update_trig_caches() {
  s_.sin_phi = std::sin(s_.phi);
  s_.cos_phi = std::cos(s_.phi);
  s_.sin_theta = std::sin(s_.theta);
  s_.cos_theta = std::cos(s_.theta);
  s_.tan_theta = std::tan(s_.theta);
  s_.sin_psi = std::sin(s_.psi);
  s_.cos_psi = std::cos(s_.psi);
  get_euler_mat(s_.sin_phi, s_.cos_phi, s_.sin_theta, s_.cos_theta, s_.sin_psi, s_.cos_psi,
                s_.mat_attitude);
  write_attitude_to_viewpoint(s_.mat_attitude, *model_vp);
}

// Clears the state, places the helicopter and picks one of three starts: fast low flight when the
// game flow is 1, airborne when the viewpoint lies above the ground, or standing on the ground.
void PhysicalFlightModel::initialise() {
  // The gusts are carried over the reset, so a restart goes on with the wind it had.
  const GustState kept = gusts_;
  s_ = PhysicalModelState{};
  gusts_ = kept;
  if (traits_.hard_effects) {
    compute_ground_resonance(1);
  } else {
    // Nothing here writes the stall; start it clear rather than show the
    // last realistic flight's.
    blade_stall_factor = 0.0;
  }
  clear_control_inputs();
  s_.mass = model_mass;
  // Scales the demanded moments by the inverse of mass: at 10000 kg the factor is 1.2, so a
  // lighter helicopter turns more briskly.
  s_.relative_mass = 12000.0 / model_mass;

  const double angle = binary_angle_to_radians(wind_direction);
  // One step of wind strength is 432 world units a second, so strength 10 is about 5.14 metres a
  // second.
  const double speed = wind_strength * 432.0 * METRES_PER_UNIT;
  s_.wind_x = std::sin(angle) * speed;
  s_.wind_y = std::cos(angle) * speed;

  infinite_fuel = 0;
  over_torque_flag = 1;
  projected_flight_time = 0.0;
  s_.fuel_consumption = 1.0;
  s_.max_fuel_consumption = 0.6;
  s_.g_zero = 9.8;
  s_.l_inertia = 2e-05;
  s_.m_inertia = 5e-06;
  s_.kdu = 14.0;
  s_.kdv = 200.0;
  s_.kdw = 300.0;
  s_.kge = 1.0;
  // This instance's own fuel, whichever model the front end has chosen.
  set_fuel(start_fuel);

  // Integer division drops the part below a metre: 1000 units become 1 m, and the object is then
  // placed at 840 units to match the state.
  s_.x = model_vp->x / 840;
  s_.y = model_vp->y / 840;
  s_.z = model_vp->z / 840;
  s_.ht = std::max(0, get_relative_ground_height(model_vp->x, model_vp->y) / 840);
  position_vrel_object(static_cast<int32_t>(s_.x * 840), static_cast<int32_t>(s_.y * 840),
                       static_cast<int32_t>(s_.z * 840 + MODEL_OBJECT_Z_OFFSET));

  // A current waypoint overrides the start heading, so that the nose points at it.
  if (user_drone != nullptr && user_drone->current_waypoint != nullptr) {
    const Waypoint& w = *user_drone->current_waypoint;
    start_heading = iarctan360f(subtract_wrapping(w.x, model_vp->x),
                                subtract_wrapping(w.y, model_vp->y));
  }
  s_.psi = binary_angle_to_radians(start_heading);
  s_.phi = signed_angle_to_radians(static_cast<int32_t>(start_roll));
  s_.theta = signed_angle_to_radians(static_cast<int32_t>(start_pitch));
  update_trig_caches();

  if (get_game_flow() == 1) {
    constexpr double NOSE_DOWN = -0.1256637061436;
    s_.z = s_.ht + 30.0;
    landing_gear_up = 1;
    actually_operate_landing_gear();
    s_.u = 72.0 * std::cos(NOSE_DOWN);
    s_.w = 72.0 * std::sin(NOSE_DOWN);
    // The wind is turned into body axes and taken off the body speeds. The airflow code adds it
    // back, so the start is at about 72 metres a second through the air, whatever the wind.
    double wu = s_.wind_y, wv = s_.wind_x, ww = 0.0;
    mat_mul_vec_euler(s_.mat_attitude, wu, wv, ww);
    s_.u -= wu;
    s_.v -= wv;
    s_.w -= ww;
    s_.theta = NOSE_DOWN;
    update_trig_caches();
    vrel_landed = 0;
    s_.collective = 90.0;
    s_.rotor_rpm = 100.0;
    s_.engine_rpm = 100.0;
    s_.engine_torque = 90.0;
  } else if (s_.z > s_.ht) {
    landing_gear_up = 1;
    actually_operate_landing_gear();
    vrel_landed = 0;
    s_.collective = 75.0;
    s_.rotor_rpm = 100.0;
    s_.engine_rpm = 75.0;
    s_.engine_torque = 75.0;
  } else {
    s_.z = s_.ht;
    landing_gear_up = 0;
    actually_operate_landing_gear();
    vrel_landed = 1;
    // A helicopter that starts on the ground counts as already asked, or ask_end_of_mission would
    // offer to end the mission at once. Taking off clears the flag.
    s_.landing_question_asked = 1;
    s_.collective = 30.0;
    s_.engine_rpm = 70.0;
    s_.engine_torque = 30.0;
    s_.rotor_rpm = 80.0;
    s_.theta = LEVEL_PITCH;
    update_trig_caches();
    model_pitch = 0;
    s_.rotor_sound = 0;
    // The brake call is a toggle, so it is made only while the brake is off.
    if (vrel_wheel_brake_on == 0) toggle_model_wheel_brake(KEY_B);
  }

  s_.left_engine_rpm = s_.right_engine_rpm = s_.engine_rpm;
  s_.engine_torque_ss = 100.0;
  model_engine_temp_1 = model_engine_temp_2 = 0.0;
  model_collective = 0.0;
  model_pitch = model_roll = 0;
  model_engine_torque_1 = model_engine_torque_2 = s_.engine_torque;
  model_engine_rpm_1 = model_engine_rpm_2 = s_.engine_rpm;
  model_rotor_rpm = s_.rotor_rpm;
  model_heading = static_cast<int32_t>(start_heading);
  clear_control_inputs();
  s_.model_acceleration = 1;
}

// Turns the fixed-point inputs into fractions and notes in user_input whether one has changed
// since the last stored set. On a carrier the stick and pedals are held at zero and just the
// collective gets through.
void PhysicalFlightModel::update_model_inputs() {
  s_.Jc = model_throttle_input * FIXED_FRACTION;
  if (on_carrier()) {
    s_.Jr = s_.Jq = s_.Jp = 0.0;
    return;
  }
  s_.Jr = model_heading_input * FIXED_FRACTION;
  s_.Jq = model_pitch_input * FIXED_FRACTION;
  s_.Jp = model_roll_input * FIXED_FRACTION;
  const double inputs[4] = {s_.Jc, s_.Jr, s_.Jq, s_.Jp};
  s_.user_input = !std::equal(inputs, inputs + 4, s_.previous_inputs);
  if (s_.user_input) std::copy(inputs, inputs + 4, s_.previous_inputs);
}

// Turns the inputs into rotor tilt, collective, tail moment and trim. It runs once a frame, before
// the steps, so it uses frame_time and not the step length.
void PhysicalFlightModel::update_control_rates() {
  if (control_has_abs_throttle != 0 && control_input_type != 1) {
    // An absolute throttle sets the collective directly and has a flat spot at 100, so that full
    // normal power is easy to hold. A scaled throttle of 0.25 gives 104.5, which is held at 100,
    // and 0.1 gives 124 and so 117. Without the spot the whole range would shift by 7 points at
    // the top.
    double c = 130.0 - static_cast<uint32_t>(model_throttle_input) * BINARY_ANGLE_FRACTION * 130.0 + 7.0;
    if (c > 100.0) c = c <= 107.0 ? 100.0 : c - 7.0;
    s_.collective = c;
  } else {
    // A relative throttle moves the collective instead: an input of 1 adds 50 points a second.
    s_.collective += s_.Jc * 50.0 * frame_time;
  }
  s_.collective = std::clamp(s_.collective, 1.0, 130.0);

  // Mixes a square and a linear part, so the stick is gentle near its centre: an input of 0.5
  // tilts the disc by about 0.118 rad and an input of 1 by 0.314.
  s_.cone_mu = (0.5 * std::fabs(s_.Jp) * s_.Jp + 0.5 * s_.Jp) * MODEL_PI * 0.1;
  // Tilt that would deepen the present bank loses effect: none when level, half at 90 degrees, all
  // of it when inverted. Tilt that rolls back towards level keeps its full strength.
  if (s_.phi != 0.0 && (s_.cone_mu > 0.0) == (s_.phi > 0.0) && s_.cone_mu != 0.0) {
    s_.cone_mu *= 0.5 + 0.5 * s_.cos_phi;
  }
  s_.cone_lambda = (0.3 * std::fabs(s_.Jq) * s_.Jq + 0.7 * s_.Jq) * MODEL_PI * 0.1;
  // Negative pitch tilt gets 0.7 of the strength, so full input gives about -0.22 rad against
  // 0.314 the other way.
  if (s_.cone_lambda < 0.0) s_.cone_lambda = std::max(s_.cone_lambda * 0.7, -MODEL_HALF_PI);
  if ((s_.theta > 0.0 && s_.cone_lambda > 0.0) || (s_.theta <= 0.0 && s_.cone_lambda < 0.0)) {
    s_.cone_lambda *= 1.1 - (1.0 - s_.cos_theta) * s_.cos_phi;
  }
  // The tail rotor follows the pedals with a lag, closing the gap at a rate of 0.7 a second
  // towards at most 2.
  s_.tail_rotor_moment +=
      (s_.Jr * std::fabs(s_.Jr) * 2.0 - s_.tail_rotor_moment) * frame_time * 0.7;

  if (vrel_landed == 0) {
    s_.gamma = compute_gamma(s_.air_u);
    if (s_.air_u < 0.0) {
      s_.gamma += 0.00314159265359;
    } else if (s_.air_u < 10.0) {
      s_.gamma -= 0.00314159265359;
    }
    s_.gamma_func_const = get_gamma_const(s_.mass);
    // Strong positive roll tilt weakens the trim: the factor is 1 at a tilt of 0.094 rad and 0.3
    // at 0.314.
    if (s_.cone_mu > traits_.cyclic_gain_threshold) {
      s_.gamma_func_const *= (0.4084070449667 - s_.cone_mu) * 3.1830988618376974;
    }
    // The trim comes in with collective and reaches its full share at 50, where twice the
    // collective meets the cap of 100.
    s_.beta = s_.gamma * s_.gamma_func_const * std::clamp(s_.collective * 2.0, 0.0, 100.0) * 0.01 +
              LEVEL_PITCH;
  } else {
    s_.gamma = 0.0;
    // Braking while rolling shifts the pitch that the wheels settle at by 0.025 rad: the nose dips
    // when rolling forwards and rises when rolling backwards.
    if (vrel_wheel_brake_on != 0 && s_.u > 0.1) s_.gamma = 0.02513274122872;
    if (vrel_wheel_brake_on != 0 && s_.u < -0.1) s_.gamma = -0.02513274122872;
    s_.beta = 0.0;
  }

  if (!traits_.hard_effects) return;
  if (both_failed()) {
    // Without engines the reaction torque dies away, by half each frame.
    s_.rotor_yawing_moment *= 0.5;
  } else {
    const double t = any_failed() ? s_.engine_torque * 0.6 : s_.engine_torque;
    // Torque 50 is the balance point with no yaw, and 100 gives 0.5 in the direction set by the
    // rotor's rotation.
    s_.rotor_yawing_moment = (t * 0.01 - 0.5) * rotor_rotation_reversal;
  }
}

// Lets the three gusts drift towards random targets and draws new targets once all three have come
// within 0.1. At a rate of 0.08 a second a gap of 3 takes some 42 seconds to close that far, so
// the wind changes slowly.
void PhysicalFlightModel::compute_wind_turbulance() {
  for (int i = 0; i < 3; ++i) {
    gusts_.gust[i] += (gusts_.target[i] - gusts_.gust[i]) * frame_time * 0.08;
  }
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(gusts_.target[i] - gusts_.gust[i]) > 0.1) return;
  }
  // At wind strength 10 the factor is 0.006, which gives side gusts of up to 3 metres a second
  // and, with the further 0.05, vertical ones of up to 0.15.
  const double s = (wind_strength * 0.4 + 2.0) * 0.001;
  gusts_.target[0] = (draw_runtime(1000) - 500) * s;
  gusts_.target[1] = (draw_runtime(1000) - 500) * s;
  gusts_.target[2] = (draw_runtime(1000) - 500) * s * 0.05;
}

// Adds the wind, turned into body axes, to the body speeds. The helicopter's own speed counts for
// less with height: the factor is about 0.916 at 1000 m. The wind is added unscaled.
void PhysicalFlightModel::compute_relative_airflow_vector() {
  double north = s_.wind_y, east = s_.wind_x, up = 0.0;
  if (traits_.hard_effects) {
    compute_wind_turbulance();
    north += gusts_.gust[1];
    east += gusts_.gust[0];
    up = gusts_.gust[2];
  }
  mat_mul_vec_euler(s_.mat_attitude, north, east, up);
  const double feet = s_.z * 3.2;
  const double k = feet <= 10000.0 ? 1.0 - feet * 2.61e-05 : 0.942 - feet * 2.036e-05;
  s_.air_u = s_.u * k + north;
  s_.air_v = s_.v * k + east;
  s_.air_w = s_.w * k + up;
}

// Works out the thrust and its body components, with the windmill, stall and vortex values that
// the engine, drag and moment code read afterwards. It therefore has to run after the airflow and
// before drag and moments.
void PhysicalFlightModel::compute_rotor_force() {
  const double v2 = s_.air_u * s_.air_u + s_.air_v * s_.air_v;
  const double dt = s_.m_frame_time;
  const double a = s_.air_w * std::cos(s_.cone_lambda) * std::cos(s_.cone_mu) -
                   s_.air_u * std::sin(s_.cone_lambda) * std::cos(s_.cone_mu) +
                   s_.air_v * std::sin(s_.cone_mu);

  // Air passing the rotor helps to turn it: nothing at rest, 20 at 10 metres a second and up to 40
  // at speed.
  s_.windmill = 40.0 - 4000.0 / (v2 + 100.0);
  if (s_.rotor_rpm > 100.0) {
    // Above 100 rpm d exceeds 44, and with the collective at 1 or more the amount taken off is
    // more than 40. The windmill help thus drops to 0 and cannot push the rotor further past 100.
    const double d = (s_.rotor_rpm - 90.0) * 4.444444444444444;
    s_.windmill -= s_.collective < 100.0 ? (s_.collective + 0.1304347826086956) * d : d;
  }
  s_.windmill = std::clamp(s_.windmill, 0.0, 40.0);

  // Forward flight adds lift: the factor is 1 in a hover, 1.35 at 10 metres a second and nears 1.7
  // at high speed.
  double lift = 1.7 - 70.0 / (v2 + 100.0);
  s_.blade_stall_factor = 0.0;
  s_.jiggle_wiggle = 0.0;
  if (traits_.hard_effects) {
    // Between 92 and 98 metres a second the lift fades to 0.6 of its value, and the stall branch
    // starts from that same 0.6, so there is no jump where the two meet.
    if (v2 > 8464.0 && v2 < 9604.0) {
      lift *= 1.0 - (v2 - 8464.0) * 0.4 * 0.0008771929824561404;
      s_.jiggle_wiggle = 0.0008771929824561404 * (v2 - 8464.0) * 0.004;
    } else if (v2 >= 9604.0) {
      // Stall grows with speed and is multiplied by tilt and collective. At 99 metres a second the
      // base is 9.85. Collective 20 doubles it and a level disc adds 2 percent, giving about 20,
      // while lowering the collective eases the stall.
      double b = (v2 - 9604.0) * 0.05;
      const double c = rotor_rotation_reversal >= 0.0 ? s_.cone_mu : -s_.cone_mu;
      b *= 1.0 + (c + 0.2513274122872) * 0.07639437268410473;
      b *= 1.0 + s_.collective * 0.05;
      s_.blade_stall_factor = std::clamp(b, 0.0, 100.0);
      s_.jiggle_wiggle = s_.blade_stall_factor * MODEL_PI * 0.0001388888888888889;
      lift = std::max(0.0, lift * (1.0 - s_.blade_stall_factor * 0.008) * 0.6);
    }
    blade_stall_factor = s_.blade_stall_factor;
    if (v2 <= 8464.0) {
      // Vortex ring builds while sinking faster than 10 metres a second through the air at under 7
      // of horizontal airspeed with the collective above 20. Pulling more collective makes it grow
      // faster and raises its cap, which is 70 at collective 70. Otherwise it decays by half its
      // value a second.
      if (v2 < 49.0 && s_.collective > 20.0 && s_.air_w > 10.0) {
        const double s = 10.0 * ((49.0 - v2) * 0.04 * 10.0 * (s_.collective - 20.0) * 0.1);
        s_.vortex_ring_effect += (std::min(s_.air_w, 15.0) - 10.0) * s * 0.1 * 10.0 * dt;
        s_.vortex_ring_effect =
            std::clamp(s_.vortex_ring_effect, 0.0, (s_.collective + 70.0) * 0.5);
      } else {
        s_.vortex_ring_effect -= s_.vortex_ring_effect * dt * 0.5;
      }
    }
  } else if (v2 > 8464.0 && v2 < 10000.0) {
    lift *= 1.0 - (v2 - 8464.0) * 0.5 * 0.0006510416666666666;
  } else if (v2 >= 10000.0) {
    lift = std::max(lift * (1.0 - (v2 - 10000.0) * 0.001) * 0.5, 0.15);
  }

  // Thin air: no thrust left at 7556 m; above that the factor would turn
  // the thrust downward, so it stops at 0.
  const double altitude = s_.z > 2000.0 ? std::max(0.0, 1.0 - (s_.z - 2000.0) * 0.00018) : 1.0;
  // Flow through the disc adds thrust when sinking and takes it away when climbing, which damps
  // vertical motion. With a at 10 and no forward speed it is 0.5 * 10 * 1500 + 20000 = 27500.
  const double inflow =
      std::clamp((std::min(v2, 100.0) * 0.005 + 0.5) * a * 1500.0 + 20000.0, 15000.0, 150000.0);
  const double h = s_.z - s_.ht;
  // Ground effect raises thrust below 40 m, up to 1.33 times when level on the ground in still
  // air. It fades with airspeed and is gone there by about 8 metres a second.
  s_.kge = h < 40.0 ? std::max(1.0, 1.0 + (40.0 - h) * s_.cos_theta * s_.cos_phi * 0.00825 -
                                        v2 * 0.005)
                    : 1.0;
  s_.rotor_drag = compute_rotor_drag(s_.collective, s_.rotor_rpm);

  // Collective past 100 counts half, so 130 acts as 115.
  const double pitch_law = s_.collective < 100.0 ? s_.collective : s_.collective * 0.5 + 50.0;
  // At collective 80 and 100 rpm in a still hover away from the ground this gives 88000 N, and the
  // inflow part below adds 4000. The sum carries about 9400 kg.
  s_.rotor_force = pitch_law * s_.rotor_rpm * 11.0;
  s_.rotor_force *= lift;
  s_.rotor_force *= s_.kge;
  s_.rotor_force += (std::min(v2, 200.0) + 50.0) * (s_.rotor_rpm * 0.01 * inflow) * 0.004;
  s_.rotor_force *= traits_.hard_effects ? (1.0 - 0.01 * s_.vortex_ring_effect) * altitude : altitude;

  // Positive w points down, so lift is negative here. The trim angle beta is taken off the fore
  // and aft tilt before the thrust is split.
  s_.rotor_u = -s_.rotor_force * std::sin(s_.cone_lambda - s_.beta);
  s_.rotor_v = s_.rotor_force * std::sin(s_.cone_mu);
  s_.rotor_w = -s_.rotor_force * std::cos(s_.cone_lambda - s_.beta) * std::cos(s_.cone_mu);
}

// Sets drag factors from the gear and ground contact, then opposes the airflow along each body
// axis. The added 3 and 6 leave some drag near zero speed, where a pure square would vanish.
void PhysicalFlightModel::compute_drag() {
  // Here skids means that the gear is up, which lowers drag in the air. On the ground it brakes
  // like a locked wheel: the factor is 13 * 9 = 117, against 19 * 3 = 57 for free wheels.
  const bool skids = landing_gear_up != 0;
  s_.kdu = skids ? 13.0 : 19.0;
  s_.kdv = skids ? 200.0 : 250.0;
  s_.kdw = skids ? 300.0 : 350.0;
  if (vrel_landed != 0) {
    s_.kdu *= 3.0;
    if (vrel_wheel_brake_on != 0 || skids) s_.kdu *= 3.0;
  }
  if (s_.u < 0.0) s_.kdu *= 2.0 - s_.u * 0.1;
  s_.drag_u = -s_.kdu * s_.air_u * (std::fabs(s_.air_u) + 3.0);
  s_.drag_v = -s_.kdv * s_.air_v * (std::fabs(s_.air_v) + 3.0);
  const double a =
      s_.air_w + std::tan((s_.gamma - LEVEL_PITCH) * 0.35714285714285715) * s_.air_u;
  s_.drag_w = -s_.kdw * a * (std::fabs(a) + 6.0);
  if (traits_.hard_effects) s_.drag_w *= 1.0 - s_.vortex_ring_effect * 0.008;
}

// Works out the demands for roll, pitch and yaw in the air from tilt, stall, damping and the
// airflow. The roll demand is still a moment and model applies the inertia to it, whereas the
// pitch and yaw demands are already angular accelerations.
void PhysicalFlightModel::compute_moments_airborne() {
  const double abs_u = std::fabs(s_.air_u);
  const double rpm = s_.rotor_rpm * 0.01;
  const double stall = s_.blade_stall_factor;
  const double vortex = s_.vortex_ring_effect;

  // Spinning faster than 0.63 rad a second at under 25 metres a second weakens the pull back to
  // level. At a yaw rate of 1.128 and a speed of 5 the coupling is 3, which leaves a quarter of
  // it.
  const double coupling = abs_u < 25.0 && std::fabs(s_.r) > 0.628318530718
                              ? (std::fabs(s_.r) - 0.628318530718) * 2.0 * (25.0 - abs_u) * 0.15
                              : 0.0;
  constexpr double KNEE = 1.0367255756847;
  // The righting moment is four times as steep beyond 1.04 rad of bank. The added constant is the
  // moment at the knee, 20000 * 1.0367, so both pieces meet there.
  double roll_stiffness = s_.phi * 20000.0;
  if (s_.phi > KNEE) roll_stiffness = (s_.phi - KNEE) * 80000.0 + 20734.511513694;
  if (s_.phi < -KNEE) roll_stiffness = (s_.phi + KNEE) * 80000.0 - 20734.511513694;
  roll_stiffness /= 1.0 + coupling;

  const double f = std::clamp(s_.air_u, 0.0, 40.0) * 0.01 + 0.6;
  const double sin_mu = std::sin(s_.cone_mu);
  if (!traits_.hard_effects || stall <= 0.01) {
    s_.l_dem = (s_.rotor_force + 500000.0) * sin_mu * 0.65 * f * rpm;
    if (traits_.hard_effects) s_.l_dem *= 1.0 - 0.01 * vortex * 0.7;
  } else if (rotor_rotation_reversal > 0.0) {
    s_.l_dem = (s_.rotor_force + 500000.0) * std::max(sin_mu, 0.0) * 0.65 * f * rpm +
               stall * 0.01 * 70000.0;
  } else {
    s_.l_dem = (s_.rotor_force + 500000.0) * std::min(sin_mu, 0.0) * 0.65 * f * rpm -
               stall * 0.01 * 70000.0;
  }
  s_.l_dem -= roll_stiffness;
  s_.l_dem -= s_.p * (std::fabs(s_.p) + 1.3) * 50000.0;
  s_.l_dem *= s_.relative_mass;

  double w_flow = s_.air_w;
  // Vertical flow acts on the tail at 0.4 strength in a hover and in full from 30 metres a second.
  if (abs_u < 30.0) w_flow *= abs_u * 0.6 * 0.03333333333333333 + 0.4;
  const double steps = static_cast<double>(static_cast<int64_t>(abs_u) / 200);
  const double sin_lambda = std::sin(s_.cone_lambda);
  if (traits_.hard_effects) {
    s_.q_dem = (s_.rotor_force + 550000.0) * sin_lambda * 0.22 * (1.0 - stall * 0.01) +
               stall * 0.01 * 60000.0;
    s_.q_dem *= (1.0 - steps) * (s_.m_inertia * 4.0) * rpm;
    s_.q_dem *= 1.0 - vortex * 0.01 * 0.7;
  } else {
    s_.q_dem = (s_.rotor_force + 550000.0) * 0.22 * sin_lambda * (1.0 - steps) * s_.m_inertia *
               4.0 * rpm;
  }
  double s;
  if (s_.air_u > 0.0) {
    // The two constants cancel the halved level pitch, so e is half of gamma plus 0.0785.
    const double e = (s_.gamma - LEVEL_PITCH) * 0.5 + 0.07853981633975 + 0.0290597320457075;
    s = -w_flow * std::cos(e) - std::sin(e) * s_.air_u;
  } else {
    s = -w_flow * std::cos(NINE_DEGREES) + std::sin(NINE_DEGREES) * s_.air_u;
  }
  // The offset keeps the value away from zero, and the next line squares it while keeping its
  // sign.
  s = push_from_zero(s * 0.16 * 0.8 - s_.q, 0.1);
  s *= std::fabs(s) + 0.08;
  s_.q_dem += traits_.hard_effects ? (1.0 - vortex * 0.008) * s * 0.07 : s * 0.07;
  // The righting term stays outside the clamp, so it still acts when stick and airflow have used
  // up the range of 2.
  s_.q_dem = std::clamp(s_.q_dem - 0.8 * s_.q, -2.0, 2.0) -
             std::sin(s_.theta + s_.gamma - LEVEL_PITCH) * s_.cos_phi * 0.4 / (1.0 + coupling);
  s_.q_dem *= s_.relative_mass;

  double side_flow = s_.air_v;
  if (abs_u < 10.0) side_flow *= abs_u * 0.6 * 0.1 + 0.4;
  double y = push_from_zero(side_flow * 0.16 - s_.r, 0.02);
  y *= std::fabs(y) + 0.1;
  s_.r_dem = y * 0.8 - s_.tail_rotor_moment - s_.rotor_yawing_moment;
  s_.r_dem = std::clamp(s_.r_dem - 0.8 * s_.r, -2.0, 2.0) * s_.relative_mass;
}

// Replaces the airborne moments while the helicopter stands on its gear. The w_dot read here is
// the one from the previous step, because model updates it after the moments.
void PhysicalFlightModel::compute_moments_landed() {
  const bool wheels = landing_gear_up == 0;
  const double rpm = s_.rotor_rpm * 0.01;
  const double sin_mu = std::sin(s_.cone_mu);
  constexpr double SMALL_ROLL = 0.02199114857513;
  if (traits_.hard_effects) {
    if (invulnerable != 0 || no_crashes != 0) {
      s_.dynamic_roll_over_effect = 0.0;
    } else {
      // Rollover risk is a percentage that grows with the square of the tilt: at 0.1 rad with
      // w_dot 0 and no side flow it is about 15.8, and full tilt reaches 100. At 100 the stick's
      // moment doubles and the righting moment is gone.
      double d = s_.cone_mu * s_.cone_mu * 15.83143494411319;
      d *= s_.cone_mu > 0.0 ? std::max(0.1, 1.0 + s_.air_v * 0.25)
                            : std::max(0.1, 1.0 - s_.air_v * 0.25);
      d *= std::max(0.0, 2.0 - s_.w_dot) * 50.0;
      s_.dynamic_roll_over_effect = std::clamp(d, 0.0, 100.0);
    }
    // Raising the collective takes weight off the wheels, so the righting moment is down to half
    // at collective 100.
    const double k = (200.0 - s_.collective) * 0.005;
    const double g = s_.phi > -SMALL_ROLL && s_.phi <= SMALL_ROLL
                         ? s_.phi * 1000000.0 * k
                         : s_.phi * 0.007 * 10000000.0 * k * std::max(s_.w_dot, 2.0);
    s_.l_dem = wheels ? (s_.rotor_force + 200000.0) * sin_mu * 0.08 * rpm : 0.0;
    s_.l_dem *= 1.0 + s_.dynamic_roll_over_effect * 0.01;
    s_.l_dem -= 0.01 * (100.0 - s_.dynamic_roll_over_effect) * g;
    s_.l_dem -= std::fabs(s_.phi) > SMALL_ROLL ? s_.p * 40000.0 : s_.p * 500000.0;
  } else {
    const double g = s_.phi * 120000.0 * (200.0 - s_.collective) * 0.005;
    s_.l_dem = wheels ? (s_.rotor_force + 500000.0) * sin_mu * 0.03 * rpm : 0.0;
    s_.l_dem -= g;
    s_.l_dem -= s_.p * 200000.0;
  }
  s_.l_dem *= s_.relative_mass;

  s_.q_dem = wheels ? std::sin(s_.cone_lambda) * 0.05 : 0.0;
  // The stick's share is limited to 0.2 while the pull towards the resting pitch can reach 1, so
  // the wheels win over the stick.
  s_.q_dem = std::clamp(s_.q_dem - s_.q, -0.2, 0.2) -
             std::clamp((s_.theta + s_.gamma - LEVEL_PITCH) * 4.0, -1.0, 1.0) * s_.cos_phi;
  s_.q_dem *= s_.relative_mass;

  double y = push_from_zero(s_.air_v * 0.01 * 0.16 - s_.r, 0.2);
  y *= std::fabs(y) + 0.5;
  s_.r_dem = (y * 0.8 - 0.5 * (s_.tail_rotor_moment + s_.rotor_yawing_moment) *
                            (s_.collective + 100.0) * 0.005) *
             s_.relative_mass;
  // The wheels limit how hard the helicopter can turn: about 0.075 at rest with w_dot 0, more when
  // rolling or when the load on them is light.
  const double grip = (std::min(std::fabs(s_.u), 5.0) + std::max(0.0, 3.0 - s_.w_dot) * 0.5) *
                      0.05026548245744;
  s_.r_dem = std::clamp(s_.r_dem, -grip, grip) - s_.r;
}

// Runs a roll oscillation whose amplitude grows on the ground and shrinks in the air or with the
// collective below 20. A non-zero argument just clears it. The step in roll goes out through
// ground_resonance_phi_delta, which integrate_sub_step adds to phi.
void PhysicalFlightModel::compute_ground_resonance(int32_t reset) {
  if (reset != 0) {
    s_.resonance_offset = s_.resonance_time = s_.resonance_amplitude = 0.0;
    return;
  }
  const double dt = s_.m_frame_time;
  s_.resonance_time += dt;
  const double step = dt * 0.2 * MODEL_PI;
  if (vrel_landed == 0) {
    s_.resonance_amplitude -= step * 0.03;
  } else if (s_.collective >= 20.0) {
    // Grows by about 0.0314 rad a second, so it takes some 5 seconds from zero to the limit of 9
    // degrees.
    s_.resonance_amplitude += step * 0.05;
  } else {
    s_.resonance_amplitude -= (20.0 - s_.collective) * 0.05 * step * 0.05;
  }
  if (s_.resonance_amplitude <= 0.0) {
    s_.resonance_offset = s_.resonance_time = s_.resonance_amplitude = 0.0;
    s_.ground_resonance_flag = 0;
    // The oscillation has died out on the ground, so the landing is judged with the real roll.
    if (vrel_landed != 0) landing_evaluation(s_.u, s_.v, s_.z_dot, s_.theta, s_.phi);
    return;
  }
  if (s_.resonance_amplitude >= NINE_DEGREES) {
    s_.resonance_amplitude = NINE_DEGREES;
    // After 5 seconds at full amplitude each step may end the flight's luck: at 6 seconds a draw
    // above 40 has the landing judged with a roll of pi, that is, upside down.
    if (s_.resonance_time > 5.0 && draw_in_place_percent() + s_.resonance_time * 10.0 > 100.0) {
      landing_evaluation(s_.u, s_.v, s_.z_dot, s_.theta, MODEL_PI);
    }
  }
  const double offset = std::sin(s_.resonance_time * 3.0 * MODEL_PI) * s_.resonance_amplitude;
  // Passes on the change since the last step and not the offset itself, so that the sum of the
  // steps follows the sine.
  s_.ground_resonance_phi_delta = offset - s_.resonance_offset;
  s_.resonance_offset = offset;
  // Applies at any amplitude above zero. At 12 seconds a draw above 80 is needed, and past 20
  // seconds no draw can prevent it.
  if (s_.resonance_time > 10.0 && draw_in_place_percent() + s_.resonance_time * 10.0 > 200.0) {
    landing_evaluation(s_.u, s_.v, s_.z_dot, s_.theta, MODEL_PI);
  }
  s_.ground_resonance_effect += s_.ground_resonance_phi_delta;
}

// Computes the rates of change for one step and leaves their integration to the caller. Airflow
// comes first, then rotor force, drag and moments, since each uses results of those before it.
void PhysicalFlightModel::model() {
  const double inv_m = 1.0 / s_.mass;
  const double g = s_.g_zero;
  const double dt = s_.m_frame_time;
  const bool landed = vrel_landed != 0;
  // Read before the forces are renewed, so it shows the load of the previous step.
  model_g_force = landed ? 1.0 : -(s_.rotor_w + s_.drag_w) * inv_m / g;

  compute_relative_airflow_vector();
  compute_rotor_force();
  compute_drag();
  if (landed) {
    compute_moments_landed();
  } else {
    compute_moments_airborne();
  }
  if (traits_.hard_effects && s_.ground_resonance_flag != 0) compute_ground_resonance(0);

  const double fu = s_.rotor_u + s_.drag_u, fv = s_.rotor_v + s_.drag_v, fw = s_.rotor_w + s_.drag_w;
  const double sin_theta = s_.sin_theta, cos_theta = s_.cos_theta;
  if (!landed) {
    s_.u_dot = (s_.v * s_.r - s_.q * s_.w) - g * sin_theta + fu * inv_m;
    s_.v_dot = -s_.r * s_.u + s_.p * s_.w + g * s_.sin_phi * cos_theta + fv * inv_m;
    s_.w_dot = g * s_.cos_phi * cos_theta + (s_.q * s_.u - s_.p * s_.v) + fw * inv_m;
  } else {
    // On the ground the parts of gravity along the forward and side axes are left out, so a parked
    // helicopter does not slide because of its tilt.
    s_.u_dot = (s_.v * s_.r - s_.q * s_.w) + fu * inv_m;
    s_.v_dot = -s_.r * s_.u + s_.p * s_.w + fv * inv_m;
    const double vertical = traits_.hard_effects ? g * cos_theta : g * s_.cos_phi * cos_theta;
    s_.w_dot = vertical + (s_.q * s_.u - s_.p * s_.v) + fw * inv_m;
    // As written: a speed compared with sub-step lengths in seconds.
    if (vrel_wheel_brake_on != 0 || landing_gear_up != 0) {
      if (s_.u < -dt) s_.u_dot += 3.0;
      if (s_.u > 2.0 * dt) s_.u_dot -= 3.0;
    }
  }

  const double turn = s_.q * s_.sin_phi + s_.r * s_.cos_phi;
  s_.phi_dot = s_.p + turn * s_.tan_theta;
  s_.theta_dot = s_.q * s_.cos_phi - s_.r * s_.sin_phi;
  s_.psi_dot = turn / cos_theta;
  // Only roll is still a moment: 50000 times the inertia factor of 2e-05 gives 1 rad per second
  // squared.
  s_.p_dot = s_.l_dem * s_.l_inertia;
  s_.q_dot = s_.q_dem;
  s_.r_dot = s_.r_dem;

  // Ordered right, forward, up to match the rows of the attitude matrix, hence the minus on the
  // downward w.
  double a = s_.v, b = s_.u, c = -s_.w;
  mat_trans_mul_vec_euler(s_.mat_attitude, a, b, c);
  s_.x_dot = a;
  s_.y_dot = b;
  s_.z_dot = c;
  if (landed) {
    s_.z_dot = std::max(s_.z_dot, 0.0);
    s_.theta_dot = std::clamp(s_.theta_dot, -ONE_AND_A_HALF_DEGREES, ONE_AND_A_HALF_DEGREES);
    s_.q = std::clamp(s_.q, -ONE_AND_A_HALF_DEGREES, ONE_AND_A_HALF_DEGREES);
    s_.psi_dot = std::clamp(s_.psi_dot, -SIX_DEGREES, SIX_DEGREES);
    s_.r = std::clamp(s_.r, -SIX_DEGREES, SIX_DEGREES);
    if (!traits_.hard_effects) {
      s_.phi_dot = std::clamp(s_.phi_dot, -ONE_AND_A_HALF_DEGREES, ONE_AND_A_HALF_DEGREES);
      s_.p = std::clamp(s_.p, -ONE_AND_A_HALF_DEGREES, ONE_AND_A_HALF_DEGREES);
    }
  }
}

// Shakes the angles by up to 0.7 of jiggle_wiggle each. The three random draws are made even when
// that is 0, so each step moves the generator on.
void PhysicalFlightModel::jiggle_wiggle_angles() {
  for (double* angle : {&s_.phi, &s_.theta, &s_.psi}) {
    const int32_t r = draw_runtime(2000) - 1000;
    *angle += r * 0.001 * s_.jiggle_wiggle * 0.7;
  }
}

// Advances speeds, then angles, then turn rates and at last the position by one short step. The
// limits for standing on the ground come before the position is moved, so that they shape it.
void PhysicalFlightModel::integrate_sub_step() {
  const double dt = s_.m_frame_time;
  model();
  s_.u = std::clamp(s_.u + s_.u_dot * dt, -100.0, 450.0);
  s_.v = std::clamp(s_.v + s_.v_dot * dt, -100.0, 100.0);
  s_.w = std::clamp(s_.w + s_.w_dot * dt, -75.0, 75.0);

  const bool resonance = traits_.hard_effects && s_.ground_resonance_flag != 0;
  // During ground resonance the oscillation alone moves the roll and the normal roll rate is set
  // aside.
  s_.phi += resonance ? s_.ground_resonance_phi_delta : s_.phi_dot * dt;
  s_.theta += s_.theta_dot * dt;
  s_.psi = wrap_heading(s_.psi + s_.psi_dot * dt);
  s_.phi = wrap_roll(s_.phi);
  // Pitch past the vertical is folded back and the other two angles turn by half a turn, which
  // describes the same attitude: 1.67 becomes about 1.47.
  if (s_.theta >= MODEL_HALF_PI) {
    s_.theta = MODEL_PI - s_.theta;
    s_.psi = turn_heading_half(s_.psi);
    s_.phi = turn_roll_half(s_.phi);
  } else if (s_.theta < -MODEL_HALF_PI) {
    s_.theta = -MODEL_PI - s_.theta;
    s_.psi = turn_heading_half(s_.psi);
    s_.phi = turn_roll_half(s_.phi);
  }
  s_.p = std::clamp(s_.p + s_.p_dot * dt, -MODEL_PI, MODEL_PI);
  s_.q = std::clamp(s_.q + s_.q_dot * dt, -MODEL_PI, MODEL_PI);
  s_.r = std::clamp(s_.r + s_.r_dot * dt, -MODEL_PI, MODEL_PI);

  if (vrel_landed != 0) {
    s_.phi = std::clamp(s_.phi, -traits_.ground_roll_limit, traits_.ground_roll_limit);
    s_.theta = std::clamp(s_.theta, 0.0, SIX_DEGREES);
    s_.theta_dot = std::clamp(s_.theta_dot, -ONE_AND_A_HALF_DEGREES, ONE_AND_A_HALF_DEGREES);
    s_.q = std::clamp(s_.q, -ONE_AND_A_HALF_DEGREES, ONE_AND_A_HALF_DEGREES);
    s_.psi_dot = std::clamp(s_.psi_dot, -SIX_DEGREES, SIX_DEGREES);
    s_.r = std::clamp(s_.r, -SIX_DEGREES, SIX_DEGREES);
    if (!traits_.hard_effects) {
      s_.phi_dot = std::clamp(s_.phi_dot, -ONE_AND_A_HALF_DEGREES, ONE_AND_A_HALF_DEGREES);
      s_.p = std::clamp(s_.p, -ONE_AND_A_HALF_DEGREES, ONE_AND_A_HALF_DEGREES);
    }
    // Without this the braking force would push the helicopter back and forth around zero speed.
    if ((vrel_wheel_brake_on != 0 || landing_gear_up != 0) && std::fabs(s_.u) < 0.5) s_.u = 0.0;
    // At wings level a w of u * tan(theta) is motion along flat ground, so this stops the body
    // from sinking into it.
    s_.w = std::min(s_.w, s_.u * s_.tan_theta);
    s_.v = 0.0;
    s_.z_dot = std::max(s_.z_dot, 0.0);
    // With no climb the height follows the ground, so rolling over uneven terrain stays in
    // contact.
    s_.z = s_.z_dot == 0.0 ? s_.ht : std::max(s_.z, s_.ht);
  }

  s_.x = std::clamp(s_.x + s_.x_dot * dt, 0.0, THEATRE_METRES);
  s_.y = std::clamp(s_.y + s_.y_dot * dt, 0.0, THEATRE_METRES);
  s_.z += s_.z_dot * dt;
  s_.ht = std::max(s_.ht, 0.0);
  s_.z = std::clamp(s_.z, s_.ht, CEILING_METRES);
  if (traits_.hard_effects) jiggle_wiggle_angles();
  // Comes last, so that the next step and the viewpoint see the final angles, the shaking
  // included.
  update_trig_caches();
}

// Balances engine torque and windmill help against rotor drag to change the rotor speed, and moves
// the torque towards what the collective demands.
void PhysicalFlightModel::engine_calculations() {
  const double f = frame_time;
  const double k = both_failed() ? 0.2 : any_failed() ? 0.6 : 1.0;
  const double net = std::clamp(s_.engine_torque * k + s_.windmill - s_.rotor_drag, -130.0, 130.0);
  auto droop = [this](double demand) {
    // A slow rotor asks for more torque: at 87 rpm a demand of 60 rises by 10 * 40 * 0.01 to 64.
    if (s_.rotor_rpm < 97.0 && demand < 100.0) demand += (97.0 - s_.rotor_rpm) * (100.0 - demand) * 0.01;
    return demand;
  };
  if (both_failed()) {
    s_.engine_torque_ss = 0.0;
  } else if (any_failed()) {
    // One engine passes on 0.6 of the torque, so the demand is raised by 1.67 to make up for it.
    // The cap of 130 on the torque leaves 78 at the rotor, and a collective that needs more slows
    // it down.
    s_.engine_torque_ss =
        std::clamp(droop(compute_rotor_drag(s_.collective, 100.0)), 0.0, 130.0) * 1.67;
  } else {
    const double demand =
        s_.collective < 100.0 ? compute_rotor_drag(s_.collective, 100.0) : s_.collective;
    s_.engine_torque_ss = std::clamp(droop(demand), 2.0, 130.0);
  }
  s_.engine_torque = std::clamp(
      s_.engine_torque + (s_.engine_torque_ss - s_.engine_torque) * 1.6 * f, 0.0, 130.0);
  s_.rotor_rpm = std::clamp(s_.rotor_rpm + net * traits_.rotor_acceleration * f, 0.0, 130.0);
  // Maps torque 0 to 55 and 100 to 100, where the second branch takes over.
  s_.engine_rpm =
      s_.engine_torque < 100.0 ? s_.engine_torque * 45.0 * 0.01 + 55.0 : s_.engine_torque;
  s_.left_engine_rpm =
      (vrel_faults & LEFT_FAILED) != 0 ? s_.left_engine_rpm - s_.left_engine_rpm * f : s_.engine_rpm;
  s_.right_engine_rpm = (vrel_faults & RIGHT_FAILED) != 0
                            ? s_.right_engine_rpm - s_.right_engine_rpm * f
                            : s_.engine_rpm;
}

// The common temperature closes in on 8 times the engine rpm, 800 at rpm 100, at a quarter of the
// gap a second. A burning engine keeps its own value, so that model_faults can go on heating it
// from frame to frame.
void PhysicalFlightModel::engine_temperature_calculations() {
  s_.engine_temperature = std::clamp(
      s_.engine_temperature +
          (std::trunc(s_.engine_rpm * 8.0) - s_.engine_temperature) * 0.25 * frame_time,
      0.0, 1000.0);
  if ((vrel_faults & LEFT_FIRE) == 0) s_.left_engine_temperature = s_.engine_temperature;
  if ((vrel_faults & RIGHT_FIRE) == 0) s_.right_engine_temperature = s_.engine_temperature;
}

// Burns fuel according to torque and derives the remaining time, the low-fuel fault and the mass
// from it. Running dry fails both engines.
void PhysicalFlightModel::fuel_calculations() {
  if (infinite_fuel != 0 || invulnerable != 0) {
    s_.mass = model_mass;
  } else if (s_.fuel > 0.0) {
    // Ranges from 0.3 a second at no torque to 0.9 at 130. At torque 75 it is about 0.646, so 2130
    // of fuel lasts about 55 minutes.
    s_.fuel_consumption =
        s_.max_fuel_consumption * 0.007692307692307693 * s_.engine_torque + 0.3;
    s_.fuel -= s_.fuel_consumption * frame_time;
    projected_flight_time = s_.fuel / s_.fuel_consumption;
    if (projected_flight_time < LOW_FUEL_SECONDS) {
      vrel_faults |= FAULT_LOW_FUEL;
    } else {
      vrel_faults &= ~FAULT_LOW_FUEL;
    }
    s_.mass = s_.fuel * 0.7 + model_mass;
  } else {
    // The failed bits are set a few lines below, so this message appears in the first dry frame
    // and is not repeated. It is also left out if an engine had already failed.
    if (!any_failed()) add_comms_panel_message("OUT OF FUEL", 3, 2000);
    s_.mass = model_mass;
    s_.fuel = 0.0;
    projected_flight_time = 0.0;
    vrel_faults |= BOTH_FAILED;
  }
  // Mass above 10000 counts at 0.8 of its excess: 11000 becomes 10800.
  if (s_.mass > 10000.0) s_.mass -= (s_.mass - 10000.0) * 0.2;
  s_.relative_mass = 12000.0 / s_.mass;
}

// Turns overload into fire and fire into engine failure by way of two timers and the engine
// temperatures, and keeps the rotor sound in step. It has to follow the temperature update, which
// would otherwise overwrite the heat added here before it is published.
void PhysicalFlightModel::model_faults() {
  const double f = frame_time;
  const int32_t ticks = get_frame_ticks();
  if (s_.rotor_rpm < 90.0) {
    vrel_faults |= FAULT_LOW_ROTOR_RPM;
  } else {
    vrel_faults &= ~FAULT_LOW_ROTOR_RPM;
  }

  if ((vrel_faults & FAULT_HYDRAULICS) != 0) {
    if (s_.engine_torque_ss > 80.0) {
      s_.left_engine_temperature += 5.0 * f;
      s_.right_engine_temperature += 5.0 * f;
      // At a torque demand of 100 the timer gains two thirds of a tick per tick, so both engines
      // catch fire after some 6000 ticks. At 80 or less it runs back.
      s_.gearbox_timer += ticks * (s_.engine_torque_ss - 80.0) * 0.03333333333333333;
    } else {
      s_.gearbox_timer -= ticks;
    }
  }
  s_.gearbox_timer = std::clamp(s_.gearbox_timer, 0.0, 6000.0);
  if (s_.gearbox_timer > 4000.0) {
    vrel_faults |= LEFT_FIRE | RIGHT_FIRE;
    s_.gearbox_timer = 0.0;
  }

  // A burning engine heats until a fresh draw of its failing point is
  // passed; once failed it is left alone (no failure message every frame).
  auto burn = [this, f](uint32_t fire, uint32_t failed, double& temperature, const char* text) {
    if ((vrel_faults & fire) == 0 || (vrel_faults & failed) != 0) return;
    temperature += 20.0 * f;
    // The draw lies between 950 and 1148 while temperatures are capped at 1000 each frame, so an
    // engine at the cap goes on until a low draw comes up.
    const double threshold = 950 + draw_runtime(100) + draw_runtime(100);
    if (temperature > threshold) {
      vrel_faults |= failed;
      add_comms_panel_message(text, 3, 2000);
      // Clearing the flag lets a second burning engine announce its own overheating.
      s_.overheat_message = 0;
    }
  };
  const bool burning = ((vrel_faults & LEFT_FIRE) != 0 && (vrel_faults & LEFT_FAILED) == 0) ||
                       ((vrel_faults & RIGHT_FIRE) != 0 && (vrel_faults & RIGHT_FAILED) == 0);
  if (burning) {
    if (s_.overheat_message == 0) {
      add_comms_panel_message("ENGINE OVERHEAT", 3, 2000);
      s_.overheat_message = 1;
    }
    burn(LEFT_FIRE, LEFT_FAILED, s_.left_engine_temperature, "LHS ENG FAILED");
    burn(RIGHT_FIRE, RIGHT_FAILED, s_.right_engine_temperature, "RHS ENG FAILED");
  }
  s_.left_engine_temperature = std::clamp(s_.left_engine_temperature, 0.0, 1000.0);
  s_.right_engine_temperature = std::clamp(s_.right_engine_temperature, 0.0, 1000.0);

  if (both_failed()) {
    if (s_.rotor_rpm > 20.0) {
      // The state records which sound runs, 1 for engines and 2 for a rotor turning without them,
      // so that a sound starts on a change and not anew each frame.
      if (s_.rotor_sound != 2) {
        stop_rotor_sound();
        start_rotor2_sound();
        s_.rotor_sound = 2;
      }
    } else if (s_.rotor_sound > 0) {
      stop_rotor_sound();
      s_.rotor_sound = 0;
    }
  } else if (s_.rotor_sound != 1) {
    stop_rotor_sound();
    start_rotor1_sound();
    s_.rotor_sound = 1;
  }

  if (over_torque_flag != 0) {
    if (s_.engine_rpm >= 101.0) {
      s_.left_engine_temperature += 5.0 * f;
      s_.right_engine_temperature += 5.0 * f;
      if (s_.over_torque_message == 0) {
        // The text is held in the state because the removal must name the same buffer that was
        // shown.
        std::snprintf(s_.over_torque_text, sizeof s_.over_torque_text, "ENGINE OVRTORQ");
        add_comms_panel_changing_message(s_.over_torque_text, 3);
        s_.over_torque_message = 1;
      }
      if (s_.time_since_last_warning > 200.0) {
        s_.time_since_last_warning = 0.0;
        play_missile_warning_sound();
      }
      s_.time_since_last_warning += ticks;
      // At rpm 130 the timer gains one tick per tick and passes its limit of 4000 after as many;
      // at 110 it takes three times as long.
      s_.engine_timer += ticks * (s_.engine_rpm - 100.0) * 0.03333333333333333;
    } else {
      if (s_.over_torque_message != 0) {
        remove_comms_panel_changing_message(s_.over_torque_text);
        s_.over_torque_message = 0;
      }
      s_.engine_timer -= ticks;
    }
  }
  s_.engine_timer = std::clamp(s_.engine_timer, 0.0, 6000.0);
  if (s_.engine_timer > 4000.0) {
    // Fire goes to the side that is still whole if the other already burns or has failed.
    if ((vrel_faults & (LEFT_FIRE | LEFT_FAILED)) != 0) {
      vrel_faults |= RIGHT_FIRE;
    } else if ((vrel_faults & (RIGHT_FIRE | RIGHT_FAILED)) != 0) {
      vrel_faults |= LEFT_FIRE;
    } else {
      vrel_faults |= RIGHT_FIRE;
      random_number_seed = step_random_seed(random_number_seed);
    }
    random_number_seed = step_random_seed(random_number_seed);
    s_.engine_timer = 0.0;
  }
}

// Handles the moment a sinking helicopter comes within 0.2 m of the ground. The landing is judged
// with the speeds and angles of the impact, before they are cleared or clamped below.
void PhysicalFlightModel::check_touch_down() {
  if (!(s_.z <= s_.ht + 0.2 && s_.z_dot <= 0.0 && vrel_landed == 0)) return;
  if (traits_.hard_effects && landing_gear_up == 0 && s_.rotor_rpm > 20.0 &&
      std::fabs(s_.phi) > RESONANCE_ROLL && std::fabs(s_.z_dot) > 2.0 && invulnerable == 0 &&
      no_crashes == 0) {
    // A drop of 5 metres a second scores 30, in full from a roll of about 0.035 rad. A draw above
    // 70 then starts ground resonance, and a drop of 2 or less cannot.
    double e = std::clamp(std::fabs(s_.z_dot) * 10.0 - 20.0, 0.0, 100.0);
    e *= std::min(1.0, (std::fabs(s_.phi) - RESONANCE_ROLL) * 31.83098861837697);
    e += draw_in_place_percent();
    s_.ground_resonance_effect = e;
    if (e > 100.0) s_.ground_resonance_flag = 1;
  }
  landing_evaluation(s_.u, s_.v, s_.z_dot, s_.theta, s_.phi);
  s_.z = traits_.hard_effects ? std::max(s_.z, s_.ht) : s_.ht;
  s_.theta = std::clamp(s_.theta, 0.0, SIX_DEGREES);
  s_.tan_theta = std::tan(s_.theta);
  s_.z_dot = 0.0;
  // Makes the remaining speed run along the ground at the clamped pitch.
  s_.w = s_.u * s_.tan_theta;
}

// Shows a warning while the sink rate would reach the ground within five seconds, below 50 m: at 5
// metres a second it starts at 25 m. The sound repeats after more than 50 ticks of warning.
void PhysicalFlightModel::warn_pull_up(int32_t ticks) {
  bool warn = false;
  if (s_.z <= s_.ht + 50.0 && s_.z_dot < 0.0 && vrel_landed == 0) {
    const double k = std::min(1.0, (s_.z - s_.ht) * 0.02);
    warn = -s_.z_dot * 0.1 > k;
  }
  if (warn) {
    if (s_.pull_up_message == 0) {
      std::snprintf(s_.pull_up_text, sizeof s_.pull_up_text, "PULL UP PULL UP");
      add_comms_panel_changing_message(s_.pull_up_text, 3);
      s_.pull_up_message = 1;
    }
    if (s_.time_since_last_pull_up_warning > 50.0) {
      play_vmax_speed_sound();
      s_.time_since_last_pull_up_warning = 0.0;
    }
    s_.time_since_last_pull_up_warning += ticks;
  } else if (s_.pull_up_message != 0) {
    remove_comms_panel_changing_message(s_.pull_up_text);
    s_.pull_up_message = 0;
  }
}

// Offers the end of the mission once per landing. The flag set here holds until update sees a
// take-off. On a carrier the helicopter need not be at rest, since the deck itself may move.
void PhysicalFlightModel::ask_end_of_mission() {
  if (!(s_.z <= s_.ht + 0.1 && s_.z_dot <= 0.0 && s_.landing_question_asked == 0)) return;
  const bool resting = std::fabs(s_.x_dot) < 0.5 && std::fabs(s_.y_dot) < 0.5;
  const bool resonance = traits_.hard_effects && s_.ground_resonance_flag != 0;
  if (game_mode == 0 && !resonance && resting && test_if_check_landing_message_needed()) {
    check_for_end_of_mission();
    s_.landing_question_asked = 1;
  }
  if (on_carrier() && game_mode == 0) {
    check_for_end_of_mission();
    s_.landing_question_asked = 1;
  }
}

void PhysicalFlightModel::place_helicopter() {
  position_vrel_object(static_cast<int32_t>(s_.x * 840.0), static_cast<int32_t>(s_.y * 840.0),
                       static_cast<int32_t>(s_.z * 840.0 + MODEL_OBJECT_Z_OFFSET));
}

// Runs one frame. The ground height is taken at the position left by the last frame and stays
// fixed through all steps.
void PhysicalFlightModel::update() {
  s_.ht = get_relative_ground_height(static_cast<int32_t>(s_.x * 840.0),
                                     static_cast<int32_t>(s_.y * 840.0)) *
          METRES_PER_UNIT;
  update_model_inputs();
  update_control_rates();
  // Keeps each step below a thirtieth of a second: a frame of 0.1 s gives 4 steps of 0.025 s.
  const int n = static_cast<int>(frame_time * 30.0) + 1;
  s_.m_frame_time = frame_time / n;
  for (int i = 0; i < n; ++i) integrate_sub_step();
  engine_calculations();

  if (on_carrier()) {
    const double deck = get_drone_carrier_deck_level(user_drone) / 840;
    // The deck can lift the helicopter but does not pull it down.
    if (deck > s_.z) s_.z = deck;
  }
  check_touch_down();
  const int32_t ticks = get_frame_ticks();
  warn_pull_up(ticks);
  ask_end_of_mission();
  // Counts as a take-off when climbing more than 0.2 m above the ground, or at about 0.6 m
  // whatever the vertical speed.
  if (vrel_landed != 0 &&
      ((s_.z_dot > 0.0 && s_.z > s_.ht + 0.2) || s_.z > s_.ht + WHEEL_HEIGHT_METRES - 0.01)) {
    notify_vrel_has_taken_off();
    s_.landing_question_asked = 0;
  }
  engine_temperature_calculations();
  fuel_calculations();
  if (traits_.hard_effects) {
    if (invulnerable == 0) model_faults();
    place_helicopter();
  } else {
    place_helicopter();
    if (invulnerable == 0) model_faults();
  }
  output_values();
}

// Publishes the state for the instruments and sounds. The angles are read back from the viewpoint,
// so they match the attitude that is drawn.
void PhysicalFlightModel::output_values() {
  const PublishedAttitude attitude = get_published_attitude(*model_vp);
  model_pitch = attitude.pitch;
  model_heading = attitude.heading;
  model_roll = attitude.roll;
  model_rate_of_climb = static_cast<int32_t>(s_.z_dot * 840.0);
  model_airspeed_km = s_.air_u * 3.6;
  if (over_torque_flag != 0) {
    model_airspeed = static_cast<int32_t>(s_.air_u * 840.0 * 0.0023148148148148147);
    model_sidespeed = static_cast<int32_t>(s_.air_v * 840.0 * 0.0023148148148148147);
  } else {
    // As written: with the debug toggle off the airspeed shows the
    // acceleration factor's reading instead.
    model_airspeed = static_cast<int32_t>(s_.air_u * s_.model_acceleration * 1.944444444444444);
    model_sidespeed = static_cast<int32_t>(s_.air_v * s_.model_acceleration * 1.944444444444444);
  }
  model_yaw_rate = s_.r;
  const double torque = std::trunc(std::clamp(s_.engine_torque + 0.5, 0.0, 130.0));
  // The reading of a failed engine sinks gradually towards zero, while a running one shows the
  // torque rounded to a whole number.
  model_engine_torque_1 = (vrel_faults & LEFT_FAILED) != 0
                              ? model_engine_torque_1 - model_engine_torque_1 * frame_time
                              : torque;
  model_engine_torque_2 = (vrel_faults & RIGHT_FAILED) != 0
                              ? model_engine_torque_2 - model_engine_torque_2 * frame_time
                              : torque;
  model_engine_rpm_1 = std::trunc(std::clamp(s_.left_engine_rpm, 0.0, 130.0));
  model_engine_rpm_2 = std::trunc(std::clamp(s_.right_engine_rpm, 0.0, 130.0));
  model_engine_temp_1 = s_.left_engine_temperature;
  model_engine_temp_2 = s_.right_engine_temperature;
  model_rotor_rpm = std::trunc(std::clamp(s_.rotor_rpm, 0.0, 130.0));
  model_collective = std::trunc(std::clamp(s_.collective, 0.0, 130.0));
  model_fuel = static_cast<int32_t>(s_.fuel);
  model_fuel_times_ten = static_cast<int32_t>(s_.fuel * 10.0);
  const double combined = any_failed() ? s_.engine_torque * 0.6 : s_.engine_torque + 0.5;
  model_combined_torque = std::clamp(static_cast<int32_t>(combined), 0, 130);
  record_player_position(model_vp->x, model_vp->y);
  set_rotor_rate(static_cast<int32_t>(s_.rotor_rpm * 12000.0 * 0.01));
}

void PhysicalFlightModel::get_world_velocity_vector(Vector3& result) const {
  result = {static_cast<int32_t>(s_.x_dot * 840.0), static_cast<int32_t>(s_.y_dot * 840.0),
            static_cast<int32_t>(s_.z_dot * 840.0)};
}

// Fuel above zero also clears both engine-failed bits, and exactly zero sets them. The fire bits
// are left as they are.
void PhysicalFlightModel::set_fuel(double fuel) {
  s_.fuel = fuel;
  if (fuel > 0.0) vrel_faults &= ~BOTH_FAILED;
  if (fuel == 0.0) vrel_faults |= BOTH_FAILED;
}

// The state keeps whole metres while the object is put at the exact position. Speeds and attitude
// carry on unchanged.
void PhysicalFlightModel::move(int32_t x, int32_t y, int32_t z) {
  s_.x = x / 840;
  s_.y = y / 840;
  s_.z = z / 840;
  position_vrel_object(x, y, z);
}

void PhysicalFlightModel::set_collective(int32_t key) {
  if (control_mode == 1) return;
  if (control_mode == 0 && notify_two_player_key_event(key) != 0) return;
  // The mask drops the key's top bit. Key 1 gives collective 10, key 9 gives 90 and key 0, as the
  // tenth, gives 100.
  const int32_t digit = (key & 0x7f) - KEY_1;  // keys 1 to 9, then 0
  if (digit >= 0 && digit < 10) s_.collective = (digit + 1) * 10.0;
}

// Takes position and attitude over from the viewpoint after something else has moved the
// helicopter, and splits the given speed along its nose and side: with the heading 90 degrees off
// the nose, all of it becomes v.
void PhysicalFlightModel::set_variables(int32_t speed, BinaryAngle heading) {
  const PublishedAttitude attitude = get_published_attitude(*model_vp);
  model_pitch = attitude.pitch;
  model_heading = attitude.heading;
  model_roll = attitude.roll;
  s_.theta = signed_angle_to_radians(model_pitch);
  s_.psi = binary_angle_to_radians(static_cast<BinaryAngle>(model_heading));
  s_.phi = signed_angle_to_radians(model_roll);
  // The deck's speed and heading as they are: neither is cut to whole
  // units, which would split the speed along the wrong direction.
  const double s = speed / UNITS_PER_METRE;
  const double d = binary_angle_to_radians(heading) - s_.psi;
  s_.u = s * std::cos(d);
  s_.v = s * std::sin(d);
  s_.x = model_vp->x * METRES_PER_UNIT;
  s_.y = model_vp->y * METRES_PER_UNIT;
  s_.z = (model_vp->z - MODEL_OBJECT_Z_OFFSET) * METRES_PER_UNIT;
}

// The front end's table of one instance: every entry forwards to it.
template <PhysicalFlightModel& instance>
struct PhysicalModelEntries {
  // A key handler is a plain function without an object, so each instance gets its own through the
  // template argument.
  static int set_collective(int32_t key, KeyBinding*) {
    instance.set_collective(key);
    return 1;
  }
  // The instance is a template argument, so these lambdas need no capture.
  static constexpr FlightModelOps ops = {
      [] { register_gear_brake_and_collective_keys(set_collective); },
      [] { instance.initialise(); },
      [] { instance.update(); },
      [](Vector3& result) { instance.get_world_velocity_vector(result); },
      [](double fuel) { instance.set_fuel(fuel); },
      [](int32_t x, int32_t y, int32_t z) { instance.move(x, y, z); },
      [](int32_t speed, BinaryAngle heading) { instance.set_variables(speed, heading); },
      [] { return instance.state().theta; },
      [] { return instance.state().phi; },
      true,
  };
};

const FlightModelOps realistic_flight_model_ops = PhysicalModelEntries<realistic_model>::ops;
const FlightModelOps stable_flight_model_ops = PhysicalModelEntries<stable_model>::ops;

int model_cheat(int32_t, KeyBinding*) {
  int32_t& factor = realistic_model.state().model_acceleration;
  // Steps through 0 to 9 and back to 0. The factor scales the published airspeed while
  // over_torque_flag is 0, so at 0 the reading is 0.
  factor = (factor + 1) % 10;
  return 1;
}

}  // namespace vrel
