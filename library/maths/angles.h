// Directions as binary angles.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

// Direction of (x, y) measured from +y toward +x: (0, 0) gives 0, exact axes
// and diagonals are exact, anything else comes from the arctangent table
// (within 1/8192 of a quarter turn). Defined for every input, -2^31 included;
// never divides by zero.
BinaryAngle iarctan360f(std::int32_t x, std::int32_t y);

// Heading and elevation of `a` minus those of `b`, as signed differences
// (wrapped to +-half a turn). Components are shifted right by 16 first
// (arithmetic: a small positive component counts as 0, a small negative one
// as -1), so the approximate horizontal range cannot overflow.
void calculate_angles_between_3d_vectors(const Vector3& a, const Vector3& b,
                                         std::int32_t& heading_difference,
                                         std::int32_t& pitch_difference);

}  // namespace vrel
