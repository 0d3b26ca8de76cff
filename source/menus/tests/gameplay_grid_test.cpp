// The gameplay grid over a small theatre of our own: four theatres, flat but
// for hills in Korea's sectors 30 and 31 by 30, whose ground object files
// hold a few buildings and a tree, and an object library of plain boxes
// whose heights order the dynamic lists.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/terrain.h"
#include "library/config/preferences.h"
#include "library/maths/trig_tables.h"
#include "library/system/exit_list.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "source/drone/drone_headers.h"
#include "source/drone/waypoints.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/missions.h"
#include "source/weapons/targets.h"
#include "tools/data_builder/data_3d_model.h"

namespace vrel {
namespace {

constexpr int32_t SECTOR = 1 << 22;
constexpr int32_t STEP = 256;
constexpr int32_t BUILDING = 300;       // takes its cell's side
constexpr int32_t SIDELESS_HUT = 301;   // does not
constexpr int32_t TREE = 13;

// The theatre's own objects: in sector (10, 10) a building, a hut and a
// tree; in sector (20, 20) one building.
const test_support::TestGroundObjects STATIC_OBJECTS = {
    {{10, 10},
     {{BUILDING, 100, 100, 0, 0, 0}, {SIDELESS_HUT, 200, 200, 0, 0, 1 << 1}, {TREE, 50, 50, 0, 0, 0}}},
    {{20, 20}, {{BUILDING, 1000, 1000, 0, 0, 0}}},
};

int32_t at(int32_t sector, int32_t steps) { return sector * SECTOR + steps * STEP; }

class Grid : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    using namespace data_builder;
    compute_trig_tables();
    std::vector<ObjectModel> models;
    const auto add = [&models](int32_t number, int32_t height, int32_t game_flags = 0) {
      models.push_back({number, 0, "Box", "Plain box", part(box(-256, 256, -256, 256, 0, height), Paint{}), {}});
      models.back().flags = OBJECT_COLLIDABLE;
      models.back().game_flags = game_flags;
    };
    // Heights: the Abrams tallest, the two Shilka numbers alike, the APCs lowest.
    for (const auto& [number, height] : std::vector<std::pair<int32_t, int32_t>>{
             {244, 1500}, {80, 1400}, {203, 900}, {99, 800}, {100, 800}, {211, 800},
             {90, 600}, {93, 600}, {54, 500}, {208, 500}, {TREE, 2000}, {19, 2000}})
      add(number, height);
    add(BUILDING, 3000, OBJECT_ON_MAP);
    add(SIDELESS_HUT, 400);
    const std::vector<uint8_t> objects = encode_object_library(models);
    const std::vector<uint8_t> textures = encode_texture_library({});
    install_3d_object_library(objects.data(), objects.size(), textures.data(), textures.size(), "grid");
    initialise_drone_headers();
  }
  static void TearDownTestSuite() { release_3d_object_library(); }

  void SetUp() override {
    set_preferences_filename("prefs.cfg");
    std::vector<uint8_t> hills = test_support::make_test_grid();
    for (int i = 120; i <= 128; ++i)
      for (int j = 120; j <= 124; ++j) test_support::set_test_post(hills, i, j, 700);
    for (const char* theatre : {"vurav.wz", "korea.wz", "afghan.wz", "saratov.wz"}) {
      test_support::write_test_theatre(tree_.cwd(), theatre,
                                       std::string(theatre) == "korea.wz" ? hills : std::vector<uint8_t>{});
      test_support::write_bytes(tree_.in_cwd(std::string(theatre) + "/GNDOBJS.BIN"),
                                test_support::make_test_ground_object_file(STATIC_OBJECTS));
    }
    set_map(MAP_VURAV);
    destroy_all_gameplay_data();
    clear_dynamic_ground_objects();
  }
  void TearDown() override {
    destroy_all_gameplay_data();
    clear_dynamic_ground_objects();
    // Every record the grid lent is back in the pool.
    EXPECT_EQ(get_number_active_targets(), 0);
    do_registered_exits();
  }

