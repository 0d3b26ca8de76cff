/*
 * Checks the 3D clipper in eye space, where a visible point has y of at least 1 and neither x nor
 * z larger in size than y. Hand-made polygons and lines go into the raw clip functions with
 * outcodes and links already set, and walk turns the resulting list into a vector to count and
 * inspect. Random triangles are compared with a floating-point clip against the same five planes.
 * The tests share the global vertex_buffer as the pool for new vertices, so a result is read
 * before the next clip starts there.
 */
#include "library/3dvisual/clip_3d.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "library/3dvisual/view_core.h"
#include "library/graphics/screen.h"

namespace vrel {
namespace {

// Eye-space vertices (z already scaled unless noted), linked in order.
struct Polygon {
  explicit Polygon(std::vector<std::array<int32_t, 3>> points) {
    for (const auto& p : points) {
      PolygonVertex v{};
      v.x = p[0];
      v.y = p[1];
      v.z = p[2];
      v.outcode = get_3d_outcode(v.x, v.y, v.z);
      vertices.push_back(v);
    }
    // Links are set once the vector has stopped growing, since push_back may move the vertices and
    // leave earlier pointers dangling. The last vertex keeps its null next, which ends the list. A
    // copied Polygon would still link into the original's storage.
    for (std::size_t i = 0; i + 1 < vertices.size(); ++i) vertices[i].next = &vertices[i + 1];
  }
  uint32_t any() const {
    uint32_t o = 0;
    for (const auto& v : vertices) o |= v.outcode;
    return o;
  }
  PolygonVertex* first() { return &vertices.front(); }
  PolygonVertex* last() { return &vertices.back(); }
  std::vector<PolygonVertex> vertices;
};

// A null list, the clipper's answer for an invisible polygon, gives an empty vector.
std::vector<const PolygonVertex*> walk(const PolygonVertex* v) {
  std::vector<const PolygonVertex*> out;
  for (; v; v = v->next) out.push_back(v);
  return out;
}

class Clip3d : public ::testing::Test {
 protected:
  void SetUp() override {
    screen_ = assign_screen(64, 48, 0, pixels_.data());
    set_active_screen(screen_);
    set_3d_viewport(0, 0, 64, 48);
  }
  void TearDown() override { destroy_screen(screen_); }
  std::vector<uint8_t> pixels_ = std::vector<uint8_t>(64 * 48, 0);
  Screen* screen_ = nullptr;
};

TEST_F(Clip3d, BehindPassCutsAtDepthOne) {
  // Each edge from the apex meets y = 1 after 99/150 of its length, where x is 0.66 in size.
  // Rounded, that is at most 1, so the side planes cut nothing more.
  Polygon p({{0, 100, 0}, {1, -50, 0}, {-1, -50, 0}});
  const auto out = walk(clip_raw_3d_polygon(p.any(), p.first(), p.last(), vertex_buffer));
  ASSERT_EQ(out.size(), 3u);  // the apex in front, two cuts
  int cuts = 0;
  for (const PolygonVertex* v : out) {
    if (v->y == 1) ++cuts;
    EXPECT_EQ(v->outcode, 0u);
  }
  EXPECT_EQ(cuts, 2);
  // One vertex behind with both cuts inside the sides: a quadrilateral.
  Polygon q({{-50, 100, 0}, {50, 100, 0}, {0, -1, 0}});
  const auto quad = walk(clip_raw_3d_polygon(q.any(), q.first(), q.last(), vertex_buffer));
  EXPECT_EQ(quad.size(), 4u);
}

TEST_F(Clip3d, InvisiblePolygonsGiveNull) {
  PolygonVertex in[3] = {};
  const int32_t points[3][3] = {{0, 100, 150}, {10, 100, 160}, {-10, 100, 170}};
  for (int i = 0; i < 3; ++i) {
    in[i].x = points[i][0];
    in[i].y = points[i][1];
    in[i].z = points[i][2];
    in[i].next = i < 2 ? &in[i + 1] : nullptr;
  }
  EXPECT_EQ(get_3d_clipped_polygon(in), nullptr);  // wholly above
  // Above and to the right, missing the corner: lost after the above pass.
  Polygon corner({{90, 100, 150}, {150, 100, 90}, {150, 100, 150}});
  EXPECT_EQ(clip_raw_3d_polygon(corner.any(), corner.first(), corner.last(), vertex_buffer),
            nullptr);
}

TEST_F(Clip3d, AVertexOnThePlaneIsTakenAsItIs) {
  // The previous vertex (the last) lies exactly on the right plane.
  Polygon p({{150, 100, 0}, {100, 100, 10}, {0, 100, 0}, {100, 100, 0}});
  const auto out = walk(clip_raw_3d_polygon(p.any(), p.first(), p.last(), vertex_buffer));
  ASSERT_FALSE(out.empty());
  bool found = false;
  for (const PolygonVertex* v : out) found |= v->x == 100 && v->y == 100 && v->z == 0;
  EXPECT_TRUE(found);
}

TEST_F(Clip3d, ProjectionPullsTheFarEdgesBack) {
  PolygonVertex v{};
  v.x = 100;
  v.y = 100;
  v.z = 100;
  project_3d_vertex(&v);
  // With x equal to y the point projects to 32 + 32 = 64, one past the last column of a 64-wide
  // viewport, and has to be drawn in 63. The bottom edge goes from 48 to 47 in the same way.
  EXPECT_EQ(v.screen_x, 63);  // not one beyond
  EXPECT_EQ(v.screen_y, 0);
  v.x = -100;
  v.z = -100;
  project_3d_vertex(&v);
  EXPECT_EQ(v.screen_x, 0);
  EXPECT_EQ(v.screen_y, 47);
}

TEST_F(Clip3d, LinesClipTheirOutsideEnds) {
  PolygonVertex a{}, b{};
  a.y = 100;
  b.y = -100;
  a.outcode = get_3d_outcode(a.x, a.y, a.z);
  b.outcode = get_3d_outcode(b.x, b.y, b.z);
  PolygonVertex* pa = &a;
  PolygonVertex* pb = &b;
  ASSERT_EQ(clip_raw_3d_line(&pa, &pb), 1);
  EXPECT_EQ(pa, &a);
  // An end that is cut is redirected to a pool record, while an end inside still points at the
  // caller's vertex; hence the pointers are passed by address.
  EXPECT_EQ(pb, &vertex_buffer[1]);
  EXPECT_EQ(pb->x, 0);
  EXPECT_EQ(pb->y, 1);
  EXPECT_EQ(pb->z, 0);
  // Both ends outside on different sides of the corner: invisible.
  PolygonVertex c{}, d{};
  // One end is outside on the right, the other above, so no shared bit rejects the line. Along it
  // x + z stays 240, but a visible point at depth 100 reaches 200 at most.
  c.x = 150; c.y = 100; c.z = 90;
  d.x = 90; d.y = 100; d.z = 150;
  c.outcode = get_3d_outcode(c.x, c.y, c.z);
  d.outcode = get_3d_outcode(d.x, d.y, d.z);
  PolygonVertex* pc = &c;
  PolygonVertex* pd = &d;
  EXPECT_EQ(clip_raw_3d_line(&pc, &pd), 0);
}

TEST_F(Clip3d, PointsAndBackFacingBillboards) {
  set_3d_point(0, 0, 0, 9);  // depth 0
  set_3d_point(500, 100, 0, 9);
  for (uint8_t p : pixels_) ASSERT_EQ(p, 0);
  set_3d_point(0, 100, 0, 9);
  // The point projects to the centre, column 32 and row 24. The bottom row comes first in memory,
  // so row 24 is found at 47 - 24 = 23.
  EXPECT_EQ(pixels_[(47 - 24) * 64 + 32], 9);

  std::vector<uint8_t> texels(16 * 16, 5);
  const TextureDescriptor texture{0, 16, texels.data()};
  PolygonVertex quad[4] = {};
  const int32_t front[4][2] = {{-20, 20}, {20, 20}, {20, -20}, {-20, -20}};  // clockwise on screen
  for (int order = 0; order < 2; ++order) {
    std::fill(pixels_.begin(), pixels_.end(), 0);
    for (int i = 0; i < 4; ++i) {
      const int k = order ? 3 - i : i;
      quad[i].x = front[k][0];
      quad[i].y = 100;
      quad[i].z = front[k][1];
      quad[i].u = (k % 2) * (15 << 16);
      quad[i].v = (k / 2) * (15 << 16);
      quad[i].next = i < 3 ? &quad[i + 1] : nullptr;
    }
    fill_3d_masked_textured_polygon(quad, texture);
    int drawn = 0;
    for (uint8_t p : pixels_) drawn += p == 5;
    // The quad covers 40 of the 200 units visible across at depth 100, about 12.8 columns, and at
    // least 9.6 rows. That is over 120 pixels, so 50 leaves room for edge rounding.
    if (order == 0) EXPECT_GT(drawn, 50);
    else EXPECT_EQ(drawn, 0);  // back-facing: nothing
  }
}

// A plain floating-point clip of the same polygon against the same planes.
std::vector<std::array<double, 3>> reference_clip(std::vector<std::array<double, 3>> poly) {
  auto distance = [](const std::array<double, 3>& v, int plane) {
    switch (plane) {
      case 0: return v[1] - 1;
      case 1: return v[1] - v[2];
      case 2: return v[1] + v[2];
      case 3: return v[1] - v[0];
      default: return v[1] + v[0];
    }
  };
  for (int plane = 0; plane < 5 && !poly.empty(); ++plane) {
    std::vector<std::array<double, 3>> out;
    for (std::size_t i = 0; i < poly.size(); ++i) {
      const auto& v = poly[i];
      const auto& p = poly[(i + poly.size() - 1) % poly.size()];
      const double dv = distance(v, plane), dp = distance(p, plane);
      if ((dv < 0) != (dp < 0)) {
        // The distances have different signs, so the divisor cannot be zero. With dv = -50 and dp
        // = 50, t is 0.5, halfway from v to p. The cut goes in before v to keep the outline in
        // order.
        const double t = dv / (dv - dp);
        out.push_back({v[0] + (p[0] - v[0]) * t, v[1] + (p[1] - v[1]) * t, v[2] + (p[2] - v[2]) * t});
      }
      if (dv >= 0) out.push_back(v);
    }
    poly = out;
  }
  return poly;
}

TEST_F(Clip3d, WildTrianglesMatchThePlainWalk) {
  std::mt19937 random(7);
  int visible = 0, compared = 0;
  for (int round = 0; round < 3000; ++round) {
    // A third of the rounds come near the int32_t limit, where the difference of two coordinates
    // can reach 4000000000 and no longer fits 32 bits.
    const int32_t scale = round % 3 == 0 ? 2000000000 : round % 3 == 1 ? 100000 : 300;
    std::uniform_int_distribution<int32_t> coord(-scale, scale);
    std::vector<std::array<int32_t, 3>> points;
    for (int i = 0; i < 3; ++i) points.push_back({coord(random), coord(random), coord(random)});
    Polygon p(points);
    uint32_t all = ~0u;
    for (const auto& v : p.vertices) all &= v.outcode;
    if (all || !p.any()) continue;
    std::vector<std::array<double, 3>> ref_in;
    for (const auto& v : points) ref_in.push_back({double(v[0]), double(v[1]), double(v[2])});
    const auto reference = reference_clip(ref_in);
    const auto out = walk(clip_raw_3d_polygon(p.any(), p.first(), p.last(), vertex_buffer));
    for (const PolygonVertex* v : out) {
      ASSERT_EQ(v->outcode, 0u);
      ASSERT_GE(v->y, 1);
      ASSERT_GE(v->screen_x, 0);
      ASSERT_LE(v->screen_x, 63);
      ASSERT_GE(v->screen_y, 0);
      ASSERT_LE(v->screen_y, 47);
    }
    // A null result is not compared with the reference; the minimum of visible rounds at the end
    // guards against a clipper that drops too much.
    if (out.empty()) continue;
    ++visible;
    // Every vertex we keep lies on the reference polygon, within rounding.
    for (const PolygonVertex* v : out) {
      // If the reference is empty, best keeps this huge value and the check fails, as it should
      // for a polygon drawn where none is visible.
      double best = 1e300;
      for (const auto& r : reference) {
        best = std::min(best, std::max({std::fabs(r[0] - v->x), std::fabs(r[1] - v->y), std::fabs(r[2] - v->z)}));
      }
      // Rounding of each pass compounds at corners cut by several planes.
      const double tolerance = 3 + 1e-4 * scale;
      if (best <= tolerance) ++compared;
      EXPECT_LE(best, tolerance) << "round " << round << " got " << v->x << " " << v->y << " " << v->z;
    }
  }
  EXPECT_GT(visible, 300);
  EXPECT_GT(compared, 1000);
}

TEST_F(Clip3d, PolygonsBeyondThePoolAreInvisible) {
  // 200 vertices on a circle crossing all four sides: fits the pool whole,
  // but its crossings need more records than are left.
  auto circle = [](int n, double r) {
    std::vector<std::array<int32_t, 3>> points;
    for (int i = 0; i < n; ++i) {
      const double a = -2 * M_PI * i / n;
      points.push_back({int32_t(r * std::cos(a)), 1000, int32_t(r * std::sin(a))});
    }
    return points;
  };
  std::vector<PolygonVertex> input;
  auto full_clip = [&](int n, double r) {
    input.assign(n, PolygonVertex{});
    const auto points = circle(n, r);
    for (int i = 0; i < n; ++i) {
      input[i].x = points[i][0];
      input[i].y = points[i][1];
      input[i].z = points[i][2];  // unscaled: x 4/3 inside
      input[i].next = i + 1 < n ? &input[i + 1] : nullptr;
    }
    return get_3d_clipped_polygon(input.data());
  };
  // The full clip scales z by 4/3, so radius 500 reaches about 667 at depth 1000 and stays inside;
  // radius 1100 is beyond the sides in both x and z.
  EXPECT_NE(full_clip(200, 500), nullptr);           // wholly inside
  EXPECT_NE(full_clip(100, 1100), nullptr);          // crosses, room left
  EXPECT_EQ(full_clip(255, 1100), nullptr);          // crosses, no room
  EXPECT_EQ(full_clip(300, 500), nullptr);           // more than the pool
  // A raw clip given a start record outside the pool draws nothing.
  Polygon p({{0, 100, 0}, {200, 100, 0}, {0, 100, 50}});
  EXPECT_EQ(clip_raw_3d_polygon(p.any(), p.first(), p.last(), vertex_buffer + VERTEX_BUFFER_SIZE),
            nullptr);
}

}  // namespace
}  // namespace vrel
