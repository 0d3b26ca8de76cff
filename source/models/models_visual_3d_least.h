// Least stand-ins for the 3D engine's records and queries that the flight
// models use: viewpoints and object instances, the visual configuration, the
// mobile-object map, the collision tests, terrain height and surface type.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

// A position (world units) and a 1.31 attitude (rows right, forward, up).
struct Viewpoint {
  int32_t x, y, z;
  Matrix3 attitude;
};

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
  int32_t owner_kind;  // 1 drone, 2 weapon round
  void* owner;
  uint32_t flags;
};

// The fourteen fields of a visual configuration, in their order.
struct VisualConfig {
  int32_t scan_radius;
  int32_t near_depth_limit;
  int32_t far_depth_limit;
  int32_t light_heading;
  int32_t light_pitch;
  int32_t darkness;
  int32_t cloud_base;
  int32_t cloud_top;
  int32_t terrain_detail;
  int32_t object_detail;
  int32_t clouds;
  int32_t visual_mode;
  Object3dInstance* own_instance;
  int32_t flags;
};

// A record of the ground-object file; only the object number is read here.
struct GroundObjectRecord {
  int32_t object_number;
};

void set_mobile_object(Object3dInstance* instance, int32_t x, int32_t y, int32_t z);
void move_mobile_object(Object3dInstance* instance, int32_t dx, int32_t dy, int32_t dz);
void maintain_3d_object(Object3dInstance* instance);

Object3dInstance* mobile_object_point_collision_test(const Vector3& point, Object3dInstance* skip_1,
                                                     Object3dInstance* skip_2);
Object3dInstance* mobile_object_line_collision_test(const Vector3& first, const Vector3& second,
                                                    Object3dInstance* skip_1,
                                                    Object3dInstance* skip_2);
Object3dInstance* bounding_box_point_collision_test(Object3dInstance* instance,
                                                    const Vector3& point);
GroundObjectRecord* ground_object_point_collision_test(const Vector3& point, Vector3* position,
                                                       GroundObjectRecord* skip);
GroundObjectRecord* ground_object_line_collision_test(const Vector3& first, const Vector3& second,
                                                      Vector3* position, GroundObjectRecord* skip);
int32_t crater_object_point_collision_test(const Vector3& point);
int32_t crater_object_line_collision_test(const Vector3& first, const Vector3& second);

int32_t get_terrain_elevation(int32_t x, int32_t y);
int32_t get_surface_type(int32_t x, int32_t y);

}  // namespace vrel

namespace vrel {

// Counts of the frame's 3D object buffer.
extern int32_t num_buffered_objects;
extern int32_t num_behind_objects;

}  // namespace vrel
