// Craters: the two rings, splash ageing, queuing and the solid long-life
// craters the player's helicopter can hit.
#include <gtest/gtest.h>

#include "library/3dvisual/craters.h"
#include "library/3dvisual/tests/effects_fixture.h"
#include "library/maths/matrix.h"

namespace vrel {
namespace {

// Gives each crater object its own radius and height, so that a test can tell from the numbers
// which object was used.
class Craters : public test_support::EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    add_object(SMALL_CRATER_OBJECT, 1000, 300);
    add_object(MEDIUM_CRATER_OBJECT, 2000, 600);
    add_object(HEAVE_CRATER_OBJECT, 3000, 900);
    add_object(SPLASH_OBJECT, 500, 2000);  // not a crater that counts for height
    add_object(CANNON_CRATER_OBJECT, 100, 50);
    // Comes after the objects are added because tallest_crater is taken from their heights: 900
    // from the heave crater, not the splash's 2000.
    initialise_craters();
  }
  // On the western edge of its sector and a quarter of a sector (0x100000) north of its southern
  // edge, so small steps west or south reach a neighbour.
  static constexpr Vector3 SPOT{0x08000000, 0x08100000, 0};
};

TEST_F(Craters, RingsOverwriteTheirOldestSlotAndLargeCratersShareTheMediumObject) {
  EXPECT_EQ(tallest_crater, 900);
  create_large_crater(SPOT);
  EXPECT_EQ(long_life_crater_buffer[0].object_number, MEDIUM_CRATER_OBJECT);
  // With the large crater in slot 0, these fill the rest of the ring and bring the index back to
  // 0. The next crater therefore replaces the oldest one.
  for (int i = 1; i < CRATER_RING_SIZE; ++i) create_small_crater(SPOT);
  EXPECT_EQ(next_long_life_crater, 0);
  create_heave_crater({SPOT.x + 5, SPOT.y, 0});
  EXPECT_EQ(long_life_crater_buffer[0].object_number, HEAVE_CRATER_OBJECT);
  EXPECT_EQ(long_life_crater_buffer[0].x, SPOT.x + 5);
  EXPECT_EQ(next_long_life_crater, 1);
  EXPECT_EQ(short_life_crater_buffer[0].object_number, -1);
}

TEST_F(Craters, HeadingsComeFromTheSharedGeneratorAndOutsideTheTheatreNothingIsDrawn) {
  set_ground(7 * 256);
  create_small_crater({-1, SPOT.y, 0});
  create_splash({SPOT.x, 0x10000000, 0});
  // A position outside the theatre is turned away before the generator is stepped, so rejected
  // craters do not disturb the shared sequence.
  EXPECT_EQ(random_number_seed, 0u);
  EXPECT_EQ(long_life_crater_buffer[0].object_number, -1);

  create_small_crater(SPOT);
  create_medium_crater(SPOT);
  // Replays the sequence from its starting seed. The mask keeps bits 16 to 30 of each step as the
  // heading.
  const uint32_t first = step_random_seed(0), second = step_random_seed(first);
  EXPECT_EQ(long_life_crater_buffer[0].heading, first & 0x7fff0000u);
  EXPECT_EQ(long_life_crater_buffer[1].heading, second & 0x7fff0000u);
  EXPECT_EQ(long_life_crater_buffer[1].z, 7 * 256);

  Matrix3 east;  // forward along +x: heading a quarter turn
  get_skew_only_transformation_matrix(ANGLE_QUARTER, east);
  create_cannon_crater(SPOT, east);
  EXPECT_EQ(short_life_crater_buffer[0].object_number, CANNON_CRATER_OBJECT);
  EXPECT_EQ(short_life_crater_buffer[0].heading, ANGLE_QUARTER);
  // The cannon crater took its heading from the matrix, so the seed is still where the medium
  // crater left it.
  EXPECT_EQ(random_number_seed, second);
}

TEST_F(Craters, ASplashAnimatesForThreeStepsAndIsGoneAfterFive) {
  create_splash(SPOT);
  create_cannon_crater(SPOT, test_support::IDENTITY);
  const uint32_t expected_flags[] = {1, 1, 1, 0, 0};
  for (uint32_t flags : expected_flags) {
    // The scan adds to the buffer, so it is emptied on each pass. Drawing comes before the update,
    // so the first pass sees the splash at age 0 and the fifth update frees its slot.
    initialise_object_buffer();
    scan_craters();
    ASSERT_EQ(num_buffered_objects, 2);
    EXPECT_EQ(object_buffer[0].type, OBJECT_BUFFER_CRATER);
    draw_crater(&object_buffer[0]);
    EXPECT_EQ(crater_instance.object_number, SPLASH_OBJECT);
    EXPECT_EQ(crater_instance.animation_flags, flags);
    update_craters();
  }
  EXPECT_EQ(short_life_crater_buffer[0].object_number, -1);
  EXPECT_EQ(short_life_crater_buffer[1].object_number, CANNON_CRATER_OBJECT);  // stays
  EXPECT_EQ(short_life_crater_buffer[1].age, 0);
}

