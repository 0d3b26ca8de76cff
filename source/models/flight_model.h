// The flight-model front end: which model flies the player's helicopter, the
// instrument values the active model publishes and the helicopter state
// every model shares (mass, gear, brake, doors, landings, collisions).
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"
#include "library/system/keys.h"
#include "source/models/attitude_matrices.h"
#include "source/drone/drone_tasks.h"
#include "library/3dvisual/view_core.h"

namespace vrel {

enum FlightModelId : int32_t {
  FLIGHT_MODEL_REALISTIC = 0,
  FLIGHT_MODEL_STABLE = 1,
  FLIGHT_MODEL_ARCADE = 2,
  FLIGHT_MODEL_VECTOR = 3,
};

// A FlightModelId (preference "Model ID").
extern int32_t model_id;
// +1.0 or -1.0: the main rotor's turning sense (preference "Rotor direction").
extern double rotor_rotation_reversal;

// Instrument values, published by the active model after each update.
extern int32_t model_heading, model_pitch, model_roll;  // binary angles
extern int32_t model_airspeed, model_sidespeed;         // knots
extern double model_airspeed_km;
extern int32_t model_rate_of_climb;  // units per second, up positive
extern double model_g_force;
extern double model_yaw_rate;  // radians per second
extern int32_t model_fuel, model_fuel_times_ten;
extern double projected_flight_time;  // seconds
extern double model_collective;
extern int32_t model_combined_torque;
extern double model_engine_torque_1, model_engine_torque_2;
extern double model_engine_rpm_1, model_engine_rpm_2, model_rotor_rpm;
extern double model_engine_temp_1, model_engine_temp_2;
extern int32_t model_mass;  // kg
extern double blade_stall_factor;

// The helicopter (set up by the forces when the player's drone is built);
// sub-instances 1-4 are the cargo doors, 5 and 8 the undercarriage.
extern Object3dInstance* model_3d;
extern Viewpoint* model_vp;
// The carrier instance the helicopter stands on and its place on the deck.
extern Object3dInstance* model_rel_vp_instance;
extern Viewpoint model_rel_vp;

extern int32_t vrel_landed;
extern int32_t landing_gear_up;
extern int32_t landing_gear_key_pressed;  // debounce, in sub-steps
extern int32_t vrel_wheel_brake_on;
extern int32_t auto_pilot_enabled;
extern int32_t over_torque_flag;
extern int32_t infinite_fuel;

enum CargoDoorsState : int32_t {
  CARGO_DOORS_CLOSED = 0,
  CARGO_DOORS_OPEN = 1,
  CARGO_DOORS_CLOSING = 2,
  CARGO_DOORS_OPENING = 3,
};
extern int32_t cargo_doors_state;
extern BinaryAngle cargo_doors_angle;

extern int32_t landed_for_20sec;  // clock time from which a landed helicopter re-arms
extern int32_t first_reload_since_landing;
extern Vector3 prev_position;
extern Drone* collided_drone;

enum LandingGrade : int32_t {
  LANDING_GOOD = 1,
  LANDING_FAIR = 2,
  LANDING_HEAVY = 3,
  LANDING_VERY_HEAVY = 4,
  LANDING_CRASH = 5,
  LANDING_DITCHED = 6,
};

// Dispatched to the model of model_id; any other id is fatal.
void register_flight_model_keys();
void initialise_flight_model();
void reset_model();
void update_flight_model();
void get_model_world_velocity_vector(Vector3& result);
void set_fuel(double fuel);
void reposition_model(int32_t x, int32_t y, int32_t z);
void set_model_variables(int32_t speed, BinaryAngle heading);
double get_model_pitch();
double get_model_roll();

void initialise_model_mass();
void add_model_mass(int32_t kg);
void number_of_passengers_has_increased();
void number_of_passengers_has_decreased();

int operate_landing_gear(int32_t key, KeyBinding* binding = nullptr);
void actually_operate_landing_gear();
int toggle_model_wheel_brake(int32_t key, KeyBinding* binding = nullptr);
// The keys every model but the vector one binds: U the gear, B the brake,
// the digit keys 1 to 0 the model's collective presets.
void register_gear_brake_and_collective_keys(KeyCallback collective);

int32_t get_cargo_doors_state();
int toggle_cargo_doors_state(int32_t key, KeyBinding* binding = nullptr);
void update_cargo_doors();
void position_cargo_doors_instantly(BinaryAngle angle);

// Speeds in metres per second, angles in radians.
void landing_evaluation(double forward, double lateral, double vertical, double pitch,
                        double roll);
void awards_for_landing();
void check_for_end_of_mission();
int32_t test_if_check_landing_message_needed();

void vrel_collision_test();
void notify_vrel_has_taken_off();
void position_vrel_object(int32_t x, int32_t y, int32_t z);

int toggle_auto_pilot(int32_t key, KeyBinding* binding = nullptr);
int toggle_overtorque(int32_t key, KeyBinding* binding = nullptr);

// Start values of every flight-model state, for a new flight (and tests).
void reset_flight_model_front_end();

}  // namespace vrel
