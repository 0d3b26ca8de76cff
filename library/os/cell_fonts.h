// The two built-in cell fonts, drawn by us: the start-up window writes with
// the 5 by 9 one before any display exists, the graphics library with both.
#pragma once
#include <array>
#include <cstdint>

namespace vrel {

constexpr int32_t CELL_FONT_CHARACTERS = 128;

// One byte per row from the top; bits 7, 6, 5 are columns 0, 1, 2.
extern const std::array<uint8_t, CELL_FONT_CHARACTERS * 5> character_cells_3x5;
// One byte per row from the top; bits 7 to 3 are columns 0 to 4; rows 7 and
// 8 hold the descenders.
extern const std::array<uint8_t, CELL_FONT_CHARACTERS * 9> character_cells_5x9;

}  // namespace vrel
