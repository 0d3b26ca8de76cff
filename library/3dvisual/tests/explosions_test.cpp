// Explosions: their life in frames, their drift, which are queued and drawn,
// and the texture files they need.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "library/3dvisual/clip_3d.h"
#include "library/3dvisual/explosions.h"
#include "library/3dvisual/tests/effects_fixture.h"
#include "library/debug/debug_log.h"
#include "library/maths/random.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

// Every frame file with `bytes` texels (a frame of 64 rows unless told),
// each frame of one colour: its set's first colour plus its number.
constexpr int GROUND_COLOURS = 0, GROUND_2_COLOURS = 32;
// File numbers start at 1, so the sets use colours 1 to 32, 33 to 64, 65 to 84, 85 to 104 and 105
// to 124. No two frames share a colour, and none has 0, which stands for nothing drawn.
void write_explosion_files(const test_support::TemporaryTree& tree, size_t bytes = 4096) {
  test_support::make_directories(tree.in_cwd("3DDATA"));
  const struct {
    const char* pattern;
    int frames, first_colour;
  } sets[] = {{"GNDEXP%d.BMP", 32, GROUND_COLOURS}, {"NEWGND%d.BMP", 32, GROUND_2_COLOURS},
              {"AIREXP%d.BMP", 20, 64}, {"AIREXL%d.BMP", 20, 84}, {"FLKEXP%d.BMP", 20, 104}};
  char name[32];
  for (const auto& set : sets)
    for (int i = 1; i <= set.frames; ++i) {
      std::snprintf(name, sizeof name, set.pattern, i);
      test_support::write_bytes(tree.in_cwd(std::string("3DDATA/") + name),
                                std::vector<uint8_t>(bytes, static_cast<uint8_t>(set.first_colour + i)));
    }
}

class Explosions : public test_support::EffectsTest {
 protected:
  // The directory name and the files have to be in place before initialise_explosions, which reads
  // the textures from them.
  void SetUp() override {
    EffectsTest::SetUp();
    std::snprintf(initialisation_.common_directory, sizeof initialisation_.common_directory,
                  "3DDATA\\");
    visual_initialisation = &initialisation_;
    write_explosion_files(tree_);
    initialise_explosions();
    // Full scale, 0x7fffffff, is one second, so a velocity of 100000 moves an explosion by 10000
    // in a step.
    visual_delta_time = 0x7fffffff / 10;  // a tenth of a second
    // Low and 128 feet back, the ground's and the air's explosions both in view.
    look_from(AHEAD.x, AHEAD.y - 0x8000, 0x1000);
  }
  void step() { update_explosions(); }
  // The colour of the frame drawn, 0 when none is.
  uint8_t drawn_frame_colour(ExplosionRecord& explosion) {
    // Builds the queue entry by hand, so a frame can be drawn without a scan or its visibility
    // rules. Reading the colour also clears the screen, which keeps one frame from being counted
    // in the next.
    ObjectBufferEntry entry{OBJECT_BUFFER_EXPLOSION, 1000, {}, nullptr};
    entry.payload.record = &explosion;
    draw_explosion(&entry);
    return take_drawn_colour();
  }
  test_support::TemporaryTree tree_;
  VisualInitialisation initialisation_{};
  static constexpr Vector3 AHEAD{0x08000000, 0x08010000, 0x4000};
};

TEST_F(Explosions, AGroundExplosionShowsFramesZeroToThirtyOneAfterItsFirstUpdate) {
  set_ground(512);
  create_ground_explosion(AHEAD, 2000);
  ExplosionRecord& explosion = explosion_buffer[0];
  // The height passed in, 0x4000, gives way to the ground's.
  EXPECT_EQ(explosion.z, 512);
  EXPECT_EQ(explosion.frame, -1);
  EXPECT_EQ(drawn_frame_colour(explosion), 0);
  // The variant is random, so the expected colours follow the one chosen. Frame 0 shows file 1:
  // colour 1 in the first set, 33 in the second.
  const int first_colour = explosion.variant ? GROUND_2_COLOURS : GROUND_COLOURS;
  for (int frame = 0; frame < GROUND_EXPLOSION_FRAMES; ++frame) {
    step();
    ASSERT_EQ(explosion.type, GROUND_EXPLOSION);
    EXPECT_EQ(explosion.frame, frame);
    EXPECT_EQ(drawn_frame_colour(explosion), first_colour + frame + 1) << frame;
  }
  step();
  EXPECT_EQ(explosion.type, EXPLOSION_FREE);
}

