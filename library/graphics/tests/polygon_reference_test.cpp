// The fast fills against the plain reference rasteriser, pixel for pixel,
// on awkward shapes and on random polygons, for every fill.
#include "library/graphics/polygon_reference.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "library/graphics/palette.h"
#include "library/graphics/polygon.h"
#include "library/graphics/tests/polygon_test_support.h"
#include "library/graphics/texture_spans.h"
#include "library/os/cpu_features.h"

namespace vrel {
namespace {

using test_support::TestPolygon;
using test_support::TestScreen;

constexpr ReferenceFill all_fills[] = {
    ReferenceFill::pattern,
    ReferenceFill::gouraud_shaded,
    ReferenceFill::fine_meshed,
    ReferenceFill::medium_meshed,
    ReferenceFill::coarse_meshed,
    ReferenceFill::translucent,
    ReferenceFill::heat_hazed,
    ReferenceFill::textured,
    ReferenceFill::masked_textured,
    ReferenceFill::constant_shaded_textured,
    ReferenceFill::constant_shaded_masked_textured,
    ReferenceFill::gouraud_shaded_textured,
    ReferenceFill::gouraud_shaded_masked_textured,
};

void fast_fill(ReferenceFill fill, const PolygonVertex* first, const ReferenceFillParameters& p) {
  switch (fill) {
    case ReferenceFill::pattern:
      return fill_polygon(first, p.pattern);
    case ReferenceFill::gouraud_shaded:
      return fill_gouraud_shaded_polygon(first, p.pattern);
    case ReferenceFill::fine_meshed:
      return fill_fine_meshed_polygon(first, p.pattern);
    case ReferenceFill::medium_meshed:
      return fill_medium_meshed_polygon(first, p.pattern);
    case ReferenceFill::coarse_meshed:
      return fill_coarse_meshed_polygon(first, p.pattern);
    case ReferenceFill::translucent:
      return fill_translucent_polygon(first, *p.map);
    case ReferenceFill::heat_hazed:
      return fill_translucent_heat_hazed_polygon(first);
    case ReferenceFill::textured:
      return fill_textured_polygon(first, *p.texture);
    case ReferenceFill::masked_textured:
      return fill_masked_textured_polygon(first, *p.texture);
    case ReferenceFill::constant_shaded_textured:
      return fill_constant_shaded_textured_polygon(first, *p.texture, p.intensity);
    case ReferenceFill::constant_shaded_masked_textured:
      return fill_constant_shaded_masked_textured_polygon(first, *p.texture, p.intensity);
    case ReferenceFill::gouraud_shaded_textured:
      return fill_gouraud_shaded_textured_polygon(first, *p.texture);
    case ReferenceFill::gouraud_shaded_masked_textured:
      return fill_gouraud_shaded_masked_textured_polygon(first, *p.texture);
  }
}

std::string describe(const TestPolygon& polygon) {
  std::ostringstream out;
  for (size_t i = 0; i < polygon.size(); ++i) {
    const PolygonVertex& v = polygon[i];
    out << "(" << v.screen_x << "," << v.screen_y << " u" << v.u << " v" << v.v << " i"
        << v.intensity << ") ";
  }
  return out.str();
}

class FastAgainstReference : public ::testing::Test {
 protected:
  static constexpr int32_t WIDTH = 61, HEIGHT = 47, MODULO = 5;

  void SetUp() override {
    for (int c = 0; c < 256; ++c) {
      for (int i = 0; i < 256; ++i) colour_intensity[c][i] = static_cast<uint8_t>(random_());
      map_.colour[c] = static_cast<uint8_t>(random_());
    }
    for (int index = 0; index <= MAX_TEXTURE_SIZE_INDEX; ++index) {
      const int32_t stride = 16 << index;
      texels_[index].resize(static_cast<size_t>(stride) * stride);
      // About one texel in five transparent.
      for (uint8_t& t : texels_[index]) t = random_() % 5 ? static_cast<uint8_t>(random_()) : 0;
      textures_[index] = {index, stride, texels_[index].data()};
    }
  }

  uint32_t random(uint32_t below) { return random_() % below; }

  enum class Intensities { in_range, wild, slow_ramp };

