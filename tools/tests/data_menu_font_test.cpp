// Malformed glyph art is refused as a whole, never read past its rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/graphics/fonts.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::data_builder {
namespace {

// 15 rows of the same text.
GlyphGroup group_of(const char* codes, const char* row) {
  GlyphGroup group{codes, {}};
  for (const char*& r : group.rows) r = row;
  return group;
}

TEST(MenuFontArt, RowsMustHoldOneWellFormedGlyphPerCode) {
  struct Case {
    const char* what;
    const char* codes;
    const char* row;
    bool drawn;
  };
  const Case cases[] = {
      {"one glyph per code", "ab", "#.|.#", true},
      {"fewer glyphs than codes", "abc", "#.|.#", false},
      {"an empty row for two codes", "ab", "", false},
      {"more glyphs than codes", "a", "#.|.#", false},
      {"a stray character", "ab", "#x|.#", false},
      {"a glyph wider than its cell", "a", "################", false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> sheet(GLYPH_SHEET_WIDTH * GLYPH_SHEET_HEIGHT, 0);
    EXPECT_EQ(draw_glyph_group(group_of(c.codes, c.row), sheet), c.drawn) << c.what;
  }
}

// The screens' layouts are fixed: the tightest labels must fit the room
// their screens leave them, as the game cuts the sheet, and every glyph's
// ink must lie in the rows that message lines 11 pixels apart show.
TEST(MenuFontArt, TheTightestLabelsFitTheirScreensAndLinesStandElevenApart) {
  std::vector<uint8_t> sheet;
  ASSERT_TRUE(draw_menu_glyph_sheet(sheet));
  std::vector<uint8_t> cells(GLYPH_CELLS_BYTES), widths(256);
  read_glyph_sheet(sheet.data(), cells.data(), widths.data());
  const auto advance = [&](const std::string& s) {
    int32_t w = 0;
    for (const char c : s) w += widths[static_cast<uint8_t>(c)] + 1;
    return w;
  };
  struct Case {
    const char* text;
    // From a label's x to the next control; for a button its width less 1:
    // the inside between the frames and the blank column each glyph starts with.
    int32_t room;
  } const cases[] = {
      {"In-flight sound", 84},   // preferences: a title at 8, Off at 92
      {"Collective", 54},        // control devices: at 73, the device button at 127
      {"Tail Rotor", 54},
      {"Connection", 67},        // two-player: titles at 3, buttons at 70
      {"Modem Type", 67},
      {"Start Time", 67},
      {"Overcast", 51},          // the weather buttons are 52 wide
      {"Light Fog", 51},
      {"Thick Fog", 51},
      {"Automatic Answer", 107}, // 108 wide
      {"Hangup Modem", 107},
      {"Restore", 38},           // the map's tool box, 39 wide
  };
  for (const Case& c : cases) EXPECT_LE(advance(c.text), c.room) << c.text;
  // A line's object is 13 rows high and reaches 2 rows into the next.
  for (int32_t code = 32; code < 127; ++code) {
    const uint8_t* cell = cells.data() + code * GLYPH_CELL_SIZE * GLYPH_CELL_SIZE;
    for (const int32_t row : {0, 1, 13, 14, 15})
      for (int32_t k = 0; k < GLYPH_CELL_SIZE; ++k)
        EXPECT_EQ(cell[row * GLYPH_CELL_SIZE + k], 0) << "'" << static_cast<char>(code) << "' row " << row;
  }
}

}  // namespace
}  // namespace vrel::data_builder
