// Mobile objects: the sector lists and their hooks, queuing with shadows,
// the collision and box tests and the range search.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/3dvisual/terrain.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/sector_scan.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/tests/effects_fixture.h"
#include "library/debug/debug_log.h"
#include "library/maths/vectors.h"

namespace vrel {
namespace {

constexpr int32_t SECTOR = 1 << 22;

std::vector<std::string> hook_calls;
void record_place(Object3dInstance* instance) {
  hook_calls.push_back("place " + std::to_string(instance->object_number));
}
void record_remove(Object3dInstance* instance) {
  hook_calls.push_back("remove " + std::to_string(instance->object_number));
}

class MobileObjects : public test_support::EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    initialise_mobile_object_map();
    hook_calls.clear();
    add_object(1, 1000, 500);          // collidable, no shadow
    add_object(2, 2000, 500, 4 | 1);   // casts a shadow
    for (int i = 0; i < 4; ++i) {
      blocks_[i] = {0, 0, 0, test_support::IDENTITY};
      instances_[i] = {};
      instances_[i].object_number = 1;
      instances_[i].world = &blocks_[i];
    }
  }
  // Writes the coordinates straight into the block and lists nothing. Call it before
  // place_mobile_object: a listed instance moved this way would stay in its old sector's list.
  Object3dInstance* at(int i, int32_t x, int32_t y, int32_t z) {
    blocks_[i].x = x;
    blocks_[i].y = y;
    blocks_[i].z = z;
    return &instances_[i];
  }
  Viewpoint blocks_[4];
  Object3dInstance instances_[4];
};

// The object is in three sectors in turn, (5, 5), (6, 5) and (63, 63), and each stay gives one
// place and one remove call. The move within (5, 5), the step between two outside positions and
// the second removal add none, hence six calls.
TEST_F(MobileObjects, HooksRunOnlyWhenTheSectorChangesAndOnlyInsideTheTheatre) {
  set_user_place_mobile_object(record_place);
  set_user_remove_mobile_object(record_remove);
  Object3dInstance* a = at(0, 5 * SECTOR + 10, 5 * SECTOR + 10, 0);
  place_mobile_object(a);
  move_mobile_object(a, 1000, 1000, 50);  // within the sector
  EXPECT_EQ(blocks_[0].x, 5 * SECTOR + 1010);
  move_mobile_object(a, SECTOR, 0, 0);
  EXPECT_EQ(mobile_object_map[64 * 6 + 5], a);
  EXPECT_EQ(mobile_object_map[64 * 5 + 5], nullptr);
  set_mobile_object(a, -100, 5 * SECTOR, 0);  // leaves the theatre
  EXPECT_EQ(mobile_object_map[64 * 6 + 5], nullptr);
  set_mobile_object(a, -5000, 5 * SECTOR, 0);  // outside, nothing listed
  set_mobile_object(a, 0x0fffffff, 0x0fffffff, 0);
  EXPECT_EQ(mobile_object_map[64 * 63 + 63], a);
  remove_mobile_object(a);
  remove_mobile_object(a);  // no longer listed: nothing
  const std::vector<std::string> expected = {"place 1", "remove 1", "place 1", "remove 1",
                                             "place 1", "remove 1"};
  EXPECT_EQ(hook_calls, expected);
  deinitialise_mobile_object_map();
  EXPECT_EQ(user_place_mobile_object, nullptr);
  EXPECT_EQ(user_remove_mobile_object, nullptr);
}

TEST_F(MobileObjects, ListsAreHeadFirstAndUnlinkFromAnyPlace) {
  for (int i = 0; i < 3; ++i) place_mobile_object(at(i, 100 * i, 100, 0));
  EXPECT_EQ(mobile_object_map[0], &instances_[2]);
  // The list runs 2, 1, 0. Taking out 1 joins its neighbours in both directions; taking out the
  // head 2 must also move the map's own pointer to 0 and clear 0's back link.
  remove_mobile_object(&instances_[1]);
  EXPECT_EQ(instances_[2].next, &instances_[0]);
  EXPECT_EQ(instances_[0].previous, &instances_[2]);
  remove_mobile_object(&instances_[2]);
  EXPECT_EQ(mobile_object_map[0], &instances_[0]);
  EXPECT_EQ(instances_[0].previous, nullptr);
}

