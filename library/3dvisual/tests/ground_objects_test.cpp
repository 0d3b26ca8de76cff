// Ground objects: loading the file, the queries and the one range search.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/tests/effects_fixture.h"
#include "library/debug/debug_log.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"

namespace vrel {
namespace {

using Lists = test_support::TestGroundObjects;
using test_support::make_test_ground_object_file;

// An int16 count, then the records, as the game's mission code keeps them.
std::vector<int16_t> extra_list(const std::vector<GroundObjectRecord>& records) {
  // A record is six 16-bit values, 12 bytes, and the count takes one more in front.
  std::vector<int16_t> list(1 + 6 * records.size());
  list[0] = static_cast<int16_t>(records.size());
  // With no records the list has a single element, and indexing element 1 would run past its end.
  if (!records.empty()) std::memcpy(&list[1], records.data(), 12 * records.size());
  return list;
}

class GroundObjects : public test_support::EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    // The two values after the number are the radius and the height; the collision cases below are
    // built on 1000 and 4000.
    add_object(100, 1000, 4000);                 // a hut
    add_object(101, 500, 20000, 4, 102);         // a mast, ruined as 102
    add_object(102, 500, 1000, 0);               // its ruin: not collidable
    add_object(125, 800, 800);                   // fixed inert
    std::snprintf(initialisation_.theatre_directory, sizeof initialisation_.theatre_directory,
                  "THEATRE\\");
    // The table is given its full 4096 entries at construction and isn't resized, so this pointer
    // stays good for the whole test.
    initialisation_.extra_ground_objects = extra_table_.data();
    visual_initialisation = &initialisation_;
  }
  // The file has to be written before initialise_ground_objects reads it, so a test calls this
  // before it looks at any sector list.
  void load(const Lists& lists) {
    test_support::make_directories(tree_.in_cwd("THEATRE"));
    test_support::write_bytes(tree_.in_cwd("THEATRE/GNDOBJS.BIN"), make_test_ground_object_file(lists));
    initialise_ground_objects();
  }
  void add_extra(int x, int y, const std::vector<GroundObjectRecord>& records) {
    // Growing the outer vector moves the inner lists but not their elements, so pointers already
    // put in the table stay valid.
    extra_storage_.push_back(extra_list(records));
    // Sectors are indexed x first, 64 to a column, as in static_sector_lists. Tests add lists
    // after loading, so queries must read the table as it stands.
    extra_table_[64 * x + y] = extra_storage_.back().data();
  }
  test_support::TemporaryTree tree_;
  VisualInitialisation initialisation_{};
  std::vector<int16_t*> extra_table_ = std::vector<int16_t*>(4096, nullptr);
  std::vector<std::vector<int16_t>> extra_storage_;
};

// Records place objects in steps of 256 units, so a sector is 16384 steps across and an offset
// within it fits 16 bits.
constexpr int32_t SECTOR = 1 << 22;

TEST_F(GroundObjects, LoadingListsEachSectorAndMarksTheFixedInertObjects) {
  load({{{3, 5}, {{100, 16, 32, 0x4000, 7, 2 << 1}, {125, 100, 100, 0, 0, 0}}}, {{63, 63}, {}}});
  ASSERT_NE(static_sector_lists[64 * 3 + 5], nullptr);
  // Swapping x and y finds no list, which pins down the order of the index.
  EXPECT_EQ(static_sector_lists[64 * 5 + 3], nullptr);
  GroundObjectRecord* records = get_ground_object_records(static_sector_lists[64 * 3 + 5]);
  EXPECT_EQ(records[0].flags, 2 << 1);
  // Object 125 was written with flags 0, so the destroyed mark comes from loading.
  EXPECT_EQ(records[1].flags, GROUND_OBJECT_DESTROYED);
  // The point is cut down to whole steps of 256 before comparing: 16 * 256 + 255 is still step 16,
  // while 17 * 256 is the next step and misses.
  EXPECT_EQ(locate_ground_object({3 * SECTOR + 16 * 256 + 255, 5 * SECTOR + 32 * 256, 0}), &records[0]);
  EXPECT_EQ(locate_ground_object({3 * SECTOR + 17 * 256, 5 * SECTOR + 32 * 256, 0}), nullptr);
  EXPECT_EQ(get_ground_object_search_state(), SEARCH_NONE);
}

