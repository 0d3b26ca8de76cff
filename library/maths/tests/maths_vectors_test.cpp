/*
 * Checks the integer vector functions: angles from coordinates, square roots, ranges, normalising,
 * distance to a segment and the angles between two vectors. Expected values come from hand-worked
 * cases, from floating point or from a slow bitwise root, and seeded generators make the random
 * inputs the same on every run. The fixture prepares the lookup tables in a scratch directory
 * before each test.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <random>

#include "library/maths/maths.h"
#include "library/maths/tests/maths_test_support.h"

namespace vrel {
namespace {

class Vectors : public test_support::ScratchDirectory {
 protected:
  void SetUp() override {
    ScratchDirectory::SetUp();
    initialise_maths_library();
  }
};

constexpr double units_per_radian = 4294967296.0 / (2 * M_PI);

// The square root as the bit-pair method finds it, bit by bit from the top.
std::uint32_t reference_isqrt64(std::uint64_t value) {
  // Without this the scan below would find no set bits and shift by a negative count.
  if (value == 0) return 0;
  int shift = 62;
  while (((value >> shift) & 3) == 0) shift -= 2;
  // The highest nonzero bit pair fixes the root's top bit. For 10 that pair is at shift 2, so root
  // starts at 2; then 3 is tried, and 9 <= 10 keeps it.
  std::uint64_t root = std::uint64_t{1} << (shift / 2);
  for (int bit = shift / 2 - 1; bit >= 0 && root * root != value; --bit) {
    const std::uint64_t candidate = root | std::uint64_t{1} << bit;
    if (candidate * candidate <= value) root = candidate;
  }
  return static_cast<std::uint32_t>(root);
}

TEST_F(Vectors, Iarctan360fAxesDiagonalsAndOctants) {
  struct Case {
    std::int32_t x, y;
    BinaryAngle expected;
  };
  const Case exact[] = {
      {0, 0, 0},           {1, 0, 0x40000000}, {0, -1, 0x80000000}, {-5, 0, 0xC0000000},
      {0, 7, 0},           {3, 3, 0x20000000}, {3, -3, 0x60000000}, {-3, -3, 0xA0000000},
      {-3, 3, 0xE0000000}, {INT_MAX, INT_MAX, 0x20000000},
  };
  for (const Case& c : exact) {
    EXPECT_EQ(iarctan360f(c.x, c.y), c.expected) << c.x << ", " << c.y;
  }
  // One point in each octant, against atan2 to the arctangent table's step.
  const std::int32_t points[][2] = {{100, 1000},  {1000, 100},  {1000, -100}, {100, -1000},
                                    {-100, -1000}, {-1000, -100}, {-1000, 100}, {-100, 1000},
                                    {123456789, -987654321}, {-2000000000, 1999999999}};
  for (const auto& p : points) {
    const double expected = std::atan2(p[0], p[1]) * units_per_radian;
    // The signed cast reads angles past half a turn as negative, as atan2 returns them. The
    // arctangent table's widest step is 166886 units, so the tolerance covers half a step, 83443,
    // with some room.
    const double got = static_cast<std::int32_t>(iarctan360f(p[0], p[1]));
    EXPECT_NEAR(got, expected, 110000) << p[0] << ", " << p[1];
  }
}

TEST_F(Vectors, Iarctan360fIsSymmetric) {
  std::mt19937 random(7);
  // INT_MIN is left out because the test negates x and y, which would overflow.
  std::uniform_int_distribution<std::int32_t> any(-INT_MAX, INT_MAX);
  for (int i = 0; i < 20000; ++i) {
    const std::int32_t x = any(random) >> (i % 31), y = any(random) >> (i % 29);
    if (x == 0 && y == 0) continue;  // no direction
    const BinaryAngle a = iarctan360f(x, y);
    ASSERT_EQ(iarctan360f(-x, y), 0u - a) << x << ", " << y;
    ASSERT_EQ(iarctan360f(x, -y), ANGLE_HALF - a) << x << ", " << y;
  }
}

TEST_F(Vectors, SquareRoots) {
  const std::uint64_t roots[] = {1, 2, 3, 65535, 65536, 65537, 3037000499u, 0xFFFFFFFEu,
                                 0xFFFFFFFFu};
  for (std::uint64_t r : roots) {
    const std::uint64_t square = r * r;
    EXPECT_EQ(isqrt64(square), r);
    EXPECT_EQ(isqrt64(square - 1), r - 1);
    // This overload takes the low word first: for r = 65536 the square plus one is passed as 1, 1.
    EXPECT_EQ(isqrt64(static_cast<std::uint32_t>(square + 1), static_cast<std::uint32_t>((square + 1) >> 32)), r)
        << r;
  }
  EXPECT_EQ(isqrt64(0u, 0u), 0u);
  EXPECT_EQ(isqrt64(0u, 1u), 65536u);  // 2^32
  EXPECT_EQ(isqrt64(0xFFFFFFFFu, 0xFFFFFFFFu), 0xFFFFFFFFu);
  std::mt19937_64 random(11);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t v = random() >> (i % 64);
    ASSERT_EQ(isqrt64(v), reference_isqrt64(v)) << v;
  }
}

TEST_F(Vectors, RangesAreTruncatedExtendedRoots) {
  EXPECT_EQ(get_3d_range(3, 4, 12), 13);
  EXPECT_EQ(get_3d_range(-3, 4, 0), 5);
  EXPECT_EQ(get_3d_range(0, 0, 0), 0);
  std::mt19937 random(3);
  // With this limit the root of three summed squares stays below 1.74 * 2^30, so it fits in 32
  // bits.
  std::uniform_int_distribution<std::int32_t> any(-0x3FFFFFFF, 0x3FFFFFFF);
  for (int i = 0; i < 100000; ++i) {
    const std::int32_t x = any(random) >> (i % 30), y = any(random) >> (i % 27), z = any(random) >> (i % 13);
    const long double sum = static_cast<long double>(x) * x + static_cast<long double>(y) * y +
                            static_cast<long double>(z) * z;
    ASSERT_EQ(get_3d_range(x, y, z), static_cast<std::int32_t>(std::sqrt(sum))) << x << " " << y << " " << z;
  }
  // The estimate is the largest magnitude plus a quarter of each other one, truncated: 4 + 3 / 4
  // gives 4, and 1000 + 100 / 4 gives 1025.
  EXPECT_EQ(get_approx_2d_range(-3, 4), 4);
  EXPECT_EQ(get_approx_2d_range(1000, -100), 1025);
  EXPECT_EQ(get_approx_3d_range(4, 0, 0), 4);
  EXPECT_EQ(get_approx_3d_range(0, 0, -4), 4);
  EXPECT_EQ(get_approx_3d_range(400, -100, 200), 400 + 25 + 50);
  EXPECT_EQ(get_approx_3d_range(100, 400, 800), 800 + 25 + 100);
}

TEST_F(Vectors, Normalising) {
  Vector3 zero{0, 0, 0};
  // The return value is the length plus one, which is also the divisor, so a zero vector gives 1
  // and stays zero.
  EXPECT_EQ(get_3d_normalised_unit_vector(zero), 1);
  EXPECT_EQ(zero, (Vector3{0, 0, 0}));
  Vector3 big{0x40000000, 0, 0};  // halved first
  // The result describes the halved vector, 0x20000000 + 1, so for large input it is not the
  // original length. Callers that need the length must allow for this.
  EXPECT_EQ(get_3d_normalised_unit_vector(big), 0x20000001);
  EXPECT_EQ(big, (Vector3{2147483644, 0, 0}));
  Vector3 v{-300, 400, 1200};
  EXPECT_EQ(get_3d_normalised_unit_vector(v), 1301);
  EXPECT_EQ(v, (Vector3{-495192232, 660256309, 1980768929}));  // each x 2^31 / 1301
}

class Segment : public Vectors {
 protected:
  const Vector3 a_{100000, 200000, 3000};
  const Vector3 b_{1100000, 200000, 3000};
};

TEST_F(Segment, PointBesideTheMiddle) {
  const Vector3 p{600000, 500000, 3000};
  Vector3 foot;
  const std::int32_t d = get_closest_approach_point(a_, b_, p, foot);
  EXPECT_NEAR(d, 300000, 300);
  EXPECT_EQ(d, get_3d_perpendicular_distance_of_point_from_line(a_, b_, p));
  EXPECT_NEAR(foot.x, 600000, 500);
  EXPECT_EQ(foot.y, 200000);
  EXPECT_EQ(foot.z, 3000);
}

TEST_F(Segment, PointsBeyondEitherEnd) {
  const Vector3 points[] = {{99990, 200500, 3000}, {1100010, 199500, 3000}, {-5000000, 0, 0}};
  for (const Vector3& p : points) {
    Vector3 out{};
    EXPECT_EQ(get_3d_perpendicular_distance_of_point_from_line(a_, b_, p), OUTSIDE_SEGMENT);
    // The foot is set to the second end even for points that lie before the first, so the return
    // value must be tested before the foot is used.
    EXPECT_EQ(get_closest_approach_point(a_, b_, p, out), OUTSIDE_SEGMENT);
    EXPECT_EQ(out, b_);
  }
}

TEST_F(Segment, FootAtTheFirstEndIsTheFirstEnd) {
  // The table gives a distance one more than the hypotenuse here; the foot
  // must still be the near end, not the far one.
  const Vector3 points[] = {{100000, 500000, 3000}, {100001, 200000, -297000}};
  for (const Vector3& p : points) {
    Vector3 out{};
    const std::int32_t d = get_closest_approach_point(a_, b_, p, out);
    EXPECT_NEAR(d, 300000, 2);
    EXPECT_NEAR(out.x, a_.x, 2);
    EXPECT_EQ(out.y, a_.y);
    EXPECT_EQ(out.z, a_.z);
  }
}

TEST_F(Vectors, AnglesBetweenVectors) {
  std::int32_t heading = 0, pitch = 0;
  // Each result is the first vector's angle minus the second's: heading 0 - 0x40000000, pitch
  // 0x20000000 - 0.
  calculate_angles_between_3d_vectors({0, 1 << 20, 1 << 20}, {1 << 20, 0, 0}, heading, pitch);
  EXPECT_EQ(heading, -0x40000000);
  EXPECT_EQ(pitch, 0x20000000);
  calculate_angles_between_3d_vectors({-(1 << 24), -(1 << 20), 0}, {1 << 24, -(1 << 20), 0}, heading,
                                      pitch);
  // The components lose their low 16 bits, so 1 << 24 becomes 256. The headings are about -93.6
  // and 93.6 degrees, and their difference of -187.2 wraps to 172.8.
  EXPECT_EQ(heading, static_cast<std::int32_t>(iarctan360f(-256, -16) - iarctan360f(256, -16)));
  EXPECT_EQ(pitch, 0);
  // Below 2^16 every component counts as 0.
  calculate_angles_between_3d_vectors({0xFFFF, 0xFFFF, 0xFFFF}, {0, 0, 0}, heading, pitch);
  EXPECT_EQ(heading, 0);
  EXPECT_EQ(pitch, 0);
}

}  // namespace
}  // namespace vrel
