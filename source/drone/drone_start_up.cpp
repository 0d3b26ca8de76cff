#include "source/drone/drone.h"

#include "library/install/install_lib.h"

namespace vrel {

// The movement files come with the soldiers.
void initialise_manipulation_data() {}
void init_human_shared_data() { trace_startup_step("init_human_shared_data"); }

// Until soldiers exist no instance has a pose to apply.
void articulate_because_visible(Object3dInstance*, int32_t) {}

}  // namespace vrel
