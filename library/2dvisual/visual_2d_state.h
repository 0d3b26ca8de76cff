// The 2D world-to-screen transform as one record, saved and restored with each
// cooperative thread.
#pragma once
#include <cstdint>

namespace vrel {

struct Visual2DState {
  int32_t viewport_x_min, viewport_y_min, viewport_x_max, viewport_y_max;
  int32_t window_x_org, window_y_org;
  int32_t window_x_min, window_y_min, window_x_max, window_y_max;
  int32_t object_x_org, object_y_org;
  int32_t xt1, yt1, xt2, yt2;
  int32_t scale_x, scale_y;  // 1.31
  int32_t theta;             // BinaryAngle
  int32_t sin_theta, cos_theta;  // 1.31
};
static_assert(sizeof(Visual2DState) == 21 * sizeof(int32_t));

void store_2d_visual(Visual2DState* state);
void restore_2d_visual(const Visual2DState* state);

}  // namespace vrel
