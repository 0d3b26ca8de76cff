/*
 * Checks the start-up window's stored lines, its drawing and its glyphs, using a plain pixel array
 * instead of a real window. The drawing case looks for its text on the top row, so it needs the
 * line store to be empty when it begins.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "library/os/startup_window.h"
#include "library/os/window.h"

namespace vrel {
namespace {

constexpr uint32_t WHITE = 0xffffffffu;
constexpr uint32_t BLACK = 0xff000000u;

TEST(WindowStartup, HoldsThirtyOneLinesCutAt255) {
  print_user_message(nullptr);
  print_user_message(std::string(300, 'y').c_str());
  for (int i = 2; i < 40; ++i) print_user_message(("line " + std::to_string(i)).c_str());
  EXPECT_EQ(number_of_user_strings, USER_STRING_SLOTS);
  EXPECT_STREQ(user_strings[0], " ");
  EXPECT_EQ(std::string(user_strings[1]), std::string(USER_STRING_SIZE - 1, 'y'));
  EXPECT_STREQ(user_strings[30], "line 30");
}

TEST(WindowStartup, DrawsBlackTextAndOutlineOnWhite) {
  print_user_message("\tM");
  std::vector<uint32_t> pixels(STARTUP_WINDOW_WIDTH * STARTUP_WINDOW_HEIGHT);
  draw_startup_window(pixels.data(), 1);
  auto at = [&](int x, int y) { return pixels[y * STARTUP_WINDOW_WIDTH + x]; };
  for (int x = 0; x < STARTUP_WINDOW_WIDTH; ++x) {
    EXPECT_EQ(at(x, 0), BLACK);
    EXPECT_EQ(at(x, STARTUP_WINDOW_HEIGHT - 1), BLACK);
  }
  for (int y = 0; y < STARTUP_WINDOW_HEIGHT; ++y) {
    EXPECT_EQ(at(0, y), BLACK);
    EXPECT_EQ(at(STARTUP_WINDOW_WIDTH - 1, y), BLACK);
  }
  // The tab moves "M" to the ninth cell; its left column is solid.
  const int x = 2 + 8 * CELL_WIDTH;
  for (int y = 2; y < 2 + CAPITAL_HEIGHT; ++y) EXPECT_EQ(at(x, y), BLACK) << y;
  // Starts at 1 to skip the outline; white up to the "M" shows that the tab itself draws nothing.
  for (int column = 1; column < x; ++column) EXPECT_EQ(at(column, 4), WHITE) << column;
  EXPECT_EQ(at(100, 100), WHITE);

  // The array still holds the outline, so drawing without it has to paint the edges white again,
  // not merely leave the lines out.
  draw_startup_window(pixels.data(), 0);
  EXPECT_EQ(at(0, 0), WHITE);
  EXPECT_EQ(at(STARTUP_WINDOW_WIDTH - 1, STARTUP_WINDOW_HEIGHT - 1), WHITE);
}

TEST(WindowStartup, EveryGlyphIsDistinctAndFitsItsCell) {
  std::set<std::vector<uint8_t>> seen;
  for (int c = 33; c <= 126; ++c) {
    const uint8_t* rows = get_startup_glyph(static_cast<unsigned char>(c));
    std::vector<uint8_t> glyph(rows, rows + GLYPH_HEIGHT);
    int lit = 0;
    for (uint8_t row : glyph) {
      // Only the top five bits may be set, which limits a glyph to five pixels in width.
      EXPECT_EQ(row & ~0xf8, 0) << char(c);
      lit += row != 0;
    }
    EXPECT_GT(lit, 0) << char(c);
    EXPECT_TRUE(seen.insert(glyph).second) << char(c) << " looks like another glyph";
  }
  // Compares pointers: a code without a glyph of its own gets the very rows of the question mark.
  EXPECT_EQ(get_startup_glyph(200), get_startup_glyph('?'));
}

}  // namespace
}  // namespace vrel
