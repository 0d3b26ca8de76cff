#include "source/flight_controls.h"

namespace vrel {

int32_t control_deadband_size = 0;

}  // namespace vrel
