#include "source/models/flight_model.h"

namespace vrel {

int32_t model_id = FLIGHT_MODEL_ARCADE;
double rotor_rotation_reversal = 1.0;

}  // namespace vrel
