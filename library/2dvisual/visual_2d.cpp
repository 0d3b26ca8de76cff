// The 2D world transform. The module variables are the state a thread
// switch saves; the setters keep the derived values (window origin,
// translations, scales, sine and cosine) in step with the rest.
//
// Sums wrap at 32 bits and products are formed in 64 bits, so no input can
// overflow. Divisions whose quotient would not fit 32 bits (a window smaller
// than its viewport, a zero scale) saturate instead of faulting.
#include "library/2dvisual/visual_2d.h"

#include <algorithm>
#include <cstring>

#include "library/2dvisual/fixed_2d.h"
#include "library/2dvisual/visual_2d_state.h"
#include "library/graphics/blocks.h"
#include "library/graphics/circles.h"
#include "library/graphics/lines.h"
#include "library/graphics/polygon_range_check.h"
#include "library/graphics/screen.h"
#include "library/graphics/text.h"
#include "library/maths/recover.h"
#include "library/maths/trig_tables.h"
#include "library/system/threads.h"

namespace vrel {

// Holds the current mapping from world coordinates to viewport pixels in module variables and uses
// it to plot points, place text, draw circles and clip lines. Points, text and circles go straight
// to pixels through get_2d_screen_coords. Lines stop in window space, where the window is an
// upright rectangle to clip against, before map_2d_window_to_screen finishes them. Both scales
// start at zero, so a viewport or window setter has to run before drawing. A line found to miss
// while being clipped leaves through clip_recover.
int32_t viewport_x_min_2d = 0, viewport_y_min_2d = 0;
int32_t viewport_x_max_2d = 319, viewport_y_max_2d = 239;
int32_t window_x_org_2d = 0, window_y_org_2d = 0;
int32_t window_x_min_2d = -10000, window_y_min_2d = -10000;
int32_t window_x_max_2d = 10000, window_y_max_2d = 10000;
int32_t object_x_org_2d = 0, object_y_org_2d = 0;
int32_t xt1_2d = 0, yt1_2d = 0, xt2_2d = 0, yt2_2d = 0;
int32_t scale_x_2d = 0, scale_y_2d = 0;
BinaryAngle theta_2d = 0;
int32_t sin_theta_2d = 0, cos_theta_2d = FIXED_ONE;

namespace {

using i64 = int64_t;
using i128 = __int128;

RecoverRecord clip_recover;

// (pixels x 2^31) / world units, truncated toward zero.
int32_t compute_scale(int32_t view_min, int32_t view_max, int32_t world_min,
                      int32_t world_max) {
  // The extents are max minus min, not pixel counts, so the window's edges land on the first and
  // last pixel. Viewport 0 to 319 over window -10000 to 10000 gives 319 x 2^31 / 20000 = 34252364,
  // about 0.016 pixels per unit.
  return divide_saturating(i128{subtract_wrapping(view_max, view_min)} << 31,
                           i64{world_max} - world_min);
}

void update_scales() {
  scale_x_2d = compute_scale(viewport_x_min_2d, viewport_x_max_2d, window_x_min_2d,
                             window_x_max_2d);
  // Negated because rows grow downward while world y grows upward; the mapping counts up from
  // viewport_y_max_2d.
  scale_y_2d = -compute_scale(viewport_y_min_2d, viewport_y_max_2d, window_y_min_2d,
                              window_y_max_2d);
}

// The offset is split around the rotation: the first pair makes points relative to the window
// origin, the pivot, and the second measures them from the window's minimum corner. With the
// object at x 100 and a window of -10000 to 10000, xt1 is 100 and xt2 is 10000, so an unrotated x
// of 50 becomes 10150.
void update_translations() {
  xt1_2d = subtract_wrapping(object_x_org_2d, window_x_org_2d);
  yt1_2d = subtract_wrapping(object_y_org_2d, window_y_org_2d);
  xt2_2d = subtract_wrapping(window_x_org_2d, window_x_min_2d);
  yt2_2d = subtract_wrapping(window_y_org_2d, window_y_min_2d);
}

// The rotation of (x + xt1, y + yt1), without the second translation.
inline void rotate(int32_t x, int32_t y, int32_t* rx, int32_t* ry) {
  // The sums wrap at 32 bits before being widened, so the products below fit 64 bits. A quarter
  // turn (sine 1, cosine 0) takes (100, 0) to (0, 100).
  const i64 a = add_wrapping(x, xt1_2d), b = add_wrapping(y, yt1_2d);
  *rx = round_fixed_product(a * cos_theta_2d - b * sin_theta_2d);
  *ry = round_fixed_product(a * sin_theta_2d + b * cos_theta_2d);
}

inline bool inside_viewport(int32_t x, int32_t y) {
  return x >= viewport_x_min_2d && x <= viewport_x_max_2d && y >= viewport_y_min_2d &&
         y <= viewport_y_max_2d;
}

// An end in window space. The outcode must be refreshed whenever x or y changes, since the clipper
// picks its edges by it.
struct LineEnd {
  int32_t x, y;
  uint32_t outcode;
};

// Moves the end E along the line toward the other end O (as O was before
// any clipping) onto each window edge it lies beyond. Recovers when the line
// proves to miss the window.
void clip_line_end(LineEnd* e, const LineEnd& o) {
  struct Edge {
    uint32_t bit;
    bool horizontal;  // y is fixed on the edge
    const int32_t* bound;
  };
  const Edge edges[4] = {{OUTCODE_ABOVE, true, &window_y_max_2d},
                         {OUTCODE_BELOW, true, &window_y_min_2d},
                         {OUTCODE_RIGHT, false, &window_x_max_2d},
                         {OUTCODE_LEFT, false, &window_x_min_2d}};
  for (const Edge& edge : edges) {
    if (!(e->outcode & edge.bit)) continue;
    if (edge.horizontal) {
      // A line parallel to the edge never reaches it, and the divisor below would be zero.
      if (o.y == e->y) recover(&clip_recover, 1);
      // x moves first because the step needs the old y. From (0, 12000) toward (5000, 8000) with
      // the top at 10000, the step is -2000 / -4000, half way, giving (2500, 10000).
      e->x = step_toward(e->x, o.x, *edge.bound - i64{e->y}, i64{o.y} - e->y);
      e->y = *edge.bound;
    } else {
      if (o.x == e->x) recover(&clip_recover, 1);
      e->y = step_toward(e->y, o.y, *edge.bound - i64{e->x}, i64{o.x} - e->x);
      e->x = *edge.bound;
    }
    e->outcode = get_2d_outcode(e->x, e->y);
    // Sharing a bit with the other end after a move proves a miss. From (-20000, 0) toward (0,
    // 30000), the left edge at -10000 is met at y 15000, above a top of 10000, and the other end
    // is above it too.
    if ((e->outcode & edge.bit) || (e->outcode & o.outcode)) recover(&clip_recover, 1);
  }
  if (e->outcode) recover(&clip_recover, 1);
}

// Clips both window-space ends and maps them to the screen; every caller
// has set the recovery point.
void clip_and_map_line(int32_t* x1, int32_t* y1, uint32_t code1, int32_t* x2, int32_t* y2,
                       uint32_t code2) {
  // The copies let the second end be clipped against the first as it was before clipping. The
  // outputs are written once both ends have succeeded, so a miss leaves them as they came in.
  const LineEnd first{*x1, *y1, code1}, second{*x2, *y2, code2};
  LineEnd a = first, b = second;
  if (a.outcode) clip_line_end(&a, second);
  if (b.outcode) clip_line_end(&b, first);
  map_2d_window_to_screen(a.x, a.y, x1, y1);
  map_2d_window_to_screen(b.x, b.y, x2, y2);
}

}  // namespace

void set_2d_viewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  viewport_x_min_2d = x;
  viewport_y_min_2d = y;
  viewport_x_max_2d = add_wrapping(x, subtract_wrapping(width, 1));
  viewport_y_max_2d = add_wrapping(y, subtract_wrapping(height, 1));
  set_screen_extent(viewport_x_min_2d, viewport_y_min_2d, viewport_x_max_2d,
                    viewport_y_max_2d);
  // The translations depend on the window and the object alone, so they need no update here.
  update_scales();
}

