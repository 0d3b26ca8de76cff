/*
 * Keeps messages for the user in a fixed table and paints them into a pixel buffer the caller
 * owns. print_user_message prints a line, stores it through add_user_string and wakes the window's
 * thread; draw_startup_window reads the table back. Writers take a mutex, while drawing takes no
 * lock and trusts the atomic count to say which slots are complete.
 */
#include "library/os/startup_window.h"

#include <cstdio>
#include <cstring>
#include <mutex>

#include "library/os/cell_fonts.h"
#include "library/os/window.h"

namespace vrel {

char user_strings[USER_STRING_SLOTS][USER_STRING_SIZE];
std::atomic<int> number_of_user_strings{0};

namespace {

std::mutex user_strings_mutex;

constexpr uint32_t WHITE = 0xffffffffu;
constexpr uint32_t BLACK = 0xff000000u;
constexpr int TAB_CELLS = 8;

void draw_glyph(uint32_t* pixels, int x, int y, unsigned char character) {
  const uint8_t* rows = get_startup_glyph(character);
  for (int row = 0; row < GLYPH_HEIGHT; ++row) {
    const int py = y + row;
    // Rows 0 and 199 are left to the outline. A line at y 192 keeps its seven rows down to 198 and
    // loses the two below the baseline.
    if (py < 1 || py > STARTUP_WINDOW_HEIGHT - 2) continue;
    for (int column = 0; column < GLYPH_WIDTH; ++column) {
      const int px = x + column;
      if (px > STARTUP_WINDOW_WIDTH - 2) break;
      if (rows[row] & (0x80 >> column)) pixels[py * STARTUP_WINDOW_WIDTH + px] = BLACK;
    }
  }
}

}  // namespace

const uint8_t* get_startup_glyph(unsigned char character) {
  // The game's own 5 by 9 cell font serves the start-up window too.
  if (character < 32 || character > 126) character = '?';
  return character_cells_5x9.data() + character * GLYPH_HEIGHT;
}

int add_user_string(const char* text) {
  std::lock_guard lock(user_strings_mutex);
  const int count = number_of_user_strings.load();
  if (count >= USER_STRING_SLOTS) return 0;
  std::snprintf(user_strings[count], USER_STRING_SIZE, "%s", text ? text : " ");
  // Pairs with the acquire load in draw_startup_window: whoever sees the new count also sees the
  // finished text.
  number_of_user_strings.store(count + 1, std::memory_order_release);
  return 1;
}

void draw_startup_window(uint32_t* pixels, int outline) {
  for (int i = 0; i < STARTUP_WINDOW_WIDTH * STARTUP_WINDOW_HEIGHT; ++i) pixels[i] = WHITE;
  const int count = number_of_user_strings.load(std::memory_order_acquire);
  for (int line = 0; line < count; ++line) {
    const int y = 2 + line * CELL_HEIGHT;
    if (y > STARTUP_WINDOW_HEIGHT - 2) break;
    int cell = 0;
    for (const char* p = user_strings[line]; *p; ++p) {
      if (*p == '\t') {
        // On to the next multiple of eight: cell 3 goes to 8, and cell 8 to 16.
        cell = (cell / TAB_CELLS + 1) * TAB_CELLS;
        continue;
      }
      const int x = 2 + cell * CELL_WIDTH;
      if (x > STARTUP_WINDOW_WIDTH - 2) break;
      draw_glyph(pixels, x, y, static_cast<unsigned char>(*p));
      ++cell;
    }
  }
  const uint32_t colour = outline ? BLACK : WHITE;
  for (int x = 0; x < STARTUP_WINDOW_WIDTH; ++x) {
    pixels[x] = colour;
    pixels[(STARTUP_WINDOW_HEIGHT - 1) * STARTUP_WINDOW_WIDTH + x] = colour;
  }
  for (int y = 0; y < STARTUP_WINDOW_HEIGHT; ++y) {
    pixels[y * STARTUP_WINDOW_WIDTH] = colour;
    pixels[y * STARTUP_WINDOW_WIDTH + STARTUP_WINDOW_WIDTH - 1] = colour;
  }
}

void print_user_message(const char* text) {
  const char* line = text ? text : " ";
  std::printf("%.255s\n", line);
  std::fflush(stdout);
  // When the table is full the line has still been printed, but there is nothing new to draw.
  if (add_user_string(text)) wake_window_thread();
}

}  // namespace vrel
