// Fragments and smoke: ring use, the shared generator's order, landing and
// sinking, trails and a puff's life.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "library/3dvisual/craters.h"
#include "library/3dvisual/clip_3d.h"
#include "library/3dvisual/fragments.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/tests/effects_fixture.h"
#include "library/debug/debug_log.h"
#include "library/maths/vectors.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

// The shared generator's draws, in place.
struct SharedDraws {
  // The replay works only while this seed equals the generator's own at a test's first draw; the
  // tests below count on both starting at 0.
  uint32_t seed = 0;
  int32_t next() {
    seed = step_random_seed(seed);
    // The mask drops the sign bit and the low 16 bits, so a draw is a multiple of 0x10000 from 0
    // to 0x7fff0000 and can't be negative.
    return static_cast<int32_t>(seed & 0x7fff0000u);
  }
};

// The tree is built from pointers into the fixture's own members, so a test that edits children_
// changes what fragment_3d_object walks.
class Fragments : public test_support::EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    initialise_fragments();
    initialise_craters();
    // The tree's three numbers must be in the library before anything is broken up, since a number
    // it lacks yields no fragment.
    for (const int32_t number : {10, 20, 21}) add_object(number, 100, 100);
    // The blocks stand 0x2000 above the ground, which gives a fragment made from them somewhere to
    // fall.
    block_ = {0x08000000, 0x08000000, 0x2000, test_support::IDENTITY};
    for (Viewpoint& b : child_blocks_) b = block_;
    for (int i = 0; i < 2; ++i) {
      children_[i] = {};
      children_[i].object_number = 20 + i;
      children_[i].world = &child_blocks_[i];
      slots_[i] = &children_[i];
    }
    // The count is 3 but this last slot is null: a null slot is passed over and takes no place in
    // the ring.
    slots_[2] = nullptr;
    parent_ = {};
    parent_.object_number = 10;
    parent_.animation_flags = 0x5;
    parent_.world = &block_;
    parent_.sub_instances = slots_;
    parent_.sub_instance_count = 3;
  }
  Viewpoint block_;
  Viewpoint child_blocks_[2];
  Object3dInstance children_[2];
  Object3dInstance* slots_[3];
  Object3dInstance parent_;
};

TEST_F(Fragments, ATreeTakesConsecutiveSlotsParentFirstAndEachDrawsEightValues) {
  fragment_3d_object(&parent_);
  EXPECT_EQ(next_fragment, 3);
  EXPECT_EQ(fragment_buffer[0].instance.object_number, 10);
  EXPECT_EQ(fragment_buffer[0].instance.animation_flags, 0x5u);
  EXPECT_EQ(fragment_buffer[0].instance.flags, 1u);
  // The fragment's instance points at the position inside its own record and not at the parent's
  // block_, so it can move without dragging the parent along.
  EXPECT_EQ(fragment_buffer[0].instance.world, &fragment_buffer[0].position);
  EXPECT_EQ(fragment_buffer[1].instance.object_number, 20);
  EXPECT_EQ(fragment_buffer[2].instance.object_number, 21);

  SharedDraws draws;
  // Braces evaluate left to right, so x, y and z take the first three draws in that order.
  // Subtracting 0x40000000 centres the draws on zero, letting the axis point any way.
  Vector3 axis{draws.next() - 0x40000000, draws.next() - 0x40000000, draws.next() - 0x40000000};
  get_3d_normalised_unit_vector(axis);
  // Doubling is done unsigned because the largest draw, 0x7fff0000, becomes 0xfffe0000, which
  // doesn't fit a signed 32-bit value.
  const uint32_t spin = 2u * static_cast<uint32_t>(draws.next());
  // Unlike x and y, z is halved and not centred, so it stays at zero or above and the pieces are
  // thrown upwards; the check on velocity.z rests on this.
  Vector3 direction{draws.next() - 0x40000000, draws.next() - 0x40000000, draws.next() / 2};
  get_3d_normalised_unit_vector(direction);
  // A draw scales to a speed from 0 to 19199, with half of 2^31 added for rounding: a draw of
  // 0x40000000 gives 9600.
  const auto speed = static_cast<int32_t>((19200LL * draws.next() + 0x40000000) >> 31);
  EXPECT_EQ(fragment_buffer[0].spin_axis, axis);
  EXPECT_EQ(fragment_buffer[0].spin_rate, spin);
  EXPECT_EQ(fragment_buffer[0].velocity,
            (Vector3{multiply_fixed(direction.x, speed), multiply_fixed(direction.y, speed),
                     multiply_fixed(direction.z, speed)}));
  EXPECT_GE(fragment_buffer[0].velocity.z, 0);
  // The parent used eight draws above (axis 3, spin 1, direction 3, speed 1), so the two children
  // account for 16 more. Equal seeds then prove that no draw was added or dropped.
  for (int i = 0; i < 16; ++i) draws.next();
  EXPECT_EQ(random_number_seed, draws.seed);

  // Three slots are taken, so 62 more make 65 fragments in a ring of 64: the last one wraps to
  // slot 0, replaces the parent's piece and leaves next_fragment at 1.
  for (int i = 0; i < 62; ++i) create_fragment(&children_[0]);
  EXPECT_EQ(next_fragment, 1);
  EXPECT_EQ(fragment_buffer[0].instance.object_number, 20);
}

