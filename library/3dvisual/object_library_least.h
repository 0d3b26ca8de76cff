// Stand-in for the 3D object library's instances and the object renderer
// until the engine's own land.
#pragma once
#include <cstdint>

#include "library/3dvisual/view_core_least.h"

namespace vrel {

struct Object3dInstance {
  int32_t object_number;
  int32_t range;
  Viewpoint* world_position;
  Viewpoint* relative_position;
  uint32_t animation_flags;
  Object3dInstance* previous;
  Object3dInstance* next;
  Object3dInstance** sub_instances;
  int32_t sub_instance_count;
  int32_t x_scale, y_scale, z_scale;
  int32_t scaled;
  void* allocation;
  int32_t owner_kind;
  void* owner;
  uint32_t flags;
};

// Draws nothing until the object library is there.
void draw_3d_object(Object3dInstance* instance);

}  // namespace vrel
