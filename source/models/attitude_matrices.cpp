/*
 * Builds, applies and combines the attitude matrices of the flight models and converts them to and
 * from the viewpoint's fixed-point form. Angles go in as radians through get_mat, and come back
 * from a viewpoint as 32-bit binary angles. The functions keep no state.
 */
#include "source/models/attitude_matrices.h"

#include <cmath>

#include "library/maths/angles.h"
#include "library/maths/trig_tables.h"
#include "source/models/flight_units.h"

namespace vrel {

void get_euler_mat(double sr, double cr, double sp, double cp, double sh, double ch,
                   AttitudeMatrix& matrix) {
  auto& m = matrix.m;
  m[0][0] = sh * sp * sr + ch * cr;
  m[0][1] = ch * sp * sr - sh * cr;
  m[0][2] = -cp * sr;
  m[1][0] = sh * cp;
  m[1][1] = ch * cp;
  // The forward row's z is the sine of pitch alone, which is why get_published_attitude can
  // recover pitch from that element.
  m[1][2] = sp;
  m[2][0] = ch * sr - sh * sp * cr;
  m[2][1] = -sh * sr - ch * sp * cr;
  m[2][2] = cp * cr;
}

void get_mat(double heading, double pitch, double roll, AttitudeMatrix& matrix) {
  get_euler_mat(std::sin(roll), std::cos(roll), std::sin(pitch), std::cos(pitch),
                std::sin(heading), std::cos(heading), matrix);
}

void mat_mul_vec_euler(const AttitudeMatrix& matrix, double& x, double& y, double& z) {
  const auto& m = matrix.m;
  // The inputs are copied first because the results overwrite the same three variables.
  const double east = y, north = x, up = z;
  const double forward = m[1][0] * east + m[1][1] * north + m[1][2] * up;
  const double right = m[0][0] * east + m[0][1] * north + m[0][2] * up;
  const double body_up = m[2][0] * east + m[2][1] * north + m[2][2] * up;
  x = forward;
  y = right;
  z = -body_up;
}

void mat_trans_mul_vec_euler(const AttitudeMatrix& matrix, double& x, double& y, double& z) {
  const auto& m = matrix.m;
  const double a = x, b = y, c = z;
  x = m[0][0] * a + m[1][0] * b + m[2][0] * c;
  y = m[0][1] * a + m[1][1] * b + m[2][1] * c;
  z = m[0][2] * a + m[1][2] * b + m[2][2] * c;
}

void mat_mul(const AttitudeMatrix& a, const AttitudeMatrix& b, AttitudeMatrix& result) {
  // Working in a local keeps the inputs intact when result is one of them.
  AttitudeMatrix r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    }
  }
  result = r;
}

void write_attitude_to_viewpoint(const AttitudeMatrix& matrix, Viewpoint& vp) {
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      vp.matrix.m[i][j] = static_cast<int32_t>(matrix.m[i][j] * FIXED_SCALE);
    }
  }
}

PublishedAttitude get_published_attitude(const Viewpoint& vp, bool keep_vertical_angles) {
  const auto& m = vp.matrix.m;
  PublishedAttitude a{};
  a.pitch = static_cast<int32_t>(get_arcsin(m[1][2]));
  // With the nose vertical, both arctangents would get arguments close to zero, so heading and
  // roll would be meaningless.
  if (!keep_vertical_angles && (a.pitch == 0x40000000 || a.pitch == -0x40000000)) return a;
  a.heading = static_cast<int32_t>(iarctan360f(m[1][0], m[1][1]));
  a.roll = static_cast<int32_t>(iarctan360f(-m[0][2], m[2][2]));
  return a;
}

}  // namespace vrel
