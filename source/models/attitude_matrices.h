// Attitude matrices of nine doubles, shared by the flight models. Rows are
// right, forward, up in world axes (x east, y north, z up); headings run from
// +y toward +x.
#pragma once

#include "library/3dvisual/view_core.h"

namespace vrel {

struct AttitudeMatrix {
  double m[3][3];
};

void get_mat(double heading, double pitch, double roll, AttitudeMatrix& matrix);
void get_euler_mat(double sin_roll, double cos_roll, double sin_pitch, double cos_pitch,
                   double sin_heading, double cos_heading, AttitudeMatrix& matrix);
// World to body: (north, east, up) in, (forward, right, down) out.
void mat_mul_vec_euler(const AttitudeMatrix& matrix, double& x, double& y, double& z);
// Body to world: (right, forward, up) in, (east, north, up) out.
void mat_trans_mul_vec_euler(const AttitudeMatrix& matrix, double& x, double& y, double& z);
// result = a x b (result may alias either).
void mat_mul(const AttitudeMatrix& a, const AttitudeMatrix& b, AttitudeMatrix& result);

// Each element x 2147483647.0, truncated, into the viewpoint's attitude.
void write_attitude_to_viewpoint(const AttitudeMatrix& matrix, Viewpoint& vp);

// The published attitude of a viewpoint's matrix: pitch from the arcsine
// table (|forward z| >> 18 plus bit 17), heading and roll from iarctan360f,
// both 0 when the pitch is exactly a quarter turn up or down (unless
// keep_vertical_angles).
struct PublishedAttitude {
  int32_t heading, pitch, roll;
};
PublishedAttitude get_published_attitude(const Viewpoint& vp, bool keep_vertical_angles = false);

}  // namespace vrel
