/*
 * Keeps one box and up to 64 numbered lines as bands that are XORed on and off. The stored
 * coordinates record what is now on the overlay, so a band must be XORed off from them before they
 * are overwritten. The display functions do this by drawing the old shape, storing the new one and
 * drawing that. The flags say whether a shape is on; drawing out of step with them would toggle a
 * band the wrong way.
 */
#include <utility>

#include "library/ui/ui_clipped_drawing.h"
#include "library/ui/ui_repaint.h"

namespace vrel {

int32_t rubber_box = 0;
int32_t rubber_box_x1 = 0, rubber_box_y1 = 0, rubber_box_x2 = 0, rubber_box_y2 = 0;
int32_t rubber_line[RUBBER_LINE_COUNT];
int32_t rubber_line_x1[RUBBER_LINE_COUNT], rubber_line_y1[RUBBER_LINE_COUNT];
int32_t rubber_line_x2[RUBBER_LINE_COUNT], rubber_line_y2[RUBBER_LINE_COUNT];
int32_t rubber_lines = 0;

namespace {

// The sides stop short of the top and bottom rows, so that no corner is
// XORed twice (which would leave the corners out).
void xor_box() {
  const int32_t x1 = rubber_box_x1, y1 = rubber_box_y1, x2 = rubber_box_x2, y2 = rubber_box_y2;
  draw_clipped_xored_video_line(x1, y1, x2, y1);
  if (y2 != y1) draw_clipped_xored_video_line(x1, y2, x2, y2);
  if (y2 - y1 > 1) {
    draw_clipped_xored_video_line(x1, y1 + 1, x1, y2 - 1);
    if (x2 != x1) draw_clipped_xored_video_line(x2, y1 + 1, x2, y2 - 1);
  }
}

void xor_line(int32_t index) {
  draw_clipped_xored_video_line(rubber_line_x1[index], rubber_line_y1[index],
                                rubber_line_x2[index], rubber_line_y2[index]);
}

bool valid_index(int32_t index) { return index >= 0 && index < RUBBER_LINE_COUNT; }

}  // namespace

void display_rubber_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (rubber_box) xor_box();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  rubber_box_x1 = x1;
  rubber_box_y1 = y1;
  rubber_box_x2 = x2;
  rubber_box_y2 = y2;
  rubber_box = 1;
  xor_box();
}

void remove_rubber_box() {
  if (!rubber_box) return;
  xor_box();
  rubber_box = 0;
}

void display_rubber_line(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (!valid_index(index)) return;
  if (rubber_line[index]) {
    xor_line(index);
  } else {
    // Counts slots in use, so redrawing a line already shown leaves the count as it was.
    ++rubber_lines;
  }
  rubber_line[index] = 1;
  rubber_line_x1[index] = x1;
  rubber_line_y1[index] = y1;
  rubber_line_x2[index] = x2;
  rubber_line_y2[index] = y2;
  xor_line(index);
}

void remove_rubber_line(int32_t index) {
  // An unused slot must not be XORed, as that would draw a line there; it also lets
  // remove_all_rubber_lines go through the whole table.
  if (!valid_index(index) || !rubber_line[index]) return;
  xor_line(index);
  rubber_line[index] = 0;
  --rubber_lines;
}

void remove_all_rubber_lines() {
  for (int32_t i = 0; i < RUBBER_LINE_COUNT; ++i) remove_rubber_line(i);
}

}  // namespace vrel
