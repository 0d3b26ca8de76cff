/*
 * Draws shapes, two kinds of text and a helicopter silhouette into a caller's buffer of palette
 * indices. All painting ends in Canvas::fill or Canvas::put, which both clip, so art may hang over
 * the picture's edges. The menu font is cut from its glyph sheet once and then shared by measuring
 * and drawing. The dither and the ridge only compute values and leave the painting to the caller.
 */
#include "tools/data_builder/data_canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/graphics/fonts.h"

namespace vrel::data_builder {

namespace {

constexpr int32_t CELL_WIDTH = 5;
constexpr int32_t CELL_HEIGHT = 9;
constexpr int32_t bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

struct MenuGlyphs {
  uint8_t cells[GLYPH_CELLS_BYTES];
  uint8_t widths[256];
  MenuGlyphs() {
    std::vector<uint8_t> sheet;
    if (!draw_menu_glyph_sheet(sheet)) throw BuildError("the built-in glyph art is malformed");
    read_glyph_sheet(sheet.data(), cells, widths);
  }
};

// Built on the first call; if the constructor throws BuildError, the next call tries again.
const MenuGlyphs& menu_glyphs() {
  static const MenuGlyphs glyphs;
  return glyphs;
}

}  // namespace

// Both corners are inclusive, and a box with x2 below x1 or y2 below y1 paints nothing.
void Canvas::fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
  for (int32_t y = std::max(y1, 0); y <= std::min(y2, height - 1); ++y)
    for (int32_t x = std::max(x1, 0); x <= std::min(x2, width - 1); ++x) pixels[y * width + x] = colour;
}

// Multiplying out the ellipse equation avoids division, so a zero radius gives a straight line.
// The products need 64 bits: radii of 300 already reach 8,100,000,000.
void Canvas::ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint8_t colour) {
  for (int32_t y = -ry; y <= ry; ++y)
    for (int32_t x = -rx; x <= rx; ++x)
      if (int64_t{x} * x * ry * ry + int64_t{y} * y * rx * rx <= int64_t{rx} * rx * ry * ry)
        put(cx + x, cy + y, colour);
}

void Canvas::text(const char* s, int32_t x, int32_t y, int32_t scale, uint8_t colour) {
  for (; *s; ++s, x += (CELL_WIDTH + 1) * scale) {
    const int32_t c = static_cast<unsigned char>(*s) & (CELL_FONT_CHARACTERS - 1);
    for (int32_t row = 0; row < CELL_HEIGHT; ++row) {
      const uint8_t bits = character_cells_5x9[c * 9 + row];
      for (int32_t col = 0; col < CELL_WIDTH; ++col) {
        // Bit 7 is the leftmost column. At scale 3, column 1 covers x + 3 to x + 5.
        if (bits & (0x80 >> col)) {
          fill(x + col * scale, y + row * scale, x + (col + 1) * scale - 1,
               y + (row + 1) * scale - 1, colour);
        }
      }
    }
  }
}

void Canvas::centred_text(const char* s, int32_t y, int32_t scale, uint8_t colour, uint8_t shadow) {
  // The last character's gap is taken off: three characters at scale 2 measure 3 * 6 * 2 - 2 = 34,
  // so on a 640 canvas they start at 303.
  const int32_t w = static_cast<int32_t>(std::strlen(s)) * (CELL_WIDTH + 1) * scale - scale;
  const int32_t x = (width - w) / 2;
  // The shadow goes first so that the letters cover it.
  text(s, x + scale / 2 + 1, y + scale / 2 + 1, scale, shadow);
  text(s, x, y, scale, colour);
}

uint8_t dithered_shade(MenuRamp ramp, double shade, int32_t x, int32_t y) {
  const int32_t whole = static_cast<int32_t>(std::floor(shade));
  const double part = shade - whole;
  // Shade 5.5 gives 8, which exceeds eight of the sixteen thresholds, so half the pixels take
  // shade 6. A whole shade stays flat, since 0 exceeds none.
  const int32_t s = whole + (part * 16 > bayer[y & 3][x & 3] ? 1 : 0);
  // Without the clamp, a shade past either end would land in a neighbouring ramp.
  return menu_ramp_colour(ramp, std::clamp(s, 0, MENU_RAMP_SHADES - 1));
}

// The weights keep the result between 0.1 and 1.0 times a positive scale. Each sine makes whole
// turns over 640, so the two ends meet.
int32_t ridge(int32_t x, double scale, double phase) {
  const double t = x / 640.0 * 6.283185307179586;
  return static_cast<int32_t>(scale * (0.55 + 0.25 * std::sin(2 * t + phase) +
                                       0.15 * std::sin(5 * t + 2 * phase) +
                                       0.05 * std::sin(13 * t + 3 * phase)));
}

void draw_helicopter(Canvas& c, int32_t x, int32_t y, uint8_t ink, double scale) {
  auto s = [scale](int32_t v) { return static_cast<int32_t>(std::lround(v * scale)); };
  auto fill = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    c.fill(x + s(x1), y + s(y1), x + s(x2), y + s(y2), ink);
  };
  c.ellipse(x, y, s(46), s(18), ink);                // cabin
  c.ellipse(x + s(30), y - s(6), s(14), s(10), ink);  // canopy
  fill(-120, -5, -30, 3);    // tail boom
  fill(-124, -24, -114, 3);  // fin
  fill(-5, -26, 5, -16);     // mast
  fill(-130, -29, 130, -27);  // rotor
  c.ellipse(x - s(119), y - s(10), s(3), s(16), ink);  // tail rotor
  fill(-32, 22, 40, 24);  // skids
  fill(-20, 16, -17, 22);
  fill(22, 16, 25, 22);
  fill(-50, 10, -20, 13);  // weapon pylons
  fill(18, 10, 48, 13);
}

// Must advance exactly as draw_menu_text does, trailing gap included: a glyph of width 7 takes 16
// at scale 2 and 9 condensed.
int32_t menu_text_width(const std::string& s, int32_t scale_x) {
  int32_t w = 0;
  for (const char ch : s) {
    const int32_t advance = menu_glyphs().widths[static_cast<uint8_t>(ch)] + 1;
    w += scale_x ? advance * scale_x : advance + 1;
  }
  return w;
}

void draw_menu_text(Canvas& c, const std::string& s, int32_t x, int32_t y, int32_t scale_x,
                    int32_t scale_y, uint8_t colour) {
  const MenuGlyphs& g = menu_glyphs();
  // The font's strokes are a pixel wide: scaled up, each gains a pixel so
  // that large paint keeps its weight.
  const int32_t step = scale_x ? scale_x : 1, thick = scale_x > 1 ? scale_x + 1 : scale_x ? 1 : 2;
  for (const char ch : s) {
    const uint8_t code = static_cast<uint8_t>(ch);
    const uint8_t* cell = g.cells + code * GLYPH_CELL_SIZE * GLYPH_CELL_SIZE;
    // At scale 2 a column is 3 pixels wide on a step of 2, so neighbouring columns overlap by one.
    for (int32_t r = 0; r < GLYPH_CELL_SIZE; ++r)
      for (int32_t k = 0; k < GLYPH_CELL_SIZE; ++k)
        if (cell[r * GLYPH_CELL_SIZE + k])
          c.fill(x + k * step, y + r * scale_y, x + k * step + thick - 1, y + (r + 1) * scale_y - 1,
                 colour);
    x += scale_x ? (g.widths[code] + 1) * scale_x : g.widths[code] + 2;
  }
}

}  // namespace vrel::data_builder
