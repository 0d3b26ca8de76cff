// What the effects and the registries share: the theatre's bounds, depth
// and range from the eye, queuing into the object buffer, checked object
// headers and the shared random draws.
#pragma once
#include <algorithm>
#include <cstdint>

#include "library/3dvisual/object_buffer.h"
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/view_core.h"
#include "library/graphics/texture_spans.h"
#include "library/maths/fixed.h"

namespace vrel {

inline constexpr int32_t THEATRE_LIMIT = 0x0fffffff;
inline constexpr int32_t SECTOR_SHIFT = 22;
inline constexpr int32_t MAP_SECTORS = 64;

constexpr bool is_inside_theatre(int32_t x, int32_t y) {
  return static_cast<uint32_t>(x) <= static_cast<uint32_t>(THEATRE_LIMIT) &&
         static_cast<uint32_t>(y) <= static_cast<uint32_t>(THEATRE_LIMIT);
}

// The sector box of a range search about coordinate c, kept to the grid.
inline int32_t get_sector_box_low(int32_t c, int32_t range) {
  const int64_t low = std::min<int64_t>(c >> SECTOR_SHIFT, (int64_t{c} - range) >> SECTOR_SHIFT);
  return static_cast<int32_t>(std::max<int64_t>(0, low));
}
inline int32_t get_sector_box_high(int32_t c, int32_t range) {
  const int64_t high = std::max<int64_t>(c >> SECTOR_SHIFT, (int64_t{c} + range) >> SECTOR_SHIFT);
  return static_cast<int32_t>(std::min<int64_t>(MAP_SECTORS - 1, high));
}

// The header of an object number, or null when the library has none: numbers
// from files, packets and the game's records are never trusted blindly.
inline const Object3dHeader* find_3d_object_header(int32_t number) {
  return is_3d_object_number_valid(number) ? object_3d_headers[number] : nullptr;
}
inline const Object3dLists* find_3d_object_lists(int32_t number) {
  return is_3d_object_number_valid(number) ? &object_3d_lists[number] : nullptr;
}

// Offset of a world point from the eye (wrapping like the machine's).
inline Vector3 get_eye_offset(int32_t x, int32_t y, int32_t z) {
  return {subtract_wrapping(x, vp.x), subtract_wrapping(y, vp.y), subtract_wrapping(z, vp.z)};
}

inline int32_t get_eye_depth(const Vector3& d) {
  const auto& a = a_factors.m;
  return dot_fixed(a[1][0], d.x, a[1][1], d.y, a[1][2], d.z);
}

enum class QueueResult { outside_depth_limits, queued, buffer_full };

// Takes an entry for a world point when the configured near limit < its
// depth < `far_limit`: type and range set (the approximate range, negative
// behind the eye), payload left to the caller, not yet filed.
QueueResult take_3d_visual_entry(int32_t type, int32_t x, int32_t y, int32_t z, int32_t far_limit,
                                 ObjectBufferEntry*& entry);
// The same for a record, filed at once.
QueueResult queue_3d_visual_entry(int32_t type, int32_t x, int32_t y, int32_t z, void* item,
                                  int32_t far_limit);
inline QueueResult queue_3d_visual_entry(int32_t type, int32_t x, int32_t y, int32_t z,
                                         void* item) {
  return queue_3d_visual_entry(type, x, y, z, item, visual_configuration.far_depth_limit);
}

// The shared generator's next state, bits 16 to 30 in place: 0 to just under
// 2^31 (a heading below a half turn, or a fraction of 2^31).
int32_t draw_shared_random_fraction();

// Reads a raw texel file of the common 3D directory whole into `texture`
// (rows of 16 << size_index texels); a missing file, or one shorter than
// `rows` rows the sprites sample, is fatal.
void load_effect_texture(const char* name, int32_t size_index, int32_t size, int32_t rows,
                         TextureDescriptor& texture);

// An effect sprite's quad at one depth, clipped and masked-textured: `corners`
// x and z in eye space (z unscaled), u and v in 16.16.
struct SpriteCorner {
  int32_t x, z, u, v;
};
void fill_effect_sprite(const SpriteCorner (&corners)[4], int32_t depth,
                        const TextureDescriptor& texture);

}  // namespace vrel
