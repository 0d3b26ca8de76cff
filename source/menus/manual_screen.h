// The manual: numbered page pictures shown at 800 by 600, with page and
// chapter moves, a contents page whose lines open their pages, the index
// and the control summary.
#pragma once
#include <cstdint>

namespace vrel {

struct UiObject;
struct InputEvent;

inline constexpr int32_t HELP_PAGES = 10000;
inline constexpr int32_t HELP_CONTROL_SUMMARY_PAGE = 101;
inline constexpr int32_t HELP_CONTENTS_PAGE = 102;
inline constexpr int32_t HELP_INDEX_PAGE = 4395;
inline constexpr int32_t HELP_CONTENTS_LINES = 49;

enum HelpMove : int32_t {
  HELP_BACK_PAGE,
  HELP_FORWARD_PAGE,
  HELP_BACK_CHAPTER,
  HELP_FORWARD_CHAPTER,
};

// Kept for the program: which pages there are and which is shown.
struct HelpState {
  uint8_t help_page_exists[HELP_PAGES];
  int32_t current_help_page;
  void (*exit_routine)();
  UiObject* help_picture;
  UiObject* move_buttons[4];  // by HelpMove
  UiObject* contents_lines[HELP_CONTENTS_LINES];
};
extern HelpState help_state;

// Builds the screen under the root with the contents page current; F1
// opens it over the menus.
void initialise_help_screen();
// The pages the "manual" directory holds ("page*.lbm").
void scan_help_pages();
// Clamped to 0..9999 and kept; shown when its picture exists.
void set_help_page(int32_t page);
// The page a move from `page` leads to, or -1 when there is none.
int32_t get_help_move_page(int32_t page, int32_t move);
// The first page whose number within its chapter is `item`, or -1.
int32_t get_help_contents_page(int32_t item);
void notify_help_move(UiObject* button, InputEvent* event);
void notify_help_contents(UiObject* button, InputEvent* event);
void notify_help_index(UiObject* button, InputEvent* event);
void notify_control_summary(UiObject* button, InputEvent* event);
void notify_interactive_contents_page_selection(UiObject* line, InputEvent* event);
// What "Exit Help" does instead of going back a screen (null: go back).
void call_function_on_help_screen_exit(void (*routine)());
void notify_help_exit_button(UiObject* button, InputEvent* event);
// Shown: the display goes to 800 by 600; hidden: back to 640 by 480.
void notify_help_screen(UiObject* screen, InputEvent* event);

}  // namespace vrel
