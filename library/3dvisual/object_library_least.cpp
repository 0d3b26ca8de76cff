/*
 * Gives draw_3d_object an empty body that leaves its instance untouched.
 */
#include "library/3dvisual/object_library_least.h"

namespace vrel {

void draw_3d_object(Object3dInstance*) {}

}  // namespace vrel
