// Drawing for the builder's still pictures: a canvas over a pixel buffer,
// an ordered dither over the menu palette's ramps, ridges and a helicopter
// in silhouette, and text in the built-in 5 by 9 cells or the menu font.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/data_builder/data_builder.h"

namespace vrel::data_builder {

struct Canvas {
  std::vector<uint8_t>& pixels;
  int32_t width, height;
  void put(int32_t x, int32_t y, uint8_t colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[y * width + x] = colour;
  }
  uint8_t at(int32_t x, int32_t y) const {
    return x >= 0 && y >= 0 && x < width && y < height ? pixels[y * width + x] : 0;
  }
  void fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour);
  void ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint8_t colour);
  // The built-in 5 by 9 cell font, each cell pixel a `scale`-pixel square.
  void text(const char* s, int32_t x, int32_t y, int32_t scale, uint8_t colour);
  void centred_text(const char* s, int32_t y, int32_t scale, uint8_t colour, uint8_t shadow);
};

// A 4 by 4 ordered dither, so that gradients of 16 shades show no bands.
uint8_t dithered_shade(MenuRamp ramp, double shade, int32_t x, int32_t y);
// Ridge heights above a horizon: a few sines of fixed phases across 640.
int32_t ridge(int32_t x, double scale, double phase);
// A helicopter seen from the side, nose right, centred on (x, y), about
// 260 by 56 pixels at scale 1.
void draw_helicopter(Canvas& c, int32_t x, int32_t y, uint8_t ink, double scale = 1.0);

// The menu font as the glyph sheet draws it, scaled: widths as the game
// cuts them, characters advancing by width + 1.
// `scale_x` 0 draws condensed bold: each column one pixel on, two wide;
// above 1, strokes are a pixel wider than the scale.
int32_t menu_text_width(const std::string& s, int32_t scale_x);
void draw_menu_text(Canvas& c, const std::string& s, int32_t x, int32_t y, int32_t scale_x,
                    int32_t scale_y, uint8_t colour);

}  // namespace vrel::data_builder
