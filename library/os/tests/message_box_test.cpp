// The message box's layout: within the screen whatever the text, centred,
// every character of the text shown in order, and the keys that dismiss it.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "library/os/message_box.h"

namespace vrel {
namespace {

std::string joined_body(const MessageBoxLayout& box) {
  std::string all;
  for (std::size_t i = 1; i < box.lines.size(); ++i) all += box.lines[i];
  return all;
}

// Applied to both sides of a comparison, it makes the blanks lost at line breaks irrelevant while
// the order of the other characters still counts.
std::string without_blanks(std::string text) {
  std::erase(text, ' ');
  return text;
}

TEST(MessageBox, FitsItsTextWithinTheScreenAndIsCentred) {
  const std::string fatal_line =
      "FATAL *** Unable to lock video memory - surface lost "
      "(library/graphics/display.cpp:450) @ 12.34";
  const std::string long_word(300, 'x');
  struct Case {
    const char* what;
    std::string text;
    int screen_width, screen_height;
  };
  const Case cases[] = {
      {"a fatal line on 1024 by 768", fatal_line, 1024, 768},
      {"the longest report", std::string(1000, 'a') + " " + fatal_line, 1024, 768},
      {"a word longer than a line", long_word, 640, 480},
      {"a small screen", fatal_line, 320, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const MessageBoxLayout box = lay_out_message_box(c.text.c_str(), "Fatal Error",
                                                     c.screen_width, c.screen_height);
    EXPECT_EQ(box.lines[0], "Fatal Error");
    EXPECT_GE(box.x, 0);
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.x + box.width, c.screen_width);
    EXPECT_LE(box.y + box.height, c.screen_height);
    // Doubling avoids a division. When an odd number of pixels is left over the box cannot be
    // centred exactly, so a difference of 1 is allowed: a width of 301 on 1024 put at 361 gives
    // 722 + 301 = 1023.
    EXPECT_LE(std::abs(box.x * 2 + box.width - c.screen_width), 1);
    EXPECT_LE(std::abs(box.y * 2 + box.height - c.screen_height), 1);
    // The title is included, so a long title must widen the box just as a line of text does.
    for (const std::string& line : box.lines)
      EXPECT_LE(2 * MESSAGE_BOX_MARGIN + static_cast<int>(line.size()) * MESSAGE_BOX_CELL_WIDTH,
                box.width);
    // The button's position is measured from the top of the box, not from the top of the screen.
    EXPECT_GE(box.button_y, 0);
    EXPECT_LE(box.button_y + MESSAGE_BOX_BUTTON_HEIGHT, box.height);
  }
  // What fits is shown whole and in order, broken only at blanks.
  const MessageBoxLayout box = lay_out_message_box(fatal_line.c_str(), "Fatal Error", 1024, 768);
  // More than the title and one line of text, so the line really was broken and the checks below
  // have a break to look at.
  EXPECT_GT(box.lines.size(), 2u);
  EXPECT_EQ(without_blanks(joined_body(box)), without_blanks(fatal_line));
  for (std::size_t i = 1; i < box.lines.size(); ++i) EXPECT_NE(box.lines[i].back(), ' ');
  // What does not fit ends in "...".
  const MessageBoxLayout tiny = lay_out_message_box(std::string(2000, 'y').c_str(), "", 320, 200);
  EXPECT_EQ(tiny.lines.back().substr(tiny.lines.back().size() - 3), "...");
}

TEST(MessageBox, ReturnEnterAndEscapeDismissIt) {
  for (const int32_t key : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_ESCAPE})
    EXPECT_TRUE(message_box_dismiss_key(key)) << key;
  for (const int32_t key : {SDLK_SPACE, SDLK_a, SDLK_LALT})
    EXPECT_FALSE(message_box_dismiss_key(key)) << key;
}

}  // namespace
}  // namespace vrel
