/*
 * Keeps craters in two fixed rings and takes them from creation through ageing and queueing to
 * drawing. Creation fills a ring's next slot, scan_craters queues pointers to the live records,
 * and draw_crater later reads the same record back through the entry. A queued record must
 * therefore stay in place until it is drawn. initialise_craters has to run first, because a zeroed
 * slot does not count as free, and it also measures the tallest_crater height that the collision
 * tests use for quick rejection.
 */
#include "library/3dvisual/craters.h"

#include <algorithm>

#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/object_render.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/sector_scan.h"
#include "library/maths/matrix.h"
#include "library/maths/vectors.h"

namespace vrel {

CraterRecord long_life_crater_buffer[CRATER_RING_SIZE];
CraterRecord short_life_crater_buffer[CRATER_RING_SIZE];
int32_t next_long_life_crater = 0;
int32_t next_short_life_crater = 0;
int32_t tallest_crater = 0;
// One instance and one viewpoint serve all craters: draw_crater refills them before each draw, so
// nothing in them lasts from one crater to the next.
Object3dInstance crater_instance;
Viewpoint crater_viewpoint;

namespace {

// A splash is made at age 0, reaches 4 after four updates and is freed by the fifth. Ages 0 to 2
// draw with animation flag 1, ages 3 and 4 with 0.
constexpr int32_t SPLASH_LAST_AGE = 4;
constexpr int32_t SPLASH_ANIMATED_AGES = 3;

void free_ring(CraterRecord (&ring)[CRATER_RING_SIZE]) {
  for (CraterRecord& crater : ring) crater = {0, 0, 0, -1, 0, 0};
}

// Outside the theatre nothing is stored and no random number is drawn. Height comes from the
// terrain and not from position.z. Without an orientation the heading uses the shared random seed,
// so adding or removing a call here shifts the numbers that later users of the seed get.
void create_crater(CraterRecord (&ring)[CRATER_RING_SIZE], int32_t& next, const Vector3& position,
                   int32_t object_number, const Matrix3* orientation) {
  if (!is_inside_theatre(position.x, position.y)) return;
  BinaryAngle heading;
  if (orientation) {
    BinaryAngle pitch, roll;
    get_heading_pitch_roll(*orientation, &heading, &pitch, &roll);
  } else {
    heading = static_cast<BinaryAngle>(draw_shared_random_fraction());
  }
  ring[next] = {position.x, position.y, get_terrain_elevation(position.x, position.y),
                object_number, heading, 0};
  // After slot 127 comes slot 0, and the next crater replaces whatever that slot holds, live or
  // free.
  next = (next + 1) % CRATER_RING_SIZE;
}

// An object without a header counts as height 0, so it cannot raise tallest_crater.
int32_t object_height(int32_t object_number) {
  const Object3dHeader* header = find_3d_object_header(object_number);
  return header ? header->height : 0;
}

bool scan_ring(CraterRecord (&ring)[CRATER_RING_SIZE]) {
  for (CraterRecord& crater : ring) {
    if (crater.object_number == -1) continue;
    // Only a full buffer ends the scan. A crater outside the depth limits is passed over and the
    // next one is tried.
    if (queue_3d_visual_entry(OBJECT_BUFFER_CRATER, crater.x, crater.y, crater.z, &crater) ==
        QueueResult::buffer_full)
      return false;
  }
  return true;
}

}  // namespace

void initialise_craters() {
  free_ring(long_life_crater_buffer);
  free_ring(short_life_crater_buffer);
  next_long_life_crater = 0;
  next_short_life_crater = 0;
  crater_instance = {};
  crater_instance.world = &crater_viewpoint;
  tallest_crater = 0;
  // Heights are read from the object headers here and kept, so the headers must be available
  // before this runs.
  for (int32_t object : {SMALL_CRATER_OBJECT, MEDIUM_CRATER_OBJECT, HEAVE_CRATER_OBJECT,
                         CANNON_CRATER_OBJECT})
    tallest_crater = std::max(tallest_crater, object_height(object));
}

void create_small_crater(const Vector3& position) {
  create_crater(long_life_crater_buffer, next_long_life_crater, position, SMALL_CRATER_OBJECT,
                nullptr);
}
void create_medium_crater(const Vector3& position) {
  create_crater(long_life_crater_buffer, next_long_life_crater, position, MEDIUM_CRATER_OBJECT,
                nullptr);
}
// The large crater shares the medium crater's object.
void create_large_crater(const Vector3& position) { create_medium_crater(position); }
void create_heave_crater(const Vector3& position) {
  create_crater(long_life_crater_buffer, next_long_life_crater, position, HEAVE_CRATER_OBJECT,
                nullptr);
}
void create_splash(const Vector3& position) {
  create_crater(short_life_crater_buffer, next_short_life_crater, position, SPLASH_OBJECT,
                nullptr);
}
void create_cannon_crater(const Vector3& position, const Matrix3& orientation) {
  create_crater(short_life_crater_buffer, next_short_life_crater, position,
                CANNON_CRATER_OBJECT, &orientation);
}

// Only splashes age. Cannon craters share this ring but stay until a newer record overwrites them.
void update_craters() {
  for (CraterRecord& crater : short_life_crater_buffer) {
    if (crater.object_number != SPLASH_OBJECT) continue;
    if (crater.age == SPLASH_LAST_AGE)
      crater.object_number = -1;
    else
      ++crater.age;
  }
}

void scan_craters() {
  if (cloud_mode != CLOUD_MODE_BELOW) return;
  // The short-life ring goes first, so it gets buffer space ahead of the long-life ring when
  // little is left.
  scan_ring(short_life_crater_buffer);
  scan_ring(long_life_crater_buffer);
}

void draw_crater(const ObjectBufferEntry* entry) {
  const auto* crater = static_cast<const CraterRecord*>(entry->payload.record);
  if (!find_3d_object_header(crater->object_number)) return;
  crater_instance.object_number = crater->object_number;
  crater_instance.range = entry->range;
  crater_instance.animation_flags =
      crater->object_number == SPLASH_OBJECT && crater->age < SPLASH_ANIMATED_AGES ? 1 : 0;
  crater_instance.world = &crater_viewpoint;
  crater_viewpoint.x = crater->x;
  crater_viewpoint.y = crater->y;
  crater_viewpoint.z = crater->z;
  // Only the heading is passed on, so the crater is not tilted to the slope of the ground.
  get_skew_only_transformation_matrix(crater->heading, crater_viewpoint.matrix);
  draw_3d_object(&crater_instance);
}

// Tests the long-life ring only, after a cheap height check. Free slots have no check of their own
// and rely on the header lookup giving null for -1. A crater counts only if it lies in the same
// sector as the point, its height span includes p.z and the approximate ground range is below its
// collision radius.
int32_t crater_object_point_collision_test(const Vector3& p) {
  if (!is_inside_theatre(p.x, p.y)) return 0;
  if (p.z > get_terrain_elevation(p.x, p.y) + tallest_crater) return 0;
  for (const CraterRecord& crater : long_life_crater_buffer) {
    const Object3dHeader* header = find_3d_object_header(crater.object_number);
    if (!header) continue;
    if ((crater.x >> SECTOR_SHIFT) != (p.x >> SECTOR_SHIFT) ||
        (crater.y >> SECTOR_SHIFT) != (p.y >> SECTOR_SHIFT))
      continue;
    if (p.z < crater.z || p.z > crater.z + header->height) continue;
    if (get_approx_2d_range(crater.x - p.x, crater.y - p.y) < header->collision_radius) return 1;
  }
  return 0;
}

int32_t crater_object_line_collision_test(const Vector3& a, const Vector3& b) {
  if (!is_inside_theatre(a.x, a.y) || !is_inside_theatre(b.x, b.y)) return 0;
  // Both ends must be above the limit to reject, since a segment with one low end may still come
  // down onto a crater.
  if (a.z > get_terrain_elevation(a.x, a.y) + tallest_crater &&
      b.z > get_terrain_elevation(b.x, b.y) + tallest_crater)
    return 0;
  const int32_t x_min = std::min(a.x, b.x) >> SECTOR_SHIFT, x_max = std::max(a.x, b.x) >> SECTOR_SHIFT;
  const int32_t y_min = std::min(a.y, b.y) >> SECTOR_SHIFT, y_max = std::max(a.y, b.y) >> SECTOR_SHIFT;
  // crater.z is the base, so the lower bound drops by tallest_crater to admit craters whose top
  // reaches the segment. With a tallest of 5 and a lowest end at 102, a base at 98 still passes,
  // as 98 is not below 97.
  const int32_t z_min = std::min(a.z, b.z) - tallest_crater, z_max = std::max(a.z, b.z);
  for (const CraterRecord& crater : long_life_crater_buffer) {
    const Object3dHeader* header = find_3d_object_header(crater.object_number);
    if (!header) continue;
    const int32_t sx = crater.x >> SECTOR_SHIFT, sy = crater.y >> SECTOR_SHIFT;
    if (sx < x_min || sx > x_max || sy < y_min || sy > y_max) continue;
    if (crater.z < z_min || crater.z > z_max) continue;
    // The distance is measured from the crater's base point, after the sector and height bounds
    // have limited the candidates to those around the segment.
    if (get_3d_perpendicular_distance_of_point_from_line(a, b, {crater.x, crater.y, crater.z}) <
        header->collision_radius)
      return 1;
  }
  return 0;
}

}  // namespace vrel
