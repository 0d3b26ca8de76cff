/*
 * Keeps moving objects in doubly linked lists, one for each map sector, threaded through the
 * instances themselves, and answers drawing, collision and range queries by walking the sectors
 * concerned. An instance is filed by the position in its viewpoint, so moves between sectors go
 * through set_mobile_object, which takes it out under the old position and files it under the new.
 * Between begin_line_collision_batch and its matching end, line tests use an index of each sector
 * they touch, built at first use. A change that matters to collisions stamps the sector from a
 * shared counter, and an older index is rebuilt at the next test.
 */
#include "library/3dvisual/mobile_objects.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/object_render.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/sector_scan.h"
#include "library/3dvisual/shadows.h"
#include "library/debug/debug_log.h"
#include "library/maths/vectors.h"

namespace vrel {

// List heads, at x * MAP_SECTORS + y, newest instance first. The map owns nothing: an instance has
// to be removed before it is destroyed, or its neighbours keep pointing at it.
Object3dInstance* mobile_object_map[MOBILE_OBJECT_SECTORS];
MobileObjectRoutine user_place_mobile_object = nullptr;
MobileObjectRoutine user_remove_mobile_object = nullptr;

namespace {

constexpr int32_t SHADOW_BELOW_OBJECT = 256;

// The state is shared by all callers, so starting a new search replaces the one before. Sector
// bounds include both ends.
struct MobileObjectSearch {
  int32_t search_in_progress;
  Vector3 point;
  int32_t range;
  int32_t x_min, x_max, y_min, y_max;
  int32_t x, y;
  // The next instance to look at: kept past an instance that leaves the
  // list, so the search never follows the links of an unlisted instance.
  Object3dInstance* next;
};
MobileObjectSearch search{};

// The index of a batch of line tests: a sector's collidable instances by
// cells of a 32nd of a sector, each cell's in the list's order.
constexpr int32_t INDEX_CELL_SHIFT = SECTOR_SHIFT - 5;
constexpr int32_t INDEX_CELLS = 32;
constexpr std::size_t FEW_TO_INDEX = 24;
struct IndexedInstance {
  Object3dInstance* instance;
  int32_t rank;    // place in the sector's list
  int32_t radius;  // its collision radius: its object stays while indexed
};
struct SectorIndex {
  uint64_t built = 0;  // the generation it was built in; 0: never
  int32_t widest = 0;  // the largest collision radius in the cells
  bool celled = false;  // entries by cell, then rank; else by rank alone
  std::vector<IndexedInstance> entries;
  std::vector<IndexedInstance> wide;  // wider than a cell, by rank: not in the cells
  // Cell c holds entries cell_start[c] up to but not including cell_start[c + 1]; the extra
  // element closes the last cell.
  int32_t cell_start[INDEX_CELLS * INDEX_CELLS + 1] = {};
};
// generation rises with each build, drop and forget, so no two of these share a number and the
// newer has the larger one. An index holds while it is newer than both its sector's last drop and
// the last forget: built at 5 and dropped at 7, it is rebuilt as 8.
struct LineCollisionBatch {
  bool open = false;
  int32_t depth = 0;  // batches within batches share the outermost's indexes
  uint64_t generation = 1;
  uint64_t forgotten = 1;  // every index built before it is dropped
  uint64_t sector_generation[MOBILE_OBJECT_SECTORS] = {};
  std::vector<std::unique_ptr<SectorIndex>> sectors;  // made at a sector's first test
};
LineCollisionBatch batch;

Object3dInstance*& sector_head(int32_t x, int32_t y) {
  return mobile_object_map[x * MAP_SECTORS + y];
}

Vector3 position_of(const Object3dInstance* instance) {
  return {instance->world->x, instance->world->y, instance->world->z};
}

const Object3dHeader* collidable_header(int32_t object_number) {
  const Object3dHeader* header = find_3d_object_header(object_number);
  return header && (header->flags & OBJECT_COLLIDABLE) ? header : nullptr;
}
const Object3dHeader* collidable_header(const Object3dInstance* instance) {
  return collidable_header(instance->object_number);
}

// A collidable instance entering, leaving or moving in a sector drops its
// index; rounds and other instances that cannot be hit leave it.
void drop_sector_index(int32_t x, int32_t y) {
  batch.sector_generation[(x >> SECTOR_SHIFT) * MAP_SECTORS + (y >> SECTOR_SHIFT)] = ++batch.generation;
}
void note_sector_change(const Object3dInstance* instance, int32_t x, int32_t y) {
  // While no batch is open nothing is noted, since the next batch starts by forgetting the
  // indexes.
  if (batch.open && collidable_header(instance)) drop_sector_index(x, y);
}

// The shift leaves a cell count from the world's origin and the mask drops the sector part: cell
// 98 is cell 2 of sector 3.
int32_t index_cell(int32_t c) { return (c >> INDEX_CELL_SHIFT) & (INDEX_CELLS - 1); }

const SectorIndex& sector_index(int32_t sx, int32_t sy) {
  const int32_t s = sx * MAP_SECTORS + sy;
  if (!batch.sectors[s]) batch.sectors[s] = std::make_unique<SectorIndex>();
  SectorIndex& index = *batch.sectors[s];
  if (index.built > batch.sector_generation[s] && index.built > batch.forgotten) return index;
  index.entries.clear();
  index.wide.clear();
  index.widest = 0;
  int32_t rank = 0;
  std::vector<IndexedInstance> listed;
  for (Object3dInstance* instance = sector_head(sx, sy); instance; instance = instance->next, ++rank) {
    const Object3dHeader* header = collidable_header(instance);
    if (!header) continue;
    listed.push_back({instance, rank, header->collision_radius});
  }
  // A few are looked at one by one, in the list's order: cells would cost more.
  index.celled = listed.size() > FEW_TO_INDEX;
  if (!index.celled) {
    index.entries.swap(listed);
  } else {
    // The wide would widen every test's reach over the cells.
    std::erase_if(listed, [&index](const IndexedInstance& e) {
      // Radii left in the cells are at most one cell wide, so a test reaches at most one cell
      // further than the line's own box.
      if (e.radius <= 1 << INDEX_CELL_SHIFT) return false;
      index.wide.push_back(e);
      return true;
    });
    for (const IndexedInstance& e : listed) index.widest = std::max(index.widest, e.radius);
    const auto cell_of = [](const IndexedInstance& e) {
      return index_cell(e.instance->world->x) * INDEX_CELLS + index_cell(e.instance->world->y);
    };
    // A counting sort: counts become running starts, then entries drop into place. Counts of 2, 0
    // and 3 give starts 0, 2, 2 and 5. Taking listed in order keeps each cell's entries by rank.
    int32_t counts[INDEX_CELLS * INDEX_CELLS] = {};
    for (const IndexedInstance& e : listed) ++counts[cell_of(e)];
    index.cell_start[0] = 0;
    for (int32_t c = 0; c < INDEX_CELLS * INDEX_CELLS; ++c) index.cell_start[c + 1] = index.cell_start[c] + counts[c];
    index.entries.resize(listed.size());
    int32_t next[INDEX_CELLS * INDEX_CELLS];
    std::copy(index.cell_start, index.cell_start + INDEX_CELLS * INDEX_CELLS, next);
    for (const IndexedInstance& e : listed) index.entries[next[cell_of(e)]++] = e;
  }
  index.built = ++batch.generation;
  return index;
}

// The cells of a sector that [low - widest, high + widest] reaches.
void cell_range(int32_t sector, int32_t low, int32_t high, int32_t widest, int32_t* first, int32_t* last) {
  // 64 bits, since adding the radius could overflow at the ends of the range. The limits are cut
  // to this sector, which keeps the cells within 0 to 31: a low 2 cells in, less a radius of one
  // cell, starts at cell 1.
  const int64_t start = int64_t{sector} << SECTOR_SHIFT;
  const int64_t from = std::max<int64_t>(int64_t{low} - widest, start) - start;
  const int64_t to = std::min<int64_t>(int64_t{high} + widest, start + (1 << SECTOR_SHIFT) - 1) - start;
  *first = static_cast<int32_t>(from >> INDEX_CELL_SHIFT);
  *last = static_cast<int32_t>(to >> INDEX_CELL_SHIFT);
}

// Point - position in the axes of `matrix` (1.31 rounding).
Vector3 to_object_axes(const Matrix3& matrix, const Object3dInstance* instance, const Vector3& point) {
  const Vector3 d{subtract_wrapping(point.x, instance->world->x),
                  subtract_wrapping(point.y, instance->world->y),
                  subtract_wrapping(point.z, instance->world->z)};
  const auto& m = matrix.m;
  return {dot_fixed(m[0][0], d.x, m[0][1], d.y, m[0][2], d.z),
          dot_fixed(m[1][0], d.x, m[1][1], d.y, m[1][2], d.z),
          dot_fixed(m[2][0], d.x, m[2][1], d.y, m[2][2], d.z)};
}

// Queues the instance's shadow; false when the buffer is full.
bool queue_mobile_object_shadow(Object3dInstance* instance) {
  const Viewpoint& p = *instance->world;
  const bool above = cloud_mode == CLOUD_MODE_ABOVE;
  const int32_t surface = above ? visual_configuration.cloud_top : get_terrain_elevation(p.x, p.y);
  // Height over the surface straight below; the shadow shifts sideways in proportion to it, and an
  // object under the surface gets no shift.
  const int32_t u = std::max(0, p.z - surface);
  const int32_t x = add_wrapping(p.x, multiply_fixed(u * 8, shadow_cast_x_factor));
  const int32_t y = add_wrapping(p.y, multiply_fixed(u * 8, shadow_cast_y_factor));
  // The height where the shadow lands, which may be a rise beyond the object. It is kept 256 below
  // the object: ground at 1000 under an object at 900 gives 644.
  int32_t z = above ? visual_configuration.cloud_top : get_terrain_elevation(x, y);
  z = std::min(z, p.z - SHADOW_BELOW_OBJECT);
  if (z <= 0) z = 0;
  return queue_3d_visual_entry(OBJECT_BUFFER_MOBILE_OBJECT_SHADOW, x, y, z, instance, SHADOW_DEPTH_LIMIT) !=
         QueueResult::buffer_full;
}

}  // namespace

void initialise_mobile_object_map() {
  // Heads are cleared without touching the instances' own links, and the routines are reset too,
  // so users have to set theirs after this call.
  std::fill(std::begin(mobile_object_map), std::end(mobile_object_map), nullptr);
  deinitialise_mobile_object_map();
  forget_line_collision_index();
}

void deinitialise_mobile_object_map() {
  search.search_in_progress = 0;
  user_place_mobile_object = nullptr;
  user_remove_mobile_object = nullptr;
}

void set_user_place_mobile_object(MobileObjectRoutine routine) { user_place_mobile_object = routine; }
void set_user_remove_mobile_object(MobileObjectRoutine routine) {
  user_remove_mobile_object = routine;
}

// The new head goes in front without a search for the instance, so it must not be in a list
// already: its old links are overwritten. Outside the theatre it is left unlisted and the routine
// is not called.
void place_mobile_object(Object3dInstance* instance) {
  const Viewpoint& p = *instance->world;
  if (!is_inside_theatre(p.x, p.y)) return;
  Object3dInstance*& head = sector_head(p.x >> SECTOR_SHIFT, p.y >> SECTOR_SHIFT);
  instance->previous = nullptr;
  instance->next = head;
  if (head) head->previous = instance;
  head = instance;
  note_sector_change(instance, p.x, p.y);
  if (user_place_mobile_object) user_place_mobile_object(instance);
}

// Looks in the sector of the current position, so coordinates written directly into another sector
// would leave the instance in its old list. One not found there is left as it is, so removing it
// twice does nothing more.
void remove_mobile_object(Object3dInstance* instance) {
  const Viewpoint& p = *instance->world;
  if (!is_inside_theatre(p.x, p.y)) return;
  Object3dInstance*& head = sector_head(p.x >> SECTOR_SHIFT, p.y >> SECTOR_SHIFT);
  Object3dInstance* listed = head;
  while (listed && listed != instance) listed = listed->next;
  if (!listed) return;
  if (instance->previous)
    instance->previous->next = instance->next;
  else
    head = instance->next;
  if (instance->next) instance->next->previous = instance->previous;
  if (search.search_in_progress && search.next == instance) search.next = instance->next;
  note_sector_change(instance, p.x, p.y);
  if (user_remove_mobile_object) user_remove_mobile_object(instance);
}

void set_mobile_object(Object3dInstance* instance, int32_t x, int32_t y, int32_t z) {
  Viewpoint& p = *instance->world;
  if ((x >> SECTOR_SHIFT) == (p.x >> SECTOR_SHIFT) && (y >> SECTOR_SHIFT) == (p.y >> SECTOR_SHIFT)) {
    // Cells are chosen by x and y, so a change of height alone keeps the index.
    if (x != p.x || y != p.y) note_sector_change(instance, x, y);
    p.x = x;
    p.y = y;
    p.z = z;
    return;
  }
  // Removal comes first because it finds the list by the old position; placing then uses the new
  // one, and a position outside the theatre leaves the instance unlisted.
  remove_mobile_object(instance);
  p.x = x;
  p.y = y;
  p.z = z;
  place_mobile_object(instance);
}

void move_mobile_object(Object3dInstance* instance, int32_t dx, int32_t dy, int32_t dz) {
  const Viewpoint& p = *instance->world;
  set_mobile_object(instance, add_wrapping(p.x, dx), add_wrapping(p.y, dy), add_wrapping(p.z, dz));
}

void scan_mobile_objects() {
  if (cloud_mode == CLOUD_MODE_INSIDE) return;
  if (x_sector < 0 || x_sector >= MAP_SECTORS || y_sector < 0 || y_sector >= MAP_SECTORS) return;
  const bool above = cloud_mode == CLOUD_MODE_ABOVE;
  for (Object3dInstance* instance = sector_head(x_sector, y_sector); instance;
       instance = instance->next) {
    const Viewpoint& p = *instance->world;
    // Objects on the far side of the cloud layer from the view are passed over, those level with
    // its edge included.
    if (above ? p.z <= visual_configuration.cloud_top : p.z >= visual_configuration.cloud_base)
      continue;
    const Object3dHeader* header = find_3d_object_header(instance->object_number);
    if (!header) continue;
    const bool shadow = draw_shadows && (header->flags & OBJECT_CASTS_SHADOW);
    // The shadow is queued before its object below the clouds and after it above them. A full
    // buffer ends the scan of this sector at once.
    if (shadow && !above && !queue_mobile_object_shadow(instance)) return;
    if (queue_3d_visual_entry(OBJECT_BUFFER_MOBILE_OBJECT, p.x, p.y, p.z, instance) ==
        QueueResult::buffer_full)
      return;
    if (shadow && above && !queue_mobile_object_shadow(instance)) return;
  }
}

void draw_mobile_object(const ObjectBufferEntry* entry) {
  auto* instance = entry->payload.instance;
  if (instance == visual_configuration.viewer_instance &&
      !(visual_configuration.flags & VISUAL_FLAG_DRAW_VIEWER))
    return;
  instance->range = entry->range;
  draw_3d_object(instance);
}

void draw_mobile_object_shadow(const ObjectBufferEntry* entry) {
  auto* instance = entry->payload.instance;
  instance->range = entry->range;
  draw_3d_object_shadow(instance);
}

Object3dInstance* mobile_object_point_collision_test(const Vector3& point,
                                                     const Object3dInstance* skip_1,
                                                     const Object3dInstance* skip_2) {
  if (!is_inside_theatre(point.x, point.y)) return nullptr;
  // Walks the list of the point's own sector and answers with the first hit in it, which need not
  // be the nearest.
  for (Object3dInstance* instance = sector_head(point.x >> SECTOR_SHIFT, point.y >> SECTOR_SHIFT);
       instance; instance = instance->next) {
    if (instance == skip_1 || instance == skip_2) continue;
    const Object3dHeader* header = collidable_header(instance);
    if (!header) continue;
    const Vector3 p = position_of(instance);
    if (get_approx_3d_range(p.x - point.x, p.y - point.y, p.z - point.z) < header->collision_radius)
      return instance;
  }
  return nullptr;
}

Object3dInstance* mobile_object_line_collision_test(const Vector3& first, const Vector3& second,
                                                    const Object3dInstance* skip_1,
                                                    const Object3dInstance* skip_2) {
  if (!is_inside_theatre(first.x, first.y) || !is_inside_theatre(second.x, second.y))
    return nullptr;
  // The line's bounding box picks the sectors to search and throws out distant instances cheaply.
  // The answer is the instance closest to the line, not the one nearest to first.
  const Vector3 low{std::min(first.x, second.x), std::min(first.y, second.y),
                    std::min(first.z, second.z)};
  const Vector3 high{std::max(first.x, second.x), std::max(first.y, second.y),
                     std::max(first.z, second.z)};
  // The distance of an instance the line passes within radius r; -1 when
  // it does not.
  const auto distance = [&](const Object3dInstance* instance, int64_t r) {
    if (instance == skip_1 || instance == skip_2) return -1;
    const Vector3 p = position_of(instance);
    if (p.x < low.x - r || p.x > high.x + r || p.y < low.y - r || p.y > high.y + r || p.z < low.z - r ||
        p.z > high.z + r)
      return -1;
    const int32_t d = get_3d_perpendicular_distance_of_point_from_line(first, second, p);
    // Strictly less: touching at exactly the radius is no hit.
    return d < r ? d : -1;
  };
  Object3dInstance* answer = nullptr;
  int32_t nearest = 0;
  for (int32_t sx = low.x >> SECTOR_SHIFT; sx <= high.x >> SECTOR_SHIFT; ++sx)
    for (int32_t sy = low.y >> SECTOR_SHIFT; sy <= high.y >> SECTOR_SHIFT; ++sy) {
      if (!batch.open) {
        for (Object3dInstance* instance = sector_head(sx, sy); instance; instance = instance->next) {
          const Object3dHeader* header = collidable_header(instance);
          const int32_t d = header ? distance(instance, header->collision_radius) : -1;
          // Strictly less, so of equal distances the first one met stays; the indexed paths below
          // keep to the same rule.
          if (d >= 0 && (!answer || d < nearest)) answer = instance, nearest = d;
        }
        continue;
      }
      const SectorIndex& index = sector_index(sx, sy);
      if (!index.celled) {
        for (const IndexedInstance& e : index.entries) {
          const int32_t d = distance(e.instance, e.radius);
          if (d >= 0 && (!answer || d < nearest)) answer = e.instance, nearest = d;
        }
        continue;
      }
      int32_t x_first, x_last, y_first, y_last;
      // Widened by the largest radius in the cells, since an instance is filed by its centre alone
      // and may reach into the line's box from a cell outside it.
      cell_range(sx, low.x, high.x, index.widest, &x_first, &x_last);
      cell_range(sy, low.y, high.y, index.widest, &y_first, &y_last);
      // The cells do not follow the list's order: of equals in this sector
      // the one first in the list wins, as in the walk along it; one of an
      // earlier sector stays.
      bool found_here = false;
      int32_t answer_rank = 0;
      const auto consider = [&](const IndexedInstance& e) {
        const int32_t d = distance(e.instance, e.radius);
        if (d < 0) return;
        // Ranks compare within one list, so they decide a tie just when the answer so far came
        // from this sector: at equal distance, rank 3 replaces rank 8 here but not an answer from
        // an earlier sector.
        if (!answer || d < nearest || (d == nearest && found_here && e.rank < answer_rank)) {
          answer = e.instance, nearest = d;
          found_here = true;
          answer_rank = e.rank;
        }
      };
      for (const IndexedInstance& e : index.wide) consider(e);
      // A column's cells lie one after another: a line of fire across the
      // sector takes 32 runs, not 1024 cells.
      for (int32_t cx = x_first; cx <= x_last; ++cx) {
        const int32_t end = index.cell_start[cx * INDEX_CELLS + y_last + 1];
        for (int32_t i = index.cell_start[cx * INDEX_CELLS + y_first]; i < end; ++i) consider(index.entries[i]);
      }
    }
  return answer;
}

void begin_line_collision_batch() {
  // Nested calls just deepen the count. The outermost forgets the indexes, as changes made while
  // no batch was open were not noted.
  if (batch.depth++ > 0) return;
  batch.open = true;
  batch.sectors.resize(MOBILE_OBJECT_SECTORS);
  forget_line_collision_index();
}

void end_line_collision_batch() {
  if (batch.depth > 0 && --batch.depth == 0) batch.open = false;
}

void forget_line_collision_index() { batch.forgotten = ++batch.generation; }

// was is the object number before the change and the instance already carries the new one; either
// being collidable can make the indexed radius stale.
void note_line_collision_object_change(const Object3dInstance* instance, int32_t was, bool kept_viewpoint) {
  // Every batch begins with fresh indexes; rounds, which cannot be hit, are
  // made in the middle of one without touching them.
  if (!batch.open || (!collidable_header(was) && !collidable_header(instance))) return;
  // With another viewpoint the sector that listed the instance cannot be told from it, so every
  // index goes.
  if (!kept_viewpoint) {
    forget_line_collision_index();
    return;
  }
  const Viewpoint& p = *instance->world;
  if (is_inside_theatre(p.x, p.y)) drop_sector_index(p.x, p.y);
}

// Start with continue_search 0, then repeat with it non-zero until null comes back; repeated calls
// go on with the stored point and range and ignore the arguments. Going on after the null is
// reported as an error.
Object3dInstance* get_mobile_object_in_range(const Vector3& point, int32_t range,
                                             int32_t continue_search) {
  MobileObjectSearch& s = search;
  if (continue_search) {
    if (!s.search_in_progress) {
      VREL_FATAL("Attempted to continue completed search.");
      return nullptr;
    }
  } else {
    if (!is_inside_theatre(point.x, point.y)) return nullptr;
    s = {1, point, range, get_sector_box_low(point.x, range), get_sector_box_high(point.x, range),
         get_sector_box_low(point.y, range), get_sector_box_high(point.y, range), 0, 0, nullptr};
    s.x = s.x_min;
    s.y = s.y_min;
    s.next = sector_head(s.x, s.y);
  }
  for (;;) {
    while (Object3dInstance* instance = s.next) {
      // Moved on before answering, so the next call starts behind this instance even if the caller
      // unlinks it.
      s.next = instance->next;
      const Vector3 p = position_of(instance);
      if (get_approx_3d_range(p.x - s.point.x, p.y - s.point.y, p.z - s.point.z) < s.range)
        return instance;
    }
    if (++s.y > s.y_max) {
      s.y = s.y_min;
      if (++s.x > s.x_max) {
        s.search_in_progress = 0;
        return nullptr;
      }
    }
    s.next = sector_head(s.x, s.y);
  }
}

// Tests the instance's own box first, then its sub-instances depth first, and returns the part
// that was hit rather than the whole. A point on a face is outside.
Object3dInstance* bounding_box_point_collision_test(Object3dInstance* instance, const Vector3& point) {
  if (const Object3dHeader* header = find_3d_object_header(instance->object_number)) {
    // The eye matrix is the working matrix: the next frame sets it again.
    a_factors = instance->world->matrix;
    const Vector3 v = to_object_axes(a_factors, instance, point);
    if (header->min_x < v.x && v.x < header->max_x && header->min_y < v.y && v.y < header->max_y &&
        header->min_z < v.z && v.z < header->max_z)
      return instance;
  }
  for (int32_t i = 0; instance->sub_instances && i < instance->sub_instance_count; ++i)
    if (Object3dInstance* sub = instance->sub_instances[i])
      if (Object3dInstance* hit = bounding_box_point_collision_test(sub, point)) return hit;
  return nullptr;
}

int32_t get_rotated_mobile_object_collision_test(const Object3dInstance* instance,
                                                 const Vector3& point) {
  const Object3dHeader* header = find_3d_object_header(instance->object_number);
  if (!header) return 0;
  c_factors = instance->world->matrix;
  const Vector3 v = to_object_axes(c_factors, instance, point);
  // Here a point on a face counts as inside, unlike in bounding_box_point_collision_test.
  return header->min_x <= v.x && v.x <= header->max_x && header->min_y <= v.y &&
                 v.y <= header->max_y && header->min_z <= v.z && v.z <= header->max_z
             ? 1
             : 0;
}

}  // namespace vrel
