// The forces' start-up services and their hook into the 3D frame.
#pragma once
#include <cstdint>

#include "source/drone/drone_headers.h"

namespace vrel {

struct Object3dInstance;

// Once at start-up: the soldier movement files; the drone header table
// (initialise_drone_headers) is built after them.
void initialise_manipulation_data();
// Per flight: the soldiers' shared counters.
void init_human_shared_data();

// The 3D engine's per-object hook: poses the body parts of a soldier drawn
// at level of detail 0 or 1 whose pose changed; nothing for anything else.
void articulate_because_visible(Object3dInstance* instance, int32_t level_of_detail);

}  // namespace vrel
