/*
 * Holds the two callback pointers, null at first; each setter overwrites the previous routine, so
 * hooks do not chain.
 */
#include "library/3dvisual/visual_3d_hooks.h"

namespace vrel {

UserRoutine user_routine = nullptr;
UserObjectRoutine user_object_routine = nullptr;

void shoe_horn_user_routine_into_3d_visual(UserRoutine routine) { user_routine = routine; }

void shoe_horn_user_object_routine_into_3d_visual(UserObjectRoutine routine) {
  user_object_routine = routine;
}

}  // namespace vrel
