/*
 * Samples the ground beneath a line between two points, in short steps near its start and long
 * ones after, and answers at the first sample found under the ground.
 */
#include "library/3dvisual/line_of_sight.h"

#include <algorithm>

#include "library/3dvisual/terrain.h"

namespace vrel {

namespace {

LosElevation los_elevation = get_terrain_elevation;

int32_t to_world(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool blocked(const int64_t p[3]) { return los_elevation(to_world(p[0]), to_world(p[1])) > p[2]; }

}  // namespace

void set_los_elevation_hook(LosElevation hook) { los_elevation = hook ? hook : get_terrain_elevation; }

int32_t terrain_weighted_los_clear(const Vector3& from, const Vector3& to, int32_t shift) {
  if (max_terrain_elevation < from.z && max_terrain_elevation < to.z) return 1;
  const int s = shift & 31;
  const int64_t n = int64_t{1} << s;
  // Differences in 64 bits: the ends may lie a whole theatre apart.
  const int64_t coarse[3] = {(int64_t{to.x} - from.x) >> s, (int64_t{to.y} - from.y) >> s,
                             (int64_t{to.z} - from.z) >> s};
  const int64_t fine[3] = {coarse[0] >> s, coarse[1] >> s, coarse[2] >> s};
  int64_t p[3] = {from.x, from.y, from.z};
  for (int64_t k = 0; k < n; ++k) {
    if (blocked(p)) return 0;
    for (int a = 0; a < 3; ++a) p[a] += fine[a];
  }
  // p carries on from the fine steps: with s = 2, four steps of a sixteenth reach a quarter of the
  // line, and the three coarse tests fall at one, two and three quarters.
  for (int64_t k = 0; k + 1 < n; ++k) {
    if (blocked(p)) return 0;
    for (int a = 0; a < 3; ++a) p[a] += coarse[a];
  }
  return 1;
}

}  // namespace vrel
