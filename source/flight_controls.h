// Flight controls: keys and joystick turned into the flight model's inputs.
#pragma once
#include <cstdint>

namespace vrel {

// Kept for the preferences screen ("Control Deadband Size"); the flight
// applies no dead band.
extern int32_t control_deadband_size;

}  // namespace vrel
