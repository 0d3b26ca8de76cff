// The built tree's effect frames load as the game loads them.
#include <gtest/gtest.h>

#include <cstdio>

#include "library/3dvisual/explosions.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/view_core.h"
#include "library/testkit/test_support.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

TEST(DataEffects, EveryExplosionAndSmokeFrameLoadsWithItsSampledRows) {
  test_support::TemporaryTree tree;
  ASSERT_GT(data_builder::build_data_tree(tree.cwd()), 132);
  VisualInitialisation initialisation{};
  std::snprintf(initialisation.common_directory, sizeof initialisation.common_directory,
                "3DDATA\\");
  visual_initialisation = &initialisation;
  initialise_explosions();
  initialise_smoke();
  EXPECT_EQ(ground_explosion_textures[31].size, 46);
  EXPECT_EQ(air_explosion_2_textures[19].size, 64);
  EXPECT_EQ(smoke_textures[7].size_index, 1);
  // Each frame shows something, and the burst grows.
  const auto inked = [](const TextureDescriptor& t, int rows) {
    int n = 0;
    for (int i = 0; i < rows * (16 << t.size_index); ++i) n += t.texels[i] != 0;
    return n;
  };
  EXPECT_GT(inked(ground_explosion_textures[0], 32), 20);
  EXPECT_GT(inked(air_explosion_textures[10], 64), inked(air_explosion_textures[0], 64));
  EXPECT_GT(inked(smoke_textures[0], 32), 100);
  visual_initialisation = nullptr;
}

}  // namespace
}  // namespace vrel