TEST_F(MobileObjects, ShadowsAreQueuedBeforeTheObjectBelowTheCloudsAndAfterItAbove) {
  draw_shadows = 1;
  shadow_cast_x_factor = 1 << 27;  // half a unit sideways per unit of height
  shadow_cast_y_factor = 0;
  set_ground(1024);
  x_sector = y_sector = 32;
  look_from(32 * SECTOR, 32 * SECTOR - 100000, 50000);
  Object3dInstance* casting = at(0, 32 * SECTOR, 32 * SECTOR, 41024);
  casting->object_number = 2;
  place_mobile_object(casting);
  place_mobile_object(at(1, 32 * SECTOR + 10, 32 * SECTOR, 1200));  // casts none
  scan_mobile_objects();
  ASSERT_EQ(num_buffered_objects, 3);
  EXPECT_EQ(object_buffer[0].type, OBJECT_BUFFER_MOBILE_OBJECT);  // the instance placed last
  EXPECT_EQ(object_buffer[1].type, OBJECT_BUFFER_MOBILE_OBJECT_SHADOW);
  EXPECT_EQ(object_buffer[2].type, OBJECT_BUFFER_MOBILE_OBJECT);
  EXPECT_EQ(object_buffer[2].payload.instance, casting);
  // The shadow point: 40000 up, so 20000 east, on the ground at 1024.
  EXPECT_EQ(object_buffer[1].range,
            get_approx_3d_range(20000, 100000, 1024 - 50000));

  initialise_object_buffer();
  cloud_mode = CLOUD_MODE_ABOVE;
  visual_configuration.cloud_top = 40000;
  // The cloud top now takes the ground's place: the casting object is 1024 units above it, so its
  // shadow lies 512 units east at height 40000. The object at 1200 is under the clouds and is not
  // queued.
  scan_mobile_objects();
  ASSERT_EQ(num_buffered_objects, 2);
  EXPECT_EQ(object_buffer[0].type, OBJECT_BUFFER_MOBILE_OBJECT);
  EXPECT_EQ(object_buffer[1].type, OBJECT_BUFFER_MOBILE_OBJECT_SHADOW);
  EXPECT_EQ(object_buffer[1].range, get_approx_3d_range(512, 100000, 40000 - 50000));

  initialise_object_buffer();
  cloud_mode = CLOUD_MODE_INSIDE;
  scan_mobile_objects();
  EXPECT_EQ(num_buffered_objects, 0);
}

TEST_F(MobileObjects, AShadowLiesAtLeast256UnitsBelowItsObjectNeverBelowZeroAndNotTooDeep) {
  draw_shadows = 1;
  x_sector = y_sector = 32;
  struct Case {
    const char* what;
    int32_t ground, z, eye_back;
    int32_t shadows;
    int32_t shadow_z;
  };
  // The shadow's height is the lower of the ground and 256 units under the object, but at least 0:
  // at sea level 100 - 256 = -156 becomes 0. In the last case the object is 0x80000 units ahead,
  // which is 2048 * 256, and it is queued without a shadow.
  const Case cases[] = {
      {"on the ground", 5120, 5120, 100000, 1, 5120 - 256},
      {"below the ground", 5120, 3000, 100000, 1, 3000 - 256},
      {"at sea level", 0, 100, 100000, 1, 0},
      {"beyond 2048 feet of depth", 0, 1000, 0x80000, 0, 0},
  };
  for (const Case& c : cases) {
    initialise_object_buffer();
    // One instance serves all the cases, so the lists are emptied before it is placed again;
    // otherwise it would be linked in while still listed.
    initialise_mobile_object_map();
    set_ground(c.ground);
    look_from(32 * SECTOR, 32 * SECTOR - c.eye_back, 0);
    Object3dInstance* casting = at(0, 32 * SECTOR, 32 * SECTOR, c.z);
    casting->object_number = 2;
    place_mobile_object(casting);
    scan_mobile_objects();
    ASSERT_EQ(num_buffered_objects, 1 + c.shadows) << c.what;
    if (c.shadows) {
      EXPECT_EQ(object_buffer[0].range, get_approx_3d_range(0, c.eye_back, c.shadow_z)) << c.what;
    }
  }
}

