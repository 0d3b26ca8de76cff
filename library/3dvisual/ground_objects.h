// The theatre's static objects by sector: the ground object file's lists,
// then the game's extra lists; queued for the frame and asked which object a
// point or segment hits, which lie within a range, and which stands where.
#pragma once
#include <cstddef>
#include <cstdint>

#include "library/3dvisual/object_buffer.h"
#include "library/3dvisual/frame_driver.h"
#include "library/maths/fixed.h"

namespace vrel {

// Six little-endian 16-bit fields; a record of sector (X, Y) stands at
// (X << 22 + 256 x, Y << 22 + 256 y, 0).
struct GroundObjectRecord {
  uint16_t object_number;  // 0: removed
  uint16_t x, y;           // 256-unit steps within the sector
  uint16_t heading;        // the upper 16 bits of a BinaryAngle
  uint16_t animation_flags;
  uint16_t flags;  // bit 0 destroyed, bits 1-2 side, 11 designated, 12 target, 13 livery
};
static_assert(sizeof(GroundObjectRecord) == 12);

inline constexpr uint16_t GROUND_OBJECT_DESTROYED = 1;
inline constexpr uint16_t GROUND_OBJECT_LASER_DESIGNATED = 1 << 11;
inline constexpr uint16_t GROUND_OBJECT_LIVERY = 1 << 13;
inline constexpr int32_t GROUND_OBJECT_SECTORS = 64 * 64;
inline constexpr std::size_t GROUND_OBJECT_OFFSETS_SIZE = 4 * GROUND_OBJECT_SECTORS;
// The farthest a file can reach: a list at the largest signed 32-bit offset
// with the most records its signed 16-bit count allows, 12 bytes each.
inline constexpr uint64_t GROUND_OBJECT_FILE_LIMIT = uint64_t{INT32_MAX} + 2 + 12 * 32767;

// A list: an int16 count, then the records.
inline int32_t get_ground_object_count(const int16_t* list) { return list ? list[0] : 0; }
inline GroundObjectRecord* get_ground_object_records(int16_t* list) {
  return reinterpret_cast<GroundObjectRecord*>(list + 1);
}

enum GroundObjectSearchState : int32_t {
  SEARCH_NONE = 0,
  SEARCH_IN_FILE_LIST = 1,
  SEARCH_IN_EXTRA_LIST = 2,
  SEARCH_COMPLETED = 3,
};

extern uint8_t* ground_object_data;
// Index 64 x + y; null where the sector has no list.
extern int16_t* static_sector_lists[GROUND_OBJECT_SECTORS];

void initialise_ground_objects();
// 1 when every list the file's table points at lies inside it, at an even
// offset with a count of 0 or more; 0 when the file is corrupt.
int check_ground_object_file(const uint8_t* data, std::size_t size);
void scan_ground_objects();
void draw_ground_object(const ObjectBufferEntry* entry);
void craterise_ground_object(GroundObjectRecord* record);
GroundObjectRecord* ground_object_point_collision_test(const Vector3& point, Vector3* position,
                                                       const GroundObjectRecord* skip);
GroundObjectRecord* ground_object_line_collision_test(const Vector3& first, const Vector3& second,
                                                      Vector3* position,
                                                      const GroundObjectRecord* skip);
GroundObjectRecord* get_ground_object_in_range(const Vector3& point, int32_t range,
                                               Vector3* position, int32_t continue_search);
GroundObjectRecord* locate_ground_object(const Vector3& position);

// The state of the one search: what get_ground_object_in_range resumes.
int32_t get_ground_object_search_state();

}  // namespace vrel
