// Orientation matrices in 1.31 fixed point (rows right, forward, up).
//
// Contract shared by every function here: sines and cosines come from the
// table (so angles resolve to 1/8192 of a turn); every product is formed in
// 64 bits and rounded by round_fixed_product; nothing divides except the
// normalisations of generate_matrix_from_vector, whose divisor is never 0.
// Sums of rounded products that leave 32 bits wrap (only possible for inputs
// that are not unit vectors or orientation matrices). Outputs may alias inputs.
#pragma once

#include "library/maths/fixed.h"

namespace vrel {

// B x P x H: heading about the vertical axis, then pitch about the lateral
// axis, then bank about the forward axis. All zero gives 2147483646 on the
// diagonal (1.0 squared and rounded).
void get_transformation_matrix(BinaryAngle heading, BinaryAngle pitch, BinaryAngle bank,
                               Matrix3& out);
// H alone: rows (ch, -sh, 0), (sh, ch, 0), (0, 0, 1.0).
void get_skew_only_transformation_matrix(BinaryAngle heading, Matrix3& out);
// P alone: rows (1.0, 0, 0), (0, cp, sp), (0, -sp, cp).
void get_pitch_only_transformation_matrix(BinaryAngle pitch, Matrix3& out);

// Two-angle rotations, each element a single rounded product (or a table
// value where the other factor is 1.0 or 0):
// H(second) x P(first).
void get_XZ_matrix(BinaryAngle first, BinaryAngle second, Matrix3& out);
// P(second) x H(first).
void get_ZX_matrix(BinaryAngle first, BinaryAngle second, Matrix3& out);
// Ry(second) x P(first), Ry rows (c, 0, s), (0, 1, 0), (-s, 0, c).
void get_XY_matrix(BinaryAngle first, BinaryAngle second, Matrix3& out);

// Bank 0, forward row along the unit vector.
void get_matrix_from_unit_vector(const Vector3& unit, Matrix3& out);
// Forward row = `forward` as given (a 1.31 unit vector); right = (f.y, -f.x, 0)
// normalised; up = right x forward normalised. A vertical `forward` has no
// horizontal part and leaves the right and up rows zero.
void generate_matrix_from_vector(const Vector3& forward, Matrix3& out);
// Rotation by `angle` about the 1.31 unit axis.
void get_arbitrary_rotation_matrix(const Vector3& axis, BinaryAngle angle, Matrix3& out);

// out = a x b, each element a sum of three products rounded once.
void mat_mul_3x3_3x3(const Matrix3& a, const Matrix3& b, Matrix3& out);
// matrix = get_transformation_matrix(heading, pitch, bank) x matrix.
void rotate_matrix_3x3(Matrix3& matrix, BinaryAngle heading, BinaryAngle pitch, BinaryAngle bank);
// out = transpose(matrix) x vector (world units), each component rounded once.
void mat_mul_transposed_vec3d(const Matrix3& matrix, const Vector3& vector, Vector3& out);
// 1.0 (0x7FFFFFFF) on the diagonal.
void mat_identity_3x3(Matrix3& matrix);

}  // namespace vrel
