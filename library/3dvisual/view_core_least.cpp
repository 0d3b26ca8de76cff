/*
 * Holds the global state a 3D frame is drawn from and the geometric tests that go with it. A
 * viewport call fixes the clip extent and the aspect scale, a configuration call stores adjusted
 * settings and derives the light vector, and the per-frame eye set-up then fills the position,
 * angles, grid tables and cloud mode from one matrix. The eye set-up reads the configuration for
 * its cloud limits, so settings have to be in place before it runs. Outcode and visibility tests
 * use the aspect scale, while the winding tests work on screen coordinates alone.
 */
#include "library/3dvisual/view_core_least.h"

#include "library/3dvisual/terrain.h"
#include "library/graphics/blocks.h"
#include "library/graphics/screen.h"
#include "library/maths/angles.h"
#include "library/maths/trig_tables.h"

namespace vrel {

// Values follow the field order of VisualConfig. The light points straight down, the cloud layer
// spans 2560000 to 3072000 in the units of vp.z, and 0x0a sets flag bits 2 and 8.
const VisualConfig default_visual_config = {14, -262144, 4194304, 0, 0xC0000000u, 0,
                                            2560000, 3072000, 2, 3, 0, 0, nullptr, 0x0a};
// Copying the defaults does not set ls_uvec, which is computed only in
// set_3d_visual_configuration.
VisualConfig visual_configuration = default_visual_config;

int32_t viewport_x_min_3d, viewport_y_min_3d, viewport_width_3d, viewport_height_3d;
int32_t viewport_x_max_3d, viewport_y_max_3d;
int32_t half_viewport_width_3d, half_viewport_height_3d;
// Both are 1.0 in 27 fraction bits, a square view, until set_3d_viewport runs.
int32_t scale_z_eye = 1 << 27, inverse_scale_z_eye = 1 << 27;

Viewpoint vp;
int32_t vp_elevation, vp_rel_alt, vp_inside_sector_map_extent;
int32_t vp_x_sector = 0x7fffffff, vp_y_sector = 0x7fffffff, vp_x_offset, vp_y_offset;
int32_t vp_x_sector_ss = 0x7fffffff, vp_y_sector_ss = 0x7fffffff, vp_x_offset_ss, vp_y_offset_ss;
Matrix3 a_factors;
BinaryAngle vp_heading, vp_pitch, vp_roll;
int32_t vp_sinr, vp_cosr;
int32_t vp_xeo, vp_yeo, vp_zeo;
int32_t vp_xeo_ss, vp_yeo_ss, vp_zeo_ss;
int32_t cloud_mode;
int32_t draw_shadows;
Vector3 ls_uvec;

// Each two-sided table has 2 x centre + 1 entries: 17 for centre 8, 257 for 128 and 65 for 32.
int32_t xgx_h[17], xgy_h[17], ygx_h[17], ygy_h[17], zgx_h[17], zgy_h[17];
int32_t xgx_l[257], xgy_l[257], ygx_l[257], ygy_l[257], zgx_l[257], zgy_l[257];
int32_t xgz_l[33], ygz_l[33], zgz_l[33];
int32_t xgx_m[65], xgy_m[65], xgz_m[65], ygx_m[65], ygy_m[65], ygz_m[65], zgx_m[65], zgy_m[65],
    zgz_m[65];
int32_t xgx_s[65], xgy_s[65], xgz_s[65], ygx_s[65], ygy_s[65], ygz_s[65], zgx_s[65], zgy_s[65],
    zgz_s[65];

namespace {

// The shift rounds toward minus infinity, not toward zero: -192 gives -1, while 192 gives 0.
int32_t floor_shift31(int64_t p) { return static_cast<int32_t>(p >> 31); }

// The negative half is copied with its sign changed rather than computed, so opposite offsets
// cancel exactly. With element -3 and step 64, entry centre + 1 is -1 and entry centre - 1 is 1,
// where a separate floor would have given 0.
void fill_table(int32_t element, int64_t step, int32_t* table, int32_t centre) {
  table[centre] = 0;
  for (int32_t j = 1; j <= centre; ++j) {
    table[centre + j] = floor_shift31(int64_t{j} * element * step);
    table[centre - j] = -table[centre + j];
  }
}

// Height steps are one-sided: index j is the step itself, from 0 to 32, with no centre to add.
void fill_z_table(int32_t element, int32_t* table) {
  for (int32_t j = 0; j <= 32; ++j) table[j] = floor_shift31(int64_t{j} * element * (1 << 18));
}

}  // namespace

// Width and height must be non-zero, and their ratio must lie between 1/16 and 16 so that both
// scales fit in 32 bits. The maxima are inclusive, as in the corners given to set_screen_extent.
void set_3d_viewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  viewport_x_min_3d = x, viewport_y_min_3d = y;
  viewport_width_3d = width, viewport_height_3d = height;
  viewport_x_max_3d = x + width - 1, viewport_y_max_3d = y + height - 1;
  half_viewport_width_3d = width / 2, half_viewport_height_3d = height / 2;
  set_screen_extent(x, y, x + width - 1, y + height - 1);
  // 2^31 / 16 is 2^27, so this is width / height in 27 fraction bits. A 320 x 200 viewport gives
  // 1.6 x 2^27, truncated to 214748364.
  scale_z_eye = static_cast<int32_t>(2147483647.0 * width / (height * 16.0));
  inverse_scale_z_eye = static_cast<int32_t>(2147483647.0 * height / (width * 16.0));
}

