/*
 * Checks the text layout arithmetic: printing a string or a character must move the text position
 * by the same widths that the width queries report. Recording or stub font routines are used where
 * the arguments or the position matter, and a small screen where the pixels do. The tests share
 * the global font, position and colour, so each sets the font and the x position before it prints.
 */
#include <gtest/gtest.h>

#include <vector>

#include "library/graphics/fonts.h"
#include "library/graphics/tests/block_test_support.h"
#include "library/graphics/text.h"

namespace vrel {
namespace {

using test_support::SENTINEL;
using test_support::SentinelScreen;

struct Call {
  int32_t character, x, y, colour;
};
std::vector<Call> calls;
void record(int32_t character, int32_t x, int32_t y, int32_t colour) {
  calls.push_back({character, x, y, colour});
}

TEST(TextLayout, BuiltInFontsAdvanceByCellWidthPlusOne) {
  // These start values hold only while nothing earlier in the process has set a font or a colour.
  EXPECT_EQ(current_font.routine, standard_3x5.routine);  // the font at start
  EXPECT_EQ(text_colour, 15);
  struct Case {
    const Font* font;
    int32_t advance, height;
  };
  for (const Case c : {Case{&standard_3x5, 8, 6}, Case{&standard_5x9, 12, 10}}) {
    SentinelScreen screen(40, 12);
    set_text_font(c.font);
    text_x_position = 3;
    text_y_position = 1;
    print_text_string("Hi");
    EXPECT_EQ(text_x_position, 3 + c.advance);
    EXPECT_EQ(get_text_string_width("Hi"), c.advance);
    EXPECT_EQ(get_text_string_width(""), 0);
    EXPECT_EQ(get_text_character_height(), c.height);
    print_text_character('!');
    // Three equal advances from x = 3: for the 3 by 5 font 8 * 3 / 2 is 12, three cells of 4, so x
    // ends at 15.
    EXPECT_EQ(text_x_position, 3 + c.advance * 3 / 2);
  }
}

TEST(TextLayout, ProportionalFontsUseTheWidthTableAndCopyTheRecord) {
  uint8_t widths[256];
  for (int i = 0; i < 256; ++i) widths[i] = static_cast<uint8_t>(i % 7);
  // The loop gave the blank 32 % 7 = 4; 0 is the smallest width a table can hold.
  widths[' '] = 0;
  Font font{record, 11, 15, FONT_PROPORTIONAL | 0x100, widths};
  set_text_font(&font);
  EXPECT_EQ(current_font.flags, FONT_PROPORTIONAL);  // other bits are not kept
  font.cell_height = 99;
  font.routine = nullptr;
  EXPECT_EQ(get_text_character_height(), 16);

  calls.clear();
  text_x_position = 10;
  text_y_position = 4;
  text_colour = 33;
  print_text_string("  \xC8");
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].x, 10);
  EXPECT_EQ(calls[1].x, 11);  // a blank of width 0 still advances 1
  EXPECT_EQ(calls[2].x, 12);
  EXPECT_EQ(calls[2].character, 200);  // characters are unsigned bytes
  EXPECT_EQ(calls[2].y, 4);
  EXPECT_EQ(calls[2].colour, 33);
  // 200 % 7 is 4, so the advance is 5 and x ends at 17.
  EXPECT_EQ(text_x_position, 12 + 200 % 7 + 1);
  EXPECT_EQ(get_text_string_width("  \xC8"), 1 + 1 + 200 % 7 + 1);
  // The argument is -56, which masks with 255 to 200 again.
  EXPECT_EQ(get_text_character_width(0xC8 - 256), 200 % 7 + 1);
}

void own_colours(int32_t character, int32_t x, int32_t y, int32_t colour) {
  record(character, x, y, colour);
  // The fixed 40 makes the pixels independent of the colour passed in.
  print_5x9_character(character, x, y, 40);
}

TEST(TextLayout, FontsWithTheirOwnColoursIgnoreTheTextColour) {
  const Font font{own_colours, 5, 9, FONT_OWN_COLOURS, nullptr};
  set_text_font(&font);
  std::vector<uint8_t> first;
  for (const int32_t colour : {1, 250}) {
    SentinelScreen screen(30, 12);
    calls.clear();
    text_colour = colour;
    text_x_position = 2;
    text_y_position = 1;
    print_text_string("ok");
    print_text_character('!');
    for (const Call& c : calls) EXPECT_EQ(c.colour, 0);
    if (first.empty())
      first = screen.memory();
    else
      EXPECT_EQ(screen.memory(), first);
  }
  // Two untouched screens would also compare equal, so this makes sure that something was drawn.
  EXPECT_NE(first, std::vector<uint8_t>(first.size(), SENTINEL));
}

// A routine may move the text position; the advance adds to where it left it.
void skip_two(int32_t, int32_t, int32_t, int32_t) { text_x_position += 2; }

TEST(TextLayout, TheAdvanceStartsFromWhereTheRoutineLeftThePosition) {
  const Font font{skip_two, 4, 6, 0, nullptr};
  set_text_font(&font);
  text_x_position = 0;
  print_text_string("abc");
  EXPECT_EQ(text_x_position, 3 * (2 + 5));
}

}  // namespace
}  // namespace vrel
