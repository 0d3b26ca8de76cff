/*
 * Fills the colour table the menu pictures are encoded with, as red, green and blue bytes for each
 * index. Fixed colours and a grey run come first, then twelve ramps worked out from one full
 * colour each, then the bright and toolkit colours up to 255. The drawing code picks colours by
 * index, so moving a block here recolours the pictures. The caller's buffer must hold 768 bytes.
 */
#include <algorithm>

#include "tools/data_builder/data_builder.h"

namespace vrel::data_builder {

namespace {

struct Rgb {
  int r, g, b;
};

// 3 to 15: plain colours for small marks.
constexpr Rgb plain_colours[] = {
    {128, 0, 0},   {224, 32, 32},  {0, 112, 0},     {48, 200, 48},   {0, 0, 128},
    {48, 96, 232}, {240, 216, 32}, {240, 128, 16},  {32, 208, 216},  {208, 48, 208},
    {128, 80, 32}, {192, 192, 192}, {112, 112, 112},
};

// The full colour of each ramp, reached at shade 11; darker below, towards
// white above.
constexpr Rgb ramp_colours[] = {
    {200, 40, 32},  {232, 120, 24}, {232, 200, 40},  {124, 132, 52},
    {44, 160, 64},  {32, 140, 128}, {40, 184, 216},  {84, 132, 220},
    {44, 64, 200},  {132, 64, 192}, {204, 172, 112}, {140, 92, 52},
};
constexpr int RAMP_FULL_SHADE = 11;

// The toolkit's standard colours 246 to 252 and the pointer pair.
constexpr Rgb toolkit_colours[] = {
    {66, 97, 100}, {76, 112, 116}, {135, 169, 171}, {102, 151, 154},
    {178, 203, 204}, {255, 255, 255}, {0, 127, 127}, {86, 86, 86}, {224, 224, 224},
};

void put(uint8_t* rgb, int index, Rgb c) {
  rgb[index * 3] = static_cast<uint8_t>(std::clamp(c.r, 0, 255));
  rgb[index * 3 + 1] = static_cast<uint8_t>(std::clamp(c.g, 0, 255));
  rgb[index * 3 + 2] = static_cast<uint8_t>(std::clamp(c.b, 0, 255));
}

// Step 0 gives a and step == steps gives b; steps must not be zero.
Rgb mix(Rgb a, Rgb b, int step, int steps) {
  return {a.r + (b.r - a.r) * step / steps, a.g + (b.g - a.g) * step / steps,
          a.b + (b.b - a.b) * step / steps};
}

}  // namespace

void make_menu_palette(uint8_t* rgb) {
  put(rgb, 0, {0, 0, 0});
  put(rgb, 1, {24, 24, 24});
  put(rgb, 2, {255, 255, 255});
  for (int i = 0; i < 13; ++i) put(rgb, 3 + i, plain_colours[i]);
  for (int i = 0; i < 32; ++i) put(rgb, MENU_BLACK + i, {i * 255 / 31, i * 255 / 31, i * 255 / 31});
  for (int ramp = 0; ramp < 12; ++ramp) {
    const Rgb full = ramp_colours[ramp];
    for (int shade = 0; shade < MENU_RAMP_SHADES; ++shade) {
      // The ramp for {200, 40, 32} starts at {25, 5, 4} and reaches its full colour at shade 11.
      // The extra 1 in the last divisor keeps the top shade short of pure white, so it still shows
      // its hue.
      const Rgb c = shade <= RAMP_FULL_SHADE
                        ? mix({full.r / 8, full.g / 8, full.b / 8}, full, shade, RAMP_FULL_SHADE)
                        : mix(full, {255, 255, 255}, shade - RAMP_FULL_SHADE,
                              MENU_RAMP_SHADES - RAMP_FULL_SHADE + 1);
      put(rgb, MENU_RAMP_FIRST + ramp * MENU_RAMP_SHADES + shade, c);
    }
  }
  // 240 to 245: full primaries; 245 is the map's red.
  const Rgb bright[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 128, 0},
                        {255, 0, 0}};
  for (int i = 0; i < 6; ++i) put(rgb, 240 + i, bright[i]);
  for (int i = 0; i < 9; ++i) put(rgb, 246 + i, toolkit_colours[i]);
  put(rgb, 255, {255, 255, 255});
}

}  // namespace vrel::data_builder