void set_2d_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  window_x_min_2d = x1;
  window_y_min_2d = y1;
  window_x_max_2d = x2;
  window_y_max_2d = y2;
  // The sum is formed in 64 bits because two large bounds could overflow 32. An odd sum halves
  // toward zero: -3 and 0 give -1. The centre must be set before update_translations reads it.
  window_x_org_2d = static_cast<int32_t>((i64{x1} + x2) / 2);
  window_y_org_2d = static_cast<int32_t>((i64{y1} + y2) / 2);
  update_translations();
  update_scales();
}

void set_2d_viewport_and_window(int32_t x, int32_t y, int32_t width, int32_t height,
                                int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  set_2d_viewport(x, y, width, height);
  set_2d_window(x1, y1, x2, y2);
}

void set_2d_object_origin(int32_t x, int32_t y) {
  object_x_org_2d = x;
  object_y_org_2d = y;
  update_translations();
}

// The window origin stays zero until set_2d_window recomputes it, so a set_2d_object_origin in
// between derives its translations from zero instead of the window's centre.
void set_2d_object_null_origin() {
  xt1_2d = yt1_2d = xt2_2d = yt2_2d = 0;
  window_x_org_2d = window_y_org_2d = 0;
}

// The transforms read the stored sine and cosine, not theta_2d, so assigning the angle alone would
// turn nothing.
void set_2d_rotation(BinaryAngle angle) {
  theta_2d = angle;
  sin_theta_2d = get_sine(angle);
  cos_theta_2d = get_cosine(angle);
}

