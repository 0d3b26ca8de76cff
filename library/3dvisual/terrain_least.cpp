#include "library/3dvisual/terrain_least.h"

namespace vrel {

// A flat theatre at height 0 without terrain to draw.
int32_t get_terrain_elevation(int32_t, int32_t) { return 0; }
void initialise_terrain() {}
void initialise_terrain_palette() {}
void get_terrain_coords() {}
void scan_terrain() {}
void draw_terrain(ObjectBufferEntry*) {}

}  // namespace vrel