TEST_F(MobileObjects, TheViewersOwnInstanceIsDrawnOnlyWhenAskedFor) {
  Object3dInstance* own = at(0, 100, 100, 0);
  visual_configuration.viewer_instance = own;
  // Drawing shows by its trace: the entry's range of 777 reaches the instance, whose range SetUp
  // left at 0.
  ObjectBufferEntry entry{OBJECT_BUFFER_MOBILE_OBJECT, 777, {}, nullptr};
  entry.payload.instance = own;
  visual_configuration.flags = 0;
  draw_mobile_object(&entry);
  EXPECT_EQ(own->range, 0);
  visual_configuration.flags = 4;
  draw_mobile_object(&entry);
  EXPECT_EQ(own->range, 777);
}

TEST_F(MobileObjects, PointAndLineCollisionsSkipTheTwoGivenInstances) {
  Object3dInstance* a = at(0, 10 * SECTOR, 10 * SECTOR, 5000);
  Object3dInstance* b = at(1, 10 * SECTOR + 3000, 10 * SECTOR, 5000);
  // c is 100 units into sector 11, so the last point of sector 10 is only 101 units from it and
  // still misses.
  Object3dInstance* c = at(2, 11 * SECTOR + 100, 10 * SECTOR, 5000);
  for (Object3dInstance* i : {a, b, c}) place_mobile_object(i);
  // Object 1 has a radius of 1000 here and the test is strict: 999 units away is a hit, 1000 is a
  // miss.
  EXPECT_EQ(mobile_object_point_collision_test({10 * SECTOR + 999, 10 * SECTOR, 5000}, nullptr, nullptr), a);
  EXPECT_EQ(mobile_object_point_collision_test({10 * SECTOR + 1000, 10 * SECTOR, 5000}, nullptr, nullptr), nullptr);
  EXPECT_EQ(mobile_object_point_collision_test({10 * SECTOR, 10 * SECTOR, 5000}, a, nullptr), nullptr);
  // Only the point's own sector is searched.
  EXPECT_EQ(mobile_object_point_collision_test({11 * SECTOR - 1, 10 * SECTOR, 5000}, nullptr, nullptr), nullptr);
  // Going east the line closes from 200 to 50 units north of the centres, so it passes c at about
  // 50 units and a and b at nearly 200. With c skipped, b is a fraction of a unit nearer than a.
  const Vector3 from{10 * SECTOR - 10000, 10 * SECTOR + 200, 5000};
  const Vector3 to{11 * SECTOR + 10000, 10 * SECTOR + 50, 5000};
  EXPECT_EQ(mobile_object_line_collision_test(from, to, nullptr, nullptr), c);  // nearest the line
  EXPECT_EQ(mobile_object_line_collision_test(from, to, c, nullptr), b);
  EXPECT_EQ(mobile_object_line_collision_test(from, to, c, b), a);
  EXPECT_EQ(mobile_object_line_collision_test({-1, 0, 0}, to, nullptr, nullptr), nullptr);
}

