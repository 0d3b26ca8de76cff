#include "source/debug_overlay.h"

#include "library/install/install_lib.h"

namespace vrel {

// The frame-rate line and its keys come with the overlay's font work.
void initialise_debug_information() { trace_startup_step("initialise_debug_information"); }
void display_debug_information() { trace_startup_step("display_debug_information"); }
void register_debug_keys() { trace_startup_step("register_debug_keys"); }

}  // namespace vrel