TEST_F(Craters, OnlyBelowTheCloudsAndWithinTheDepthLimitsAreQueued) {
  create_small_crater({vp.x, vp.y + 1000, 0});
  create_small_crater({vp.x, vp.y + 4194304, 0});       // at the far limit: not queued
  create_small_crater({vp.x, vp.y - 262144, 0});        // at the near limit: not queued
  create_small_crater({vp.x + 5000, vp.y - 100000, 0});  // behind: negative range
  scan_craters();
  ASSERT_EQ(num_buffered_objects, 2);
  EXPECT_GT(object_buffer[0].range, 0);
  EXPECT_LT(object_buffer[1].range, 0);
  initialise_object_buffer();
  cloud_mode = CLOUD_MODE_ABOVE;
  scan_craters();
  EXPECT_EQ(num_buffered_objects, 0);
}

TEST_F(Craters, LongLifeCratersAreSolidUpToTheirRadiusAndHeight) {
  set_ground(1024);
  create_medium_crater(SPOT);  // radius 2000, height 600, z 1024
  struct Case {
    const char* what;
    Vector3 point;
    int32_t hit;
  };
  // The crater is solid from z 1024 to 1024 + 600 = 1624, both included, while the radius of 2000
  // is excluded. The step of 0x100001 south ends one unit inside the next sector.
  const Case cases[] = {
      {"at the crater's z", {SPOT.x, SPOT.y, 1024}, 1},
      {"at its top", {SPOT.x, SPOT.y, 1624}, 1},
      {"above its top", {SPOT.x, SPOT.y, 1625}, 0},
      {"below it", {SPOT.x, SPOT.y, 1023}, 0},
      {"just inside the radius", {SPOT.x + 1999, SPOT.y, 1200}, 1},
      {"exactly at the radius", {SPOT.x + 2000, SPOT.y, 1200}, 0},
      {"in the next sector", {SPOT.x, SPOT.y - 0x100001, 1200}, 0},
      {"outside the theatre", {-1, SPOT.y, 1200}, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(crater_object_point_collision_test(c.point), c.hit) << c.what;

  struct LineCase {
    const char* what;
    Vector3 from, to;
    int32_t hit;
  };
  // The line from the neighbouring sector starts one sector south of the crater, so looking in the
  // start's sector alone would miss it. The last line does run through the crater, but an end
  // outside the theatre rules it out.
  const LineCase lines[] = {
      {"across the crater", {SPOT.x - 5000, SPOT.y, 1200}, {SPOT.x + 5000, SPOT.y, 1200}, 1},
      {"passing at the radius", {SPOT.x - 5000, SPOT.y + 2000, 1200}, {SPOT.x + 5000, SPOT.y + 2000, 1200}, 0},
      {"stopping short of it", {SPOT.x - 5000, SPOT.y, 1200}, {SPOT.x - 3000, SPOT.y, 1200}, 0},
      {"both ends high above", {SPOT.x - 5000, SPOT.y, 2000}, {SPOT.x + 5000, SPOT.y, 2000}, 0},
      {"from a neighbouring sector", {SPOT.x, SPOT.y - 0x500000, 1200}, {SPOT.x, SPOT.y + 100, 1200}, 1},
      {"an end outside the theatre", {-10, SPOT.y, 1200}, {SPOT.x + 5000, SPOT.y, 1200}, 0},
  };
  for (const LineCase& c : lines)
    EXPECT_EQ(crater_object_line_collision_test(c.from, c.to), c.hit) << c.what;
}

TEST_F(Craters, ShortLifeCratersAreNotSolid) {
  create_splash(SPOT);
  create_cannon_crater(SPOT, test_support::IDENTITY);
  // SPOT has z 0, as has the ground here, so a long-life crater at this point would be hit.
  EXPECT_EQ(crater_object_point_collision_test(SPOT), 0);
}

}  // namespace
}  // namespace vrel
