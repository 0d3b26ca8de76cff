// The frame's depth-sorted queue: terrain triangles, objects, shadows and
// effects are filed into 768 range bins as they are found and drawn far to
// near when the frame is flushed.
#pragma once
#include <cstdint>

#include "library/3dvisual/terrain.h"

namespace vrel {

struct Object3dInstance;

enum ObjectBufferEntryType : int32_t {
  OBJECT_BUFFER_TERRAIN_TRIANGLE = 0,
  OBJECT_BUFFER_GROUND_OBJECT = 1,
  OBJECT_BUFFER_MOBILE_OBJECT = 2,
  OBJECT_BUFFER_MOBILE_OBJECT_SHADOW = 3,
  OBJECT_BUFFER_CRATER = 4,
  OBJECT_BUFFER_EXPLOSION = 5,
  OBJECT_BUFFER_SMOKE_PUFF = 6,
};

struct ObjectBufferEntry {
  int32_t type;   // ObjectBufferEntryType
  int32_t range;  // negative behind the eye
  union {
    // Ground objects: object number, x, y, heading, livery, animation flags.
    int32_t word[6];
    // Its tie key orders triangles of equal range. Pointers make it wider
    // than six words here, so it has its own member.
    TerrainTriangle terrain;
    Object3dInstance* instance;  // mobile objects and their shadows
    void* record;                // craters, explosions, smoke puffs
  } payload;
  ObjectBufferEntry* next;
};

inline constexpr int OBJECT_BUFFER_SIZE = 7200;
inline constexpr int DISTANCE_SORT_BINS = 768;

extern ObjectBufferEntry object_buffer[OBJECT_BUFFER_SIZE];
extern int32_t num_buffered_objects;
extern ObjectBufferEntry* next_object_buffer_space;
extern ObjectBufferEntry* distance_sort_bins[DISTANCE_SORT_BINS];
extern ObjectBufferEntry* flat_object_bin;
extern ObjectBufferEntry* behind_bin;
extern int32_t num_behind_objects;

void initialise_object_buffer();
// Null when all 7200 entries of the frame are in use.
ObjectBufferEntry* get_object_buffer_space();
void distance_sort_object(ObjectBufferEntry* entry);
void insertion_sort_object(ObjectBufferEntry* entry, int32_t bin);
void flush_object_buffer();

// The bin of a range of 0 or more.
int32_t get_distance_sort_bin(int32_t range);

}  // namespace vrel
