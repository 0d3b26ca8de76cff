// The horizon seen from an attitude of pitch and roll alone: the line the
// ground and sky of every frame meet at, and the cockpit's flat and curved
// artificial horizons drawn into small viewports.
#pragma once
#include <cstdint>

#include "library/2dvisual/visual_2d_state.h"
#include "library/3dvisual/view_core.h"
#include "library/graphics/polygon.h"

namespace vrel {

// Pitch at or beyond this (80 degrees) sees only sky or only ground.
constexpr int32_t STEEP_PITCH = 954437177;

// Horizon state, rebuilt by every drawing call.
struct HorizonState {
  BinaryAngle pitch, roll;
  int32_t sin_pitch, cos_pitch, sin_roll, cos_roll;
  Matrix3 matrix;
  int32_t xw, yw;  // window half-sizes
  int32_t left_x, left_y, right_x, right_y;
  int32_t offset_x, offset_y;  // toward the sky side
};
extern HorizonState horizon;
extern Visual2DState visual_2d;

// Sets the 2D viewport to the 3D one with its window, and builds the line.
// 0 when the attitude leaves no line to draw.
int32_t build_horizon_line(BinaryAngle pitch, BinaryAngle roll);
// The four corners of the ground side (and the sky side) of the line.
void get_horizon_ground_polygon(PolygonVertex quad[4]);
void get_horizon_sky_polygon(PolygonVertex quad[4]);

void draw_user_horizon(int32_t x, int32_t y, int32_t width, int32_t height, const Viewpoint* viewpoint,
                       FillPattern ground, FillPattern sky);
void draw_curved_user_horizon(int32_t x, int32_t y, int32_t width, int32_t height,
                              const Viewpoint* viewpoint, FillPattern ground, FillPattern sky);

}  // namespace vrel