  static void fill_sides(int32_t side) {
    for (int32_t x = 0; x < GAMEPLAY_SECTORS; ++x)
      for (int32_t y = 0; y < GAMEPLAY_SECTORS; ++y) set_gameplay_side(side, x * SECTOR, y * SECTOR);
  }
  static int32_t front(int32_t x, int32_t y) { return get_distance_to_front_line(x * SECTOR, y * SECTOR); }
  static GameplayCell& cell(int32_t x, int32_t y) { return gameplay_grid.gameplay_data[x][y]; }
  static int32_t free_records() {
    int32_t n = 0;
    for (const GameplayObject& o : gameplay_grid.gameplay_objects) n += o.type == GAMEPLAY_FREE;
    return n;
  }
  static std::span<GroundObjectRecord> dynamic_list(int32_t x, int32_t y) {
    int16_t* list = dynamic_ground_objects.dynamic_sector_lists[64 * x + y];
    if (!list) return {};
    return {get_ground_object_records(list), static_cast<std::size_t>(get_ground_object_count(list))};
  }
  static GroundObjectRecord& static_record(int32_t x, int32_t y, int index) {
    return get_ground_object_records(static_sector_lists[64 * x + y])[index];
  }

  test_support::TemporaryTree tree_;
};

TEST_F(Grid, FrontDistancesAreStepsToTheNearestInnerSectorOfAChangingSide) {
  // A grid no mission has filled, and a cleared one, are neutral without a front.
  initialise_front_distances();
  for (int32_t x = 0; x < 64; ++x)
    for (int32_t y = 0; y < 64; ++y) ASSERT_EQ(front(x, y), 255) << x << "," << y;

  // One enemy sector in an allied field: it and its four neighbours are the
  // front; everything else counts four-neighbour steps to the nearest of them.
  fill_sides(GAMEPLAY_SIDE_ALLIED);
  set_gameplay_side(GAMEPLAY_SIDE_ENEMY, 20 * SECTOR, 30 * SECTOR);
  initialise_front_distances();
  const int32_t front_sectors[5][2] = {{20, 30}, {19, 30}, {21, 30}, {20, 29}, {20, 31}};
  for (int32_t x = 0; x < 64; ++x) {
    for (int32_t y = 0; y < 64; ++y) {
      int32_t nearest = 1000;
      for (const auto& f : front_sectors) nearest = std::min(nearest, std::abs(x - f[0]) + std::abs(y - f[1]));
      ASSERT_EQ(front(x, y), nearest) << x << "," << y;
    }
  }
  EXPECT_EQ(front(0, 0), 49);
  EXPECT_EQ(get_distance_to_front_line(20 * SECTOR + SECTOR - 1, 30 * SECTOR), 0);

  // Only inner sectors are examined: an enemy sector on the edge puts its
  // inner neighbour at the front, itself one step off it; one in a corner
  // touches no inner sector at all.
  fill_sides(GAMEPLAY_SIDE_ALLIED);
  set_gameplay_side(GAMEPLAY_SIDE_ENEMY, 0, 30 * SECTOR);
  initialise_front_distances();
  EXPECT_EQ(front(0, 30), 1);
  EXPECT_EQ(front(1, 30), 0);
  EXPECT_EQ(front(0, 29), 2);  // beside the edge sector, two steps from the front
  fill_sides(GAMEPLAY_SIDE_ALLIED);
  set_gameplay_side(GAMEPLAY_SIDE_ENEMY, 63 * SECTOR, 63 * SECTOR);
  initialise_front_distances();
  EXPECT_EQ(front(63, 63), 255);
  EXPECT_EQ(front(31, 31), 255);

  for (const auto& [x, y] : {std::pair{-1, 0}, {0, -1}, {1 << 28, 0}, {0, 1 << 28}})
    EXPECT_EQ(get_distance_to_front_line(x, y), -1) << x << "," << y;
}

