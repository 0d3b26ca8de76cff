// The message box of the window thread: our own small window, sized to its
// text within the screen, centred, drawn with the 5 by 9 cell font at twice
// its size. It takes the keyboard focus; Return, keypad Enter and Escape
// dismiss it, as do its OK button and its close button.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vrel {

constexpr int MESSAGE_BOX_SCALE = 2;
constexpr int MESSAGE_BOX_CELL_WIDTH = 6 * MESSAGE_BOX_SCALE;
constexpr int MESSAGE_BOX_CELL_HEIGHT = 10 * MESSAGE_BOX_SCALE;
constexpr int MESSAGE_BOX_MARGIN = 16;
constexpr int MESSAGE_BOX_BUTTON_WIDTH = 80;
constexpr int MESSAGE_BOX_BUTTON_HEIGHT = 28;
// Columns of text at most, however wide the screen.
constexpr int MESSAGE_BOX_MAX_COLUMNS = 72;

struct MessageBoxLayout {
  std::vector<std::string> lines;  // the caption first, then the text
  int x = 0, y = 0;                // on the screen
  int width = 0, height = 0;
  int button_x = 0, button_y = 0;  // in the box
};

// The text broken at blanks (or inside a word too long for a line) to fit
// a box within a `screen_width` by `screen_height` screen, centred on it;
// lines that do not fit end in "...".
MessageBoxLayout lay_out_message_box(const char* text, const char* caption, int screen_width,
                                     int screen_height);

// 1 for the keys that dismiss the box (SDL key codes).
bool message_box_dismiss_key(int32_t sdl_keycode);

// Window thread, with SDL video running: shows the box and returns once it
// is dismissed. Events of other windows wait until then.
void run_message_box(const char* text, const char* caption);

}  // namespace vrel
