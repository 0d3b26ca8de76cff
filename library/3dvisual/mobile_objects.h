// The instances that move (drones, the player's helicopter, rounds), listed
// by the sector they stand in; the war model hears of every sector change
// through two hooks.
#pragma once
#include <cstdint>

#include "library/3dvisual/object_buffer.h"
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/object_library.h"
#include "library/maths/fixed.h"

namespace vrel {

using MobileObjectRoutine = void (*)(Object3dInstance* instance);

inline constexpr int32_t MOBILE_OBJECT_SECTORS = 64 * 64;
inline constexpr int32_t SHADOW_DEPTH_LIMIT = 0x80000;

// Index 64 x + y; lists linked through the instances' previous and next.
extern Object3dInstance* mobile_object_map[MOBILE_OBJECT_SECTORS];
extern MobileObjectRoutine user_place_mobile_object;
extern MobileObjectRoutine user_remove_mobile_object;

void initialise_mobile_object_map();
void deinitialise_mobile_object_map();
void set_user_place_mobile_object(MobileObjectRoutine routine);
void set_user_remove_mobile_object(MobileObjectRoutine routine);
// Only an unlisted instance may be placed.
void place_mobile_object(Object3dInstance* instance);
void remove_mobile_object(Object3dInstance* instance);
void move_mobile_object(Object3dInstance* instance, int32_t dx, int32_t dy, int32_t dz);
void set_mobile_object(Object3dInstance* instance, int32_t x, int32_t y, int32_t z);
void scan_mobile_objects();
void draw_mobile_object(const ObjectBufferEntry* entry);
void draw_mobile_object_shadow(const ObjectBufferEntry* entry);
Object3dInstance* mobile_object_point_collision_test(const Vector3& point,
                                                     const Object3dInstance* skip_1,
                                                     const Object3dInstance* skip_2);
// The collidable instance nearest the line whose collision radius it passes
// within (of equals, the first in the sectors' and lists' order).
Object3dInstance* mobile_object_line_collision_test(const Vector3& first, const Vector3& second,
                                                    const Object3dInstance* skip_1,
                                                    const Object3dInstance* skip_2);
// While a batch is open the line tests look only at the collidable
// instances near the line, through an index of each sector's built at its
// first test and dropped when a collidable instance enters, leaves or moves
// in it or an instance there is constructed to or from a collidable object.
// Meanwhile no instance's x or y may be written but through
// set_mobile_object (heights are read as they are); the answers are the
// same. A batch begun within another is part of it.
void begin_line_collision_batch();
void end_line_collision_batch();
// Drops every index.
void forget_line_collision_index();
// An instance's object has changed from `was` (construct_3d_object); its
// place is unknown unless it kept its viewpoint.
void note_line_collision_object_change(const Object3dInstance* instance, int32_t was, bool kept_viewpoint);
Object3dInstance* get_mobile_object_in_range(const Vector3& point, int32_t range,
                                             int32_t continue_search);
Object3dInstance* bounding_box_point_collision_test(Object3dInstance* instance, const Vector3& point);
int32_t get_rotated_mobile_object_collision_test(const Object3dInstance* instance,
                                                 const Vector3& point);

}  // namespace vrel
