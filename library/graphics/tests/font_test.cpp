/*
 * Checks two small cell fonts and the reading and drawing of glyph sheets. The cell font tests
 * examine the tables bit by bit, then compare clipped drawing with a whole glyph drawn earlier.
 * The sheet tests put ink into a sheet, let read_glyph_sheet turn it into cells and widths, and
 * draw from those cells. The drawing calls name no screen, so each SentinelScreen has to be built
 * before the drawing it is to receive.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "library/graphics/fonts.h"
#include "library/graphics/tests/block_test_support.h"

namespace vrel {
namespace {

using test_support::SENTINEL;
using test_support::SentinelScreen;

// Glyphs lie one after another, one byte a row, so code c starts at c * rows.
template <std::size_t N>
std::string glyph_bytes(const std::array<uint8_t, N>& table, int rows, int c) {
  return std::string(table.begin() + c * rows, table.begin() + (c + 1) * rows);
}

TEST(FontCells, TablesHoldDistinctPrintableGlyphsInTheirColumns) {
  struct Table {
    const uint8_t* cells;
    int rows;
    uint8_t unused_bits;
  };
  // The masks cover the bits right of the glyph: a 3-wide row uses the top three bits of its byte,
  // a 5-wide row the top five.
  const Table tables[] = {{character_cells_3x5.data(), 5, 0x1F},
                          {character_cells_5x9.data(), 9, 0x07}};
  for (const Table& t : tables) {
    std::set<std::string> seen;
    for (int c = 0; c < CELL_FONT_CHARACTERS; ++c) {
      std::string glyph(t.cells + c * t.rows, t.cells + (c + 1) * t.rows);
      bool empty = true;
      for (char row : glyph) {
        EXPECT_EQ(static_cast<uint8_t>(row) & t.unused_bits, 0) << "code " << c;
        if (row != 0) empty = false;
      }
      EXPECT_EQ(empty, c <= 32) << "code " << c << " of the " << t.rows << "-row font";
      // Codes up to 32 are all blank and would count as repeats of each other.
      if (c > 32) {
        EXPECT_TRUE(seen.insert(glyph).second) << "code " << c << " repeats a glyph";
      }
    }
  }
  // The top three bits of the rows read 111, 101, 111, 101, 101.
  EXPECT_EQ(glyph_bytes(character_cells_3x5, 5, 'A'), std::string("\xE0\xA0\xE0\xA0\xA0"));
  EXPECT_EQ(glyph_bytes(character_cells_3x5, 5, 127), std::string(5, '\xE0'));
  // Descenders reach below the baseline row 6; capitals do not.
  for (int c : {'g', 'j', 'p', 'q', 'y'}) EXPECT_NE(character_cells_5x9[c * 9 + 7], 0) << char(c);
  for (int c = 'A'; c <= 'Z'; ++c) EXPECT_EQ(character_cells_5x9[c * 9 + 7], 0) << char(c);
}

TEST(FontCells, ClippedGlyphsDrawTheVisiblePartOfTheWholeOne) {
  // The whole glyph drawn at (10, 10) is the reference for every position
  // across the extent's edges.
  using Printer = void (*)(int32_t, int32_t, int32_t, int32_t);
  struct Font {
    Printer print;
    int32_t width, height;
  };
  for (const Font f : {Font{print_3x5_character, 3, 5}, Font{print_5x9_character, 5, 9}}) {
    for (const int32_t character : {int32_t{'@'}, int32_t{'W'}, int32_t{'g'}, int32_t{127}}) {
      SentinelScreen whole(32, 32);
      f.print(character, 10, 10, 7);
      // From one full glyph above and left of the extent to one below and right, so both ends of
      // each range show nothing: 11 by 7 positions for the 3x5 font, 19 by 11 for the 5x9.
      for (int32_t dy = -f.height; dy <= f.height; ++dy) {
        for (int32_t dx = -f.width; dx <= f.width; ++dx) {
          SentinelScreen screen(32, 32);
          // Set after the screen is built, because a new screen starts with its own full extent.
          // Both ends are inclusive: 10 to 12 for a width of 3.
          set_screen_extent(10, 10, 10 + f.width - 1, 10 + f.height - 1);
          f.print(character, 10 + dx, 10 + dy, 7);
          for (int32_t y = 0; y < 32; ++y) {
            for (int32_t x = 0; x < 32; ++x) {
              const bool inside = x >= 10 && x < 10 + f.width && y >= 10 && y < 10 + f.height;
              // Maps a pixel back to the unmoved glyph: with dx = -1, column 10 must show what the
              // whole glyph has in column 11.
              const int32_t sx = x - dx, sy = y - dy;
              uint8_t expected = SENTINEL;
              if (inside && sx >= 0 && sy >= 0 && sx < 32 && sy < 32) expected = whole.at(sx, sy);
              ASSERT_EQ(screen.at(x, y), expected)
                  << "char " << character << " moved " << dx << "," << dy;
            }
          }
        }
      }
    }
  }
}

TEST(FontCells, A5x9GlyphAtTheRightEdgeDrawsItsFirstTwoColumns) {
  SentinelScreen whole(16, 12);
  print_5x9_character('M', 0, 0, 3);
  SentinelScreen screen(16, 12);
  // The right edge is column 15, so the glyph starts at 14 and its last three columns fall
  // outside.
  print_5x9_character('M', screen_x_max - 1, 0, 3);
  for (int32_t y = 0; y < 9; ++y) {
    EXPECT_EQ(screen.at(14, y), whole.at(0, y));
    EXPECT_EQ(screen.at(15, y), whole.at(1, y));
  }
  // Codes above 127 have no glyph.
  SentinelScreen blank(16, 12);
  print_5x9_character(200, 2, 2, 3);
  print_3x5_character(128, 2, 2, 3);
  for (uint8_t b : blank.memory()) ASSERT_EQ(b, SENTINEL);
}

// A sheet with ink (colour 2 and above) only where the test puts it; colour
// 1 draws the cell grid, as glyph sheets do.
std::vector<uint8_t> make_sheet() {
  std::vector<uint8_t> sheet(GLYPH_SHEET_WIDTH * GLYPH_SHEET_HEIGHT, 0);
  for (int32_t y = 0; y < GLYPH_SHEET_HEIGHT; ++y)
    for (int32_t x = 16; x < GLYPH_SHEET_WIDTH; x += GLYPH_CELL_PITCH)
      sheet[y * GLYPH_SHEET_WIDTH + x] = 1;
  return sheet;
}

// x and y count from the cell's corner and must stay within 0 to 15; 16 would land on the grid
// line.
void ink(std::vector<uint8_t>& sheet, int c, int x, int y, uint8_t colour = 2) {
  sheet[(glyph_cell_y(c) + y) * GLYPH_SHEET_WIDTH + glyph_cell_x(c) + x] = colour;
}

TEST(FontGlyphSheet, CellsWidthsAndFigures) {
  std::vector<uint8_t> sheet = make_sheet();
  ink(sheet, 'A', 1, 2);
  ink(sheet, 'A', 7, 11);
  ink(sheet, 255, 15, 15);
  ink(sheet, 1, 3, 0, 5);
  ink(sheet, '1', 4, 3);
  ink(sheet, '7', 8, 3);
  // Filled with a nonzero byte so that a cell byte left unwritten would upset the count of inked
  // pixels at the end.
  std::vector<uint8_t> cells(GLYPH_CELLS_BYTES, 0xCC);
  uint8_t widths[256];
  read_glyph_sheet(sheet.data(), cells.data(), widths);

  EXPECT_EQ(glyph_cell_x(33), 17);
  EXPECT_EQ(glyph_cell_y(33), 17);
  EXPECT_EQ(glyph_cell_x(31), 31 * 17);
  // The width is the column of the rightmost ink, counted from 0: ink in columns 1 and 7 gives 7.
  EXPECT_EQ(widths['A'], 7);
  EXPECT_EQ(widths[255], 15);
  EXPECT_EQ(widths[1], 3);
  EXPECT_EQ(widths[' '], GLYPH_EMPTY_WIDTH);
  // Digits share the width of the widest, here the 8 of '7', even those without ink.
  for (int c = '0'; c <= '9'; ++c) EXPECT_EQ(widths[c], 8) << char(c);
  const uint8_t* a = cells.data() + 'A' * 256;
  EXPECT_EQ(a[2 * 16 + 1], 1);
  EXPECT_EQ(a[11 * 16 + 7], 1);
  EXPECT_EQ(a[0], 0);
  EXPECT_EQ(cells[1 * 256 + 3], 4);  // ink above 2 keeps its step
  int inked = 0;
  for (uint8_t b : cells) inked += b != 0;
  // One for each call of ink above; the grid lines in colour 1 add nothing.
  EXPECT_EQ(inked, 6);
}

TEST(FontGlyphSheet, GlyphCellsDrawInkInTheColourOnly) {
  std::vector<uint8_t> sheet = make_sheet();
  ink(sheet, 'x', 0, 0);
  ink(sheet, 'x', 15, 15, 7);
  std::vector<uint8_t> cells(GLYPH_CELLS_BYTES);
  uint8_t widths[256];
  read_glyph_sheet(sheet.data(), cells.data(), widths);
  SentinelScreen screen(20, 20);
  set_screen_extent(0, 0, 17, 17);
  draw_glyph_cell(cells.data(), 'x', 2, 2, 200);
  // A cell without ink must leave the screen alone; a pixel of 100 would raise the count below.
  draw_glyph_cell(cells.data(), 'y', 2, 2, 100);
  EXPECT_EQ(screen.at(2, 2), 200);
  EXPECT_EQ(screen.at(17, 17), 200);
  int changed = 0;
  for (uint8_t b : screen.memory()) changed += b != SENTINEL;
  EXPECT_EQ(changed, 2);
  // Clipped by the extent.
  draw_glyph_cell(cells.data(), 'x', 3, 3, 201);
  EXPECT_EQ(screen.at(3, 3), 201);
  // The far corner of the glyph lands here, 3 + 15, inside the screen but one past the extent.
  EXPECT_EQ(screen.at(18, 18), SENTINEL);
}

}  // namespace
}  // namespace vrel
