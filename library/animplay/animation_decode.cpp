/*
 * Validates an animation's header and run-list palette, and unpacks one image into a pixel buffer.
 * An image is a full copy, a bit mask of changed pixels followed by their colours, or a sequence
 * of 8 x 8 blocks that each carry a mode byte. The last two forms change only some pixels, so the
 * buffer must still hold the preceding picture. Lengths are checked before data is read, and a
 * false result can leave the picture partly updated.
 */
#include <cstring>

#include "library/animplay/animation_player.h"

namespace vrel {

namespace {

constexpr int32_t BLOCK = 8;

// The list is a run count, then for each run a first index, a colour count and three bytes per
// colour. One run of 2 colours uses 1 + 2 + 6 = 9 bytes. A count of 0 means no colours, not 256,
// and a run may not pass entry 255.
bool run_fits(const uint8_t* runs, std::size_t size, std::size_t* used) {
  if (size < 1) return false;
  std::size_t at = 1;
  for (int32_t run = 0; run < runs[0]; ++run) {
    if (at + 2 > size) return false;
    const int32_t first = runs[at], count = runs[at + 1];
    at += 2;
    if (first + count > 256) return false;
    if (at + static_cast<std::size_t>(count) * 3 > size) return false;
    at += static_cast<std::size_t>(count) * 3;
  }
  *used = at;
  return true;
}

// Pixel writes into the block at (bx, by).
struct BlockReader {
  const uint8_t* data;
  std::size_t size;
  std::size_t at;
  // Hands out a pointer into the input rather than a copy. On failure the position does not move.
  bool take(std::size_t n, const uint8_t** out) {
    if (at + n > size) return false;
    *out = data + at;
    at += n;
    return true;
  }
};

bool decode_block(BlockReader& in, uint8_t* pixels, int32_t pitch) {
  const uint8_t* mode_byte = nullptr;
  if (!in.take(1, &mode_byte)) return false;
  const int32_t mode = *mode_byte;
  const uint8_t* b = nullptr;
  switch (mode) {
    case 0: {
      if (!in.take(1, &b)) return false;
      for (int32_t y = 0; y < BLOCK; ++y) std::memset(pixels + y * pitch, b[0], BLOCK);
      return true;
    }
    case 1:
    case 2:
    case 3:
    // The mode is also the number of bits per pixel: a palette of 2^mode colours comes first, then
    // mode bytes for each row. Mode 2 takes 4 + 16 = 20 bytes after the mode byte.
    case 4: {
      const int32_t bits = mode;
      const int32_t colours = 1 << bits;
      const uint8_t* palette = nullptr;
      if (!in.take(static_cast<std::size_t>(colours), &palette)) return false;
      if (!in.take(static_cast<std::size_t>(bits) * BLOCK, &b)) return false;
      for (int32_t y = 0; y < BLOCK; ++y) {
        uint32_t row = 0;
        // The first byte is the lowest and the leftmost pixel uses the lowest bits. In mode 2, row
        // bytes 0x1B, 0x00 select palette entries 3, 2, 1, 0 and then 0 four times.
        for (int32_t k = 0; k < bits; ++k) row |= static_cast<uint32_t>(b[y * bits + k]) << (8 * k);
        for (int32_t x = 0; x < BLOCK; ++x) {
          pixels[y * pitch + x] = palette[(row >> (x * bits)) & (colours - 1)];
        }
      }
      return true;
    }
    // The block keeps what the preceding picture left there.
    case 5:
      return true;
    case 6: {
      const uint8_t* rows = nullptr;
      if (!in.take(1, &rows)) return false;
      // Only marked rows have a pixel mask, and all the masks come before the first colour. With
      // 0x05, rows 0 and 2 use masks[0] and masks[1], which is why m advances separately from y.
      const uint8_t row_mask = rows[0];
      const int32_t marked = __builtin_popcount(row_mask);
      const uint8_t* masks = nullptr;
      if (!in.take(static_cast<std::size_t>(marked), &masks)) return false;
      int32_t m = 0;
      for (int32_t y = 0; y < BLOCK; ++y) {
        if (!(row_mask & (1 << y))) continue;
        const uint8_t pixel_mask = masks[m++];
        for (int32_t x = 0; x < BLOCK; ++x) {
          if (!(pixel_mask & (1 << x))) continue;
          if (!in.take(1, &b)) return false;
          pixels[y * pitch + x] = b[0];
        }
      }
      return true;
    }
    // Like mode 6 but with a mask for every row. Mode 6 is shorter when at most 6 rows change,
    // needing 1 + 6 mask bytes against 8.
    case 7: {
      const uint8_t* masks = nullptr;
      if (!in.take(BLOCK, &masks)) return false;
      for (int32_t y = 0; y < BLOCK; ++y) {
        for (int32_t x = 0; x < BLOCK; ++x) {
          if (!(masks[y] & (1 << x))) continue;
          if (!in.take(1, &b)) return false;
          pixels[y * pitch + x] = b[0];
        }
      }
      return true;
    }
    default:
      // Any other mode uses up one more byte and leaves the pixels alone.
      return in.take(1, &b);
  }
}

}  // namespace

// Returns null when the header is accepted, otherwise the reason. The fields are stored before the
// size checks, so after a size error the record holds the refused values.
const char* check_animation_header(const uint8_t* b, std::size_t size, AnimationHeader* header) {
  if (size < ANIMATION_HEADER_SIZE || std::memcmp(b, "ANIM", 4) != 0) return "not an animation";
  header->frames = static_cast<uint16_t>(b[4] | b[5] << 8);
  header->width = static_cast<uint16_t>(b[6] | b[7] << 8);
  header->height = static_cast<uint16_t>(b[8] | b[9] << 8);
  header->unused = static_cast<uint16_t>(b[10] | b[11] << 8);
  // Decoding relies on multiples of 8: blocks are written whole, and the change mask has exactly
  // one bit per pixel.
  if (header->width < ANIMATION_MIN_WIDTH || header->width > ANIMATION_MAX_WIDTH ||
      header->width % BLOCK != 0) {
    return "the width is not a multiple of 8 from 320 to 800";
  }
  if (header->height < BLOCK || header->height > ANIMATION_MAX_HEIGHT ||
      header->height % BLOCK != 0) {
    return "the height is not a multiple of 8 from 8 to 600";
  }
  return nullptr;
}

bool check_run_palette(const uint8_t* runs, std::size_t size) {
  std::size_t used = 0;
  return run_fits(runs, size, &used);
}

// The pixel rows must be exactly width bytes apart. The flags are tested in order, so the
// whole-image flag wins over the others, and an image with none of the three fails.
bool decode_animation_image(uint8_t flags, const uint8_t* image, std::size_t size, uint8_t* pixels,
                            int32_t width, int32_t height) {
  const std::size_t area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (flags & ANIM_WHOLE) {
    if (size < area) return false;
    std::memcpy(pixels, image, area);
    return true;
  }
  if (flags & ANIM_DELTA) {
    const std::size_t mask_bytes = area / 8;
    if (size < mask_bytes + 1) return false;
    // One byte between the mask and the colours is skipped, yet it must be present even if nothing
    // changed. For 320 x 200 the mask is bytes 0 to 7999 and the colours start at 8001.
    std::size_t colour = mask_bytes + 1;
    for (std::size_t m = 0; m < mask_bytes; ++m) {
      const uint8_t mask = image[m];
      for (int32_t bit = 0; bit < 8; ++bit) {
        // The highest bit is the leftmost pixel here, the reverse of the masks inside blocks.
        if (!(mask & (0x80 >> bit))) continue;
        if (colour >= size) return false;
        pixels[m * 8 + bit] = image[colour++];
      }
    }
    return true;
  }
  if (flags & ANIM_BLOCKS) {
    BlockReader in{image, size, 0};
    for (int32_t by = 0; by < height; by += BLOCK) {
      for (int32_t bx = 0; bx < width; bx += BLOCK) {
        if (!decode_block(in, pixels + static_cast<std::size_t>(by) * width + bx, width)) {
          return false;
        }
      }
    }
    return true;
  }
  return false;
}

}  // namespace vrel
