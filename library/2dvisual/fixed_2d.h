// Integer steps shared by the 2D line and polygon clippers and the scales,
// free of overflow for any 32-bit input.
#pragma once
#include <cstdint>
#include <limits>

namespace vrel {

// num / den truncated toward zero, saturated to +-(2^31 - 1) where the
// quotient does not fit (a zero divisor saturates by the dividend's sign).
inline int32_t divide_saturating(__int128 num, int64_t den) {
  constexpr int32_t limit = std::numeric_limits<int32_t>::max();
  if (den == 0) return num > 0 ? limit : num < 0 ? -limit : 0;
  const __int128 q = num / den;
  if (q > limit) return limit;
  if (q < -limit) return -limit;
  return static_cast<int32_t>(q);
}

// from + ((to - from) x t) / d, the quotient truncated toward zero: the point
// a fraction t / d of the way from `from` to `to`. The product is formed in
// 64 bits, or 128 where 64 would overflow; a result beyond 32 bits (only for
// t / d outside 0..1) keeps its low 32 bits.
inline int32_t step_toward(int32_t from, int32_t to, int64_t t, int64_t d) {
  const int64_t span = int64_t{to} - from;
  int64_t product;
  int64_t q;
  if (!__builtin_mul_overflow(span, t, &product)) {
    q = product / d;
  } else {
    q = static_cast<int64_t>(static_cast<__int128>(span) * t / d);
  }
  return static_cast<int32_t>(static_cast<uint64_t>(from) + static_cast<uint64_t>(q));
}

}  // namespace vrel
