// What the view core, the palette and the frame need of the terrain, until
// the terrain module lands.
#pragma once
#include <cstdint>

namespace vrel {

struct ObjectBufferEntry;

// World z of the ground at x, y; 0 outside the theatre.
int32_t get_terrain_elevation(int32_t x, int32_t y);
void initialise_terrain();
void initialise_terrain_palette();
void get_terrain_coords();
void scan_terrain();
void draw_terrain(ObjectBufferEntry* entry);

}  // namespace vrel
