#include "library/maths/vectors.h"

#include <algorithm>
#include <cmath>

#include "library/maths/trig_tables.h"

namespace vrel {

namespace {

// The floor of the square root, exactly: the double estimate is within one
// of it (its relative error is below 2^-52), and one integer check each way
// settles the last step. This equals the truncated extended-precision root
// for every 64-bit value, since no root below 2^32 lies within half an
// extended ulp under an integer.
std::uint32_t get_floor_sqrt(std::uint64_t value) {
  // Halved to convert as a signed value (one instruction); the lost bit is
  // far inside the estimate's error.
  const double estimate = std::sqrt(static_cast<double>(static_cast<std::int64_t>(value >> 1)) * 2);
  std::uint64_t r = static_cast<std::uint64_t>(static_cast<std::int64_t>(estimate));
  r = std::min<std::uint64_t>(r, 0xFFFFFFFFu);
  r -= r * r > value;
  r += r < 0xFFFFFFFFu && (r + 1) * (r + 1) <= value;
  return static_cast<std::uint32_t>(r);
}

std::int32_t saturate_range(std::uint64_t range) {
  return static_cast<std::int32_t>(std::min<std::uint64_t>(range, RANGE_LIMIT));
}

// The 1.31 cosine between two normalised vectors, rounded once. Both are a
// little shorter than 1.0, yet nearly parallel long ones can round up to
// 2^31, which would wrap to -1.0 and put a point on the segment outside it:
// that is 1.0. (The sum stays below 2^62 in magnitude: no overflow.)
std::int32_t get_unit_cosine(const Vector3& u, const Vector3& w) {
  const std::int64_t sum = static_cast<std::int64_t>(u.x) * w.x +
                           static_cast<std::int64_t>(u.y) * w.y +
                           static_cast<std::int64_t>(u.z) * w.z;
  const std::int64_t rounded = (sum >> 31) + ((sum >> 30) & 1);
  return static_cast<std::int32_t>(std::min<std::int64_t>(rounded, FIXED_ONE));
}

}  // namespace

std::int32_t get_3d_range(std::int32_t dx, std::int32_t dy, std::int32_t dz) {
  const std::uint64_t ax = get_magnitude(dx), ay = get_magnitude(dy), az = get_magnitude(dz);
  // At most 3 x 2^62: no overflow.
  return saturate_range(get_floor_sqrt(ax * ax + ay * ay + az * az));
}

std::int32_t get_approx_2d_range(std::int32_t dx, std::int32_t dy) {
  const std::uint64_t ax = get_magnitude(dx), ay = get_magnitude(dy);
  return saturate_range((4 * std::max(ax, ay) + std::min(ax, ay)) >> 2);
}

std::int32_t get_approx_3d_range(std::int32_t dx, std::int32_t dy, std::int32_t dz) {
  const std::uint64_t ax = get_magnitude(dx), ay = get_magnitude(dy), az = get_magnitude(dz);
  const std::uint64_t horizontal = std::max(ax, ay);
  return saturate_range(std::max(horizontal, az) + (std::min(ax, ay) >> 2) +
                        (std::min(horizontal, az) >> 2));
}

std::uint32_t isqrt64(std::uint32_t low, std::uint32_t high) {
  return get_floor_sqrt(static_cast<std::uint64_t>(high) << 32 | low);
}

std::uint32_t isqrt64(std::uint64_t value) { return get_floor_sqrt(value); }

std::int32_t get_3d_normalised_unit_vector(Vector3& v) {
  constexpr std::uint32_t largest_unhalved = 0x3FFFFFFF;
  if (get_magnitude(v.x) > largest_unhalved || get_magnitude(v.y) > largest_unhalved ||
      get_magnitude(v.z) > largest_unhalved) {
    v.x /= 2;
    v.y /= 2;
    v.z /= 2;
  }
  // Below sqrt(3) x 2^30 + 1 after the halving: no saturation, and n >= 1.
  const std::int32_t n = get_3d_range(v) + 1;
  const auto scale = [n](std::int32_t c) -> std::int32_t {
    if (get_magnitude(c) >= static_cast<std::uint32_t>(n)) return c < 0 ? -0x7FFFFFFF : 0x7FFFFFFF;
    return static_cast<std::int32_t>(static_cast<std::int64_t>(c) * (std::int64_t{1} << 31) / n);
  };
  v.x = scale(v.x);
  v.y = scale(v.y);
  v.z = scale(v.z);
  return n;
}

std::int32_t get_3d_perpendicular_distance_of_point_from_line(const Vector3& first,
                                                              const Vector3& second,
                                                              const Vector3& point) {
  Vector3 along, to_point;
  sub_vectors(second, first, along);
  sub_vectors(point, first, to_point);
  const std::int32_t along_n = get_3d_normalised_unit_vector(along);
  const std::int32_t to_point_n = get_3d_normalised_unit_vector(to_point);
  const std::int32_t cosine = get_unit_cosine(along, to_point);
  if (cosine < 0 || along_n < multiply_fixed(to_point_n, cosine)) return OUTSIDE_SEGMENT;
  const auto theta = static_cast<BinaryAngle>(arccos_table[get_fraction_table_index(cosine)]);
  return multiply_fixed(to_point_n, get_sine(theta));
}

std::int32_t get_closest_approach_point(const Vector3& first, const Vector3& second,
                                        const Vector3& point, Vector3& out) {
  const Vector3 a_end = first, b_end = second;
  const std::int32_t d = get_3d_perpendicular_distance_of_point_from_line(a_end, b_end, point);
  if (d == OUTSIDE_SEGMENT) {
    out = b_end;
    return d;
  }
  Vector3 v;
  sub_vectors(a_end, b_end, v);
  const std::int32_t length = get_3d_range(v);
  sub_vectors(a_end, point, v);
  const std::int64_t hypotenuse = get_3d_range(v);
  // Table rounding can make the distance exceed the hypotenuse when the foot
  // is at the first end; the foot is then the first end, not the far one.
  const std::int64_t square = std::max<std::int64_t>(
      hypotenuse * hypotenuse - static_cast<std::int64_t>(d) * d, 0);
  const std::uint32_t from_first = isqrt64(static_cast<std::uint64_t>(square));
  if (length == 0 || from_first >= static_cast<std::uint32_t>(length)) {
    out = b_end;
    return d;
  }
  const auto t = static_cast<std::int32_t>((static_cast<std::int64_t>(from_first) << 31) / length);
  sub_vectors(b_end, a_end, v);
  out = {add_wrapping(a_end.x, multiply_fixed(v.x, t)), add_wrapping(a_end.y, multiply_fixed(v.y, t)),
         add_wrapping(a_end.z, multiply_fixed(v.z, t))};
  return d;
}

void sub_vectors(const Vector3& a, const Vector3& b, Vector3& out) {
  out = {subtract_wrapping(a.x, b.x), subtract_wrapping(a.y, b.y), subtract_wrapping(a.z, b.z)};
}

}  // namespace vrel
