// Drawing in 2D world coordinates. A window of world space, rotated about its
// centre, is mapped onto the viewport, a rectangle of pixels of the active
// screen (world y grows upward). Points, text positions, circles and lines
// are handed over in world coordinates relative to the object origin.
//
// All arithmetic is 32-bit fixed point: products of 1.31 values are formed in
// 64 bits and rounded as round_fixed_product does; sums wrap at 32 bits.
#pragma once
#include <cstdint>

#include "library/2dvisual/visual_2d_state.h"
#include "library/graphics/polygon.h"
#include "library/maths/fixed.h"

namespace vrel {

// The transform; store_2d_visual and restore_2d_visual copy these 21 values.
extern int32_t viewport_x_min_2d, viewport_y_min_2d;  // inclusive pixels
extern int32_t viewport_x_max_2d, viewport_y_max_2d;
extern int32_t window_x_org_2d, window_y_org_2d;  // the window's centre
extern int32_t window_x_min_2d, window_y_min_2d, window_x_max_2d, window_y_max_2d;
extern int32_t object_x_org_2d, object_y_org_2d;
extern int32_t xt1_2d, yt1_2d;  // object origin - window origin, added before the rotation
extern int32_t xt2_2d, yt2_2d;  // window origin - window min, added after it
extern int32_t scale_x_2d;      // 1.31, viewport width over window width
extern int32_t scale_y_2d;      // 1.31, negative: window y min lands on the bottom row
extern BinaryAngle theta_2d;    // anticlockwise on the screen
extern int32_t sin_theta_2d, cos_theta_2d;  // 1.31

// Outcodes of a point in window space; a point on an edge is inside.
constexpr uint32_t OUTCODE_ABOVE = 8;
constexpr uint32_t OUTCODE_BELOW = 4;
constexpr uint32_t OUTCODE_RIGHT = 2;
constexpr uint32_t OUTCODE_LEFT = 1;

// Viewport x..x + width - 1 by y..y + height - 1; also the clip extent.
void set_2d_viewport(int32_t x, int32_t y, int32_t width, int32_t height);
// World min x, min y, max x, max y. The window must be wider and taller in
// world units than the viewport is in pixels (scales below 1.0); outside
// that, the scale saturates.
void set_2d_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void set_2d_viewport_and_window(int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void set_2d_object_origin(int32_t x, int32_t y);
// Zeroes the translations and the window origin; the rest stays.
void set_2d_object_null_origin();
void set_2d_rotation(BinaryAngle angle);

// The world point (relative to the object origin) under a screen point.
void get_2d_world_coords(int32_t screen_x, int32_t screen_y, int32_t* world_x,
                         int32_t* world_y);

// 0 when every point lies beyond one common window edge (or count is 0), 1
// when some point lies outside, 2 when all lie inside. The points are taken
// as window-space coordinates, untransformed.
int32_t get_2d_visibility(const int32_t* x, const int32_t* y, int32_t count);
uint32_t get_2d_outcode(int32_t x, int32_t y);

// The forward transform of a world point to the screen.
void get_2d_screen_coords(int32_t x, int32_t y, int32_t* screen_x, int32_t* screen_y);
// World point to window space (rotated, window origin added).
void get_2d_window_coords(int32_t x, int32_t y, int32_t* window_x, int32_t* window_y);
// Window space to the screen.
void map_2d_window_to_screen(int32_t window_x, int32_t window_y, int32_t* screen_x,
                             int32_t* screen_y);

void clear_2d_viewport(FillPattern pattern);
// Written only when the pixel lies inside the viewport.
void set_2d_point(int32_t x, int32_t y, uint32_t colour);
// Unclipped.
void set_2d_text_position(int32_t x, int32_t y);

// The circles clip themselves; the radius is scaled by the x scale, not
// rotated. Colours and the mesh value are the low byte.
void draw_2d_circle(int32_t x, int32_t y, int32_t radius, uint32_t colour);
void fill_2d_circle(int32_t x, int32_t y, int32_t radius, FillPattern pattern);
void fill_2d_coarse_meshed_circle(int32_t x, int32_t y, int32_t radius, uint32_t value);
void fill_2d_translucent_circle(int32_t x, int32_t y, int32_t radius, const ColourMap& map);

// Clipped to the window, then drawn.
void draw_2d_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
// World ends in, clipped screen ends out; 1 when something is visible, 0
// otherwise (the values are then unspecified).
int32_t clip_2d_line(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// Ends already in window space with their outcodes, and lines whose outcodes
// share a bit already rejected.
int32_t clip_raw_2d_line(int32_t* x1, int32_t* y1, uint32_t* outcode1, int32_t* x2,
                         int32_t* y2, uint32_t* outcode2);

}  // namespace vrel
