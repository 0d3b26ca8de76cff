/*
 * Draws 8-bit sprites onto the active screen and fills their pixels from a file. The two fast
 * draws first cut the sprite to the screen extent, then copy the visible part one row at a time
 * through screen_line_start. The reference draw reaches the same result pixel by pixel. An active
 * screen must be set beforehand and the extent must lie within it, because the clipping trusts the
 * extent globals as they stand.
 */
#include "library/graphics/sprites.h"

#include <algorithm>
#include <cstring>

#include "library/graphics/block_rows.h"
#include "library/graphics/screen.h"
#include "library/system/files.h"

namespace vrel {

namespace {

// The part of a sprite inside the active screen's extent.
struct SpriteClip {
  int32_t left, top;         // screen position of the first drawn pixel
  int32_t column, row;       // sprite pixel drawn there
  int32_t width, height;     // drawn size
};

// False means there is nothing to draw and leaves the clip unset. With an extent of columns 0 to
// 319, a sprite 16 wide with hot spot 8 drawn at x = 3 covers columns -5 to 10, which gives left
// 0, column 5 and width 11.
bool clip_sprite(int32_t x, int32_t y, const Sprite* sprite, SpriteClip* clip) {
  if (sprite == nullptr || sprite->pixels == nullptr || sprite->width <= 0 || sprite->height <= 0)
    return false;
  const int32_t left = x - sprite->hot_spot_x;
  const int32_t top = y - sprite->hot_spot_y;
  const int32_t right = left + sprite->width - 1;
  const int32_t bottom = top + sprite->height - 1;
  if (left > screen_x_max || top > screen_y_max || right < screen_x_min || bottom < screen_y_min)
    return false;
  clip->left = std::max(left, screen_x_min);
  clip->top = std::max(top, screen_y_min);
  clip->column = clip->left - left;
  clip->row = clip->top - top;
  clip->width = std::min(right, screen_x_max) - clip->left + 1;
  clip->height = std::min(bottom, screen_y_max) - clip->top + 1;
  return true;
}

}  // namespace

void draw_sprite(int32_t x, int32_t y, const Sprite* sprite) {
  SpriteClip c;
  if (!clip_sprite(x, y, sprite, &c)) return;
  // Starts at the first visible pixel, then steps by the full sprite width, so the cut-off columns
  // are skipped on every row.
  const uint8_t* source = sprite->pixels + c.row * sprite->width + c.column;
  for (int32_t r = 0; r < c.height; ++r, source += sprite->width)
    copy_masked_row(screen_line_start[c.top + r] + c.left, source, c.width);
}

void draw_recoloured_sprite(int32_t x, int32_t y, const Sprite* sprite,
                            const uint8_t* colour_map) {
  SpriteClip c;
  if (!clip_sprite(x, y, sprite, &c)) return;
  const uint8_t* source = sprite->pixels + c.row * sprite->width + c.column;
  for (int32_t r = 0; r < c.height; ++r, source += sprite->width)
    copy_recoloured_row(screen_line_start[c.top + r] + c.left, source, c.width, colour_map);
}

// Tests each pixel against the extent instead of using clip_sprite, so a mistake in the shared
// clipping shows up as a difference. The sprite must not be null here.
void draw_sprite_reference(int32_t x, int32_t y, const Sprite* sprite, const uint8_t* colour_map) {
  const int32_t left = x - sprite->hot_spot_x;
  const int32_t top = y - sprite->hot_spot_y;
  for (int32_t r = 0; r < sprite->height; ++r) {
    for (int32_t k = 0; k < sprite->width; ++k) {
      const int32_t sx = left + k;
      const int32_t sy = top + r;
      if (sx < screen_x_min || sx > screen_x_max || sy < screen_y_min || sy > screen_y_max)
        continue;
      const uint8_t p = sprite->pixels[r * sprite->width + k];
      if (p != 0) screen_line_start[sy][sx] = colour_map ? colour_map[p] : p;
    }
  }
}

int32_t load_sprite_pixels(const char* file_name, Sprite* sprite, int32_t colour_offset) {
  const int32_t count = sprite->width * sprite->height;
  if (count <= 0 || sprite->pixels == nullptr) return 0;
  std::memset(sprite->pixels, 0, count);
  if (!file_exists(file_name)) return 0;
  if (!load_file_verbose(file_name, sprite->pixels, count, __FILE__, __LINE__)) {
    // A failed read may already have stored some bytes, so the pixels are blanked again.
    std::memset(sprite->pixels, 0, count);
    return 0;
  }
  // The offset applies to zero bytes too: with offset 4, a stored 252 wraps to 0 and becomes
  // transparent, while a stored 0 becomes colour 4.
  for (int32_t i = 0; i < count; ++i)
    sprite->pixels[i] = static_cast<uint8_t>(sprite->pixels[i] + colour_offset);
  return 1;
}

}  // namespace vrel
