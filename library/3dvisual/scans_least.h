// What the frame needs of the sector and super-sector scans, until they land.
#pragma once
#include <cstdint>

namespace vrel {

extern int32_t sector_scan_x_min, sector_scan_x_max, sector_scan_y_min, sector_scan_y_max;
extern int32_t num_visible_sectors;
extern int32_t x_sector, y_sector, xeo, yeo, zeo;
extern int32_t sector_visibility, approx_sector;
extern int32_t super_sector_scan_x_min, super_sector_scan_x_max, super_sector_scan_y_min,
    super_sector_scan_y_max;
extern int32_t num_visible_super_sectors;
extern int32_t x_super_sector, y_super_sector, xeo_ss, yeo_ss, zeo_ss;
extern int32_t super_sector_visibility;

int32_t get_culled_sector_scan();
int32_t get_alternative_culled_sector_scan();
int32_t get_sector_visibility();
int32_t get_culled_super_sector_scan();
int32_t get_super_sector_visibility();

}  // namespace vrel