// An emptied slot (object 0) or one whose object the library lacks breaks
// into nothing; the rest of the tree still does, and every fragment queued
// draws.
TEST_F(Fragments, SlotsHoldingNoObjectOfTheLibraryMakeNoFragment) {
  for (const int32_t missing : {0, LIBRARY_SIZE - 1}) {
    SCOPED_TRACE(missing);
    initialise_fragments();
    children_[0].object_number = missing;
    fragment_3d_object(&parent_);
    EXPECT_EQ(next_fragment, 2);
    EXPECT_EQ(fragment_buffer[0].instance.object_number, 10);
    EXPECT_EQ(fragment_buffer[1].instance.object_number, 21);
    // The two remaining fragments are queued and drawn with no result to compare; the step passes
    // if the flush gets through them without a fatal exit.
    initialise_object_buffer();
    scan_fragments();
    flush_object_buffer();
  }
}

TEST_F(Fragments, OnLandAFragmentRestsWhereItFellAndInWaterItSinksWithASplash) {
  add_object(SPLASH_OBJECT, 100, 100);
  // A step is a tenth of the full 0x7fffffff span, so the 100 updates below cover ten spans, long
  // enough for the fragment to come down and settle.
  visual_delta_time = 0x7fffffff / 10;
  struct Case {
    const char* what;
    int32_t surface;
    int32_t freed;
  };
  const Case cases[] = {{"on land", 0, 0}, {"on a lake", 2, 1}, {"on the ocean", 3, 1},
                        {"on a road", 4, 0}};
  for (const Case& c : cases) {
    // Both rings are reset for each surface so that the fragment and any splash land in slot 0,
    // where the checks look.
    initialise_fragments();
    initialise_craters();
    set_surface(static_cast<uint8_t>(c.surface));
    create_fragment(&parent_);
    for (int step = 0; step < 100; ++step) update_fragments();
    const FragmentRecord& fragment = fragment_buffer[0];
    EXPECT_EQ(fragment.type == FRAGMENT_FREE, c.freed == 1) << c.what;
    // The splash is filed as a short-lived crater; -1 is the object number of a record that holds
    // nothing, as on land and road.
    EXPECT_EQ(short_life_crater_buffer[0].object_number, c.freed ? SPLASH_OBJECT : -1) << c.what;
    if (!c.freed) {
      EXPECT_EQ(fragment.position.z, 0) << c.what;
      EXPECT_EQ(fragment.velocity, (Vector3{0, 0, 0})) << c.what;
      EXPECT_EQ(fragment.spin_rate, 0u) << c.what;
    }
  }
}

TEST_F(Fragments, ARestingFragmentIsQueuedAsAMobileObjectBelowTheClouds) {
  create_fragment(&parent_);
  fragment_buffer[0].position.y += 5000;
  scan_fragments();
  ASSERT_EQ(num_buffered_objects, 1);
  EXPECT_EQ(object_buffer[0].type, OBJECT_BUFFER_MOBILE_OBJECT);
  // The entry points at the instance inside the ring and holds no copy, so the fragment's slot
  // must not be reused between the scan and the flush.
  EXPECT_EQ(object_buffer[0].payload.instance, &fragment_buffer[0].instance);
  // Without emptying the buffer the entry from the first scan would still be counted and hide
  // whether the second scan added one.
  initialise_object_buffer();
  cloud_mode = CLOUD_MODE_INSIDE;
  scan_fragments();
  EXPECT_EQ(num_buffered_objects, 0);
}

