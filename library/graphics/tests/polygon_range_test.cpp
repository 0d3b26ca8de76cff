// The fills draw what they are given; a debug build stops any write outside
// the screen before it happens, and clipped input from anywhere in the 32-bit
// range never leaves the clip rectangle.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>

#include "library/2dvisual/clip_2d.h"
#include "library/2dvisual/tests/visual_2d_test_support.h"
#include "library/graphics/palette.h"
#include "library/graphics/polygon.h"
#include "library/graphics/polygon_range_check.h"
#include "library/graphics/tests/polygon_test_support.h"
#include "library/graphics/texture_spans.h"

namespace vrel {
namespace {

using test_support::TestPolygon;
using test_support::TestScreen;

// Every fill leaves a visible mark: texels and map entries are non-zero.
uint8_t texels[64 * 64];
// The three values belong together: size index 2, a stride of 64 and the 64 by 64 texels. The
// descriptor only points at the array, so filling the texels later is enough.
const TextureDescriptor texture{2, 64, texels};
ColourMap to_seven{};

// Must run before a test that looks for drawn pixels. Until then texels and map are all zero,
// which a masked fill would treat as transparent. It also rebuilds the shared shade table.
void prepare_colours() {
  std::fill(std::begin(texels), std::end(texels), uint8_t{8});
  std::fill(std::begin(to_seven.colour), std::end(to_seven.colour), uint8_t{7});
  initialise_colour_intensity();
}

using Fill = void (*)(const PolygonVertex*);
// Gives every fill the same signature so that tests can loop over them by index. The lambdas
// capture nothing, which lets them convert to plain function pointers, so their textures and maps
// have to be globals. The pattern fill appears twice, with a solid colour and with a dither.
const Fill every_fill[] = {
    [](const PolygonVertex* p) { fill_polygon(p, 0x01010101); },
    [](const PolygonVertex* p) { fill_polygon(p, 0x02010201); },
    [](const PolygonVertex* p) { fill_gouraud_shaded_polygon(p, 0x03030303); },
    [](const PolygonVertex* p) { fill_fine_meshed_polygon(p, 4); },
    [](const PolygonVertex* p) { fill_medium_meshed_polygon(p, 5); },
    [](const PolygonVertex* p) { fill_coarse_meshed_polygon(p, 6); },
    [](const PolygonVertex* p) { fill_translucent_polygon(p, to_seven); },
    [](const PolygonVertex* p) { fill_translucent_heat_hazed_polygon(p); },
    [](const PolygonVertex* p) { fill_textured_polygon(p, texture); },
    [](const PolygonVertex* p) { fill_masked_textured_polygon(p, texture); },
    [](const PolygonVertex* p) { fill_constant_shaded_textured_polygon(p, texture, INT_MAX); },
    [](const PolygonVertex* p) { fill_constant_shaded_masked_textured_polygon(p, texture, 0); },
    [](const PolygonVertex* p) { fill_gouraud_shaded_textured_polygon(p, texture); },
    [](const PolygonVertex* p) { fill_gouraud_shaded_masked_textured_polygon(p, texture); },
};

#if VREL_RANGE_CHECKS

// One vertex off the screen, by a pixel or by the whole range, stops the
// program before anything is written.
TEST(PolygonRangeCheck, AVertexOffTheScreenStopsEveryFill) {
  // On the 12 by 10 screen, 12 is the first column past the right edge and also lies below the
  // last row, so the same list serves for x and y.
  const int32_t bad[] = {-1, 12, INT_MIN, INT_MAX, INT_MIN + 1, INT_MAX - 1};
  for (size_t f = 0; f < std::size(every_fill); ++f) {
    for (int32_t value : bad) {
      for (bool in_x : {true, false}) {
        SCOPED_TRACE(testing::Message() << "fill " << f << " value " << value << " x " << in_x);
        TestPolygon p{{1, 1}, {8, 2}, {3, 7}};
        (in_x ? p[1].screen_x : p[1].screen_y) = value;
        // The statement runs in a child process, which has to die with the message. The screen is
        // built inside it, and nothing it changes reaches the next round.
        EXPECT_DEATH(
            {
              TestScreen screen(12, 10);
              every_fill[f](p.first());
            },
            "Rasteriser out of range");
      }
    }
  }
}

// The span drawers check what callers wrote into the tables themselves.
TEST(PolygonRangeCheck, SpanDrawersCheckTheTables) {
  // Each case breaks one limit by the least amount: columns end at 11, screen rows at 9 and table
  // rows at SCAN_TABLE_ROWS - 1.
  struct Bad {
    const char* name;
    int32_t y_min, y_max, left, right;
  } cases[] = {
      {"right bound past the row", 0, 2, 0, 12},
      {"left bound before the row", 0, 2, -1, 3},
      {"row below the screen", 8, 10, 0, 3},
      {"row above the screen", -1, 2, 0, 3},
      {"table row beyond the tables", 0, SCAN_TABLE_ROWS, 0, 3},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_DEATH(
        {
          TestScreen screen(12, 10);
          scan_tables.scan_y_min = c.y_min;
          scan_tables.scan_y_max = c.y_max;
          for (int32_t y = std::max(c.y_min, 0); y <= std::min(c.y_max, SCAN_TABLE_ROWS - 1); ++y) {
            // The loop is clamped to the tables' own rows, so the test never writes outside them
            // and the drawer is the one that meets the bad range.
            scan_tables.lhs_scan_x_crt[y] = c.left;
            scan_tables.rhs_scan_x_crt[y] = c.right;
          }
          draw_scan_lines(0x01010101);
        },
        "Rasteriser out of range");
  }
}

TEST(PolygonRangeCheck, TextureSizeIndexOutsideTheStrides) {
  for (int32_t index : {-1, 6}) {
    // The polygon lies on the screen and the stride is an ordinary one, which leaves the index as
    // the only reason to stop.
    const TextureDescriptor bad{index, 64, texels};
    const TestPolygon p{{1, 1}, {4, 1}, {4, 4}};
    EXPECT_DEATH(
        {
          TestScreen screen(12, 10);
          fill_textured_polygon(p.first(), bad);
        },
        "Rasteriser out of range");
  }
}

#endif

// Wild world coordinates through the 2D clipper, then every fill: whatever
// the clip makes of them, nothing is written outside the viewport.
TEST(PolygonRangeCheck, ClippedWildPolygonsStayInsideTheViewport) {
  test_support::compute_sine_table();
  prepare_colours();
  TestScreen screen(40, 30, 3);
  // The viewport covers columns 5 to 35 and rows 4 to 24, leaving a border on all four sides where
  // a stray pixel would show.
  constexpr int32_t VX = 5, VY = 4, VW = 31, VH = 21;
  uint32_t seed = 99;
  // Joins the upper halves of two generator steps, because the low bits of such a generator repeat
  // quickly. The fixed seed makes a failing round repeatable.
  auto next32 = [&seed] {
    seed = seed * 1103515245u + 12345u;
    const uint32_t high = seed >> 16;
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>((high << 16) ^ (seed >> 16));
  };
  auto wild = [&] {
    const int32_t extremes[] = {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, 0, -1};
    // Mixes four kinds of coordinate: limits of the range, any 32-bit value, values near the
    // window, and values of every magnitude. The remainder keeps its sign, so the third kind runs
    // from -449 to 349. The last shifts by 0 to 30 bits.
    switch (next32() & 3) {
      case 0:
        return extremes[static_cast<uint32_t>(next32()) % std::size(extremes)];
      case 1:
        return next32();
      case 2:
        return next32() % 400 - 50;
      default:
        return next32() >> (static_cast<uint32_t>(next32()) % 31);
    }
  };
  int drawn = 0;
  for (int round = 0; round < 3000; ++round) {
    // Even rounds use a small window that cuts off much of the input, odd rounds one that spans
    // the whole 32-bit range.
    set_2d_viewport_and_window(VX, VY, VW, VH, round % 2 ? INT_MIN : 0, round % 2 ? INT_MIN : 0,
                               round % 2 ? INT_MAX : 300, round % 2 ? INT_MAX : 200);
    set_2d_object_origin(0, 0);
    set_2d_rotation(static_cast<BinaryAngle>(round % 3 ? next32() : 0));
    TestPolygon polygon;
    for (int i = 0, n = 3 + round % 5; i < n; ++i) polygon.add(wild(), wild());
    PolygonVertex* clipped = clip_2d_gouraud_shaded_polygon(polygon.first());
    // The clipper returns null when nothing is left to draw.
    if (!clipped) continue;
    for (PolygonVertex* v = clipped; v; v = v->next) {
      // Replaces the attributes after clipping, so that u and v stay below 64 texels in 16.16
      // fixed point whatever the clipper did. The unsigned remainder keeps them from going
      // negative. The intensity may be any value.
      v->u = static_cast<int32_t>(static_cast<uint32_t>(next32()) % (64u << 16));
      v->v = static_cast<int32_t>(static_cast<uint32_t>(next32()) % (64u << 16));
      v->intensity = next32();
    }
    every_fill[static_cast<size_t>(round) % std::size(every_fill)](clipped);
    ++drawn;
    ASSERT_TRUE(screen.guards_intact()) << "round " << round;
    // The screen is not cleared between rounds, but the border is checked after each one drawn, so
    // a stray pixel is reported in the round that wrote it.
    for (int32_t y = 0; y < 30; ++y) {
      for (int32_t x = 0; x < 40; ++x) {
        if (x < VX || x >= VX + VW || y < VY || y >= VY + VH) {
          ASSERT_EQ(screen.at(x, y), 0) << x << "," << y << " round " << round;
        }
      }
    }
  }
  // Keeps the test from passing on empty clips alone: more than a tenth of the rounds must draw,
  // and some pixel must have changed.
  EXPECT_GT(drawn, 300);
  EXPECT_LT(screen.count(0), 40 * 30);
}

}  // namespace
}  // namespace vrel
