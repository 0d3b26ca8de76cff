// The flight's title picture and quit prompt, read back with the game's own
// loaders from a built tree.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "library/graphics/picture.h"
#include "library/system/files.h"
#include "library/testkit/test_support.h"
#include "source/avionics/cockpits.h"
#include "source/game_thread.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

class FlightScreensData : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_GT(data_builder::build_data_tree(tree.cwd()), 0); }
  test_support::TemporaryTree tree;
};

TEST_F(FlightScreensData, TheTitlePictureLoadsWithTheMenuPalette) {
  std::vector<uint8_t> pixels(640 * 480);
  uint8_t palette[PICTURE_PALETTE_BYTES] = {};
  EXPECT_EQ(load_graphics(FLIGHT_TITLE_PICTURE, pixels.data(), 640, 480, 0, palette), 1);
  uint8_t menu_palette[PICTURE_PALETTE_BYTES];
  data_builder::make_menu_palette(menu_palette);
  EXPECT_TRUE(std::equal(palette, palette + PICTURE_PALETTE_BYTES, menu_palette));
  const std::set<uint8_t> colours(pixels.begin(), pixels.end());
  EXPECT_GE(colours.size(), 20u);  // a picture, not a fill
  EXPECT_LE(*colours.rbegin(), 245);  // the toolkit's and the pointer's colours stay free
  test_support::write_test_picture(test_support::test_picture_name(), pixels.data(), 640, 480,
                                   640, palette);
}

TEST_F(FlightScreensData, TheQuitPromptIsAWholeOpaqueSprite) {
  EXPECT_EQ(get_file_name_size(END_MISSION_FILE), END_MISSION_WIDTH * END_MISSION_HEIGHT);
  initialise_cockpits();
  const uint8_t* p = end_mission_yn.pixels;
  const std::set<uint8_t> colours(p, p + END_MISSION_WIDTH * END_MISSION_HEIGHT);
  EXPECT_EQ(colours.count(0), 0u);  // nothing of the scene shows through
  EXPECT_GE(colours.size(), 4u);    // edges, face and two text colours
  uint8_t menu_palette[PICTURE_PALETTE_BYTES];
  data_builder::make_menu_palette(menu_palette);
  test_support::write_test_picture(test_support::test_picture_name(), p, END_MISSION_WIDTH,
                                   END_MISSION_HEIGHT, END_MISSION_WIDTH, menu_palette);
}

}  // namespace
}  // namespace vrel
