/*
 * Hands out entries from one fixed array, files each in a linked list by its range, and draws the
 * lists from far to near. A frame runs initialise_object_buffer, then get_object_buffer_space and
 * distance_sort_object for each thing found, then flush_object_buffer. The lists run through the
 * entries' own next fields, so an entry can be in one list only and must stay untouched until the
 * flush.
 */
#include "library/3dvisual/object_buffer.h"

#include "library/3dvisual/craters.h"
#include "library/3dvisual/explosions.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/fragments.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/shadows.h"
#include "library/debug/debug_log.h"

namespace vrel {

ObjectBufferEntry object_buffer[OBJECT_BUFFER_SIZE];
int32_t num_buffered_objects = 0;
ObjectBufferEntry* next_object_buffer_space = object_buffer;
ObjectBufferEntry* distance_sort_bins[DISTANCE_SORT_BINS];
ObjectBufferEntry* flat_object_bin = nullptr;
ObjectBufferEntry* behind_bin = nullptr;
int32_t num_behind_objects = 0;

namespace {

// The payload is a union, so word[0] is an object number only once the type has been checked.
bool is_flat_ground_object(const ObjectBufferEntry* entry) {
  if (entry->type != OBJECT_BUFFER_GROUND_OBJECT) return false;
  const int32_t number = entry->payload.word[0];
  return is_3d_object_number_valid(number) && object_3d_headers[number]->max_z == 0;
}

void draw_entry(ObjectBufferEntry* entry) {
  switch (entry->type) {
    case OBJECT_BUFFER_TERRAIN_TRIANGLE: draw_terrain(&entry->payload.terrain); break;
    case OBJECT_BUFFER_GROUND_OBJECT: draw_ground_object(entry); break;
    case OBJECT_BUFFER_MOBILE_OBJECT: draw_mobile_object(entry); break;
    case OBJECT_BUFFER_MOBILE_OBJECT_SHADOW: draw_mobile_object_shadow(entry); break;
    case OBJECT_BUFFER_CRATER: draw_crater(entry); break;
    case OBJECT_BUFFER_EXPLOSION: draw_explosion(entry); break;
    case OBJECT_BUFFER_SMOKE_PUFF: draw_smoke(entry); break;
    default: VREL_FATAL("Unknown object type."); break;
  }
}

}  // namespace

// The steps widen with range: 4096 up to bin 255, 65536 up to bin 511, 262144 up to bin 767. Range
// 0x180000 gives 256 + 24 = 280. Bins 256 to 271 and 512 to 575 stay empty, which leaves the far
// to near order intact.
int32_t get_distance_sort_bin(int32_t range) {
  if (range < (1 << 20)) return range >> 12;
  if (range < (1 << 24)) return 256 + (range >> 16);
  if (range < (1 << 26)) return 512 + (range >> 18);
  return DISTANCE_SORT_BINS - 1;
}

void initialise_object_buffer() {
  num_buffered_objects = 0;
  next_object_buffer_space = object_buffer;
  for (ObjectBufferEntry*& bin : distance_sort_bins) bin = nullptr;
  flat_object_bin = nullptr;
  behind_bin = nullptr;
  num_behind_objects = 0;
}

ObjectBufferEntry* get_object_buffer_space() {
  if (num_buffered_objects >= OBJECT_BUFFER_SIZE) return nullptr;
  ++num_buffered_objects;
  return next_object_buffer_space++;
}

// The flat test comes first, so a flat object behind the eye joins the flat list and is not
// counted in num_behind_objects. Negative ranges must be caught before the bin is worked out, as
// they would index below the array.
void distance_sort_object(ObjectBufferEntry* entry) {
  if (is_flat_ground_object(entry)) {
    entry->next = flat_object_bin;
    flat_object_bin = entry;
  } else if (entry->range < 0) {
    entry->next = behind_bin;
    behind_bin = entry;
    ++num_behind_objects;
  } else {
    insertion_sort_object(entry, get_distance_sort_bin(entry->range));
  }
}

// Keeps a bin in falling range: 6000 goes ahead of 5000 in bin 1. Entries of equal range keep
// their filing order, except that of two triangles the larger tie key goes first.
void insertion_sort_object(ObjectBufferEntry* entry, int32_t bin) {
  ObjectBufferEntry** link = &distance_sort_bins[bin];
  for (; *link; link = &(*link)->next) {
    const ObjectBufferEntry* other = *link;
    if (other->range < entry->range) break;
    if (other->range == entry->range && other->type == OBJECT_BUFFER_TERRAIN_TRIANGLE &&
        entry->type == OBJECT_BUFFER_TERRAIN_TRIANGLE &&
        other->payload.terrain.tie_key < entry->payload.terrain.tie_key) {
      break;
    }
  }
  entry->next = *link;
  *link = entry;
}

// The lists are left as they were, so initialise_object_buffer must run before the next frame is
// filed.
void flush_object_buffer() {
  for (ObjectBufferEntry* e = flat_object_bin; e; e = e->next) draw_ground_object(e);
  for (int32_t bin = DISTANCE_SORT_BINS - 1; bin >= 0; --bin) {
    for (ObjectBufferEntry* e = distance_sort_bins[bin]; e; e = e->next) draw_entry(e);
  }
  for (ObjectBufferEntry* e = behind_bin; e; e = e->next) draw_entry(e);
}

}  // namespace vrel
