#include "library/3dvisual/effects_frame_least.h"

namespace vrel {

ObjectBufferEntry object_buffer[OBJECT_BUFFER_SIZE];
int32_t num_buffered_objects = 0;
int32_t visual_delta_time = 0;
int32_t visual_clock_ticks = 0;

void initialise_object_buffer() { num_buffered_objects = 0; }

// Entries stay in the order they were taken.
ObjectBufferEntry* get_object_buffer_space() {
  if (num_buffered_objects >= OBJECT_BUFFER_SIZE) return nullptr;
  return &object_buffer[num_buffered_objects++];
}

void distance_sort_object(ObjectBufferEntry*) {}

}  // namespace vrel
