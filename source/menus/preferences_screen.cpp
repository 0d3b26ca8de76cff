#include "source/menus/preferences_screen.h"

namespace vrel {

int32_t first_run_flight_pending = 0;

}  // namespace vrel
