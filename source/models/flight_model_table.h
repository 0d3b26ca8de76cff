// The table of routines each flight model gives the front end. A null entry
// is an operation the model does nothing for (the vector model's).
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

struct FlightModelOps {
  void (*register_keys)();
  void (*initialise)();
  void (*update)();
  void (*get_world_velocity_vector)(Vector3& result);
  void (*set_fuel)(double fuel);
  void (*reposition)(int32_t x, int32_t y, int32_t z);
  void (*set_variables)(int32_t speed, BinaryAngle heading);
  double (*get_pitch)();
  double (*get_roll)();
  // Whether the front end's shared set-up (doors, passengers, brake) and the
  // reset's full initialise apply.
  bool shared_set_up;
};

extern const FlightModelOps realistic_flight_model_ops;
extern const FlightModelOps stable_flight_model_ops;
extern const FlightModelOps arcade_flight_model_ops;
extern const FlightModelOps vector_flight_model_ops;

}  // namespace vrel
