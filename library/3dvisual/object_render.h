// Drawing one object instance: level of detail, the game's per-object hook,
// sub-instance placement, transform, box test, lighting, and the display
// program, whose faces go to the face drawers in an order decided at draw
// time by decision planes and the instance's animation flags.
#pragma once
#include <cstdint>

#include "library/3dvisual/object_library.h"
#include "library/graphics/polygon.h"

namespace vrel {

extern Object3dInstance* current_3d_instance;
extern uint32_t animation_flags;
extern int32_t xeo_object, yeo_object, zeo_object;
extern int32_t object_x_scale, object_y_scale, object_z_scale, object_is_scaled;

// The renderer state saved around a sub-instance.
struct Object3dState {
  Object3dInstance* instance;
  uint32_t animation_flags;
  int32_t xeo, yeo, zeo;
  int32_t face_cyclic;
  int32_t x_scale, y_scale, z_scale, is_scaled;
  Matrix3 b_factors, c_factors;
};
inline constexpr int OBJECT_STACK_DEPTH = 5;
extern Object3dState object_3d_stack[OBJECT_STACK_DEPTH];
extern int32_t object_stack_item;

// Needs the frame's eye, viewport and configuration, and a sorted remap.
// The instance's range picks its level of detail.
void draw_3d_object(Object3dInstance* instance);
void push_3d_object();
void pop_3d_object();

// How a display program draws: the object renderer's faces, or another
// drawer's (the shadows). `PARTIAL` objects keep outcodes and clip.
struct FaceDrawer {
  const uint8_t* (*primary)(const uint8_t* face, PolygonVertex* vertices, const int32_t* intensities);
  const uint8_t* (*secondary)(const uint8_t* face, PolygonVertex* vertices, const int32_t* intensities);
  void (*gosub)(int32_t slot);
  bool partial;
};
// Runs a display program from its first operation.
void run_3d_face_list(const uint8_t* program, const FaceDrawer& drawer, PolygonVertex* vertices,
                      const int32_t* intensities);
// Draws sub-instance `slot` of the current instance through draw_3d_object.
void process_gosub(int32_t slot);
// The same through `draw`, the renderer's state saved around it.
void draw_sub_instance(int32_t slot, void (*draw)(Object3dInstance*));

}  // namespace vrel
