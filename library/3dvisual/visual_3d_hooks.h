// The game's hooks into the 3D frame: a routine called once per frame and one
// called for every top-level object about to be drawn.
#pragma once
#include <cstdint>

namespace vrel {

struct Object3dInstance;

using UserRoutine = void (*)();
using UserObjectRoutine = void (*)(Object3dInstance* instance, int32_t level_of_detail);

extern UserRoutine user_routine;
extern UserObjectRoutine user_object_routine;

// Null removes the hook.
void shoe_horn_user_routine_into_3d_visual(UserRoutine routine);
void shoe_horn_user_object_routine_into_3d_visual(UserObjectRoutine routine);

}  // namespace vrel
