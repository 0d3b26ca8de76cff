// The standard scene of the whole engine: a few objects of the sample
// library standing on the ground ahead of the eye, for tests and benchmarks.
#pragma once
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "library/3dvisual/object_buffer.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/matrix.h"
#include "library/maths/vectors.h"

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
  const int32_t variables[] = {623, 136, 630, 624, 136, 630, 0, 0};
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

// FNV-1a of a frame's pixels.
inline uint32_t frame_checksum(const std::vector<uint8_t>& pixels) {
  uint32_t h = 2166136261u;
  for (uint8_t p : pixels) h = (h ^ p) * 16777619u;
  return h;
}

inline void remove_standing_objects() {
  for (Object3dInstance& instance : standing.instances) destruct_3d_object(&instance);
  standing = {};
}

}  // namespace vrel::test
