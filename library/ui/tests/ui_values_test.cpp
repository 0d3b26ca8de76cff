// Numbers, scroll bars, text and pictures, with the numbers they promise.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/graphics/palette.h"
#include "library/graphics/picture.h"
#include "library/os/timer.h"
#include "library/system/clock.h"
#include "library/ui/tests/ui_test_support.h"
#include "library/ui/ui_text_content.h"
#include "library/ui/ui_widgets.h"

namespace vrel {
namespace {

using ui_test::make_root;
using ui_test::record_event;
using ui_test::seen;

// Drives number, scroll bar, text and picture objects and compares exact values, rows, pixels and
// palette entries. Input goes through route_event() as a pointer move followed by a press, and a
// separate call releases the button, so a test can hold it down in between. Tests that look at
// pixels or loaded pictures redraw first, because drawing is what reads a picture file. Timed
// behaviour runs on the virtual timer, which moves only when the test advances it.
void click(int32_t button, int32_t x, int32_t y) {
  InputEvent move{EVENT_POINTER_MOVE, button, x, y, 0};
  route_event(&move);
  InputEvent down{EVENT_MOUSE_BUTTON, button, x, y, 0};
  route_event(&down);
}
// A release is a button event with button state 0. No move is sent before it, so the point of
// release travels in the event itself.
void release_at(int32_t x, int32_t y) {
  InputEvent up{EVENT_MOUSE_BUTTON, 0, x, y, 0};
  route_event(&up);
}

// Returns the z of each matching event in order of arrival; z carries the settled number for a
// number object and the paging direction for a scroll bar.
std::vector<int32_t> events_of(int32_t type) {
  std::vector<int32_t> z;
  for (const ui_test::SeenEvent& e : seen) {
    if (e.type == type) z.push_back(e.z);
  }
  return z;
}

// Three digits edit one integer: with 347 the hundreds show 3, the tens 4 and the ones 7. Members
// are initialised in declaration order, so the row must stay above the digits that are created
// inside it. The digits keep the address of value, so a copy of this struct would still edit the
// original's integer.
struct Digits {
  int32_t value = 347;
  UiObject* screen = create_object(UI_AREA, make_root(), "Screen", TAG_PARENT_AREA, 0);
  UiObject* row = create_object(UI_AREA, screen, "Row", TAG_POSITION, 100, 100, 199, 159, 0);
  UiObject* hundreds = digit(100, 0);
  UiObject* tens = digit(10, 12);
  UiObject* ones = digit(1, 24);
  // Positions count from the row's corner at (100, 100), so the ones digit starts at x 124 and y
  // 120 on the display.
  UiObject* digit(int32_t units, int32_t x) {
    return create_object(UI_NUMBER, row, "Digit", TAG_POSITION, x, 20, x + 10, 34, TAG_UNITS,
                         units, TAG_VALUE, &value, TAG_MAX_VALUE, 999, TAG_MIN_VALUE, 0,
                         TAG_NOTIFY, record_event, 0);
  }
};

// Opens the digit's menu with the right button and releases over `value`.
void choose_from_menu(UiObject* screen, UiObject* digit, int32_t value) {
  click(2, digit->x1 + 2, digit->y1 + 2);
  UiObject* menu = nullptr;
  // The menu is attached to the screen and not to the digit, so it is looked for among the
  // screen's children.
  for (UiObject* c = screen->first_child; c; c = c->next_sibling) {
    if (c->kind == UI_MENU) menu = c;
  }
  // A failed ASSERT leaves only this helper, and the calling test carries on. GoogleTest also
  // requires a function that uses it to return void.
  ASSERT_NE(menu, nullptr);
  // Entries are found by the digit they stand for, so the helper does not depend on their order in
  // the menu.
  UiObject* item = menu->first_child;
  while (item && item->item != value) item = item->next_sibling;
  ASSERT_NE(item, nullptr);
  // Button 2 is still held during this move; the choice is made by the release that follows over
  // the same entry.
  InputEvent over{EVENT_POINTER_MOVE, 2, item->x1 + 2, item->y1 + 2, 0};
  route_event(&over);
  release_at(item->x1 + 2, item->y1 + 2);
}

TEST(UiNumbers, EachPlaceValueShowsItsDigitAndTheMenuReplacesIt) {
  Digits d;
  ui_test::redraw_everything();
  // Choosing 9 from the tens digit's menu.
  choose_from_menu(d.screen, d.tens, 9);
  EXPECT_EQ(d.value, 397);
  EXPECT_EQ(events_of(EVENT_NUMBER_SETTLED), (std::vector<int32_t>{397}));
  d.value = 347;
  // Putting 9 in the tens place gives 397 again, which the new limit cuts to 350.
  set_attr(d.tens, TAG_MAX_VALUE, 350, 0);
  choose_from_menu(d.screen, d.tens, 9);
  EXPECT_EQ(d.value, 350) << "clamped to the maximum";
}

// The digit shown is that of the integer's size; below zero the other
// digits must stay as they are too.
TEST(UiNumbers, TheMenuReplacesADigitOfANegativeIntegerAlone) {
  Digits d;
  // The minimum is 0 from the fixture and must be lowered first, or the clamp would get in the way
  // of the negative value.
  set_attr(d.tens, TAG_MIN_VALUE, -999, 0);
  d.value = -347;
  choose_from_menu(d.screen, d.tens, 9);
  // The digit is replaced in the size and the sign kept: 347 becomes 397. Adding (9 - 4) * 10 to
  // -347 would give -297 instead.
  EXPECT_EQ(d.value, -397);
}

TEST(UiNumbers, HoldingTheUpperZoneStepsAfterHalfASecondThenEvery20Steps) {
  set_timer_virtual(true);
  Digits d;
  // The first click only pushes the digit out, which raises it by 9 rows from 120 to 111. Stepping
  // needs a second press, made below at coordinates read afresh from the moved object.
  click(1, d.ones->x1 + 2, d.ones->y1 + 5);
  release_at(d.ones->x1 + 2, d.ones->y1 + 5);
  ASSERT_EQ(d.ones->on, 1) << "pushed out";
  EXPECT_EQ(d.ones->y1, 100 + 20 - 9);
  EXPECT_EQ(d.tens->on, 0);
  seen.clear();
  click(1, d.ones->x1 + 2, d.ones->y1 + 3);
  EXPECT_EQ(d.value, 348) << "the press itself steps once";
  std::vector<int32_t> steps_at;
  const int32_t start = clock();
  for (int i = 0; i < 80; ++i) {
    // One tick is two clock steps, so the 80 rounds cover 160 steps, just enough for the repeat
    // due at 160.
    advance_virtual_ticks(1);  // two clock steps
    const int32_t before = d.value;
    InputEvent tick{EVENT_TIMER_TICK, 0, 0, 0, 0};
    route_event(&tick);
    if (d.value != before) steps_at.push_back(clock() - start);
  }
  EXPECT_EQ(steps_at, (std::vector<int32_t>{100, 120, 140, 160}));
  release_at(d.ones->x1 + 2, d.ones->y1 + 3);
  // The press gives 348 and the four repeats add 4, making 352. The number is reported as settled
  // once, on release, and not at each step.
  EXPECT_EQ(events_of(EVENT_NUMBER_SETTLED), (std::vector<int32_t>{352}));
  EXPECT_EQ(d.ones->on, 1) << "released over a zone: stays pushed";
  click(1, d.tens->x1 + 2, d.tens->y1 + 5);
  EXPECT_EQ(d.ones->on, 0) << "pushing another digit pops this one";
  EXPECT_EQ(d.ones->y1, 120);
}

// One slider case: range, position and size, then the bar's own rows, then the slider's expected
// first and last row. Two rows are kept free at either end, so a bar from 0 to 104 has a track
// from 2 to 102.
struct BarCase {
  int32_t min, max, position, size, y1, y2;
  int32_t top, bottom;
};

TEST(UiScrollBars, SliderGeometry) {
  make_root();
  const std::vector<BarCase> cases = {
      {0, 99, 0, 10, 0, 104, 2, 14},      // 10 x 100 / 100 = 10, raised to 12
      {0, 99, 50, 50, 0, 104, 52, 102},   // 50 x 100 / 100
      {0, 99, 99, 10, 0, 104, 90, 102},   // the bottom held at y2 - 2, 12 rows kept
      {5, 5, 5, 1, 10, 60, 12, 58},       // a range of one
      {7, 3, 7, 1, 10, 60, 12, 58},       // an empty range reads as one unit
      {0, 9, 3, 2, 0, 3, 2, 2},           // a bar under 4 pixels
  };
  for (const BarCase& c : cases) {
    UiObject* bar = create_object(UI_VERTICAL_SCROLL_BAR, root_object, "V", TAG_POSITION, 0, c.y1,
                                  15, c.y2, 0);
    // The fields are written directly so that a reversed range such as 7 to 3 reaches
    // get_slider_span() just as it stands.
    bar->scroll = {c.min, c.max, c.position, c.size};
    const SliderSpan s = get_slider_span(bar, bar->y1, bar->y2);
    EXPECT_EQ(s.start, c.top) << c.min << ".." << c.max << " at " << c.position;
    EXPECT_EQ(s.end, c.bottom) << c.min << ".." << c.max << " at " << c.position;
    destroy_object(bar);
  }
}

TEST(UiScrollBars, PagingStopsAtTheEndsAndDraggingReportsPositions) {
  UiObject* root = make_root();
  UiObject* bar = create_object(UI_VERTICAL_SCROLL_BAR, root, "V", TAG_POSITION, 600, 0, 615, 104,
                                TAG_RANGE, 0, 99, TAG_SLIDER, 85, 10, TAG_NOTIFY, record_event, 0);
  // At position 85 the slider covers rows 87 to 99, so row 100 is below it and the click pages by
  // the slider's size, from 85 to 95.
  click(1, 605, 100);
  release_at(605, 100);
  EXPECT_EQ(get_object_slider_position(bar), 95);
  // At 95 the slider is held against the end and covers rows 90 to 102, so row 103 is what remains
  // below it. The page to 105 is cut to 99.
  click(1, 605, 103);
  release_at(605, 103);
  EXPECT_EQ(get_object_slider_position(bar), 99);
  EXPECT_EQ(events_of(EVENT_ACTION), (std::vector<int32_t>{1, 1})) << "still an action at the end";
  click(1, 605, 5);
  release_at(605, 5);
  EXPECT_EQ(get_object_slider_position(bar), 89);
  EXPECT_EQ(events_of(EVENT_ACTION).back(), -1);

  seen.clear();
  // Paging has moved the slider, so its span is worked out anew; a press outside it would page
  // instead of starting a drag.
  const SliderSpan s = get_slider_span(bar, bar->y1, bar->y2);
  click(1, 605, s.start + 1);
  EXPECT_EQ(bar->on, 1);
  EXPECT_EQ(captured_object, bar);
  // While dragged the pointer reports positions in the bar's own units.
  InputEvent move{EVENT_POINTER_MOVE, 1, 0, 42, 0};
  route_event(&move);
  EXPECT_EQ(get_object_slider_position(bar), 42);
  release_at(0, 42);
  EXPECT_EQ(bar->on, 0);
  EXPECT_EQ(captured_object, nullptr);
  // A drag event carries the position in x, though the pointer events here hold 42 in y. Only the
  // move and the release come in at 42, which accounts for the two.
  int32_t dragged = 0;
  for (const ui_test::SeenEvent& e : seen) dragged += e.type == EVENT_SLIDER_DRAGGED && e.x == 42;
  EXPECT_EQ(dragged, 2);
}

TEST(UiText, LinesWrapAfterBlanksAndTheTableFollowsTheText) {
  UiObject* root = make_root();
  // The object is 26 pixels wide and a character takes 6, so four fit in 24 pixels and a fifth
  // does not.
  UiObject* t = create_object(UI_TEXT, root, "T", TAG_POSITION, 0, 0, 25, 40, TAG_FONT,
                              &standard_5x9, TAG_TEXT, "abc\ndef", 0);
  reline_text(t);
  EXPECT_EQ(t->text.line_count, 2);
  set_attr(t, TAG_TEXT, "abc def", TAG_TEXT_JUSTIFY, 1, 0);
  reline_text(t);
  ASSERT_EQ(t->text.line_count, 2);
  EXPECT_EQ(t->text.line_table[1], 4) << "the first line is \"abc \", 24 pixels";
  set_attr(t, TAG_TEXT, "abcdefghij", 0);
  reline_text(t);
  // Four characters to a line split the word into "abcd", "efgh" and "ij", and the second line
  // starts at offset 4.
  EXPECT_EQ(t->text.line_count, 3) << "a word wider than the object breaks at the edge";
  EXPECT_EQ(t->text.line_table[1], 4);

  // The queue has to be empty first, or the check below could not tell an old rectangle from a new
  // one.
  ui_test::redraw_everything();
  set_object_text(t, "abcdefghij");
  EXPECT_TRUE(ui_test::queued_areas().empty()) << "the same text again repaints nothing";
  UiObject* bar = create_object(UI_VERTICAL_SCROLL_BAR, root, "V", 0);
  set_attr(t, TAG_SCROLL, bar, 0);
  // Three lines are numbered 0 to 2, so the range ends at 2.
  EXPECT_EQ(get_object_range_max(bar), 2);
  EXPECT_EQ(bar->scroll.slider_size, 4);
}

TEST(UiText, ShadowsSelectionBarsAndIndexedSections) {
  UiObject* root = make_root();
  create_object(UI_TEXT, root, "T", TAG_POSITION, 10, 10, 100, 60, TAG_FONT, &standard_5x9,
                TAG_TEXT, "I\nII", TAG_TEXT_SHADOWED, 1, TAG_SELECTABLE, 1,
                TAG_TEXT_SELECTED_LINE, 1, 0);
  ui_test::redraw_everything();
  // The "I" glyph's column in colour 251 and its shadow one pixel right and down.
  int32_t white = 0, shadow = 0, bar = 0;
  for (int32_t y = 10; y < 20; ++y)
    for (int32_t x = 10; x < 17; ++x) {
      white += ui_test::menu_pixel(x, y) == 251;
      // A black pixel counts as shadow only when the one up and to the left of it is white, so
      // other black pixels are not taken for it.
      shadow += ui_test::menu_pixel(x, y) == 0 && ui_test::menu_pixel(x - 1, y - 1) == 251;
    }
  for (int32_t x = 10; x <= 100; ++x) bar += ui_test::menu_pixel(x, 25) == 248;
  EXPECT_GT(white, 3);
  EXPECT_GT(shadow, 3);
  EXPECT_GT(bar, 70) << "line 1 carries the selection bar";

  // #MAP10 comes first so that a match on the start of a heading would pick the wrong section.
  // "Desert" after the key must neither hinder the match nor end up in the section's text.
  const std::string file = "#MAP10\nten\n#MAP1 Desert\none\nstill one\n#MAP2\ntwo\n";
  std::string section;
  ASSERT_TRUE(find_indexed_section(file, "#MAP1", &section));
  EXPECT_EQ(section, "one\nstill one\n") << "the whole key, not the start of #MAP10";
  ASSERT_TRUE(find_indexed_section(file, "#MAP2", &section));
  EXPECT_EQ(section, "two\n");
  EXPECT_FALSE(find_indexed_section(file, "#MAP", &section));
}

std::vector<uint8_t> picture_file(int32_t width, int32_t height, int32_t cmap_colours) {
  std::vector<uint8_t> pixels(static_cast<std::size_t>(width * height));
  // Every third pixel, counted across rows, is 0 and the others are 70, so the value at any place
  // follows from its index.
  for (int32_t i = 0; i < width * height; ++i) pixels[i] = static_cast<uint8_t>(i % 3 == 0 ? 0 : 70);
  std::vector<uint8_t> palette(768);
  // Each colour n has all three components equal to n, so a test can tell from a stored byte which
  // entry it came from.
  for (int i = 0; i < 768; ++i) palette[i] = static_cast<uint8_t>(i / 3);
  std::vector<uint8_t> file =
      encode_picture({pixels.data(), width, height, width, palette.data(), 1, 0});
  if (cmap_colours < 256) {
    // Cut the CMAP down, keeping the FORM's lengths right.
    const std::size_t cmap = 40;  // after "FORM", its length, "PBM " and the BMHD chunk
    // The data starts 8 bytes into the chunk, after its name and length. For 100 colours, 300
    // bytes stay and 468 go. IFF pads chunks of odd length and nothing is padded here, so the
    // number of colours must be even.
    file.erase(file.begin() + cmap + 8 + cmap_colours * 3, file.begin() + cmap + 8 + 768);
    // IFF lengths are big-endian: 300 is stored as 00 00 01 2C.
    auto put32 = [&](std::size_t at, uint32_t v) {
      for (int b = 0; b < 4; ++b) file[at + b] = static_cast<uint8_t>(v >> (24 - 8 * b));
    };
    put32(cmap + 4, static_cast<uint32_t>(cmap_colours * 3));
    // The FORM length leaves out the 8 bytes of its own name and length.
    put32(4, static_cast<uint32_t>(file.size() - 8));
  }
  return file;
}

TEST(UiPictures, PartPalettesSpareTheToolkitColoursAndAShortCmapIsNotOverRead) {
  test_support::TemporaryTree tree;
  UiObject* root = make_root();
  test_support::write_bytes(tree.in_cwd("whole.lbm"), picture_file(20, 10, 256));
  test_support::write_bytes(tree.in_cwd("short.lbm"), picture_file(20, 10, 100));
  struct Case {
    const char* file;
    int32_t part;
    int32_t first, last;  // colours the picture sets
  };
  // The bounds are inclusive; -1 to -1 matches no colour, so part 4 must leave the palette
  // untouched. Colours 246 to 255 are not set in any case, and the short file stops at 99, the
  // last of its 100 entries.
  const Case cases[] = {{"whole.lbm", 0, 0, 245}, {"whole.lbm", 3, 64, 245},
                        {"whole.lbm", 1, 168, 245}, {"whole.lbm", 4, -1, -1},
                        {"short.lbm", 3, 64, 99}};
  for (const Case& c : cases) {
    // Fills the table with a marker, so an entry the picture does not set still reads 0xEE.
    std::memset(original_rgb_values, 0xEE, sizeof original_rgb_values);
    UiObject* p = create_object(UI_PICTURE, root, "P", TAG_POSITION, 0, 0, 19, 9,
                                TAG_PART_PALETTE, c.part, TAG_PICTURE_FILE, c.file, 0);
    ui_test::redraw_everything();
    for (int32_t colour = 0; colour < 256; ++colour) {
      const bool set = colour >= c.first && colour <= c.last;
      EXPECT_EQ(original_rgb_values[colour * 3], set ? colour : 0xEE)
          << c.file << " part " << c.part << " colour " << colour;
    }
    EXPECT_EQ(ui_test::menu_pixel(1, 0), 70);
    // Takes the picture away so that the next case is drawn and checked alone.
    destroy_object(p);
  }
}

TEST(UiPictures, StencilMarksHolesWhiteAndAMissingPictureDrawsBlack) {
  test_support::TemporaryTree tree;
  UiObject* root = make_root();
  test_support::write_bytes(tree.in_cwd("text.lbm"), picture_file(20, 10, 256));
  create_object(UI_PICTURE, root, "Stencil", TAG_POSITION, 0, 0, 19, 9, TAG_PICTURE_TEXT, 1,
                TAG_PICTURE_START_LINE, 2, TAG_PART_PALETTE, 4, TAG_PICTURE_FILE, "text.lbm", 0);
  UiObject* missing = create_object(UI_PICTURE, root, "Missing", TAG_POSITION, 30, 0, 49, 9,
                                    TAG_PICTURE_FILE, "nowhere.lbm", 0);
  ui_test::redraw_everything();
  // Row 0 shows the picture's row 2: pixel 40 is a hole (40 % 3 != 0 is ink).
  EXPECT_EQ(ui_test::menu_pixel(2, 0), 251);
  // Pixel (0, 0) shows index 40, which is 70 in the file, so the stencil leaves the root's colour
  // there. Index 42, two to the right, is 0 and is the hole painted 251.
  EXPECT_EQ(ui_test::menu_pixel(0, 0), 0x10);
  EXPECT_EQ(ui_test::menu_pixel(0, 8), 0x10) << "no rows below the picture's end";
  EXPECT_EQ(ui_test::menu_pixel(35, 5), 0);
  set_attr(missing, TAG_DISPLAYABLE, 0, 0);
  EXPECT_EQ(missing->screen_or_sprite, nullptr);
}

TEST(UiPictures, PictureMemoryLivesOnlyWhileShown) {
  test_support::TemporaryTree tree;
  UiObject* root = make_root();
  test_support::write_bytes(tree.in_cwd("p.lbm"), picture_file(20, 10, 256));
  UiObject* shown = create_object(UI_PICTURE, root, "Shown", TAG_POSITION, 0, 0, 19, 9, TAG_PICTURE_FILE, "p.lbm", 0);
  UiObject* later = create_object(UI_PICTURE, root, "Later", TAG_POSITION, 30, 0, 49, 9, TAG_PICTURE_FILE, "p.lbm", 0);
  EXPECT_EQ(shown->picture.body, nullptr) << "nothing is read before it is needed";
  ui_test::redraw_everything();
  ASSERT_NE(shown->picture.body, nullptr);
  ASSERT_NE(shown->screen_or_sprite, nullptr);
  set_attr(shown, TAG_DISPLAYABLE, 0, 0);
  EXPECT_EQ(shown->picture.body, nullptr);
  EXPECT_EQ(shown->screen_or_sprite, nullptr);
  set_attr(shown, TAG_DISPLAYABLE, 1, 0);
  // Setting the tag loads the file at once, without waiting for a redraw.
  EXPECT_NE(shown->picture.body, nullptr) << "shown again: the file is read back";
  // The collector takes what is not on show.
  later->flags &= ~UI_DISPLAYABLE;
  // The flag was cleared by hand because TAG_DISPLAYABLE 0 frees the picture itself and would
  // leave the collector nothing to do. retree() then takes the object out of the drawing list.
  retree();
  // The result counts the pictures let go: Later alone, and none on the second call, as Shown is
  // still on display.
  EXPECT_EQ(garbage_collect_picture_memory(0), 1);
  EXPECT_EQ(later->picture.body, nullptr);
  EXPECT_NE(shown->picture.body, nullptr);
  EXPECT_EQ(garbage_collect_picture_memory(0), 0);
}

TEST(UiPicturesDeathTest, AFileThatIsNoPictureIsFatal) {
  test_support::TemporaryTree tree;
  UiObject* root = make_root();
  test_support::write_text_file(tree.in_cwd("bad.lbm"), "not a picture at all");
  UiObject* p = create_object(UI_PICTURE, root, "P", TAG_POSITION, 0, 0, 9, 9, TAG_PICTURE_FILE,
                              "bad.lbm", 0);
  // Creating the object does not open the file, so the failure comes at the first redraw, which is
  // why that call is the one expected to exit.
  EXPECT_EXIT(ui_test::redraw_everything(), ::testing::ExitedWithCode(255),
              "bad.lbm Not a FORM File");
  (void)p;
}

}  // namespace
}  // namespace vrel
