// The arcade flight model (simple kinematics) and the vector model (free
// flight), with the weather settings the physical models read.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"
#include "library/system/keys.h"
#include "source/models/attitude_matrices.h"

namespace vrel {

// Weather, set by the mission loader and the link set-up.
extern int32_t wind_strength;       // knots
extern BinaryAngle wind_direction;  // whole degrees x 11930465
extern const char* const weather_conditions[4];

// World units are 1/256 foot (432 per knot, 840 per metre); angles radians.
struct ArcadeModelState {
  double x, y, z;
  double height, last_frame_ground_height;
  double heading, pitch, roll;
  AttitudeMatrix mat_attitude;
  double forward_velocity, lateral_velocity, vertical_velocity;
  double lateral_vmax, max_heading;
  double x_dot, y_dot, z_dot, dx, dy, dz;
  double delta_throttle_ss, delta_heading_ss, delta_pitch_ss, delta_roll_ss;
  double delta_throttle, delta_heading, delta_pitch, delta_roll;
  double delta_vertical_velocity, delta_forward_velocity, lateral_ss;
  int32_t reset_altitude;
  double preset_altitude, altitude_adjustment;
  double engine_rpm, rotor_rpm;
  double left_engine_temperature, right_engine_temperature;
  int32_t overheat_message;
  double fuel, Wt, weight_factor, fuel_consumption, max_fuel_consumption, delta_fuel;
  int32_t rotor_sound;  // 1 normal loop, 2 failed-engine loop
};
extern ArcadeModelState arcade;

void register_arcade_flight_model_keys();
void initialise_arcade_flight_model();
void update_arcade_flight_model();
void get_arcade_world_velocity_vector(Vector3& result);
void set_arcade_fuel(double fuel);
void move_arcade_model(int32_t x, int32_t y, int32_t z);
void set_arcade_variables(int32_t speed, BinaryAngle heading);
double get_arcade_pitch();
double get_arcade_roll();
int set_arcade_model_collective(int32_t key, KeyBinding* binding = nullptr);

// Ground height (units) under a world position: the carrier deck + 1472
// while on a carrier, else the terrain (+512 with the gear down).
int32_t get_relative_ground_height(int32_t x, int32_t y);

struct VectorModelState {
  double x, y, z;
  AttitudeMatrix mat_attitude;
  double velocity;  // units per second along the nose, 0..435200
};
extern VectorModelState vector_model;

void register_vector_flight_model_keys();
void initialise_vector_flight_model();
void update_vector_flight_model();
int open_throttle(int32_t key, KeyBinding* binding = nullptr);
int close_throttle(int32_t key, KeyBinding* binding = nullptr);

}  // namespace vrel
