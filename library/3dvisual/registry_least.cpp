/*
 * Draws ground and mobile objects from object buffer entries and changes the position held in an
 * instance's world viewpoint. Both draw calls pass the entry's range on to the instance before
 * calling draw_3d_object, which picks the level of detail from it. The scans, the shadow and the
 * map calls do nothing, and the collision tests give fixed answers.
 */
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
  // The viewpoint and the instance are locals, so the pointer between them is good only until this
  // function returns. Zero initialisation supplies the height of 0.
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
  // Written into the caller's own instance, so the range remains there after the draw.
  entry->payload.instance->range = entry->range;
  draw_3d_object(entry->payload.instance);
}

void draw_mobile_object_shadow(ObjectBufferEntry*) {}

void set_mobile_object(Object3dInstance* instance, int32_t x, int32_t y, int32_t z) {
  if (instance == nullptr || instance->world == nullptr) return;
  instance->world->x = x;
  instance->world->y = y;
  instance->world->z = z;
}

void move_mobile_object(Object3dInstance* instance, int32_t dx, int32_t dy, int32_t dz) {
  if (instance == nullptr || instance->world == nullptr) return;
  // The reference aliases the viewpoint about to be written, but all three sums are computed
  // before set_mobile_object stores anything.
  const Viewpoint& at = *instance->world;
  set_mobile_object(instance, add_wrapping(at.x, dx), add_wrapping(at.y, dy), add_wrapping(at.z, dz));
}

// No objects are kept yet, so nothing is ever hit.
Object3dInstance* mobile_object_point_collision_test(const Vector3&, Object3dInstance*,
                                                     Object3dInstance*) {
  return nullptr;
}
Object3dInstance* mobile_object_line_collision_test(const Vector3&, const Vector3&,
                                                    Object3dInstance*, Object3dInstance*) {
  return nullptr;
}
// Returns the given instance whatever the point is, unlike the tests around it, which return null.
Object3dInstance* bounding_box_point_collision_test(Object3dInstance* instance, const Vector3&) {
  return instance;
}
GroundObjectRecord* ground_object_point_collision_test(const Vector3&, Vector3*,
                                                       GroundObjectRecord*) {
  return nullptr;
}
GroundObjectRecord* ground_object_line_collision_test(const Vector3&, const Vector3&, Vector3*,
                                                      GroundObjectRecord*) {
  return nullptr;
}

}  // namespace vrel
