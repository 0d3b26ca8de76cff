/*
 * Keeps the theatre as a 64 by 64 grid of cells, each with a side and pointers into one pool of
 * mission objects. Sides are set and objects added first; the front distances and the placed
 * vehicles and guns are both worked out from them, and neither follows a side that changes later.
 * Placement frees the old sector lists, inserts a record for each site and group, then ties the
 * AAA and SAM sites to their records through targets. Laser marking belongs after placement,
 * because rebuilding the lists drops the marks on them.
 */
#include "source/menus/gameplay_grid.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "library/3dvisual/effects_support.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/maths/vectors.h"
#include "library/system/memory.h"
#include "library/system/threads.h"
#include "source/drone/drone_headers.h"
#include "source/drone/waypoints.h"
#include "source/game_state.h"
#include "source/menus/missions.h"
#include "source/weapons/targets.h"

namespace vrel {

GameplayGrid gameplay_grid = {};
DynamicGroundObjects dynamic_ground_objects = {};

namespace {

GameplayGrid& grid = gameplay_grid;
DynamicGroundObjects& dynamic = dynamic_ground_objects;

constexpr int32_t SECTOR_OFFSET_MASK = (1 << SECTOR_SHIFT) - 1;
constexpr int32_t SIDE_BITS = 7;
// A record has two bits for its side, bits 1 and 2, so enemy (2) is stored as 4 and neutral (3) as
// 6.
constexpr uint16_t GROUND_OBJECT_SIDE_BITS = 3 << 1;
// Objects that the map shows take the side of the ground they stand on.
constexpr int32_t OBJECT_TAKES_SIDE = OBJECT_ON_MAP;
constexpr int32_t FIRST_LIST_CAPACITY = 32;
constexpr int32_t NEAREST_OBJECT_STEPS = 100;
constexpr int32_t LANDING_RANGE = 768000;
constexpr uint16_t HALF_TURN = 0x8000;
// The drone header and colour scheme lookups take 99, while the records and the object library
// hold 100, so a search through the records has to translate first.
constexpr int32_t SHILKA_AS_PLACED = 99, SHILKA_AS_STORED = 100;
constexpr int32_t TREE_OBJECTS[] = {13, 19, 141, 144};

// Only the pointers in the slots go; the objects they led to stay taken until the pool is wiped as
// well.
void clear_column(GameplayCell (&column)[GAMEPLAY_SECTORS]) {
  for (GameplayCell& cell : column) {
    cell = {};
    cell.flags = GAMEPLAY_SIDE_NEUTRAL;
  }
}

// Until a mission fills it the grid is a cleared one: neutral everywhere,
// no front.
[[maybe_unused]] const bool grid_starts_cleared = [] {
  for (auto& column : grid.gameplay_data) clear_column(column);
  std::memset(grid.front_distances, NO_FRONT_DISTANCE, sizeof grid.front_distances);
  return true;
}();

// Sign-extends the three side bits: 3 stays 3, while 7 reads as -1.
int32_t cell_side(const GameplayCell& cell) {
  const int32_t bits = cell.flags & SIDE_BITS;
  return bits >= 4 ? bits - 8 : bits;
}

// The x sector is the major index: sector (2, 3) is 2 * 64 + 3 = 131.
int32_t sector_index(int32_t sx, int32_t sy) { return sx * GAMEPLAY_SECTORS + sy; }

// A point's place within its sector, in steps of 256 units.
uint16_t sector_steps(int32_t coordinate) {
  // The 22-bit offset loses its low 8 bits, leaving 0 to 16383. For example, 0x400300 lies in
  // sector 1 at step 3.
  return static_cast<uint16_t>((coordinate & SECTOR_OFFSET_MASK) >> 8);
}

// The span looks straight into the list, so writes through it change the list itself, and it goes
// stale when an insertion regrows that sector.
std::span<GroundObjectRecord> records_of(int16_t* list) {
  const int32_t count = get_ground_object_count(list);
  if (count <= 0) return {};
  return {get_ground_object_records(list), static_cast<std::size_t>(count)};
}
std::span<GroundObjectRecord> static_records(int32_t sx, int32_t sy) {
  return records_of(static_sector_lists[sector_index(sx, sy)]);
}
std::span<GroundObjectRecord> dynamic_records(int32_t sx, int32_t sy) {
  return records_of(dynamic.dynamic_sector_lists[sector_index(sx, sy)]);
}

int32_t object_height(int32_t object) {
  const Object3dHeader* header = find_3d_object_header(object);
  return header ? header->height : 0;
}

bool is_tree(int32_t object) {
  return std::find(std::begin(TREE_OBJECTS), std::end(TREE_OBJECTS), object) !=
         std::end(TREE_OBJECTS);
}

// With steps of 0 to 16383 on both sides the sum stays below 2^30, so 32 bits are enough.
int32_t squared_steps(const GroundObjectRecord& record, uint16_t x, uint16_t y) {
  const int32_t dx = record.x - x, dy = record.y - y;
  return dx * dx + dy * dy;
}

void wipe_gameplay_object(GameplayObject& object) {
  // Both targets are given back before the record is zeroed, since zeroing loses the only pointers
  // to them held here. The zero type then marks the record free.
  release_target_sanely(object.acquired_target);
  release_target_sanely(object.own_target);
  // The ground war sets the next fire time whenever a site takes a target,
  // so a wipe leaves it.
  const int32_t next_fire_time = object.next_fire_time;
  object = {};
  object.next_fire_time = next_fire_time;
}

// The vehicle or gun standing for a site, by the cell's side and the map.
int32_t dynamic_object_number(int32_t type, int32_t side, int32_t map) {
  if (map < FIRST_MAP || map > LAST_MAP) {
    VREL_FATAL("Invalid map");
    return 0;
  }
  const bool enemy = side == GAMEPLAY_SIDE_ENEMY;
  const bool korea = map == MAP_KOREA;
  // The enemy in Korea has its own number for every kind. Tanks vary further: 244 for the enemy in
  // Korea, 93 for other sides in Vurav, and 90 for the rest. A side that is not the enemy, even
  // none, gets the same answer as the allied one.
  switch (type) {
    case GAMEPLAY_AAA: return enemy && korea ? 211 : SHILKA_AS_PLACED;
    case GAMEPLAY_SAM: return enemy && korea ? 80 : 203;
    case GAMEPLAY_TANKS:
      if (enemy) return korea ? 244 : 90;
      return map == MAP_VURAV ? 93 : 90;
    default: return enemy && korea ? 208 : 54;
  }
}

constexpr int32_t DYNAMIC_KINDS[] = {GAMEPLAY_AAA, GAMEPLAY_SAM, GAMEPLAY_TANKS, GAMEPLAY_APC};
constexpr int32_t SITE_KINDS[] = {GAMEPLAY_AAA, GAMEPLAY_SAM};

// The site's own record: at its position and of the object placed for it,
// so a tank group on the same spot is never taken for the site.
GroundObjectRecord* find_site_record(const GameplayObject& site, int32_t object) {
  const int32_t stored = object == SHILKA_AS_PLACED ? SHILKA_AS_STORED : object;
  // Object positions are multiples of 256, so comparing whole steps loses nothing and an exact
  // match is right.
  const uint16_t x = sector_steps(site.x), y = sector_steps(site.y);
  for (GroundObjectRecord& record : dynamic_records(site.x >> SECTOR_SHIFT, site.y >> SECTOR_SHIFT))
    if (record.object_number == stored && record.x == x && record.y == y) return &record;
  return nullptr;
}

// Runs after the last insertion: inserting shifts a sector's records and may move the whole list,
// which would leave a target pointing at another object's record or at freed memory.
void setup_dynamic_gameplay_objects(int32_t map) {
  for (int32_t sx = 0; sx < GAMEPLAY_SECTORS; ++sx) {
    for (int32_t sy = 0; sy < GAMEPLAY_SECTORS; ++sy) {
      GameplayCell& cell = grid.gameplay_data[sx][sy];
      for (int32_t kind : SITE_KINDS) {
        for (GameplayObject* site : get_gameplay_slots(cell, kind)) {
          if (!site) continue;
          // The number is worked out again just as placement did, so the cell's side and the map
          // must not change between the two or the search fails.
          GroundObjectRecord* record =
              find_site_record(*site, dynamic_object_number(kind, cell_side(cell), map));
          if (!record) {
            VREL_FATAL("Couldn't find dynamic ground object's ground_object instance");
            return;
          }
          site->own_target = designate_ground_target(record, {site->x, site->y, site->z});
        }
      }
    }
  }
}

}  // namespace

// The cells go first, so no slot points at an object by the time it is wiped. The front distances
// and the dynamic lists are left as they were, for their own rebuilding calls to replace.
void destroy_all_gameplay_data() {
  for (auto& column : grid.gameplay_data) {
    clear_column(column);
    quick_yield();
  }
  for (GameplayObject& object : grid.gameplay_objects) wipe_gameplay_object(object);
}

GameplayCell* get_gameplay_cell(int32_t x, int32_t y) {
  // The test has to come before the shifts: it keeps both indices within 0 to 63.
  if (!is_inside_theatre(x, y)) return nullptr;
  return &grid.gameplay_data[x >> SECTOR_SHIFT][y >> SECTOR_SHIFT];
}

// The span views the cell's own array, so writing to it fills the slot, and the array's length in
// GameplayCell is the limit for that kind, such as two AAA sites or four tank groups.
std::span<GameplayObject*> get_gameplay_slots(GameplayCell& cell, int32_t type) {
  switch (type) {
    case GAMEPLAY_AAA: return cell.aaa;
    case GAMEPLAY_SAM: return cell.sam;
    case GAMEPLAY_TANKS: return cell.tanks;
    case GAMEPLAY_APC: return cell.apc;
    case GAMEPLAY_RECON: return cell.recon;
    case GAMEPLAY_LASER: return cell.laser;
    case GAMEPLAY_KEEP: return cell.keep;
    case GAMEPLAY_EXTRA: return cell.extra;
    default: return {};
  }
}

int32_t get_gameplay_side(int32_t x, int32_t y) {
  const GameplayCell* cell = get_gameplay_cell(x, y);
  return cell ? cell_side(*cell) : GAMEPLAY_SIDE_NONE;
}

void set_gameplay_side(int32_t side, int32_t x, int32_t y) {
  GameplayCell* cell = get_gameplay_cell(x, y);
  if (!cell || side < GAMEPLAY_SIDE_NONE || side > GAMEPLAY_SIDE_NEUTRAL) return;
  // Only the three side bits are replaced; any higher flag bits survive.
  cell->flags = (cell->flags & ~SIDE_BITS) | side;
}

void add_gameplay_object(int32_t type, int32_t x, int32_t y) {
  GameplayCell* cell = get_gameplay_cell(x, y);
  if (!cell) return;
  if (type < GAMEPLAY_AAA || type > LAST_GAMEPLAY_OBJECT_TYPE) {
    VREL_FATAL("Adding Unknown Gameplay Object");
    return;
  }
  GameplayObject* object = std::find_if(std::begin(grid.gameplay_objects),
                                        std::end(grid.gameplay_objects),
                                        [](const GameplayObject& o) { return o.type == GAMEPLAY_FREE; });
  if (object == std::end(grid.gameplay_objects)) return;
  const std::span<GameplayObject*> slots = get_gameplay_slots(*cell, type);
  const auto slot = std::find(slots.begin(), slots.end(), nullptr);
  // The record still has its free type here, so giving up on a full kind leaves it for the next
  // call.
  if (slot == slots.end()) return;
  *slot = object;
  // Writing the type is what takes the record out of the free pool. The height and heading are not
  // set, so they keep what the record held, which is zero after a wipe.
  object->type = type;
  // Rounds down to a multiple of 256, so 1000 becomes 768; the later search for the site's record
  // relies on it.
  object->x = x & ~0xff;
  object->y = y & ~0xff;
  object->own_target = nullptr;
  object->acquired_target = nullptr;
}

// If columns up to 9 are allied and the rest enemy, columns 9 and 10 are both front at distance 0
// and column 12 gets 2. With one side everywhere nothing is queued and every distance stays
// NO_FRONT_DISTANCE.
void initialise_front_distances() {
  auto& distance = grid.front_distances;
  std::memset(distance, NO_FRONT_DISTANCE, sizeof distance);
  // The front: inner sectors whose side differs from a neighbour's. Every
  // other sector's distance is its four-neighbour steps to the nearest, so
  // one breadth-first walk from the front gives them all.
  struct Sector {
    int8_t x, y;
  };
  // A sector is queued only when its distance is first set, so one place for each sector is
  // enough.
  Sector queue[GAMEPLAY_SECTORS * GAMEPLAY_SECTORS];
  int32_t queued = 0;
  // The outermost sectors lack a neighbour on some side, so they never start the walk, but it
  // still reaches them and gives them a distance.
  for (int32_t x = 1; x < GAMEPLAY_SECTORS - 1; ++x) {
    for (int32_t y = 1; y < GAMEPLAY_SECTORS - 1; ++y) {
      const int32_t side = cell_side(grid.gameplay_data[x][y]);
      if (side != cell_side(grid.gameplay_data[x - 1][y]) ||
          side != cell_side(grid.gameplay_data[x + 1][y]) ||
          side != cell_side(grid.gameplay_data[x][y - 1]) ||
          side != cell_side(grid.gameplay_data[x][y + 1])) {
        distance[x][y] = 0;
        queue[queued++] = {static_cast<int8_t>(x), static_cast<int8_t>(y)};
      }
    }
    quick_yield();
  }
  constexpr int32_t STEPS[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
  for (int32_t next = 0; next < queued; ++next) {
    const Sector at = queue[next];
    const int32_t d = distance[at.x][at.y];
    for (const auto& step : STEPS) {
      const int32_t x = at.x + step[0], y = at.y + step[1];
      if (x < 0 || y < 0 || x >= GAMEPLAY_SECTORS || y >= GAMEPLAY_SECTORS) continue;
      // The walk visits sectors in order of distance, so one already reached cannot be improved
      // and is passed over. The longest walk is far below 255, so no real distance is mistaken for
      // NO_FRONT_DISTANCE.
      if (distance[x][y] <= d + 1) continue;
      distance[x][y] = static_cast<uint8_t>(d + 1);
      queue[queued++] = {static_cast<int8_t>(x), static_cast<int8_t>(y)};
    }
  }
}

int32_t get_distance_to_front_line(int32_t x, int32_t y) {
  if (!is_inside_theatre(x, y)) return -1;
  return grid.front_distances[x >> SECTOR_SHIFT][y >> SECTOR_SHIFT];
}

void place_dynamic_gameplay_objects() {
  // The old lists and the targets into them must go first, or each placement would add to the
  // last.
  clear_dynamic_ground_objects();
  const int32_t map = get_map();
  // Every sector, the theatre's last row and column too: a site there is as
  // much the mission's as any other.
  for (int32_t sx = 0; sx < GAMEPLAY_SECTORS; ++sx) {
    for (int32_t sy = 0; sy < GAMEPLAY_SECTORS; ++sy) {
      GameplayCell& cell = grid.gameplay_data[sx][sy];
      const int32_t side = cell_side(cell);
      for (int32_t kind : DYNAMIC_KINDS) {
        for (const GameplayObject* object : get_gameplay_slots(cell, kind)) {
          if (!object) continue;
          GroundObjectRecord* record =
              insert_dynamic_ground_object(object->x, object->y, dynamic_object_number(kind, side, map),
                                           object->heading, side);
          // Enemy records face half a turn whatever heading the object holds; the object's own
          // heading is untouched.
          if (record && ((record->flags & GROUND_OBJECT_SIDE_BITS) >> 1) == GAMEPLAY_SIDE_ENEMY)
            record->heading = HALF_TURN;
        }
      }
    }
  }
  setup_dynamic_gameplay_objects(map);
}

void initialise_static_objects() {
  trace_startup_step("initialise_static_objects");
  for (int32_t sx = 0; sx < GAMEPLAY_SECTORS; ++sx) {
    for (int32_t sy = 0; sy < GAMEPLAY_SECTORS; ++sy) {
      // The cell's side is shifted into the record's bits 1 and 2; the record's other flags are
      // kept.
      const auto side = static_cast<uint16_t>((grid.gameplay_data[sx][sy].flags & 3) << 1);
      for (GroundObjectRecord& record : static_records(sx, sy)) {
        const Object3dHeader* header = find_3d_object_header(record.object_number);
        if (header && (header->game_flags & OBJECT_TAKES_SIDE))
          record.flags = static_cast<uint16_t>((record.flags & ~GROUND_OBJECT_SIDE_BITS) | side);
      }
    }
  }
}

void find_laser_objects() {
  trace_startup_step("find_laser_objects");
  for (int32_t sx = 0; sx < GAMEPLAY_SECTORS; ++sx) {
    for (int32_t sy = 0; sy < GAMEPLAY_SECTORS; ++sy) {
      // All old marks go in a pass of their own, because the search below skips marked records and
      // would take an earlier run's marks for its own.
      for (GroundObjectRecord& record : static_records(sx, sy))
        record.flags &= static_cast<uint16_t>(~GROUND_OBJECT_LASER_DESIGNATED);
      for (GroundObjectRecord& record : dynamic_records(sx, sy))
        record.flags &= static_cast<uint16_t>(~GROUND_OBJECT_LASER_DESIGNATED);
    }
  }
  for (int32_t sx = 0; sx < GAMEPLAY_SECTORS; ++sx) {
    for (int32_t sy = 0; sy < GAMEPLAY_SECTORS; ++sy) {
      for (const GameplayObject* laser : grid.gameplay_data[sx][sy].laser) {
        if (!laser) continue;
        const uint16_t x = sector_steps(laser->x), y = sector_steps(laser->y);
        GroundObjectRecord* nearest = nullptr;
        int32_t best = 0;
        for (const std::span<GroundObjectRecord> records : {static_records(sx, sy), dynamic_records(sx, sy)}) {
          for (GroundObjectRecord& record : records) {
            // Skipping marked records makes two laser points in one sector pick two different
            // objects, even when both lie nearest the same one.
            if (record.object_number == 0 || (record.flags & GROUND_OBJECT_LASER_DESIGNATED)) continue;
            const int32_t d = squared_steps(record, x, y);
            // There is no limit on the distance, but only the point's own sector is searched. On a
            // tie the earlier record wins, so the theatre's own objects come before the dynamic
            // ones.
            if (!nearest || d < best) nearest = &record, best = d;
          }
        }
        if (nearest) nearest->flags |= GROUND_OBJECT_LASER_DESIGNATED;
      }
    }
  }
}

int32_t close_enough_for_successful_landing(int32_t x, int32_t y, const Waypoint* waypoint) {
  if (!waypoint) {
    VREL_FATAL("could not find last waypoint");
    return 0;
  }
  // A point off the map has side 0 and so fails here too.
  const int32_t side = get_gameplay_side(x, y);
  if (side != GAMEPLAY_SIDE_ALLIED && side != GAMEPLAY_SIDE_NEUTRAL) return 0;
  const int64_t dx = int64_t{x} - waypoint->x, dy = int64_t{y} - waypoint->y;
  // Farther on either axis is too far, and the squares cannot overflow.
  if (dx <= -LANDING_RANGE || dx >= LANDING_RANGE || dy <= -LANDING_RANGE || dy >= LANDING_RANGE)
    return 0;
  // At 600000 by 400000 units the distance is about 721110, which passes; at 600000 by 600000 it
  // is about 848528, which fails though each axis is within range.
  return isqrt64(static_cast<uint64_t>(dx * dx + dy * dy)) < LANDING_RANGE ? 1 : 0;
}

void clear_dynamic_ground_objects() {
  // The sites' records point into the lists.
  for (GameplayObject& object : grid.gameplay_objects) {
    // Has to happen before the lists are freed, while the records the targets point at still
    // exist.
    release_target_sanely(object.own_target);
    object.own_target = nullptr;
  }
  for (int32_t i = 0; i < GROUND_OBJECT_SECTORS; ++i) {
    VREL_FREE(dynamic.dynamic_sector_lists[i]);
    dynamic.dynamic_sector_lists[i] = nullptr;
    dynamic.size_allocated[i] = 0;
  }
  // The table itself never moves, so this pointer stays good while the lists in it are filled and
  // regrown.
  game_visual_init.extra_ground_objects = dynamic.dynamic_sector_lists;
}

// The pointer returned holds only until the next insertion into the same sector or the next
// clearing, as either can move or free the record.
GroundObjectRecord* insert_dynamic_ground_object(int32_t x, int32_t y, int32_t object,
                                                 int32_t heading, int32_t side) {
  if (!is_inside_theatre(x, y)) {
    VREL_FATAL("Cannot play dynamic ground object outside map");
    return nullptr;
  }
  const int32_t stored = object == SHILKA_AS_PLACED ? SHILKA_AS_STORED : object;
  if (!is_drone_header_object(object) || !find_3d_object_header(stored)) {
    VREL_FATAL("Dynamic ground object %d is not in the object library", stored);
    return nullptr;
  }
  const int32_t index = sector_index(x >> SECTOR_SHIFT, y >> SECTOR_SHIFT);
  int16_t*& list = dynamic.dynamic_sector_lists[index];
  int32_t& capacity = dynamic.size_allocated[index];
  const int32_t count = get_ground_object_count(list);
  // The count is stored as an int16, so one more would wrap to a negative number.
  if (count == INT16_MAX) {
    VREL_FATAL("Too many dynamic ground objects in one sector");
    return nullptr;
  }
  if (!list || count == capacity) {
    // Room grows by half each time, 32 to 48 to 72, and stops at the largest count an int16 can
    // hold.
    const int32_t grown = list ? std::min<int32_t>(capacity * 3 / 2, INT16_MAX) : FIRST_LIST_CAPACITY;
    // The extra 2 bytes are the int16 count ahead of the records.
    auto* larger = static_cast<int16_t*>(VREL_MALLOC(2 + sizeof(GroundObjectRecord) * grown));
    larger[0] = static_cast<int16_t>(count);
    if (count > 0)
      std::memcpy(get_ground_object_records(larger), get_ground_object_records(list),
                  sizeof(GroundObjectRecord) * count);
    VREL_FREE(list);
    list = larger;
    capacity = grown;
  }
  GroundObjectRecord* records = get_ground_object_records(list);
  const int32_t height = object_height(stored);
  // Equal heights are passed over, so a newcomer goes behind its equals: with heights 30, 20, 20
  // and 10, a new 20 lands at index 3.
  int32_t at = 0;
  while (at < count && object_height(records[at].object_number) >= height) ++at;
  std::memmove(records + at + 1, records + at, sizeof(GroundObjectRecord) * (count - at));
  list[0] = static_cast<int16_t>(count + 1);
  GroundObjectRecord& record = records[at];
  record.object_number = static_cast<uint16_t>(stored);
  record.x = sector_steps(x);
  record.y = sector_steps(y);
  // The record keeps the upper half of the 32-bit angle: 0x80000000 becomes 0x8000, half a turn.
  record.heading = static_cast<uint16_t>(static_cast<uint32_t>(heading) >> 16);
  record.animation_flags = 0;
  record.flags = static_cast<uint16_t>(((side & 3) << 1) |
                                       ((get_drone_colour_scheme(object, side) & 1) ? GROUND_OBJECT_LIVERY : 0));
  return &record;
}

GroundObjectRecord* find_dynamic_ground_object(int32_t x, int32_t y) {
  if (!is_inside_theatre(x, y)) return nullptr;
  // Any point within the same 256-unit square gives the same steps, so the caller need not round.
  const uint16_t px = sector_steps(x), py = sector_steps(y);
  for (GroundObjectRecord& record : dynamic_records(x >> SECTOR_SHIFT, y >> SECTOR_SHIFT))
    if (record.object_number != 0 && record.x == px && record.y == py) return &record;
  return nullptr;
}

GroundObjectRecord* get_nearest_target_object(int32_t x, int32_t y) {
  if (!is_inside_theatre(x, y)) return nullptr;
  const int32_t sx = x >> SECTOR_SHIFT, sy = y >> SECTOR_SHIFT;
  const uint16_t px = sector_steps(x), py = sector_steps(y);
  GroundObjectRecord* nearest = nullptr;
  // Starting from the limit squared makes the comparison below reject anything 100 steps (25600
  // units) away or more. An object just across a sector border is not seen, however near.
  int32_t best = NEAREST_OBJECT_STEPS * NEAREST_OBJECT_STEPS;
  for (const std::span<GroundObjectRecord> records : {dynamic_records(sx, sy), static_records(sx, sy)}) {
    for (GroundObjectRecord& record : records) {
      if (record.object_number == 0 || is_tree(record.object_number)) continue;
      const int32_t d = squared_steps(record, px, py);
      if (d < best) nearest = &record, best = d;
    }
  }
  return nearest;
}

int32_t count_gameplay_site_targets() {
  int32_t held = 0;
  for (const GameplayObject& object : grid.gameplay_objects) held += object.own_target != nullptr;
  return held;
}

// The sites' own targets stay, since they belong to the placement and not to the flight.
void release_gameplay_acquired_targets() {
  for (GameplayObject& object : grid.gameplay_objects) {
    release_target_sanely(object.acquired_target);
    object.acquired_target = nullptr;
  }
}

}  // namespace vrel