TEST_F(Grid, SidesAreSetAndReadPerSectorOnlyInsideTheTheatre) {
  cell(5, 6).flags |= 0x100;  // a bit the side leaves alone
  const struct {
    const char* what;
    int32_t side, x, y;
    int32_t read_x, read_y, expected;
  } cases[] = {
      {"a cleared cell", -99, 0, 0, 5 * SECTOR, 6 * SECTOR, GAMEPLAY_SIDE_NEUTRAL},
      {"enemy", 2, 5 * SECTOR + 17, 6 * SECTOR + SECTOR - 1, 5 * SECTOR, 6 * SECTOR, 2},
      {"allied", 1, 5 * SECTOR, 6 * SECTOR, 5 * SECTOR + SECTOR - 1, 6 * SECTOR, 1},
      {"none", 0, 5 * SECTOR, 6 * SECTOR, 5 * SECTOR, 6 * SECTOR, 0},
      {"a side past neutral is refused", 5, 5 * SECTOR, 6 * SECTOR, 5 * SECTOR, 6 * SECTOR, 0},
      {"a negative side is refused", -1, 5 * SECTOR, 6 * SECTOR, 5 * SECTOR, 6 * SECTOR, 0},
      {"the last sector", 2, (1 << 28) - 1, (1 << 28) - 1, 63 * SECTOR, 63 * SECTOR, 2},
      {"off the map is not set", 1, 1 << 28, 0, 63 * SECTOR, 0, GAMEPLAY_SIDE_NEUTRAL},
      {"off the map reads none", 1, -1, 0, -1, 0, 0},
      {"nor past the far edge", 1, 0, 1 << 28, 0, 1 << 28, 0},
  };
  for (const auto& c : cases) {
    set_gameplay_side(c.side, c.x, c.y);
    EXPECT_EQ(get_gameplay_side(c.read_x, c.read_y), c.expected) << c.what;
  }
  EXPECT_EQ(cell(5, 6).flags & 0x100, 0x100);
  EXPECT_EQ(get_gameplay_cell(-1, 0), nullptr);
  EXPECT_EQ(get_gameplay_cell(5 * SECTOR + 1, 6 * SECTOR + 2), &cell(5, 6));
}

TEST_F(Grid, ObjectsFillTheirKindsSlotsAndOverflowLeavesTheRecordFree) {
  const int32_t x = 7 * SECTOR + 1000, y = 8 * SECTOR + 511;
  add_gameplay_object(GAMEPLAY_AAA, x, y);
  add_gameplay_object(GAMEPLAY_AAA, x + 256, y);
  add_gameplay_object(GAMEPLAY_AAA, x + 512, y);  // a cell holds two
  add_gameplay_object(GAMEPLAY_RECON, x, y);
  add_gameplay_object(GAMEPLAY_RECON, x, y);  // and one recon point
  add_gameplay_object(GAMEPLAY_EXTRA, -1, y);
  add_gameplay_object(GAMEPLAY_EXTRA, x, 1 << 28);
  EXPECT_EQ(free_records(), MAX_GAMEPLAY_OBJECTS - 3);
  const GameplayCell& c = cell(7, 8);
  ASSERT_NE(c.aaa[0], nullptr);
  ASSERT_NE(c.aaa[1], nullptr);
  EXPECT_EQ(c.aaa[0]->type, GAMEPLAY_AAA);
  EXPECT_EQ(c.aaa[0]->x, 7 * SECTOR + 768);  // both rounded down to 256
  EXPECT_EQ(c.aaa[0]->y, 8 * SECTOR + 256);
  EXPECT_EQ(c.aaa[1]->x, 7 * SECTOR + 1024);
  EXPECT_EQ(c.aaa[0]->own_target, nullptr);
  EXPECT_EQ(c.recon[0]->type, GAMEPLAY_RECON);
  EXPECT_EQ(c.sam[0], nullptr);

  // Every record taken: the next one is not added anywhere.
  destroy_all_gameplay_data();
  for (int32_t i = 0; i < MAX_GAMEPLAY_OBJECTS; ++i)
    add_gameplay_object(GAMEPLAY_EXTRA, (i / 4 % 64) * SECTOR, (i / 256) * SECTOR);
  EXPECT_EQ(free_records(), 0);
  add_gameplay_object(GAMEPLAY_KEEP, 40 * SECTOR, 40 * SECTOR);
  EXPECT_EQ(cell(40, 40).keep[0], nullptr);
  destroy_all_gameplay_data();
  EXPECT_EQ(free_records(), MAX_GAMEPLAY_OBJECTS);
  EXPECT_EQ(cell(0, 0).extra[0], nullptr);
  EXPECT_EQ(get_gameplay_side(0, 0), GAMEPLAY_SIDE_NEUTRAL);

  for (int32_t type : {0, 9}) {
    EXPECT_EXIT(add_gameplay_object(type, x, y), ::testing::ExitedWithCode(255),
                "Adding Unknown Gameplay Object")
        << type;
  }
}

