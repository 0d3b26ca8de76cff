// Screen lines: the worked examples as golden pixels, the run-sliced fast
// routine against the plain per-pixel walk, and the runs.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "library/graphics/lines.h"
#include "library/graphics/tests/polygon_test_support.h"
#include "library/os/cpu_features.h"

namespace vrel {
namespace {

using test_support::TestScreen;
using Pixels = std::set<std::pair<int, int>>;

Pixels lit(const TestScreen& s, int width, int height) {
  Pixels out;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (s.at(x, y)) out.insert({x, y});
    }
  }
  return out;
}

struct LineCase {
  int x1, y1, x2, y2;
  Pixels expected;
};

TEST(LineDraw, WorkedExamplesDrawTheirPixelsInBothDirections) {
  const LineCase cases[] = {
      {3, 2, 3, 2, {{3, 2}}},
      {0, 0, 10, 2,
       {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 2}, {9, 2},
        {10, 2}}},
      {10, 2, 0, 0,
       {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 2}, {9, 2},
        {10, 2}}},
      {0, 0, 1, 3, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
      {0, 0, 4, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
      {4, 1, 0, 0, {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}}},
      {0, 0, 3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {3, 0, 0, 3, {{3, 0}, {2, 1}, {1, 2}, {0, 3}}},
  };
  for (const LineCase& c : cases) {
    for (int fast = 0; fast < 2; ++fast) {
      TestScreen screen(12, 6, 3);
      if (fast) {
        draw_line(1, c.x1, c.y1, c.x2, c.y2);
      } else {
        draw_line_reference(1, c.x1, c.y1, c.x2, c.y2);
      }
      EXPECT_EQ(lit(screen, 12, 6), c.expected)
          << (fast ? "fast " : "reference ") << c.x1 << "," << c.y1 << " to " << c.x2 << ","
          << c.y2;
      EXPECT_TRUE(screen.guards_intact());
    }
  }
}

// The walks of every vector level the processor has.
class LineDrawPaths : public ::testing::TestWithParam<VectorLevel> {
 protected:
  void SetUp() override { set_vector_level(GetParam()); }
  void TearDown() override { set_vector_level(best_vector_level()); }
};
INSTANTIATE_TEST_SUITE_P(Levels, LineDrawPaths,
                         ::testing::Values(VectorLevel::portable, VectorLevel::avx2));

TEST_P(LineDrawPaths, FastLinesMatchThePlainWalkInEveryOctant) {
  constexpr int W = 53, H = 37;
  uint32_t seed = 7;
  auto next = [&seed](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) & 0x7fff) % n;
  };
  for (int i = 0; i < 4000; ++i) {
    const int x1 = next(W), y1 = next(H), x2 = next(W), y2 = next(H);
    TestScreen fast(W, H, 5), plain(W, H, 5);
    set_active_screen(fast.screen());
    draw_line(static_cast<uint8_t>(1 + i % 200), x1, y1, x2, y2);
    set_active_screen(plain.screen());
    draw_line_reference(static_cast<uint8_t>(1 + i % 200), x1, y1, x2, y2);
    ASSERT_EQ(fast.memory(), plain.memory()) << x1 << "," << y1 << " to " << x2 << "," << y2;
  }
}

// Every slope of these lengths in all eight octants, against the walk as
// it reads: draw fast in colour 1, then take each walked pixel back to 0;
// a line is major + 1 distinct pixels, so none may be found unset.
TEST_P(LineDrawPaths, EverySlopeOfManyLengthsMatchesThePlainWalk) {
  constexpr int SIZE = 600, MID = 299;
  TestScreen screen(SIZE, SIZE);
  std::vector<int> majors;
  for (int m = 1; m <= 80; ++m) majors.push_back(m);
  for (int m : {97, 128, 255, 298, 299}) majors.push_back(m);
  for (int major : majors) {
    for (int minor = 0; minor <= major; ++minor) {
      for (int octant = 0; octant < 8; ++octant) {
        const int sx = octant & 4 ? -1 : 1, sy = octant & 2 ? -1 : 1;
        const bool major_x = octant & 1;
        if (major_x && minor == major) continue;  // 45 degrees is y-major
        const int dx = sx * (major_x ? major : minor), dy = sy * (major_x ? minor : major);
        draw_line(1, MID, MID, MID + dx, MID + dy);
        int x = MID, y = MID, e = (major + 1) / 2;
        for (int i = 0;; ++i) {
          ASSERT_EQ(screen.at(x, y), 1) << "pixel " << i << " of " << dx << "," << dy;
          screen.at(x, y) = 0;
          if (i == major) break;
          (major_x ? x : y) += major_x ? sx : sy;
          e -= minor;
          if (e <= 0) {
            e += major;
            (major_x ? y : x) += major_x ? sy : sx;
          }
        }
      }
    }
  }
  EXPECT_EQ(screen.count(0), SIZE * SIZE);
  EXPECT_TRUE(screen.guards_intact());
}