void clear_3d_viewport(FillPattern pattern) {
  fill_block(pattern, viewport_x_min_3d, viewport_y_min_3d, viewport_width_3d, viewport_height_3d);
}

// Adjusts the stored copy only, so visual_configuration can differ from what the caller passed.
// Code that draws should read the global.
void set_3d_visual_configuration(const VisualConfig* config) {
  visual_configuration = *config;
  if (visual_configuration.visual_mode == 2) {
    visual_configuration.terrain_detail = 0;
    visual_configuration.object_detail = 0;
    visual_configuration.flags &= ~2;
  }
  // Mode 1 loses only flag bit 2 and keeps its detail levels, unlike mode 2 above.
  if (visual_configuration.visual_mode == 1) visual_configuration.flags &= ~2;
  // With no cover, both limits go to the largest height, so code comparing heights with them finds
  // everything below the clouds.
  if (visual_configuration.clouds == 0) {
    visual_configuration.cloud_base = 0x7fffffff;
    visual_configuration.cloud_top = 0x7fffffff;
  }
  // The angles say which way the light travels, and the negations turn that into a vector toward
  // the light. A pitch of 0xC0000000 has sine -1 and cosine 0, which leaves a vector pointing
  // straight up.
  const BinaryAngle h = visual_configuration.light_heading, p = visual_configuration.light_pitch;
  ls_uvec = {-multiply_fixed(get_sine(h), get_cosine(p)), -multiply_fixed(get_cosine(h), get_cosine(p)),
             -get_sine(p)};
}

void initialise_3d_core() {
  // A 32-bit coordinate shifted right by 22 lies in -512..511, so this marker can never equal a
  // real sector and a comparison with it always reports a change.
  vp_x_sector = vp_y_sector = vp_x_sector_ss = vp_y_sector_ss = 0x7fffffff;
}

void get_heading_pitch_roll(const Matrix3& m, BinaryAngle* heading, BinaryAngle* pitch,
                            BinaryAngle* roll) {
  *pitch = get_arcsin(m.m[1][2]);
  // With the forward axis vertical, its x and y vanish and heading cannot be told from roll, so
  // both are reported as 0. Otherwise the z parts of the right and up axes share the factor
  // cos(pitch), which drops out of the arctangent.
  if (*pitch == 0x40000000u || *pitch == 0xC0000000u) {
    *heading = 0, *roll = 0;
    return;
  }
  *heading = iarctan360f(m.m[1][0], m.m[1][1]);
  *roll = iarctan360f(-m.m[0][2], m.m[2][2]);
}

