// Least stand-ins for the terrain and surface queries: a level theatre whose
// height and surface the tests set.
#pragma once
#include <cstdint>

namespace vrel {

struct GridPost {
  uint16_t height;  // feet
  uint8_t shade;
  uint8_t colour_1, colour_2;
  uint8_t classes;    // bits 0-2 triangle 1, 3-5 triangle 2, bit 6 crease
  uint8_t texture_1;  // bit 7 drawn at once
  uint8_t texture_2;
};
static_assert(sizeof(GridPost) == 8);

inline constexpr int32_t GRID_POSTS = 257;
// 257 rows (grid x) of 257 posts (grid y).
extern const GridPost* terrain_grid;

// A feature record: its vertex list, face list and approximate face list.
struct FeatureRecord {
  const uint8_t* vertex_list;
  const uint8_t* face_list;
  const uint8_t* approximate_face_list;
};
// 64 x 64 by sector (index 64 x + y) and 16 x 16 by super-sector.
extern const FeatureRecord* feature_layer_1[64 * 64];
extern const FeatureRecord* super_feature_layer_1[16 * 16];

// The sector the frame driver is scanning.
extern int32_t x_sector;
extern int32_t y_sector;

int32_t get_terrain_elevation(int32_t x, int32_t y);
int32_t get_surface_type(int32_t x, int32_t y);

// What the least theatre answers inside 0..0x0fffffff (0 outside).
extern int32_t effects_least_terrain_elevation;
extern int32_t effects_least_surface_type;

}  // namespace vrel
