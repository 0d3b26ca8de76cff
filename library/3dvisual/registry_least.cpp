#include "library/3dvisual/registry_least.h"

#include "library/3dvisual/object_buffer.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/object_render.h"
#include "library/maths/matrix.h"

namespace vrel {

void initialise_mobile_object_map() {}
void deinitialise_mobile_object_map() {}
void initialise_ground_objects() {}
void scan_ground_objects() {}
void scan_mobile_objects() {}

// A ground object at (x, y, 0) turned by its heading.
void draw_ground_object(ObjectBufferEntry* entry) {
  Viewpoint world{};
  world.x = entry->payload.word[1];
  world.y = entry->payload.word[2];
  get_skew_only_transformation_matrix(static_cast<BinaryAngle>(entry->payload.word[3]), world.matrix);
  Object3dInstance instance{};
  instance.object_number = entry->payload.word[0];
  instance.range = entry->range;
  instance.world = &world;
  instance.animation_flags = static_cast<uint32_t>(entry->payload.word[5]);
  if (entry->payload.word[4]) instance.flags = INSTANCE_ALTERNATIVE_LIVERY;
  draw_3d_object(&instance);
}

void draw_mobile_object(ObjectBufferEntry* entry) {
  entry->payload.instance->range = entry->range;
  draw_3d_object(entry->payload.instance);
}

void draw_mobile_object_shadow(ObjectBufferEntry*) {}

}  // namespace vrel
