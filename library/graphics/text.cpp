/*
 * Prints characters by calling the current font's routine at the text position and then moving
 * that position right by the character's width plus one. The string and single-character paths,
 * and the width queries, use the same width rule, so measured and printed widths agree as long as
 * the routine leaves the position alone. Font, position and colour are globals shared by all of
 * them.
 */
#include "library/graphics/text.h"

#include "library/graphics/fonts.h"

namespace vrel {

const Font standard_3x5{print_3x5_character, 3, 5, 0, nullptr};
const Font standard_5x9{print_5x9_character, 5, 9, 0, nullptr};

int32_t text_x_position = 0;
int32_t text_y_position = 0;
int32_t text_colour = 15;
Font current_font = standard_3x5;

namespace {

// The two flags are fixed before the loop starts, so they are not tested again for each character.
template <bool own_colours, bool proportional>
void print_string_with(const unsigned char* text) {
  // A copy, so a routine that sets another font does not change the rest of this string. Position
  // and colour are read afresh for each character.
  const Font font = current_font;
  for (; *text != 0; ++text) {
    const int32_t c = *text;
    font.routine(c, text_x_position, text_y_position, own_colours ? 0 : text_colour);
    text_x_position += (proportional ? font.width_table[c] : font.cell_width) + 1;
  }
}

}  // namespace

void set_text_font(const Font* font) {
  current_font.routine = font->routine;
  current_font.cell_width = font->cell_width;
  current_font.cell_height = font->cell_height;
  current_font.flags = font->flags & (FONT_OWN_COLOURS | FONT_PROPORTIONAL);
  current_font.width_table = font->width_table;
}

void print_text_character(int32_t character) {
  // Brings negative values from signed chars into 0..255, the range of the width table: -56
  // becomes 200.
  const int32_t c = character & 255;
  const int32_t colour = (current_font.flags & FONT_OWN_COLOURS) ? 0 : text_colour;
  current_font.routine(c, text_x_position, text_y_position, colour);
  text_x_position += get_text_character_width(c);
}

void print_text_string(const char* text) {
  if (text == nullptr) return;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  switch (current_font.flags & (FONT_OWN_COLOURS | FONT_PROPORTIONAL)) {
    case 0: print_string_with<false, false>(bytes); break;
    case FONT_OWN_COLOURS: print_string_with<true, false>(bytes); break;
    case FONT_PROPORTIONAL: print_string_with<false, true>(bytes); break;
    // Both flags set.
    default: print_string_with<true, true>(bytes); break;
  }
}

int32_t get_text_character_width(int32_t character) {
  if (current_font.flags & FONT_PROPORTIONAL) return current_font.width_table[character & 255] + 1;
  return current_font.cell_width + 1;
}

int32_t get_text_character_height() { return current_font.cell_height + 1; }

int32_t get_text_string_width(const char* text) {
  int32_t width = 0;
  if (text == nullptr) return 0;
  for (const auto* c = reinterpret_cast<const unsigned char*>(text); *c != 0; ++c)
    width += get_text_character_width(*c);
  return width;
}

}  // namespace vrel
