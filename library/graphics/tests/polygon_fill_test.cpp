/*
 * Draws small polygons on an in-memory screen and compares the pixels with fixed pictures or
 * formulas. The fills take no screen argument, so a TestScreen has to be alive before a fill is
 * called, and it receives the pixels. A polygon is passed as its first vertex, the rest following
 * through next. Some tests stop between the two stages: scan conversion writes each row's bounds
 * into the shared scan_tables, and the span drawer then reads them. The shade table and the
 * polygon counter are shared state too, so tests that depend on them set them first.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "library/graphics/palette.h"
#include "library/graphics/polygon.h"
#include "library/graphics/tests/polygon_test_support.h"
#include "library/graphics/texture_spans.h"

namespace vrel {
namespace {

using test_support::TestPolygon;
using test_support::TestScreen;

// Repeats one colour in all four bytes: solid(1) is 0x01010101.
constexpr FillPattern solid(uint8_t c) { return c * 0x01010101u; }
// Puts a in the even bytes and b in the odd ones, so dither(1, 2) is 0x02010201. On screen, a
// lands where x + y is even and b where it is odd.
constexpr FillPattern dither(uint8_t a, uint8_t b) { return (a | b << 8) * 0x00010001u; }

// The rows string must equal the screen's text exactly: height lines of width symbols, top row
// first, a dot for colour 0, and no newline after the last line.
struct GoldenCase {
  const char* name;
  TestPolygon polygon;
  int32_t width, height;
  const char* rows;
};

// Solid fills of the worked shapes, in colour 1.
TEST(PolygonFill, GoldenShapes) {
  // Winding changes the picture. The edge between (0,0) and (10,2) covers columns 0-2, 3-7 and
  // 8-10 on its three rows. Walked downward it gives right bounds 2, 7, 10, so the clockwise
  // triangle reaches those columns. Walked upward it gives left bounds 0, 3, 8, which meet right
  // bounds 0, 0, 1 from the other side. Put in order, these draw columns 0-0, 0-3 and 1-8.
  const std::vector<GoldenCase> cases = {
      {"one vertex",
       {{2, 1}},
       4,
       3,
       "....\n"
       "..1.\n"
       "...."},
      {"two vertices: one pixel per row",
       {{0, 0}, {10, 5}},
       11,
       6,
       "1..........\n"
       "..1........\n"
       "....1......\n"
       "......1....\n"
       "........1..\n"
       "..........1"},
      {"right triangle",
       {{0, 0}, {4, 0}, {0, 4}},
       6,
       5,
       "11111.\n"
       "1111..\n"
       "111...\n"
       "11....\n"
       "1....."},
      {"triangle (0,0) (10,2) (3,9)",
       {{0, 0}, {10, 2}, {3, 9}},
       12,
       10,
       "111.........\n"
       "11111111....\n"
       ".1111111111.\n"
       ".111111111..\n"
       ".11111111...\n"
       "..111111....\n"
       "..11111.....\n"
       "..1111......\n"
       "...11.......\n"
       "...1........"},
      {"the same triangle counter-clockwise: shallow edges give inner columns",
       {{0, 0}, {3, 9}, {10, 2}},
       12,
       10,
       "1...........\n"
       "1111........\n"
       ".11111111...\n"
       ".111111111..\n"
       ".11111111...\n"
       "..111111....\n"
       "..11111.....\n"
       "..1111......\n"
       "...11.......\n"
       "...1........"},
      {"upper half of the split rectangle",
       {{0, 0}, {10, 0}, {10, 5}},
       11,
       6,
       "11111111111\n"
       "..111111111\n"
       "....1111111\n"
       "......11111\n"
       "........111\n"
       "..........1"},
      {"lower half of the split rectangle",
       {{0, 0}, {10, 5}, {0, 5}},
       11,
       6,
       "1..........\n"
       "111........\n"
       "11111......\n"
       "1111111....\n"
       "111111111..\n"
       "11111111111"},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestScreen screen(c.width, c.height, 3);
    fill_polygon(c.polygon.first(), solid(1));
    EXPECT_EQ(screen.text(), c.rows);
    // The text covers only the visible pixels, so a write outside them needs this separate check.
    EXPECT_TRUE(screen.guards_intact());
  }
}

TEST(PolygonFill, RectangleIsTheSameFromEveryFirstVertex) {
  // Both corner columns and both corner rows belong to the polygon, so it covers 11 by 6 pixels,
  // not 10 by 5.
  const TestPolygon rectangle{{0, 0}, {10, 0}, {10, 5}, {0, 5}};
  for (size_t start = 0; start < rectangle.size(); ++start) {
    SCOPED_TRACE(start);
    TestScreen screen(12, 7);
    fill_polygon(rectangle.rotated(start).first(), solid(1));
    // The screen has a spare column and row. With exactly 66 pixels counted and each one inside
    // found set below, none can have been drawn elsewhere.
    EXPECT_EQ(screen.count(1), 11 * 6);
    for (int y = 0; y <= 5; ++y) {
      for (int x = 0; x <= 10; ++x) EXPECT_EQ(screen.at(x, y), 1) << x << "," << y;
    }
  }
}

// The halves share the diagonal: together they leave no gap, and the one
// drawn later owns the six pixels both draw.
TEST(PolygonFill, SharedEdgeIsDrawnByBothAndTheLaterWins) {
  // Each half covers 36 pixels, 72 together on a screen of 66, and the surplus of six is the
  // diagonal.
  const TestPolygon upper{{0, 0}, {10, 0}, {10, 5}};
  const TestPolygon lower{{0, 0}, {10, 5}, {0, 5}};
  // The edge moves exactly two columns per row, so these points lie on it without rounding and
  // belong to both halves.
  const int diagonal[6][2] = {{0, 0}, {2, 1}, {4, 2}, {6, 3}, {8, 4}, {10, 5}};
  for (bool upper_last : {false, true}) {
    SCOPED_TRACE(upper_last);
    TestScreen screen(11, 6);
    fill_polygon((upper_last ? lower : upper).first(), solid(1));
    // The second half is drawn in colour 2 in either order, so the diagonal must be 2 whichever
    // half comes last.
    fill_polygon((upper_last ? upper : lower).first(), solid(2));
    EXPECT_EQ(screen.count(0), 0);
    for (const auto& p : diagonal) EXPECT_EQ(screen.at(p[0], p[1]), 2);
  }
}

// The first vertex or the last lies on row 0 and the bounds run without gaps, so the vector's
// length also fixes the expected last row.
struct EdgeCase {
  const char* name;
  TestPolygon polygon;
  std::vector<int32_t> right_bounds;  // rows 0.. written by the down edge
};

// A two-vertex list walks its edge down (right bounds) and back up (left).
TEST(PolygonScan, EdgeWalksWriteTheOutermostColumnPerRow) {
  // A shallow edge has several columns on a row and the right bound is the largest of them: (10,0)
  // to (0,2) has 8-10, 3-7 and 0-2, hence 10, 7, 2. The steep case already reaches column 1 on row
  // 1, where the exact x is one third, so rounding to the nearest column does not predict it.
  const std::vector<EdgeCase> cases = {
      {"steep", {{0, 0}, {1, 3}}, {0, 1, 1, 1}},
      {"shallow down-right", {{0, 0}, {10, 2}}, {2, 7, 10}},
      {"shallow down-left", {{10, 0}, {0, 2}}, {10, 7, 2}},
      {"diagonal", {{0, 0}, {3, 3}}, {0, 1, 2, 3}},
      {"vertical", {{4, 0}, {4, 2}}, {4, 4, 4}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TestScreen screen(12, 5);
    scan_convert_polygon(c.polygon.first());
    ASSERT_EQ(scan_tables.scan_y_min, 0);
    // These checks are fatal because the loop below reads the tables by row and would see stale
    // entries if the range were wrong.
    ASSERT_EQ(scan_tables.scan_y_max, static_cast<int32_t>(c.right_bounds.size()) - 1);
    for (size_t row = 0; row < c.right_bounds.size(); ++row) {
      EXPECT_EQ(scan_tables.rhs_scan_x_crt[row], c.right_bounds[row]) << row;
    }
  }
}

// The two sides of a thin triangle cross: the row's bounds arrive reversed
// and are put in order before drawing.
TEST(PolygonScan, CrossedBoundsOfAThinTriangleAreDrawnInOrder) {
  TestScreen screen(60, 70);
  const TestPolygon thin{{56, 62}, {53, 68}, {53, 67}};
  scan_convert_polygon(thin.first());
  // At row 63 the long side is at x = 55.5 and the short one at 55.4, but the walks settle on
  // columns 55 and 56, which leaves the left bound greater than the right.
  EXPECT_EQ(scan_tables.lhs_scan_x_crt[63], 56);
  EXPECT_EQ(scan_tables.rhs_scan_x_crt[63], 55);
  draw_scan_lines(solid(1));
  // The drawer swaps the bounds in the shared tables themselves, so code that reads them after
  // drawing finds them ordered.
  EXPECT_EQ(scan_tables.lhs_scan_x_crt[63], 55);
  EXPECT_EQ(scan_tables.rhs_scan_x_crt[63], 56);
  std::string row63;
  for (int x = 50; x < 60; ++x) row63 += TestScreen::symbol(screen.at(x, 63));
  EXPECT_EQ(row63, ".....11...");
}

// A dither's colour depends on the pixel's position, not the polygon's;
// wide spans take the word-store path.
TEST(PolygonFill, DitherFollowsScreenParity) {
  // The narrow box starts at column 1 on row 0, an odd sum, so its first pixel is 2 and not the
  // pattern's first colour. The wide one starts at column 3 on row 2, again odd, and must agree
  // although it is 20 pixels wide.
  TestScreen screen(24, 4);
  const TestPolygon narrow{{1, 0}, {5, 0}, {5, 1}, {1, 1}};
  const TestPolygon wide{{3, 2}, {22, 2}, {22, 3}, {3, 3}};
  fill_polygon(narrow.first(), dither(1, 2));
  fill_polygon(wide.first(), dither(1, 2));
  EXPECT_EQ(screen.text(),
            ".21212..................\n"
            ".12121..................\n"
            "...21212121212121212121.\n"
            "...12121212121212121212.");
  const TestPolygon origin{{0, 0}};
  fill_polygon(origin.first(), dither(3, 4));
  EXPECT_EQ(screen.at(0, 0), 3);
}

TEST(PolygonFill, Meshes) {
  // The meshes are fixed to the screen: fine keeps pixels where x + y is even, medium those where
  // x and y are both even, and coarse every fourth column, from 0 on even rows and from 2 on odd
  // ones. The offset box must therefore show a cut-out of the same grid.
  const TestPolygon full{{0, 0}, {8, 0}, {8, 3}, {0, 3}};
  const TestPolygon offset{{1, 1}, {6, 1}, {6, 2}, {1, 2}};  // odd start column and row
  struct MeshCase {
    const char* name;
    void (*fill)(const PolygonVertex*, uint32_t);
    const char* full_rows;
    const char* offset_rows;
  };
  const MeshCase cases[] = {
      {"fine", fill_fine_meshed_polygon,
       "1.1.1.1.1\n"
       ".1.1.1.1.\n"
       "1.1.1.1.1\n"
       ".1.1.1.1.",
       ".........\n"
       ".1.1.1...\n"
       "..1.1.1..\n"
       "........."},
      {"medium", fill_medium_meshed_polygon,
       "1.1.1.1.1\n"
       ".........\n"
       "1.1.1.1.1\n"
       ".........",
       ".........\n"
       ".........\n"
       "..1.1.1..\n"
       "........."},
      {"coarse", fill_coarse_meshed_polygon,
       "1...1...1\n"
       "..1...1..\n"
       "1...1...1\n"
       "..1...1..",
       ".........\n"
       "..1...1..\n"
       "....1....\n"
       "........."},
  };
  for (const MeshCase& c : cases) {
    SCOPED_TRACE(c.name);
    {
      TestScreen screen(9, 4);
      c.fill(full.first(), solid(1));
      EXPECT_EQ(screen.text(), c.full_rows);
    }
    TestScreen screen(9, 4);
    c.fill(offset.first(), 0xFFFFFF01u);  // only the low byte counts
    EXPECT_EQ(screen.text(), c.offset_rows);
  }
}

TEST(PolygonFill, TranslucentReplacesEachPixelThroughTheMap) {
  TestScreen screen(6, 3);
  screen.paint(
      "123456\n"
      "123456\n"
      "123456");
  ColourMap next{};
  // Adding one makes a double write visible: a pixel of 2 must become 3, and would become 4 if it
  // went through the map twice. Entry 255 wraps to 0.
  for (int i = 0; i < 256; ++i) next.colour[i] = static_cast<uint8_t>(i + 1);
  const TestPolygon inner{{1, 0}, {4, 0}, {4, 1}, {1, 1}};
  fill_translucent_polygon(inner.first(), next);
  EXPECT_EQ(screen.text(),
            "134566\n"
            "134566\n"
            "123456");
}

// Rows from the polygon's top go left, left, right, right, ... whatever row
// the polygon starts on.
TEST(PolygonFill, HeatHazeShiftsRowsInPairs) {
  // Starting on row 0 and on row 1 separates a pattern counted from the polygon's top from one
  // tied to the screen row.
  for (int top : {0, 1}) {
    SCOPED_TRACE(top);
    TestScreen screen(8, 9);
    // The leading newlines move the digits down to row y and leave the rows painted earlier as
    // they are.
    for (int y = 0; y < 9; ++y) screen.paint(std::string(y, '\n') + "12345678");
    const TestPolygon box{{2, top}, {5, top}, {5, top + 7}, {2, top + 7}};
    fill_translucent_heat_hazed_polygon(box.first());
    // The box covers columns 2 to 5. A left-moving row takes each pixel from its right neighbour,
    // so column 5 reads the 7 just outside the box. A right-moving row keeps its first pixel, 3,
    // and gives the others their left neighbour's old value: 3, 4, 5. Reading pixels already
    // overwritten would smear the 3 along the row.
    const char* left = "12456778";
    const char* right = "12334578";
    for (int row = 0; row < 8; ++row) {
      std::string got;
      for (int x = 0; x < 8; ++x) got += TestScreen::symbol(screen.at(x, top + row));
      EXPECT_EQ(got, (row / 2) % 2 == 0 ? left : right) << "row " << row;
    }
  }
}

// On the screen's last column a left-moving row has no neighbour to take.
TEST(PolygonFill, HeatHazeAtTheRightEdgeReadsNothingBeyondTheRow) {
  TestScreen screen(6, 2, 2);
  screen.paint(
      "123456\n"
      "123456");
  // Both rows belong to the first left-moving pair. Columns 3 and 4 take 5 and 6, while column 5
  // keeps its own 6.
  const TestPolygon box{{3, 0}, {5, 0}, {5, 1}, {3, 1}};
  fill_translucent_heat_hazed_polygon(box.first());
  EXPECT_EQ(screen.text(),
            "123566\n"
            "123566");
  EXPECT_TRUE(screen.guards_intact());
}

// Replaces the shared shade table before each test. Nothing puts the old contents back, so a later
// test that needs real shades has to build them itself.
class ShadedFill : public ::testing::Test {
 protected:
  // Row c, column i: colour (c + i) mod 256, so every column tells itself.
  void SetUp() override {
    for (int c = 0; c < 256; ++c) {
      for (int i = 0; i < 256; ++i) colour_intensity[c][i] = static_cast<uint8_t>(c + i);
    }
  }
};

// For an intensity that is not negative the column is intensity >> 23: 0x40000000 gives 128 and
// one less than 1 << 23 still gives 0. The sum with colour 10 wraps at 256, so column 255 yields
// 9.
TEST_F(ShadedFill, GouraudColumnIsTheTopEightFractionBits) {
  const struct {
    int32_t intensity;
    uint8_t column;
  } cases[] = {{0, 0}, {INT32_MAX, 255}, {1 << 23, 1}, {(1 << 23) - 1, 0}, {0x40000000, 128}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.intensity);
    TestScreen screen(3, 3);
    // A single vertex draws one pixel with its own intensity, which keeps interpolation out of
    // this test.
    TestPolygon point{{1, 1}};
    point[0].intensity = c.intensity;
    fill_gouraud_shaded_polygon(point.first(), solid(10));
    EXPECT_EQ(screen.at(1, 1), static_cast<uint8_t>(10 + c.column));
  }
}

// From intensity 0 to 255 << 23 over n = 255 the column rises by one a pixel,
// and a dither shades each pixel's own colour.
TEST_F(ShadedFill, GouraudRampAcrossASpan) {
  TestScreen screen(256, 1);
  TestPolygon span{{0, 0}, {255, 0}};
  span[1].intensity = 255 << 23;
  fill_gouraud_shaded_polygon(span.first(), solid(0));
  for (int x = 0; x < 256; ++x) ASSERT_EQ(screen.at(x, 0), x) << x;
  fill_gouraud_shaded_polygon(span.first(), dither(0, 100));
  for (int x = 0; x < 256; ++x) ASSERT_EQ(screen.at(x, 0), static_cast<uint8_t>(x + (x & 1) * 100));
}

// Slow ramps are drawn a run of one column at a time: each run must end
// exactly where the running intensity crosses into the next column, rising
// or falling, including on the pixel right after the start.
TEST_F(ShadedFill, SlowGouraudRampsChangeColumnOnTheRightPixel) {
  // The starts sit just beside a column boundary. From 99 above it, a step of -100 leaves column
  // 10 on pixel 1, and from exactly 100 above only on pixel 2. INT32_MAX - 200 rising by 7 passes
  // the top of the signed range at pixel 29, where the column goes from 255 to 0.
  const struct {
    int32_t left, inc;
  } cases[] = {
      {(10 << 23) + 99, -100}, {(10 << 23) + 100, -100}, {(10 << 23) - 100, 100},
      {(10 << 23) - 101, 100}, {(10 << 23) - 1, 1},      {10 << 23, -1},
      {INT32_MAX - 200, 7},    {INT32_MIN + 3, -5},      {5 << 23, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.left << " by " << c.inc);
    TestScreen screen(64, 1);
    TestPolygon span{{0, 0}, {63, 0}};
    span[0].intensity = c.left;
    // There are 63 steps between 64 pixels, so this end value makes the step per pixel exactly
    // inc. The unsigned sum wraps where a signed one would be undefined.
    span[1].intensity = static_cast<int32_t>(static_cast<uint32_t>(c.left) + 63u * c.inc);
    fill_gouraud_shaded_polygon(span.first(), dither(20, 40));
    for (uint32_t k = 0; k < 64; ++k) {
      // The mask drops the sign bit left above the eight column bits, so intensities on both sides
      // of the wrap use columns 0 to 255.
      const uint32_t column = ((static_cast<uint32_t>(c.left) + k * c.inc) >> 23) & 0xFF;
      ASSERT_EQ(screen.at(k, 0), static_cast<uint8_t>((k & 1 ? 40 : 20) + column)) << k;
    }
  }
}

TEST(PointInsidePolygon, EdgesAndVerticesAreInside) {
  // Clockwise with y growing upward.
  TestPolygon square{{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  const struct {
    int32_t x, y;
    int inside;
  } cases[] = {{5, 5, 1},  {0, 5, 1},  {10, 10, 1}, {0, 0, 1},  {5, 10, 1},
               {-1, 5, 0}, {11, 5, 0}, {5, 11, 0},  {5, -1, 0}, {11, 11, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(point_inside_polygon(square.first(), c.x, c.y), c.inside) << c.x << "," << c.y;
  }
  // A list of one vertex excludes no point, however far away.
  const TestPolygon point{{3, 4}};
  EXPECT_EQ(point_inside_polygon(point.first(), INT32_MIN, INT32_MAX), 1);
}

// Products of differences near 2^32 do not fit 64 bits; the answer must
// still be right.
TEST(PointInsidePolygon, FarApartCoordinatesDoNotOverflow) {
  TestPolygon square{{INT32_MIN, INT32_MIN},
                     {INT32_MIN, INT32_MAX},
                     {INT32_MAX, INT32_MAX},
                     {INT32_MAX, INT32_MIN}};
  EXPECT_EQ(point_inside_polygon(square.first(), 0, 0), 1);
  EXPECT_EQ(point_inside_polygon(square.first(), INT32_MAX, 0), 1);
  EXPECT_EQ(point_inside_polygon(square.first(), INT32_MIN + 1, INT32_MAX - 1), 1);
  // The two points differ from the diagonal by a single unit, on opposite sides of it, so the
  // answers must differ too.
  TestPolygon sliver{{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MAX}, {INT32_MAX, INT32_MIN}};
  EXPECT_EQ(point_inside_polygon(sliver.first(), INT32_MIN + 2, INT32_MIN + 1), 1);
  EXPECT_EQ(point_inside_polygon(sliver.first(), INT32_MIN + 1, INT32_MIN + 2), 0);
}

TEST(PolygonFill, EveryEntryPointCountsOnePolygonAndTheStagesNone) {
  TestScreen screen(4, 4);
  const TestPolygon p{{0, 0}, {3, 0}, {0, 3}};
  const ColourMap map{};
  uint8_t texels[16 * 16] = {};
  const TextureDescriptor texture{0, 16, texels};
  // The counter is shared and other tests raise it, so it starts from zero here. Only the count
  // matters below, not what is drawn.
  polygons_per_frame = 0;
  fill_polygon(p.first(), 0);
  fill_gouraud_shaded_polygon(p.first(), 0);
  fill_fine_meshed_polygon(p.first(), 0);
  fill_medium_meshed_polygon(p.first(), 0);
  fill_coarse_meshed_polygon(p.first(), 0);
  fill_translucent_polygon(p.first(), map);
  fill_translucent_heat_hazed_polygon(p.first());
  fill_textured_polygon(p.first(), texture);
  fill_masked_textured_polygon(p.first(), texture);
  fill_constant_shaded_textured_polygon(p.first(), texture, 0);
  fill_constant_shaded_masked_textured_polygon(p.first(), texture, 0);
  fill_gouraud_shaded_textured_polygon(p.first(), texture);
  fill_gouraud_shaded_masked_textured_polygon(p.first(), texture);
  EXPECT_EQ(polygons_per_frame, 13);
  // A caller may run the two stages by hand, and the count must stay at 13 because only the
  // complete fills add to it.
  scan_convert_polygon(p.first());
  draw_scan_lines(0);
  EXPECT_EQ(polygons_per_frame, 13);
}

// Checks the shared vertex lists as the program starts with them, so it relies on no earlier test
// having relinked or changed them.
TEST(PolygonStorage, TriangleAndQuadStartLinkedInOrder) {
  EXPECT_EQ(triangle[0].next, &triangle[1]);
  EXPECT_EQ(triangle[1].next, &triangle[2]);
  EXPECT_EQ(triangle[2].next, nullptr);
  EXPECT_EQ(quad[0].next, &quad[1]);
  EXPECT_EQ(quad[2].next, &quad[3]);
  EXPECT_EQ(quad[3].next, nullptr);
  EXPECT_EQ(quad[1].screen_x, 0);
  EXPECT_EQ(quad[1].intensity, 0);
  EXPECT_EQ(heat_haze_offsets[heat_haze_index], 0xCC);
}

}  // namespace
}  // namespace vrel
