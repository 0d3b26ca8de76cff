/*
 * Checks that the middle and the far end of very long segments from the origin are measured as
 * lying on them, within 2 units. The trigonometric tables are computed before each test. Fixed
 * segments also have the foot of the perpendicular checked; 3000 generated ones have only the
 * distance checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <random>

#include "library/maths/maths.h"

namespace vrel {
namespace {

class LongSegments : public ::testing::Test {
 protected:
  void SetUp() override { compute_trig_tables(); }
};

// Segments from the origin whose length lies just under a whole number:
// both normalised vectors are then so close to 1.0 that their product
// rounds up to 2^31. Points on them must count as on them.
TEST_F(LongSegments, PointsOnTheSegmentAreNeverOutsideIt) {
  struct Case {
    Vector3 second;
    Vector3 point;
  };
  const Case cases[] = {
      {{326518729, 44224057, 412539163}, {326518729, 44224057, 412539163}},  // the far end
      {{452152152, 86274217, 39043341}, {452152152, 86274217, 39043341}},
      {{17812176, 243838906, 32977504}, {8906088, 121919453, 16488752}},  // the middle
      {{118039040, 248599330, 50180546}, {59019520, 124299665, 25090273}},
      {{4644990, 124171846, 71754990}, {2322495, 62085923, 35877495}},
  };
  const Vector3 first{0, 0, 0};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.second.x << "," << c.second.y << "," << c.second.z);
    EXPECT_LE(get_3d_perpendicular_distance_of_point_from_line(first, c.second, c.point), 2);
    Vector3 foot{};
    EXPECT_LE(get_closest_approach_point(first, c.second, c.point, foot), 2);
    // A point taken as outside gets the second end as its foot, so in the third case x would be
    // 8906088 off here.
    EXPECT_LE(std::abs(foot.x - c.point.x), 2);
    EXPECT_LE(std::abs(foot.y - c.point.y), 2);
    EXPECT_LE(std::abs(foot.z - c.point.z), 2);
  }
}

TEST_F(LongSegments, ManyNearWholeLengthsKeepTheirMiddleAndFarEnd) {
  std::mt19937_64 rng(11);
  int checked = 0;
  while (checked < 3000) {
    const std::int64_t n = static_cast<std::int64_t>(rng() % (1u << 28)) + (1 << 24);
    const std::int64_t a = static_cast<std::int64_t>(rng() % n), b = static_cast<std::int64_t>(rng() % n);
    // n stays below 2^29, so n * n fits in 64 bits. With c the largest root that fits in the rest,
    // the squared length lies from (n - 1)^2 to n^2 - 1, which makes the length just short of n.
    const std::int64_t rest = n * n - 1 - a * a - b * b;
    if (rest < 0) continue;
    auto c = static_cast<std::int64_t>(std::sqrt(static_cast<long double>(rest)));
    while ((c + 1) * (c + 1) <= rest) ++c;
    while (c * c > rest) --c;
    // Only even components halve to an exact middle.
    if ((a | b | c) & 1) continue;
    const Vector3 first{0, 0, 0};
    const Vector3 second{static_cast<std::int32_t>(a), static_cast<std::int32_t>(b),
                         static_cast<std::int32_t>(c)};
    const Vector3 middle{second.x / 2, second.y / 2, second.z / 2};
    ASSERT_LE(get_3d_perpendicular_distance_of_point_from_line(first, second, middle), 2)
        << a << "," << b << "," << c;
    ASSERT_LE(get_3d_perpendicular_distance_of_point_from_line(first, second, second), 2)
        << a << "," << b << "," << c;
    ++checked;
  }
}

}  // namespace
}  // namespace vrel