void get_2d_world_coords(int32_t screen_x, int32_t screen_y, int32_t* world_x,
                         int32_t* world_y) {
  // Undoes the forward steps in reverse: viewport offset, scale, second translation, rotation,
  // first translation. With window -10000 to 10000 on pixels 0 to 319, no rotation and the object
  // at zero, pixel 160 divides back to 10031, and taking off xt2 (10000) leaves world x 31.
  const i64 x = subtract_wrapping(
      divide_saturating(i128{i64{screen_x} - viewport_x_min_2d} << 31, scale_x_2d), xt2_2d);
  const i64 y = subtract_wrapping(
      divide_saturating(i128{i64{screen_y} - viewport_y_max_2d} << 31, scale_y_2d), yt2_2d);
  // Negating the sine turns the point back by the same angle.
  const i64 n = -i64{sin_theta_2d};
  *world_x = subtract_wrapping(
      subtract_wrapping(round_fixed_product(x * cos_theta_2d), round_fixed_product(y * n)),
      xt1_2d);
  *world_y = subtract_wrapping(
      add_wrapping(round_fixed_product(x * n), round_fixed_product(y * cos_theta_2d)), yt1_2d);
}

// The initialiser is positional, so its order must match the fields of Visual2DState; a swapped
// pair of int32_t values would still compile.
void store_2d_visual(Visual2DState* state) {
  *state = {viewport_x_min_2d, viewport_y_min_2d, viewport_x_max_2d, viewport_y_max_2d,
            window_x_org_2d,   window_y_org_2d,   window_x_min_2d,   window_y_min_2d,
            window_x_max_2d,   window_y_max_2d,   object_x_org_2d,   object_y_org_2d,
            xt1_2d,            yt1_2d,            xt2_2d,            yt2_2d,
            scale_x_2d,        scale_y_2d,        static_cast<int32_t>(theta_2d),
            sin_theta_2d,      cos_theta_2d};
}

