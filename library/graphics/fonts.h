// The two built-in cell fonts and fonts read from glyph sheets.
#pragma once
#include <array>
#include <cstdint>

#include "library/os/cell_fonts.h"  // character_cells_3x5, character_cells_5x9

namespace vrel {

// Draw the glyph's set pixels in `colour` with its top-left at (x, y),
// clipped to the active screen's extent; codes 128 to 255 draw nothing.
void print_3x5_character(int32_t character, int32_t x, int32_t y, int32_t colour);
void print_5x9_character(int32_t character, int32_t x, int32_t y, int32_t colour);

// Glyph sheets: a 640 by 480 picture holding 256 cells of 16 by 16 pixels,
// 32 a row on a pitch of 17 pixels both ways. Sheet colours 0 and 1 are
// background, anything above is ink (the sheets draw ink in colour 2).
constexpr int32_t GLYPH_SHEET_WIDTH = 640;
constexpr int32_t GLYPH_SHEET_HEIGHT = 480;
constexpr int32_t GLYPH_CELL_SIZE = 16;
constexpr int32_t GLYPH_CELL_PITCH = 17;
constexpr int32_t GLYPH_CELLS_PER_ROW = 32;
constexpr int32_t GLYPH_EMPTY_WIDTH = 4;
constexpr int32_t GLYPH_CELLS_BYTES = 256 * GLYPH_CELL_SIZE * GLYPH_CELL_SIZE;

// Top-left pixel of character c's cell in a sheet.
inline int32_t glyph_cell_x(int32_t c) {
  return (c * GLYPH_CELL_PITCH) % (GLYPH_CELLS_PER_ROW * GLYPH_CELL_PITCH);
}
inline int32_t glyph_cell_y(int32_t c) { return (c / GLYPH_CELLS_PER_ROW) * GLYPH_CELL_PITCH; }

// Cuts a 640 by 480 sheet into `cells` (256 glyphs of 16 x 16 bytes, 0
// transparent, 1 ink) and `widths` (256 entries: a glyph's highest inked
// column, 4 for an empty cell; the digits all take the widest digit's).
void read_glyph_sheet(const uint8_t* sheet, uint8_t* cells, uint8_t* widths);
// Loads the sheet picture `file_name` and cuts it as above.
void load_glyph_sheet(const char* file_name, uint8_t* cells, uint8_t* widths);
// Draws glyph `character` of `cells` at (x, y) in `colour`, clipped to the
// active screen's extent, as a 16 by 16 sprite whose ink maps to the colour.
void draw_glyph_cell(const uint8_t* cells, int32_t character, int32_t x, int32_t y,
                     int32_t colour);

}  // namespace vrel
