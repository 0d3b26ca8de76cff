// The pictures a flight shows of its own: the title while the flight is
// prepared, and the quit prompt drawn over the cockpit.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "library/graphics/fonts.h"
#include "library/graphics/picture.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::data_builder {

namespace {

constexpr int32_t PROMPT_WIDTH = 248;
constexpr int32_t PROMPT_HEIGHT = 40;
constexpr int32_t CELL_WIDTH = 5;
constexpr int32_t CELL_HEIGHT = 9;
constexpr int32_t HORIZON = 300;

struct Canvas {
  std::vector<uint8_t>& pixels;
  int32_t width, height;
  void put(int32_t x, int32_t y, uint8_t colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[y * width + x] = colour;
  }
  void fill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t colour) {
    for (int32_t y = y1; y <= y2; ++y)
      for (int32_t x = x1; x <= x2; ++x) put(x, y, colour);
  }
  void ellipse(int32_t cx, int32_t cy, int32_t rx, int32_t ry, uint8_t colour) {
    for (int32_t y = -ry; y <= ry; ++y)
      for (int32_t x = -rx; x <= rx; ++x)
        if (int64_t{x} * x * ry * ry + int64_t{y} * y * rx * rx <= int64_t{rx} * rx * ry * ry)
          put(cx + x, cy + y, colour);
  }
  // The built-in 5 by 9 cell font, each cell pixel a `scale`-pixel square.
  void text(const char* s, int32_t x, int32_t y, int32_t scale, uint8_t colour) {
    for (; *s; ++s, x += (CELL_WIDTH + 1) * scale) {
      const int32_t c = static_cast<unsigned char>(*s) & (CELL_FONT_CHARACTERS - 1);
      for (int32_t row = 0; row < CELL_HEIGHT; ++row) {
        const uint8_t bits = character_cells_5x9[c * 9 + row];
        for (int32_t col = 0; col < CELL_WIDTH; ++col) {
          if (bits & (0x80 >> col)) {
            fill(x + col * scale, y + row * scale, x + (col + 1) * scale - 1,
                 y + (row + 1) * scale - 1, colour);
          }
        }
      }
    }
  }
  void centred_text(const char* s, int32_t y, int32_t scale, uint8_t colour, uint8_t shadow) {
    const int32_t w = static_cast<int32_t>(std::strlen(s)) * (CELL_WIDTH + 1) * scale - scale;
    const int32_t x = (width - w) / 2;
    text(s, x + scale / 2 + 1, y + scale / 2 + 1, scale, shadow);
    text(s, x, y, scale, colour);
  }
};

// A 4 by 4 ordered dither, so that gradients of 16 shades show no bands.
constexpr int32_t bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

uint8_t dithered_shade(MenuRamp ramp, double shade, int32_t x, int32_t y) {
  const int32_t whole = static_cast<int32_t>(std::floor(shade));
  const double part = shade - whole;
  const int32_t s = whole + (part * 16 > bayer[y & 3][x & 3] ? 1 : 0);
  return menu_ramp_colour(ramp, std::clamp(s, 0, MENU_RAMP_SHADES - 1));
}

// Ridge heights above the horizon: a few sines of fixed phases.
int32_t ridge(int32_t x, double scale, double phase) {
  const double t = x / 640.0 * 6.283185307179586;
  return static_cast<int32_t>(scale * (0.55 + 0.25 * std::sin(2 * t + phase) +
                                       0.15 * std::sin(5 * t + 2 * phase) +
                                       0.05 * std::sin(13 * t + 3 * phase)));
}

void draw_helicopter(Canvas& c, int32_t x, int32_t y) {
  const uint8_t ink = MENU_BLACK;
  c.ellipse(x, y, 46, 18, ink);           // cabin
  c.ellipse(x + 30, y - 6, 14, 10, ink);  // canopy
  c.fill(x - 120, y - 5, x - 30, y + 3, ink);  // tail boom
  c.fill(x - 124, y - 24, x - 114, y + 3, ink);  // fin
  c.fill(x - 5, y - 26, x + 5, y - 16, ink);     // mast
  c.fill(x - 130, y - 29, x + 130, y - 27, ink);  // rotor
  c.ellipse(x - 119, y - 10, 3, 16, ink);        // tail rotor
  c.fill(x - 32, y + 22, x + 40, y + 24, ink);   // skids
  c.fill(x - 20, y + 16, x - 17, y + 22, ink);
  c.fill(x + 22, y + 16, x + 25, y + 22, ink);
  c.fill(x - 50, y + 10, x - 20, y + 13, ink);  // weapon pylons
  c.fill(x + 18, y + 10, x + 48, y + 13, ink);
}

