/*
 * Checks terrain_weighted_los_clear in two ways: against a ridge in a scratch theatre, and with
 * elevation hooks that record the sampled places or fix the ground's height. SetUp builds the
 * grid, writes it and only then starts the engine on it. The hook and the sampled list are shared
 * state, so the list is emptied before each run that is counted, and TearDown removes the hook.
 */
#include <gtest/gtest.h>

#include "library/3dvisual/line_of_sight.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/tests/ground_test_fixture.h"

namespace vrel {
namespace {

constexpr int32_t CELL = 1 << 20, FOOT = 256;

// A ridge 1000 feet high along post row 10, flat ground either side.
class LineOfSight : public GroundTest {
 public:
  void SetUp() override {
    GroundTest::SetUp();
    std::vector<uint8_t> grid = test_support::make_test_grid();
    for (int j = 0; j < test_support::TEST_GRID_POSTS; ++j) test_support::set_test_post(grid, 10, j, 1000);
    write_theatre(grid);
    start_engine();
  }
  void TearDown() override { set_los_elevation_hook(nullptr); }
};

TEST_F(LineOfSight, TheRidgeBlocksAndTheValleyIsClear) {
  struct Case {
    const char* what;
    Vector3 from, to;
    int32_t clear;
  };
  // The last argument of 3 puts the far samples an eighth of the line apart, the last at 7/8. For
  // the two flank lines that is 9.75 cells, where the ground is 750 feet: the line ending at 700
  // feet is at about 614 there and blocked, the one ending at 900 is at about 789 and clear.
  const Case cases[] = {
      {"across the ridge low", {5 * CELL, 100, 500 * FOOT}, {15 * CELL, 100, 500 * FOOT}, 0},
      {"across the ridge the other way", {15 * CELL, 7 * CELL, 500 * FOOT}, {5 * CELL, 7 * CELL, 500 * FOOT}, 0},
      {"over the ridge top", {5 * CELL, 100, 1100 * FOOT}, {15 * CELL, 100, 1100 * FOOT}, 1},
      {"along the valley", {5 * CELL, 0, 50 * FOOT}, {5 * CELL, 200 * CELL, 50 * FOOT}, 1},
      {"down from above onto the ridge's far side", {10 * CELL, 100, 3000 * FOOT}, {12 * CELL, 100, 10 * FOOT}, 1},
      {"climbing into the ridge's flank", {8 * CELL, 100, 10 * FOOT}, {10 * CELL, 100, 700 * FOOT}, 0},
      // Between the samples the line dips into the flank unseen.
      {"grazing the flank between samples", {8 * CELL, 100, 10 * FOOT}, {10 * CELL, 100, 900 * FOOT}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(terrain_weighted_los_clear(c.from, c.to, 3), c.clear) << c.what;
}

std::vector<std::pair<int32_t, int32_t>> sampled;
int32_t recording_ground(int32_t x, int32_t y) {
  sampled.push_back({x, y});
  return 0;
}

TEST_F(LineOfSight, SamplesDenselyNearTheStartAndNeverTheEnd) {
  set_los_elevation_hook(recording_ground);
  const Vector3 from{0, 0, 0}, to{64 * 4096, 64 * 8192, 0};
  sampled.clear();
  EXPECT_EQ(terrain_weighted_los_clear(from, to, 3), 1);
  // Eight points 1/64 of the line apart, then seven 1/8 apart.
  ASSERT_EQ(sampled.size(), 15u);
  for (int k = 0; k < 8; ++k) EXPECT_EQ(sampled[k], std::pair(k * 4096, k * 8192)) << k;
  for (int k = 1; k < 8; ++k) EXPECT_EQ(sampled[7 + k], std::pair(k * 8 * 4096, k * 8 * 8192)) << k;
  sampled.clear();
  // An argument of n gives 2^n close samples and 2^n - 1 wide ones: 1 in all for 0, and 7 for 2.
  terrain_weighted_los_clear(from, to, 0);
  EXPECT_EQ(sampled.size(), 1u);
  sampled.clear();
  terrain_weighted_los_clear(from, to, 32 + 2);  // only the low five bits count
  EXPECT_EQ(sampled.size(), 7u);
  sampled.clear();
  // Both ends above the highest post: no sampling at all.
  EXPECT_EQ(terrain_weighted_los_clear({0, 0, 1001 * FOOT}, {CELL, CELL, 1200 * FOOT}, 3), 1);
  EXPECT_TRUE(sampled.empty());
}

int32_t ground_at_1000_feet(int32_t, int32_t) { return 1000 * FOOT; }

TEST_F(LineOfSight, APointAtTheGroundsHeightIsClear) {
  set_los_elevation_hook(ground_at_1000_feet);
  EXPECT_EQ(terrain_weighted_los_clear({0, 0, 1000 * FOOT}, {CELL, 0, 1000 * FOOT}, 3), 1);
  EXPECT_EQ(terrain_weighted_los_clear({0, 0, 1000 * FOOT - 1}, {CELL, 0, 1000 * FOOT}, 3), 0);
}

TEST_F(LineOfSight, EndsAWholeTheatreApartDoNotOverflow) {
  // Only the sample at the theatre's origin lies on the ground, at height 0.
  EXPECT_EQ(terrain_weighted_los_clear({INT32_MIN, INT32_MIN, 0}, {INT32_MAX, INT32_MAX, 0}, 3), 1);
  // From far west, the seventh eighth of the line falls on the ridge.
  const auto far_end = static_cast<int32_t>(INT32_MIN + 8 * ((10LL * CELL - INT32_MIN) / 7));
  // In cells the line runs from -2048 to 304, so an eighth is 294 and the seventh sample is at
  // -2048 + 7 * 294 = 10.
  EXPECT_EQ(terrain_weighted_los_clear({INT32_MIN, 100, 0}, {far_end, 100, 0}, 3), 0);
  EXPECT_EQ(terrain_weighted_los_clear({-CELL, 0, 10}, {-2 * CELL, 0, 10}, 3), 1);
}

}  // namespace
}  // namespace vrel
