/*
 * Holds the state of the 3D view in globals and derives the values needed to draw from it.
 * set_3d_viewport fixes the projection scales, set_3d_visual_configuration stores normalised
 * settings and refreshes the light, and initialise_3d_viewpoint then builds the eye matrix, grid
 * tables, sector position, cloud mode and shadow switch. That last step reads the stored settings,
 * so a later change reaches the cloud mode and shadow switch only with the next viewpoint. Matrix
 * elements and sines are fractions of 2^31.
 */
#include "library/3dvisual/view_core.h"

#include <cmath>
#include <limits>

#include "library/3dvisual/object_library.h"
#include "library/3dvisual/terrain.h"
#include "library/graphics/blocks.h"
#include "library/graphics/screen.h"
#include "library/maths/angles.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"

namespace vrel {

const VisualConfig default_visual_config = {
    14,      -262144, 4194304, 0, -1073741824, 0, 2560000, 3072000, 2, 3, 0, VISUAL_MODE_NORMAL,
    nullptr, VISUAL_FLAG_HORIZON_BAND | VISUAL_FLAG_SHADOWS};

VisualConfig visual_configuration = default_visual_config;
const VisualInitialisation* visual_initialisation = nullptr;

int32_t viewport_x_min_3d, viewport_y_min_3d, viewport_width_3d = 1, viewport_height_3d = 1;
int32_t viewport_x_max_3d, viewport_y_max_3d;
int32_t half_viewport_width_3d, half_viewport_height_3d;
// 1 << 27 is a ratio of one, as for a square viewport, and holds until a viewport is set.
int32_t scale_z_eye = 1 << 27, inverse_scale_z_eye = 1 << 27;

Viewpoint vp;
int32_t vp_elevation, vp_rel_alt, vp_inside_sector_map_extent;
int32_t vp_x_sector = SECTOR_NOT_SET, vp_y_sector = SECTOR_NOT_SET, vp_x_offset, vp_y_offset;
int32_t vp_x_sector_ss = SECTOR_NOT_SET, vp_y_sector_ss = SECTOR_NOT_SET, vp_x_offset_ss,
        vp_y_offset_ss;
Matrix3 a_factors;
BinaryAngle vp_heading, vp_pitch, vp_roll;
int32_t vp_sinr, vp_cosr;
int32_t vp_xeo, vp_yeo, vp_zeo;
int32_t vp_xeo_ss, vp_yeo_ss, vp_zeo_ss;
int32_t cloud_mode, draw_shadows;

int32_t ls_uvec[3];
int32_t shadow_cast_x_factor, shadow_cast_y_factor;

Matrix3 b_factors, c_factors;

// The first letter of a grid table is the eye axis (matrix row), the letter after g the world axis
// (matrix column). An entry is the eye-space displacement for a whole number of steps along that
// world axis, so a grid point is placed by adding entries instead of multiplying. Steps are 2^26
// for _h, 2^18 for _l, 2^12 for _m and 2^6 for _s.
int32_t xgx_h[HUGE_GRID_ENTRIES], xgy_h[HUGE_GRID_ENTRIES];
int32_t ygx_h[HUGE_GRID_ENTRIES], ygy_h[HUGE_GRID_ENTRIES];
int32_t zgx_h[HUGE_GRID_ENTRIES], zgy_h[HUGE_GRID_ENTRIES];
int32_t xgx_l[LARGE_GRID_ENTRIES], xgy_l[LARGE_GRID_ENTRIES];
int32_t ygx_l[LARGE_GRID_ENTRIES], ygy_l[LARGE_GRID_ENTRIES];
int32_t zgx_l[LARGE_GRID_ENTRIES], zgy_l[LARGE_GRID_ENTRIES];
int32_t xgz_l[LARGE_Z_GRID_ENTRIES], ygz_l[LARGE_Z_GRID_ENTRIES], zgz_l[LARGE_Z_GRID_ENTRIES];
int32_t xgx_m[MEDIUM_GRID_ENTRIES], xgy_m[MEDIUM_GRID_ENTRIES], xgz_m[MEDIUM_GRID_ENTRIES];
int32_t ygx_m[MEDIUM_GRID_ENTRIES], ygy_m[MEDIUM_GRID_ENTRIES], ygz_m[MEDIUM_GRID_ENTRIES];
int32_t zgx_m[MEDIUM_GRID_ENTRIES], zgy_m[MEDIUM_GRID_ENTRIES], zgz_m[MEDIUM_GRID_ENTRIES];
int32_t xgx_s[SMALL_GRID_ENTRIES], xgy_s[SMALL_GRID_ENTRIES], xgz_s[SMALL_GRID_ENTRIES];
int32_t ygx_s[SMALL_GRID_ENTRIES], ygy_s[SMALL_GRID_ENTRIES], ygz_s[SMALL_GRID_ENTRIES];
int32_t zgx_s[SMALL_GRID_ENTRIES], zgy_s[SMALL_GRID_ENTRIES], zgz_s[SMALL_GRID_ENTRIES];

namespace {

// The light the cached vector was made for.
struct LightCache {
  bool valid;
  int32_t heading, pitch;
};
// Static storage starts zeroed, so valid is false and the first call computes the vector.
LightCache light_cache;

// Entry centre + j = floor(j x m x step / 2^31), centre - j its negation.
void subdivide(int32_t element, int32_t* table, int32_t centre, int32_t shift) {
  // The table must hold 2 x centre + 1 entries.
  table[centre] = 0;
  for (int32_t j = 1; j <= centre; ++j) {
    // The largest product is 8 x 2^31 x 2^26 = 2^60, which fits 64 bits. Multiplying by the power
    // of two avoids shifting a negative element left.
    const int64_t value = (static_cast<int64_t>(j) * element * (int64_t{1} << shift)) >> 31;
    table[centre + j] = static_cast<int32_t>(value);
    // Negating the floored value keeps the table symmetrical: 262143 is matched by -262143, where
    // flooring the negative product would give -262144.
    table[centre - j] = static_cast<int32_t>(-value);
  }
}

int32_t clamp_to_int32(int64_t v) {
  if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(v);
}

int64_t cross_product(const PolygonVertex* a, const PolygonVertex* b, const PolygonVertex* c) {
  // Positive for a clockwise turn on a screen whose y grows downwards: (0,0), (10,0), (10,10)
  // gives (-10)(-10) - 0 = 100. The differences are taken in 64 bits because two int32 coordinates
  // can be further apart than an int32 holds.
  return (int64_t{a->screen_x} - b->screen_x) * (int64_t{b->screen_y} - c->screen_y) -
         (int64_t{b->screen_x} - c->screen_x) * (int64_t{a->screen_y} - b->screen_y);
}

bool same_point(const PolygonVertex* a, const PolygonVertex* b) {
  return a->screen_x == b->screen_x && a->screen_y == b->screen_y;
}

// The first vertex after `v` whose point differs from v's, wrapping to
// `first` at the end of the list; null when there is none.
const PolygonVertex* next_distinct(const PolygonVertex* first, const PolygonVertex* v,
                                   int32_t count) {
  const PolygonVertex* w = v;
  // count steps lead right round the list and back to v, so null means that every vertex shares
  // its point.
  for (int32_t i = 0; i < count; ++i) {
    w = w->next ? w->next : first;
    if (!same_point(w, v)) return w;
  }
  return nullptr;
}

}  // namespace

void set_3d_viewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  viewport_x_min_3d = x;
  viewport_y_min_3d = y;
  viewport_width_3d = width;
  viewport_height_3d = height;
  viewport_x_max_3d = x + width - 1;
  viewport_y_max_3d = y + height - 1;
  half_viewport_width_3d = width / 2;
  half_viewport_height_3d = height / 2;
  set_screen_extent(x, y, viewport_x_max_3d, viewport_y_max_3d);
  // An empty viewport keeps the previous scales, which avoids a division by zero.
  if (width > 0 && height > 0) {
    // Dividing by 16 leaves room for aspect ratios up to 16 before the result outgrows an int32.
    // 640 by 480 gives 4/3 x 2^27, about 178956970.
    scale_z_eye = static_cast<int32_t>(
        std::trunc(2147483647.0 * width / (static_cast<double>(height) * 16.0)));
    inverse_scale_z_eye = static_cast<int32_t>(
        std::trunc(2147483647.0 * height / (static_cast<double>(width) * 16.0)));
  }
}