// Lines across a screen wider than the row runs' closed form reaches, and
// the widths either side of that limit.
TEST_P(LineDrawPaths, LinesAcrossAVeryWideScreenMatchThePlainWalk) {
  constexpr int W = 8300, H = 40;
  TestScreen fast(W, H), plain(W, H);
  for (int x2 : {8190, 8191, 8192, 8299}) {
    for (int y2 : {0, 1, 2, 39}) {
      for (int flip = 0; flip < 2; ++flip) {
        const int x1 = flip ? x2 : 0, y1 = flip ? y2 : 0;
        const int x2_ = flip ? 0 : x2, y2_ = flip ? 0 : y2;
        set_active_screen(fast.screen());
        draw_line(3, x1, y1, x2_, y2_);
        set_active_screen(plain.screen());
        draw_line_reference(3, x1, y1, x2_, y2_);
        ASSERT_EQ(fast.memory(), plain.memory()) << x1 << "," << y1 << " to " << x2_ << "," << y2_;
      }
    }
  }
}

TEST(LineDraw, RunsCoverExactlyTheirColumnsOrRows) {
  struct RunCase {
    bool horizontal;
    int a, b, at;  // ends and the row (or column)
    int first, last;
  };
  const RunCase cases[] = {
      {true, 9, 2, 1, 2, 9},    // ends given the wrong way round
      {true, 3, 9, 2, 3, 9},    // 7 pixels from an odd column
      {true, 3, 10, 3, 3, 10},  // 8 pixels from an odd column
      {true, 1, 19, 0, 1, 19},  // word stores with both tails
      {true, 5, 5, 4, 5, 5},
      {false, 4, 0, 7, 0, 4},
      {false, 2, 5, 0, 2, 5},
  };
  for (const RunCase& c : cases) {
    TestScreen screen(20, 6, 3);
    if (c.horizontal) {
      draw_hline(9, c.a, c.b, c.at);
    } else {
      draw_vline(9, c.at, c.a, c.b);
    }
    Pixels expected;
    for (int i = c.first; i <= c.last; ++i) {
      expected.insert(c.horizontal ? std::pair{i, c.at} : std::pair{c.at, i});
    }
    EXPECT_EQ(lit(screen, 20, 6), expected) << c.a << " to " << c.b << " at " << c.at;
    EXPECT_TRUE(screen.guards_intact());
  }
}

// Every run length up to 130 from every column modulo 4: the short, the
// 16-byte and the long stores each cover exactly their columns.
TEST(LineDraw, HorizontalRunsOfEveryLength) {
  TestScreen screen(140, 1, 3);
  for (int width = 1; width <= 130; ++width) {
    for (int start = 0; start < 4; ++start) {
      draw_hline(7, start, start + width - 1, 0);
      for (int x = 0; x < 140; ++x) {
        ASSERT_EQ(screen.at(x, 0), x >= start && x < start + width ? 7 : 0)
            << "width " << width << " from " << start << " at " << x;
        screen.at(x, 0) = 0;
      }
      ASSERT_TRUE(screen.guards_intact());
    }
  }
}

#ifndef NDEBUG
TEST(LineDrawDeathTest, AnEndOutsideTheScreenIsCaughtInTestBuilds) {
  TestScreen screen(10, 10);
  EXPECT_DEATH(draw_line(1, 0, 0, 10, 5), "out of range");
  EXPECT_DEATH(draw_line(1, -1, 0, 5, 5), "out of range");
  EXPECT_DEATH(draw_hline(1, 0, 10, 2), "out of range");
  EXPECT_DEATH(draw_vline(1, 3, 0, 10), "out of range");
}
#endif

}  // namespace
}  // namespace vrel
