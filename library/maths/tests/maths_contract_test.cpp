// What each function does at the edges of its range: overflow, saturation,
// wrapping, and the inputs that would divide by zero.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <functional>

#include "library/maths/maths.h"
#include "library/maths/tests/maths_test_support.h"

namespace vrel {
namespace {

class Contracts : public test_support::ScratchDirectory {
 protected:
  void SetUp() override {
    ScratchDirectory::SetUp();
    initialise_maths_library();
  }
};

Vector3 normalised(Vector3 v) {
  get_3d_normalised_unit_vector(v);
  return v;
}

Vector3 closest(const Vector3& a, const Vector3& b, const Vector3& p) {
  Vector3 out{};
  get_closest_approach_point(a, b, p, out);
  return out;
}

Vector3 difference(const Vector3& a, const Vector3& b) {
  Vector3 out{};
  sub_vectors(a, b, out);
  return out;
}

TEST_F(Contracts, OverflowAndDivisionByZero) {
  struct Case {
    const char* what;
    std::function<std::int64_t()> got;
    std::int64_t expected;
  };
  const Vector3 origin{0, 0, 0}, p{3, 4, 0};
  const Case cases[] = {
      // Rounding: halves go up; a product of 2^31 or more wraps.
      {"round +half", [] { return round_fixed_product(std::int64_t{1} << 30); }, 1},
      {"round -half", [] { return round_fixed_product(-(std::int64_t{1} << 30)); }, 0},
      {"round below -half", [] { return round_fixed_product(-(std::int64_t{1} << 30) - 1); }, -1},
      {"1.0 x 1.0", [] { return multiply_fixed(FIXED_ONE, FIXED_ONE); }, 2147483646},
      {"-2^31 x -2^31 wraps", [] { return multiply_fixed(INT_MIN, INT_MIN); }, INT_MIN},
      {"three -2^31 squares wrap in 64 bits",
       [] { return dot_fixed(INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN, INT_MIN); }, INT_MIN},
      // Ranges saturate instead of wrapping or going negative.
      {"3d range of -2^31 saturates", [] { return get_3d_range(INT_MIN, 0, 0); }, 0x7FFFFFFF},
      {"3d range of three -2^31", [] { return get_3d_range(INT_MIN, INT_MIN, INT_MIN); }, 0x7FFFFFFF},
      {"3d range at the limit", [] { return get_3d_range(-INT_MAX, 0, 0); }, INT_MAX},
      {"approx 2d range at the limit", [] { return get_approx_2d_range(INT_MAX, 3); }, INT_MAX},
      {"approx 2d range over the limit", [] { return get_approx_2d_range(INT_MAX, 4); }, INT_MAX},
      {"approx 2d range of -2^31", [] { return get_approx_2d_range(INT_MIN, INT_MIN); }, INT_MAX},
      {"approx 3d range of -2^31", [] { return get_approx_3d_range(INT_MIN, INT_MIN, INT_MIN); }, INT_MAX},
      // Angles of -2^31 components are exact or in the right octant.
      {"iarctan360f(0, 0) divides nothing", [] { return iarctan360f(0, 0); }, 0},
      {"iarctan360f(-2^31, 0)", [] { return iarctan360f(INT_MIN, 0); }, 0xC0000000},
      {"iarctan360f(0, -2^31)", [] { return iarctan360f(0, INT_MIN); }, 0x80000000},
      {"iarctan360f(-2^31, -2^31)", [] { return iarctan360f(INT_MIN, INT_MIN); }, 0xA0000000},
      {"iarctan360f(2^31-1, -2^31)", [] { return iarctan360f(INT_MAX, INT_MIN); }, 0x60000001},
      {"iarctan360f(-2^31, 1)", [] { return iarctan360f(INT_MIN, 1); }, 0xC0000000},
      {"iarctan360f(1, 2^31-1)", [] { return iarctan360f(1, INT_MAX); }, 0},
      // Table indices of the extremes stay inside the tables.
      {"arcsin index of -2^31", [] { return get_fraction_table_index(INT_MIN); }, 8192},
      {"arcsin of -2^31", [] { return get_arcsin(INT_MIN); }, 0xC0000001},
      {"angle index of 0xFFFFFFFF", [] { return get_angle_table_index(0xFFFFFFFFu); }, 8192},
      // Normalising: n >= 1 always, so no division by zero.
      {"normalise zero returns 1", [] { Vector3 v{0, 0, 0}; return get_3d_normalised_unit_vector(v); }, 1},
      {"normalise three -2^31 halves first",
       [] { Vector3 v{INT_MIN, INT_MIN, INT_MIN}; return get_3d_normalised_unit_vector(v); }, 1859775394},
      {"... and scales", [] { return normalised({INT_MIN, INT_MIN, INT_MIN}).x; }, -1239850261},
      {"normalise 2^31-1 halves and stays below 1.0", [] { return normalised({INT_MAX, 0, 0}).x; }, 2147483646},
      // Square roots: the whole 64-bit range.
      {"isqrt64 of 0", [] { return isqrt64(0u, 0u); }, 0},
      {"isqrt64 of 2^64-1", [] { return isqrt64(0xFFFFFFFFu, 0xFFFFFFFFu); }, 0xFFFFFFFF},
      // Segments of no length: no division, the answer is the second end.
      {"distance from a point segment", [=] { return get_3d_perpendicular_distance_of_point_from_line(origin, origin, p); }, 6},
      {"closest point of a point segment", [=] { return closest(origin, origin, p).x; }, 0},
      {"all three at one place", [=] { return get_3d_perpendicular_distance_of_point_from_line(p, p, p); }, 1},
      // Differences wrap as 32-bit integers.
      {"-2^31 - 1 wraps", [] { return difference({INT_MIN, 0, 0}, {1, 0, 0}).x; }, INT_MAX},
      {"2^31-1 - -1 wraps", [] { return difference({0, INT_MAX, 0}, {0, -1, 0}).y; }, INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.got(), c.expected) << c.what;
  }
}

}  // namespace
}  // namespace vrel
