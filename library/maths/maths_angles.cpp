/*
 * Turns integer components into binary angles. iarctan360f folds a direction into one octant,
 * looks up a single ratio and unfolds it by quadrant. The vector comparison takes a heading from x
 * and y, then an elevation from z and the horizontal range. The arctangent table must be filled
 * first.
 */
#include "library/maths/angles.h"

#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"

namespace vrel {

BinaryAngle iarctan360f(std::int32_t x, std::int32_t y) {
  if (x == 0) return y >= 0 ? 0 : ANGLE_HALF;
  if (y == 0) return x > 0 ? ANGLE_QUARTER : ANGLE_THREE_QUARTERS;
  const std::uint32_t ax = get_magnitude(x);
  const std::uint32_t ay = get_magnitude(y);
  if (ax == ay) {
    if (x > 0) return y > 0 ? 0x20000000u : 0x60000000u;
    return y < 0 ? 0xA0000000u : 0xE0000000u;
  }
  // One octant: the smaller magnitude over the larger, in 1.31 (below 2^31,
  // as the magnitudes differ), looked up at its top 12 bits rounded.
  const bool nearer_y_axis = ax < ay;
  const std::uint64_t smaller = nearer_y_axis ? ax : ay;
  const std::uint64_t larger = nearer_y_axis ? ay : ax;
  const std::uint64_t q = (smaller << 31) / larger;
  // q stays below 2^31, so the index runs from 0 to 4096 inclusive: x = 1, y = 2 gives q = 2^30
  // and index 2048.
  const auto t = static_cast<BinaryAngle>(arctan_table[(q >> 19) + ((q >> 18) & 1)]);
  if (x > 0) {
    if (y > 0) return nearer_y_axis ? t : ANGLE_QUARTER - t;
    return nearer_y_axis ? ANGLE_HALF - t : ANGLE_QUARTER + t;
  }
  if (y > 0) return nearer_y_axis ? 0u - t : t - ANGLE_QUARTER;
  return nearer_y_axis ? ANGLE_HALF + t : ANGLE_THREE_QUARTERS - t;
}

namespace {

struct Direction {
  BinaryAngle heading, elevation;
};

Direction get_direction(const Vector3& v) {
  const std::int32_t x = v.x >> 16, y = v.y >> 16, z = v.z >> 16;
  return {iarctan360f(x, y), iarctan360f(z, get_approx_2d_range(x, y))};
}

}  // namespace

void calculate_angles_between_3d_vectors(const Vector3& a, const Vector3& b,
                                         std::int32_t& heading_difference,
                                         std::int32_t& pitch_difference) {
  const Direction da = get_direction(a);
  const Direction db = get_direction(b);
  // Unsigned subtraction wraps, so headings 0x10000000 and 0xF0000000 differ by 0x20000000, the
  // short way across zero.
  heading_difference = static_cast<std::int32_t>(da.heading - db.heading);
  pitch_difference = static_cast<std::int32_t>(da.elevation - db.elevation);
}

}  // namespace vrel
