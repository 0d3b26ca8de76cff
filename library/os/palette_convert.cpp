/*
 * Turns rows of palette indices into 32-bit colours by table look-up. The table is filled once
 * from the palette's triples, then passed to the conversion, which only reads it. At run time the
 * conversion picks an AVX2 gather loop when the processor has it, otherwise a scalar row loop,
 * which also finishes the row ends of the gather loop.
 */
#include "library/os/palette_convert.h"

#include "library/os/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vrel {

void build_palette_lookup(const uint8_t* rgb768, uint32_t* lookup) {
  for (int i = 0; i < 256; ++i) {
    const uint8_t* rgb = rgb768 + i * 3;
    // A triple of 255, 128, 0 becomes 0xFFFF8000, with the top byte fixed at 255.
    lookup[i] = 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
  }
}

namespace {

void convert_row(const uint8_t* row, int32_t width, const uint32_t* lookup, uint32_t* argb) {
  int32_t x = 0;
  for (; x + 4 <= width; x += 4) {
    const uint32_t a = lookup[row[x]], b = lookup[row[x + 1]];
    const uint32_t c = lookup[row[x + 2]], d = lookup[row[x + 3]];
    argb[x] = a;
    argb[x + 1] = b;
    argb[x + 2] = c;
    argb[x + 3] = d;
  }
  for (; x < width; ++x) argb[x] = lookup[row[x]];
}

#if defined(__x86_64__)
VREL_BEGIN_AVX2
// Eight pixels a gather: one table look-up instruction for eight colours.
void convert_frame_avx2(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                        const uint32_t* lookup, uint32_t* argb) {
  const int* table = reinterpret_cast<const int*>(lookup);
  // Loads just eight index bytes and widens them to 32 bits; the scale of 4 is the size of a table
  // entry.
  auto eight = [table](const uint8_t* from, uint32_t* to) {
    const __m256i index =
        _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(from)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), _mm256_i32gather_epi32(table, index, 4));
  };
  const uint8_t* row = pixels;
  for (int32_t y = 0; y < height; ++y, row += pitch, argb += width) {
    int32_t x = 0;
    // A width of 45 takes one block of 32, one of 8, and leaves 5 pixels to convert_row.
    for (; x + 32 <= width; x += 32) {
      eight(row + x, argb + x);
      eight(row + x + 8, argb + x + 8);
      eight(row + x + 16, argb + x + 16);
      eight(row + x + 24, argb + x + 24);
    }
    for (; x + 8 <= width; x += 8) eight(row + x, argb + x);
    if (x < width) convert_row(row + x, width - x, lookup, argb + x);
  }
}
VREL_END_AVX2
#endif

}  // namespace

void convert_palette_frame(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                           const uint32_t* lookup, uint32_t* argb) {
#if defined(__x86_64__)
  if (vector_level() == VectorLevel::avx2_gather) {
    convert_frame_avx2(pixels, width, height, pitch, lookup, argb);
    return;
  }
#endif
  for (int32_t y = 0; y < height; ++y) {
    // Widened before multiplying, so a large frame's offset cannot overflow 32 bits.
    convert_row(pixels + static_cast<int64_t>(y) * pitch, width, lookup,
                argb + static_cast<int64_t>(y) * width);
  }
}

}  // namespace vrel