  // Fresh attributes for every vertex, inside texture `index`. Slow ramps
  // keep the vertices' intensities within a few shade columns of each other
  // (anywhere in the 32 bits, equal a quarter of the time).
  void randomise_attributes(TestPolygon& p, int index, Intensities intensities) {
    const uint32_t limit = (16u << index) << 16;
    const uint32_t base = random_();
    const bool equal = random(4) == 0;
    for (size_t i = 0; i < p.size(); ++i) {
      p[i].u = static_cast<int32_t>(random(limit));
      p[i].v = static_cast<int32_t>(random(limit));
      switch (intensities) {
        case Intensities::in_range:
          p[i].intensity = static_cast<int32_t>(random_() >> 1);
          break;
        case Intensities::wild:
          p[i].intensity = static_cast<int32_t>(random_());
          break;
        case Intensities::slow_ramp:
          p[i].intensity = static_cast<int32_t>(base + (equal ? 0 : random(1u << 25)));
          break;
      }
    }
  }

  // Draws the polygon with every fill, each time over the same random
  // picture, once by the reference and once fast; all memory must match.
  // Set by the tests that need a wider screen, or attributes of their own.
  int32_t screen_width_ = WIDTH, screen_height_ = HEIGHT;
  bool keep_attributes_ = false;

  void expect_same(TestPolygon polygon, Intensities intensities = Intensities::in_range) {
    TestScreen screen(screen_width_, screen_height_, MODULO);
    for (ReferenceFill fill : all_fills) {
      const int index = keep_attributes_ ? 0 : static_cast<int>(random(MAX_TEXTURE_SIZE_INDEX + 1));
      if (!keep_attributes_) randomise_attributes(polygon, index, intensities);
      ReferenceFillParameters p;
      p.pattern = random(2) ? (random(256) * 0x01010101u) : random_();
      if (random(2)) p.pattern = (p.pattern & 0xFFFF) * 0x00010001u;  // a proper a, b, a, b
      p.map = &map_;
      p.texture = &textures_[index];
      p.intensity = static_cast<int32_t>(random_());
      for (int32_t y = 0; y < screen_height_; ++y) {
        for (int32_t x = 0; x < screen_width_; ++x)
          screen.at(x, y) = static_cast<uint8_t>(random_());
      }
      const std::vector<uint8_t> before = screen.memory();
      reference_fill(polygon.first(), fill, p);
      const std::vector<uint8_t> expected = screen.memory();
      const std::string expected_text = screen.text();
      for (VectorLevel level :
           {VectorLevel::portable, VectorLevel::avx2, VectorLevel::avx2_gather}) {
        set_vector_level(level);
        screen.load(before);
        fast_fill(fill, polygon.first(), p);
        set_vector_level(best_vector_level());
        if (screen.memory() != expected) {
          ADD_FAILURE() << "fill " << static_cast<int>(fill) << " at vector level "
                        << static_cast<int>(level) << " differs for " << describe(polygon)
                        << "\nreference:\n"
                        << expected_text << "\nfast:\n"
                        << screen.text();
          return;
        }
        ASSERT_TRUE(screen.guards_intact());
      }
    }
  }