TEST_F(Fragments, AnUnknownTypeIsFatal) {
  // Slot 5 was not filled by create_fragment, so the exit also shows that the update checks the
  // type of slots nobody has used.
  fragment_buffer[5].type = 2;
  // The statement runs in a child process, so the installed log and the exit with code 10 leave
  // this process untouched.
  EXPECT_EXIT(
      {
        install_debug_log();
        update_fragments();
      },
      ::testing::ExitedWithCode(10), "Invalid fragment type\\.");
}

class Smoke : public test_support::EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    test_support::make_directories(tree_.in_cwd("3DDATA"));
    char name[32];
    // Files are numbered from 1 and filled with their own number, so image k has colour k + 1.
    // Colour 0 is left to mean that nothing was drawn.
    for (int i = 1; i <= SMOKE_IMAGES; ++i) {
      std::snprintf(name, sizeof name, "3DDATA/SMOKE%d.BMP", i);
      test_support::write_bytes(tree_.in_cwd(name), std::vector<uint8_t>(1024, static_cast<uint8_t>(i)));
    }
    std::snprintf(initialisation_.common_directory, sizeof initialisation_.common_directory,
                  "3DDATA\\");
    // The image files and the directory name must be in place before initialise_smoke runs, as
    // drawing later relies on the images it loaded.
    visual_initialisation = &initialisation_;
    initialise_smoke();
    look_from(AHEAD.x, AHEAD.y - 0x4000, AHEAD.z);  // 64 feet back
  }
  // The number of the image drawn (image k is all colour k + 1), -1 for none.
  int drawn_image(SmokePuff& puff) {
    ObjectBufferEntry entry{OBJECT_BUFFER_SMOKE_PUFF, 1000, {}, nullptr};
    entry.payload.record = &puff;
    draw_smoke(&entry);
    return take_drawn_colour() - 1;
  }
  test_support::TemporaryTree tree_;
  VisualInitialisation initialisation_{};
  static constexpr Vector3 AHEAD{0x08000000, 0x08010000, 0x4000};
};

TEST_F(Smoke, TrailsLayTwoToTheShiftPuffsStoppingAStepShortOfTheEnd) {
  const Vector3 to{AHEAD.x + 8000, AHEAD.y - 800, AHEAD.z + 80};
  // The last argument is the shift: 2 to the power 0 is one puff, laid at the start of the trail.
  draw_smoke_trail(AHEAD, to, 100, 400, 0);
  EXPECT_EQ(next_smoke, 1);
  EXPECT_EQ(smoke_buffer[0].x, AHEAD.x);
  // Just the low five bits of the shift count, so 35 acts as 3 and lays eight puffs. With the
  // first trail's one, next_smoke reaches 9. The step is an eighth of the trail, (1000, -100, 10),
  // and the last puff lies at x + 7000.
  draw_smoke_trail(AHEAD, to, 100, 400, 35);  // shift 3
  EXPECT_EQ(next_smoke, 9);
  SharedDraws draws;
  draws.next();
  draws.next();  // the first trail's puff
  for (int i = 0; i < 8; ++i) {
    const SmokePuff& puff = smoke_buffer[1 + i];
    EXPECT_EQ(puff.x, AHEAD.x + 1000 * i);
    EXPECT_EQ(puff.y, AHEAD.y - 100 * i);
    EXPECT_EQ(puff.z, AHEAD.z + 10 * i);
    // The lifetime takes a puff's first draw and the rotation its second. The draw adds 0 to 200
    // ticks after rounding, giving 400 to 600 with both ends possible.
    EXPECT_EQ(puff.lifetime, 400 + static_cast<int32_t>((200LL * draws.next() + 0x40000000) >> 31));
    EXPECT_EQ(puff.rotation, static_cast<BinaryAngle>(draws.next()));
    EXPECT_LE(puff.lifetime, 600);
  }
}

