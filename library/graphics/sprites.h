// Sprites: small pictures with colour 0 transparent, drawn clipped to the
// active screen's extent.
#pragma once
#include <cstdint>

namespace vrel {

struct Sprite {
  int32_t width;
  int32_t height;
  int32_t hot_spot_x;  // drawn at (x, y), the top-left pixel lands at
  int32_t hot_spot_y;  // (x - hot_spot_x, y - hot_spot_y)
  uint8_t* pixels;     // width x height palette indices, row by row, 0 transparent
};

void draw_sprite(int32_t x, int32_t y, const Sprite* sprite);
// Draws each non-zero pixel p as colour_map[p] (256 entries).
void draw_recoloured_sprite(int32_t x, int32_t y, const Sprite* sprite,
                            const uint8_t* colour_map);

// Plain per-pixel version, kept to check the fast one against; a null map
// draws the pixels as they are.
void draw_sprite_reference(int32_t x, int32_t y, const Sprite* sprite, const uint8_t* colour_map);

// Fills a sprite's pixels from a headerless file of exactly width x height
// bytes, adding `colour_offset` (modulo 256) to each byte; the toolkit's
// sprite files store each colour less 4. A missing or short file leaves the
// pixels at 0 (blank) and gives 0; 1 when loaded.
int32_t load_sprite_pixels(const char* file_name, Sprite* sprite, int32_t colour_offset);

constexpr int32_t UI_SPRITE_SIZE = 16;
constexpr int32_t UI_SPRITE_COLOUR_OFFSET = 4;

}  // namespace vrel
