// The built tree's effect frames load as the game loads them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "library/3dvisual/explosions.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/view_core.h"
#include "library/testkit/test_support.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

// The loaders find their files through the global visual_initialisation, so it must point at a
// filled-in directory before either initialise call.
TEST(DataEffects, EveryExplosionAndSmokeFrameLoadsWithItsSampledRows) {
  test_support::TemporaryTree tree;
  // The effect frames alone number 32 + 32 + 20 + 20 + 20 + 8 = 132, so a whole tree must give
  // more.
  ASSERT_GT(data_builder::build_data_tree(tree.cwd()), 132);
  VisualInitialisation initialisation{};
  std::snprintf(initialisation.common_directory, sizeof initialisation.common_directory,
                "3DDATA\\");
  visual_initialisation = &initialisation;
  initialise_explosions();
  initialise_smoke();
  // Index 31 is the last of 32 frames, as 19 and 7 are the last of 20 and of 8.
  EXPECT_EQ(ground_explosion_textures[31].size, 46);
  EXPECT_EQ(air_explosion_2_textures[19].size, 64);
  EXPECT_EQ(smoke_textures[7].size_index, 1);
  // Each frame shows something, and the burst grows.
  const auto inked = [](const TextureDescriptor& t, int rows) {
    // A row is 16 << size_index texels wide, so a smoke frame of size index 1 has 32 per row and
    // 1024 in 32 rows.
    int n = 0;
    for (int i = 0; i < rows * (16 << t.size_index); ++i) n += t.texels[i] != 0;
    return n;
  };
  EXPECT_GT(inked(ground_explosion_textures[0], 32), 20);
  EXPECT_GT(inked(air_explosion_textures[10], 64), inked(air_explosion_textures[0], 64));
  EXPECT_GT(inked(smoke_textures[0], 32), 100);

  // Bursts burn in fire colours and smoke, in the luminous range night
  // leaves bright, clear of the colours the sample stars take: warm, and
  // the young burst's heart yellow to white.
  const std::vector<uint8_t> palette = test_support::read_bytes(tree.in_cwd("3DDATA/3DPAL.RGB"));
  // 672 bytes are 224 colours of three bytes each.
  ASSERT_EQ(palette.size(), 672u);
  for (const char* theatre : {"vurav.wz", "korea.wz", "afghan.wz", "saratov.wz"}) {
    const std::vector<uint8_t> stars = test_support::read_bytes(tree.in_cwd(std::string(theatre) + "/STARMAP.BIN"));
    // Only the first byte of each four is a colour, counted from 168.
    for (std::size_t k = 0; k < stars.size(); k += 4) ASSERT_LT(168 + stars[k], data_builder::EFFECT_FIRE_FIRST);
  }
  const auto check_burst = [&](const TextureDescriptor& t, int rows) {
    // Returns the highest fire colour used, or 0 if the rows hold only empty and smoke texels.
    int hottest = 0;
    for (int i = 0; i < rows * (16 << t.size_index); ++i) {
      const int c = t.texels[i];
      if (c == 0 || (c >= data_builder::EFFECT_SMOKE_FIRST && c < data_builder::EFFECT_SMOKE_FIRST + 13)) continue;
      EXPECT_GE(c, data_builder::EFFECT_FIRE_FIRST);
      EXPECT_LT(c, data_builder::EFFECT_FIRE_FIRST + data_builder::EFFECT_FIRE_COUNT);
      const uint8_t* rgb = &palette[3 * c];
      EXPECT_TRUE(rgb[0] >= rgb[1] && rgb[1] >= rgb[2]) << c;
      hottest = std::max(hottest, c);
    }
    return hottest;
  };
  for (const TextureDescriptor* frames : {ground_explosion_textures, air_explosion_textures})
    for (int f = 0; f < 20; ++f) check_burst(frames[f], 32);
  // The highest index in the first frame stands for the heart, whose red and green must both be
  // strong.
  const int heart = check_burst(air_explosion_textures[0], 64);
  EXPECT_GE(palette[3 * heart], 250);
  EXPECT_GE(palette[3 * heart + 1], 200);
  // The structure is local, so the global must let go of it before the test returns.
  visual_initialisation = nullptr;
}

}  // namespace
}  // namespace vrel
