// Circles: the worked row widths and outlines, clipping in all nine centre
// positions against the whole circle cut to the extent, and centres and
// radii from the ends of the 32-bit range.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "library/graphics/circles.h"
#include "library/graphics/tests/polygon_test_support.h"

namespace vrel {
namespace {

using test_support::TestScreen;

// The fill pattern holds colour 1 in all four of its bytes, so every pixel of a solid disc is 1
// and count(1) gives the disc's area.
constexpr FillPattern SOLID_1 = 0x01010101;

// Counts the lit pixels of each row from the top and leaves out blank rows, so the result begins
// at the first row of the disc wherever it lies. Only the number of pixels is kept: a shifted row
// or one with a gap gives the same width.
std::vector<int> row_widths(const TestScreen& s, int width, int height) {
  std::vector<int> widths;
  for (int y = 0; y < height; ++y) {
    int n = 0;
    for (int x = 0; x < width; ++x) n += s.at(x, y) != 0;
    if (n) widths.push_back(n);
  }
  return widths;
}

// The widths of a disc of radius r run over 2r + 1 rows. They sum to its area: radius 2 gives 3 +
// 5 + 5 + 5 + 3 = 21 pixels, while its outline has 12.
TEST(Circle, SmallRadiiGiveTheWorkedDiscsAndOutlines) {
  struct Case {
    int radius;
    std::vector<int> widths;
    int outline;
  };
  const Case cases[] = {
      {1, {1, 3, 1}, 4},
      {2, {3, 5, 5, 5, 3}, 12},
      {3, {3, 5, 7, 7, 7, 5, 3}, 16},
      {5, {5, 7, 9, 11, 11, 11, 11, 11, 9, 7, 5}, 28},
  };
  for (const Case& c : cases) {
    TestScreen disc(15, 15, 3);
    fill_circle(SOLID_1, 7, 7, c.radius);
    EXPECT_EQ(row_widths(disc, 15, 15), c.widths) << "radius " << c.radius;
    EXPECT_TRUE(disc.guards_intact());

    // A new screen becomes the active one, so the outline lands here and the disc drawn above is
    // not counted with it.
    TestScreen ring(15, 15, 3);
    draw_circle(1, 7, 7, c.radius);
    EXPECT_EQ(ring.count(1), c.outline) << "radius " << c.radius;
    EXPECT_TRUE(ring.guards_intact());
  }
}

TEST(Circle, RadiusOneAndTwoOutlinesAreThePointsOfTheText) {
  TestScreen one(5, 5);
  draw_circle(1, 2, 2, 1);
  EXPECT_EQ(one.text(),
            ".....\n"
            "..1..\n"
            ".1.1.\n"
            "..1..\n"
            ".....");
  TestScreen two(5, 5);
  draw_circle(1, 2, 2, 2);
  EXPECT_EQ(two.text(),
            ".111.\n"
            "1...1\n"
            "1...1\n"
            "1...1\n"
            ".111.");
}

// INT_MIN is among the radii because its negation does not fit in an int. The value 123, planted
// before each scan, shows that a radius that draws nothing also leaves the scan tables alone. All
// 81 pixels of the 9 by 9 screen must stay 0.
TEST(Circle, RadiusZeroOrLessDrawsNothing) {
  TestScreen screen(9, 9);
  for (int radius : {0, -1, INT_MIN}) {
    scan_tables.scan_y_min = 123;
    EXPECT_EQ(scan_convert_circle(4, 4, radius), 0);
    EXPECT_EQ(scan_tables.scan_y_min, 123);
    fill_circle(SOLID_1, 4, 4, radius);
    draw_circle(1, 4, 4, radius);
  }
  EXPECT_EQ(screen.count(0), 81);
}

// The whole circle drawn on a screen big enough to hold it, cut to `box`.
std::vector<uint8_t> whole_circle_cut(bool outline, int cx, int cy, int r, int x_min,
                                      int y_min, int x_max, int y_max, int w, int h) {
  // The margin must keep the largest circle of the caller off every edge of the big screen. There
  // cx runs from -6 to 33 with a radius of up to 25, so x spans -31 to 58, which the margin moves
  // to 9 to 98 on a screen 110 wide. Wider centres or radii in that test need a larger margin.
  constexpr int M = 40;  // margin around the small screen
  TestScreen big(w + 2 * M, h + 2 * M);
  if (outline) {
    draw_circle(1, cx + M, cy + M, r);
  } else {
    fill_circle(SOLID_1, cx + M, cy + M, r);
  }
  // Pixels outside the box stay 0, so comparing with this picture also catches anything drawn
  // outside the extent.
  std::vector<uint8_t> cut(static_cast<size_t>(w) * h, 0);
  for (int y = y_min; y <= y_max; ++y) {
    for (int x = x_min; x <= x_max; ++x) cut[y * w + x] = big.at(x + M, y + M);
  }
  return cut;
}

// Packs the visible pixels row after row without the modulo bytes, in the same layout as the cut
// picture, so the two vectors compare directly.
std::vector<uint8_t> pixels(const TestScreen& s, int w, int h) {
  std::vector<uint8_t> out;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) out.push_back(s.at(x, y));
  }
  return out;
}

