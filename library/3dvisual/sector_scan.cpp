/*
 * Finds the ground cells that may be in view. The main scans clip a ground square to the view
 * pyramid, turn the clipped corners back into world offsets and take the rectangle of cells around
 * them; the alternative scan follows rays through the view's corners instead. Results are
 * inclusive offsets from the eye's cell, trimmed to the map, with a count of zero when nothing is
 * found. The visibility calls test a single cell, whose eye-space origin must already be in xeo,
 * yeo, zeo or their _ss counterparts. Everything here relies on the viewpoint globals and rotation
 * tables being set for the frame.
 */
#include "library/3dvisual/sector_scan.h"

#include <algorithm>
#include <cmath>

#include "library/3dvisual/clip_3d.h"
#include "library/3dvisual/view_core.h"

namespace vrel {

int32_t sector_scan_x_min = SCAN_EMPTY_MIN, sector_scan_x_max = SCAN_EMPTY_MAX;
int32_t sector_scan_y_min = SCAN_EMPTY_MIN, sector_scan_y_max = SCAN_EMPTY_MAX;
int32_t num_visible_sectors = 0;
int32_t x_sector, y_sector, xeo, yeo, zeo;
int32_t sector_visibility;
int32_t approx_sector;
int32_t super_sector_scan_x_min = SCAN_EMPTY_MIN, super_sector_scan_x_max = SCAN_EMPTY_MAX;
int32_t super_sector_scan_y_min = SCAN_EMPTY_MIN, super_sector_scan_y_max = SCAN_EMPTY_MAX;
int32_t num_visible_super_sectors = 0;
int32_t x_super_sector, y_super_sector, xeo_ss, yeo_ss, zeo_ss;
int32_t super_sector_visibility;

namespace {

// A rectangle of offsets from the eye's cell, inclusive.
struct ScanRectangle {
  int32_t x_min = SCAN_EMPTY_MIN, x_max = SCAN_EMPTY_MAX, y_min = SCAN_EMPTY_MIN, y_max = SCAN_EMPTY_MAX;
  void grow(int32_t x, int32_t y) {
    x_min = std::min(x_min, x), x_max = std::max(x_max, x);
    y_min = std::min(y_min, y), y_max = std::max(y_max, y);
  }
  // A rectangle wholly outside the limits collapses onto the nearest edge instead of becoming
  // empty: 5..7 clamped to -3..3 gives 3..3.
  void clamp(int32_t x_low, int32_t x_high, int32_t y_low, int32_t y_high) {
    x_min = std::clamp(x_min, x_low, x_high), x_max = std::clamp(x_max, x_low, x_high);
    y_min = std::clamp(y_min, y_low, y_high), y_max = std::clamp(y_max, y_low, y_high);
  }
  // Keeps the rectangle to cells 0..last; false (and empty) when it misses them.
  bool fit(int32_t eye_x, int32_t eye_y, int32_t last) {
    // Widened to 64 bits so that extreme bounds cannot overflow when the eye's cell is added.
    const int64_t ax0 = int64_t{eye_x} + x_min, ax1 = int64_t{eye_x} + x_max;
    const int64_t ay0 = int64_t{eye_y} + y_min, ay1 = int64_t{eye_y} + y_max;
    if (ax0 > last || ay0 > last || ax1 < 0 || ay1 < 0) {
      *this = ScanRectangle{};
      return false;
    }
    if (ax0 < 0) x_min = -eye_x;
    if (ay0 < 0) y_min = -eye_y;
    // With the eye in cell 62 of 0..63, an x_max of 3 would reach cell 65 and is cut to 1.
    if (ax1 > last) x_max = last - eye_x;
    if (ay1 > last) y_max = last - eye_y;
    return true;
  }
  int32_t count() const { return (x_max - x_min + 1) * (y_max - y_min + 1); }
};

// The world offset from the eye of a clipped eye-space vertex (z in the
// pyramid's scaled form).
void back_to_ground(const PolygonVertex& v, int64_t* x, int64_t* y) {
  const int32_t z = static_cast<int32_t>((int64_t{v.z} * inverse_scale_z_eye + (1 << 26)) >> 27);
  // Reads the matrix by columns, which undoes the rotation. World height is left out because the
  // callers need only x and y.
  const auto& a = a_factors.m;
  *x = dot_fixed(a[0][0], v.x, a[1][0], v.y, a[2][0], z);
  *y = dot_fixed(a[0][1], v.x, a[1][1], v.y, a[2][1], z);
}

// A square of super-sector offsets around the eye's super-sector origin,
// `lift` added to each corner's eye coordinates; null when none is in view.
PolygonVertex* clip_square(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const int32_t lift[3]) {
  // Shared by every call, so a clipped result should be used up before the next clip_square.
  static PolygonVertex square[4];
  const int32_t corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
  for (int k = 0; k < 4; ++k) {
    // Index 8 stands for offset 0 in these tables, so a corner at -2 reads entry 6.
    const int32_t ix = 8 + corners[k][0], iy = 8 + corners[k][1];
    square[k] = PolygonVertex{};
    square[k].x = vp_xeo_ss + xgx_h[ix] + xgy_h[iy] + lift[0];
    square[k].y = vp_yeo_ss + ygx_h[ix] + ygy_h[iy] + lift[1];
    square[k].z = vp_zeo_ss + zgx_h[ix] + zgy_h[iy] + lift[2];
    square[k].next = k < 3 ? &square[k + 1] : nullptr;
  }
  return get_3d_clipped_polygon(square);
}

void grow_by_sectors(ScanRectangle& r, const PolygonVertex* clipped) {
  for (const PolygonVertex* v = clipped; v; v = v->next) {
    int64_t x, y;
    back_to_ground(*v, &x, &y);
    // A sector is 2^22 units wide. Adding the eye's offset within its own sector measures from
    // that sector's edge, and the shift rounds down, so a point just before the edge falls in cell
    // -1, not 0.
    r.grow(static_cast<int32_t>((x + vp_x_offset) >> 22), static_cast<int32_t>((y + vp_y_offset) >> 22));
  }
}

void store_sector_scan(const ScanRectangle& r, bool found) {
  sector_scan_x_min = r.x_min, sector_scan_x_max = r.x_max;
  sector_scan_y_min = r.y_min, sector_scan_y_max = r.y_max;
  // The count is forced to 0 because the bounds of an empty rectangle do not give a meaningful
  // product.
  num_visible_sectors = found ? r.count() : 0;
}

}  // namespace

int32_t get_culled_sector_scan() {
  ScanRectangle r;
  bool found = false;
  const int32_t radius = std::clamp(visual_configuration.scan_radius, 0, MAX_SCAN_RADIUS);
  static constexpr int32_t GROUND[3] = {0, 0, 0};
  const int32_t raised[3] = {xgz_l[16], ygz_l[16], zgz_l[16]};
  // The second pass repeats the square at a raised height, so a sector whose ground is out of view
  // is still scanned when the space above it shows. Both passes grow the same rectangle.
  for (const int32_t* lift : {GROUND, raised}) {
    const PolygonVertex* clipped = clip_square(-2, -2, 3, 3, lift);
    if (!clipped) continue;
    grow_by_sectors(r, clipped);
    r.clamp(-radius, radius, -radius, radius);
    found = r.fit(vp_x_sector, vp_y_sector, 63) || found;
  }
  if (vp_inside_sector_map_extent && vp.z <= 0x400000) {
    // Adding an eighth of a turn centres each quadrant on an axis. The unsigned sum must wrap:
    // heading 0xf0000000 becomes 0x10000000 and lands in quadrant 0 with heading 0.
    const uint32_t h = vp_heading + 0x20000000u;
    const int quadrant = h <= 0x40000000u ? 0 : h <= 0x80000000u ? 1 : h <= 0xc0000000u ? 2 : 3;
    if (found) {
      // The eye's own row or column is always drawn.
      if (quadrant == 0 && r.y_min == 1) r.y_min = 0;
      if (quadrant == 1 && r.x_min == 1) r.x_min = 0;
      if (quadrant == 2 && r.y_max == -1) r.y_max = 0;
      if (quadrant == 3 && r.x_max == -1) r.x_max = 0;
    } else {
      // When clipping finds nothing at low height, the eye's cell and its two neighbours across
      // the heading are used, again trimmed to the map.
      if (quadrant == 0 || quadrant == 2) r = {-1, 1, 0, 0};
      else r = {0, 0, -1, 1};
      found = r.fit(vp_x_sector, vp_y_sector, 63);
    }
  }
  store_sector_scan(r, found);
  return num_visible_sectors;
}

// Tests the sector as a box: corners 0 to 3 lie on the ground and 4 to 7 repeat them raised by
// `up`.
int32_t get_sector_visibility() {
  const int32_t dx[2] = {0, xgx_l[144]}, dy[2] = {0, xgy_l[144]};
  const int32_t ex[2] = {0, ygx_l[144]}, ey[2] = {0, ygy_l[144]};
  const int32_t zx[2] = {0, zgx_l[144]}, zy[2] = {0, zgy_l[144]};
  const int32_t up[3] = {xgz_l[16], ygz_l[16], zgz_l[16]};
  static constexpr int CORNERS[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  int32_t xs[8], depths[8], zs[8];
  for (int k = 0; k < 8; ++k) {
    const int i = CORNERS[k % 4][0], j = CORNERS[k % 4][1], top = k / 4;
    xs[k] = xeo + dx[i] + dy[j] + top * up[0];
    depths[k] = yeo + ex[i] + ey[j] + top * up[1];
    zs[k] = zeo + zx[i] + zy[j] + top * up[2];
  }
  sector_visibility = get_3d_visibility(xs, depths, zs, 8);
  return sector_visibility;
}

int32_t get_culled_super_sector_scan() {
  const int32_t n = vp.z < 0x7d000 ? 1 : vp.z < 0xfa000 ? 2 : 3;
  // The window is 2n + 2 cells wide and leans towards the nearer neighbour. With n = 1, an eye in
  // the lower half of its super-sector gets -2..1, and one in the upper half -1..2.
  const int32_t x_low = vp_x_offset_ss < 0x2000000 ? -n - 1 : -n, x_high = x_low + 2 * n + 1;
  const int32_t y_low = vp_y_offset_ss < 0x2000000 ? -n - 1 : -n, y_high = y_low + 2 * n + 1;
  ScanRectangle r;
  bool found = false;
  static constexpr int32_t GROUND[3] = {0, 0, 0};
  // The far edges take one more than the last cell, because a cell's far side is the next cell's
  // origin.
  if (const PolygonVertex* clipped = clip_square(x_low, y_low, x_high + 1, y_high + 1, GROUND)) {
    for (const PolygonVertex* v = clipped; v; v = v->next) {
      int64_t x, y;
      back_to_ground(*v, &x, &y);
      r.grow(static_cast<int32_t>((x + vp_x_offset_ss) >> 26), static_cast<int32_t>((y + vp_y_offset_ss) >> 26));
    }
    r.clamp(x_low, x_high, y_low, y_high);
    found = r.fit(vp_x_sector_ss, vp_y_sector_ss, 15);
  }
  super_sector_scan_x_min = r.x_min, super_sector_scan_x_max = r.x_max;
  super_sector_scan_y_min = r.y_min, super_sector_scan_y_max = r.y_max;
  num_visible_super_sectors = found ? r.count() : 0;
  return num_visible_super_sectors;
}

// Only the four ground corners are tested, so height above the ground plays no part.
int32_t get_super_sector_visibility() {
  static constexpr int CORNERS[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  int32_t xs[4], depths[4], zs[4];
  for (int k = 0; k < 4; ++k) {
    const int ix = 8 + CORNERS[k][0], iy = 8 + CORNERS[k][1];
    xs[k] = xeo_ss + xgx_h[ix] + xgy_h[iy];
    depths[k] = yeo_ss + ygx_h[ix] + ygy_h[iy];
    zs[k] = zeo_ss + zgx_h[ix] + zgy_h[iy];
  }
  super_sector_visibility = get_3d_visibility(xs, depths, zs, 4);
  return super_sector_visibility;
}

int32_t get_alternative_culled_sector_scan() {
  const auto& a = a_factors.m;
  const int32_t kz = static_cast<int32_t>((int64_t{640} * inverse_scale_z_eye + (1 << 26)) >> 27);
  // Corner rays, taken as bottom-left, bottom-right, top-left, top-right.
  const int32_t rays[4][3] = {{-640, 640, -kz}, {640, 640, -kz}, {-640, 640, kz}, {640, 640, kz}};
  bool chosen = false;
  int32_t best_depth = 0;
  int64_t g[3] = {0, 0, 0};
  for (const auto& ray : rays) {
    const int32_t offset[3] = {dot_fixed(a[0][0], ray[0], a[1][0], ray[1], a[2][0], ray[2]),
                               dot_fixed(a[0][1], ray[0], a[1][1], ray[1], a[2][1], ray[2]),
                               dot_fixed(a[0][2], ray[0], a[1][2], ray[1], a[2][2], ray[2])};
    const float px = float(int64_t{vp.x} + offset[0]), py = float(int64_t{vp.y} + offset[1]);
    const float pz = float(int64_t{vp.z} + offset[2]);
    const float dx = float(offset[0]), dy = float(offset[1]), dz = float(offset[2]);
    // A level ray never meets the ground, and its slope would be a zero divisor below.
    if (dz == 0) continue;
    // Extends the ray to height 0. From y = 0 at height 100, a ray falling 10 for every 50 forward
    // has slope -0.2 and meets the ground at y = 500. A ray with no y part stays at the eye's y.
    const float gy = dy == 0 ? float(vp.y) : -(pz - (dz / dy) * py) / (dz / dy);
    const float gx = dx == 0 ? float(vp.x) : -(pz - (dz / dx) * px) / (dz / dx);
    const int64_t ox = static_cast<int64_t>(gx) - vp.x, oy = static_cast<int64_t>(gy) - vp.y;
    const int64_t oz = -int64_t{vp.z};
    // A nearly level ray can land beyond the 32-bit range, so the offsets are limited before the
    // fixed-point products.
    const auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const int32_t depth = dot_fixed(a[1][0], clamp32(ox), a[1][1], clamp32(oy), a[1][2], clamp32(oz));
    // Only ground ahead of the eye counts, nearest first.
    if (depth < 0 || (chosen && depth >= best_depth)) continue;
    chosen = true, best_depth = depth;
    const int32_t ez = dot_fixed(a[2][0], clamp32(ox), a[2][1], clamp32(oy), a[2][2], clamp32(oz));
    // Rebuilds the point from its forward and upward parts only, which moves it sideways onto the
    // view's centre line.
    g[0] = dot_fixed(a[1][0], depth, a[2][0], ez, 0, 0);
    g[1] = dot_fixed(a[1][1], depth, a[2][1], ez, 0, 0);
  }
  ScanRectangle r;
  bool found = false;
  if (chosen) {
    const double fx = a[1][0] / 2147483648.0, fy = a[1][1] / 2147483648.0;
    const double length = std::sqrt(fx * fx + fy * fy);
    // Looking straight up or down leaves no horizontal direction to normalise, so a block of seven
    // by seven sectors is used.
    if (length == 0) {
      r = {-3, 3, -3, 3};
    } else {
      const double ux = fx / length, uy = fy / length, rx = uy, ry = -ux;
      for (int side : {-1, 1})
        for (int ahead : {0, 1}) {
          // The corners lie four sectors to either side and zero or fifteen ahead of the ground
          // point. Facing along +y from an offset of 0, this gives x -4..4 and y 0..15, or 144
          // sectors before trimming to the map.
          const auto px = static_cast<int64_t>(g[0] + side * rx * 16777216.0 + ahead * ux * 62914560.0);
          const auto py = static_cast<int64_t>(g[1] + side * ry * 16777216.0 + ahead * uy * 62914560.0);
          r.grow(static_cast<int32_t>(px >> 22), static_cast<int32_t>(py >> 22));
        }
    }
    found = r.fit(vp_x_sector, vp_y_sector, 63);
  }
  store_sector_scan(r, found);
  return num_visible_sectors;
}

}  // namespace vrel
