/*
 * Reports a fixed block of cells around the eye without testing it against the view: up to three
 * by three sectors of a 64 by 64 map, and the eye's own super-sector of a 16 by 16 map. Bounds are
 * inclusive offsets from the eye's cell. sector_scan.cpp defines the same globals and functions,
 * so a program can link only one of the two.
 */
#include "library/3dvisual/scans_least.h"

#include <algorithm>

#include "library/3dvisual/view_core.h"

namespace vrel {

int32_t sector_scan_x_min, sector_scan_x_max, sector_scan_y_min, sector_scan_y_max;
int32_t num_visible_sectors;
int32_t x_sector, y_sector, xeo, yeo, zeo;
int32_t sector_visibility, approx_sector;
int32_t super_sector_scan_x_min, super_sector_scan_x_max, super_sector_scan_y_min,
    super_sector_scan_y_max;
int32_t num_visible_super_sectors;
int32_t x_super_sector, y_super_sector, xeo_ss, yeo_ss, zeo_ss;
int32_t super_sector_visibility;

namespace {

// The sectors within `radius` of the eye's that lie in a grid of `size`.
int32_t square_around(int32_t ex, int32_t ey, int32_t radius, int32_t size, int32_t* x_min,
                      int32_t* x_max, int32_t* y_min, int32_t* y_max) {
  *x_min = std::max(-radius, -ex);
  *x_max = std::min(radius, size - 1 - ex);
  *y_min = std::max(-radius, -ey);
  *y_max = std::min(radius, size - 1 - ey);
  // Needed because two negative spans would multiply to a positive count: with radius 1 and the
  // eye at (-3, -3), both spans are 1 - 3 + 1 = -1.
  if (*x_min > *x_max || *y_min > *y_max) return 0;
  return (*x_max - *x_min + 1) * (*y_max - *y_min + 1);
}

}  // namespace

// Without the culling: every sector around the eye, each partly visible.
int32_t get_culled_sector_scan() {
  // Nine sectors in the middle of the map, four when the eye is in a corner cell.
  return num_visible_sectors = square_around(vp_x_sector, vp_y_sector, 1, 64, &sector_scan_x_min,
                                             &sector_scan_x_max, &sector_scan_y_min,
                                             &sector_scan_y_max);
}
int32_t get_alternative_culled_sector_scan() { return get_culled_sector_scan(); }
int32_t get_sector_visibility() { return sector_visibility = 1; }
int32_t get_culled_super_sector_scan() {
  return num_visible_super_sectors =
             square_around(vp_x_sector_ss, vp_y_sector_ss, 0, 16, &super_sector_scan_x_min,
                           &super_sector_scan_x_max, &super_sector_scan_y_min,
                           &super_sector_scan_y_max);
}
int32_t get_super_sector_visibility() { return super_sector_visibility = 1; }

}  // namespace vrel
