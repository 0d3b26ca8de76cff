/*
 * Keeps the theatre's static objects in per-sector record lists, some inside a loaded file and
 * some supplied by the game, and draws, hit-tests and searches them. Loading checks the file's
 * offset table and turns it into pointers into the loaded block, so it has to run before file
 * objects can be found. Drawing has two stages: scan_ground_objects queues a sector's records, and
 * draw_ground_object rebuilds an object from the queued words. Queries return pointers to the live
 * records, which craterise_ground_object changes in place. The range search keeps its progress in
 * one shared state, so only one can be under way.
 */
#include "library/3dvisual/ground_objects.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/object_render.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/sector_scan.h"
#include "library/debug/debug_log.h"
#include "library/maths/matrix.h"
#include "library/maths/vectors.h"
#include "library/system/files.h"
#include "library/system/memory.h"

namespace vrel {

uint8_t* ground_object_data = nullptr;
int16_t* static_sector_lists[GROUND_OBJECT_SECTORS];

namespace {

// Objects that stand in the theatre already in ruins.
constexpr uint16_t fixed_inert_objects[] = {125, 127, 387, 441, 442, 482, 483, 505, 890, 906, 908};
// 14 bits: a sector of 2^22 units holds 16384 steps of 256 units along each axis.
constexpr int32_t SECTOR_OFFSET_MASK = 0x3fff;

struct GroundObjectSearch {
  int32_t search_in_progress;
  Vector3 point;
  int32_t range;
  int32_t x_min, x_max, y_min, y_max;
  int32_t x, y;   // the current sector
  int32_t index;  // the next record of the current list
};
GroundObjectSearch search{};

// Null when the game supplies no extra lists; get_ground_object_count then gives 0, so callers
// need no test of their own.
int16_t* extra_list(int32_t x, int32_t y) {
  if (!visual_initialisation || !visual_initialisation->extra_ground_objects) return nullptr;
  return visual_initialisation->extra_ground_objects[x * MAP_SECTORS + y];
}
int16_t* file_list(int32_t x, int32_t y) { return static_sector_lists[x * MAP_SECTORS + y]; }

// Sector 2 with record.x = 5 gives x = 2 * 4194304 + 1280 = 8389888.
Vector3 record_position(int32_t sector_x, int32_t sector_y, const GroundObjectRecord& record) {
  return {(sector_x << SECTOR_SHIFT) + 256 * record.x, (sector_y << SECTOR_SHIFT) + 256 * record.y,
          0};
}

// Calls visit(record) for each record of a list with an object
// until it returns true; returns that record.
template <typename Visit>
GroundObjectRecord* find_in_list(int16_t* list, Visit&& visit) {
  const int32_t count = get_ground_object_count(list);
  GroundObjectRecord* records = count > 0 ? get_ground_object_records(list) : nullptr;
  // Removed records are passed over but keep their place in the list, so pointers to the others
  // stay good.
  for (int32_t i = 0; i < count; ++i)
    if (records[i].object_number != 0 && visit(records[i])) return &records[i];
  return nullptr;
}

// Points the sector lists into a file that check_ground_object_file passed.
void relocate_ground_object_file(uint8_t* data) {
  for (int32_t i = 0; i < GROUND_OBJECT_SECTORS; ++i) {
    int32_t offset;
    std::memcpy(&offset, data + 4 * i, 4);
    // Offsets count from the start of the file, and 0 marks a sector without a list.
    static_sector_lists[i] = offset ? reinterpret_cast<int16_t*>(data + offset) : nullptr;
  }
}

}  // namespace

int check_ground_object_file(const uint8_t* data, std::size_t size) {
  if (size < GROUND_OBJECT_OFFSETS_SIZE) return 0;
  for (int32_t i = 0; i < GROUND_OBJECT_SECTORS; ++i) {
    int32_t offset;
    std::memcpy(&offset, data + 4 * i, 4);
    if (offset == 0) continue;
    // The two count bytes must lie inside the file before they are read. Odd offsets are refused
    // because the list is later read as 16-bit values.
    if (offset < 0 || (offset & 1) || static_cast<std::size_t>(offset) + 2 > size) return 0;
    int16_t count;
    std::memcpy(&count, data + offset, 2);
    // A list takes 2 bytes plus 12 per record: offset 16384 with count 3 needs a file of at least
    // 16422 bytes. The sign is tested first, before the count is converted to unsigned.
    if (count < 0 || static_cast<std::size_t>(offset) + 2 + 12u * count > size) return 0;
  }
  return 1;
}

void initialise_ground_objects() {
  char path[256];
  std::snprintf(path, sizeof path, "%sGNDOBJS.BIN",
                visual_initialisation ? visual_initialisation->theatre_directory : "");
  if (ground_object_data) mem_free(ground_object_data, __FILE__, __LINE__);
  // The old pointers led into the block just freed. Clearing them before the load also leaves the
  // file lists empty if the new file is refused.
  std::fill(std::begin(static_sector_lists), std::end(static_sector_lists), nullptr);
  std::size_t size = 0;
  ground_object_data =
      static_cast<uint8_t*>(VREL_LOAD_LIMITED_FILE(path, &size, GROUND_OBJECT_FILE_LIMIT));
  if (!ground_object_data || !check_ground_object_file(ground_object_data, size)) {
    VREL_FATAL("Ground object file %s is corrupt.", path);
    return;
  }
  relocate_ground_object_file(ground_object_data);
  // The visitor returns false so that the whole list is walked. Extra lists are not marked here
  // and keep the flags the game gave them.
  for (int16_t* list : static_sector_lists)
    find_in_list(list, [](GroundObjectRecord& record) {
      if (std::find(std::begin(fixed_inert_objects), std::end(fixed_inert_objects),
                    record.object_number) != std::end(fixed_inert_objects))
        record.flags |= GROUND_OBJECT_DESTROYED;
      return false;
    });
  search.search_in_progress = SEARCH_NONE;
}

int32_t get_ground_object_search_state() { return search.search_in_progress; }

void scan_ground_objects() {
  // These are the eye's sector plus an offset, so they can lie off the map, where there is no list
  // to index.
  if (x_sector < 0 || x_sector >= MAP_SECTORS || y_sector < 0 || y_sector >= MAP_SECTORS) return;
  bool full = false;
  const auto queue = [&full](GroundObjectRecord& record) {
    const Vector3 p = record_position(x_sector, y_sector, record);
    ObjectBufferEntry* entry = nullptr;
    const QueueResult result = take_3d_visual_entry(OBJECT_BUFFER_GROUND_OBJECT, p.x, p.y, p.z,
                                                    visual_configuration.far_depth_limit, entry);
    // Sets the flag and returns true in one step: this list stops, and the flag skips the extra
    // list as well. Other refusals pass over just the one object.
    if (result == QueueResult::buffer_full) return full = true;
    if (result != QueueResult::queued) return false;
    // draw_ground_object reads these words by the same indexes, so the two functions must change
    // together.
    entry->payload.word[0] = record.object_number;
    entry->payload.word[1] = p.x;
    entry->payload.word[2] = p.y;
    // The heading 0x4000 becomes 0x40000000, a quarter turn. Shifting as unsigned avoids signed
    // overflow for headings from 0x8000 up.
    entry->payload.word[3] = static_cast<int32_t>(static_cast<uint32_t>(record.heading) << 16);
    entry->payload.word[4] = (record.flags & GROUND_OBJECT_LIVERY) ? 1 : 0;
    entry->payload.word[5] = record.animation_flags;
    distance_sort_object(entry);
    return false;
  };
  find_in_list(file_list(x_sector, y_sector), queue);
  if (!full) find_in_list(extra_list(x_sector, y_sector), queue);
}

void draw_ground_object(const ObjectBufferEntry* entry) {
  const int32_t object_number = entry->payload.word[0];
  const Object3dHeader* header = find_3d_object_header(object_number);
  if (!header) return;
  // The matrix starts as the identity, so an object whose kind is not 0 is drawn without its
  // heading.
  Viewpoint block{entry->payload.word[1], entry->payload.word[2], 0,
                  {{{FIXED_ONE, 0, 0}, {0, FIXED_ONE, 0}, {0, 0, FIXED_ONE}}}};
  if (header->kind == 0)
    get_skew_only_transformation_matrix(static_cast<BinaryAngle>(entry->payload.word[3]),
                                        block.matrix);
  Object3dInstance instance{};
  instance.object_number = object_number;
  instance.range = entry->range;
  // Points at the local block, so the instance must not be used after this function returns.
  instance.world = &block;
  instance.animation_flags = static_cast<uint32_t>(entry->payload.word[5]);
  instance.flags = entry->payload.word[4] ? 0x10u : 0u;
  draw_3d_object(&instance);
}

void craterise_ground_object(GroundObjectRecord* record) {
  const Object3dHeader* header = find_3d_object_header(record->object_number);
  // Without a header or a destroyed form the number becomes 0, which hides the record from later
  // scans and queries. Otherwise the same record goes on as the destroyed form.
  const int32_t destroyed = header ? header->destroyed_form : -1;
  record->object_number = destroyed == -1 ? 0 : static_cast<uint16_t>(destroyed);
}

GroundObjectRecord* ground_object_point_collision_test(const Vector3& point, Vector3* position,
                                                       const GroundObjectRecord* skip) {
  if (!is_inside_theatre(point.x, point.y) || point.z > tallest_object) return nullptr;
  const int32_t sx = point.x >> SECTOR_SHIFT, sy = point.y >> SECTOR_SHIFT;
  // Offsets within the sector, on the same footing as 256 * record.x. A record.x of 3 stands at
  // 768, so px = 1000 gives a difference of -232.
  const int32_t px = point.x & 0x3fffff, py = point.y & 0x3fffff;
  const auto hit = [&](GroundObjectRecord& record) {
    if (&record == skip) return false;
    const Object3dHeader* header = find_3d_object_header(record.object_number);
    // A point above the object's top misses; one exactly at its height can still hit.
    if (!header || !(header->flags & OBJECT_COLLIDABLE) || header->height < point.z) return false;
    return get_approx_2d_range(256 * record.x - px, 256 * record.y - py) < header->collision_radius;
  };
  // The first hit in list order is the answer, even if a later object is nearer.
  GroundObjectRecord* found = find_in_list(file_list(sx, sy), hit);
  if (!found) found = find_in_list(extra_list(sx, sy), hit);
  if (found && position) *position = record_position(sx, sy, *found);
  return found;
}

GroundObjectRecord* ground_object_line_collision_test(const Vector3& first, const Vector3& second,
                                                      Vector3* position,
                                                      const GroundObjectRecord* skip) {
  if (!is_inside_theatre(first.x, first.y) || !is_inside_theatre(second.x, second.y))
    return nullptr;
  // Both ends must be above the tallest object to rule out a hit; one lower end is enough to go
  // on.
  if (tallest_object < first.z && tallest_object < second.z) return nullptr;
  const int32_t x_low = std::min(first.x, second.x), x_high = std::max(first.x, second.x);
  const int32_t y_low = std::min(first.y, second.y), y_high = std::max(first.y, second.y);
  GroundObjectRecord* answer = nullptr;
  int32_t nearest = 0;
  Vector3 answer_position{};
  // Covers the sectors of the segment's bounding box, file lists in the first pass and extra lists
  // in the second. The visitor returns false throughout, so the nearest of all candidates is
  // found.
  for (int pass = 0; pass < 2; ++pass)
    for (int32_t sx = x_low >> SECTOR_SHIFT; sx <= x_high >> SECTOR_SHIFT; ++sx)
      for (int32_t sy = y_low >> SECTOR_SHIFT; sy <= y_high >> SECTOR_SHIFT; ++sy)
        find_in_list(pass == 0 ? file_list(sx, sy) : extra_list(sx, sy), [&](GroundObjectRecord& record) {
          if (&record == skip) return false;
          const Object3dHeader* header = find_3d_object_header(record.object_number);
          if (!header || !(header->flags & OBJECT_COLLIDABLE)) return false;
          if (header->height < first.z && header->height < second.z) return false;
          const int32_t r = header->collision_radius;
          const Vector3 p = record_position(sx, sy, record);
          // The segment's box widened by the radius keeps out objects beyond its ends. With x from
          // 1000 to 5000 and r = 300, p.x must be from 700 to 5300. The 64-bit sums cannot
          // overflow.
          if (int64_t{p.x} < int64_t{x_low} - r || int64_t{p.x} > int64_t{x_high} + r ||
              int64_t{p.y} < int64_t{y_low} - r || int64_t{p.y} > int64_t{y_high} + r)
            return false;
          const int32_t d = get_3d_perpendicular_distance_of_point_from_line(first, second, p);
          // The strict comparison keeps the earlier of two equal distances, so a file object wins
          // over an extra one.
          if (d < r && (!answer || d < nearest)) {
            answer = &record;
            nearest = d;
            answer_position = p;
          }
          return false;
        });
  if (answer && position) *position = answer_position;
  return answer;
}

// Starts a search, or with continue_search set resumes after the last record returned, using the
// stored point and range and ignoring those passed in. Each call yields one record. Null at the
// end marks the search completed, and continuing it after that is a fatal error.
GroundObjectRecord* get_ground_object_in_range(const Vector3& point, int32_t range,
                                               Vector3* position, int32_t continue_search) {
  if (continue_search) {
    switch (search.search_in_progress) {
      case SEARCH_IN_FILE_LIST:
      case SEARCH_IN_EXTRA_LIST:
        break;
      case SEARCH_NONE:
        VREL_FATAL("Attempted to continue invalid search.");
        return nullptr;
      case SEARCH_COMPLETED:
        VREL_FATAL("Attempted to continue completed search.");
        return nullptr;
      default:
        VREL_FATAL("Invalid search type.");
        return nullptr;
    }
  } else {
    // Objects stand at z 0, so a point higher than the range can reach none of them.
    if (!is_inside_theatre(point.x, point.y) || range < point.z) return nullptr;
    search = {SEARCH_IN_FILE_LIST, point, range,
              get_sector_box_low(point.x, range), get_sector_box_high(point.x, range),
              get_sector_box_low(point.y, range), get_sector_box_high(point.y, range), 0, 0, 0};
    search.x = search.x_min;
    search.y = search.y_min;
  }
  GroundObjectSearch& s = search;
  for (;;) {
    int16_t* list = s.search_in_progress == SEARCH_IN_FILE_LIST ? file_list(s.x, s.y)
                                                                : extra_list(s.x, s.y);
    const int32_t count = get_ground_object_count(list);
    while (s.index < count) {
      // The index moves on before the record is tested, so a resumed call begins at the next one.
      GroundObjectRecord& record = get_ground_object_records(list)[s.index++];
      if (record.object_number == 0) continue;
      const Vector3 p = record_position(s.x, s.y, record);
      if (get_approx_3d_range(p.x - s.point.x, p.y - s.point.y, s.point.z) < s.range) {
        if (position) *position = p;
        return &record;
      }
    }
    // A sector's extra list follows its file list, then y advances, and x once y passes y_max. A
    // box of x 3 to 4 and y 7 to 8 is visited as (3,7), (3,8), (4,7), (4,8).
    s.index = 0;
    if (s.search_in_progress == SEARCH_IN_FILE_LIST) {
      s.search_in_progress = SEARCH_IN_EXTRA_LIST;
      continue;
    }
    s.search_in_progress = SEARCH_IN_FILE_LIST;
    if (++s.y > s.y_max) {
      s.y = s.y_min;
      if (++s.x > s.x_max) {
        s.search_in_progress = SEARCH_COMPLETED;
        return nullptr;
      }
    }
  }
}

GroundObjectRecord* locate_ground_object(const Vector3& position) {
  if (!is_inside_theatre(position.x, position.y)) return nullptr;
  const int32_t sx = position.x >> SECTOR_SHIFT, sy = position.y >> SECTOR_SHIFT;
  // Dropping the low 8 bits matches any position in the same 256-unit cell: x = 8389888 to 8390143
  // gives sector 2, step 5. Height is ignored.
  const int32_t x = (position.x >> 8) & SECTOR_OFFSET_MASK, y = (position.y >> 8) & SECTOR_OFFSET_MASK;
  const auto here = [x, y](GroundObjectRecord& record) { return record.x == x && record.y == y; };
  GroundObjectRecord* found = find_in_list(file_list(sx, sy), here);
  return found ? found : find_in_list(extra_list(sx, sy), here);
}

}  // namespace vrel
