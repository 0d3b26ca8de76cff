// Internal to the polygon and texture fills: the pieces their AVX2 spans
// share. Only for code compiled for AVX2 and called after vector_level()
// said so.
#pragma once
#if defined(__x86_64__)
#include <immintrin.h>

#include <cstdint>

#include "library/graphics/palette.h"
#include "library/os/cpu_features.h"

VREL_BEGIN_AVX2

namespace vrel::polygon_simd {

// Value, value + step, .. value + 7 steps.
inline __m256i eight_steps(uint32_t value, uint32_t step) {
  const __m256i lane = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  return _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(value)),
                          _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(step)), lane));
}

// The shuffle that takes byte b of every four.
inline __m256i picking(int b) {
  const char c0 = static_cast<char>(b), c1 = static_cast<char>(b + 4),
             c2 = static_cast<char>(b + 8), c3 = static_cast<char>(b + 12);
  return _mm256_setr_epi8(c0, c1, c2, c3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, c0, c1,
                          c2, c3, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1);
}

// The picked bytes of eight words as eight bytes, in pixel order.
inline __m128i pack(__m256i words, __m256i pick) {
  const __m256i halves = _mm256_setr_epi32(0, 4, 1, 1, 1, 1, 1, 1);
  return _mm256_castsi256_si128(
      _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, pick), halves));
}

// Eight shades at once: for each lane the byte at `row` (a multiple of 256)
// plus bits 23..30 of its intensity, read as the aligned four bytes of the
// row that hold it, so no read leaves the row.
inline __m128i shades_of(__m256i row, __m256i intensity) {
  const __m256i column =
      _mm256_and_si256(_mm256_srli_epi32(intensity, 23), _mm256_set1_epi32(0xFC));
  const __m256i shift = _mm256_and_si256(_mm256_srli_epi32(intensity, 20), _mm256_set1_epi32(0x18));
  const __m256i words = _mm256_i32gather_epi32(
      reinterpret_cast<const int*>(&colour_intensity[0][0]), _mm256_add_epi32(row, column), 1);
  return pack(_mm256_srlv_epi32(words, shift), picking(0));
}

}  // namespace vrel::polygon_simd

VREL_END_AVX2
#endif
