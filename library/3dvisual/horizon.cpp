/*
 * Draws an artificial horizon in a rectangle as a ground area and a sky area, divided by a
 * straight or a curved line. build_horizon_line stores the line's ends and a perpendicular offset
 * in the shared horizon state, which the two polygon getters read, so it must succeed first. Both
 * instrument drawers take pitch and roll from the viewpoint's matrix and fill the rectangle with
 * one side when pitch is steep. They leave the 3D viewport set to the instrument, so a caller that
 * draws elsewhere afterwards must set its own.
 */
#include "library/3dvisual/horizon.h"

#include "library/2dvisual/clip_2d.h"
#include "library/2dvisual/visual_2d.h"
#include "library/3dvisual/view_core.h"
#include "library/maths/angles.h"
#include "library/maths/trig_tables.h"

namespace vrel {

HorizonState horizon;
Visual2DState visual_2d;

namespace {

void link_quad(PolygonVertex quad[4], const int32_t xy[4][2]) {
  for (int k = 0; k < 4; ++k) {
    quad[k] = PolygonVertex{};
    quad[k].x = xy[k][0], quad[k].y = xy[k][1];
    // The links point into the caller's array, so a copied quad would still lead to the original's
    // vertices.
    quad[k].next = k < 3 ? &quad[k + 1] : nullptr;
  }
}

void set_horizon_window() {
  // The window is 1000 units per pixel with 0, 0 at the centre: a width of 320 gives xw = 160000.
  horizon.xw = viewport_width_3d * 1000 / 2;
  horizon.yw = viewport_height_3d * 1000 / 2;
  set_2d_viewport_and_window(viewport_x_min_3d, viewport_y_min_3d, viewport_width_3d, viewport_height_3d,
                             -horizon.xw, -horizon.yw, horizon.xw, horizon.yw);
  set_2d_object_origin(0, 0);
  set_2d_rotation(0);
}

}  // namespace

int32_t build_horizon_line(BinaryAngle pitch, BinaryAngle roll) {
  HorizonState& h = horizon;
  h.pitch = pitch, h.roll = roll;
  h.sin_pitch = get_sine(pitch), h.cos_pitch = get_cosine(pitch);
  h.sin_roll = get_sine(roll), h.cos_roll = get_cosine(roll);
  const int32_t sp = h.sin_pitch, cp = h.cos_pitch, sr = h.sin_roll, cr = h.cos_roll;
  h.matrix = {{{cr, multiply_fixed(sr, sp), -multiply_fixed(sr, cp)},
               {0, cp, sp},
               {sr, -multiply_fixed(cr, sp), multiply_fixed(cp, cr)}}};
  set_horizon_window();
  const auto& m = h.matrix.m;
  int32_t* ends[2][2] = {{&h.left_x, &h.left_y}, {&h.right_x, &h.right_y}};
  for (int e = 0; e < 2; ++e) {
    // Two points far to the left and right on level ground. With pitch and roll 0 the depth is
    // 25600, so the ends land at -100 and +100 times xw, well outside the window.
    const int32_t dx = e == 0 ? -2560000 : 2560000, dy = 25600;
    const int32_t ex = dot_fixed(m[0][0], dx, m[0][1], dy, 0, 0);
    const int32_t depth = dot_fixed(m[1][0], dx, m[1][1], dy, 0, 0);
    const int32_t ez = scale_eye_z(dot_fixed(m[2][0], dx, m[2][1], dy, 0, 0));
    // Depth depends on pitch alone, as m[1][0] is 0, so this fails before either end is written.
    // The stored ends are then those of an earlier call.
    if (depth <= 0) return 0;
    *ends[e][0] = static_cast<int32_t>(int64_t{ex} * h.xw / depth);
    *ends[e][1] = static_cast<int32_t>(int64_t{ez} * h.yw / depth);
  }
  // At right angles to the line, towards the sky: with roll 0 it points straight up. The ground
  // polygon subtracts it and the sky polygon adds it.
  h.offset_x = multiply_fixed(0x10000000, -sr);
  h.offset_y = multiply_fixed(0x10000000, cr);
  return 1;
}

void get_horizon_ground_polygon(PolygonVertex quad[4]) {
  const HorizonState& h = horizon;
  const int32_t xy[4][2] = {{h.left_x - h.offset_x, h.left_y - h.offset_y},
                            {h.left_x, h.left_y},
                            {h.right_x, h.right_y},
                            {h.right_x - h.offset_x, h.right_y - h.offset_y}};
  link_quad(quad, xy);
}

void get_horizon_sky_polygon(PolygonVertex quad[4]) {
  const HorizonState& h = horizon;
  const int32_t xy[4][2] = {{h.left_x, h.left_y},
                            {h.left_x + h.offset_x, h.left_y + h.offset_y},
                            {h.right_x + h.offset_x, h.right_y + h.offset_y},
                            {h.right_x, h.right_y}};
  link_quad(quad, xy);
}

namespace {

// Sets the viewports for an instrument; returns its pitch and roll.
void begin_user_horizon(int32_t x, int32_t y, int32_t width, int32_t height, const Viewpoint* viewpoint,
                        int32_t* pitch, BinaryAngle* roll) {
  set_3d_viewport(x, y, width, height);
  set_horizon_window();
  // Elements m[0][2] and m[2][2] are -sin roll and cos roll, each times cos pitch, so their ratio
  // gives the roll. Straight up or down both vanish, and roll is taken as 0.
  const auto& m = viewpoint->matrix.m;
  *pitch = static_cast<int32_t>(get_arcsin(m[1][2]));
  *roll = (*pitch == 0x40000000 || *pitch == -0x40000000) ? 0 : iarctan360f(-m[0][2], m[2][2]);
}

// 1 when the attitude fills the whole instrument with one side.
int32_t fill_steep_user_horizon(int32_t pitch, FillPattern ground, FillPattern sky) {
  if (pitch > STEEP_PITCH) return clear_3d_viewport(sky), 1;
  if (pitch < -STEEP_PITCH) return clear_3d_viewport(ground), 1;
  return 0;
}

}  // namespace

void draw_user_horizon(int32_t x, int32_t y, int32_t width, int32_t height, const Viewpoint* viewpoint,
                       FillPattern ground, FillPattern sky) {
  int32_t pitch;
  BinaryAngle roll;
  begin_user_horizon(x, y, width, height, viewpoint, &pitch, &roll);
  if (fill_steep_user_horizon(pitch, ground, sky)) return;
  if (!build_horizon_line(static_cast<BinaryAngle>(pitch), roll)) return;
  PolygonVertex quad[4];
  get_horizon_ground_polygon(quad);
  fill_2d_polygon(quad, ground);
  get_horizon_sky_polygon(quad);
  fill_2d_polygon(quad, sky);
}

void draw_curved_user_horizon(int32_t x, int32_t y, int32_t width, int32_t height,
                              const Viewpoint* viewpoint, FillPattern ground, FillPattern sky) {
  int32_t pitch;
  BinaryAngle roll;
  begin_user_horizon(x, y, width, height, viewpoint, &pitch, &roll);
  if (fill_steep_user_horizon(pitch, ground, sky)) return;
  const int32_t sr = get_sine(roll), cr = get_cosine(roll);
  const auto rotated = [sr, cr](PolygonVertex quad[4], const int32_t xy[4][2]) {
    int32_t turned[4][2];
    for (int k = 0; k < 4; ++k) {
      // Turns each corner by the roll about the window's centre.
      turned[k][0] = multiply_fixed(xy[k][0], cr) - multiply_fixed(xy[k][1], sr);
      turned[k][1] = multiply_fixed(xy[k][1], cr) + multiply_fixed(xy[k][0], sr);
    }
    link_quad(quad, turned);
  };
  PolygonVertex quad[4];
  static constexpr int32_t GROUND_HALF[4][2] = {{-22000, 0}, {22000, 0}, {22000, -22000}, {-22000, -22000}};
  static constexpr int32_t SKY_HALF[4][2] = {{-22000, 22000}, {22000, 22000}, {22000, 0}, {-22000, 0}};
  rotated(quad, GROUND_HALF);
  fill_2d_polygon(quad, ground);
  rotated(quad, SKY_HALF);
  fill_2d_polygon(quad, sky);
  const int32_t sin80 = get_sine(static_cast<BinaryAngle>(STEEP_PITCH));
  const int32_t d = static_cast<int32_t>(int64_t{get_sine(static_cast<BinaryAngle>(pitch))} * 21000 / sin80);
  // Level flight needs no bulge, and the division below needs d other than 0.
  if (d == 0) return;
  // Chooses the circle that crosses the unrotated horizon at x = -24000 and 24000 and bulges d
  // past it. For d = 12000, k is 18000 and the radius 30000, so the sky circle reaches down to
  // -12000.
  const int64_t k = (int64_t{24000} * 24000 - int64_t{d} * d) / (2 * int64_t{d});
  const int32_t k32 = static_cast<int32_t>(k);
  const int32_t radius = static_cast<int32_t>((k < 0 ? -k : k) + (d < 0 ? -d : d));
  // The centre lies k along the rolled vertical axis. Nose up, the sky bulges into the ground
  // half; nose down, k is negative and the ground bulges into the sky.
  fill_2d_circle(multiply_fixed(k32, -sr), multiply_fixed(k32, cr), radius, d > 0 ? sky : ground);
}

}  // namespace vrel