void clear_3d_viewport(FillPattern pattern) {
  fill_block(pattern, viewport_x_min_3d, viewport_y_min_3d, viewport_width_3d,
             viewport_height_3d);
}

void set_3d_visual_configuration(const VisualConfig& config) {
  // The adjustments below are made to the stored copy, so the caller's settings stay as they were.
  visual_configuration = config;
  VisualConfig& c = visual_configuration;
  if (c.visual_mode == VISUAL_MODE_INFRA_RED) {
    c.terrain_detail = 0;
    c.object_detail = 0;
    c.flags &= ~VISUAL_FLAG_HORIZON_BAND;
  }
  if (c.visual_mode == VISUAL_MODE_SENSOR) c.flags &= ~VISUAL_FLAG_HORIZON_BAND;
  // With clouds off both heights go to the top of the range, leaving no layer below the eye.
  if (c.clouds == 0) c.cloud_base = c.cloud_top = 0x7fffffff;
  get_light_source_unit_vector();
}

void initialise_3d_core() {
  vp_x_sector = vp_y_sector = SECTOR_NOT_SET;
  vp_x_sector_ss = vp_y_sector_ss = SECTOR_NOT_SET;
}

void get_light_source_unit_vector() {
  const int32_t h = visual_configuration.light_heading;
  const int32_t p = visual_configuration.light_pitch;
  // Both the vector and the shadow factors depend on these two angles alone, so an unchanged light
  // can skip them all. A set compute_grid_object_intensities forces the whole calculation even
  // then.
  if (light_cache.valid && light_cache.heading == h && light_cache.pitch == p &&
      !compute_grid_object_intensities) {
    return;
  }
  const int32_t sin_h = get_sine(static_cast<BinaryAngle>(h));
  const int32_t cos_h = get_cosine(static_cast<BinaryAngle>(h));
  const int32_t sin_p = get_sine(static_cast<BinaryAngle>(p));
  const int32_t cos_p = get_cosine(static_cast<BinaryAngle>(p));
  // The angles say where the light travels; the negated vector points back towards its source.
  // Light going straight down gives z = 0x7fffffff.
  ls_uvec[0] = subtract_wrapping(0, multiply_fixed(sin_h, cos_p));
  ls_uvec[1] = subtract_wrapping(0, multiply_fixed(cos_h, cos_p));
  ls_uvec[2] = subtract_wrapping(0, sin_p);
  get_grid_object_intensity_values();
  light_cache = {true, h, p};

  // A low sun is treated as 10 degrees high, so shadows stay bounded.
  const int32_t sp = p > SHADOW_PITCH_LIMIT ? SHADOW_PITCH_LIMIT : p;
  const int32_t sin_sp = get_sine(static_cast<BinaryAngle>(sp));
  const int32_t cos_sp = get_cosine(static_cast<BinaryAngle>(sp));
  if (sin_sp == 0) {
    // Light travelling level (pitch of half a turn): no finite displacement.
    shadow_cast_x_factor = shadow_cast_y_factor = 0;
    return;
  }
  // The shift makes the quotient a ratio in units of 2^28, with room for values just under 8. At
  // 10 degrees the ratio is at most cos / sin = 5.67, which fits.
  const int64_t x = (static_cast<int64_t>(sin_h) * cos_sp) >> 3;
  const int64_t y = (static_cast<int64_t>(cos_h) * cos_sp) >> 3;
  // The sine is negative for falling light, so the negation makes the shadow run the way the light
  // travels. The clamp catches pitches close to half a turn, where the sine is nearly zero and the
  // quotient grows past an int32.
  shadow_cast_x_factor = clamp_to_int32(-(x / sin_sp));
  shadow_cast_y_factor = clamp_to_int32(-(y / sin_sp));
}

