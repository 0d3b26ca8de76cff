#include "library/os/palette_convert.h"

namespace vrel {

void build_palette_lookup(const uint8_t* rgb768, uint32_t* lookup) {
  for (int i = 0; i < 256; ++i) {
    const uint8_t* rgb = rgb768 + i * 3;
    lookup[i] = 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
  }
}

void convert_palette_frame(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                           const uint32_t* lookup, uint32_t* argb) {
  const uint8_t* row = pixels;
  for (int32_t y = 0; y < height; ++y, row += pitch, argb += width) {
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
}

}  // namespace vrel
