// The frame conversion, on every path the processor has, against a plain
// per-pixel look-up: every width up to 70 (the gathers' whole groups and
// every tail), rows with pitch, and nothing written past the frame.
#include "library/os/palette_convert.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "library/os/cpu_features.h"

namespace vrel {
namespace {

TEST(PaletteConvert, LookupPacksOpaqueRgb) {
  uint8_t rgb[768] = {};
  rgb[3 * 7] = 0x12;
  rgb[3 * 7 + 1] = 0x34;
  rgb[3 * 7 + 2] = 0x56;
  uint32_t lookup[256];
  build_palette_lookup(rgb, lookup);
  EXPECT_EQ(lookup[7], 0xFF123456u);
  EXPECT_EQ(lookup[0], 0xFF000000u);
}

TEST(PaletteConvert, EveryPathMatchesThePlainLookup) {
  std::mt19937 random(11);
  uint32_t lookup[256];
  for (uint32_t& entry : lookup) entry = static_cast<uint32_t>(random());
  for (VectorLevel level :
       {VectorLevel::portable, VectorLevel::avx2, VectorLevel::avx2_gather}) {
    set_vector_level(level);
    for (int32_t width = 1; width <= 70; ++width) {
      const int32_t height = 3, pitch = width + static_cast<int32_t>(random() % 9);
      std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * height);
      for (uint8_t& p : pixels) p = static_cast<uint8_t>(random());
      constexpr uint32_t GUARD = 0xDEADBEEF;
      std::vector<uint32_t> argb(static_cast<size_t>(width) * height + 8, GUARD);
      convert_palette_frame(pixels.data(), width, height, pitch, lookup, argb.data());
      for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
          ASSERT_EQ(argb[y * width + x], lookup[pixels[y * pitch + x]])
              << "level " << static_cast<int>(level) << " width " << width << " at " << x;
        }
      }
      for (size_t i = static_cast<size_t>(width) * height; i < argb.size(); ++i) {
        ASSERT_EQ(argb[i], GUARD);
      }
    }
  }
  set_vector_level(best_vector_level());
}

}  // namespace
}  // namespace vrel