TEST_F(Grid, PlacedSitesStandAsTheVehicleOfTheirMapAndSide) {
  const struct {
    int32_t map, side, type;
    uint16_t object, heading, livery;
  } cases[] = {
      {MAP_KOREA, 2, GAMEPLAY_AAA, 211, 0x8000, 0},  // enemies never wear it in Korea
      {MAP_VURAV, 1, GAMEPLAY_AAA, 100, 0, 0},       // placed as 99
      {MAP_AFGHAN, 2, GAMEPLAY_AAA, 100, 0x8000, 1},
      {MAP_KOREA, 2, GAMEPLAY_SAM, 80, 0x8000, 0},
      {MAP_VURAV, 2, GAMEPLAY_SAM, 203, 0x8000, 1},
      {MAP_KOREA, 3, GAMEPLAY_SAM, 203, 0, 0},
      {MAP_KOREA, 2, GAMEPLAY_TANKS, 244, 0x8000, 0},
      {MAP_VURAV, 2, GAMEPLAY_TANKS, 90, 0x8000, 1},
      {MAP_VURAV, 1, GAMEPLAY_TANKS, 93, 0, 0},
      {MAP_VURAV, 3, GAMEPLAY_TANKS, 93, 0, 0},
      {MAP_SARATOV, 1, GAMEPLAY_TANKS, 90, 0, 0},
      {MAP_KOREA, 1, GAMEPLAY_TANKS, 90, 0, 0},
      {MAP_KOREA, 2, GAMEPLAY_APC, 208, 0x8000, 0},
      {MAP_AFGHAN, 2, GAMEPLAY_APC, 54, 0x8000, 1},
      {MAP_SARATOV, 3, GAMEPLAY_APC, 54, 0, 0},
  };
  for (const auto& c : cases) {
    set_map(c.map);
    destroy_all_gameplay_data();
    set_gameplay_side(c.side, 12 * SECTOR, 34 * SECTOR);
    add_gameplay_object(c.type, 12 * SECTOR + 5 * STEP, 34 * SECTOR + 9 * STEP);
    place_dynamic_gameplay_objects();
    const auto list = dynamic_list(12, 34);
    ASSERT_EQ(list.size(), 1u) << c.map << " " << c.type;
    const GroundObjectRecord& r = list[0];
    const std::string what = "map " + std::to_string(c.map) + " side " + std::to_string(c.side) +
                             " type " + std::to_string(c.type);
    EXPECT_EQ(r.object_number, c.object) << what;
    EXPECT_EQ(r.heading, c.heading) << what;
    EXPECT_EQ(r.x, 5) << what;
    EXPECT_EQ(r.y, 9) << what;
    EXPECT_EQ(r.animation_flags, 0) << what;
    EXPECT_EQ(r.flags, (c.side << 1) | (c.livery ? GROUND_OBJECT_LIVERY : 0)) << what;
    // The site's heading stays as placed; only its vehicle turns.
    EXPECT_EQ(cell(12, 34).aaa[0] ? cell(12, 34).aaa[0]->heading : 0, 0) << what;
  }
}

