/*
 * Answers the flight models' 3D queries from the shared stage instead of from geometry. Moves
 * write straight into an instance's world position, while the collision, terrain and surface
 * queries return what a test has set. The mobile-object point and line tests also count their
 * calls.
 */
#include "source/models/models_visual_3d_least.h"

#include "source/models/models_stage_least.h"

namespace vrel {

void set_mobile_object(Object3dInstance* instance, int32_t x, int32_t y, int32_t z) {
  // Without an instance or its world position there is nowhere to write, so the call does nothing.
  if (instance == nullptr || instance->world_position == nullptr) return;
  instance->world_position->x = x;
  instance->world_position->y = y;
  instance->world_position->z = z;
}

void move_mobile_object(Object3dInstance* instance, int32_t dx, int32_t dy, int32_t dz) {
  if (instance == nullptr || instance->world_position == nullptr) return;
  Viewpoint& vp = *instance->world_position;
  // Turns the step into absolute coordinates for the setter: at x 100 a dx of -30 writes 70.
  set_mobile_object(instance, add_wrapping(vp.x, dx), add_wrapping(vp.y, dy), add_wrapping(vp.z, dz));
}

void maintain_3d_object(Object3dInstance*) {}

Object3dInstance* mobile_object_point_collision_test(const Vector3&, Object3dInstance*,
                                                     Object3dInstance*) {
  ++models_least_stage.point_tests;
  return models_least_stage.mobile_hit;
}

Object3dInstance* mobile_object_line_collision_test(const Vector3&, const Vector3&,
                                                    Object3dInstance*, Object3dInstance*) {
  ++models_least_stage.line_tests;
  return models_least_stage.mobile_hit;
}

Object3dInstance* bounding_box_point_collision_test(Object3dInstance* instance, const Vector3&) {
  // The box test is the second opinion after a mobile hit: it hands back the same instance, or
  // null to reject it.
  return models_least_stage.box_confirms ? instance : nullptr;
}

GroundObjectRecord* ground_object_point_collision_test(const Vector3&, Vector3*,
                                                       GroundObjectRecord*) {
  return models_least_stage.ground_hit;
}

GroundObjectRecord* ground_object_line_collision_test(const Vector3&, const Vector3&, Vector3*,
                                                      GroundObjectRecord*) {
  return models_least_stage.ground_hit;
}

int32_t crater_object_point_collision_test(const Vector3&) { return models_least_stage.crater_hit; }
int32_t crater_object_line_collision_test(const Vector3&, const Vector3&) {
  return models_least_stage.crater_hit;
}

int32_t get_terrain_elevation(int32_t x, int32_t y) {
  // A function on the stage wins over the constant, so a test can give ground that varies with x
  // and y.
  if (models_least_stage.terrain != nullptr) return models_least_stage.terrain(x, y);
  return models_least_stage.terrain_elevation;
}

int32_t get_surface_type(int32_t, int32_t) { return models_least_stage.surface_type; }

}  // namespace vrel

namespace vrel {

int32_t num_buffered_objects = 0;
int32_t num_behind_objects = 0;

}  // namespace vrel
