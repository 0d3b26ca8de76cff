// The pictures a flight shows of its own: the title while the flight is
// prepared, and the quit prompt drawn over the cockpit.
#include <algorithm>

#include "library/graphics/picture.h"
#include "tools/data_builder/data_canvas.h"

namespace vrel::data_builder {

namespace {

constexpr int32_t PROMPT_WIDTH = 248;
constexpr int32_t PROMPT_HEIGHT = 40;
constexpr int32_t CELL_WIDTH = 5;
constexpr int32_t CELL_HEIGHT = 9;
constexpr int32_t HORIZON = 300;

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
  draw_helicopter(c, 330, 250, MENU_BLACK);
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
