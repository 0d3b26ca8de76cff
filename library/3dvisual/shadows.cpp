#include "library/3dvisual/shadows.h"

namespace vrel {

void draw_3d_object_shadow(Object3dInstance*) {}
void check_for_shadow_on_object(Vector3&, const Vector3&, int32_t&) {}

}  // namespace vrel
