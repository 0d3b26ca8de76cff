/*
 * Checks how the palette code builds its remap tables, fader levels and sky colours. The fixture
 * writes data files with simple byte patterns to a temporary tree and only then starts the
 * palette, so an expected value tells whether it came from a file, the theatre or an override.
 * Most tests set a visual configuration, add a viewpoint where height matters, run an update and
 * read the shared globals.
 */
#include "library/3dvisual/palette_3d.h"

#include <gtest/gtest.h>

#include "library/3dvisual/tests/object_image_test_support.h"
#include "library/3dvisual/view_core.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"

namespace vrel {
namespace {

class Palette3d : public ::testing::Test {
 protected:
  void SetUp() override {
    test::compute_sine_table_3d();
    test_support::make_directories(tree_.in_cwd("3DDATA"));
    std::vector<uint8_t> rgb(672);
    // Colour c is grey c, so an entry that still holds its own number came from this file
    // unchanged.
    for (int c = 0; c < 224; ++c) {
      rgb[3 * c] = rgb[3 * c + 1] = rgb[3 * c + 2] = static_cast<uint8_t>(c);
    }
    test_support::write_bytes(tree_.in_cwd("3DDATA/3DPAL.RGB"), rgb);
    test_support::write_bytes(tree_.in_cwd("3DDATA/CLEAR.RGB"), std::vector<uint8_t>(39, 200));
    test_support::write_bytes(tree_.in_cwd("3DDATA/OVERCAST.RGB"), std::vector<uint8_t>(39, 120));
    std::vector<uint8_t> glass(256);
    for (int c = 0; c < 256; ++c) glass[c] = static_cast<uint8_t>(255 - c);
    test_support::write_bytes(tree_.in_cwd("3DDATA/GLASS.CMP"), glass);
    // The palette takes the default theatre's ground colours too.
    test_support::write_test_theatre(tree_.cwd(), "VURAV.WZ");
    initialise_3d_palette();
  }
  test_support::TemporaryTree tree_;
};

// The level is 208 + (brightness - 32) / 12, rounded down and held within 208 to 223. Grey 43
// gives 11 / 12 = 0, grey 44 gives 12 / 12 = 1, and grey 255 would give 18 but is cut to 15. Full
// red counts as brightness 77 and full green as 150.
TEST(InfraRed, BrightnessPicksTheLevel) {
  struct Case {
    uint8_t r, g, b, colour;
  } cases[] = {{0, 0, 0, 208},       {43, 43, 43, 208},    {44, 44, 44, 209},
               {211, 211, 211, 222}, {212, 212, 212, 223}, {255, 255, 255, 223},
               {255, 0, 0, 208 + (77 - 32) / 12},          {0, 255, 0, 208 + (150 - 32) / 12}};
  for (const Case& c : cases) EXPECT_EQ(get_infra_red_colour(c.r, c.g, c.b), c.colour) << int(c.r);
}

TEST_F(Palette3d, RemapsAndTheirOverrides) {
  // These entries are forced to 0; by the formula, the file's grey 192 would give 221.
  for (int c : {0, 1, 192, 208, 255}) EXPECT_EQ(remap_infra_red_colours.colour[c], 0) << c;
  EXPECT_EQ(remap_infra_red_colours.colour[60], 208 + (60 - 32) / 12);
  // The terrain block's colours are the theatre's: grey 52 for colour 100.
  EXPECT_EQ(remap_infra_red_colours.colour[100], 208 + (52 - 32) / 12);
  EXPECT_EQ(remap_glass_colours.colour[10], 245);  // from the file
  EXPECT_EQ(remap_glass_colours.colour[155], 155);
  EXPECT_EQ(remap_glass_colours.colour[156], 155);
  EXPECT_EQ(remap_glass_colours.colour[167], 166);
  EXPECT_EQ(remap_glass_colours.colour[224], 224);
  EXPECT_EQ(remap_map_colours.colour[106], 201);
  EXPECT_EQ(remap_map_colours.colour[126], 202);
  EXPECT_EQ(remap_map_colours.colour[154], 200);
  EXPECT_EQ(remap_map_colours.colour[107], 2);
  EXPECT_EQ(remap_standard_colours.colour[77], 77);
  EXPECT_EQ(original_rgb_values[3 * 203 + 2], 128);
  // A ramp colour keeps itself at full light and falls to its first colour.
  EXPECT_EQ(colour_intensity[36][255], 36);
  EXPECT_EQ(colour_intensity[36][0], 21);

  // The active remap follows the visual mode, copied only on a change.
  VisualConfig config = default_visual_config;
  config.visual_mode = VISUAL_MODE_INFRA_RED;
  set_3d_visual_configuration(config);
  sort_infra_red_colours();
  EXPECT_EQ(current_remap_visual_colours, REMAP_INFRA_RED);
  EXPECT_EQ(remap_visual_colours.colour[100], remap_infra_red_colours.colour[100]);
  // A marker that a fresh copy would overwrite. It survives a second call in the same mode, and
  // the return to the default mode replaces it.
  remap_visual_colours.colour[100] = 1;  // unchanged choice: no copy
  sort_infra_red_colours();
  EXPECT_EQ(remap_visual_colours.colour[100], 1);
  set_3d_visual_configuration(default_visual_config);
  sort_infra_red_colours();
  EXPECT_EQ(remap_visual_colours.colour[100], 100);
}

// The layer lies between 2560000 and 3072000. The level climbs over the 131072 units below the
// base, reaching 131070 * 16384 one unit under it. In the last 65536 units below the top the shade
// becomes 255 and the level restarts from 0, twice as steep, then fades over 131072 units above.
// Settings 2 and 3 give a haze even far below; near the base, setting 3 adds an eighth of the
// ramp, so the sum stays within 0x7fffffff.
TEST_F(Palette3d, WeatherFollowsTheCloudLayer) {
  struct Case {
    int32_t clouds, z;
    int32_t level;
    int32_t shade;
  } cases[] = {
      {0, 2500000, 0, 187},
      {1, 2560000 - 131072, 0, 187},
      {1, 2560000 - 131071, 0, 187},
      {1, 2560000 - 1, 131070 * 16384, 187},
      {1, 2560000, 0x7fffffff, 187},            // inside, far from the top
      {1, 3072000 - 65536, 0x7fffffff, 187},
      {1, 3072000 - 65535, 0, 255},             // near the top: white
      {1, 3072000 - 1, 65534 * 32768, 255},
      {1, 3072000, 131071 * 16384, 255},        // above: white fading out
      {1, 3072000 + 131072, 0, 255},
      {2, 100000, 0x40000000, 187},
      {3, 100000, 0x70000000, 187},
      {3, 2560000 - 1, (131070 * 16384 >> 3) + 0x70000000, 187},
  };
  for (const Case& c : cases) {
    VisualConfig config = default_visual_config;
    config.clouds = c.clouds;
    set_3d_visual_configuration(config);
    initialise_3d_viewpoint(test::identity_viewpoint(1000, 1000, c.z));
    update_weather_fader();
    EXPECT_EQ(weather_fader->level, c.level) << c.clouds << " at " << c.z;
    if (c.level > 0) {
      EXPECT_EQ(weather_fader->r, c.shade << 16) << c.clouds << " at " << c.z;
    }
  }
}

TEST_F(Palette3d, SensorViewShowsNoNight) {
  VisualConfig config = default_visual_config;
  config.darkness = 0x7fffffff;
  set_3d_visual_configuration(config);
  initialise_3d_viewpoint(test::identity_viewpoint(1000, 1000, 5000));
  sun_glare_level = 0x100000;
  update_3d_palette();
  EXPECT_EQ(time_of_day_fader->level, 0x7fffffff);
  EXPECT_EQ(infra_red_fader->level, 0);
  EXPECT_EQ(sun_glare_fader->level, 0x100000);
  EXPECT_EQ(sun_glare_level, 0);  // glare lasts one frame
  EXPECT_EQ(current_sky_colours, clear_sky_colours);
  // Darkness is still at its maximum in this configuration, so the zero level below comes from the
  // sensor mode alone.
  config.visual_mode = VISUAL_MODE_SENSOR;
  set_3d_visual_configuration(config);
  update_3d_palette();
  EXPECT_EQ(time_of_day_fader->level, 0);
  EXPECT_EQ(infra_red_fader->level, 1);
  // Faders start at colour 2: colours 0 and 1 are never faded.
  for (const Fader* f : {infra_red_fader, time_of_day_fader, sun_glare_fader, weather_fader}) {
    EXPECT_EQ(f->first_colour, 2);
  }
  // Clouds below the eye's layer put the overcast sky in.
  config.clouds = 1;
  set_3d_visual_configuration(config);
  initialise_3d_viewpoint(test::identity_viewpoint(1000, 1000, 5000));
  update_3d_palette();
  EXPECT_EQ(current_sky_colours, overcast_sky_colours);
  // The overcast file's 120 in the palette itself shows that the colours were copied, not just the
  // pointer switched.
  EXPECT_EQ(original_rgb_values[3 * 155], 120);
}

TEST_F(Palette3d, StartingAgainMakesNoNewFaders) {
  const Fader* first = weather_fader;
  int before = 0;
  for (const Fader* f = fader_list; f; f = f->next) ++before;
  EXPECT_EQ(before, 4);
  initialise_3d_palette();
  int after = 0;
  for (const Fader* f = fader_list; f; f = f->next) ++after;
  EXPECT_EQ(after, 4);
  EXPECT_EQ(weather_fader, first);
  // A level other than 0 makes the reset visible. The fader is read after
  // deinitialise_3d_palette(), so it must outlive that call.
  set_fader_level(weather_fader, 5, 0);
  deinitialise_3d_palette();
  EXPECT_EQ(weather_fader->level, 0);
}

}  // namespace
}  // namespace vrel
