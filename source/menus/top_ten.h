// The quick-start score and the table of the ten best, kept in the
// preferences, with the pilot's name typed into a new row.
#pragma once
#include <cstdint>

namespace vrel {

struct UiObject;
struct InputEvent;

constexpr int32_t TOP_TEN_NAME_SIZE = 32;  // with its terminator
constexpr int32_t TOP_TEN_NAME_LENGTH = 30;  // what entry and the preferences keep

struct TopTenEntry {
  int32_t score;
  char name[TOP_TEN_NAME_SIZE];
};

// Kept for the program's run; read at start-up.
struct TopTen {
  TopTenEntry hi_score_table[10];  // best first
  int32_t last_high_score;         // the row being named, or -1
};
extern TopTen top_ten;

extern int32_t quick_start_score;

// The rows from "Quick Start Score %d" and "Quick Start Name %d" (1 to 10).
void initialise_top_ten();
void save_top_ten_table();
void initialise_quick_start_score();
// A score above the tenth row's takes its place in the table, below any
// equal one, and is named by the pilot; any other (0 included) is not
// entered.
void record_quick_start_score(int32_t score);
void enter_score_name(int32_t row);
// The rows into the screen's objects, the named row highlighted with the
// text cursor after it; saves the table.
void do_top_ten();
void notify_top_ten_screen(UiObject* screen, InputEvent* event);
// The named row's keys: backspace, Return ends, Escape clears, others are
// typed up to TOP_TEN_NAME_LENGTH characters.
void notify_topten_name_text(UiObject* object, InputEvent* event);

}  // namespace vrel