void subdiv_huge_grid(int32_t element, int32_t* table) { subdivide(element, table, 8, 26); }

void subdiv_large_grid(int32_t element, int32_t* table) {
  // The height tables run upwards from 0 with no negative side, and they are recognised by
  // address. Another array passed here gets the centred layout and needs 257 entries.
  if (table == xgz_l || table == ygz_l || table == zgz_l) {
    for (int32_t j = 0; j < LARGE_Z_GRID_ENTRIES; ++j) {
      table[j] = static_cast<int32_t>((static_cast<int64_t>(j) * element * (int64_t{1} << 18)) >>
                                      31);
    }
    return;
  }
  subdivide(element, table, 128, 18);
}

void subdiv_medium_grid(int32_t element, int32_t* table) { subdivide(element, table, 32, 12); }

void subdiv_small_grid(int32_t element, int32_t* table) { subdivide(element, table, 32, 6); }

// Relies on vp and a_factors from the latest initialise_3d_viewpoint. The offset from the eye is
// taken first, with wrapping, and then rotated; the result is right, depth and up.
EyePoint get_eye_position(int32_t x, int32_t y, int32_t z) {
  const int32_t dx = subtract_wrapping(x, vp.x);
  const int32_t dy = subtract_wrapping(y, vp.y);
  const int32_t dz = subtract_wrapping(z, vp.z);
  const Matrix3& a = a_factors;
  return {dot_fixed(a.m[0][0], dx, a.m[0][1], dy, a.m[0][2], dz),
          dot_fixed(a.m[1][0], dx, a.m[1][1], dy, a.m[1][2], dz),
          dot_fixed(a.m[2][0], dx, a.m[2][1], dy, a.m[2][2], dz)};
}

