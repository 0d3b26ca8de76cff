/*
 * Two fonts share one glyph sheet's cells; their draw routines differ only in the row they start
 * on, the taller one's lying one pixel lower.
 */
#include "source/menus/menu_fonts.h"

#include <cstring>

namespace vrel {

uint8_t menu_11x15_cells[GLYPH_CELLS_BYTES];
uint8_t menu_11x15_widths[256];
uint8_t menu_11x18_widths[256];

Font menu_11x15{draw_menu_11x15, 11, 15, FONT_PROPORTIONAL, menu_11x15_widths};
Font menu_11x18{draw_menu_11x18, 11, 19, FONT_PROPORTIONAL, menu_11x18_widths};

void create_menu_fonts() {
  std::memset(menu_11x15_widths, 11, sizeof menu_11x15_widths);
  load_glyph_sheet(MENU_GLYPH_SHEET_FILE, menu_11x15_cells, menu_11x15_widths);
  // Copied only after the sheet is read, since reading it may replace the preset widths of 11.
  std::memcpy(menu_11x18_widths, menu_11x15_widths, sizeof menu_11x18_widths);
}

void draw_menu_11x15(int32_t character, int32_t x, int32_t y, int32_t colour) {
  draw_glyph_cell(menu_11x15_cells, character, x, y, colour);
}

void draw_menu_11x18(int32_t character, int32_t x, int32_t y, int32_t colour) {
  draw_glyph_cell(menu_11x15_cells, character, x, y + 1, colour);
}

}  // namespace vrel
