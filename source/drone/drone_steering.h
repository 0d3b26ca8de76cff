// Aircraft and ship steering: one step towards a fly-to point within the
// turn, bank, pitch and speed limits of the drone type's handling row, the
// choice of that point, and the move along the route on arrival.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

struct Drone;

// Angles as binary angles (rates per second), speeds in world units per
// second, acceleration per second.
struct MovementCharacteristics {
  int32_t turn_rate;
  int32_t maximum_bank;
  int32_t pitch_rate;
  int32_t acceleration;
  int32_t maximum_speed;
  int32_t minimum_speed;
  int32_t attack_speed_surface;
  int32_t attack_speed_air;
};

inline constexpr int32_t AIR_DRONE_ROWS = 5;
inline constexpr int32_t WATER_DRONE_ROWS = 7;
inline constexpr int32_t HELICOPTER_AIR_ROW = 3;
extern const MovementCharacteristics air_drone_characteristics[AIR_DRONE_ROWS];
extern const MovementCharacteristics water_drone_characteristics[WATER_DRONE_ROWS];

// What the last step of the debug drone saw: feet to its point, and the
// heading it wanted and the turn it asked for, in degrees.
struct SteeringDebug {
  int32_t debug_distance_to_point;
  int32_t debug_required_heading;
  int32_t debug_adjust_heading;
};
extern SteeringDebug steering_debug;

// One simulation step of an aircraft or a ship drone. Fatal for a type
// without a row in its table.
void update_air_drone(Drone* drone);
void update_water_drone(Drone* drone);

// One step towards the point: 1 when the drone has arrived, 0 otherwise (also
// when it was killed for leaving the theatre).
int32_t drone_fly_to(Drone* drone, const Vector3& point, int32_t pitch_rate, int32_t turn_rate,
                     int32_t maximum_bank, int32_t acceleration, int32_t minimum_speed,
                     int32_t maximum_speed, int32_t radius);

// The point the drone steers for; 0 when that point lies outside the theatre
// and the drone was killed.
int32_t get_drone_fly_to_point(Drone* drone, Vector3& point);
// Replaces the point by one away from it, drawn from the war model's
// generator.
void set_drone_retreat_point(Drone* drone, Vector3& point);
int32_t get_drone_required_speed(Drone* drone, const Vector3& point, int32_t climb, int32_t distance);
// A helicopter's climb out of and descent into a landing site.
void bound_helicopter_move(Drone* drone, int32_t climb, const Vector3& point);
// The nose-down pitch a helicopter shows while it speeds up (up, braking).
void calculate_helicopter_pitch(Drone* drone, int32_t speed_change);
void stop_air_drone(Drone* drone);

}  // namespace vrel
