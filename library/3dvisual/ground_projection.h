// Eye space to the 3D viewport, shared by the ground's drawers: z scaled to
// the square pyramid, and a point inside it projected with the viewport's
// clamps.
#pragma once
#include <cstdint>

#include "library/3dvisual/view_core_least.h"

namespace vrel {

// z times scale_z_eye, 27 fraction bits, rounded.
inline int32_t scale_eye_z(int32_t z) {
  return static_cast<int32_t>((int64_t{z} * scale_z_eye + (1 << 26)) >> 27);
}

// x, y (depth) and z (already scaled) of a point in view to screen x and y.
inline void project_eye_vertex(PolygonVertex& v) {
  const int64_t depth = v.y;
  int64_t sx = viewport_x_min_3d + (((int64_t{v.x} + depth) * viewport_width_3d) >> 1) / depth;
  int64_t sy = viewport_y_max_3d - (((int64_t{v.z} + depth) * viewport_height_3d) >> 1) / depth;
  if (sx > viewport_x_max_3d) sx = viewport_x_max_3d;
  if (sy < viewport_y_min_3d) sy = viewport_y_min_3d;
  v.screen_x = static_cast<int32_t>(sx);
  v.screen_y = static_cast<int32_t>(sy);
}

// Eye coordinate of an offset of n large steps (2^18 units) along one world
// axis: the large table alone within 128 steps, else split into super-sector
// steps (the huge table) and what remains.
inline int32_t get_grid_offset(const int32_t* huge, const int32_t* large, int32_t n) {
  if (n >= -128 && n <= 128) return large[128 + n];
  const int32_t q = n >= 0 ? (n + 128) / 256 : (n - 128) / 256;
  return huge[8 + q] + large[128 + n - 256 * q];
}

}  // namespace vrel
