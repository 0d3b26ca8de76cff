// The shade table and the solid colours the rasterisers read.
#include <gtest/gtest.h>

#include <vector>

#include "library/graphics/palette.h"

namespace vrel {
namespace {

std::vector<int> row_start(int colour, int count) {
  return std::vector<int>(colour_intensity[colour], colour_intensity[colour] + count);
}

TEST(ShadeTable, AfterResetEveryRowHoldsItsOwnColour) {
  colour_intensity[3][200] = 9;
  initialise_colour_intensity();
  for (int c : {0, 3, 128, 255})
    for (int i : {0, 1, 200, 255}) EXPECT_EQ(colour_intensity[c][i], c) << c << "," << i;
}

TEST(ShadeTable, SpreadRowsRampBySteppedFractionsAndWrap) {
  initialise_colour_intensity();
  struct Case {
    int colour, start, step;
    std::vector<int> first;  // columns 0 onwards
    int column, at_column;
  };
  const Case cases[] = {
      {10, 16, 256, {16, 17, 18, 19}, 240, 0},      // wraps after 255 to 0
      {11, 16, 128, {16, 16, 17, 17}, 255, 143},    // half an index per step
      {12, 200, -256, {200, 199, 198}, 201, 255},   // down, wrapping below 0
      {13, 5, 0, {5, 5, 5}, 255, 5},
      {14, 0, 64, {0, 0, 0, 0, 1}, 255, 63},
  };
  for (const Case& c : cases) {
    spread_colour_intensity(c.colour, c.start, c.step);
    EXPECT_EQ(row_start(c.colour, static_cast<int>(c.first.size())), c.first) << c.colour;
    EXPECT_EQ(colour_intensity[c.colour][c.column], c.at_column) << c.colour;
  }
  // The rows around stay as they were.
  EXPECT_EQ(colour_intensity[9][100], 9);
  EXPECT_EQ(colour_intensity[15][100], 15);
}

TEST(ShadeTable, SolidColoursRepeatTheColourInAllFourBytes) {
  initialise_solid_colours();
  EXPECT_EQ(solid_colours[0], 0u);
  EXPECT_EQ(solid_colours[1], 0x01010101u);
  EXPECT_EQ(solid_colours[0xA7], 0xA7A7A7A7u);
  EXPECT_EQ(solid_colours[255], 0xFFFFFFFFu);
}

}  // namespace
}  // namespace vrel
