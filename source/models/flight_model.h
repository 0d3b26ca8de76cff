// The flight-model front end: which model flies the player's helicopter and
// the state every model shares.
#pragma once
#include <cstdint>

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

}  // namespace vrel
