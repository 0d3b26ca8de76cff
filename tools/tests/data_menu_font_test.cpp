// Malformed glyph art is refused as a whole, never read past its rows.
#include <gtest/gtest.h>

#include <vector>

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

}  // namespace
}  // namespace vrel::data_builder