void initialise_3d_viewpoint(const Viewpoint* viewpoint) {
  vp = *viewpoint;
  vp_elevation = get_terrain_elevation(vp.x, vp.y);
  // An eye at or under the ground is lifted to 256 units above it, which keeps vp_rel_alt
  // positive. This has to come before everything below that uses vp.z.
  if (vp_elevation >= vp.z) vp.z = vp_elevation + 256;
  vp_rel_alt = vp.z - vp_elevation;
  // The map covers 2^28 units a side, that is 64 sectors of 2^22.
  vp_inside_sector_map_extent = vp.x >= 0 && vp.x <= 0x0fffffff && vp.y >= 0 && vp.y <= 0x0fffffff;
  // The arithmetic shift and the mask split a coordinate so that sector x 2^22 + offset restores
  // it, also below zero: 0x500000 gives sector 1, offset 0x100000, and -1 gives sector -1, offset
  // 0x3fffff.
  vp_x_sector = vp.x >> 22, vp_y_sector = vp.y >> 22;
  vp_x_offset = vp.x & 0x3fffff, vp_y_offset = vp.y & 0x3fffff;
  // The larger squares are 2^26 units wide and their indices are biased by 6, since 0x18000000 is
  // 6 x 2^26: x = 0 falls in square 6 at offset 0. Index and offset must use the same bias.
  vp_x_sector_ss = add_wrapping(vp.x, 0x18000000) >> 26;
  vp_y_sector_ss = add_wrapping(vp.y, 0x18000000) >> 26;
  vp_x_offset_ss = add_wrapping(vp.x, 0x18000000) & 0x3ffffff;
  vp_y_offset_ss = add_wrapping(vp.y, 0x18000000) & 0x3ffffff;
  a_factors = vp.matrix;
  get_heading_pitch_roll(a_factors, &vp_heading, &vp_pitch, &vp_roll);
  vp_sinr = get_sine(vp_roll), vp_cosr = get_cosine(vp_roll);
  const auto& m = a_factors.m;
  // Rows are eye axes and columns world axes, matching m[r][c]. The huge grid has no height
  // column.
  int32_t* huge[3][2] = {{xgx_h, xgy_h}, {ygx_h, ygy_h}, {zgx_h, zgy_h}};
  int32_t* large[3][3] = {{xgx_l, xgy_l, xgz_l}, {ygx_l, ygy_l, ygz_l}, {zgx_l, zgy_l, zgz_l}};
  int32_t* medium[3][3] = {{xgx_m, xgy_m, xgz_m}, {ygx_m, ygy_m, ygz_m}, {zgx_m, zgy_m, zgz_m}};
  int32_t* small[3][3] = {{xgx_s, xgy_s, xgz_s}, {ygx_s, ygy_s, ygz_s}, {zgx_s, zgy_s, zgz_s}};
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 2; ++c) {
      fill_table(m[r][c], int64_t{1} << 26, huge[r][c], 8);
      fill_table(m[r][c], int64_t{1} << 18, large[r][c], 128);
    }
    // The large height table has just 33 entries, so it must not go through fill_table with centre
    // 128.
    fill_z_table(m[r][2], large[r][2]);
    for (int c = 0; c < 3; ++c) {
      fill_table(m[r][c], 4096, medium[r][c], 32);
      fill_table(m[r][c], 64, small[r][c], 32);
    }
  }
  // These are the eye-space positions of the corner of the eye's own sector, and of its larger
  // square, at height zero. Adding table entries for a point's offset from that corner gives the
  // point's eye coordinates.
  int32_t* eo[3] = {&vp_xeo, &vp_yeo, &vp_zeo};
  int32_t* eo_ss[3] = {&vp_xeo_ss, &vp_yeo_ss, &vp_zeo_ss};
  for (int r = 0; r < 3; ++r) {
    *eo[r] = dot_fixed(m[r][0], -vp_x_offset, m[r][1], -vp_y_offset, m[r][2], -vp.z);
    *eo_ss[r] = dot_fixed(m[r][0], -vp_x_offset_ss, m[r][1], -vp_y_offset_ss, m[r][2], -vp.z);
  }
  // The base height itself counts as inside the layer and the top height as above it.
  if (visual_configuration.clouds == 0) cloud_mode = CLOUD_MODE_BELOW;
  else if (vp.z < visual_configuration.cloud_base) cloud_mode = CLOUD_MODE_BELOW;
  else if (vp.z < visual_configuration.cloud_top) cloud_mode = CLOUD_MODE_INSIDE;
  else cloud_mode = CLOUD_MODE_ABOVE;
  draw_shadows = 0;
}