std::vector<uint8_t> draw_title_picture() {
  std::vector<uint8_t> pixels(PICTURE_WIDTH * PICTURE_HEIGHT);
  Canvas c{pixels, PICTURE_WIDTH, PICTURE_HEIGHT};
  for (int32_t y = 0; y < HORIZON; ++y)
    for (int32_t x = 0; x < PICTURE_WIDTH; ++x)
      c.put(x, y, dithered_shade(RAMP_BLUE, 1.0 + 11.0 * y / HORIZON, x, y));
  // The low sun behind the hills.
  for (int32_t r = 70; r > 0; r -= 10) {
    c.ellipse(470, HORIZON - 10, r, r, menu_ramp_colour(RAMP_ORANGE, 15 - r / 10));
  }
  for (int32_t x = 0; x < PICTURE_WIDTH; ++x) {
    const int32_t far_top = HORIZON - ridge(x, 90, 0.7);
    const int32_t near_top = HORIZON + 20 - ridge(x, 70, 2.1);
    for (int32_t y = far_top; y < PICTURE_HEIGHT; ++y) {
      const bool near = y >= near_top;
      const double depth = (y - (near ? near_top : far_top)) / 180.0;
      c.put(x, y, near ? dithered_shade(RAMP_OLIVE, std::max(1.0, 7.0 - 6 * depth), x, y)
                       : dithered_shade(RAMP_PURPLE, 4.0 + 2 * depth, x, y));
    }
  }
  draw_helicopter(c, 330, 250);
  c.centred_text("VREL", 40, 14, MENU_WHITE, MENU_BLACK);
  c.centred_text("PREPARING FLIGHT", 420, 3, menu_ramp_colour(RAMP_YELLOW, 12), MENU_BLACK);
  return pixels;
}

// The prompt's own pixels, 0 nowhere: the whole box covers the scene.
std::vector<uint8_t> draw_quit_prompt() {
  std::vector<uint8_t> pixels(PROMPT_WIDTH * PROMPT_HEIGHT);
  Canvas c{pixels, PROMPT_WIDTH, PROMPT_HEIGHT};
  const uint8_t light = MENU_BLACK + 26, face = MENU_BLACK + 14, dark = MENU_BLACK + 4;
  c.fill(0, 0, PROMPT_WIDTH - 1, PROMPT_HEIGHT - 1, dark);
  c.fill(0, 0, PROMPT_WIDTH - 2, PROMPT_HEIGHT - 2, light);
  c.fill(2, 2, PROMPT_WIDTH - 3, PROMPT_HEIGHT - 3, face);
  // "END MISSION? Y/N" centred, the answer keys picked out.
  constexpr int32_t scale = 2, advance = (CELL_WIDTH + 1) * scale;
  constexpr int32_t x = (PROMPT_WIDTH - (16 * advance - scale)) / 2;
  constexpr int32_t y = (PROMPT_HEIGHT - CELL_HEIGHT * scale) / 2;
  c.text("END MISSION?", x, y, scale, MENU_WHITE);
  c.text("Y/N", x + 13 * advance, y, scale, menu_ramp_colour(RAMP_YELLOW, 12));
  return pixels;
}

}  // namespace

void add_flight_screens_files(std::vector<DataFile>& files) {
  uint8_t palette[PICTURE_PALETTE_BYTES];
  make_menu_palette(palette);
  files.push_back({"menuscrn\\title2.lbm", picture_file(draw_title_picture(), palette)});
  files.push_back({"COCKPITS\\ENDMISS.640", draw_quit_prompt()});
}

}  // namespace vrel::data_builder
