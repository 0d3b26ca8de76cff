// Least stand-ins for the terrain and surface queries: a level theatre whose
// height and surface the tests set.
#pragma once
#include <cstdint>

namespace vrel {

// The sector the frame driver is scanning.
extern int32_t x_sector;
extern int32_t y_sector;

int32_t get_terrain_elevation(int32_t x, int32_t y);
int32_t get_surface_type(int32_t x, int32_t y);

// What the least theatre answers inside 0..0x0fffffff (0 outside).
extern int32_t effects_least_terrain_elevation;
extern int32_t effects_least_surface_type;

}  // namespace vrel