void initialise_3d_viewpoint(const Viewpoint& viewpoint) {
  vp = viewpoint;
  vp_elevation = get_terrain_elevation(vp.x, vp.y);
  // An eye exactly at ground level is lifted too: ground 500 and eye 500 give 756. This comes
  // before everything that uses vp.z, so the relative altitude is always taken from the lifted
  // eye.
  if (vp_elevation >= vp.z) vp.z = add_wrapping(vp_elevation, 256);
  vp_rel_alt = subtract_wrapping(vp.z, vp_elevation);

  vp_inside_sector_map_extent =
      vp.x >= 0 && vp.x <= 0x0fffffff && vp.y >= 0 && vp.y <= 0x0fffffff ? 1 : 0;
  // The shift floors and the mask gives the matching remainder, so sector x 2^22 + offset equals
  // the coordinate even west or south of the map: -1 is sector -1, offset 0x3fffff.
  vp_x_sector = vp.x >> 22;
  vp_y_sector = vp.y >> 22;
  vp_x_offset = vp.x & 0x3fffff;
  vp_y_offset = vp.y & 0x3fffff;
  // The coarser cells are 2^26 wide and counted from 0x18000000, six cells, below the world
  // origin. Coordinate 0 therefore lies in cell 6.
  const int32_t xs = add_wrapping(vp.x, 0x18000000);
  const int32_t ys = add_wrapping(vp.y, 0x18000000);
  vp_x_sector_ss = xs >> 26;
  vp_y_sector_ss = ys >> 26;
  vp_x_offset_ss = xs & 0x3ffffff;
  vp_y_offset_ss = ys & 0x3ffffff;

  a_factors = vp.matrix;
  get_heading_pitch_roll(a_factors, &vp_heading, &vp_pitch, &vp_roll);
  vp_sinr = get_sine(vp_roll);
  vp_cosr = get_cosine(vp_roll);

  const Matrix3& a = a_factors;
  // The arrays follow the matrix, row by eye axis and column by world axis, so each element fills
  // its own table. The huge grid has no height column.
  int32_t* huge[3][2] = {{xgx_h, xgy_h}, {ygx_h, ygy_h}, {zgx_h, zgy_h}};
  int32_t* large[3][3] = {{xgx_l, xgy_l, xgz_l}, {ygx_l, ygy_l, ygz_l}, {zgx_l, zgy_l, zgz_l}};
  int32_t* medium[3][3] = {{xgx_m, xgy_m, xgz_m}, {ygx_m, ygy_m, ygz_m}, {zgx_m, zgy_m, zgz_m}};
  int32_t* small[3][3] = {{xgx_s, xgy_s, xgz_s}, {ygx_s, ygy_s, ygz_s}, {zgx_s, zgy_s, zgz_s}};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 2; ++column) subdiv_huge_grid(a.m[row][column], huge[row][column]);
  }
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      subdiv_large_grid(a.m[row][column], large[row][column]);
      subdiv_medium_grid(a.m[row][column], medium[row][column]);
      subdiv_small_grid(a.m[row][column], small[row][column]);
    }
  }

  // The origin of the current sector, at height 0, seen from the eye. Adding grid table entries to
  // it gives the eye position of points counted from that corner; the _ss set does the same for
  // the coarser cell.
  const int32_t nz = subtract_wrapping(0, vp.z);
  vp_xeo = dot_fixed(a.m[0][0], -vp_x_offset, a.m[0][1], -vp_y_offset, a.m[0][2], nz);
  vp_yeo = dot_fixed(a.m[1][0], -vp_x_offset, a.m[1][1], -vp_y_offset, a.m[1][2], nz);
  vp_zeo = dot_fixed(a.m[2][0], -vp_x_offset, a.m[2][1], -vp_y_offset, a.m[2][2], nz);
  vp_xeo_ss = dot_fixed(a.m[0][0], -vp_x_offset_ss, a.m[0][1], -vp_y_offset_ss, a.m[0][2], nz);
  vp_yeo_ss = dot_fixed(a.m[1][0], -vp_x_offset_ss, a.m[1][1], -vp_y_offset_ss, a.m[1][2], nz);
  vp_zeo_ss = dot_fixed(a.m[2][0], -vp_x_offset_ss, a.m[2][1], -vp_y_offset_ss, a.m[2][2], nz);

  const VisualConfig& c = visual_configuration;
  // Tested on its own because an eye at 0x7fffffff would not be below the cloud base that stands
  // for no clouds.
  if (c.clouds == 0) {
    cloud_mode = CLOUD_MODE_BELOW;
  } else if (vp.z < c.cloud_base) {
    cloud_mode = CLOUD_MODE_BELOW;
  } else if (vp.z < c.cloud_top) {
    cloud_mode = CLOUD_MODE_INSIDE;
  } else {
    cloud_mode = CLOUD_MODE_ABOVE;
  }
  // Direct sun is needed: no darkness, a light steep enough, and the eye either over the clouds or
  // under a sky without any. Under or inside a cloud layer there are no shadows.
  draw_shadows = (c.flags & VISUAL_FLAG_SHADOWS) && c.darkness == 0 &&
                         c.light_pitch <= SHADOW_PITCH_LIMIT &&
                         (cloud_mode == CLOUD_MODE_ABOVE ||
                          (cloud_mode == CLOUD_MODE_BELOW && c.clouds == 0))
                     ? 1
                     : 0;
}

