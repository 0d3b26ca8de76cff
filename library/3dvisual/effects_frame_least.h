// Least stand-ins for the frame driver's object buffer and step timing.
#pragma once
#include <cstdint>

namespace vrel {

enum ObjectBufferEntryType : int32_t {
  OBJECT_TERRAIN_TRIANGLE = 0,
  OBJECT_GROUND_OBJECT = 1,
  OBJECT_MOBILE_OBJECT = 2,
  OBJECT_MOBILE_OBJECT_SHADOW = 3,
  OBJECT_CRATER = 4,
  OBJECT_EXPLOSION = 5,
  OBJECT_SMOKE_PUFF = 6,
};

struct ObjectBufferEntry {
  int32_t type;
  int32_t range;
  union {
    int32_t words[6];
    void* item;  // the record of types 2 to 6
  } payload;
  ObjectBufferEntry* next;
};

inline constexpr int32_t OBJECT_BUFFER_SIZE = 7200;

extern ObjectBufferEntry object_buffer[OBJECT_BUFFER_SIZE];
extern int32_t num_buffered_objects;
extern int32_t visual_delta_time;
extern int32_t visual_clock_ticks;

void initialise_object_buffer();
ObjectBufferEntry* get_object_buffer_space();
void distance_sort_object(ObjectBufferEntry* entry);

}  // namespace vrel