TEST_F(Explosions, AnAirExplosionFallsNoLowerThanItsSizeAboveTheGround) {
  set_ground(1024);
  const Vector3 down{0, 0, -100000};
  // From 16384 the second update brings it to 6384. A third full step would give -3616, below the
  // floor of 1024 + 3000 = 4024, so it stops there.
  create_air_explosion(AHEAD, 3000, &down, 0);
  ExplosionRecord& explosion = explosion_buffer[0];
  step();  // frame 0 does not move
  EXPECT_EQ(explosion.z, 0x4000);
  step();
  EXPECT_EQ(explosion.z, 0x4000 - 10000);
  // Starts at 2 because two updates are already done; the update after the loop is the one that
  // frees the record.
  for (int i = 2; i < AIR_EXPLOSION_FRAMES; ++i) {
    step();
    ASSERT_EQ(explosion.type, AIR_EXPLOSION) << i;
    EXPECT_GE(explosion.z, 4024);
  }
  EXPECT_EQ(explosion.z, 4024);
  step();
  EXPECT_EQ(explosion.type, EXPLOSION_FREE);
}

TEST_F(Explosions, VariantsComeFromTheRunTimeGeneratorUnlessFlak) {
  seed_runtime_random_number(0);
  // A private copy of the generator, started from the same seed and advanced by reference,
  // predicts each variant.
  uint32_t seed = 0;
  for (int i = 0; i < 6; ++i) {
    create_ground_explosion(AHEAD, 100);
    EXPECT_EQ(explosion_buffer[i].variant, get_random_number(seed) % 2) << i;
  }
  create_air_explosion(AHEAD, 100, nullptr, 1);
  EXPECT_EQ(explosion_buffer[6].variant, FLAK_VARIANT);
  EXPECT_EQ(random_number_seed, 0u);  // the shared generator is left alone
  create_ground_explosion({-1, 0, 0}, 100);
  // The explosion outside the theatre used no slot.
  EXPECT_EQ(next_explosion, 7);
  // Brings the total to one more than the ring holds, so the index wraps and ends at 1.
  for (int i = 7; i < EXPLOSION_RING_SIZE + 1; ++i) create_air_explosion(AHEAD, 100, nullptr, 1);
  EXPECT_EQ(next_explosion, 1);
}

TEST_F(Explosions, OnlyThoseOnTheEyesSideOfTheCloudsAreQueuedAndNoneInInfraRed) {
  // One explosion lies below this cloud layer and one above it, so at most one is on the eye's
  // side, and its z tells which was queued.
  visual_configuration.cloud_base = 0x10000;
  visual_configuration.cloud_top = 0x20000;
  create_air_explosion({AHEAD.x, AHEAD.y, 0x8000}, 100, nullptr, 0);
  create_air_explosion({AHEAD.x, AHEAD.y, 0x30000}, 100, nullptr, 0);
  struct Case {
    int32_t cloud_mode;
    int32_t visual_mode;
    int32_t queued;
    int32_t z;
  };
  const Case cases[] = {{CLOUD_MODE_BELOW, VISUAL_MODE_NORMAL, 1, 0x8000},
                        {CLOUD_MODE_ABOVE, VISUAL_MODE_SENSOR, 1, 0x30000},
                        {CLOUD_MODE_INSIDE, VISUAL_MODE_NORMAL, 0, 0},
                        {CLOUD_MODE_BELOW, VISUAL_MODE_INFRA_RED, 0, 0}};
  for (const Case& c : cases) {
    initialise_object_buffer();
    cloud_mode = c.cloud_mode;
    visual_configuration.visual_mode = c.visual_mode;
    scan_explosions();
    ASSERT_EQ(num_buffered_objects, c.queued);
    if (c.queued) {
      EXPECT_EQ(static_cast<ExplosionRecord*>(object_buffer[0].payload.record)->z, c.z);
    }
  }
}

TEST_F(Explosions, AnUnknownRecordTypeIsFatal) {
  explosion_buffer[3].type = 7;
  // The fatal exit happens in a child process, so the test program itself goes on and can check
  // the exit code and message.
  EXPECT_EXIT(
      {
        install_debug_log();
        update_explosions();
      },
      ::testing::ExitedWithCode(10), "Invalid explosion type\\.");
}

// Does without the Explosions fixture, whose SetUp would already load good textures. A threadsafe
// child runs the test again from its beginning, so it writes its own short files before loading.
TEST(ExplosionTextures, AFrameFileTooShortForTheRowsItIsSampledOverIsFatal) {
  // The textures load once per process: the child starts afresh.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  test_support::TemporaryTree tree;
  // 4032 bytes make 63 rows of 64 texels, one row less than the air frames are sampled over.
  write_explosion_files(tree, 64 * 63);  // air frames need 64 rows
  VisualInitialisation initialisation{};
  std::snprintf(initialisation.common_directory, sizeof initialisation.common_directory,
                "3DDATA\\");
  visual_initialisation = &initialisation;
  EXPECT_EXIT(
      {
        install_debug_log();
        initialise_explosions();
      },
      ::testing::ExitedWithCode(10), "AIREXP1\\.BMP holds too few texels");
}

}  // namespace
}  // namespace vrel