// Derived values are copied, not recomputed, so translations zeroed by set_2d_object_null_origin
// survive a thread switch.
void restore_2d_visual(const Visual2DState* state) {
  viewport_x_min_2d = state->viewport_x_min;
  viewport_y_min_2d = state->viewport_y_min;
  viewport_x_max_2d = state->viewport_x_max;
  viewport_y_max_2d = state->viewport_y_max;
  window_x_org_2d = state->window_x_org;
  window_y_org_2d = state->window_y_org;
  window_x_min_2d = state->window_x_min;
  window_y_min_2d = state->window_y_min;
  window_x_max_2d = state->window_x_max;
  window_y_max_2d = state->window_y_max;
  object_x_org_2d = state->object_x_org;
  object_y_org_2d = state->object_y_org;
  xt1_2d = state->xt1;
  yt1_2d = state->yt1;
  xt2_2d = state->xt2;
  yt2_2d = state->yt2;
  scale_x_2d = state->scale_x;
  scale_y_2d = state->scale_y;
  theta_2d = static_cast<BinaryAngle>(state->theta);
  sin_theta_2d = state->sin_theta;
  cos_theta_2d = state->cos_theta;
  // The screen extent is not part of the record, so it is set again from the restored viewport.
  set_screen_extent(viewport_x_min_2d, viewport_y_min_2d, viewport_x_max_2d,
                    viewport_y_max_2d);
}

uint32_t get_2d_outcode(int32_t x, int32_t y) {
  uint32_t code = y > window_y_max_2d ? OUTCODE_ABOVE : y < window_y_min_2d ? OUTCODE_BELOW : 0;
  code |= x > window_x_max_2d ? OUTCODE_RIGHT : x < window_x_min_2d ? OUTCODE_LEFT : 0;
  return code;
}

int32_t get_2d_visibility(const int32_t* x, const int32_t* y, int32_t count) {
  if (count <= 0) return 0;
  // Codes 8 and 9 leave all at 8, so nothing can show. Codes 8 and 2 leave it at 0 and the result
  // is 1, although a line between those points may still miss the window.
  uint32_t any = 0, all = ~0u;
  for (int32_t i = 0; i < count; ++i) {
    const uint32_t code = get_2d_outcode(x[i], y[i]);
    any |= code;
    all &= code;
  }
  if (all) return 0;
  return any ? 1 : 2;
}

void get_2d_screen_coords(int32_t x, int32_t y, int32_t* screen_x, int32_t* screen_y) {
  int32_t rx, ry;
  rotate(x, y, &rx, &ry);
  *screen_x = add_wrapping(multiply_fixed(add_wrapping(rx, xt2_2d), scale_x_2d),
                           viewport_x_min_2d);
  *screen_y = add_wrapping(multiply_fixed(add_wrapping(ry, yt2_2d), scale_y_2d),
                           viewport_y_max_2d);
}

void get_2d_window_coords(int32_t x, int32_t y, int32_t* window_x, int32_t* window_y) {
  int32_t rx, ry;
  rotate(x, y, &rx, &ry);
  *window_x = add_wrapping(rx, window_x_org_2d);
  *window_y = add_wrapping(ry, window_y_org_2d);
}

void map_2d_window_to_screen(int32_t window_x, int32_t window_y, int32_t* screen_x,
                             int32_t* screen_y) {
  *screen_x = add_wrapping(round_fixed_product((i64{window_x} - window_x_min_2d) * scale_x_2d),
                           viewport_x_min_2d);
  *screen_y = add_wrapping(round_fixed_product((i64{window_y} - window_y_min_2d) * scale_y_2d),
                           viewport_y_max_2d);
}

void clear_2d_viewport(FillPattern pattern) {
  // Adding 1 turns inclusive limits into a size: 0 to 319 is 320 pixels.
  fill_block(pattern, viewport_x_min_2d, viewport_y_min_2d,
             static_cast<int32_t>(i64{viewport_x_max_2d} - viewport_x_min_2d + 1),
             static_cast<int32_t>(i64{viewport_y_max_2d} - viewport_y_min_2d + 1));
}

