/*
 * Holds the control inputs, which start centred; clearing zeroes the four axes but keeps the input
 * type and absolute-throttle flag.
 */
#include "source/models/models_flight_controls_least.h"

namespace vrel {

int32_t model_throttle_input = 0;
int32_t model_heading_input = 0;
int32_t model_pitch_input = 0;
int32_t model_roll_input = 0;
int32_t control_input_type = 1;
int32_t control_has_abs_throttle = 0;

void clear_control_inputs() {
  model_throttle_input = model_heading_input = model_pitch_input = model_roll_input = 0;
}

}  // namespace vrel
