/*
 * Draws text glyphs into the active screen by two routes. Built-in cell fonts hold one byte of
 * bits a row, and their set pixels are written straight through screen_line_start. Sheet fonts are
 * first cut from a picture into byte cells and widths held in the caller's arrays, then drawn as
 * recoloured sprites. Those cells must therefore be filled before draw_glyph_cell reads them.
 */
#include "library/graphics/fonts.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "library/debug/debug_log.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/graphics/sprites.h"
#include "library/system/memory.h"

namespace vrel {

namespace {

// Draws a cell glyph whose rows hold `columns` bits from bit 7 down.
template <int columns, int rows>
void print_cell_character(const uint8_t* glyphs, int32_t character, int32_t x, int32_t y,
                          int32_t colour) {
  if (character < 0 || character >= CELL_FONT_CHARACTERS) return;
  const uint8_t* glyph = glyphs + character * rows;
  const uint8_t ink = static_cast<uint8_t>(colour);
  // A glyph wholly inside the extent needs no test per pixel; one that crosses an edge takes the
  // slower loop below, which tests each row and column.
  if (x >= screen_x_min && x + columns - 1 <= screen_x_max && y >= screen_y_min &&
      y + rows - 1 <= screen_y_max) {
    for (int r = 0; r < rows; ++r) {
      const uint8_t bits = glyph[r];
      if (bits == 0) continue;
      uint8_t* row = screen_line_start[y + r] + x;
      // With five columns, a row byte of 0x88 inks columns 0 and 4.
      for (int k = 0; k < columns; ++k)
        if (bits & (0x80 >> k)) row[k] = ink;
    }
    return;
  }
  for (int r = 0; r < rows; ++r) {
    const int32_t sy = y + r;
    if (sy < screen_y_min || sy > screen_y_max) continue;
    for (int k = 0; k < columns; ++k) {
      const int32_t sx = x + k;
      if ((glyph[r] & (0x80 >> k)) && sx >= screen_x_min && sx <= screen_x_max)
        screen_line_start[sy][sx] = ink;
    }
  }
}

}  // namespace

void print_3x5_character(int32_t character, int32_t x, int32_t y, int32_t colour) {
  print_cell_character<3, 5>(character_cells_3x5.data(), character, x, y, colour);
}

void print_5x9_character(int32_t character, int32_t x, int32_t y, int32_t colour) {
  print_cell_character<5, 9>(character_cells_5x9.data(), character, x, y, colour);
}

void read_glyph_sheet(const uint8_t* sheet, uint8_t* cells, uint8_t* widths) {
  std::memset(cells, 0, GLYPH_CELLS_BYTES);
  for (int32_t c = 0; c < 256; ++c) {
    // For 'A', code 65, the cell starts at x = 1105 % 544 = 17 and y = 2 * 17 = 34.
    const uint8_t* source = sheet + glyph_cell_y(c) * GLYPH_SHEET_WIDTH + glyph_cell_x(c);
    uint8_t* cell = cells + c * GLYPH_CELL_SIZE * GLYPH_CELL_SIZE;
    // Starting at -1 tells an empty cell from a glyph inked only in column 0, whose width is 0.
    int32_t width = -1;
    for (int32_t r = 0; r < GLYPH_CELL_SIZE; ++r) {
      for (int32_t k = 0; k < GLYPH_CELL_SIZE; ++k) {
        const uint8_t p = source[r * GLYPH_SHEET_WIDTH + k];
        if (p > 1) {
          // Ink moves down by one, so sheet colour 2 is stored as 1; background keeps the 0 from
          // the memset.
          cell[r * GLYPH_CELL_SIZE + k] = static_cast<uint8_t>(p - 1);
          width = std::max(width, k);
        }
      }
    }
    widths[c] = static_cast<uint8_t>(width < 0 ? GLYPH_EMPTY_WIDTH : width);
  }
  // Figures line up in columns.
  const uint8_t digits = *std::max_element(widths + '0', widths + '9' + 1);
  std::fill(widths + '0', widths + '9' + 1, digits);
}

void load_glyph_sheet(const char* file_name, uint8_t* cells, uint8_t* widths) {
  uint8_t* sheet =
      static_cast<uint8_t*>(VREL_MALLOC(GLYPH_SHEET_WIDTH * GLYPH_SHEET_HEIGHT));
  if (sheet == nullptr) {
    // If the report returns, the caller still gets usable arrays: blank glyphs, each of the empty
    // width.
    VREL_FATAL("could not malloc memory ");
    std::memset(cells, 0, GLYPH_CELLS_BYTES);
    std::memset(widths, GLYPH_EMPTY_WIDTH, 256);
    return;
  }
  // Pixels the load leaves unwritten then count as background.
  std::memset(sheet, 0, GLYPH_SHEET_WIDTH * GLYPH_SHEET_HEIGHT);
  load_graphics(file_name, sheet, GLYPH_SHEET_WIDTH, GLYPH_SHEET_HEIGHT, 0, nullptr);
  read_glyph_sheet(sheet, cells, widths);
  VREL_FREE(sheet);
}

void draw_glyph_cell(const uint8_t* cells, int32_t character, int32_t x, int32_t y,
                     int32_t colour) {
  // Every ink value maps to the colour; the map is rebuilt only when the
  // colour changes.
  static uint8_t colour_map[256];
  static int32_t map_colour = -1;
  if (colour != map_colour) {
    // Entry 0 is left out because 0 is transparent in the cells.
    std::memset(colour_map + 1, static_cast<uint8_t>(colour), 255);
    map_colour = colour;
  }
  // The sprite points into the caller's cells without copying them. The mask wraps codes into the
  // 256 cells, so 256 draws glyph 0.
  const Sprite glyph{GLYPH_CELL_SIZE, GLYPH_CELL_SIZE, 0, 0,
                     const_cast<uint8_t*>(cells + (character & 255) * GLYPH_CELL_SIZE *
                                                      GLYPH_CELL_SIZE)};
  draw_recoloured_sprite(x, y, &glyph, colour_map);
}

}  // namespace vrel
