// The text kind: lines (wrapped after blanks when justified), the first
// shown line, selection bars and the drop shadow.
#include <cstring>

#include "library/graphics/blocks.h"
#include "library/graphics/screen.h"
#include "library/graphics/text.h"
#include "library/system/memory.h"
#include "library/ui/ui_clipped_drawing.h"
#include "library/ui/ui_kinds.h"
#include "library/ui/ui_repaint.h"
#include "library/ui/ui_widgets.h"

namespace vrel {

namespace {

constexpr uint8_t SELECTION_COLOUR = 248;

// Used both for wrapping and for printing, so that lines break at the edge they are drawn to.
int32_t text_left(const UiObject* o) { return o->x1 + ((o->flags & UI_MOVE_RIGHT) ? 3 : 0); }

// With a selection table each line has its own state; without one, at most the single
// selected_line is marked.
bool line_selected(const UiObject* o, int32_t line) {
  if (!(o->flags & UI_SELECTABLE)) return false;
  if (o->text.selection) return get_object_text_line_selected(o, line) != 0;
  return o->text.selected_line == line;
}

void draw_selection_bar(const UiObject* o, int32_t top) {
  // Both rows are included, so the bar is four rows shorter than the line: a height of 16 fills
  // 12. The multiplication repeats the colour in all four bytes of the fill value.
  fill_clipped_block(o->x1, top, o->x2, top + get_text_character_height() - 5,
                     0x01010101u * SELECTION_COLOUR);
}

void print_lines(const UiObject* o, int32_t dx, int32_t dy, int32_t colour) {
  const int32_t line_height = get_text_character_height();
  int32_t y = o->y1;
  for (int32_t line = o->text.start_line; line < o->text.line_count; ++line, y += line_height) {
    // Tests the line's top without `dy`, so the shadow and the text passes print the same lines. A
    // last line that fits only partly is still printed.
    if (y > o->y2) break;
    const int32_t start = o->text.line_table[line];
    // The table holds starts only: a line ends where the next begins, and the last at the end of
    // the text.
    const int32_t end = line + 1 < o->text.line_count ? o->text.line_table[line + 1]
                                                      : static_cast<int32_t>(std::strlen(o->text.text));
    text_x_position = text_left(o) + dx;
    text_y_position = y + dy;
    text_colour = colour;
    for (int32_t i = start; i < end; ++i) {
      const uint8_t c = static_cast<uint8_t>(o->text.text[i]);
      if (c != '\n') print_text_character(c);
    }
  }
}

}  // namespace

// Builds the table of line starts. The font is set first because wrapping depends on character
// widths. With room for four characters, "ab cd" overflows at "d", goes back to the blank and
// gives starts 0 and 3.
void reline_text(UiObject* o) {
  if (!o || (o->flags & UI_TEXT_LINES_VALID) || !o->text.text) return;
  if (o->text.font) set_text_font(o->text.font);
  if (o->text.start_line < 0) o->text.start_line = 0;
  const char* text = o->text.text;
  const int32_t length = static_cast<int32_t>(std::strlen(text));
  const bool wrap = (o->flags & UI_JUSTIFIED) != 0;
  // At most one line per character, and the first.
  int32_t* table = static_cast<int32_t*>(
      mem_malloc(static_cast<std::size_t>(length + 1) * sizeof(int32_t), __FILE__, __LINE__));
  int32_t count = 0;
  table[count++] = 0;
  int32_t width = 0, last_blank = -1;
  for (int32_t i = 0; i < length; ++i) {
    const uint8_t c = static_cast<uint8_t>(text[i]);
    if (c == '\n') {
      // A newline at the very end still opens an empty last line: "ab" and a newline give starts 0
      // and 3.
      if (i + 1 <= length) table[count++] = i + 1;
      width = 0;
      last_blank = -1;
      continue;
    }
    const int32_t advance = get_text_character_width(c);
    // Requiring some width keeps at least one character on a line, even one wider than the object.
    if (wrap && width > 0 && text_left(o) + width + advance > o->x2 + 1) {
      // After the last blank; a word longer than the line breaks where it
      // meets the edge.
      const int32_t next = last_blank >= table[count - 1] ? last_blank + 1 : i;
      table[count++] = next;
      width = 0;
      // The characters carried over from the broken line already take up room on the new one.
      for (int32_t k = next; k < i; ++k) width += get_text_character_width(static_cast<uint8_t>(text[k]));
      last_blank = -1;
    }
    width += advance;
    if (c == ' ') last_blank = i;
  }
  // The old table goes only once the new one is filled.
  mem_free(o->text.line_table, __FILE__, __LINE__);
  o->text.line_table = table;
  o->text.line_count = count;
  // Shorter text can leave the first shown line past the end; it then goes back to the top.
  if (o->text.start_line >= count) o->text.start_line = 0;
  o->flags |= UI_TEXT_LINES_VALID;
}

void draw_ui_text(UiObject* o) {
  if (o->text.font) set_text_font(o->text.font);
  if (!o->text.text) {
    if (o->text.font && line_selected(o, 0)) draw_selection_bar(o, o->y1);
    return;
  }
  reline_text(o);
  const int32_t line_height = get_text_character_height();
  int32_t y = o->y1;
  // All bars are drawn before any text, so that no bar covers characters already printed.
  for (int32_t line = o->text.start_line; line < o->text.line_count && y <= o->y2;
       ++line, y += line_height) {
    if (line_selected(o, line)) draw_selection_bar(o, y);
  }
  if (o->text.shadowed) {
    // The extent grows by a pixel for the shadow pass.
    const int32_t x_max = screen_x_max, y_max = screen_y_max;
    // Never past the active screen's last column or row. The old limits are put back before the
    // text itself is printed over its shadow.
    if (screen_x_max < active_screen->width - 1) ++screen_x_max;
    if (screen_y_max < active_screen->height - 1) ++screen_y_max;
    print_lines(o, 1, 1, 0);
    screen_x_max = x_max;
    screen_y_max = y_max;
  }
  print_lines(o, 0, 0, static_cast<int32_t>(o->text.text_colour & 0xFF));
}

void scroll_text_object(UiObject* o, UiObject* bar) {
  if (o->text.font) set_text_font(o->text.font);
  reline_text(o);
  // The bar works in lines: its range is the line numbers, its position the first shown line and
  // its slider size the number of whole line heights in y2 - y1.
  set_attr(bar, TAG_RANGE, 0, o->text.line_count - 1, TAG_SLIDER, o->text.start_line,
           (o->y2 - o->y1) / get_text_character_height(), 0);
}

void set_object_text_start_character(UiObject* o, int32_t offset) {
  reline_text(o);
  int32_t line = 0;
  while (line < o->text.line_count && o->text.line_table[line] < offset) ++line;
  set_attr(o, TAG_TEXT_START_LINE, line, 0);
}

}  // namespace vrel