  TestPolygon random_convex(int32_t max_points) {
    // Convex hull (monotone chain) of random points: positive area, which
    // on a screen whose rows grow downward is clockwise.
    std::vector<std::pair<int32_t, int32_t>> points;
    const int n = 3 + static_cast<int>(random(static_cast<uint32_t>(max_points - 2)));
    const int32_t w = 1 + static_cast<int32_t>(random(WIDTH)),
                  h = 1 + static_cast<int32_t>(random(HEIGHT));
    const int32_t x0 = static_cast<int32_t>(random(WIDTH - w + 1));
    const int32_t y0 = static_cast<int32_t>(random(HEIGHT - h + 1));
    for (int i = 0; i < n; ++i) {
      points.emplace_back(x0 + static_cast<int32_t>(random(w)),
                          y0 + static_cast<int32_t>(random(h)));
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());
    auto cross = [](auto o, auto a, auto b) {
      return int64_t{a.first - o.first} * (b.second - o.second) -
             int64_t{a.second - o.second} * (b.first - o.first);
    };
    std::vector<std::pair<int32_t, int32_t>> hull(2 * points.size());
    size_t k = 0;
    for (size_t i = 0; i < points.size(); ++i) {
      while (k >= 2 && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
      hull[k++] = points[i];
    }
    for (size_t i = points.size() - 1, t = k + 1; i-- > 0;) {
      while (k >= t && cross(hull[k - 2], hull[k - 1], points[i]) <= 0) --k;
      hull[k++] = points[i];
    }
    if (k > 1) --k;  // the chain ends where it began
    hull.resize(k);
    TestPolygon polygon;
    const size_t start = random(static_cast<uint32_t>(hull.size()));
    for (size_t i = 0; i < hull.size(); ++i) {
      const auto& q = hull[(start + i) % hull.size()];
      polygon.add(q.first, q.second);
    }
    return polygon;
  }

  TestPolygon random_soup(int max_points) {
    TestPolygon polygon;
    const int n = 1 + static_cast<int>(random(static_cast<uint32_t>(max_points)));
    for (int i = 0; i < n; ++i) {
      polygon.add(static_cast<int32_t>(random(WIDTH)), static_cast<int32_t>(random(HEIGHT)));
    }
    return polygon;
  }

  std::mt19937 random_{20240611};
  ColourMap map_{};
  std::vector<uint8_t> texels_[MAX_TEXTURE_SIZE_INDEX + 1];
  TextureDescriptor textures_[MAX_TEXTURE_SIZE_INDEX + 1];
};

TEST_F(FastAgainstReference, AwkwardShapes) {
  constexpr int32_t R = WIDTH - 1, B = HEIGHT - 1;
  const std::vector<TestPolygon> shapes = {
      {{0, 0}},
      {{R, B}},
      {{R, 0}, {R, B}},                      // zero width down the last column
      {{0, B}, {R, B}},                      // one row, the last
      {{R, 3}, {0, 3}},                      // one row walked leftward
      {{0, 0}, {R, 0}, {R, B}, {0, B}},      // the whole screen
      {{R, B}, {0, B}, {0, 0}, {R, 0}},      // the whole screen, counter-clockwise
      {{3, 3}, {3, 3}, {9, 6}},              // a repeated vertex
      {{2, 2}, {12, 2}, {22, 2}},            // collinear, horizontal
      {{2, 2}, {7, 12}, {12, 22}},           // collinear, sloping
      {{56, 20}, {53, 26}, {53, 25}},        // crossing sides
      {{1, 0}, {R, 1}, {R - 1, 2}, {0, 1}},  // rows of one or two pixels
      {{0, 0}, {3, 40}, {4, 41}, {1, 1}},    // steep sliver
      {{30, 5}, {31, 5}, {31, 6}, {30, 6}},
      {{10, 10}, {50, 12}, {12, 40}},
      {{10, 10}, {12, 40}, {50, 12}},  // counter-clockwise
  };
  for (const TestPolygon& shape : shapes) expect_same(shape);
  for (size_t start = 0; start < 4; ++start) expect_same(shapes[5].rotated(start));
}

// Spans of every width from 1 to 20 at every start column modulo 4 and on
// even and odd rows: the short, word and tail paths of each span drawer.
TEST_F(FastAgainstReference, EveryShortSpanWidthAndAlignment) {
  for (int32_t y = 0; y < 2; ++y) {
    for (int32_t left = 0; left < 4; ++left) {
      for (int32_t width = 1; width <= 20; ++width) {
        expect_same({{left + 1, 1 + y},
                     {left + width, 1 + y},
                     {left + width, 1 + y + 1},
                     {left + 1, 1 + y + 1}});
      }
    }
  }
}

// Rows as wide as the vector paths take: every width up to 300 at every
// start column modulo 8 (whole rounds of stores, every remainder, the jump
// into the unrolled stores and the final store that ends at the span's end).
TEST_F(FastAgainstReference, WideSpansOfEveryWidthAndAlignment) {
  screen_width_ = 310;
  screen_height_ = 3;
  for (int32_t width = 1; width <= 300; ++width) {
    const int32_t left = width % 8;
    expect_same({{left, 0}, {left + width - 1, 0}, {left + width - 1, 2}, {left, 2}});
  }
}

// Texels near the start of the texture, where the eight-pixel texel reads
// would begin before the texels: u runs down to 0 and up from it, in rows
// 0 and 1 of the texture, for every family.
TEST_F(FastAgainstReference, TexelsAtTheStartOfTheTexture) {
  keep_attributes_ = true;
  for (int32_t width : {8, 9, 16, 23, 40, 61}) {
    for (int rising = 0; rising < 2; ++rising) {
      TestPolygon box{{0, 0}, {width - 1, 0}, {width - 1, 1}, {0, 1}};
      const int32_t far = (width - 1) << 16;
      box[0].u = box[3].u = rising ? 0 : far;
      box[1].u = box[2].u = rising ? far : 0;
      box[0].v = box[1].v = 0;
      box[2].v = box[3].v = 0x1FFFF;
      for (size_t i = 0; i < box.size(); ++i)
        box[i].intensity = static_cast<int32_t>(random_() >> 1);
      expect_same(box);
    }
  }
}

TEST_F(FastAgainstReference, RandomConvexPolygons) {
  for (int i = 0; i < 300; ++i) expect_same(random_convex(3 + i % 8));
}

// Any vertex list inside the screen, convex or not, in any order, with
// intensities over the whole 32 bits: the two follow the same rules.
TEST_F(FastAgainstReference, RandomVertexLists) {
  for (int i = 0; i < 200; ++i) expect_same(random_soup(6), Intensities::wild);
}

// Shades that change column only every few pixels, rising, falling, level
// and across the top of the 32 bits, on wide polygons.
TEST_F(FastAgainstReference, SlowShadeRamps) {
  const TestPolygon screen_box{{0, 0}, {WIDTH - 1, 0}, {WIDTH - 1, HEIGHT - 1}, {0, HEIGHT - 1}};
  for (int i = 0; i < 60; ++i) {
    expect_same(screen_box, Intensities::slow_ramp);
    expect_same(random_convex(6), Intensities::slow_ramp);
  }
}

// Bounds alone take walks of their own, a vector form for small edges and a
// plain one; each is run here.
constexpr VectorLevel bounds_levels[] = {VectorLevel::portable, VectorLevel::avx2};

// The row range and the x bounds of every row match.
void expect_same_bounds(const ScanTables& expected) {
  const ScanTables& got = scan_tables;
  ASSERT_EQ(got.scan_y_min, expected.scan_y_min);
  ASSERT_EQ(got.scan_y_max, expected.scan_y_max);
  for (int32_t y = got.scan_y_min; y <= got.scan_y_max; ++y) {
    ASSERT_EQ(got.lhs_scan_x_crt[y], expected.lhs_scan_x_crt[y]) << "row " << y;
    ASSERT_EQ(got.rhs_scan_x_crt[y], expected.rhs_scan_x_crt[y]) << "row " << y;
  }
}

// Every edge direction and slope up to 20 pixels: the scan tables match,
// bounds and every attribute.
TEST_F(FastAgainstReference, EdgeWalksWriteTheSameTables) {
  TestScreen screen(41, 41);
  static ScanTables expected;
  for (int32_t dx = -20; dx <= 20; ++dx) {
    for (int32_t dy = -20; dy <= 20; ++dy) {
      TestPolygon edge{{20, 20}, {20 + dx, 20 + dy}};
      edge[0].intensity = static_cast<int32_t>(random_());
      edge[1].intensity = static_cast<int32_t>(random_());
      edge[0].u = static_cast<int32_t>(random_());
      edge[1].u = static_cast<int32_t>(random_());
      edge[1].v = static_cast<int32_t>(random_());
      reference_scan_convert(expected, edge.first());
      scan_convert_gouraud_shaded_textured_polygon(edge.first());
      const ScanTables& got = scan_tables;
      ASSERT_EQ(got.scan_y_min, expected.scan_y_min);
      ASSERT_EQ(got.scan_y_max, expected.scan_y_max);
      for (int32_t y = got.scan_y_min; y <= got.scan_y_max; ++y) {
        SCOPED_TRACE(testing::Message() << "dx " << dx << " dy " << dy << " row " << y);
        ASSERT_EQ(got.lhs_scan_x_crt[y], expected.lhs_scan_x_crt[y]);
        ASSERT_EQ(got.rhs_scan_x_crt[y], expected.rhs_scan_x_crt[y]);
        ASSERT_EQ(got.lhs_scan_intensity[y], expected.lhs_scan_intensity[y]);
        ASSERT_EQ(got.rhs_scan_intensity[y], expected.rhs_scan_intensity[y]);
        ASSERT_EQ(got.lhs_scan_x_texture[y], expected.lhs_scan_x_texture[y]);
        ASSERT_EQ(got.rhs_scan_x_texture[y], expected.rhs_scan_x_texture[y]);
        ASSERT_EQ(got.lhs_scan_y_texture[y], expected.lhs_scan_y_texture[y]);
        ASSERT_EQ(got.rhs_scan_y_texture[y], expected.rhs_scan_y_texture[y]);
      }
      for (VectorLevel level : bounds_levels) {
        set_vector_level(level);
        scan_convert_polygon(edge.first());
        set_vector_level(best_vector_level());
        SCOPED_TRACE(testing::Message() << "bounds only, dx " << dx << " dy " << dy << " level "
                                        << static_cast<int>(level));
        expect_same_bounds(expected);
        if (HasFatalFailure()) return;
      }
    }
  }
}

// Triangles of every winding and shape in and around the size whose edges
// the small-triangle form takes (31 pixels), level edges and all, at the
// screen's edges and anywhere else, with attributes over the whole 32
// bits: each converter's tables match, bounds and what it carries.
TEST_F(FastAgainstReference, SmallTrianglesWriteTheSameTables) {
  constexpr int32_t SIZE = 200;
  TestScreen screen(SIZE, SIZE);
  static ScanTables expected;
  struct Converter {
    void (*convert)(const PolygonVertex*);
    bool intensity, texture;
  };
  const Converter converters[] = {{scan_convert_polygon, false, false},
                                  {scan_convert_gouraud_shaded_polygon, true, false},
                                  {scan_convert_textured_polygon, false, true},
                                  {scan_convert_gouraud_shaded_textured_polygon, true, true}};
  for (int i = 0; i < 20000; ++i) {
    const int32_t box = i % 3 == 0 ? 33 : i % 3 == 1 ? 32 : 12;
    const int32_t x0 = static_cast<int32_t>(random(SIZE - box));
    const int32_t y0 = static_cast<int32_t>(random(SIZE - box));
    TestPolygon triangle;
    for (int k = 0; k < 3; ++k) {
      PolygonVertex& v = triangle.add(x0 + static_cast<int32_t>(random(box)),
                                      y0 + static_cast<int32_t>(random(box)));
      v.intensity = static_cast<int32_t>(random_());
      v.u = static_cast<int32_t>(random_());
      v.v = static_cast<int32_t>(random_());
    }
    reference_scan_convert(expected, triangle.first());
    const Converter& c = converters[i % 4];
    for (VectorLevel level : bounds_levels) {
      set_vector_level(level);
      c.convert(triangle.first());
      set_vector_level(best_vector_level());
      SCOPED_TRACE(testing::Message() << describe(triangle) << "converter " << i % 4 << " level "
                                      << static_cast<int>(level));
      expect_same_bounds(expected);
      if (HasFatalFailure()) return;
      const ScanTables& got = scan_tables;
      for (int32_t y = got.scan_y_min; y <= got.scan_y_max; ++y) {
        SCOPED_TRACE(testing::Message() << "row " << y);
        if (c.intensity) {
          ASSERT_EQ(got.lhs_scan_intensity[y], expected.lhs_scan_intensity[y]);
          ASSERT_EQ(got.rhs_scan_intensity[y], expected.rhs_scan_intensity[y]);
        }
        if (c.texture) {
          ASSERT_EQ(got.lhs_scan_x_texture[y], expected.lhs_scan_x_texture[y]);
          ASSERT_EQ(got.rhs_scan_x_texture[y], expected.rhs_scan_x_texture[y]);
          ASSERT_EQ(got.lhs_scan_y_texture[y], expected.lhs_scan_y_texture[y]);
          ASSERT_EQ(got.rhs_scan_y_texture[y], expected.rhs_scan_y_texture[y]);
        }
      }
    }
  }
}

// Edges as long as a screen allows, every direction, steep and shallow,
// with heights and widths that stress the quotients (1, 2, powers of two,
// primes, the largest, either side of the small edges' and the closed
// form's limits): the bounds match the plain walk row for row.
TEST_F(FastAgainstReference, LongEdgesWriteTheSameBounds) {
  TestScreen screen(5000, 600);
  static ScanTables expected;
  const int32_t sizes[] = {0,   1,   2,   3,   7,   8,   31,  32,  33,  64,   127,  128,
                           255, 256, 479, 509, 598, 599, 640, 997, 999, 4095, 4096, 4999};
  for (int32_t adx : sizes) {
    for (int32_t ady : sizes) {
      if (ady > 599) continue;
      for (int direction = 0; direction < 4; ++direction) {
        const bool left = direction & 1, up = direction & 2;
        const int32_t x0 = left ? adx : 0, y0 = up ? ady : 0;
        TestPolygon edge{{x0, y0}, {left ? x0 - adx : x0 + adx, up ? y0 - ady : y0 + ady}};
        reference_scan_convert(expected, edge.first());
        for (VectorLevel level : bounds_levels) {
          set_vector_level(level);
          scan_convert_polygon(edge.first());
          set_vector_level(best_vector_level());
          SCOPED_TRACE(testing::Message() << "dx " << adx << " dy " << ady << " direction "
                                          << direction << " level " << static_cast<int>(level));
          expect_same_bounds(expected);
          if (HasFatalFailure()) return;
        }
      }
    }
  }
}

}  // namespace
}  // namespace vrel
