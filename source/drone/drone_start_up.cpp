#include "source/drone/drone.h"

namespace vrel {

// The movement files and the header table come with the forces' data.
void initialise_manipulation_data() {}
void initialise_drone_headers() {}

// Until soldiers exist no instance has a pose to apply.
void articulate_because_visible(Object3dInstance*, int32_t) {}

}  // namespace vrel