TEST_F(Grid, DynamicListsKeepTheTallestFirstAndGrowByHalves) {
  const int32_t x = 3 * SECTOR, y = 4 * SECTOR;
  insert_dynamic_ground_object(x + 1 * STEP, y, 54, 0, 1);
  insert_dynamic_ground_object(x + 2 * STEP, y, 80, 0, 1);
  insert_dynamic_ground_object(x + 3 * STEP, y, 208, 0, 1);  // as tall as the BMP2: after it
  insert_dynamic_ground_object(x + 4 * STEP, y, 99, 0x40000000, 2);
  GroundObjectRecord* last = insert_dynamic_ground_object(x + 5 * STEP, y, 100, 0, 1);
  const auto list = dynamic_list(3, 4);
  ASSERT_EQ(list.size(), 5u);
  const uint16_t objects[] = {80, 100, 100, 54, 208};
  const uint16_t steps[] = {2, 4, 5, 1, 3};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(list[i].object_number, objects[i]) << i;
    EXPECT_EQ(list[i].x, steps[i]) << i;
  }
  EXPECT_EQ(last, &list[2]);
  EXPECT_EQ(list[1].heading, 0x4000);
  EXPECT_EQ(find_dynamic_ground_object(x + 3 * STEP + 255, y + 255), &list[4]);
  EXPECT_EQ(find_dynamic_ground_object(x + 6 * STEP, y), nullptr);
  EXPECT_EQ(find_dynamic_ground_object(-1, y), nullptr);

  // Room for 32, then 48, then 72, the records kept in order across each move.
  EXPECT_EQ(dynamic_ground_objects.size_allocated[64 * 3 + 4], 32);
  for (int i = 5; i < 33; ++i) insert_dynamic_ground_object(x + (10 + i) * STEP, y, 54, 0, 1);
  EXPECT_EQ(dynamic_ground_objects.size_allocated[64 * 3 + 4], 48);
  for (int i = 33; i < 49; ++i) insert_dynamic_ground_object(x + (10 + i) * STEP, y, 54, 0, 1);
  EXPECT_EQ(dynamic_ground_objects.size_allocated[64 * 3 + 4], 72);
  const auto grown = dynamic_list(3, 4);
  ASSERT_EQ(grown.size(), 49u);
  EXPECT_EQ(grown[0].object_number, 80);
  EXPECT_EQ(grown[3].x, 1);
  EXPECT_EQ(grown[48].x, 10 + 48);

  clear_dynamic_ground_objects();
  EXPECT_EQ(dynamic_ground_objects.dynamic_sector_lists[64 * 3 + 4], nullptr);
  EXPECT_EQ(dynamic_ground_objects.size_allocated[64 * 3 + 4], 0);

  EXPECT_EXIT(insert_dynamic_ground_object(1 << 28, y, 54, 0, 1), ::testing::ExitedWithCode(255),
              "Cannot play dynamic ground object outside map");
  EXPECT_EXIT(insert_dynamic_ground_object(x, y, 55, 0, 1), ::testing::ExitedWithCode(255),
              "Dynamic ground object 55 is not in the object library");
  EXPECT_EXIT(insert_dynamic_ground_object(x, y, 1019, 0, 1), ::testing::ExitedWithCode(255),
              "Dynamic ground object 1019");
}