uint32_t get_3d_outcode(int32_t x, int32_t depth, int32_t z) {
  if (depth > 0) {
    uint32_t code = 0;
    if (x < -depth) code |= 1;
    if (x > depth) code |= 2;
    if (z < -depth) code |= 4;
    if (z > depth) code |= 8;
    return code;
  }
  // Behind the eye all side bits start set, and a bit is cleared where the point is on the inner
  // side of that plane's extension. For x = -100, depth = -50, z = 0 the right bit goes and 0x8d
  // remains. Bit 0x80 stays, so such a point never counts as inside.
  uint32_t code = 0x8f;
  // Negating in 64 bits keeps the lowest 32-bit depth from overflowing.
  const int64_t d = -int64_t{depth};
  if (x < 0 && d < -int64_t{x}) code &= ~2u;
  if (x >= 0 && d < x) code &= ~1u;
  if (z < 0 && d < -int64_t{z}) code &= ~8u;
  if (z >= 0 && d < z) code &= ~4u;
  return code;
}

int32_t get_3d_visibility(const int32_t* xs, const int32_t* depths, const int32_t* zs, int32_t count) {
  uint32_t all = 0xff, any = 0;
  for (int32_t k = 0; k < count; ++k) {
    const int32_t z = static_cast<int32_t>((int64_t{zs[k]} * scale_z_eye + (1 << 26)) >> 27);
    const uint32_t code = get_3d_outcode(xs[k], depths[k], z);
    all &= code, any |= code;
  }
  // A bit shared by every point means all lie beyond one plane, so nothing between them can show.
  // A result of 1 is cautious: points with codes 1 and 2 share no bit, though the shape may still
  // miss the view. A count of 0 returns 0.
  if (all) return 0;
  return any ? 1 : 2;
}

namespace {
// Positive for a clockwise turn on a screen whose y grows downward.
int32_t cross(const PolygonVertex* a, const PolygonVertex* b, const PolygonVertex* c) {
  const int64_t v = (int64_t{a->screen_x} - b->screen_x) * (int64_t{b->screen_y} - c->screen_y) -
                    (int64_t{b->screen_x} - c->screen_x) * (int64_t{a->screen_y} - b->screen_y);
  // The shift floors, so a negative product stays negative, while a positive one below 2^32
  // becomes 0. Callers should test for less than zero, not for greater than zero.
  return static_cast<int32_t>(v >> 32);
}
bool same_point(const PolygonVertex* a, const PolygonVertex* b) {
  return a->screen_x == b->screen_x && a->screen_y == b->screen_y;
}
// Treats the null-terminated list as a ring by going back to first at the end. Returns null when
// every other vertex shares the same screen point.
const PolygonVertex* next_distinct(const PolygonVertex* first, const PolygonVertex* from) {
  for (const PolygonVertex* v = from->next ? from->next : first; v != from; v = v->next ? v->next : first)
    if (!same_point(v, from)) return v;
  return nullptr;
}
}  // namespace

int32_t get_cyclic_order(const PolygonVertex* first) {
  if (!first || !first->next || !first->next->next) return 0;
  return cross(first, first->next, first->next->next);
}

int32_t get_robust_cyclic_order(const PolygonVertex* first) {
  if (!first) return 0;
  const PolygonVertex* p2 = nullptr;
  for (const PolygonVertex* v = first->next; v; v = v->next)
    if (!same_point(v, first)) {
      p2 = v;
      break;
    }
  // If p2 ends the list, all vertices before it coincide with first, leaving two distinct points
  // and no area.
  if (!p2 || !p2->next) return 0;
  const PolygonVertex* p3 = next_distinct(first, p2);
  if (!p3) return 0;
  const int32_t c1 = cross(first, p2, p3);
  const PolygonVertex* p4 = next_distinct(first, p3);
  if (!p4) return c1;
  const int32_t c2 = cross(p2, p3, p4);
  // One corner can mislead in a concave outline. When the first two corners disagree, the third
  // decides, which amounts to a majority of three.
  if ((c1 < 0) == (c2 < 0)) return c1;
  const PolygonVertex* p5 = next_distinct(first, p4);
  return p5 ? cross(p3, p4, p5) : c1;
}

}  // namespace vrel
