/*
 * Builds 1.31 orientation matrices from angles, a direction or an axis, then combines and applies
 * them. The angle builders read sine and cosine pairs through get_sine_cosine and write the
 * expanded products row by row, so the trigonometric tables must be filled first.
 * generate_matrix_from_vector works from a cross product instead and needs no table.
 * rotate_matrix_3x3 chains a builder with the matrix product.
 */
#include "library/maths/matrix.h"

#include "library/maths/angles.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"

namespace vrel {

namespace {

// Rounded -(a x b): the product is negated before rounding, which differs
// from negating the rounded product when the product ends in exactly half.
constexpr std::int32_t multiply_negated(std::int32_t a, std::int32_t b) {
  // For a product of 2^30, exactly half, this gives 0, while negating the rounded product would
  // give -1.
  return round_fixed_product(-(static_cast<std::int64_t>(a) * b));
}

struct SineCosine {
  std::int32_t s, c;
};

SineCosine get_sine_cosine(BinaryAngle angle) {
  const std::uint32_t i = get_angle_table_index(angle);
  // The cosine comes from the same table, COSINE_OFFSET entries further on, so one index serves
  // both values.
  return {sin_cos_table[i], sin_cos_table[i + COSINE_OFFSET]};
}

void set_row(Matrix3& out, int row, std::int32_t a, std::int32_t b, std::int32_t c) {
  out.m[row][0] = a;
  out.m[row][1] = b;
  out.m[row][2] = c;
}

}  // namespace

void get_transformation_matrix(BinaryAngle heading, BinaryAngle pitch, BinaryAngle bank,
                               Matrix3& out) {
  const auto [sh, ch] = get_sine_cosine(heading);
  const auto [sp, cp] = get_sine_cosine(pitch);
  const auto [sb, cb] = get_sine_cosine(bank);
  // The bracketed products are rounded before they meet the heading.
  const std::int32_t sb_sp = multiply_fixed(sb, sp);
  const std::int32_t msp_cb = multiply_negated(sp, cb);
  set_row(out, 0, add_wrapping(multiply_fixed(ch, cb), multiply_fixed(sh, sb_sp)),
          add_wrapping(multiply_negated(sh, cb), multiply_fixed(ch, sb_sp)),
          multiply_negated(sb, cp));
  set_row(out, 1, multiply_fixed(sh, cp), multiply_fixed(ch, cp), sp);
  set_row(out, 2, add_wrapping(multiply_fixed(ch, sb), multiply_fixed(sh, msp_cb)),
          add_wrapping(multiply_negated(sh, sb), multiply_fixed(ch, msp_cb)),
          multiply_fixed(cb, cp));
}

void get_skew_only_transformation_matrix(BinaryAngle heading, Matrix3& out) {
  const auto [s, c] = get_sine_cosine(heading);
  set_row(out, 0, c, subtract_wrapping(0, s), 0);
  set_row(out, 1, s, c, 0);
  set_row(out, 2, 0, 0, FIXED_ONE);
}

void get_pitch_only_transformation_matrix(BinaryAngle pitch, Matrix3& out) {
  const auto [s, c] = get_sine_cosine(pitch);
  set_row(out, 0, FIXED_ONE, 0, 0);
  set_row(out, 1, 0, c, s);
  set_row(out, 2, 0, subtract_wrapping(0, s), c);
}

// The 1.0 factors of H and P are left out of the products, because multiplying by 0x7FFFFFFF takes
// one unit off values above 2^30.
void get_XZ_matrix(BinaryAngle first, BinaryAngle second, Matrix3& out) {
  const auto [sa, ca] = get_sine_cosine(first);
  const auto [sb, cb] = get_sine_cosine(second);
  set_row(out, 0, cb, multiply_negated(sb, ca), multiply_negated(sb, sa));
  set_row(out, 1, sb, multiply_fixed(cb, ca), multiply_fixed(cb, sa));
  set_row(out, 2, 0, subtract_wrapping(0, sa), ca);
}

void get_ZX_matrix(BinaryAngle first, BinaryAngle second, Matrix3& out) {
  const auto [sa, ca] = get_sine_cosine(first);
  const auto [sb, cb] = get_sine_cosine(second);
  set_row(out, 0, ca, subtract_wrapping(0, sa), 0);
  set_row(out, 1, multiply_fixed(cb, sa), multiply_fixed(cb, ca), sb);
  set_row(out, 2, multiply_negated(sb, sa), multiply_negated(sb, ca), cb);
}

void get_XY_matrix(BinaryAngle first, BinaryAngle second, Matrix3& out) {
  const auto [sa, ca] = get_sine_cosine(first);
  const auto [sb, cb] = get_sine_cosine(second);
  set_row(out, 0, cb, multiply_negated(sb, sa), multiply_fixed(sb, ca));
  set_row(out, 1, 0, ca, sa);
  set_row(out, 2, subtract_wrapping(0, sb), multiply_negated(cb, sa), multiply_fixed(cb, ca));
}

// A vertical unit vector gets heading 0 from iarctan360f, so the right row stays usable here,
// unlike in generate_matrix_from_vector.
void get_matrix_from_unit_vector(const Vector3& unit, Matrix3& out) {
  const BinaryAngle heading = iarctan360f(unit.x, unit.y);
  get_transformation_matrix(heading, get_arcsin(unit.z), 0, out);
}

void generate_matrix_from_vector(const Vector3& forward, Matrix3& out) {
  // Copied because row 0 of out is written before the forward row, which would corrupt a forward
  // vector stored inside out.
  const Vector3 f = forward;
  Vector3 right{f.y, subtract_wrapping(0, f.x), 0};
  get_3d_normalised_unit_vector(right);
  // For forward along +y, right is +x and this cross product is +z. If right is zero, every
  // product is zero and so is up.
  Vector3 up{subtract_wrapping(multiply_fixed(right.y, f.z), multiply_fixed(right.z, f.y)),
             subtract_wrapping(multiply_fixed(right.z, f.x), multiply_fixed(right.x, f.z)),
             subtract_wrapping(multiply_fixed(right.x, f.y), multiply_fixed(right.y, f.x))};
  get_3d_normalised_unit_vector(up);
  set_row(out, 0, right.x, right.y, right.z);
  set_row(out, 1, f.x, f.y, f.z);
  set_row(out, 2, up.x, up.y, up.z);
}

void get_arbitrary_rotation_matrix(const Vector3& axis, BinaryAngle angle, Matrix3& out) {
  // Named copies: clang before 16 cannot capture structured bindings.
  const auto [s, cosine] = get_sine_cosine(angle);
  const std::int32_t c = cosine;
  const std::int32_t x = axis.x, y = axis.y, z = axis.z;
  // q (1 - c) as q - q c, so that 1.0 - c never needs its own rounding.
  const auto times_one_minus_cos = [c](std::int32_t q) {
    return subtract_wrapping(q, multiply_fixed(q, c));
  };
  // The diagonal term is qq + (1 - qq) c: an axis component of 0 leaves just the cosine, and one
  // near 1.0 stays near 1.0 whatever the angle.
  const auto diagonal = [c](std::int32_t q) {
    const std::int32_t qq = multiply_fixed(q, q);
    return add_wrapping(qq, multiply_fixed(subtract_wrapping(FIXED_ONE, qq), c));
  };
  const std::int32_t xy = times_one_minus_cos(multiply_fixed(x, y));
  const std::int32_t xz = times_one_minus_cos(multiply_fixed(x, z));
  const std::int32_t yz = times_one_minus_cos(multiply_fixed(y, z));
  const std::int32_t xs = multiply_fixed(x, s), ys = multiply_fixed(y, s),
                     zs = multiply_fixed(z, s);
  // The sine terms have opposite signs across the diagonal. An axis along +z gives rows close to
  // (c, -s, 0) and (s, c, 0), the same sense as a heading turn.
  set_row(out, 0, diagonal(x), subtract_wrapping(xy, zs), add_wrapping(xz, ys));
  set_row(out, 1, add_wrapping(xy, zs), diagonal(y), subtract_wrapping(yz, xs));
  set_row(out, 2, subtract_wrapping(xz, ys), add_wrapping(yz, xs), diagonal(z));
}

void mat_mul_3x3_3x3(const Matrix3& a, const Matrix3& b, Matrix3& out) {
  // Collected in a local because out may be a or b, as in rotate_matrix_3x3; writing in place
  // would feed finished elements into later sums.
  Matrix3 product;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      product.m[r][c] =
          dot_fixed(a.m[r][0], b.m[0][c], a.m[r][1], b.m[1][c], a.m[r][2], b.m[2][c]);
    }
  }
  out = product;
}

