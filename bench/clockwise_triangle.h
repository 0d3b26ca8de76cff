// Benchmark scenes: three vertices made a clockwise triangle, as the fills
// expect them.
#pragma once
#include <cstdint>
#include <utility>

#include "library/graphics/polygon.h"

namespace vrel::bench {

// Positive area is clockwise with rows growing downward; the vertices are
// linked in that order.
inline void link_clockwise(PolygonVertex* v) {
  const int64_t area = int64_t{v[1].screen_x - v[0].screen_x} * (v[2].screen_y - v[0].screen_y) -
                       int64_t{v[1].screen_y - v[0].screen_y} * (v[2].screen_x - v[0].screen_x);
  if (area < 0) std::swap(v[1], v[2]);
  v[0].next = &v[1];
  v[1].next = &v[2];
  v[2].next = nullptr;
}

}  // namespace vrel::bench
