// Fixed-point types of the simulation: binary angles, integer vectors and
// 1.31 orientation matrices, with the one rounding rule every product uses.
#pragma once
#include <cstdint>

namespace vrel {

// 2^32 is a full turn, 0x40000000 a quarter; headings run from +y toward +x.
using BinaryAngle = std::uint32_t;

inline constexpr BinaryAngle ANGLE_QUARTER = 0x40000000u;
inline constexpr BinaryAngle ANGLE_HALF = 0x80000000u;
inline constexpr BinaryAngle ANGLE_THREE_QUARTERS = 0xC0000000u;
// About one degree.
inline constexpr BinaryAngle ANGLE_DEGREE = 11930465u;

// 1.0 in 1.31 fixed point.
inline constexpr std::int32_t FIXED_ONE = 0x7FFFFFFF;

// World units, or 1.31 fractions for unit vectors.
struct Vector3 {
  std::int32_t x, y, z;
  friend constexpr bool operator==(const Vector3&, const Vector3&) = default;
};

// 1.31 values row by row; orientation rows are right, forward, up.
struct Matrix3 {
  std::int32_t m[3][3];
  friend constexpr bool operator==(const Matrix3&, const Matrix3&) = default;
};

// Brings a 64-bit product (or a sum of products) of 1.31 values back to 32
// bits, rounding to nearest with halves upward: (sum >> 31) + bit 30. Results
// outside 32 bits keep their low 32 bits.
constexpr std::int32_t round_fixed_product(std::int64_t sum) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(sum >> 31) +
                                   static_cast<std::uint32_t>((sum >> 30) & 1));
}

// a x b with b (or a) in 1.31, rounded as above. Never overflows before the
// rounding; only a result of 2^31 or more in magnitude wraps.
constexpr std::int32_t multiply_fixed(std::int32_t a, std::int32_t b) {
  return round_fixed_product(static_cast<std::int64_t>(a) * b);
}

// Sum of three products formed in 64 bits and rounded once. A sum beyond
// +-2^63 (only possible with several -2^31 factors) wraps like the machine's
// 64-bit add.
constexpr std::int32_t dot_fixed(std::int32_t a0, std::int32_t b0, std::int32_t a1,
                                 std::int32_t b1, std::int32_t a2, std::int32_t b2) {
  const std::uint64_t sum = static_cast<std::uint64_t>(static_cast<std::int64_t>(a0) * b0) +
                            static_cast<std::uint64_t>(static_cast<std::int64_t>(a1) * b1) +
                            static_cast<std::uint64_t>(static_cast<std::int64_t>(a2) * b2);
  return round_fixed_product(static_cast<std::int64_t>(sum));
}

// 32-bit wrapping add and subtract (the machine's, without C++'s overflow UB).
constexpr std::int32_t add_wrapping(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
constexpr std::int32_t subtract_wrapping(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}

// |v| without overflow: 2^31 for INT32_MIN.
constexpr std::uint32_t get_magnitude(std::int32_t v) {
  return v < 0 ? 0u - static_cast<std::uint32_t>(v) : static_cast<std::uint32_t>(v);
}

}  // namespace vrel
