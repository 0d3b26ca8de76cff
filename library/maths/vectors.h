// Vector lengths, square roots and segment queries.
//
// Overflow contract: magnitudes are taken without overflow (|-2^31| = 2^31);
// lengths that do not fit 31 bits saturate at 0x7FFFFFFF; component-wise
// differences wrap as 32-bit integers. Nothing here divides by zero.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

// Largest length returned; a longer vector saturates to it.
inline constexpr std::int32_t RANGE_LIMIT = 0x7FFFFFFF;
// The answer of the segment queries when the foot of the perpendicular lies
// outside the segment.
inline constexpr std::int32_t OUTSIDE_SEGMENT = 0x7FFFFFFF;

// sqrt(dx^2 + dy^2 + dz^2), truncated (exact: the floor of the true root);
// saturates at 0x7FFFFFFF.
std::int32_t get_3d_range(std::int32_t dx, std::int32_t dy, std::int32_t dz);
inline std::int32_t get_3d_range(const Vector3& v) { return get_3d_range(v.x, v.y, v.z); }
// (4 x larger magnitude + smaller magnitude) >> 2; saturates at 0x7FFFFFFF.
std::int32_t get_approx_2d_range(std::int32_t dx, std::int32_t dy);
// Largest magnitude + min(|dx|, |dy|) / 4 + min(max(|dx|, |dy|), |dz|) / 4
// (each quarter truncated); saturates at 0x7FFFFFFF.
std::int32_t get_approx_3d_range(std::int32_t dx, std::int32_t dy, std::int32_t dz);

// Floor of the square root of the unsigned 64-bit value high:low (0 for 0;
// 2^64 - 1 gives 0xFFFFFFFF).
std::uint32_t isqrt64(std::uint32_t low, std::uint32_t high);
std::uint32_t isqrt64(std::uint64_t value);

// Scales v in place to 1.31 unit length and returns n = its length + 1
// (measured after halving v once when a component's magnitude exceeds
// 0x3FFFFFFF). Each component becomes (component x 2^31) / n, truncated; a
// zero vector stays zero and returns 1.
std::int32_t get_3d_normalised_unit_vector(Vector3& v);

// Distance of `point` from the segment first..second, or OUTSIDE_SEGMENT when
// the foot of the perpendicular lies before `first` or beyond `second`.
std::int32_t get_3d_perpendicular_distance_of_point_from_line(const Vector3& first,
                                                              const Vector3& second,
                                                              const Vector3& point);
// The same distance; `out` is the foot of the perpendicular, or `second` when
// the foot lies outside the segment (or the segment has no length). A foot at
// `first` gives `first`.
std::int32_t get_closest_approach_point(const Vector3& first, const Vector3& second,
                                        const Vector3& point, Vector3& out);

// out = a - b per component (wrapping).
void sub_vectors(const Vector3& a, const Vector3& b, Vector3& out);

}  // namespace vrel