TEST(Circle, ClippedCirclesAreTheWholeCircleCutToTheExtentInAllNinePositions) {
  constexpr int W = 30, H = 24;
  constexpr int X_MIN = 8, Y_MIN = 6, X_MAX = 20, Y_MAX = 15;
  int positions_seen = 0;
  for (int cy = Y_MIN - 14; cy <= Y_MAX + 14; cy += 3) {
    for (int cx = X_MIN - 14; cx <= X_MAX + 14; cx += 3) {
      for (int r : {1, 2, 5, 9, 16, 25}) {
        for (bool outline : {false, true}) {
          // This must come before the small screen is made, because the helper makes its own big
          // screen and so changes which screen is active.
          const std::vector<uint8_t> expected =
              whole_circle_cut(outline, cx, cy, r, X_MIN, Y_MIN, X_MAX, Y_MAX, W, H);
          TestScreen screen(W, H, 3);
          set_screen_extent(X_MIN, Y_MIN, X_MAX, Y_MAX);
          if (outline) {
            draw_circle(1, cx, cy, r);
          } else {
            fill_circle(SOLID_1, cx, cy, r);
          }
          ASSERT_EQ(pixels(screen, W, H), expected)
              << (outline ? "outline" : "disc") << " at " << cx << "," << cy << " r " << r;
          ASSERT_TRUE(screen.guards_intact());
          // The plain outline routine is held to the same cut picture, so the tests that use it as
          // their reference rest on a checked one. The extent is set again because the new screen
          // has become active.
          if (outline) {
            TestScreen plain(W, H, 3);
            set_screen_extent(X_MIN, Y_MIN, X_MAX, Y_MAX);
            draw_circle_reference(1, cx, cy, r);
            ASSERT_EQ(pixels(plain, W, H), expected);
          }
          // One bit for each position of the centre: three times the row band plus the column
          // band. A centre at (-6, -8) is left of and above the extent and sets bit 0, one inside
          // sets bit 4, and one at (33, 28) sets bit 8. Octal 777 is all nine bits, so a change of
          // the loop ranges that skips a position fails the test.
          positions_seen |= 1 << ((cy < Y_MIN ? 0 : cy > Y_MAX ? 2 : 1) * 3 +
                                  (cx < X_MIN ? 0 : cx > X_MAX ? 2 : 1));
        }
      }
    }
  }
  EXPECT_EQ(positions_seen, 0777);
}