TEST_F(Grid, AMissionsSitesAreDrawnByTheEngineAndHoldTargetRecordsUntilTheNextPlacement) {
  set_map(MAP_KOREA);
  fill_sides(GAMEPLAY_SIDE_ALLIED);
  set_gameplay_side(GAMEPLAY_SIDE_ENEMY, 30 * SECTOR, 30 * SECTOR);
  set_gameplay_side(GAMEPLAY_SIDE_ENEMY, 63 * SECTOR, 63 * SECTOR);
  const int32_t sam_x = 30 * SECTOR + 40 * STEP, sam_y = 30 * SECTOR + 60 * STEP;
  add_gameplay_object(GAMEPLAY_SAM, sam_x, sam_y);
  add_gameplay_object(GAMEPLAY_TANKS, sam_x, sam_y);  // a tank group on the same spot
  add_gameplay_object(GAMEPLAY_AAA, 31 * SECTOR, 30 * SECTOR);
  add_gameplay_object(GAMEPLAY_APC, 31 * SECTOR, 30 * SECTOR + STEP);
  add_gameplay_object(GAMEPLAY_KEEP, 31 * SECTOR, 30 * SECTOR + 2 * STEP);
  // The theatre's last row and column are the mission's as much as any.
  add_gameplay_object(GAMEPLAY_AAA, 63 * SECTOR + 9 * STEP, 63 * SECTOR + 9 * STEP);
  initialise_front_distances();
  place_dynamic_gameplay_objects();

  // Sites stand on the hills as on the plain.
  ASSERT_GT(get_terrain_elevation(sam_x, sam_y), 0);
  ASSERT_GT(get_terrain_elevation(31 * SECTOR, 30 * SECTOR), 0);
  GameplayObject* sam = cell(30, 30).sam[0];
  GameplayObject* aaa = cell(31, 30).aaa[0];
  GameplayObject* edge = cell(63, 63).aaa[0];
  ASSERT_TRUE(sam && aaa && edge);
  ASSERT_NE(sam->own_target, nullptr);
  ASSERT_NE(aaa->own_target, nullptr);
  ASSERT_NE(edge->own_target, nullptr);
  EXPECT_EQ(cell(30, 30).tanks[0]->own_target, nullptr);
  EXPECT_EQ(cell(31, 30).apc[0]->own_target, nullptr);
  EXPECT_EQ(get_number_active_targets(), 3);
  EXPECT_EQ(count_gameplay_site_targets(), 3);

  // Each site's record is its own vehicle, not the taller tank beside it,
  // at the site's position, and it carries its cell's side.
  const auto* sam_vehicle = static_cast<const GroundObjectRecord*>(sam->own_target->object);
  EXPECT_EQ(sam_vehicle->object_number, 80);
  EXPECT_EQ(dynamic_list(30, 30)[0].object_number, 244);
  EXPECT_EQ(sam->own_target->kind, TARGET_GROUND_OBJECT);
  EXPECT_EQ(sam->own_target->position.x, sam_x);
  EXPECT_EQ(sam->own_target->position.y, sam_y);
  EXPECT_EQ(get_target_side(sam->own_target), GAMEPLAY_SIDE_ENEMY);
  EXPECT_EQ(get_target_side(aaa->own_target), GAMEPLAY_SIDE_ALLIED);
  EXPECT_EQ(get_target_object_number(aaa->own_target), 100);  // allied in Korea: a Shilka
  EXPECT_EQ(get_target_max_weapon_range(sam->own_target), SAM_MAX_RANGE);
  EXPECT_EQ(dynamic_list(63, 63).size(), 1u);
  EXPECT_EQ(dynamic_list(31, 30).size(), 2u);  // the keep point has no vehicle

  // The engine sees the dynamic objects beside the theatre's own.
  EXPECT_EQ(locate_ground_object({sam_x, sam_y, 0}), &dynamic_list(30, 30)[0]);
  EXPECT_EQ(locate_ground_object({63 * SECTOR + 9 * STEP, 63 * SECTOR + 9 * STEP, 0}),
            &dynamic_list(63, 63)[0]);

  // Placing again (the planning map's view does) gives the old records back.
  for (int i = 0; i < 10; ++i) place_dynamic_gameplay_objects();
  EXPECT_EQ(get_number_active_targets(), 3);

  // What the sites aim at during a flight is let go at its end.
  sam->acquired_target = designate_fixed_point_target({1, 2, 3});
  EXPECT_EQ(get_number_active_targets(), 4);
  release_gameplay_acquired_targets();
  EXPECT_EQ(sam->acquired_target, nullptr);
  EXPECT_EQ(get_number_active_targets(), 3);

  // A wipe gives back both records of every site, the acquired one first.
  aaa->acquired_target = designate_fixed_point_target({1, 2, 3});
  destroy_all_gameplay_data();
  EXPECT_EQ(get_number_active_targets(), 0);
  EXPECT_EQ(cell(30, 30).sam[0], nullptr);
  EXPECT_EQ(sam->type, GAMEPLAY_FREE);
  EXPECT_EQ(sam->own_target, nullptr);
}

TEST_F(Grid, StaticObjectsThatTakeASideTakeTheirCells) {
  set_gameplay_side(GAMEPLAY_SIDE_ENEMY, 10 * SECTOR, 10 * SECTOR);
  initialise_static_objects();
  EXPECT_EQ(static_record(10, 10, 0).flags, 2 << 1);
  EXPECT_EQ(static_record(10, 10, 1).flags, 1 << 1);  // the hut keeps its own
  EXPECT_EQ(static_record(20, 20, 0).flags, 3 << 1);  // a cleared cell is neutral
  set_gameplay_side(GAMEPLAY_SIDE_ALLIED, 10 * SECTOR, 10 * SECTOR);
  static_record(10, 10, 0).flags |= GROUND_OBJECT_DESTROYED;
  initialise_static_objects();
  EXPECT_EQ(static_record(10, 10, 0).flags, (1 << 1) | GROUND_OBJECT_DESTROYED);
}