TEST_F(GroundObjects, AFileWhoseListsRunPastItsEndIsRefused) {
  std::vector<uint8_t> bytes = make_test_ground_object_file({{{1, 1}, {{100, 0, 0, 0, 0, 0}}}});
  // One byte less leaves the last record incomplete, the smallest damage the size check has to
  // notice.
  bytes.resize(bytes.size() - 1);
  test_support::make_directories(tree_.in_cwd("THEATRE"));
  test_support::write_bytes(tree_.in_cwd("THEATRE/GNDOBJS.BIN"), bytes);
  // The unescaped dot after THEATRE matches the directory separator in the message.
  EXPECT_EXIT(
      {
        install_debug_log();
        initialise_ground_objects();
      },
      ::testing::ExitedWithCode(10), "Ground object file THEATRE.GNDOBJS\\.BIN is corrupt\\.");
}

TEST_F(GroundObjects, CollisionsNeedACollidableObjectTallEnoughWithinItsRadius) {
  // In world units from the sector's corner the hut stands at (25600, 25600), the removed record
  // at (51200, 51200) and the mast at (76800, 25600).
  load({{{10, 10}, {{100, 100, 100, 0, 0, 0}, {0, 200, 200, 0, 0, 0}, {101, 300, 100, 0, 0, 0}}}});
  add_extra(10, 10, {{100, 100, 400, 0, 0, 0}});
  const int32_t ox = 10 * SECTOR, oy = 10 * SECTOR;
  GroundObjectRecord* file = get_ground_object_records(static_sector_lists[64 * 10 + 10]);
  GroundObjectRecord* extra = get_ground_object_records(extra_table_[64 * 10 + 10]);
  struct Case {
    const char* what;
    Vector3 point;
    const GroundObjectRecord* skip;
    const GroundObjectRecord* hit;
  };
  // The radius is exclusive and the height inclusive: 999 units from the hut hits and 1000 misses,
  // height 4000 hits and 4001 misses.
  const Case cases[] = {
      {"on the hut", {ox + 25600 + 999, oy + 25600, 4000}, nullptr, &file[0]},
      {"at the hut's radius", {ox + 25600 + 1000, oy + 25600, 0}, nullptr, nullptr},
      {"above the hut", {ox + 25600, oy + 25600, 4001}, nullptr, nullptr},
      {"skipping the hut", {ox + 25600, oy + 25600, 0}, &file[0], nullptr},
      {"above the tallest object", {ox + 76800, oy + 25600, 20001}, nullptr, nullptr},
      {"up the mast", {ox + 76800, oy + 25600, 20000}, nullptr, &file[2]},
      {"a removed record", {ox + 51200, oy + 51200, 0}, nullptr, nullptr},
      {"the extra list's hut", {ox + 25600, oy + 102400, 0}, nullptr, &extra[0]},
      {"outside the theatre", {-1, oy, 0}, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // Starting from ones shows that a hit writes all three coordinates, the zero height included.
    Vector3 at{1, 1, 1};
    EXPECT_EQ(ground_object_point_collision_test(c.point, &at, c.skip), c.hit) << c.what;
    if (c.hit) {
      // What comes back is the foot of the object, worked out from its record, and not the point
      // that was tested.
      EXPECT_EQ(at, (Vector3{ox + 256 * c.hit->x, oy + 256 * c.hit->y, 0})) << c.what;
    }
  }

  Vector3 at{};
  // Across the hut and the mast: the mast lies nearer the segment.
  EXPECT_EQ(ground_object_line_collision_test({ox, oy + 25600 + 600, 100},
                                              {ox + 100000, oy + 25600 - 100, 100}, &at, nullptr),
            &file[2]);
  EXPECT_EQ(at, (Vector3{ox + 76800, oy + 25600, 0}));
  // Both ends above the hut: only the mast is tall enough.
  EXPECT_EQ(ground_object_line_collision_test({ox, oy + 25600, 5000},
                                              {ox + 50000, oy + 25600, 5000}, &at, nullptr),
            nullptr);
  // One end low enough: a steep dive through the hut's foot hits it.
  EXPECT_EQ(ground_object_line_collision_test({ox + 25500, oy + 25600, 4500},
                                              {ox + 25700, oy + 25600, -500}, &at, nullptr),
            &file[0]);
  // Distance is measured from the foot of the object, z 0.
  EXPECT_EQ(ground_object_line_collision_test({ox, oy + 25600, 3000},
                                              {ox + 50000, oy + 25600, 3000}, &at, nullptr),
            nullptr);
  // From the next sector, skipping the hut: nothing else lies on the way.
  EXPECT_EQ(ground_object_line_collision_test({ox - 100000, oy + 25600, 0},
                                              {ox + 50000, oy + 25600, 0}, &at, &file[0]),
            nullptr);
}

TEST_F(GroundObjects, CrateringTakesTheDestroyedFormOrRemovesTheObject) {
  load({{{0, 0}, {{100, 0, 0, 0, 0, 0}, {101, 10, 0, 0, 0, 0}}}});
  GroundObjectRecord* records = get_ground_object_records(static_sector_lists[0]);
  craterise_ground_object(&records[0]);
  craterise_ground_object(&records[1]);
  // The hut has no destroyed form and becomes number 0, which queries treat as an empty record.
  // The record keeps its place, so pointers to its neighbours stay valid.
  EXPECT_EQ(records[0].object_number, 0);
  EXPECT_EQ(records[1].object_number, 102);
  EXPECT_EQ(locate_ground_object({0, 0, 0}), nullptr);
  // A null position is accepted by a caller that wants just the object. The ruin at x 2560 is too
  // far off to matter here.
  EXPECT_EQ(ground_object_point_collision_test({0, 0, 0}, nullptr, nullptr), nullptr);
}

TEST_F(GroundObjects, TheRangeSearchWalksTheClampedBoxFileListsBeforeExtraLists) {
  load({{{0, 0}, {{100, 8, 8, 0, 0, 0}}}, {{0, 1}, {{100, 8, 8, 0, 0, 0}}},
        {{63, 0}, {{100, 8, 8, 0, 0, 0}}}});
  // The first extra record is empty, so the search has to step over it and return the second.
  add_extra(0, 0, {{0, 9, 9, 0, 0, 0}, {100, 9, 9, 0, 0, 0}});
  GroundObjectRecord* sector_0 = get_ground_object_records(static_sector_lists[0]);
  GroundObjectRecord* sector_1 = get_ground_object_records(static_sector_lists[1]);
  GroundObjectRecord* extra = get_ground_object_records(extra_table_[0]);
  const Vector3 corner{100, 100, 0};
  Vector3 at{};
  // The last argument is 0 to start a search and 1 to continue it. The box would reach below
  // sector 0 and is clamped there.
  EXPECT_EQ(get_ground_object_in_range(corner, 2 * SECTOR, &at, 0), &sector_0[0]);
  EXPECT_EQ(at, (Vector3{2048, 2048, 0}));
  // A continued search keeps the range it was started with: the 0 passed here is ignored, or
  // sector (0, 1), over 4 million units away, could not be found next.
  EXPECT_EQ(get_ground_object_in_range(corner, 0, &at, 1), &extra[1]);
  EXPECT_EQ(get_ground_object_in_range(corner, 0, &at, 1), &sector_1[0]);
  // Running out of objects returns null once and marks the search completed; asking again after
  // that is fatal.
  EXPECT_EQ(get_ground_object_in_range(corner, 0, &at, 1), nullptr);  // sector 63 is not near
  EXPECT_EQ(get_ground_object_search_state(), SEARCH_COMPLETED);
  EXPECT_EXIT(
      {
        install_debug_log();
        get_ground_object_in_range(corner, 0, &at, 1);
      },
      ::testing::ExitedWithCode(10), "Attempted to continue completed search\\.");
  // Higher than the range: nothing at all, and the finished search stays so.
  EXPECT_EQ(get_ground_object_in_range({100, 100, 5000}, 4000, &at, 0), nullptr);
  EXPECT_EQ(get_ground_object_search_state(), SEARCH_COMPLETED);
}

TEST_F(GroundObjects, ObjectNumbersTheLibraryLacksAreNeverDrawnOrHit) {
  // Neither number was added in SetUp. Both records stand exactly on the tested spot, so distance
  // can't be why they are missed.
  load({{{2, 2}, {{999, 8, 8, 0, 0, 0}, {5000, 8, 8, 0, 0, 0}}}});
  const Vector3 spot{2 * SECTOR + 2048, 2 * SECTOR + 2048, 0};
  EXPECT_EQ(ground_object_point_collision_test(spot, nullptr, nullptr), nullptr);
  EXPECT_EQ(ground_object_line_collision_test({spot.x - 100, spot.y, 0}, {spot.x + 100, spot.y, 0},
                                              nullptr, nullptr),
            nullptr);
  GroundObjectRecord* records = get_ground_object_records(static_sector_lists[64 * 2 + 2]);
  craterise_ground_object(&records[1]);
  // With no object to look up a destroyed form in, cratering falls back to removing the record.
  EXPECT_EQ(records[1].object_number, 0);
  ObjectBufferEntry entry{OBJECT_BUFFER_GROUND_OBJECT, 100, {}, nullptr};
  entry.payload.word[0] = 5000;
  draw_ground_object(&entry);  // nothing to draw, nothing read
}

TEST_F(GroundObjects, ContinuingASearchNeverStartedIsFatal) {
  // An empty file still loads and leaves no search started, which has its own message, different
  // from that of a completed search.
  load({});
  Vector3 at{};
  EXPECT_EXIT(
      {
        install_debug_log();
        get_ground_object_in_range({0, 0, 0}, 100, &at, 1);
      },
      ::testing::ExitedWithCode(10), "Attempted to continue invalid search\\.");
}

TEST_F(GroundObjects, TheSectorsObjectsAreQueuedWithTheirHeadingLiveryAndFlags) {
  load({{{32, 32}, {{100, 8, 8, 0x4000, 9, GROUND_OBJECT_LIVERY}, {0, 8, 8, 0, 0, 0},
                    {101, 8, 9, 0x8000, 0, 0}}}});
  look_from(32 * SECTOR, 32 * SECTOR - 10000, 1000);
  // The scan takes its sector from these globals, so they must be set before the call.
  x_sector = y_sector = 32;
  scan_ground_objects();
  // Two of the three records are queued: the one with number 0 is left out and leaves no gap in
  // the buffer.
  ASSERT_EQ(num_buffered_objects, 2);
  const ObjectBufferEntry& hut = object_buffer[0];
  EXPECT_EQ(hut.type, OBJECT_BUFFER_GROUND_OBJECT);
  EXPECT_GT(hut.range, 0);
  // The words are number, x, y, heading, livery flag and livery. A record offset of 8 becomes 8 *
  // 256 = 2048, and the 16-bit heading 0x4000 moves up to 0x40000000.
  const int32_t expected[6] = {100, 32 * SECTOR + 2048, 32 * SECTOR + 2048, 0x40000000, 1, 9};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(hut.payload.word[i], expected[i]) << i;
  EXPECT_EQ(object_buffer[1].payload.word[4], 0);
}

}  // namespace
}  // namespace vrel
