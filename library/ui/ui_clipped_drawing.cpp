/*
 * Cuts points, lines, frames, fills and pixel copies to an inclusive extent and hands what is left
 * to the graphics library's drawing routines. Fills and copies share clip_rectangle, lines at any
 * angle go through clip_line, and points and straight lines test the limits themselves. The extent
 * is read from the shared screen globals on every call, so the active screen and its limits must
 * be set before drawing. XORed lines use the display's extent instead.
 */
#include "library/ui/ui_clipped_drawing.h"

#include <utility>

#include "library/graphics/blocks.h"
#include "library/graphics/display.h"
#include "library/graphics/lines.h"
#include "library/graphics/screen.h"
#include "library/ui/ui_object.h"

namespace vrel {

namespace {

constexpr uint8_t UI_DARKEST = 246;
constexpr uint8_t UI_DARK_EDGE = 247;
constexpr uint8_t UI_MID_CORNER = 248;
constexpr uint8_t UI_LIGHT_EDGE = 250;
constexpr uint8_t UI_WHITE = 251;

struct Extent {
  int32_t x_min, y_min, x_max, y_max;
};

Extent screen_extent() { return {screen_x_min, screen_y_min, screen_x_max, screen_y_max}; }

Extent video_extent() {
  return {video_screen_x_min, video_screen_y_min, video_screen_x_max, video_screen_y_max};
}

// The clipped rectangle, false when nothing of it is inside.
bool clip_rectangle(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  if (*x1 < screen_x_min) *x1 = screen_x_min;
  if (*y1 < screen_y_min) *y1 = screen_y_min;
  if (*x2 > screen_x_max) *x2 = screen_x_max;
  if (*y2 > screen_y_max) *y2 = screen_y_max;
  return *x1 <= *x2 && *y1 <= *y2;
}

// The other coordinate after moving `distance` along one axis of a line
// whose deltas are `delta` (that axis) and `delta_other`; truncating.
int32_t shift_other(int64_t other, int64_t delta_other, int64_t delta, int64_t distance) {
  // For a line from (-10, 0) to (30, 20), moving 10 along x gives y = 0 + 20 * 10 / 40 = 5. The
  // product is formed in 64 bits because two large deltas can overflow 32. delta must not be zero.
  return static_cast<int32_t>(other + delta_other * distance / delta);
}

// On a result of 0 the ends may already have been altered, so callers must not draw with them.
int32_t clip_line(const Extent& e, int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  if (*y1 > *y2) {
    std::swap(*x1, *x2);
    std::swap(*y1, *y2);
  }
  // Vertical and horizontal lines are finished here and below, so neither delta can be zero when
  // shift_other divides by it.
  if (*x1 == *x2) {
    if (*x1 < e.x_min || *x1 > e.x_max || *y2 < e.y_min || *y1 > e.y_max) return 0;
    if (*y1 < e.y_min) *y1 = e.y_min;
    if (*y2 > e.y_max) *y2 = e.y_max;
    return 1;
  }
  if (*y1 == *y2) {
    if (*y1 < e.y_min || *y1 > e.y_max) return 0;
    if (*x1 > *x2) std::swap(*x1, *x2);
    if (*x2 < e.x_min || *x1 > e.x_max) return 0;
    if (*x1 < e.x_min) *x1 = e.x_min;
    if (*x2 > e.x_max) *x2 = e.x_max;
    return 1;
  }
  if ((*x1 < e.x_min && *x2 < e.x_min) || (*x1 > e.x_max && *x2 > e.x_max) ||
      (*y1 < e.y_min && *y2 < e.y_min) || (*y1 > e.y_max && *y2 > e.y_max)) {
    return 0;
  }
  // Taken once from the whole line, so that moving the first end does not change the slope used
  // for the second.
  const int64_t dx = static_cast<int64_t>(*x2) - *x1;
  const int64_t dy = static_cast<int64_t>(*y2) - *y1;
  int32_t* xs[2] = {x1, x2};
  int32_t* ys[2] = {y1, y2};
  for (int end = 0; end < 2; ++end) {
    int32_t& x = *xs[end];
    int32_t& y = *ys[end];
    if (x < e.x_min) {
      y = shift_other(y, dy, dx, static_cast<int64_t>(e.x_min) - x);
      x = e.x_min;
    } else if (x > e.x_max) {
      y = shift_other(y, dy, dx, static_cast<int64_t>(e.x_max) - x);
      x = e.x_max;
    }
  }
  // Moving the ends to the sides can put the rest outside. With limits 0 to 99, a line from (-100,
  // 60) to (20, 180) passes the first test, but its first end becomes (0, 160), so both ends lie
  // below.
  if ((*y1 < e.y_min && *y2 < e.y_min) || (*y1 > e.y_max && *y2 > e.y_max)) return 0;
  for (int end = 0; end < 2; ++end) {
    int32_t& x = *xs[end];
    int32_t& y = *ys[end];
    if (y < e.y_min || y > e.y_max) {
      const int32_t row = y < e.y_min ? e.y_min : e.y_max;
      if (dy == 0) return 0;
      x = shift_other(x, dx, dy, static_cast<int64_t>(row) - y);
      y = row;
      // Working out x for the new row can carry it past a side again.
      if (x < e.x_min || x > e.x_max) return 0;
    }
  }
  return 1;
}

}  // namespace

void set_clipped_point(int32_t x, int32_t y, uint8_t colour) {
  // The write below goes straight into screen memory, so this test is what keeps it inside.
  if (x < screen_x_min || x > screen_x_max || y < screen_y_min || y > screen_y_max) return;
  screen_line_start[y][x] = colour;
}

void draw_clipped_hline(int32_t x1, int32_t x2, int32_t y, uint8_t colour) {
  if (x1 > x2) std::swap(x1, x2);
  if (y < screen_y_min || y > screen_y_max) return;
  if (x1 < screen_x_min) x1 = screen_x_min;
  if (x2 > screen_x_max) x2 = screen_x_max;
  if (x1 <= x2) draw_hline(colour, x1, x2, y);
}

void draw_clipped_vline(int32_t x, int32_t y1, int32_t y2, uint8_t colour) {
  if (y1 > y2) std::swap(y1, y2);
  if (x < screen_x_min || x > screen_x_max) return;
  if (y1 < screen_y_min) y1 = screen_y_min;
  if (y2 > screen_y_max) y2 = screen_y_max;
  if (y1 <= y2) draw_vline(colour, x, y1, y2);
}

namespace {

void draw_frame(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t top_left_edges,
                uint8_t bottom_right_edges, uint8_t top_left, uint8_t bottom_right) {
  draw_clipped_hline(x1 + 1, x2 - 1, y1, top_left_edges);
  draw_clipped_vline(x1, y1 + 1, y2 - 1, top_left_edges);
  draw_clipped_hline(x1 + 1, x2 - 1, y2, bottom_right_edges);
  draw_clipped_vline(x2, y1 + 1, y2 - 1, bottom_right_edges);
  // The corners come last because in a frame two pixels wide the edges cover them: with x1 = 10
  // and x2 = 11 the edge runs from 11 to 10, which draw_clipped_hline swaps and draws.
  set_clipped_point(x1, y1, top_left);
  set_clipped_point(x1, y2, UI_MID_CORNER);
  set_clipped_point(x2, y1, UI_MID_CORNER);
  set_clipped_point(x2, y2, bottom_right);
}

}  // namespace

void draw_clipped_surround(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  draw_frame(x1, y1, x2, y2, UI_LIGHT_EDGE, UI_DARK_EDGE, UI_WHITE, UI_DARKEST);
}

void draw_clipped_inv_surround(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  draw_frame(x1, y1, x2, y2, UI_DARK_EDGE, UI_LIGHT_EDGE, UI_DARKEST, UI_WHITE);
}

void fill_clipped_block(int32_t x1, int32_t y1, int32_t x2, int32_t y2, FillPattern pattern) {
  if (!clip_rectangle(&x1, &y1, &x2, &y2)) return;
  fill_block(pattern, x1, y1, x2 - x1 + 1, y2 - y1 + 1);
}

namespace {

template <typename Copy>
void copy_clipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* pixels,
                  int32_t modulo, int32_t row_limit, Copy copy) {
  if (!pixels) return;
  // The distance between source rows comes from the unclipped rectangle. For x 10 to 19 and modulo
  // 2 it is 12; clipping off 3 columns and 2 rows starts reading at 2 * 12 + 3 = 27, and the 7
  // columns left get a modulo of 5.
  const int64_t pitch = static_cast<int64_t>(x2) - x1 + 1 + modulo;
  int32_t cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
  // A negative limit means no limit. Zero puts cy2 above y1, so nothing is copied.
  if (row_limit >= 0 && cy2 > y1 + row_limit - 1) cy2 = y1 + row_limit - 1;
  if (!clip_rectangle(&cx1, &cy1, &cx2, &cy2)) return;
  const uint8_t* source = pixels + (cy1 - y1) * pitch + (cx1 - x1);
  const int32_t width = cx2 - cx1 + 1;
  copy(cx1, cy1, width, cy2 - cy1 + 1, source, static_cast<int32_t>(pitch - width));
}

}  // namespace

void set_clipped_block(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* pixels,
                       int32_t modulo) {
  copy_clipped(x1, y1, x2, y2, pixels, modulo, -1, set_block);
}

void set_transparent_clipped_block(const UiObject* picture, int32_t x1, int32_t y1, int32_t x2,
                                   int32_t y2, const uint8_t* pixels, int32_t modulo) {
  int32_t rows = -1;
  if (picture) {
    rows = picture->y2 - picture->y1 + 1 - picture->picture.start_line;
    // A start line beyond the object's height must become 0, since copy_clipped would take a
    // negative count as no limit.
    if (rows < 0) rows = 0;
  }
  copy_clipped(x1, y1, x2, y2, pixels, modulo, rows, set_transparent_block);
}

int32_t clip_screen_line(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  return clip_line(screen_extent(), x1, y1, x2, y2);
}

int32_t clip_video_line(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
  return clip_line(video_extent(), x1, y1, x2, y2);
}

void draw_clipped_xored_video_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (clip_video_line(&x1, &y1, &x2, &y2)) draw_windows_xored_video_line(x1, y1, x2, y2);
}

}  // namespace vrel
