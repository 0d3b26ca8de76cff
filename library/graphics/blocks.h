// Rectangle primitives on the active screen: pattern fills and block copies.
// They do not clip: callers pass rectangles that lie inside the screen.
#pragma once
#include <cstdint>

#include "library/graphics/palette.h"

namespace vrel {

// The pattern's bytes 0 (lowest) to 3 are laid out so that a two-colour
// dither lines up with the screen's own checkerboard wherever the block is.
void fill_block(FillPattern pattern, int32_t x, int32_t y, int32_t width, int32_t height);

// After each row of width bytes the buffer position advances by `skip`.
void get_block(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* buffer, int32_t skip);
void set_block(int32_t x, int32_t y, int32_t width, int32_t height, const uint8_t* buffer,
               int32_t skip);
// Buffer pixels of colour 0 leave the screen unchanged.
void set_masked_block(int32_t x, int32_t y, int32_t width, int32_t height,
                      const uint8_t* buffer, int32_t skip);
// Per row, copies from the left end rightwards up to the first colour 0.
void set_lhs_masked_block(int32_t x, int32_t y, int32_t width, int32_t height,
                          const uint8_t* buffer, int32_t skip);
// Per row, copies from the right end leftwards up to the first colour 0.
void set_rhs_masked_block(int32_t x, int32_t y, int32_t width, int32_t height,
                          const uint8_t* buffer, int32_t skip);
// Marks the buffer's holes: where it holds 0 the screen becomes colour 251.
void set_transparent_block(int32_t x, int32_t y, int32_t width, int32_t height,
                           const uint8_t* buffer, int32_t skip);

constexpr uint8_t TRANSPARENT_BLOCK_COLOUR = 251;

// Plain per-pixel versions of the fast routines above, kept to check them
// against (tests) and to measure them by (benchmarks).
void fill_block_reference(FillPattern pattern, int32_t x, int32_t y, int32_t width,
                          int32_t height);
void set_masked_block_reference(int32_t x, int32_t y, int32_t width, int32_t height,
                                const uint8_t* buffer, int32_t skip);

}  // namespace vrel
