/*
 * Holds the view state shared by the drawing code, starting as a level eye at the origin, and does
 * the outcode, facing, matrix and grid sums. The visibility test scales z by scale_z_eye before
 * making outcodes, while get_3d_outcode uses z as given. a_factors must be set before
 * get_object_transformation_matrix, which rebuilds b_factors and multiplies the two into
 * c_factors.
 */
#include "library/3dvisual/effects_view_least.h"

#include "library/maths/angles.h"
#include "library/maths/matrix.h"

namespace vrel {

VisualConfig visual_configuration{14,      -262144, 4194304, 0, 0xC0000000u, 0, 2560000,
                                  3072000, 2,       3,       0, 0, nullptr,     0x0a};
VisualInitialisation* visual_initialisation = nullptr;
Viewpoint vp{0, 0, 0, {{{FIXED_ONE, 0, 0}, {0, FIXED_ONE, 0}, {0, 0, FIXED_ONE}}}};
Matrix3 a_factors{{{FIXED_ONE, 0, 0}, {0, FIXED_ONE, 0}, {0, 0, FIXED_ONE}}};
Matrix3 b_factors{};
Matrix3 c_factors{};
BinaryAngle vp_roll = 0;
int32_t cloud_mode = CLOUD_MODE_BELOW;
int32_t draw_shadows = 0;
int32_t shadow_cast_x_factor = 0;
int32_t shadow_cast_y_factor = 0;
// Four thirds in units of 2^27, the ratio of the 640 by 480 viewport, so a z of 300 becomes 400.
int32_t scale_z_eye = 178956970;
int32_t viewport_x_min_3d = 0, viewport_y_min_3d = 0, viewport_x_max_3d = 639,
        viewport_y_max_3d = 479;
int32_t viewport_width_3d = 640, viewport_height_3d = 480;

namespace {

uint32_t outcode(int32_t x, int32_t depth, int32_t z) {
  // Points at or behind the eye get all four side bits, so they never stop the other vertices from
  // rejecting a polygon, plus 0x80 of their own.
  if (depth <= 0) return 0x8f;
  uint32_t code = 0;
  if (x < -depth) code |= 1;
  if (x > depth) code |= 2;
  if (z < -depth) code |= 4;
  if (z > depth) code |= 8;
  return code;
}

// Fills 2 * centre + 1 entries with j * element * step / 2^31. The lower half is the upper
// negated, so rounding is alike on both sides of zero.
void fill_grid_table(int32_t element, int32_t* table, int32_t centre, int64_t step) {
  table[centre] = 0;
  for (int32_t j = 1; j <= centre; ++j) {
    const int64_t product = static_cast<int64_t>(j) * element * step;
    const auto entry = static_cast<int32_t>(product >> 31);
    table[centre + j] = entry;
    table[centre - j] = -entry;
  }
}

}  // namespace

uint32_t get_3d_outcode(int32_t x, int32_t depth, int32_t z) { return outcode(x, depth, z); }

int32_t get_3d_visibility(const int32_t* xs, const int32_t* depths, const int32_t* zs,
                          int32_t count) {
  uint32_t all = 0xFF, any = 0;
  for (int32_t i = 0; i < count; ++i) {
    const auto z = static_cast<int32_t>((static_cast<int64_t>(zs[i]) * scale_z_eye + (1 << 26)) >> 27);
    const uint32_t code = outcode(xs[i], depths[i], z);
    all &= code;
    any |= code;
  }
  // A shared bit puts every point beyond one side; a count of zero also ends here, as `all` keeps
  // its start value.
  if (all) return 0;
  return any ? 1 : 2;
}

int32_t get_cyclic_order(const PolygonVertex* first) {
  const PolygonVertex* second = first ? first->next : nullptr;
  const PolygonVertex* third = second ? second->next : nullptr;
  if (!third) return 0;
  const int64_t value =
      static_cast<int64_t>(first->screen_x - second->screen_x) * (second->screen_y - third->screen_y) -
      static_cast<int64_t>(second->screen_x - third->screen_x) * (first->screen_y - second->screen_y);
  // Only the sign is dependable: -5 gives -1 while 5 gives 0, so callers should test for below
  // zero.
  return static_cast<int32_t>(value >> 32);
}

int32_t get_robust_cyclic_order(const PolygonVertex* first) { return get_cyclic_order(first); }

void get_object_transformation_matrix(const Viewpoint* block) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) b_factors.m[r][c] = block->matrix.m[c][r];
  mat_mul_3x3_3x3(a_factors, b_factors, c_factors);
}

void get_heading_pitch_roll(const Matrix3& matrix, BinaryAngle* heading, BinaryAngle* pitch,
                            BinaryAngle* roll) {
  *heading = iarctan360f(matrix.m[1][0], matrix.m[1][1]);
  *pitch = 0;
  *roll = 0;
}

// Element 0x40000000 gives 0x2000000 a step and 0x10000000 in the last of the 17 entries.
void subdiv_huge_grid(int32_t element, int32_t* table) { fill_grid_table(element, table, 8, 1 << 26); }
void subdiv_large_grid(int32_t element, int32_t* table) {
  fill_grid_table(element, table, 128, 1 << 18);
}
void subdiv_medium_grid(int32_t element, int32_t* table) {
  fill_grid_table(element, table, 32, 1 << 12);
}
void subdiv_small_grid(int32_t element, int32_t* table) { fill_grid_table(element, table, 32, 64); }

}  // namespace vrel
