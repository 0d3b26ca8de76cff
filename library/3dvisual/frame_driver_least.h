// Stand-in for the frame driver and its object buffer until the engine's own
// land: the engine start that loads a theatre, a frame of the ground and sky,
// and a depth-sorted buffer of terrain triangles.
#pragma once
#include <cstdint>

#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view_core_least.h"

namespace vrel {

enum ObjectBufferEntryType : int32_t { OBJECT_BUFFER_TERRAIN = 0 };

struct ObjectBufferEntry {
  int32_t type;
  int32_t range;
  TerrainTriangle terrain;
  ObjectBufferEntry* next;
};

constexpr int OBJECT_BUFFER_SIZE = 7200;

extern VisualInitialisation* visual_initialisation;
extern int32_t alternative_scan_method;

int32_t initialise_3d_visual(VisualInitialisation* initialisation);
void draw_3d_visual(const Viewpoint* eye);
void initialise_object_buffer();
ObjectBufferEntry* get_object_buffer_space();
void distance_sort_object(ObjectBufferEntry* entry);
void flush_object_buffer();

}  // namespace vrel
