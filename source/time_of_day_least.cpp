/*
 * Neither lighting call computes any light here; each only traces its own name.
 */
#include "source/time_of_day_least.h"

#include "library/install/install_lib.h"

namespace vrel {

void initialise_lighting() { trace_startup_step("initialise_lighting"); }
void update_lighting() { trace_startup_step("update_lighting"); }

}  // namespace vrel
