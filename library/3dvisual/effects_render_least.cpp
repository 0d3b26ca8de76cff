/*
 * Holds the object renderer's shared state and a five-deep stack that saves it around a
 * sub-instance. push_3d_object copies the current values and leaves them in force, and
 * pop_3d_object puts back the latest copy, so calls must pair up in nested order.
 */
#include "library/3dvisual/effects_render_least.h"

#include "library/3dvisual/effects_view_least.h"

namespace vrel {

Object3dInstance* current_3d_instance = nullptr;
uint32_t animation_flags = 0;
int32_t xeo_object = 0, yeo_object = 0, zeo_object = 0;
int32_t object_x_scale = 0, object_y_scale = 0, object_z_scale = 0;
int32_t object_is_scaled = 0;
int32_t face_cyclic = 0;

namespace {
struct RendererState {
  Object3dInstance* instance;
  uint32_t flags;
  int32_t xeo, yeo, zeo, x_scale, y_scale, z_scale, scaled, cyclic;
  Matrix3 b, c;
};
RendererState object_3d_stack[5];
// The next free slot, from 0 (empty) to 5 (full).
int32_t object_stack_item = 0;
}  // namespace

void push_3d_object() {
  if (object_stack_item == 5) {
    VREL_FATAL("Error - object complexity exceeded normal limits.");
    return;
  }
  // Values are matched to RendererState by position. Most are plain integers, so a swapped pair
  // would compile and restore the wrong state.
  object_3d_stack[object_stack_item++] = {current_3d_instance, animation_flags, xeo_object,
                                          yeo_object, zeo_object, object_x_scale, object_y_scale,
                                          object_z_scale, object_is_scaled, face_cyclic, b_factors,
                                          c_factors};
}

void pop_3d_object() {
  if (object_stack_item == 0) {
    VREL_FATAL("Error - attempted to recurse back past start of object stack.");
    return;
  }
  // The slot keeps its contents until the next push, so the reference stays good while the values
  // are copied back.
  const RendererState& s = object_3d_stack[--object_stack_item];
  current_3d_instance = s.instance;
  animation_flags = s.flags;
  xeo_object = s.xeo, yeo_object = s.yeo, zeo_object = s.zeo;
  object_x_scale = s.x_scale, object_y_scale = s.y_scale, object_z_scale = s.z_scale;
  object_is_scaled = s.scaled;
  face_cyclic = s.cyclic;
  b_factors = s.b;
  c_factors = s.c;
}

}  // namespace vrel
