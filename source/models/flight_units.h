// Units and literals of the flight models. The models' results are pinned
// to these exact literals (not M_PI): change one and every trajectory moves.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

inline constexpr double MODEL_PI = 3.14159265359;
inline constexpr double MODEL_TWO_PI = 6.28318530718;
inline constexpr double MODEL_HALF_PI = 1.570796326795;
inline constexpr double MODEL_THREE_HALVES_PI = 4.712388980385;
inline constexpr double MODEL_QUARTER_PI = 0.7853981633975;
// 2^-32: a binary angle's fraction of a turn.
inline constexpr double BINARY_ANGLE_FRACTION = 2.328306437080797e-10;
// 2^-31: a 1.31 value as a fraction.
inline constexpr double FIXED_FRACTION = 4.656612875245797e-10;
// 1.0 in 1.31, as the models write matrix elements.
inline constexpr double FIXED_SCALE = 2147483647.0;

// World units: 1/256 foot.
inline constexpr double UNITS_PER_METRE = 840.0;
inline constexpr double METRES_PER_UNIT = 0.0011904761904761904;
inline constexpr double UNITS_PER_KNOT = 432.0;  // per second
inline constexpr int32_t MODEL_OBJECT_Z_OFFSET = 1472;  // the 3D object sits this high
inline constexpr int32_t MODEL_WHEEL_HEIGHT = 512;
inline constexpr int32_t THEATRE_EXTENT = 268435455;  // 2^28 - 1

// Clock ticks of 1/200 s.
inline constexpr int32_t TICKS_PER_SECOND = 200;

// Radians of a binary angle: 0..2^32 to 0..2 pi.
inline double binary_angle_to_radians(BinaryAngle angle) {
  return static_cast<double>(angle) * MODEL_TWO_PI * BINARY_ANGLE_FRACTION;
}
// The same for a signed published angle (-pi..pi).
inline double signed_angle_to_radians(int32_t angle) {
  return static_cast<double>(angle) * MODEL_TWO_PI * BINARY_ANGLE_FRACTION;
}

}  // namespace vrel
