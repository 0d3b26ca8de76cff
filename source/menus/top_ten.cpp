/*
 * Keeps the ten best quick-start scores in memory, in the preferences and on the menu screen. A
 * recorded score shifts the lower rows down, takes the pilot's name and hands the keyboard to that
 * row's text object. Each accepted key then changes the object's text, copies it to the table and
 * redraws, and the redraw also saves. The index of the newest row ties these steps together: it
 * picks the row to highlight and, while the keyboard object is still that row's, the row being
 * typed into. The menu objects may be absent when a score is recorded or drawn.
 */
#include "source/menus/top_ten.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "library/config/preferences.h"
#include "library/graphics/text.h"
#include "library/install/install_lib.h"
#include "library/system/input.h"
#include "library/ui/ui_object.h"
#include "source/menus/front_end.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/menu_screens.h"
#include "source/menus/pilot_log.h"

namespace vrel {

TopTen top_ten{{}, -1};
int32_t quick_start_score = 0;

namespace {

constexpr int32_t ROWS = TOP_TEN_ROWS;
// SCORE_RIGHT is where a column ten digits wide begins; the scores end ten digit widths further
// on.
constexpr int32_t SCORE_RIGHT = 404, FIRST_ROW_Y = 140, ROW_STEP = 20, SCORE_HEIGHT = 18;
constexpr int32_t CURSOR_GAP = 4;
constexpr int32_t KEY_BACKSPACE = 8, KEY_RETURN = 10, KEY_ESCAPE = 27;

// A null name is stored as an empty one.
void set_name(TopTenEntry& row, const char* name) {
  // The field holds TOP_TEN_NAME_LENGTH characters and room to spare for its
  // terminator, whatever length the pilot's name has.
  std::snprintf(row.name, sizeof row.name, "%.*s", TOP_TEN_NAME_LENGTH, name ? name : "");
}

// The font is set first because the width is measured in the current font. An object without text
// puts the cursor just after its left edge.
void place_cursor_after(UiObject* name) {
  set_text_font(&menu_11x18);
  const char* text = get_object_text(name);
  const int32_t width = text ? get_text_string_width(text) : 0;
  set_cursor(get_object_x(name) + width + CURSOR_GAP, get_object_y(name), 1);
}

// Guards each use of the newest row as an index, since -1 stands for none.
bool naming() { return top_ten.last_high_score >= 0 && top_ten.last_high_score < ROWS; }

}  // namespace

void initialise_top_ten() {
  for (int32_t i = 0; i < ROWS; ++i) {
    TopTenEntry& row = top_ten.hi_score_table[i];
    char key[32];
    std::snprintf(key, sizeof key, "Quick Start Score %d", static_cast<int>(i + 1));
    // Starts from the row's present score, which stays if the key is missing. A missing name is
    // replaced by "Blank" instead.
    int score = row.score;
    if (get_preferences_int(key, &score)) row.score = score;
    std::snprintf(key, sizeof key, "Quick Start Name %d", static_cast<int>(i + 1));
    char name[TOP_TEN_NAME_LENGTH + 1];
    set_name(row, get_preferences_string(key, name, sizeof name) ? name : "Blank");
  }
  quick_start_score = 0;
}

void save_top_ten_table() {
  for (int32_t i = 0; i < ROWS; ++i) {
    char key[32];
    // These keys, numbered from 1, must match the ones read at initialisation, or the saved rows
    // will not be found again.
    std::snprintf(key, sizeof key, "Quick Start Score %d", static_cast<int>(i + 1));
    set_preferences_int(key, top_ten.hi_score_table[i].score);
    std::snprintf(key, sizeof key, "Quick Start Name %d", static_cast<int>(i + 1));
    set_preferences_string(key, top_ten.hi_score_table[i].name);
  }
}

void initialise_quick_start_score() {
  trace_startup_step("initialise_quick_start_score");
  quick_start_score = 0;
}

void record_quick_start_score(int32_t score) {
  trace_startup_step("record_quick_start_score");
  TopTenEntry* table = top_ten.hi_score_table;
  // A score equal to the tenth is refused, and 0 is refused even when the tenth is lower. Clearing
  // the index also ends the naming of an earlier row.
  if (score == 0 || score <= table[ROWS - 1].score) {
    top_ten.last_high_score = -1;
    return;
  }
  // Works from the bottom up so that each row is copied before it is overwritten, and the tenth is
  // lost. With 80 against 100, 90, 80, 70, the 70 and all below it move down; the loop stops at
  // index 3, as 80 does not beat 80.
  int32_t row = ROWS - 1;
  for (; row > 0 && score > table[row - 1].score; --row) {
    // The highlight belongs to the text object and does not travel with the entry, so it is
    // cleared on each row passed.
    if (top_ten_names[row]) set_object_text_selected_line(top_ten_names[row], -1);
    table[row] = table[row - 1];
  }
  // The loop ends before clearing the row where the score lands. The next redraw highlights it.
  if (top_ten_names[row]) set_object_text_selected_line(top_ten_names[row], -1);
  table[row].score = score;
  // Until this call the row still carries the name of the entry that was moved down.
  enter_score_name(row);
}

void enter_score_name(int32_t row) {
  if (row < 0 || row >= ROWS) return;
  top_ten.last_high_score = row;
  keyboard_object = top_ten_names[row];
  set_name(top_ten.hi_score_table[row], current_log ? get_log_name(current_log) : "");
}

void do_top_ten() {
  trace_startup_step("do_top_ten");
  set_text_font(&menu_11x18);
  // One width serves for every digit, so the scores line up only in a font whose digits are
  // equally wide.
  const int32_t w = get_text_character_width('0');
  for (int32_t i = 0; i < ROWS; ++i) {
    const TopTenEntry& row = top_ten.hi_score_table[i];
    const std::string score = std::to_string(row.score);
    const int32_t digits = static_cast<int32_t>(score.size());
    if (UiObject* s = top_ten_scores[i]) {
      set_object_text(s, score.c_str());
      // If a digit were 10 wide, 900 would start at 474 with a width of 33 and 5 at 494 with a
      // width of 13, both ending at 507.
      move_object(s, SCORE_RIGHT + 10 * w - w * digits, FIRST_ROW_Y + ROW_STEP * i);
      resize_object(s, w * digits + 3, SCORE_HEIGHT);
    }
    if (UiObject* n = top_ten_names[i]) {
      set_object_text(n, row.name);
      set_object_text_selected_line(n, i == top_ten.last_high_score ? 0 : -1);
    }
  }
  // The cursor shows only while the new row still has the keyboard. Otherwise it keeps its place
  // with the flag at 0.
  if (naming() && keyboard_object && keyboard_object == top_ten_names[top_ten.last_high_score])
    place_cursor_after(keyboard_object);
  else
    set_cursor(cursor_x, cursor_y, 0);
  save_top_ten_table();
}

void notify_top_ten_screen(UiObject*, InputEvent* event) {
  if (!event || event->type != EVENT_DISPLAYABLE_CHANGED) return;
  // A nonzero z means the screen has appeared. The newest row then gets the keyboard back, even if
  // Return had ended its entry before.
  if (event->z) {
    if (naming() && top_ten_names[top_ten.last_high_score]) {
      keyboard_object = top_ten_names[top_ten.last_high_score];
      place_cursor_after(keyboard_object);
    }
    return;
  }
  // Hiding the screen releases the keyboard but keeps the newest row, so its highlight remains.
  set_cursor(cursor_x, cursor_y, 0);
  keyboard_object = nullptr;
}

void notify_topten_name_text(UiObject* object, InputEvent* event) {
  if (!object || !event || event->type != EVENT_KEY || !naming()) return;
  // Once Return has ended the entry the row takes no more keys.
  UiObject* name = top_ten_names[top_ten.last_high_score];
  if (!name || keyboard_object != name) return;
  const int32_t c = event->x;
  // Drops 0 and codes with the top bit set, such as 0xF8, before they reach the text or cause a
  // save.
  if (c == 0 || (c & 0x80)) return;
  std::string text = get_object_text(name) ? get_object_text(name) : "";
  switch (c) {
    case KEY_BACKSPACE:
      if (!text.empty()) text.pop_back();
      break;
    case KEY_RETURN:
      set_cursor(-100, 100, 0);
      // Cleared before the redraw below, which would otherwise bring the cursor back after the
      // name.
      keyboard_object = nullptr;
      break;
    case KEY_ESCAPE: text.clear(); break;
    default:
      if (static_cast<int32_t>(text.size()) < TOP_TEN_NAME_LENGTH) text += static_cast<char>(c);
      break;
  }
  // The object and the table both take the new text before the redraw, which copies the table's
  // name back into the object and saves it.
  set_object_text(name, text.c_str());
  set_name(top_ten.hi_score_table[top_ten.last_high_score], text.c_str());
  do_top_ten();
}

}  // namespace vrel
