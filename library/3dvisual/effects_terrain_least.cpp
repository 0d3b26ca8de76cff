/*
 * Answers terrain height and surface queries from two settable globals, the same at every point
 * inside the theatre and zero outside it.
 */
#include "library/3dvisual/effects_terrain_least.h"

namespace vrel {

const GridPost* terrain_grid = nullptr;
const FeatureRecord* feature_layer_1[64 * 64];
const FeatureRecord* super_feature_layer_1[16 * 16];
int32_t x_sector = 0;
int32_t y_sector = 0;
int32_t effects_least_terrain_elevation = 0;
int32_t effects_least_surface_type = 0;

namespace {
bool inside(int32_t x, int32_t y) {
  // Both edges count as inside, so 0 and 0x0fffffff pass and -1 fails.
  return x >= 0 && x <= 0x0fffffff && y >= 0 && y <= 0x0fffffff;
}
}  // namespace

int32_t get_terrain_elevation(int32_t x, int32_t y) {
  return inside(x, y) ? effects_least_terrain_elevation : 0;
}
int32_t get_surface_type(int32_t x, int32_t y) {
  return inside(x, y) ? effects_least_surface_type : 0;
}

}  // namespace vrel
