// The realistic and the stable flight models: one rigid-body helicopter
// (main rotor, tail rotor, two engines on one gearbox) in SI units, built
// twice from the same code. What differs is in PhysicalModelTraits; each
// model keeps its own complete state, so flying one never moves the other.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"
#include "library/system/keys.h"
#include "source/models/attitude_matrices.h"

namespace vrel {

struct PhysicalModelTraits {
  // cone_mu above which the lateral cyclic reduces the inflow gain.
  double cyclic_gain_threshold;
  // Rotor speed gained per unit of net torque per second.
  double rotor_acceleration;
  // Roll limit on the ground (radians).
  double ground_roll_limit;
  // The hard effects: turbulence, retreating-blade stall, vortex ring, the
  // shake, ground resonance, dynamic roll-over and the main rotor's torque
  // reaction. Without them: the gentler lift loss at speed and the stiffer,
  // flatter stance on the ground (roll rate limited, gravity along the
  // tilted vertical, a touch-down snapping to the ground), the simpler
  // moments, and the position placed before the faults are stepped.
  bool hard_effects;
};

// Metres, seconds, radians, kilograms; x east, y north, z up; u forward,
// v right, w down.
struct PhysicalModelState {
  double x, y, z, x_dot, y_dot, z_dot;
  double u, v, w, u_dot, v_dot, w_dot;
  double phi, theta, psi, phi_dot, theta_dot, psi_dot;
  double p, q, r, p_dot, q_dot, r_dot;
  double sin_phi, cos_phi, sin_theta, cos_theta, tan_theta, sin_psi, cos_psi;
  AttitudeMatrix mat_attitude;
  double ht, m_frame_time;

  double collective, cone_mu, cone_lambda, tail_rotor_moment;
  double Jc, Jp, Jq, Jr;
  int32_t user_input;
  double previous_inputs[4];
  double gamma, gamma_func_const, beta, rotor_yawing_moment;

  double rotor_rpm, engine_torque, engine_torque_ss, engine_rpm;
  double left_engine_rpm, right_engine_rpm;
  double engine_temperature, left_engine_temperature, right_engine_temperature;
  double windmill, rotor_drag, fuel, fuel_consumption, max_fuel_consumption;
  double mass, relative_mass, g_zero, l_inertia, m_inertia;

  double engine_timer, gearbox_timer, time_since_last_warning, time_since_last_pull_up_warning;
  int32_t overheat_message, over_torque_message, pull_up_message;
  int32_t rotor_sound;  // 0 none, 1 with engine power, 2 without
  int32_t landing_question_asked, ground_resonance_flag;
  int32_t model_acceleration;

  double wind_x, wind_y;
  double air_u, air_v, air_w;
  double rotor_force, rotor_u, rotor_v, rotor_w;
  double drag_u, drag_v, drag_w, kdu, kdv, kdw, kge;
  double vortex_ring_effect, blade_stall_factor, jiggle_wiggle;
  double l_dem, q_dem, r_dem, dynamic_roll_over_effect;
  double ground_resonance_effect, ground_resonance_phi_delta;
  double resonance_offset, resonance_time, resonance_amplitude;

  char pull_up_text[32];
  char over_torque_text[32];
};

// Turbulence outlives the flight.
struct GustState {
  double gust[3];
  double target[3];
};

class PhysicalFlightModel {
 public:
  explicit PhysicalFlightModel(const PhysicalModelTraits& traits) : traits_(traits) {}

  void initialise();
  void update();
  void get_world_velocity_vector(Vector3& result) const;
  void set_fuel(double fuel);
  void move(int32_t x, int32_t y, int32_t z);
  void set_collective(int32_t key);
  void set_variables(int32_t speed, BinaryAngle heading);

  PhysicalModelState& state() { return s_; }
  const PhysicalModelState& state() const { return s_; }
  GustState& gusts() { return gusts_; }

  // The pieces, public for their tests.
  void model();
  static double compute_rotor_drag(double collective, double rotor_rpm);
  static double compute_gamma(double airspeed);
  static double get_gamma_const(double mass);
  void compute_ground_resonance(int32_t reset);
  void engine_calculations();
  void fuel_calculations();
  void model_faults();
  void check_touch_down();
  // Sines, cosines and the tangent of the angles, the attitude matrix and
  // the helicopter's 1.31 attitude from them.
  void update_trig_caches();

 private:
  void update_model_inputs();
  void update_control_rates();
  void integrate_sub_step();
  void jiggle_wiggle_angles();
  void compute_relative_airflow_vector();
  void compute_wind_turbulance();
  void compute_rotor_force();
  void compute_drag();
  void compute_moments_airborne();
  void compute_moments_landed();
  void engine_temperature_calculations();
  void warn_pull_up(int32_t ticks);
  void ask_end_of_mission();
  void place_helicopter();
  void output_values();

  PhysicalModelTraits traits_;
  PhysicalModelState s_{};
  GustState gusts_{};
};

extern const PhysicalModelTraits realistic_model_traits;
extern const PhysicalModelTraits stable_model_traits;
extern PhysicalFlightModel realistic_model;
extern PhysicalFlightModel stable_model;

// The front end reaches each instance through its table (flight_model_table.h).
// Debug key: steps the realistic model's acceleration factor (0..9).
int model_cheat(int32_t key = 0, KeyBinding* binding = nullptr);

}  // namespace vrel
