// The theatre seen from straight above through the 2D transform: background,
// super-sector scenery, then each sector's terrain in flat colours, its
// scenery and its ground objects, and contour lines over everything.
#pragma once
#include <cstdint>

namespace vrel {

struct MapConfig {
  int32_t contour_interval;  // feet between contour lines; at least 10
  int32_t flags;
};

enum MapConfigFlags : int32_t {
  MAP_YIELD = 1,
  MAP_DRAW_TERRAIN = 2,
  MAP_DRAW_CONTOURS = 4,
  MAP_DRAW_OBJECT_OUTLINES = 8,
  MAP_DRAW_EXTRA_OBJECTS = 16,
};

extern MapConfig map_configuration;

// The rotated grid tables of the 2D transform: huge (17, centre 8), large
// (257, centre 128), medium and small (65, centre 32).
extern int32_t map_xgx_h[17], map_xgy_h[17], map_ygx_h[17], map_ygy_h[17];
extern int32_t map_xgx_l[257], map_xgy_l[257], map_ygx_l[257], map_ygy_l[257];
extern int32_t map_xgx_m[65], map_xgy_m[65], map_ygx_m[65], map_ygy_m[65];
extern int32_t map_xgx_s[65], map_xgy_s[65], map_ygx_s[65], map_ygy_s[65];

extern int32_t map_sector_scan_x_min, map_sector_scan_x_max;
extern int32_t map_sector_scan_y_min, map_sector_scan_y_max;
extern int32_t num_visible_map_sectors;
extern int32_t map_x_sector, map_y_sector, map_xeo, map_yeo, map_sector_visibility;
extern int32_t map_super_sector_scan_x_min, map_super_sector_scan_x_max;
extern int32_t map_super_sector_scan_y_min, map_super_sector_scan_y_max;
extern int32_t num_visible_map_super_sectors;
extern int32_t map_x_super_sector, map_y_super_sector, map_xeo_ss, map_yeo_ss,
    map_super_sector_visibility;

extern const uint8_t map_lhs_terrain_colours[7];
extern const uint8_t map_rhs_terrain_colours[7];
extern const uint8_t map_object_colour[4];
extern const uint8_t map_object_hatch_colour[4];

void set_map_configuration(const MapConfig* config);
// Into the active screen's 2D viewport, as configured. Leaves the 2D object
// origin at the last cell visited.
void draw_map();

void initialise_map_grids();
int32_t get_culled_map_super_sector_scan();
int32_t get_culled_map_sector_scan();
int32_t get_map_super_sector_visibility();
int32_t get_map_sector_visibility();

// One triangle's contours: window-space x, y and the post heights (feet).
struct ContourVertex {
  int32_t x, y, height;
};
void draw_completely_visible_contour_lines(const ContourVertex (&triangle)[3]);
void draw_partially_visible_contour_lines(const ContourVertex (&triangle)[3]);

}  // namespace vrel
