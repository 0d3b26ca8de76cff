// The 2D polygon clippers: what comes back, how many pool records it takes,
// and that no input of the 32-bit range makes a fill leave the viewport.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "library/2dvisual/clip_2d.h"
#include "library/2dvisual/tests/visual_2d_test_support.h"
#include "library/graphics/polygon.h"

namespace vrel {
namespace {

using test_support::TestPolygon;
using test_support::TestScreen;

// Lists of these are compared whole, so a check covers the number and order of the vertices as
// well as their positions.
struct Corner {
  int32_t x, y;
  friend bool operator==(const Corner&, const Corner&) = default;
};

// The clip overwrites x and y in its copies with window coordinates, so these are no longer world
// values. A null polygon gives an empty list.
std::vector<Corner> window_points(const PolygonVertex* v) {
  std::vector<Corner> out;
  for (; v; v = v->next) out.push_back({v->x, v->y});
  return out;
}

std::vector<Corner> screen_points(const PolygonVertex* v) {
  std::vector<Corner> out;
  for (; v; v = v->next) out.push_back({v->screen_x, v->screen_y});
  return out;
}

// The cursor points at the next free record, so for a full clip, which starts at record 0, the
// distance is the number of records taken. After a raw clip it also counts the records skipped
// before `next_free`.
int records_used(const PolygonVertex* cursor) {
  return static_cast<int>(cursor - vertex_buffer);
}

// A 300 by 200 window over the 31 by 21 viewport at (5, 4): ten units to the
// pixel, world (0, 0) at screen (5, 24).
class PolygonClip : public ::testing::Test {
 protected:
  // The scale comes from the steps between pixels: 300 units over 30 steps and 200 over 20 both
  // give ten. World y runs up and screen y runs down, so (200, 50) lands on (5 + 20, 24 - 5) =
  // (25, 19).
  void SetUp() override {
    set_2d_viewport_and_window(5, 4, 31, 21, 0, 0, 300, 200);
    set_2d_object_origin(0, 0);
  }
  TestScreen screen{40, 30, 3};
};

// No outcode is set, so no edge pass runs and the three records taken are just the three copies.
TEST_F(PolygonClip, APolygonInsideComesBackAsACopyWithScreenPositions) {
  TestPolygon triangle{{10, 10}, {200, 50}, {300, 200}};
  const TestPolygon before = triangle;
  const PolygonVertex* clipped = clip_2d_polygon(triangle.first());
  ASSERT_NE(clipped, nullptr);
  EXPECT_EQ(window_points(clipped), (std::vector<Corner>{{10, 10}, {200, 50}, {300, 200}}));
  EXPECT_EQ(screen_points(clipped), (std::vector<Corner>{{6, 23}, {25, 19}, {35, 4}}));
  for (const PolygonVertex* v = clipped; v; v = v->next) EXPECT_EQ(v->outcode, 0u);
  EXPECT_EQ(records_used(next_available_vertex_2d), 3);
  for (size_t i = 0; i < 3; ++i) {  // the input list is left as it was
    EXPECT_EQ(triangle[i].x, before[i].x);
    EXPECT_EQ(triangle[i].y, before[i].y);
    EXPECT_EQ(triangle[i].outcode, 0u);
    EXPECT_EQ(triangle[i].screen_x, before[i].screen_x);
    EXPECT_EQ(triangle[i].next, i < 2 ? &triangle[i + 1] : nullptr);
  }
}

// The second triangle has no outcode bit shared by all three corners, so it passes the early test.
// The pass at y = 200 then takes two crossings, at x = 310 and x = 340, making 3 + 2 = 5 records.
// Everything left lies beyond x = 300, so the clip gives up.
TEST_F(PolygonClip, PolygonsThatMissTheWindowComeBackEmpty) {
  struct Case {
    const char* what;
    TestPolygon polygon;
    int records;
  };
  const Case cases[] = {
      // Rejected by the outcodes, before any intersection.
      {"all above", {{10, 250}, {200, 300}, {100, 400}}, 3},
      // Beside the corner: the first pass leaves it wholly to the right.
      {"above and right of the corner", {{320, 180}, {400, 260}, {280, 260}}, 5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clip_2d_polygon(c.polygon.first()), nullptr) << c.what;
    EXPECT_EQ(records_used(next_available_vertex_2d), c.records) << c.what;
  }
}

// Each of the four edge passes cuts two edges and takes two crossings, so the count is 4 copies +
// 4 x 2 = 12 records. Corners dropped by a pass are not given back to the pool.
TEST_F(PolygonClip, ARectangleBeyondEverySideBecomesTheWindowsCorners) {
  TestPolygon big{{-100, 300}, {400, 300}, {400, -100}, {-100, -100}};  // clockwise
  const PolygonVertex* clipped = clip_2d_polygon(big.first());
  ASSERT_NE(clipped, nullptr);
  EXPECT_EQ(window_points(clipped),
            (std::vector<Corner>{{300, 0}, {0, 0}, {0, 200}, {300, 200}}));
  EXPECT_EQ(screen_points(clipped), (std::vector<Corner>{{35, 24}, {5, 24}, {5, 4}, {35, 4}}));
  EXPECT_EQ(records_used(next_available_vertex_2d), 12);

  // The fill clips again from record 0 and reuses the same records, so `clipped` must not be read
  // after this call.
  fill_2d_polygon(big.first(), 0x01010101);
  EXPECT_EQ(screen.count(1), 31 * 21);
  EXPECT_EQ(screen.at(4, 4), 0);
  EXPECT_EQ(screen.at(36, 24), 0);
}

// A coordinate equal to a window bound gets no outcode bit. Were it counted as outside, passes
// would run and take more than the four copied records.
TEST_F(PolygonClip, VerticesOnTheEdgesCountAsInside) {
  TestPolygon exact{{0, 0}, {300, 0}, {300, 200}, {0, 200}};
  const PolygonVertex* clipped = clip_2d_polygon(exact.first());
  ASSERT_NE(clipped, nullptr);
  EXPECT_EQ(window_points(clipped), (std::vector<Corner>{{0, 0}, {300, 0}, {300, 200}, {0, 200}}));
  EXPECT_EQ(records_used(next_available_vertex_2d), 4);
}

TEST_F(PolygonClip, TheGouraudClipperSharesIntensityLikePosition) {
  TestPolygon p{{100, 300}, {100, 100}, {50, 100}};
  p[0].intensity = 1000;
  p[1].intensity = 2001;
  p[2].intensity = 0;
  const PolygonVertex* clipped = clip_2d_gouraud_shaded_polygon(p.first());
  ASSERT_NE(clipped, nullptr);
  EXPECT_EQ(window_points(clipped),
            (std::vector<Corner>{{75, 200}, {100, 200}, {100, 100}, {50, 100}}));
  // Crossings are measured from the later vertex of each edge. On the closing edge, from (100,
  // 300) toward (50, 100), t / d is -100 / -200, giving x = 100 - 25 = 75 and intensity 1000 - 500
  // = 500. On the next edge the step -1001 x 100 / 200 is cut to -500, hence 2001 - 500 = 1501.
  std::vector<int32_t> intensities;
  for (const PolygonVertex* v = clipped; v; v = v->next) intensities.push_back(v->intensity);
  // Halfway from 2001 toward 1000 is 1500.5: truncated toward zero, 1501.
  EXPECT_EQ(intensities, (std::vector<int32_t>{500, 1501, 2001, 0}));
  EXPECT_EQ(records_used(next_available_gouraud_vertex_2d), 5);
  EXPECT_EQ(records_used(next_available_vertex_2d), 0);  // each clipper has its own cursor
}

TEST_F(PolygonClip, ARawPolygonIsRelinkedInPlaceAndTakesRecordsFromTheOneGiven) {
  TestPolygon raw{{-100, 100}, {150, 100}, {150, 150}};  // already in window space
  // A raw clip trusts the outcodes it is handed and does not work them out for the input vertices,
  // so the one vertex left of x = 0 must be marked here.
  raw[0].outcode = OUTCODE_LEFT;
  PolygonVertex* clipped =
      clip_raw_2d_polygon(OUTCODE_LEFT, &raw[0], &raw[2], &vertex_buffer[10]);
  ASSERT_NE(clipped, nullptr);
  EXPECT_EQ(window_points(clipped),
            (std::vector<Corner>{{0, 120}, {0, 100}, {150, 100}, {150, 150}}));
  // From (-100, 100) toward (150, 150) the left edge is reached after 100 of 250 units, so y = 100
  // + 50 x 100 / 250 = 120.
  EXPECT_EQ(clipped, &vertex_buffer[10]);  // the crossing of the closing edge
  EXPECT_EQ(clipped->next, &vertex_buffer[11]);
  EXPECT_EQ(vertex_buffer[11].next, &raw[1]);
  EXPECT_EQ(raw[2].next, nullptr);
  EXPECT_EQ(raw[1].screen_x, 20);
  EXPECT_EQ(records_used(next_available_vertex_2d), 12);
}

TEST_F(PolygonClip, APolygonTooBigForThePoolIsTreatedAsInvisible) {
  TestPolygon many;
  // All the points lie well inside the window, x 150 to 156 and y 100 to 104, so only running out
  // of records can make the clip return null.
  for (int i = 0; i < 300; ++i) many.add(150 + i % 7, 100 + i % 5);
  EXPECT_EQ(clip_2d_polygon(many.first()), nullptr);
  fill_2d_polygon(many.first(), 0x01010101);
  EXPECT_EQ(screen.count(1), 0);

  TestPolygon raw{{-100, 100}, {150, 100}, {150, 150}};
  raw[0].outcode = OUTCODE_LEFT;
  // The polygon needs two crossings but only the last record is left, so the second request leaves
  // through the recovery point.
  EXPECT_EQ(clip_raw_2d_polygon(OUTCODE_LEFT, &raw[0], &raw[2],
                                &vertex_buffer[VERTEX_BUFFER_SIZE - 1]),
            nullptr);
}

// Coordinates from all over the 32-bit range, with extreme windows, object
// origins and rotations: whatever the clip makes of them, the fills (and the
// lines and circles) write only inside the viewport.
TEST_F(PolygonClip, WildCoordinatesNeverTakeAFillOutsideTheViewport) {
  test_support::compute_sine_table();
  // A fixed seed makes the sequence the same on each run, so a failing round can be repeated.
  uint32_t seed = 12345;
  auto next32 = [&seed] {
    seed = seed * 1103515245u + 12345u;
    const uint32_t hi = seed >> 16;
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>((hi << 16) ^ (seed >> 16) ^ (seed << 20));
  };
  auto wild = [&] {
    const int32_t picks[] = {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1, 0, -1, 1,
                             INT_MIN / 2, INT_MAX / 2};
    switch (next32() & 3) {
      // The cast to unsigned keeps the index in 0 to 8; a negative remainder would read before the
      // array.
      case 0: return picks[static_cast<uint32_t>(next32()) % 9];
      case 1: return next32();
      case 2: return next32() % 400 - 50;  // near the window
      // A shift of 0 to 30 bits spreads the values over all magnitudes, from the full range down
      // to a few units.
      default: return next32() >> (static_cast<uint32_t>(next32()) % 31);
    }
  };
  struct Window {
    int32_t x1, y1, x2, y2;
  };
  const Window windows[] = {{0, 0, 300, 200},
                            {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                            {INT_MIN / 2, -1000, INT_MAX / 2, 1000},
                            {-40, -30, 40, 30}};
  constexpr int VX = 5, VY = 4, VW = 31, VH = 21;
  for (int round = 0; round < 6000; ++round) {
    const Window& w = windows[round % 4];
    set_2d_viewport_and_window(VX, VY, VW, VH, w.x1, w.y1, w.x2, w.y2);
    set_2d_object_origin(round % 3 ? wild() : 0, round % 5 ? wild() : 0);
    set_2d_rotation(static_cast<BinaryAngle>(round % 2 ? next32() : 0));
    TestPolygon polygon;
    const int n = 3 + round % 6;
    for (int i = 0; i < n; ++i) {
      polygon.add(wild(), wild()).intensity = next32() & 0x7FFFFFFF;
    }
    const uint8_t colour = static_cast<uint8_t>(1 + round % 9);
    switch (round % 3) {
      case 0: fill_2d_polygon(polygon.first(), colour * 0x01010101u); break;
      case 1: fill_2d_gouraud_shaded_polygon(polygon.first(), colour * 0x01010101u); break;
      default: {
        // Every entry maps to the same non-zero colour, so a translucent write shows even over a
        // background of 0.
        ColourMap map;
        for (int i = 0; i < 256; ++i) map.colour[i] = colour;
        fill_2d_translucent_polygon(polygon.first(), map);
      }
    }
    draw_2d_line(wild(), wild(), wild(), wild(), colour);
    draw_2d_circle(wild(), wild(), wild(), colour);
    fill_2d_circle(wild(), wild(), next32() % 3000, colour * 0x01010101u);
    set_2d_point(wild(), wild(), colour);
    // The screen is not cleared between rounds, so a stray pixel stays visible. Checking after
    // each round ties it to the round that drew it.
    ASSERT_TRUE(screen.guards_intact()) << "round " << round;
    for (int y = 0; y < 30; ++y) {
      for (int x = 0; x < 40; ++x) {
        const bool in_viewport = x >= VX && x < VX + VW && y >= VY && y < VY + VH;
        if (!in_viewport) {
          ASSERT_EQ(screen.at(x, y), 0) << x << "," << y << " round " << round;
        }
      }
    }
  }
  EXPECT_GT(screen.count(0), 0);
  EXPECT_LT(screen.count(0), 40 * 30);  // something was drawn
}

}  // namespace
}  // namespace vrel