TEST(Circle, TheFastScanMatchesThePlainOneRowForRow) {
  TestScreen screen(60, 50);
  set_screen_extent(10, 7, 45, 40);
  for (int cy = -30; cy <= 80; cy += 7) {
    for (int cx = -30; cx <= 90; cx += 7) {
      for (int r : {1, 3, 8, 19, 40, 70}) {
        const int32_t plain = scan_convert_circle_reference(cx, cy, r);
        const int y_min = scan_tables.scan_y_min, y_max = scan_tables.scan_y_max;
        // Both scans write to the same tables, so the plain result is copied out before the fast
        // scan replaces it. When the plain scan returns 0 the row range has no meaning, and
        // nothing is copied or compared.
        std::vector<int32_t> lhs, rhs;
        for (int y = y_min; plain && y <= y_max; ++y) {
          lhs.push_back(scan_tables.lhs_scan_x_crt[y]);
          rhs.push_back(scan_tables.rhs_scan_x_crt[y]);
        }
        ASSERT_EQ(scan_convert_circle(cx, cy, r), plain) << cx << "," << cy << " r " << r;
        if (!plain) continue;
        ASSERT_EQ(scan_tables.scan_y_min, y_min) << cx << "," << cy << " r " << r;
        ASSERT_EQ(scan_tables.scan_y_max, y_max);
        for (int y = y_min; y <= y_max; ++y) {
          ASSERT_EQ(scan_tables.lhs_scan_x_crt[y], lhs[y - y_min]) << "row " << y;
          ASSERT_EQ(scan_tables.rhs_scan_x_crt[y], rhs[y - y_min]) << "row " << y;
        }
      }
    }
  }
}

// Rings of large radius passing through the extent at many angles, so
// that the clipped routines jump over long runs of steps.
TEST(Circle, LargeCirclesThroughTheExtentMatchThePlainWalk) {
  constexpr int W = 40, H = 30;
  for (int r : {60, 333, 4000, 60000}) {
    for (int step = 0; step < 48; ++step) {
      // The centre is placed r away from (20, 15) in the opposite direction, so the ring passes
      // through the middle of the extent whatever its radius. With r 60 and step 0 the centre is
      // (-40, 14), whose rightmost point is (20, 14). This is why the outline can be required to
      // light at least one pixel.
      const double angle = step * 6.283185307179586 / 48 + 0.01;
      const int cx = 20 - static_cast<int>(std::lround(r * std::cos(angle)));
      const int cy = 15 - static_cast<int>(std::lround(r * std::sin(angle)));
      TestScreen fast(W, H), plain(W, H);
      // Both screens exist already, so each is made active before its extent is set and its ring
      // drawn. The plain screen stays active afterwards, and both scans below use its extent.
      set_active_screen(fast.screen());
      set_screen_extent(3, 2, 35, 27);
      draw_circle(1, cx, cy, r);
      set_active_screen(plain.screen());
      set_screen_extent(3, 2, 35, 27);
      draw_circle_reference(1, cx, cy, r);
      ASSERT_EQ(fast.memory(), plain.memory()) << "r " << r << " at " << cx << "," << cy;
      ASSERT_GT(plain.count(1), 0);

      const int32_t kept = scan_convert_circle_reference(cx, cy, r);
      const int y_min = scan_tables.scan_y_min, y_max = scan_tables.scan_y_max;
      // Left and right ends alternate: row y has its left end at 2 * (y - y_min) and its right end
      // just after it.
      std::vector<int32_t> rows;
      for (int y = y_min; kept && y <= y_max; ++y) {
        rows.push_back(scan_tables.lhs_scan_x_crt[y]);
        rows.push_back(scan_tables.rhs_scan_x_crt[y]);
      }
      ASSERT_EQ(scan_convert_circle(cx, cy, r), kept);
      if (!kept) continue;
      ASSERT_EQ(scan_tables.scan_y_min, y_min);
      ASSERT_EQ(scan_tables.scan_y_max, y_max);
      for (int y = y_min; y <= y_max; ++y) {
        ASSERT_EQ(scan_tables.lhs_scan_x_crt[y], rows[2 * (y - y_min)]) << "r " << r;
        ASSERT_EQ(scan_tables.rhs_scan_x_crt[y], rows[2 * (y - y_min) + 1]) << "r " << r;
      }
    }
  }
}