void set_2d_point(int32_t x, int32_t y, uint32_t colour) {
  int32_t sx, sy;
  get_2d_screen_coords(x, y, &sx, &sy);
  if (!inside_viewport(sx, sy)) return;
  VREL_RANGE_CHECK(sx >= 0 && sx < screen_width && sy >= 0 && sy < screen_height &&
                   sy < MAX_SCREEN_ROWS);
  screen_line_start[sy][sx] = static_cast<uint8_t>(colour);
}

void set_2d_text_position(int32_t x, int32_t y) {
  get_2d_screen_coords(x, y, &text_x_position, &text_y_position);
}

namespace {
// A circle's screen centre and radius.
struct ScreenCircle {
  int32_t x, y, radius;
};
ScreenCircle to_screen_circle(int32_t x, int32_t y, int32_t radius) {
  ScreenCircle c;
  get_2d_screen_coords(x, y, &c.x, &c.y);
  // The x scale serves both axes, so the circle stays round when the scales differ. Radius 1000 at
  // 319 / 20000 becomes about 16 pixels.
  c.radius = multiply_fixed(radius, scale_x_2d);
  return c;
}
}  // namespace

void draw_2d_circle(int32_t x, int32_t y, int32_t radius, uint32_t colour) {
  const ScreenCircle c = to_screen_circle(x, y, radius);
  draw_circle(static_cast<uint8_t>(colour), c.x, c.y, c.radius);
}

void fill_2d_circle(int32_t x, int32_t y, int32_t radius, FillPattern pattern) {
  const ScreenCircle c = to_screen_circle(x, y, radius);
  fill_circle(pattern, c.x, c.y, c.radius);
}

void fill_2d_coarse_meshed_circle(int32_t x, int32_t y, int32_t radius, uint32_t value) {
  const ScreenCircle c = to_screen_circle(x, y, radius);
  fill_coarse_meshed_circle(value, c.x, c.y, c.radius);
}

void fill_2d_translucent_circle(int32_t x, int32_t y, int32_t radius, const ColourMap& map) {
  const ScreenCircle c = to_screen_circle(x, y, radius);
  fill_translucent_circle(map, c.x, c.y, c.radius);
}

void draw_2d_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  if (clip_2d_line(&x1, &y1, &x2, &y2)) draw_line(static_cast<uint8_t>(colour), x1, y1, x2, y2);
}

int32_t clip_2d_line(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  // Control comes back here with a nonzero result when the clipping recovers, so this must precede
  // anything that can recover.
  if (set_recover(&clip_recover)) return 0;
  get_2d_window_coords(*x1, *y1, x1, y1);
  get_2d_window_coords(*x2, *y2, x2, y2);
  const uint32_t code1 = get_2d_outcode(*x1, *y1), code2 = get_2d_outcode(*x2, *y2);
  // Both ends beyond one edge cannot show, and clip_line_end expects such lines to be gone
  // already.
  if (code1 & code2) return 0;
  clip_and_map_line(x1, y1, code1, x2, y2, code2);
  return 1;
}

int32_t clip_raw_2d_line(int32_t* x1, int32_t* y1, uint32_t* outcode1, int32_t* x2,
                         int32_t* y2, uint32_t* outcode2) {
  if (set_recover(&clip_recover)) return 0;
  // The outcodes are taken as given: a zero passed for an outside end would leave that end
  // unclipped.
  clip_and_map_line(x1, y1, *outcode1, x2, y2, *outcode2);
  return 1;
}

namespace {
// A new thread starts from its creator's 2D world.
void save_2d_part(void* part) {
  Visual2DState state;
  store_2d_visual(&state);
  std::memcpy(part, &state, sizeof state);
}
void restore_2d_part(const void* part) {
  Visual2DState state;
  std::memcpy(&state, part, sizeof state);
  restore_2d_visual(&state);
}
// The variable exists so that its initialiser registers the hooks at start-up; the comma
// expression merely supplies its value.
[[maybe_unused]] const bool context_hooked =
    (add_thread_context_part(1, sizeof(Visual2DState), save_2d_part, restore_2d_part, save_2d_part),
     true);
}  // namespace

}  // namespace vrel
