// The two menu fonts, cut from one glyph sheet: every menu screen writes in
// them, and the smaller is also the pop-up menus' font.
#pragma once
#include <cstdint>

#include "library/graphics/fonts.h"
#include "library/graphics/text.h"

namespace vrel {

inline constexpr const char* MENU_GLYPH_SHEET_FILE = "fonts\\11x15.lbm";

// Both proportional, drawn in the colour asked for, with the same widths;
// menu_11x18 sets its glyphs one row lower in a line one row taller.
extern Font menu_11x15;
extern Font menu_11x18;
// 256 glyphs of 16 by 16 bytes, glyph c at c * 256: 0 transparent, 1 ink.
extern uint8_t menu_11x15_cells[GLYPH_CELLS_BYTES];
extern uint8_t menu_11x15_widths[256];
extern uint8_t menu_11x18_widths[256];

// Reads the glyph sheet (a missing or broken one is the picture reader's
// fatal report) and fills both fonts.
void create_menu_fonts();

void draw_menu_11x15(int32_t character, int32_t x, int32_t y, int32_t colour);
void draw_menu_11x18(int32_t character, int32_t x, int32_t y, int32_t colour);

}  // namespace vrel
