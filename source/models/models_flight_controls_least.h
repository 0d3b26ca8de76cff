// Least stand-ins for the flight controls' outputs read by the flight models.
#pragma once
#include <cstdint>

namespace vrel {

// 1.31 inputs, +-0x7fffffff at full deflection.
extern int32_t model_throttle_input;
extern int32_t model_heading_input;
extern int32_t model_pitch_input;
extern int32_t model_roll_input;

extern int32_t control_input_type;  // 1 keyboard, 2 joystick
extern int32_t control_has_abs_throttle;

void clear_control_inputs();

}  // namespace vrel
