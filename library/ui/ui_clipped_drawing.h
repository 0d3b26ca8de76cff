// Drawing for the kinds' draw routines: everything clips to the active
// screen's extent, which the redraw narrows to the part being repainted.
// Coordinates are pixels of the active screen; rectangles are inclusive.
#pragma once
#include <cstdint>

#include "library/graphics/palette.h"

namespace vrel {

struct UiObject;

void set_clipped_point(int32_t x, int32_t y, uint8_t colour);
void draw_clipped_hline(int32_t x1, int32_t x2, int32_t y, uint8_t colour);
void draw_clipped_vline(int32_t x, int32_t y1, int32_t y2, uint8_t colour);
// Raised: light top and left, dark bottom and right. Sunken: the reverse.
void draw_clipped_surround(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void draw_clipped_inv_surround(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void fill_clipped_block(int32_t x1, int32_t y1, int32_t x2, int32_t y2, FillPattern pattern);
// A picture of (x2 - x1 + 1) pixels a row plus `modulo` bytes after each
// row, placed with its top-left at (x1, y1); only the clipped part is read.
void set_clipped_block(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* pixels,
                       int32_t modulo);
// The same through set_transparent_block (holes become colour 251), the
// rows also limited to the picture object's shown height below its first
// shown line.
void set_transparent_clipped_block(const UiObject* picture, int32_t x1, int32_t y1, int32_t x2,
                                   int32_t y2, const uint8_t* pixels, int32_t modulo);

// 0 when nothing of the line is left inside the active screen's extent
// (clip_screen_line) or the display extent (clip_video_line); else 1 with
// the clipped ends, the first the one with the smaller y.
int32_t clip_screen_line(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
int32_t clip_video_line(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
// Display coordinates: XORs the clipped line onto the display.
void draw_clipped_xored_video_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

}  // namespace vrel