TEST(Circle, ADiscThatOnlyItsBoxBringsNearACornerDrawsNothing) {
  TestScreen screen(20, 20);
  set_screen_extent(5, 5, 14, 14);
  // The bounding square reaches (5, 5); the disc itself stops short of it.
  scan_tables.scan_y_min = 77;
  // Planted values in the row range and in row 5, the first row of the extent that the box
  // touches, show that a scan that keeps nothing writes nothing. The corner (5, 5) is about 7.07
  // from the centre, beyond the radius of 6.
  scan_tables.scan_y_max = 88;
  scan_tables.lhs_scan_x_crt[5] = 1234;
  EXPECT_EQ(scan_convert_circle(0, 0, 6), 0);
  EXPECT_EQ(scan_tables.scan_y_min, 77);
  EXPECT_EQ(scan_tables.scan_y_max, 88);
  EXPECT_EQ(scan_tables.lhs_scan_x_crt[5], 1234);
  fill_circle(SOLID_1, 0, 0, 6);
  // The same case mirrored at the opposite corner: (14, 14) is 5 away from the centre both ways.
  fill_circle(SOLID_1, 19, 19, 6);
  EXPECT_EQ(screen.count(0), 400);
}

// The full rows from the centre down are 7, 7, 5 and 3 wide. Cut at the centre column, which is
// kept, they leave 4, 4, 3 and 2.
TEST(Circle, ADiscOnTheTopLeftCornerDrawsItsLowerRightQuarter) {
  TestScreen screen(10, 10);
  set_screen_extent(2, 2, 9, 9);
  fill_circle(SOLID_1, 2, 2, 3);
  EXPECT_EQ(screen.text(),
            "..........\n"
            "..........\n"
            "..1111....\n"
            "..1111....\n"
            "..111.....\n"
            "..11......\n"
            "..........\n"
            "..........\n"
            "..........\n"
            "..........");
}

// Sums such as centre plus radius leave the 32-bit range here. Cases with -1 still check the
// guards and that every pixel outside the extent stays 0.
TEST(Circle, CentresAndRadiiFromTheEndsOfTheRangeStayInsideTheExtent) {
  struct Case {
    int x, y, r;
    int lit_disc;  // -1: not checked
  };
  const Case cases[] = {
      {8, 6, INT_MAX, 12 * 10},          // covers the whole extent
      {INT_MIN, INT_MIN, INT_MAX, 0},
      {INT_MAX, INT_MAX, INT_MAX, 0},
      {INT_MIN, 6, INT_MAX, -1},
      {INT_MAX, 6, INT_MAX, -1},
      {6, INT_MIN, INT_MAX, -1},
      {-1000000000, 6, 1000000003, -1},  // its right edge just reaches the extent
      {INT_MAX, INT_MIN, 5, 0},
  };
  for (const Case& c : cases) {
    TestScreen screen(16, 12, 3);
    set_screen_extent(2, 1, 13, 10);
    fill_circle(SOLID_1, c.x, c.y, c.r);
    if (c.lit_disc >= 0) {
      EXPECT_EQ(screen.count(1), c.lit_disc) << c.x << "," << c.y;
    }
    // The outline goes over the disc in colour 2, so the disc's pixels have to be counted before
    // it is drawn.
    draw_circle(2, c.x, c.y, c.r);
    EXPECT_TRUE(screen.guards_intact());
    for (int y = 0; y < 12; ++y) {
      for (int x = 0; x < 16; ++x) {
        if (x < 2 || x > 13 || y < 1 || y > 10) {
          ASSERT_EQ(screen.at(x, y), 0) << x << "," << y;
        }
      }
    }
  }
}

// The screens start filled with 5, so an unpainted mesh pixel still reads 5.
TEST(Circle, MeshedAndTranslucentDiscsUseTheirSpanDrawers) {
  TestScreen meshed(12, 12, 0, 5);
  fill_coarse_meshed_circle(0x309, 6, 6, 4);  // the colour is the low byte
  EXPECT_EQ(meshed.at(4, 6), 9);               // x mod 4 = 0 on an even row
  EXPECT_EQ(meshed.at(5, 6), 5);
  EXPECT_EQ(meshed.at(6, 5), 9);  // x mod 4 = 2 on an odd row

  TestScreen translucent(12, 12, 0, 5);
  ColourMap map{};
  // Only entry 5 is set, so each pixel of the disc must be looked up by the background under it to
  // become 17. The 21 pixels are the area of a radius 2 disc.
  map.colour[5] = 17;
  fill_translucent_circle(map, 6, 6, 2);
  EXPECT_EQ(translucent.count(17), 21);
}

}  // namespace
}  // namespace vrel