void rotate_matrix_3x3(Matrix3& matrix, BinaryAngle heading, BinaryAngle pitch,
                       BinaryAngle bank) {
  Matrix3 turn;
  get_transformation_matrix(heading, pitch, bank, turn);
  // With the turn on the left, each new row is a mix of the old rows, so the rotation is about the
  // matrix's own right, forward and up axes, not the world's.
  mat_mul_3x3_3x3(turn, matrix, matrix);
}

// Computes v.x times the right row plus v.y times forward plus v.z times up, which takes a vector
// from the matrix's own axes to the world's.
void mat_mul_transposed_vec3d(const Matrix3& matrix, const Vector3& vector, Vector3& out) {
  const auto& m = matrix.m;
  // Copied so that out may be the input vector: out.x is stored before v.x is read again for
  // out.y.
  const Vector3 v = vector;
  out.x = dot_fixed(m[0][0], v.x, m[1][0], v.y, m[2][0], v.z);
  out.y = dot_fixed(m[0][1], v.x, m[1][1], v.y, m[2][1], v.z);
  out.z = dot_fixed(m[0][2], v.x, m[1][2], v.y, m[2][2], v.z);
}

void mat_identity_3x3(Matrix3& matrix) {
  matrix = Matrix3{{{FIXED_ONE, 0, 0}, {0, FIXED_ONE, 0}, {0, 0, FIXED_ONE}}};
}

}  // namespace vrel
