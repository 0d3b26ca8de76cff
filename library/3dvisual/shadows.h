// Flat shadows of mobile objects: the object's own faces projected along the
// light onto one horizontal plane (the ground, the cloud top or a deck) and
// drawn as a see-through mesh.
#pragma once
#include <cstdint>

#include "library/3dvisual/object_library.h"
#include "library/maths/fixed.h"

namespace vrel {

// Also draws the shadows of its sub-instances.
void draw_3d_object_shadow(Object3dInstance* instance);
// Moves an anchor at z 0 onto the deck of a ship under it; `height` is the
// object origin's height above the shadow plane.
void check_for_shadow_on_object(Vector3& anchor, const Vector3& position, int32_t& height);

}  // namespace vrel