TEST_F(Smoke, PuffsOutsideTheTheatreAreSkippedOneByOne) {
  // Shift 2 splits the 0x8000 run into four steps of 0x2000. A puff outside the theatre takes no
  // slot, hence three and not four.
  draw_smoke_trail({0x4000, 0x100000, 0}, {-0x4000, 0x100000, 0}, 100, 400, 2);
  EXPECT_EQ(next_smoke, 3);  // x 0x4000, 0x2000 and 0; not -0x2000
}

TEST_F(Smoke, APuffOfLifetime400ShowsEachImageFor50TicksAndGrowsToFiveTimesItsSize) {
  create_single_smoke(AHEAD, 1000, 400);
  SmokePuff& puff = smoke_buffer[0];
  // Drawing comes before ageing, so the ages seen are 0, 25, 50 up to 375. Each image shows twice:
  // 0 and 25 give image 0, 350 and 375 give image 7. The sixteenth update brings the age to 400
  // and frees the puff.
  visual_clock_ticks = 25;
  for (int tick = 0; tick < 400; tick += 25) {
    ASSERT_EQ(puff.type, SMOKE_IN_USE) << tick;
    EXPECT_EQ(drawn_image(puff), tick / 50) << tick;
    update_smoke();
  }
  EXPECT_EQ(puff.type, SMOKE_FREE);
}

TEST_F(Smoke, NoPuffsInInfraRedOrInsideTheCloudAndNoneBehindTheEye) {
  create_single_smoke(AHEAD, 1000, 400);
  create_single_smoke({AHEAD.x, vp.y - 1000, AHEAD.z}, 1000, 400);
  scan_smoke();
  // The scan queues the puff behind the eye as well; it is draw_smoke that leaves it out, as the
  // next check shows.
  EXPECT_EQ(num_buffered_objects, 2);
  EXPECT_EQ(drawn_image(smoke_buffer[1]), -1);
  initialise_object_buffer();
  visual_configuration.visual_mode = VISUAL_MODE_INFRA_RED;
  scan_smoke();
  EXPECT_EQ(num_buffered_objects, 0);
  // The mode goes back to normal first so that the cloud alone has to stop the puffs.
  visual_configuration.visual_mode = VISUAL_MODE_NORMAL;
  cloud_mode = CLOUD_MODE_INSIDE;
  scan_smoke();
  EXPECT_EQ(num_buffered_objects, 0);
}

TEST_F(Smoke, AFullRingReusesItsOldestPuffsAndEveryPuffStillAgesOut) {
  // Lives of 100 to 400 ticks in turn, one and a bit rings' worth, so puffs
  // die out of order and the ring overwrites live ones.
  for (int32_t i = 0; i < SMOKE_RING_SIZE + 300; ++i) create_single_smoke(AHEAD, 1000, 100 * (1 + i % 4));
  visual_clock_ticks = 100;
  for (int32_t step = 1; step <= 4; ++step) {
    update_smoke();
    int32_t alive = 0;
    for (const SmokePuff& puff : smoke_buffer) alive += puff.type == SMOKE_IN_USE;
    // The survivors are consecutive puffs, so each of the four lives holds a quarter of the ring.
    // The first update ends the lives of 100 and leaves three quarters; the fourth leaves none.
    EXPECT_EQ(alive, SMOKE_RING_SIZE / 4 * (4 - step)) << step;
    initialise_object_buffer();
    scan_smoke();
    EXPECT_EQ(num_buffered_objects, alive) << step;
  }
  // A puff made after the ring emptied is seen and aged like the first.
  create_single_smoke(AHEAD, 1000, 150);
  update_smoke();
  // The newest puff lies just before next_smoke. At 100 ticks an update its age goes to 100, still
  // under 150, and then to 200, which frees it.
  EXPECT_EQ(smoke_buffer[next_smoke - 1].age, 100);
  update_smoke();
  EXPECT_EQ(smoke_buffer[next_smoke - 1].type, SMOKE_FREE);
}

TEST_F(Smoke, APuffWithNoLifeDrawsAsNewbornBeforeItsFirstUpdate) {
  create_single_smoke(AHEAD, 1000, 0);
  // With a lifetime of 0 there is no span to divide among the images, so the puff must show image
  // 0 until an update frees it.
  EXPECT_EQ(drawn_image(smoke_buffer[0]), 0);
  update_smoke();
  EXPECT_EQ(smoke_buffer[0].type, SMOKE_FREE);
}

}  // namespace
}  // namespace vrel