// A batch's index answers as the walk along the lists does, ties included
// (instances on a lattice and at one place), across sector and cell edges and
// along lines of fire several sectors long, with instances that cannot be
// hit among them, and after instances entered, left, moved or changed object
// during the batch, or a round was made in it.
TEST_F(MobileObjects, ABatchsLineTestsGiveTheWalksAnswers) {
  add_object(1, 20000, 500);
  add_object(3, 20000, 500, 0);  // cannot be hit, as rounds
  add_object(4, 200000, 3000);   // wider than a cell
  constexpr int32_t CORNER = 10 * SECTOR;  // four sectors meet here
  constexpr int COUNT = 400, MOVED = COUNT, ADDED = COUNT + 1, ROUND = COUNT + 2;
  // Sized once and never grown, since the sector lists and the world pointers hold addresses into
  // both vectors.
  std::vector<Viewpoint> blocks(ROUND + 1, {0, 0, 0, test_support::IDENTITY});
  std::vector<Object3dInstance> instances(ROUND + 1);
  const auto put = [&](int i, int32_t number, int32_t x, int32_t y, int32_t z) {
    instances[i].object_number = number;
    instances[i].world = &blocks[i];
    blocks[i].x = x, blocks[i].y = y, blocks[i].z = z;
  };
  uint32_t seed = 12345;
  // The fixed seed gives the same numbers in each run. The low eight bits are dropped because they
  // repeat after short periods in this kind of generator.
  const auto draw = [&seed](int32_t range) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>((seed >> 8) % static_cast<uint32_t>(range));
  };
  // On a lattice of 5000 units over a few cells each way, so that some tie;
  // a few in a sector of their own, looked at without cells.
  constexpr int32_t APART = 20 * SECTOR + SECTOR / 2;
  // Gives -600000 to 595000 around the centre, less than a sector, so places around CORNER fall in
  // the four sectors that meet there and places around APART stay in one.
  const auto spot = [&](int32_t around) { return around + (draw(240) - 120) * 5000; };
  for (int i = 0; i < COUNT; ++i) {
    const int32_t around = i % 40 == 1 || i % 40 == 2 ? APART : CORNER;
    put(i, i % 3 == 0 ? 3 : i % 17 == 0 ? 4 : 1, spot(around), spot(around), draw(4) * 500);
    // Copies the whole block, so 28 and 29, both object 1, are equally far from any line. The copy
    // has to come before the placing, which goes by the position.
    if (i % 10 == 9 || i % 40 == 2) blocks[i] = blocks[i - 1];  // at the last one's place
    place_mobile_object(&instances[i]);
  }
  std::vector<std::pair<Vector3, Vector3>> lines;
  for (int i = 0; i < 600; ++i) {
    const int32_t reach = i % 4 == 0 ? 1000000 : 20000;
    const int32_t around = i % 8 == 1 ? APART : CORNER;
    const Vector3 from{spot(around), spot(around), draw(4) * 500};
    lines.push_back({from, {from.x + draw(2 * reach) - reach, from.y + draw(2 * reach) - reach, draw(4) * 500}});
  }
  for (int i : {1, 15, 16, 41, 81, 121, 161, 201, 241, 281, 321, 361}) {
    const Viewpoint& b = blocks[i];
    lines.push_back({{b.x - 30000, b.y + 1000, b.z}, {b.x + 30000, b.y + 1000, b.z}});
  }
  // From far off through the lattice and beyond, as a drone aims.
  for (int i = 0; i < 100; ++i) {
    const Vector3 from{CORNER - 3 * SECTOR + draw(SECTOR), CORNER + draw(4 * SECTOR) - 2 * SECTOR, draw(4) * 500};
    const Vector3 to{spot(CORNER), spot(CORNER), draw(4) * 500};
    // Odd lines end at a lattice place; even ones go as far again beyond it, by mirroring the
    // start.
    lines.push_back({from, i % 2 ? to : Vector3{2 * to.x - from.x, 2 * to.y - from.y, to.z}});
  }
  // One to move, and a line through where it goes in its sector.
  put(MOVED, 1, CORNER + 100000, CORNER + 100000, 0);
  place_mobile_object(&instances[MOVED]);
  lines.push_back({{CORNER + 600000, CORNER + 550000, 0}, {CORNER + 600000, CORNER + 650000, 0}});
  const auto answers = [&] {
    std::vector<const Object3dInstance*> found;
    for (const auto& [from, to] : lines)
      found.push_back(mobile_object_line_collision_test(from, to, &instances[0], nullptr));
    return found;
  };
  // Asks twice within a batch, before and after the change, and once more outside it, where the
  // lists are walked. Changes are not undone, so each pass starts from what the earlier ones left.
  const auto expect_the_walks = [&](const std::string& after) {
    begin_line_collision_batch();
    // These answers are thrown away. Without this call the indexes would first be built after the
    // change, and a missed update would not show.
    answers();  // the indexes built
    if (after == "a move in its sector") set_mobile_object(&instances[MOVED], CORNER + 600000, CORNER + 600000, 0);
    // From 600000 this leads to -100000 on both axes, over the corner into sector (9, 9). It
    // relies on the pass before having moved the instance.
    if (after == "a move across sectors") move_mobile_object(&instances[MOVED], -700000, -700000, 0);
    if (after == "a removal") remove_mobile_object(&instances[8]);
    if (after == "a new instance") {
      put(ADDED, 1, blocks[10].x, blocks[10].y, blocks[10].z);
      place_mobile_object(&instances[ADDED]);
    }
    if (after == "a change of object") construct_3d_object(1, &instances[15], &blocks[15], nullptr);
    if (after == "a change to an object that cannot be hit")
      construct_3d_object(3, &instances[16], &blocks[16], nullptr);
    if (after == "a round made") {
      blocks[ROUND] = blocks[20];
      construct_3d_object(3, &instances[ROUND], &blocks[ROUND], nullptr);
      place_mobile_object(&instances[ROUND]);
    }
    const std::vector<const Object3dInstance*> indexed = answers();
    end_line_collision_batch();
    const std::vector<const Object3dInstance*> walked = answers();
    int hits = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(indexed[i], walked[i]) << "line " << i << " after " << after;
      hits += walked[i] != nullptr;
    }
    // Two searches that found nothing would agree as well, so the comparison needs enough hits
    // among its 713 lines.
    EXPECT_GT(hits, 100) << after;
  };
  for (const char* after : {"nothing", "a move in its sector", "a move across sectors", "a removal",
                            "a new instance", "a change of object", "a change to an object that cannot be hit",
                            "a round made"})
    expect_the_walks(after);
}

