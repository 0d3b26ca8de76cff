/*
 * Fills and copies rectangles row by row, finding each screen row through screen_line_start. Fills
 * first rotate the pattern by the parity of the block's corner, then take a path for solid, narrow
 * or wide blocks. The copies walk a packed buffer beside the screen and differ in how they treat
 * bytes of 0. The reference versions state the same results pixel by pixel, so a change to a fast
 * routine's output must be made in its reference too.
 */
#include "library/graphics/blocks.h"

#include <cstring>

#include "library/graphics/block_rows.h"
#include "library/graphics/screen.h"

namespace vrel {

namespace {

uint32_t rotate_right(uint32_t value, int bits) {
  bits &= 31;
  // Zero bits is handled apart because shifting a 32-bit value by 32 is undefined.
  return bits == 0 ? value : (value >> bits) | (value << (32 - bits));
}

// The pattern after the rotations that keep it aligned to the screen.
uint32_t aligned_pattern(FillPattern pattern, int32_t x, int32_t y) {
  // Each odd coordinate turns the pattern by one byte: 0x44332211 at x = 1, y = 0 becomes
  // 0x11443322, so the block starts with 0x22.
  return rotate_right(pattern, 8 * ((x & 1) + (y & 1)));
}

uint8_t pattern_byte(uint32_t pattern, int32_t index) {
  return static_cast<uint8_t>(pattern >> (8 * (index & 3)));
}

}  // namespace

void fill_block(FillPattern pattern, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  const uint32_t p = aligned_pattern(pattern, x, y);
  // A pattern equal to itself turned by one byte has four equal bytes, so memset can fill the
  // rows.
  if (p == rotate_right(p, 8)) {  // solid
    const uint8_t colour = static_cast<uint8_t>(p);
    for (int32_t r = 0; r < height; ++r) std::memset(screen_line_start[y + r] + x, colour, width);
    return;
  }
  if (width < 8) {
    // Narrow blocks alternate between two bytes along a row.
    for (int32_t r = 0; r < height; ++r) {
      // Row r repeats bytes r and r + 1 only: at width 3, row 1 is bytes 1, 2, 1, where a wide
      // block would go on to byte 3.
      uint8_t* row = screen_line_start[y + r] + x;
      const uint8_t even = pattern_byte(p, r);
      const uint8_t odd = pattern_byte(p, r + 1);
      for (int32_t k = 0; k < width; ++k) row[k] = (k & 1) ? odd : even;
    }
    return;
  }
  for (int32_t r = 0; r < height; ++r) {
    uint8_t* row = screen_line_start[y + r] + x;
    // The row's bytes run r, r + 1, ... of the pattern from the block's left edge.
    const uint32_t word = rotate_right(p, 8 * (r & 3));
    // Two copies of the word fill eight pixels with the pattern still in phase. The copy puts the
    // lowest byte leftmost, as pattern_byte does for the tail, only on a little-endian machine.
    const uint64_t wide = word | (static_cast<uint64_t>(word) << 32);
    int32_t k = 0;
    for (; k + 8 <= width; k += 8) std::memcpy(row + k, &wide, 8);
    for (; k < width; ++k) row[k] = pattern_byte(word, k);
  }
}

void fill_block_reference(FillPattern pattern, int32_t x, int32_t y, int32_t width,
                          int32_t height) {
  const uint32_t p = aligned_pattern(pattern, x, y);
  for (int32_t r = 0; r < height; ++r) {
    for (int32_t k = 0; k < width; ++k) {
      const int32_t index = width >= 8 ? k + r : (k & 1) + r;
      screen_line_start[y + r][x + k] = pattern_byte(p, index);
    }
  }
}

void get_block(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* buffer,
               int32_t skip) {
  // A negative width would turn into a huge size in memcpy.
  if (width <= 0) return;
  for (int32_t r = 0; r < height; ++r, buffer += width + skip)
    std::memcpy(buffer, screen_line_start[y + r] + x, width);
}

void set_block(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* buffer,
               int32_t skip) {
  if (width <= 0) return;
  for (int32_t r = 0; r < height; ++r, buffer += width + skip)
    std::memcpy(screen_line_start[y + r] + x, buffer, width);
}

void set_masked_block(int32_t x, int32_t y, int32_t width, int32_t height,
                      const uint8_t* buffer, int32_t skip) {
  if (width <= 0) return;
  for (int32_t r = 0; r < height; ++r, buffer += width + skip)
    copy_masked_row(screen_line_start[y + r] + x, buffer, width);
}

void set_masked_block_reference(int32_t x, int32_t y, int32_t width, int32_t height,
                                const uint8_t* buffer, int32_t skip) {
  for (int32_t r = 0; r < height; ++r, buffer += width + skip) {
    for (int32_t k = 0; k < width; ++k)
      if (buffer[k] != 0) screen_line_start[y + r][x + k] = buffer[k];
  }
}

void set_lhs_masked_block(int32_t x, int32_t y, int32_t width, int32_t height,
                          const uint8_t* buffer, int32_t skip) {
  if (width <= 0) return;
  for (int32_t r = 0; r < height; ++r, buffer += width + skip) {
    // The row 5 6 0 7 has its hole at offset 2, so 5 and 6 are copied and the 7 behind the hole is
    // not.
    const void* hole = std::memchr(buffer, 0, width);
    const int32_t count = hole ? static_cast<int32_t>(static_cast<const uint8_t*>(hole) - buffer)
                               : width;
    std::memcpy(screen_line_start[y + r] + x, buffer, count);
  }
}

void set_rhs_masked_block(int32_t x, int32_t y, int32_t width, int32_t height,
                          const uint8_t* buffer, int32_t skip) {
  if (width <= 0) return;
  for (int32_t r = 0; r < height; ++r, buffer += width + skip) {
    // `first` ends just after the last 0: the row 5 0 6 7 gives 2 and copies 6 7. A row ending in
    // 0 copies nothing, and one without a 0 is copied whole.
    int32_t first = width;
    while (first > 0 && buffer[first - 1] != 0) --first;
    std::memcpy(screen_line_start[y + r] + x + first, buffer + first, width - first);
  }
}

void set_transparent_block(int32_t x, int32_t y, int32_t width, int32_t height,
                           const uint8_t* buffer, int32_t skip) {
  if (width <= 0) return;
  for (int32_t r = 0; r < height; ++r, buffer += width + skip) {
    uint8_t* row = screen_line_start[y + r] + x;
    for (int32_t k = 0; k < width; ++k)
      if (buffer[k] == 0) row[k] = TRANSPARENT_BLOCK_COLOUR;
  }
}

}  // namespace vrel
