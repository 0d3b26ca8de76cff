#include "source/weapons/damage.h"

#include "library/3dvisual/object_library.h"

namespace vrel {

int32_t invulnerable = 0;

void kill_3d_instance(Object3dInstance* instance, void*) {
  if (instance) instance->flags |= INSTANCE_DESTROYED;
}

// No ground objects are kept yet.
void kill_ground_object(GroundObjectRecord*, const Vector3&, void*) {}

}  // namespace vrel