uint32_t get_3d_outcode(int32_t x, int32_t depth, int32_t z) {
  // 64 bits let INT32_MIN be negated in the comparisons below.
  const int64_t d = depth, x64 = x, z64 = z;
  if (depth > 0) {
    uint32_t code = 0;
    if (x64 < -d) code |= OUTCODE_3D_LEFT;
    if (x64 > d) code |= OUTCODE_3D_RIGHT;
    if (z64 < -d) code |= OUTCODE_3D_BELOW;
    if (z64 > d) code |= OUTCODE_3D_ABOVE;
    return code;
  }
  // At or behind the eye all side bits start set, and one is dropped when the point is clearly
  // within that side's plane. At depth -10, x = -11 is not right of the right plane (x > depth),
  // so only left remains; a tie such as x = 10 keeps both.
  uint32_t code = OUTCODE_3D_BEHIND | OUTCODE_3D_LEFT | OUTCODE_3D_RIGHT | OUTCODE_3D_BELOW |
                  OUTCODE_3D_ABOVE;
  if (x64 < 0 && -d < -x64) code &= ~OUTCODE_3D_RIGHT;
  if (x64 >= 0 && -d < x64) code &= ~OUTCODE_3D_LEFT;
  if (z64 < 0 && -d < -z64) code &= ~OUTCODE_3D_ABOVE;
  if (z64 >= 0 && -d < z64) code &= ~OUTCODE_3D_BELOW;
  return code;
}

