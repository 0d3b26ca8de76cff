// The start-up window's lines and their picture, drawn with our own 5 by 7
// font. print_user_message (window.h) adds the lines.
#pragma once
#include <atomic>
#include <cstdint>

namespace vrel {

constexpr int USER_STRING_SLOTS = 31;
constexpr int USER_STRING_SIZE = 256;  // 255 characters and a terminator
constexpr int STARTUP_WINDOW_WIDTH = 320;
constexpr int STARTUP_WINDOW_HEIGHT = 200;

// A slot is written once, before the count that covers it is raised.
extern char user_strings[USER_STRING_SLOTS][USER_STRING_SIZE];
extern std::atomic<int> number_of_user_strings;

// Stores the line (null gives " "); 0 when all slots were full.
int add_user_string(const char* text);

// Draws the window: the lines in black on white from (2, 2), tabs expanded,
// and the 1-pixel black outline (white when `outline` is 0). `pixels` holds
// 320 x 200 ARGB pixels, row after row.
void draw_startup_window(uint32_t* pixels, int outline);

constexpr int GLYPH_WIDTH = 5;
constexpr int GLYPH_HEIGHT = 9;     // seven above the baseline, two below
constexpr int CAPITAL_HEIGHT = 7;
constexpr int CELL_WIDTH = 6;
constexpr int CELL_HEIGHT = 10;
// Rows of the glyph for an ASCII character 32..126 (bit 7 the leftmost
// pixel); other characters give the glyph of '?'.
const uint8_t* get_startup_glyph(unsigned char character);

}  // namespace vrel
