// The preferences screen's flight: the first run's flight started from it.
#pragma once
#include <cstdint>

namespace vrel {

// Set while the very first run's flight, started by leaving the preferences
// screen, is under way.
extern int32_t first_run_flight_pending;

}  // namespace vrel
