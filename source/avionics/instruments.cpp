#include "source/avionics/instruments.h"

#include "library/install/install_lib.h"

namespace vrel {

// The dials and the threat displays come with the cockpit data.
void initialise_avionics_systems() { trace_startup_step("initialise_avionics_systems"); }
void update_avionics_systems() { trace_startup_step("update_avionics_systems"); }
void draw_avionics_displays() { trace_startup_step("draw_avionics_displays"); }
void register_avionics_keys() { trace_startup_step("register_avionics_keys"); }

}  // namespace vrel