TEST_F(Grid, TheNearestObjectIsSoughtInThePointsOwnSectorOnly) {
  insert_dynamic_ground_object(at(10, 110), at(10, 100), 54, 0, 1);  // 10 steps from the building
  GroundObjectRecord& building = static_record(10, 10, 0);
  GroundObjectRecord& hut = static_record(10, 10, 1);
  GroundObjectRecord& vehicle = dynamic_list(10, 10)[0];
  const struct {
    const char* what;
    int32_t x, y;
    const GroundObjectRecord* nearest;
  } cases[] = {
      {"on the building", at(10, 100), at(10, 100), &building},
      {"within the same step", at(10, 100) + 255, at(10, 100) + 255, &building},
      {"as far from both: the dynamic one", at(10, 105), at(10, 100), &vehicle},
      {"nearer the vehicle", at(10, 108), at(10, 100), &vehicle},
      {"on the tree: the building beyond it", at(10, 50), at(10, 50), &building},
      {"99 steps from the hut", at(10, 299), at(10, 200), &hut},
      {"100 steps from the hut", at(10, 300), at(10, 200), nullptr},
      {"in the next sector", at(11, 0), at(10, 100), nullptr},
      {"off the map", -1, at(10, 100), nullptr},
  };
  for (const auto& c : cases) EXPECT_EQ(get_nearest_target_object(c.x, c.y), c.nearest) << c.what;
}

TEST_F(Grid, EachLaserPointMarksTheNearestObjectNotYetMarked) {
  insert_dynamic_ground_object(at(10, 100), at(10, 100), 54, 0, 1);  // on the building
  add_gameplay_object(GAMEPLAY_LASER, at(10, 101), at(10, 101));
  add_gameplay_object(GAMEPLAY_LASER, at(10, 101), at(10, 101));
  GroundObjectRecord& building = static_record(10, 10, 0);
  GroundObjectRecord& vehicle = dynamic_list(10, 10)[0];
  GroundObjectRecord& other = static_record(20, 20, 0);
  other.flags |= GROUND_OBJECT_LASER_DESIGNATED;  // left from an earlier flight
  find_laser_objects();
  // The theatre's own object wins the tie; the second point takes the next.
  EXPECT_TRUE(building.flags & GROUND_OBJECT_LASER_DESIGNATED);
  EXPECT_TRUE(vehicle.flags & GROUND_OBJECT_LASER_DESIGNATED);
  EXPECT_FALSE(static_record(10, 10, 1).flags & GROUND_OBJECT_LASER_DESIGNATED);
  EXPECT_FALSE(other.flags & GROUND_OBJECT_LASER_DESIGNATED);

  destroy_all_gameplay_data();
  add_gameplay_object(GAMEPLAY_LASER, at(10, 60), at(10, 60));  // by the tree, any distance
  find_laser_objects();
  EXPECT_TRUE(static_record(10, 10, 2).flags & GROUND_OBJECT_LASER_DESIGNATED);
  EXPECT_FALSE(building.flags & GROUND_OBJECT_LASER_DESIGNATED);
  EXPECT_FALSE(vehicle.flags & GROUND_OBJECT_LASER_DESIGNATED);
}

TEST_F(Grid, ALandingCountsNearTheLastWaypointOnFriendlyGround) {
  // The waypoint stands in a neutral sector near its corner with an allied,
  // an enemy and a sideless one.
  Waypoint last{};
  last.x = 8 * SECTOR + 200000;
  last.y = 8 * SECTOR + 200000;
  set_gameplay_side(GAMEPLAY_SIDE_ALLIED, 7 * SECTOR, 8 * SECTOR);
  set_gameplay_side(GAMEPLAY_SIDE_ENEMY, 8 * SECTOR, 7 * SECTOR);
  set_gameplay_side(GAMEPLAY_SIDE_NONE, 7 * SECTOR, 7 * SECTOR);
  const struct {
    const char* what;
    int32_t x, y, close;
  } cases[] = {
      {"767999 units off, on neutral ground", last.x, last.y + 767999, 1},
      {"768000 units off", last.x, last.y + 768000, 0},
      {"diagonally within reach", last.x + 543000, last.y + 543000, 1},
      {"diagonally beyond", last.x + 543100, last.y + 543100, 0},
      {"on allied ground", last.x - 300000, last.y, 1},
      {"on enemy ground", last.x, last.y - 300000, 0},
      {"on ground of no side", last.x - 300000, last.y - 300000, 0},
      {"off the map", -1, last.y, 0},
      {"as far as can be", INT32_MAX, INT32_MIN, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(close_enough_for_successful_landing(c.x, c.y, &last), c.close) << c.what;
  EXPECT_EXIT(close_enough_for_successful_landing(0, 0, nullptr), ::testing::ExitedWithCode(255),
              "could not find last waypoint");
}

}  // namespace
}  // namespace vrel
