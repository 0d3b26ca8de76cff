// Least stand-ins for the object library and the object renderer: the
// header and instance records, the header table and the drawing entry points.
#pragma once
#include <cstdint>

#include "library/3dvisual/effects_view_least.h"

namespace vrel {

struct Object3dHeader {
  int32_t kind;  // 0 true object, 1 grid object
  int32_t switch_range;
  int32_t next_level;
  int32_t min_x, max_x, min_y, max_y, min_z, max_z;
  int32_t collision_radius;
  int32_t height;
  const uint8_t* sub_object_list;
  const uint8_t* box_corners;
  const uint8_t* vertex_list;
  const uint8_t* normal_list;
  const uint8_t* face_list;
  const uint8_t* plan_outline;
  int32_t* grid_intensities;
  char short_name[16];
  char long_name[64];
  int32_t flags;  // bit 0 casts a shadow, bit 1 deck, bit 2 collidable
  int32_t value;
  int32_t engagement_range;
  int32_t armour;
  int32_t strength;
  int32_t explosion_size;
  int32_t destroyed_object;  // -1 none
  int32_t effect_kind;
  int32_t map_flags;  // bit 0 drawn on the 2D map
};

struct Object3dInstance {
  int32_t object_number;
  int32_t range;
  Viewpoint* world;
  Viewpoint* relative;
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
  uint32_t flags;  // bit 0 destroyed, bits 1-2 side, bit 4 alternative livery
};

extern int32_t num_3d_objects;
extern Object3dHeader** object_3d_headers;
extern int32_t tallest_object;

void draw_3d_object(Object3dInstance* instance);
void maintain_3d_object(Object3dInstance* instance);
// Save and restore the renderer state around a sub-instance (5 deep).
void push_3d_object();
void pop_3d_object();

}  // namespace vrel
