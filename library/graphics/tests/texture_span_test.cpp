/*
 * Draws small polygons with textures whose texels are computed from column and row, so that the
 * expected pixels can be worked out by hand. The tests set u and v on the vertices in 16.16 fixed
 * point, call a fill and read the screen back. The shaded tests first load the global shade table
 * with a simple sum. One test repeats the fills at two vector levels with the texels placed
 * directly after an unreadable page.
 */
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "library/graphics/palette.h"
#include "library/graphics/tests/polygon_test_support.h"
#include "library/graphics/texture_spans.h"
#include "library/os/cpu_features.h"

namespace vrel {
namespace {

using test_support::TestPolygon;
using test_support::TestScreen;

// 16.16 fixed point: fixed(5) is 0x50000, and adding up to 0xFFFF still lies within texel 5.
constexpr int32_t fixed(int32_t whole) { return whole << 16; }

// A texture whose texel at (column, row) is given by a function.
struct TestTexture {
  template <class Texel>
  TestTexture(int32_t size_index, int32_t rows, Texel texel)
      : texels(static_cast<size_t>(16 << size_index) * rows),
        descriptor{size_index, 16 << size_index, texels.data()} {
    const int32_t stride = 16 << size_index;
    for (int32_t r = 0; r < rows; ++r) {
      for (int32_t c = 0; c < stride; ++c) texels[r * stride + c] = texel(c, r);
    }
  }
  // Must stay declared before descriptor: members initialise in declaration order, and descriptor
  // takes texels.data(). A copied TestTexture would still point at the texels of the one it was
  // copied from.
  std::vector<uint8_t> texels;
  TextureDescriptor descriptor;
};

// Both corners are drawn, so box(0, 0, 5, 3) covers 6 * 4 = 24 pixels. The vertices start at the
// top left and go right first, which makes p[1] and p[2] the right edge and p[0] and p[3] the
// left; the tests rely on this when they set u.
TestPolygon box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  return TestPolygon{{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
}

void set_uv(TestPolygon& p, int32_t u, int32_t v) {
  for (size_t i = 0; i < p.size(); ++i) {
    p[i].u = u;
    p[i].v = v;
  }
}

TEST(TexturedFill, OneVertexDrawsTheTexelUnderIt) {
  TestScreen screen(3, 2);
  const TestTexture texture(0, 16, [](int c, int r) { return static_cast<uint8_t>(c + 16 * r); });
  TestPolygon point{{2, 1}};
  // Just short of column 6: the fraction is dropped, not rounded, so column 5 is read and the
  // pixel is 5 + 48 = 53.
  point[0].u = fixed(5) + 0xFFFF;
  point[0].v = fixed(3);
  fill_textured_polygon(point.first(), texture.descriptor);
  EXPECT_EQ(screen.at(2, 1), 5 + 16 * 3);
  EXPECT_EQ(screen.count(0), 5);
}

TEST(TexturedFill, RowOfVPicksTheTexelRow) {
  const TestTexture texture(0, 2, [](int, int r) { return static_cast<uint8_t>(r ? 7 : 3); });
  // 0x10000 is exactly row 1; 0x8000 is half a row and still reads row 0.
  for (const auto& [v, colour] : {std::pair{0x10000, 7}, std::pair{0x8000, 3}}) {
    TestScreen screen(6, 4);
    TestPolygon p = box(0, 0, 5, 3);
    set_uv(p, fixed(2), v);
    fill_textured_polygon(p.first(), texture.descriptor);
    EXPECT_EQ(screen.count(static_cast<uint8_t>(colour)), 24) << v;
  }
}

// u from 0 to 15.0 across a 16-pixel span (n = 15): pixel k reads column k.
TEST(TexturedFill, UStepsOneTexelAPixel) {
  TestScreen screen(16, 2);
  const TestTexture texture(0, 1, [](int c, int) { return static_cast<uint8_t>(c + 1); });
  TestPolygon p = box(0, 0, 15, 1);
  set_uv(p, 0, 0);
  p[1].u = p[2].u = fixed(15);
  fill_textured_polygon(p.first(), texture.descriptor);
  EXPECT_EQ(screen.text(),
            "123456789abcdefg\n"
            "123456789abcdefg");
}

// Each stride routine multiplies v by its own stride; a u that reaches the
// stride runs into the next row, unwrapped.
TEST(TexturedFill, EachSizeIndexUsesItsRowStride) {
  for (int32_t index = 0; index <= MAX_TEXTURE_SIZE_INDEX; ++index) {
    SCOPED_TRACE(index);
    const int32_t stride = 16 << index;
    const TestTexture texture(index, 4, [](int c, int r) {
      return static_cast<uint8_t>(c == 3 && r == 2 ? 9 : c == 0 && r == 1 ? 5 : 1);
    });
    TestScreen screen(4, 2);
    TestPolygon p = box(0, 0, 1, 1);
    // The half-texel fractions must not matter: this reads column 3, row 2, the one texel of
    // colour 9.
    set_uv(p, fixed(3) + 0x8000, fixed(2) + 0x8000);
    fill_textured_polygon(p.first(), texture.descriptor);
    EXPECT_EQ(screen.count(9), 4);
    // With v = 0 the offset is the stride itself, which is column 0 of row 1 and has colour 5. A
    // wrapped u would read column 0 of row 0 and give 1.
    set_uv(p, fixed(stride), 0);
    fill_textured_polygon(p.first(), texture.descriptor);
    EXPECT_EQ(screen.count(5), 4);
  }
}

TEST(TexturedFill, MaskedTexelZeroLeavesThePixel) {
  TestScreen screen(6, 2);
  screen.paint(
      "222222\n"
      "222222");
  const TestTexture blank(0, 1, [](int, int) { return uint8_t{0}; });
  TestPolygon p = box(0, 0, 5, 1);
  set_uv(p, 0, 0);
  fill_masked_textured_polygon(p.first(), blank.descriptor);
  EXPECT_EQ(screen.count(2), 12);

  // Even columns hold 4 and odd ones the transparent 0. With u from 0 to 5 over six pixels, the
  // odd pixels keep the 2 painted before.
  const TestTexture stripes(0, 1, [](int c, int) { return static_cast<uint8_t>(c % 2 ? 0 : 4); });
  p[1].u = p[2].u = fixed(5);
  fill_masked_textured_polygon(p.first(), stripes.descriptor);
  EXPECT_EQ(screen.text(),
            "424242\n"
            "424242");
}

// Loads the shade table with a sum so that both indexes show in the result: texel 20 at column 3
// gives 23, and a swapped or shifted index gives something else. The table is global and is not
// restored afterwards.
class ShadedTexture : public ::testing::Test {
 protected:
  // Row t, column i: (t + i) mod 256.
  void SetUp() override {
    for (int c = 0; c < 256; ++c) {
      for (int i = 0; i < 256; ++i) colour_intensity[c][i] = static_cast<uint8_t>(c + i);
    }
  }
};

TEST_F(ShadedTexture, ConstantShadeTakesTheIntensitysColumn) {
  const TestTexture texture(0, 1, [](int c, int) { return static_cast<uint8_t>(c ? 20 : 0); });
  // The column is the intensity shifted right by 23 bits, so 3 << 23 gives 3 and INT32_MAX gives
  // 255, the last column.
  const struct {
    int32_t intensity;
    int column;
  } cases[] = {{0, 0}, {INT32_MAX, 255}, {3 << 23, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intensity);
    TestScreen screen(2, 1, 0, 1);
    TestPolygon p{{0, 0}, {1, 0}};
    p[1].u = fixed(1);
    fill_constant_shaded_textured_polygon(p.first(), texture.descriptor, c.intensity);
    EXPECT_EQ(screen.at(0, 0), static_cast<uint8_t>(0 + c.column));
    EXPECT_EQ(screen.at(1, 0), static_cast<uint8_t>(20 + c.column));
    TestScreen masked(2, 1, 0, 1);
    fill_constant_shaded_masked_textured_polygon(p.first(), texture.descriptor, c.intensity);
    // Transparency goes by the texel, not the shaded colour: the texel here is 0, so the pixel
    // keeps its 1 even where the table holds a nonzero shade for texel 0.
    EXPECT_EQ(masked.at(0, 0), 1);
    EXPECT_EQ(masked.at(1, 0), static_cast<uint8_t>(20 + c.column));
  }
}

// Intensity 0 to 255 << 23 over n = 255 moves the column one a pixel, and
// the masked form keeps stepping across transparent texels.
TEST_F(ShadedTexture, GouraudColumnAdvancesPerPixelThroughHoles) {
  const TestTexture texture(0, 1, [](int c, int) { return static_cast<uint8_t>(c < 8 ? 0 : 10); });
  TestPolygon p{{0, 0}, {255, 0}};
  // 255 << 23 still fits a signed 32-bit value; 256 << 23 would not.
  p[1].intensity = 255 << 23;
  p[1].u = fixed(15);
  {
    TestScreen screen(256, 1);
    fill_gouraud_shaded_textured_polygon(p.first(), texture.descriptor);
    for (int x = 0; x < 256; ++x) {
      // The u step is 983040 / 255 = 3855 after truncation. Pixel 136 is at 524280, just under 8
      // << 16 = 524288, so texels turn from 0 to 10 at pixel 137, not at 136.
      const int texel = (x * (fixed(15) / 255)) >> 16 < 8 ? 0 : 10;
      ASSERT_EQ(screen.at(x, 0), static_cast<uint8_t>(texel + x)) << x;
    }
  }
  TestScreen screen(256, 1, 0, 1);
  fill_gouraud_shaded_masked_textured_polygon(p.first(), texture.descriptor);
  for (int x = 0; x < 256; ++x) {
    const bool hole = (x * (fixed(15) / 255)) >> 16 < 8;
    // The first pixel past the hole is 137 and must be 10 + 137 = 147. A column that stood still
    // over the hole would give 10 there.
    ASSERT_EQ(screen.at(x, 0), hole ? 1 : static_cast<uint8_t>(10 + x)) << x;
  }
}

// Texels at the very start of a page whose previous page is unmapped: the
// wide texel reads must not reach before the first texel, in any family
// (they would fault here), and the rows still come out right.
TEST(TexturedFill, NoTexelReadStartsBeforeTheTexels) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  void* memory =
      mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(memory, MAP_FAILED);
  uint8_t* texels = static_cast<uint8_t*>(memory) + page;
  // Only the first of the two pages is closed, so a read one byte before texels faults.
  ASSERT_EQ(mprotect(memory, page, PROT_NONE), 0);
  // The values run from 1 to 7 and are never 0, so the masked fills have no transparent texels
  // here.
  for (size_t i = 0; i < page; ++i) texels[i] = static_cast<uint8_t>(1 + i % 7);
  const TextureDescriptor texture{0, 16, texels};
  for (VectorLevel level : {VectorLevel::portable, VectorLevel::avx2}) {
    set_vector_level(level);
    TestScreen screen(40, 2);
    TestPolygon p = box(0, 0, 39, 1);
    set_uv(p, 0, 0);
    p[0].u = p[3].u = fixed(39);  // falling to texel 0 at the right
    fill_textured_polygon(p.first(), texture);
    fill_masked_textured_polygon(p.first(), texture);
    fill_constant_shaded_textured_polygon(p.first(), texture, 0);
    fill_constant_shaded_masked_textured_polygon(p.first(), texture, 0);
    fill_gouraud_shaded_textured_polygon(p.first(), texture);
    fill_gouraud_shaded_masked_textured_polygon(p.first(), texture);
    set_uv(p, 0, 0);
    p[1].u = p[2].u = fixed(39);  // rising from texel 0
    fill_textured_polygon(p.first(), texture);
    // The last fill covers the earlier ones. Pixel x reads offset x, and from x = 16 on that runs
    // past the 16-texel row into the texels after it.
    for (int32_t x = 0; x < 40; ++x) ASSERT_EQ(screen.at(x, 0), texels[x]) << x;
  }
  // The level is global, so it is put back for the tests that follow.
  set_vector_level(best_vector_level());
  munmap(memory, 2 * page);
}

// Only the x bounds of a reversed row are exchanged, so a counter-clockwise
// polygon shows its texture mirrored.
TEST(TexturedFill, CounterClockwiseIsMirroredWithinRows) {
  const TestTexture texture(0, 1, [](int c, int) { return static_cast<uint8_t>(c + 1); });
  TestPolygon p = box(0, 0, 3, 2);
  set_uv(p, 0, 0);
  p[1].u = p[2].u = fixed(3);
  TestScreen screen(4, 3);
  // In the two lower rows the value for u = 3 belongs to the edge now drawn on the left, so x = 0
  // shows column 3, colour 4, and the colours fall to 1.
  fill_textured_polygon(p.reversed().first(), texture.descriptor);
  EXPECT_EQ(screen.text(),
            "1...\n"
            "4321\n"
            "4321");
}

}  // namespace
}  // namespace vrel
