#include "library/3dvisual/mobile_objects.h"

#include <algorithm>
#include <iterator>

#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/object_render.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/sector_scan.h"
#include "library/3dvisual/shadows.h"
#include "library/debug/debug_log.h"
#include "library/maths/vectors.h"

namespace vrel {

Object3dInstance* mobile_object_map[MOBILE_OBJECT_SECTORS];
MobileObjectRoutine user_place_mobile_object = nullptr;
MobileObjectRoutine user_remove_mobile_object = nullptr;

namespace {

constexpr int32_t SHADOW_BELOW_OBJECT = 256;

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

Object3dInstance*& sector_head(int32_t x, int32_t y) {
  return mobile_object_map[x * MAP_SECTORS + y];
}

Vector3 position_of(const Object3dInstance* instance) {
  return {instance->world->x, instance->world->y, instance->world->z};
}

const Object3dHeader* collidable_header(const Object3dInstance* instance) {
  const Object3dHeader* header = find_3d_object_header(instance->object_number);
  return header && (header->flags & OBJECT_COLLIDABLE) ? header : nullptr;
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
  const int32_t u = std::max(0, p.z - surface);
  const int32_t x = add_wrapping(p.x, multiply_fixed(u * 8, shadow_cast_x_factor));
  const int32_t y = add_wrapping(p.y, multiply_fixed(u * 8, shadow_cast_y_factor));
  int32_t z = above ? visual_configuration.cloud_top : get_terrain_elevation(x, y);
  z = std::min(z, p.z - SHADOW_BELOW_OBJECT);
  if (z <= 0) z = 0;
  return queue_3d_visual_entry(OBJECT_BUFFER_MOBILE_OBJECT_SHADOW, x, y, z, instance, SHADOW_DEPTH_LIMIT) !=
         QueueResult::buffer_full;
}

}  // namespace

void initialise_mobile_object_map() {
  std::fill(std::begin(mobile_object_map), std::end(mobile_object_map), nullptr);
  deinitialise_mobile_object_map();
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

void place_mobile_object(Object3dInstance* instance) {
  const Viewpoint& p = *instance->world;
  if (!is_inside_theatre(p.x, p.y)) return;
  Object3dInstance*& head = sector_head(p.x >> SECTOR_SHIFT, p.y >> SECTOR_SHIFT);
  instance->previous = nullptr;
  instance->next = head;
  if (head) head->previous = instance;
  head = instance;
  if (user_place_mobile_object) user_place_mobile_object(instance);
}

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
  if (user_remove_mobile_object) user_remove_mobile_object(instance);
}

void set_mobile_object(Object3dInstance* instance, int32_t x, int32_t y, int32_t z) {
  Viewpoint& p = *instance->world;
  if ((x >> SECTOR_SHIFT) == (p.x >> SECTOR_SHIFT) && (y >> SECTOR_SHIFT) == (p.y >> SECTOR_SHIFT)) {
    p.x = x;
    p.y = y;
    p.z = z;
    return;
  }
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
    if (above ? p.z <= visual_configuration.cloud_top : p.z >= visual_configuration.cloud_base)
      continue;
    const Object3dHeader* header = find_3d_object_header(instance->object_number);
    if (!header) continue;
    const bool shadow = draw_shadows && (header->flags & OBJECT_CASTS_SHADOW);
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
  const Vector3 low{std::min(first.x, second.x), std::min(first.y, second.y),
                    std::min(first.z, second.z)};
  const Vector3 high{std::max(first.x, second.x), std::max(first.y, second.y),
                     std::max(first.z, second.z)};
  Object3dInstance* answer = nullptr;
  int32_t nearest = 0;
  for (int32_t sx = low.x >> SECTOR_SHIFT; sx <= high.x >> SECTOR_SHIFT; ++sx)
    for (int32_t sy = low.y >> SECTOR_SHIFT; sy <= high.y >> SECTOR_SHIFT; ++sy)
      for (Object3dInstance* instance = sector_head(sx, sy); instance; instance = instance->next) {
        if (instance == skip_1 || instance == skip_2) continue;
        const Object3dHeader* header = collidable_header(instance);
        if (!header) continue;
        const int64_t r = header->collision_radius;
        const Vector3 p = position_of(instance);
        if (p.x < low.x - r || p.x > high.x + r || p.y < low.y - r || p.y > high.y + r ||
            p.z < low.z - r || p.z > high.z + r)
          continue;
        const int32_t d = get_3d_perpendicular_distance_of_point_from_line(first, second, p);
        if (d < r && (!answer || d < nearest)) {
          answer = instance;
          nearest = d;
        }
      }
  return answer;
}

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
  return header->min_x <= v.x && v.x <= header->max_x && header->min_y <= v.y &&
                 v.y <= header->max_y && header->min_z <= v.z && v.z <= header->max_z
             ? 1
             : 0;
}

}  // namespace vrel
