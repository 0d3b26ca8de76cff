// What the frame needs of the ground and mobile object registries, until
// they land.
#pragma once

#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

struct ObjectBufferEntry;
struct Object3dInstance;

// A record of the ground-object file; only the object number is read yet.
struct GroundObjectRecord {
  int32_t object_number;
};

// The mobile object map: an instance placed at, or moved by, a position.
void set_mobile_object(Object3dInstance* instance, int32_t x, int32_t y, int32_t z);
void move_mobile_object(Object3dInstance* instance, int32_t dx, int32_t dy, int32_t dz);
// Collision tests against the mobile and ground objects; null when clear.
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

void initialise_mobile_object_map();
void deinitialise_mobile_object_map();
void initialise_ground_objects();
void scan_ground_objects();
void scan_mobile_objects();
void draw_ground_object(ObjectBufferEntry* entry);
void draw_mobile_object(ObjectBufferEntry* entry);
void draw_mobile_object_shadow(ObjectBufferEntry* entry);

}  // namespace vrel