int32_t get_3d_visibility(const int32_t* xs, const int32_t* depths, const int32_t* zs,
                          int32_t count) {
  uint32_t any = 0, all = ~0u;
  for (int32_t i = 0; i < count; ++i) {
    // Scaling z by the aspect ratio lets the vertical planes use the same comparison with depth as
    // the horizontal ones.
    const uint32_t code = get_3d_outcode(xs[i], depths[i], scale_eye_z(zs[i]));
    any |= code;
    all &= code;
  }
  // A bit shared by all points puts the whole set outside one plane. Without a shared bit the set
  // may still miss the view, so 1 only means that clipping is needed. An empty set counts as not
  // visible.
  if (count <= 0 || all) return 0;
  return any ? 1 : 2;
}

int32_t get_cyclic_order(const PolygonVertex* first) {
  // Only the first three vertices are looked at, so coincident or collinear ones give 0.
  if (!first || !first->next || !first->next->next) return 0;
  // The upper half keeps the sign but not small sizes: -100 becomes -1 and 100 becomes 0. Callers
  // can rely on < 0 against >= 0, not on > 0.
  return static_cast<int32_t>(cross_product(first, first->next, first->next->next) >> 32);
}

int32_t get_robust_cyclic_order(const PolygonVertex* first) {
  if (!first) return 0;
  int32_t count = 0;
  // The count bounds the searches in next_distinct; the cap ends the counting if the list never
  // reaches null.
  for (const PolygonVertex* v = first; v && count <= VERTEX_BUFFER_SIZE * 2; v = v->next) ++count;
  const PolygonVertex* p1 = first;
  const PolygonVertex* p2 = p1->next;
  while (p2 && same_point(p2, p1)) p2 = p2->next;
  // Without a vertex after the second distinct point there is no corner to measure.
  if (!p2 || !p2->next) return 0;
  const PolygonVertex* p3 = next_distinct(first, p2, count);
  if (!p3) return 0;
  const int64_t c1 = cross_product(p1, p2, p3);
  const PolygonVertex* p4 = next_distinct(first, p3, count);
  if (!p4) return static_cast<int32_t>(c1 >> 32);
  const int64_t c2 = cross_product(p2, p3, p4);
  // Two successive corners that agree settle the order. If they disagree, one of them is a concave
  // corner, and the third corner decides by majority.
  if ((c1 < 0) == (c2 < 0)) return static_cast<int32_t>(c1 >> 32);
  const PolygonVertex* p5 = next_distinct(first, p4, count);
  if (!p5) return static_cast<int32_t>(c1 >> 32);
  return static_cast<int32_t>(cross_product(p3, p4, p5) >> 32);
}

// The transpose of a rotation is its inverse, so b_factors turns object axes into world axes and
// c_factors carries them on into eye axes. a_factors must already belong to the current viewpoint.
void get_object_transformation_matrix(const Viewpoint& block) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) b_factors.m[r][c] = block.matrix.m[c][r];
  }
  mat_mul_3x3_3x3(a_factors, b_factors, c_factors);
}

void get_heading_pitch_roll(const Matrix3& matrix, BinaryAngle* heading, BinaryAngle* pitch,
                            BinaryAngle* roll) {
  // Row 1 is the forward axis, and its height component is the sine of the pitch.
  const BinaryAngle p = get_arcsin(matrix.m[1][2]);
  *pitch = p;
  // Straight up or down, the forward axis has no horizontal part to give a heading, and roll
  // cannot be told from it, so both are set to 0. Otherwise heading comes from the forward axis,
  // measured from y towards x, and roll from the height components of the right and up axes.
  if (p == 0x40000000u || p == 0xC0000000u) {
    *heading = 0;
    *roll = 0;
    return;
  }
  *heading = iarctan360f(matrix.m[1][0], matrix.m[1][1]);
  *roll = iarctan360f(subtract_wrapping(0, matrix.m[0][2]), matrix.m[2][2]);
}

BinaryAngle get_heading(const Matrix3& matrix) {
  BinaryAngle h, p, r;
  get_heading_pitch_roll(matrix, &h, &p, &r);
  return h;
}

}  // namespace vrel
