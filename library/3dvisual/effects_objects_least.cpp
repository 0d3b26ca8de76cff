/*
 * Provides an object table with no headers and drawing calls that do nothing.
 */
#include "library/3dvisual/effects_objects_least.h"

namespace vrel {

int32_t num_3d_objects = 0;
Object3dHeader** object_3d_headers = nullptr;
int32_t tallest_object = 0;

void draw_3d_object(Object3dInstance*) {}
void maintain_3d_object(Object3dInstance*) {}

}  // namespace vrel
