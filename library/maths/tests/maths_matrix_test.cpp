/*
 * Checks rotation matrices built from angles, from a forward vector and about an axis, in fixed
 * point where 2^31 stands for 1. Rows 0, 1 and 2 are the right, forward and up directions. The
 * tests compare the builders with products of simpler matrices, or with the geometry a rotation
 * must keep, and allow for a few units of rounding.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "library/maths/maths.h"
#include "library/maths/tests/maths_test_support.h"

namespace vrel {
namespace {

class Matrices : public test_support::ScratchDirectory {
 protected:
  void SetUp() override {
    // The scratch directory comes first, because initialising the library may write table caches
    // to the current directory.
    ScratchDirectory::SetUp();
    initialise_maths_library();
  }
};

// A few awkward orientations: axes, octants, near-vertical pitch, arbitrary.
struct Angles {
  BinaryAngle heading, pitch, bank;
};
// A whole turn is 2^32, so angles wrap: 0xC1000000 is -0x3F000000, about -88.6 degrees, and
// 0xFFF80000 is one sine table step back from 0.
const Angles orientations[] = {
    {0, 0, 0},
    {ANGLE_QUARTER, 0, 0},
    {0x12345678, 0x0ABCDEF0, 0xF1234567},
    {0xA0000000, 0x3F000000, 0x40000000},
    {0x7FFFFFFF, 0xC1000000, 0x87654321},
    {0xFFF80000, 0x00080000, 0x80000000},
};

Vector3 row(const Matrix3& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }

double dot(const Vector3& a, const Vector3& b) {
  return (static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
          static_cast<double>(a.z) * b.z) /
         2147483648.0;
}

Vector3 multiply(const Matrix3& m, const Vector3& v) {
  return {dot_fixed(m.m[0][0], v.x, m.m[0][1], v.y, m.m[0][2], v.z),
          dot_fixed(m.m[1][0], v.x, m.m[1][1], v.y, m.m[1][2], v.z),
          dot_fixed(m.m[2][0], v.x, m.m[2][1], v.y, m.m[2][2], v.z)};
}

void expect_orthonormal(const Matrix3& m, double tolerance) {
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(dot(row(m, i), row(m, i)), 2147483647.0, tolerance) << "row " << i;
    for (int j = i + 1; j < 3; ++j) {
      EXPECT_NEAR(dot(row(m, i), row(m, j)), 0.0, tolerance) << "rows " << i << ", " << j;
    }
  }
  // Right-handed: right x forward = up.
  const Vector3 r = row(m, 0), f = row(m, 1), u = row(m, 2);
  // Orthonormal rows would also fit a mirrored matrix. The cross product tells the two apart by
  // its sign, wherever the up row's x or z is not zero.
  EXPECT_NEAR((static_cast<double>(r.y) * f.z - static_cast<double>(r.z) * f.y) / 2147483648.0,
              u.x, tolerance);
  EXPECT_NEAR((static_cast<double>(r.x) * f.y - static_cast<double>(r.y) * f.x) / 2147483648.0,
              u.z, tolerance);
}

void expect_near(const Matrix3& a, const Matrix3& b, int tolerance) {
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      // Widened first, since two entries of opposite sign can differ by almost 2^32, which
      // overflows 32 bits.
      EXPECT_LE(std::abs(static_cast<long long>(a.m[r][c]) - b.m[r][c]), tolerance)
          << "element " << r << ", " << c;
    }
  }
}

TEST_F(Matrices, RoundingOfTheTransformation) {
  Matrix3 m;
  get_transformation_matrix(0, 0, 0, m);
  // A cosine of 1 is stored as 2147483647, and two of them multiplied and divided by 2^31 give
  // 2147483646 and a tiny fraction. Entries made from products therefore end one below the
  // identity's, while the skew-only matrix below takes the cosine directly and matches it exactly.
  EXPECT_EQ(m, (Matrix3{{{2147483646, 0, 0}, {0, 2147483646, 0}, {0, 0, 2147483646}}}));
  get_skew_only_transformation_matrix(0, m);
  Matrix3 identity;
  mat_identity_3x3(identity);
  EXPECT_EQ(m, identity);
  EXPECT_EQ(identity.m[1][1], 0x7FFFFFFF);
  get_transformation_matrix(ANGLE_QUARTER, 0, 0, m);
  EXPECT_EQ(row(m, 1), (Vector3{2147483646, 0, 0}));
  EXPECT_EQ(row(m, 0), (Vector3{0, -2147483646, 0}));
  // Pitch's sine is taken as it stands in the forward row.
  get_transformation_matrix(0, 0x15555555, 0, m);
  EXPECT_EQ(m.m[1][2], get_sine(0x15555555));
}

TEST_F(Matrices, TransformationIsOrthonormalAndEqualsBankPitchHeading) {
  for (const Angles& a : orientations) {
    SCOPED_TRACE(::testing::Message() << std::hex << a.heading << " " << a.pitch << " " << a.bank);
    Matrix3 t;
    get_transformation_matrix(a.heading, a.pitch, a.bank, t);
    expect_orthonormal(t, 8.0);
    Matrix3 h, p, b, ph, bph;
    get_skew_only_transformation_matrix(a.heading, h);
    get_pitch_only_transformation_matrix(a.pitch, p);
    const std::int32_t sb = get_sine(a.bank), cb = get_cosine(a.bank);
    // Bank is a rotation about the forward axis, written out by hand. In the product bank * (pitch
    // * heading), a vector is turned by the heading first and the bank last.
    b = Matrix3{{{cb, 0, -sb}, {0, FIXED_ONE, 0}, {sb, 0, cb}}};
    mat_mul_3x3_3x3(p, h, ph);
    mat_mul_3x3_3x3(b, ph, bph);
    expect_near(t, bph, 3);
    // The heading turns the forward row from +y toward +x.
    const double angle = a.heading * (2 * M_PI / 4294967296.0);
    const double horizontal = std::hypot(t.m[1][0], t.m[1][1]);
    if (horizontal > 1e6) {
      // remainder folds the heading into atan2's range: 0xA0000000 is 225 degrees and becomes
      // -135.
      EXPECT_NEAR(std::atan2(t.m[1][0], t.m[1][1]), std::remainder(angle, 2 * M_PI), 1e-3);
    }
  }
}

TEST_F(Matrices, TransposeUndoesTheRotation) {
  // The tolerance below grows with the vector: the second one's magnitudes sum to 134217726, which
  // adds 1 to make 4, while the other two stay at 3.
  const Vector3 vectors[] = {{1000000, -2000000, 300000}, {0x3FFFFFF, 0, -0x3FFFFFF}, {7, -3, 1}};
  for (const Angles& a : orientations) {
    Matrix3 t;
    get_transformation_matrix(a.heading, a.pitch, a.bank, t);
    for (const Vector3& v : vectors) {
      Vector3 back;
      mat_mul_transposed_vec3d(t, multiply(t, v), back);
      // Two roundings and the matrix's own error of a few units per 2^31.
      const int tolerance = 3 + static_cast<int>(std::abs(v.x) + std::abs(v.y) + std::abs(v.z)) / 100000000;
      EXPECT_NEAR(back.x, v.x, tolerance);
      EXPECT_NEAR(back.y, v.y, tolerance);
      EXPECT_NEAR(back.z, v.z, tolerance);
    }
  }
}

TEST_F(Matrices, TwoAngleMatricesEqualTheirProducts) {
  const BinaryAngle firsts[] = {0, 0x0ABCDEF0, 0xC1000000, ANGLE_QUARTER};
  const BinaryAngle seconds[] = {0x12345678, 0, 0xA0000000, 0x7FFFFFFF};
  for (BinaryAngle a : firsts) {
    for (BinaryAngle b : seconds) {
      Matrix3 pa, hb, pb, ha, ryb, expected, m;
      get_pitch_only_transformation_matrix(a, pa);
      get_skew_only_transformation_matrix(b, hb);
      get_pitch_only_transformation_matrix(b, pb);
      get_skew_only_transformation_matrix(a, ha);
      const std::int32_t sb = get_sine(b), cb = get_cosine(b);
      ryb = Matrix3{{{cb, 0, sb}, {0, FIXED_ONE, 0}, {-sb, 0, cb}}};
      // In all three builders the first angle's matrix is the right-hand factor, so that rotation
      // reaches a vector first.
      mat_mul_3x3_3x3(hb, pa, expected);
      get_XZ_matrix(a, b, m);
      expect_near(m, expected, 2);
      expect_orthonormal(m, 6.0);
      mat_mul_3x3_3x3(pb, ha, expected);
      get_ZX_matrix(a, b, m);
      expect_near(m, expected, 2);
      mat_mul_3x3_3x3(ryb, pa, expected);
      get_XY_matrix(a, b, m);
      expect_near(m, expected, 2);
    }
  }
}

TEST_F(Matrices, MatricesBuiltAroundVectors) {
  for (const Angles& a : orientations) {
    Matrix3 t;
    get_transformation_matrix(a.heading, a.pitch, 0, t);
    Vector3 forward = row(t, 1);
    get_3d_normalised_unit_vector(forward);
    Matrix3 m;
    get_matrix_from_unit_vector(forward, m);
    // Heading and pitch come back to the same table step, bank 0; near the
    // vertical the arcsine's steps are coarse and the pitch may move a few.
    const bool steep = get_magnitude(forward.z) > 0x7F000000;
    expect_near(m, t, steep ? 8000000 : 0);
    EXPECT_NEAR(m.m[0][2], 0, 4);
    generate_matrix_from_vector(forward, m);
    EXPECT_EQ(row(m, 1), forward);
    // At a pitch of 88.6 degrees the horizontal part is about 52700000, so the tolerance below
    // comes to about 171; for a level forward vector it is about 12.
    const double horizontal = std::hypot(forward.x, forward.y);
    if (horizontal > 1e6) {
      // Normalising divides by the length + 1: a short horizontal part is
      // scaled short by one part in its length.
      expect_orthonormal(m, 8.0 + 4 * 2147483648.0 / horizontal);
      EXPECT_EQ(m.m[0][2], 0);  // right stays level
    }
  }
  Matrix3 m;
  generate_matrix_from_vector({0, 0, FIXED_ONE}, m);  // no horizontal part
  // A vertical forward vector leaves the right and up rows zero, so the result is not a rotation.
  EXPECT_EQ(row(m, 0), (Vector3{0, 0, 0}));
  EXPECT_EQ(row(m, 2), (Vector3{0, 0, 0}));
}

TEST_F(Matrices, ArbitraryRotationAboutAnAxis) {
  // About the vertical axis it is the heading rotation.
  Matrix3 m, h;
  get_arbitrary_rotation_matrix({0, 0, FIXED_ONE}, 0x12345678, m);
  get_skew_only_transformation_matrix(0x12345678, h);
  expect_near(m, h, 2);
  // Any axis: orthonormal, and the axis is left where it is.
  Vector3 axis{0x20000000, -0x30000000, 0x10000000};
  get_3d_normalised_unit_vector(axis);
  get_arbitrary_rotation_matrix(axis, 0xA0000000, m);
  expect_orthonormal(m, 16.0);
  const Vector3 turned = multiply(m, axis);
  EXPECT_NEAR(turned.x, axis.x, 4);
  EXPECT_NEAR(turned.y, axis.y, 4);
  EXPECT_NEAR(turned.z, axis.z, 4);
}

TEST_F(Matrices, RotateAndMultiplyInPlace) {
  Matrix3 m, t, expected;
  get_transformation_matrix(0x11111111, 0x02222222, 0x33333333, m);
  get_transformation_matrix(0x0ABCDEF0, 0xF1234567, 0x7FFFFFFF, t);
  // The new rotation multiplies from the left, so it acts after the one already held in m.
  mat_mul_3x3_3x3(t, m, expected);
  rotate_matrix_3x3(m, 0x0ABCDEF0, 0xF1234567, 0x7FFFFFFF);
  EXPECT_EQ(m, expected);
  mat_mul_3x3_3x3(m, t, expected);
  // Each entry of the product needs a whole row of m, so writing results straight into m would
  // spoil the later entries of that row.
  mat_mul_3x3_3x3(m, t, m);  // output aliasing the first input
  EXPECT_EQ(m, expected);
}

}  // namespace
}  // namespace vrel
