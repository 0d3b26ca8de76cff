/*
 * Turns four small pictures, drawn as rows of letters, into raw sprite bytes for the toolkit's
 * close and resize boxes. make_ui_sprite_file picks a picture, looks up each letter with
 * toolkit_colour and stores the colour less a fixed offset. The pictures are checked for row
 * length while compiling, so the conversion loop can index them without tests of its own.
 */
#include "library/graphics/sprites.h"
#include "tools/data_builder/data_builder.h"

namespace vrel::data_builder {

namespace {

// The toolkit's colours, so that the boxes follow its palette: K 246
// darkest, D 247 dark edge, m 248 mid, M 249 face, L 250 light edge, W 251
// white; '.' transparent.
uint8_t toolkit_colour(char c) {
  // Case matters, as m and M are different greys. A letter not listed gives 0 just as '.' does, so
  // a mistyped letter compiles and shows up as a transparent dot.
  switch (c) {
    case 'K': return 246;
    case 'D': return 247;
    case 'm': return 248;
    case 'M': return 249;
    case 'L': return 250;
    case 'W': return 251;
    default: return 0;
  }
}

// Raised when off, pressed in when on, the mark moving with the face.
constexpr const char* close_off_art[UI_SPRITE_SIZE] = {
    "WWWWWWWWWWWWWWWK",
    "WLLLLLLLLLLLLLDK",
    "WLMMMMMMMMMMMMDK",
    "WLMMMMMMMMMMMMDK",
    "WLMMKKMMMMKKMMDK",
    "WLMMKKKMMKKKMMDK",
    "WLMMMKKKKKKMMMDK",
    "WLMMMMKKKKMMMMDK",
    "WLMMMMKKKKMMMMDK",
    "WLMMMKKKKKKMMMDK",
    "WLMMKKKMMKKKMMDK",
    "WLMMKKMMMMKKMMDK",
    "WLMMMMMMMMMMMMDK",
    "WLMMMMMMMMMMMMDK",
    "WDDDDDDDDDDDDDDK",
    "KKKKKKKKKKKKKKKK",
};
// The light and dark edges swap and the cross moves one right and one down: its first row is row
// 4, columns 4 and 5 when off, and row 5, columns 5 and 6 when on.
constexpr const char* close_on_art[UI_SPRITE_SIZE] = {
    "KKKKKKKKKKKKKKKW",
    "KDDDDDDDDDDDDDLW",
    "KDmmmmmmmmmmmmLW",
    "KDmmmmmmmmmmmmLW",
    "KDmmmmmmmmmmmmLW",
    "KDmmmWWmmmmWWmLW",
    "KDmmmWWWmmWWWmLW",
    "KDmmmmWWWWWWmmLW",
    "KDmmmmmWWWWmmmLW",
    "KDmmmmmWWWWmmmLW",
    "KDmmmmWWWWWWmmLW",
    "KDmmmWWWmmWWWmLW",
    "KDmmmWWmmmmWWmLW",
    "KDmmmmmmmmmmmmLW",
    "KLLLLLLLLLLLLLLW",
    "WWWWWWWWWWWWWWWW",
};
// A grip in the corner, three ridges of dark and light.
constexpr const char* resize_art[UI_SPRITE_SIZE] = {
    "WWWWWWWWWWWWWWWK",
    "WLLLLLLLLLLLLLDK",
    "WLMMMMMMMMMMMMDK",
    "WLMMMMMMMMMMMMDK",
    "WLMMMMMMMMMMKWDK",
    "WLMMMMMMMMMKWMDK",
    "WLMMMMMMMMKWMMDK",
    "WLMMMMMMMKWMMKDK",
    "WLMMMMMMKWMMKWDK",
    "WLMMMMMKWMMKWMDK",
    "WLMMMMKWMMKWMMDK",
    "WLMMMKWMMKWMMKDK",
    "WLMMKWMMKWMMKWDK",
    "WLMMMMMMMMMMMMDK",
    "WDDDDDDDDDDDDDDK",
    "KKKKKKKKKKKKKKKK",
};
// The ridges move one right and one down from resize_art. The first dark dot goes from row 4,
// column 12 to row 5, column 13, and its light neighbour disappears under the edge.
constexpr const char* resizing_art[UI_SPRITE_SIZE] = {
    "KKKKKKKKKKKKKKKW",
    "KDDDDDDDDDDDDDLW",
    "KDmmmmmmmmmmmmLW",
    "KDmmmmmmmmmmmmLW",
    "KDmmmmmmmmmmmmLW",
    "KDmmmmmmmmmmmKLW",
    "KDmmmmmmmmmmKWLW",
    "KDmmmmmmmmmKWmLW",
    "KDmmmmmmmmKWmmLW",
    "KDmmmmmmmKWmmKLW",
    "KDmmmmmmKWmmKWLW",
    "KDmmmmmKWmmKWmLW",
    "KDmmmmKWmmKWmmLW",
    "KDmmmKWmmKWmmKLW",
    "KLLLLLLLLLLLLLLW",
    "WWWWWWWWWWWWWWWW",
};

// The array type fixes the number of rows, so only their lengths are measured. A missing row would
// be a null pointer, and reading it here stops the compilation.
constexpr bool is_square(const char* const (&art)[UI_SPRITE_SIZE]) {
  for (const char* row : art) {
    int32_t length = 0;
    while (row[length] != '\0') ++length;
    if (length != UI_SPRITE_SIZE) return false;
  }
  return true;
}
// A shorter row would let make_ui_sprite_file read past the end of its string.
static_assert(is_square(close_off_art) && is_square(close_on_art) && is_square(resize_art) &&
              is_square(resizing_art));

}  // namespace

std::vector<uint8_t> make_ui_sprite_file(UiSprite sprite) {
  // Any value other than the first three selects the resizing picture.
  const char* const* art = sprite == UI_CLOSE_ON    ? close_on_art
                           : sprite == UI_CLOSE_OFF ? close_off_art
                           : sprite == UI_RESIZE    ? resize_art
                                                    : resizing_art;
  std::vector<uint8_t> bytes;
  bytes.reserve(UI_SPRITE_SIZE * UI_SPRITE_SIZE);
  // Rows run from the top and dots from the left, so dot (x, y) lands at y * UI_SPRITE_SIZE + x.
  // The cast keeps the low eight bits, so a difference below 0 wraps to the top of the byte range.
  for (int32_t y = 0; y < UI_SPRITE_SIZE; ++y)
    for (int32_t x = 0; x < UI_SPRITE_SIZE; ++x)
      bytes.push_back(static_cast<uint8_t>(toolkit_colour(art[y][x]) - UI_SPRITE_COLOUR_OFFSET));
  return bytes;
}

}  // namespace vrel::data_builder
