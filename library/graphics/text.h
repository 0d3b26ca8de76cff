// Text: the current font, the text position and colour, and the width
// arithmetic every text layout rests on (a character advances by its width
// plus one pixel, a line by the cell height plus one).
#pragma once
#include <cstdint>

namespace vrel {

// Draws one character with its cell's top-left pixel at (x, y).
using FontRoutine = void (*)(int32_t character, int32_t x, int32_t y, int32_t colour);

constexpr int32_t FONT_OWN_COLOURS = 1 << 0;   // the routine is not given text_colour
constexpr int32_t FONT_PROPORTIONAL = 1 << 1;  // widths come from the width table

struct Font {
  FontRoutine routine;
  int32_t cell_width;
  int32_t cell_height;
  int32_t flags;
  const uint8_t* width_table;  // 256 entries, read when FONT_PROPORTIONAL is set
};

// Callers set the position and the colour by writing these directly.
extern int32_t text_x_position;  // 0 at start
extern int32_t text_y_position;  // 0 at start
extern int32_t text_colour;      // 15 at start
extern Font current_font;        // the 3 by 5 font at start

extern const Font standard_3x5;
extern const Font standard_5x9;

// Copies the record: later changes to the caller's font do not reach the
// current font until it is set again.
void set_text_font(const Font* font);
void print_text_character(int32_t character);
void print_text_string(const char* text);
int32_t get_text_character_width(int32_t character);
int32_t get_text_character_height();
// Includes the one-pixel gap after the last character; 0 for "".
int32_t get_text_string_width(const char* text);

}  // namespace vrel
