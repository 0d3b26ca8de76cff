// The standard scene of the whole engine: a few objects of the sample
// library standing on the ground ahead of the eye, for tests and benchmarks.
#pragma once
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <vector>

#include "library/3dvisual/explosions.h"
#include "library/3dvisual/frame_driver.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_buffer.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/matrix.h"
#include "library/maths/vectors.h"
#include "source/game_state.h"
#include "source/menus/missions.h"

namespace vrel::test {

// A few objects of the library standing on the ground ahead of the eye,
// queued by the frame's hook the way the game's mobile objects are.
struct StandingObjects {
  std::vector<Viewpoint> blocks;
  std::vector<Object3dInstance> instances;
  Viewpoint eye{};
};
inline StandingObjects standing;

inline void queue_standing_objects() {
  for (Object3dInstance& instance : standing.instances) {
    ObjectBufferEntry* e = get_object_buffer_space();
    if (!e) return;
    const Viewpoint& at = *instance.world;
    e->type = OBJECT_BUFFER_MOBILE_OBJECT;
    e->range = get_approx_3d_range(at.x - standing.eye.x, at.y - standing.eye.y, at.z - standing.eye.z);
    e->payload.instance = &instance;
    distance_sort_object(e);
  }
}

inline void place_standing_objects(const Viewpoint& eye) {
  // Number, feet ahead (north-east) and to the right, heading in turns.
  struct Placed {
    int32_t number;
    double ahead, right, heading;
  } const placed[] = {{607, 700, -60, 0.1}, {384, 1000, 120, 0.3}, {257, 1300, -200, 0.6},
                      {908, 1700, 40, 0.8}, {640, 900, 300, 0.5}};
  for (Object3dInstance& instance : standing.instances) destruct_3d_object(&instance);
  standing.eye = eye;
  standing.blocks.assign(std::size(placed), Viewpoint{});
  standing.instances.assign(std::size(placed), Object3dInstance{});
  // Gear, mount and pylons; a rack's four missiles and a rail's two each
  // take an empty flame slot after their pod.
  const int32_t variables[32] = {623, 0, 624, 630, 136, 0, 0, 0, 0, 671, 0, 0, 0, 630, 136, 0, 0, 0, 0, 671, 0, 0, 0};
  for (std::size_t i = 0; i < std::size(placed); ++i) {
    Viewpoint& block = standing.blocks[i];
    const double s = std::sqrt(0.5) * 256;
    block.x = eye.x + static_cast<int32_t>((placed[i].ahead + placed[i].right) * s);
    block.y = eye.y + static_cast<int32_t>((placed[i].ahead - placed[i].right) * s);
    block.z = get_terrain_elevation(block.x, block.y);
    get_transformation_matrix(static_cast<BinaryAngle>(placed[i].heading * 4294967296.0), 0, 0, block.matrix);
    construct_3d_object(placed[i].number, &standing.instances[i], &block, variables);
  }
}

inline void remove_standing_objects() {
  for (Object3dInstance& instance : standing.instances) destruct_3d_object(&instance);
  standing = {};
}

// Loads a theatre of the built tree (the current directory) with the palette.
inline void load_sample_theatre(const char* theatre) {
  static VisualInitialisation init;
  init = {3, "3DDATA\\", "", nullptr};
  std::snprintf(init.theatre_directory, sizeof init.theatre_directory, "%s\\", theatre);
  initialise_palette();
  initialise_3d_visual(&init);
}

// A 640 by 480 screen on `pixels` holding the 3D view, the configuration of
// the effects' scene (the game's scan radius, full object detail, a sun 40
// degrees up that casts shadows).
inline Screen* set_up_effects_frame(std::vector<uint8_t>& pixels) {
  pixels.assign(640 * 480, 0);
  Screen* screen = assign_screen(640, 480, 0, pixels.data());
  set_active_screen(screen);
  set_3d_viewport(0, 0, 640, 480);
  VisualConfig config = default_visual_config;
  config.scan_radius = 7;
  config.object_detail = OBJECT_DETAIL_TEXTURES | OBJECT_DETAIL_GOURAUD;
  config.light_heading = 0x30000000;
  config.light_pitch = -0x1c000000;
  set_3d_visual_configuration(config);
  return screen;
}

// The eye `feet` up and 1,500 feet south-west of the middle of the ground
// objects of the sector holding most, looking north-east and a little down.
inline Viewpoint look_at_busiest_sector(int32_t feet) {
  int32_t best = 0, best_count = -1;
  for (int32_t s = 0; s < GROUND_OBJECT_SECTORS; ++s) {
    const int32_t count = get_ground_object_count(static_sector_lists[s]);
    if (count > best_count) best = s, best_count = count;
  }
  int64_t x = 0, y = 0;
  const GroundObjectRecord* records = get_ground_object_records(static_sector_lists[best]);
  for (int32_t i = 0; i < best_count; ++i) x += records[i].x, y += records[i].y;
  Viewpoint eye{};
  eye.x = (best / 64 << 22) + static_cast<int32_t>(256 * x / std::max(best_count, 1)) - 1060 * 256;
  eye.y = (best % 64 << 22) + static_cast<int32_t>(256 * y / std::max(best_count, 1)) - 1060 * 256;
  eye.z = get_terrain_elevation(eye.x, eye.y) + feet * 256;
  get_transformation_matrix(static_cast<BinaryAngle>(0x20000000), static_cast<BinaryAngle>(-0x04000000), 0,
                            eye.matrix);
  return eye;
}

// The effects' scene ahead of the eye: `casting` shadow-casting tanks in
// the game's mobile-object map, a column of `puffs` smoke puffs and a
// ground explosion. The tanks' blocks live in `blocks`.
struct EffectsScene {
  std::vector<Viewpoint> blocks;
  std::vector<Object3dInstance> instances;
};
inline EffectsScene effects_scene;

inline Vector3 ahead_of(const Viewpoint& eye, double feet_ahead, double feet_right) {
  const auto& m = eye.matrix.m;  // rows: right, forward, up (1.31)
  const double f = 256.0 / 2147483648.0;
  Vector3 p{eye.x + static_cast<int32_t>((m[1][0] * feet_ahead + m[0][0] * feet_right) * f),
            eye.y + static_cast<int32_t>((m[1][1] * feet_ahead + m[0][1] * feet_right) * f), 0};
  p.z = get_terrain_elevation(p.x, p.y);
  return p;
}

// `casting` tanks in rows of ten from 500 feet ahead, in the mobile-object
// map, where they cast shadows.
inline void place_casting_tanks(const Viewpoint& eye, int casting) {
  initialise_mobile_object_map();
  effects_scene.blocks.assign(casting, Viewpoint{});
  effects_scene.instances.assign(casting, Object3dInstance{});
  for (int i = 0; i < casting; ++i) {
    const Vector3 p = ahead_of(eye, 500 + 60 * (i / 10), -250 + 50 * (i % 10));
    Viewpoint& block = effects_scene.blocks[i];
    block.x = p.x, block.y = p.y, block.z = p.z;
    get_transformation_matrix(static_cast<BinaryAngle>(0x10000000u * i), 0, 0, block.matrix);
    construct_3d_object(700, &effects_scene.instances[i], &block, nullptr);
    place_mobile_object(&effects_scene.instances[i]);
  }
}

// A column of `puffs` smoke puffs 800 feet ahead, leaning with the wind, its
// puffs older and wider as they rise.
inline void place_smoke_column(const Viewpoint& eye, int puffs) {
  for (int i = 0; i < puffs; ++i) {
    const int rise = i * 200 / std::max(puffs, 1);
    Vector3 p = ahead_of(eye, 800 + (i % 9) + rise / 2, 150 + rise + 3 * (i % 5));
    p.z += 256 * (8 + rise);
    create_single_smoke(p, 2500 + 20 * (i % 25), 400);
    smoke_buffer[(next_smoke + SMOKE_RING_SIZE - 1) % SMOKE_RING_SIZE].age = 2 * rise;
  }
}

inline void place_effects_scene(const Viewpoint& eye, int casting, int puffs) {
  place_casting_tanks(eye, casting);
  place_smoke_column(eye, puffs);
  create_ground_explosion(ahead_of(eye, 650, -120), 16000);
  visual_delta_time = 0x7fffffff / 10;
  for (int step = 0; step < 6; ++step) update_explosions();
}

inline void remove_effects_scene() {
  initialise_mobile_object_map();
  for (Object3dInstance& instance : effects_scene.instances) destruct_3d_object(&instance);
  effects_scene = {};
}

// The theatre a fresh program flies in (DEFAULT_MAP's).
inline constexpr const char* DEFAULT_THEATRE = "afghan.wz";
static_assert(DEFAULT_MAP == MAP_AFGHAN);

inline Vector3 ground_object_position(int32_t sector, const GroundObjectRecord& record) {
  return {(sector / 64 << 22) + 256 * record.x, (sector % 64 << 22) + 256 * record.y, 0};
}

// Calls `visit(position, record)` for each ground object of the theatre in
// memory, in sector order, until it returns true.
template <typename Visit>
void for_each_ground_object(Visit&& visit) {
  for (int32_t s = 0; s < GROUND_OBJECT_SECTORS; ++s) {
    const GroundObjectRecord* records = get_ground_object_records(static_sector_lists[s]);
    for (int32_t i = 0; i < get_ground_object_count(static_sector_lists[s]); ++i)
      if (visit(ground_object_position(s, records[i]), records[i])) return;
  }
}

// The sample theatres' helicopter pad.
inline constexpr uint16_t PAD_OBJECT = 125;

// The theatre's first helicopter pad in sector order and the way it faces;
// false when it has none.
inline bool find_first_pad(Vector3& at, BinaryAngle* heading = nullptr) {
  bool found = false;
  for_each_ground_object([&](const Vector3& p, const GroundObjectRecord& record) {
    if (record.object_number != PAD_OBJECT) return false;
    at = p;
    if (heading) *heading = static_cast<BinaryAngle>(record.heading) << 16;
    return found = true;
  });
  return found;
}

// The eye `feet` above the ground 300 feet short of the theatre's first
// helicopter pad (in sector order), looking across the airfield at the
// middle of its buildings within 3,000 feet of the pad, a little down; and
// that heading.
inline Viewpoint look_across_first_airfield(int32_t feet, BinaryAngle* heading = nullptr) {
  constexpr int32_t NEAR = 3000 * 256;
  const auto is_tree = [](uint16_t n) { return n == 387 || n == 441 || n == 442; };
  Vector3 pad{};
  if (!find_first_pad(pad)) std::abort();
  int64_t x = 0, y = 0, n = 0;
  for_each_ground_object([&](const Vector3& p, const GroundObjectRecord& record) {
    const uint16_t number = record.object_number;
    if (number != PAD_OBJECT && !is_tree(number) && std::abs(p.x - pad.x) < NEAR && std::abs(p.y - pad.y) < NEAR)
      x += p.x, y += p.y, ++n;
    return false;
  });
  if (n == 0) std::abort();
  const double dx = static_cast<double>(x / n - pad.x), dy = static_cast<double>(y / n - pad.y);
  const double across = std::atan2(dx, dy), length = std::hypot(dx, dy);
  Viewpoint eye{};
  eye.x = pad.x - static_cast<int32_t>(300 * 256 * dx / length);
  eye.y = pad.y - static_cast<int32_t>(300 * 256 * dy / length);
  eye.z = get_terrain_elevation(eye.x, eye.y) + feet * 256;
  const auto turn = static_cast<BinaryAngle>(static_cast<int64_t>(across / (2 * M_PI) * 4294967296.0));
  get_transformation_matrix(turn, static_cast<BinaryAngle>(-0x02000000), 0, eye.matrix);
  if (heading) *heading = turn;
  return eye;
}

// The flight's standard frame, as the game draws it: the default theatre,
// the game's own visual configuration, the eye 150 feet up by the first
// airfield's pads looking across it, five tanks casting shadows and a
// column of 100 smoke puffs.
inline constexpr int FLIGHT_FRAME_TANKS = 5;
inline constexpr int FLIGHT_FRAME_PUFFS = 100;
inline constexpr int32_t FLIGHT_FRAME_FEET = 150;
struct FlightFrame {
  Screen* screen;  // on the caller's pixels, destroyed by the caller
  Viewpoint eye;
};
inline FlightFrame set_up_flight_frame(std::vector<uint8_t>& pixels) {
  load_sample_theatre(DEFAULT_THEATRE);
  pixels.assign(640 * 480, 0);
  FlightFrame frame{assign_screen(640, 480, 0, pixels.data()), look_across_first_airfield(FLIGHT_FRAME_FEET)};
  set_active_screen(frame.screen);
  set_3d_viewport(0, 0, 640, 480);
  set_3d_visual_configuration(game_visual_config);
  place_casting_tanks(frame.eye, FLIGHT_FRAME_TANKS);
  place_smoke_column(frame.eye, FLIGHT_FRAME_PUFFS);
  return frame;
}

// What the last frame queued: ground and mobile objects before the eye,
// shadows and smoke puffs.
struct QueuedEntries {
  int objects = 0, shadows = 0, puffs = 0;
};
inline QueuedEntries count_queued_entries() {
  QueuedEntries queued;
  for (int32_t i = 0; i < num_buffered_objects; ++i) {
    const ObjectBufferEntry& e = object_buffer[i];
    if (e.range < 0) continue;
    queued.objects += e.type == OBJECT_BUFFER_GROUND_OBJECT || e.type == OBJECT_BUFFER_MOBILE_OBJECT;
    queued.shadows += e.type == OBJECT_BUFFER_MOBILE_OBJECT_SHADOW;
    queued.puffs += e.type == OBJECT_BUFFER_SMOKE_PUFF;
  }
  return queued;
}

}  // namespace vrel::test