TEST_F(MobileObjects, TheRangeSearchSurvivesTheRemovalOfItsNextInstance) {
  Object3dInstance* a = at(0, 0, 100, 0);
  Object3dInstance* b = at(1, 100, 100, 0);
  Object3dInstance* c = at(2, 200, 100, 0);
  Object3dInstance* far = at(3, 5 * SECTOR, 100, 0);
  for (Object3dInstance* i : {a, b, c, far}) place_mobile_object(i);  // list: far | c, b, a
  // A last argument of 0 starts a search and 1 goes on with it. After c the next in the list is b;
  // once b is removed the search has to go on at a.
  EXPECT_EQ(get_mobile_object_in_range({0, 0, 0}, 10000, 0), c);
  remove_mobile_object(b);
  EXPECT_EQ(get_mobile_object_in_range({0, 0, 0}, 10000, 1), a);
  // Null marks the end of the search, and the exit test below needs that state: going on from here
  // is what is fatal.
  EXPECT_EQ(get_mobile_object_in_range({0, 0, 0}, 10000, 1), nullptr);
  EXPECT_EXIT(
      {
        install_debug_log();
        get_mobile_object_in_range({0, 0, 0}, 10000, 1);
      },
      ::testing::ExitedWithCode(10), "Attempted to continue completed search\\.");
}

TEST_F(MobileObjects, BoxTestsAreStrictForPointsInclusiveForTheRotatedTestAndReachSubInstances) {
  Object3dHeader& box = add_object(3, 100, 100);
  box.min_x = -100, box.max_x = 100, box.min_y = -200, box.max_y = 200, box.min_z = 0,
  box.max_z = 50;
  Object3dInstance* parent = at(0, 1000, 1000, 0);
  parent->object_number = 3;
  Object3dInstance* child = at(1, 5000, 1000, 0);
  child->object_number = 3;
  // The null first slot is counted and must be passed over to reach the child. Neither instance is
  // placed, as these tests are handed the parent directly.
  Object3dInstance* slots[2] = {nullptr, child};
  parent->sub_instances = slots;
  parent->sub_instance_count = 2;
  // A quarter turn: the parent's forward axis points east.
  blocks_[0].matrix = {{{0, -FIXED_ONE, 0}, {FIXED_ONE, 0, 0}, {0, 0, FIXED_ONE}}};
  EXPECT_EQ(bounding_box_point_collision_test(parent, {1150, 1000, 10}), parent);  // 150 forward
  EXPECT_EQ(bounding_box_point_collision_test(parent, {1000, 1150, 10}), nullptr);  // 150 left
  EXPECT_EQ(bounding_box_point_collision_test(parent, {1200, 1000, 10}), nullptr);  // on the face
  EXPECT_EQ(bounding_box_point_collision_test(parent, {5000, 1100, 10}), child);
  // The last box tested leaves its matrix in a_factors: here the child's identity, not the
  // parent's quarter turn.
  EXPECT_EQ(a_factors, blocks_[1].matrix);
  // This test counts the faces as inside, so 200 forward at height 50, on an edge of the box, is a
  // hit. It does not look at sub-instances: the child's own position gives 0.
  EXPECT_EQ(get_rotated_mobile_object_collision_test(parent, {1200, 1000, 50}), 1);
  EXPECT_EQ(get_rotated_mobile_object_collision_test(parent, {1201, 1000, 50}), 0);
  EXPECT_EQ(get_rotated_mobile_object_collision_test(parent, {5000, 1000, 10}), 0);
}

}  // namespace
}  // namespace vrel
