// The war model over a small theatre: drones listed by the sector the engine
// has them in, radar cover over flat ground and behind a hill, the engage
// step's decisions, the air-defence window round the player, and the target
// records the radars borrow coming back after every flight.
#include <gtest/gtest.h>

#include <vector>

#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/random.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_tasks.h"
#include "source/game_state.h"
#include "source/menus/gameplay_grid.h"
#include "source/models/flight_model.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapon_table.h"
#include "source/zknet/serial_link.h"
#include "tools/data_builder/data_3d_model.h"

namespace vrel {
namespace {

// Coordinates are fixed point: a shift right by 22 gives the sector, so 64 sectors end at
// 0x10000000. A sector is four grid cells wide. Heights have 256 units to the foot, so 25600 is
// 100 feet.
constexpr int32_t SECTOR = 1 << 22;
constexpr int32_t CELL = 1 << 20;  // between grid posts
// These numbers must be among the models SetUpTestSuite installs, since drones, radars and sites
// below are made with them.
constexpr int32_t AIRCRAFT = 34, LONG_RADAR = 46, SHORT_RADAR = 77, SITE = 99;

// The middle of a patch is used so that neither rounding nor the 256-unit steps of a ground
// object's position can push a point into the next patch.
int32_t centre_of_patch(int32_t p) { return p * EWR_PATCH_SIZE + EWR_PATCH_SIZE / 2; }
int32_t sector_centre(int32_t s) { return s * SECTOR + SECTOR / 2; }

// Each test starts with flat ground, no drones and a running war model. A test that needs radars
// or other ground shuts the model down, calls add_ground_radars and set_ground, and initialises it
// again, because cover is worked out during initialisation.
class WarModelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    using namespace data_builder;
    const NodePtr body = part(box(-256, 256, -512, 512, 0, 256), Paint{});
    std::vector<ObjectModel> models;
    // One box serves all four numbers; the tests depend on the object number, not on the shape.
    for (int32_t number : {AIRCRAFT, LONG_RADAR, SHORT_RADAR, SITE})
      models.push_back({number, 0, "Box", "Plain box", body, {}});
    const std::vector<uint8_t> objects = encode_object_library(models);
    const std::vector<uint8_t> textures = encode_texture_library({});
    install_3d_object_library(objects.data(), objects.size(), textures.data(), textures.size(), "war model");
    initialise_weapon_data();
    initialise_drone_headers();
  }
  static void TearDownTestSuite() { release_3d_object_library(); }

  // The registries are emptied before the ground is laid, and the war model comes last because it
  // reads the terrain and the theatre's extra objects.
  void SetUp() override {
    initialise_mobile_object_map();
    destroy_all_tasks();
    destroy_all_gameplay_data();
    user_drone = nullptr;
    model_vp = nullptr;
    game_clock_time = 0;
    num_frames = 0;
    serial_link_connected = 0;
    set_ground([](int, int) { return 0; });
    initialise_war_model();
  }
  // The globals must not outlive the fixture: visual_initialisation points at its theatre member,
  // and user_drone at a drone that destroy_all_tasks has just removed.
  void TearDown() override {
    deinitialise_war_model();
    destroy_all_tasks();
    destroy_all_gameplay_data();
    user_drone = nullptr;
    model_vp = nullptr;
    visual_initialisation = nullptr;
    serial_link_connected = 0;
  }

  // The theatre's ground, post by post, in feet.
  template <class Height>
  void set_ground(Height height) {
    // The theatre is written to the temporary tree first, because initialise_terrain loads it
    // through visual_initialisation.
    test_support::write_test_theatre(tree.cwd(), "TEST.WZ", test_support::make_test_grid(height));
    // The pointer is taken again on each call, so the radars added earlier stay in place when the
    // ground changes. With none added, it is null.
    theatre.extra_ground_objects = extra_lists.empty() ? nullptr : extra_lists.data();
    visual_initialisation = &theatre;
    initialise_terrain();
  }

  // A radar ground object at each point, among the theatre's extra objects.
  void add_ground_radars(const std::vector<std::pair<int32_t, Vector3>>& radars) {
    // Both tables start afresh, so a second call replaces the earlier radars and does not add to
    // them.
    extra_lists.assign(64 * 64, nullptr);
    radar_lists.assign(64 * 64, {});
    for (const auto& [object, at] : radars) {
      // There is one list for each sector, with x as the major index: sector 20,30 is entry 64 *
      // 20 + 30 = 1310.
      std::vector<int16_t>& list = radar_lists[64 * (at.x >> 22) + (at.y >> 22)];
      // The first element of a list is its number of objects, followed by six fields for each. An
      // empty sector has no list at all, not even a zero count.
      if (list.empty()) list.push_back(0);
      ++list[0];
      // The position is the offset inside the sector in steps of 256 units. The largest is
      // 0x3FFFFF >> 8 = 16383, which fits an int16_t; a sector's centre gives 8192.
      for (int16_t field : {static_cast<int16_t>(object), static_cast<int16_t>((at.x & 0x3FFFFF) >> 8),
                            static_cast<int16_t>((at.y & 0x3FFFFF) >> 8), int16_t{0}, int16_t{0}, int16_t{0}})
        list.push_back(field);
    }
    // The pointers are taken only when every list is complete, because push_back may move a list's
    // storage.
    for (std::size_t i = 0; i < radar_lists.size(); ++i)
      if (!radar_lists[i].empty()) extra_lists[i] = radar_lists[i].data();
    theatre.extra_ground_objects = extra_lists.data();
  }

  // The side is set on the task, and drones made from the task take it from there.
  static Task* make_task(int32_t side, int32_t type = 9) {
    Task* task = create_task();
    set_task_side(task, side);
    set_task_type(task, type);
    return task;
  }
  // A drone of the class listed where the engine has it.
  static Drone* make_drone(Task* task, int32_t drone_class, int32_t x, int32_t y, int32_t z = 25600) {
    // Class and position must be set before place_mobile_object, because placing the drone is what
    // enters it in the war model, by its class and in the sector of its position.
    Drone* d = create_drone(task);
    set_drone_object_number(d, AIRCRAFT);
    d->drone_class = drone_class;
    d->viewpoint.x = x;
    d->viewpoint.y = y;
    d->viewpoint.z = z;
    place_mobile_object(&d->instance);
    return d;
  }
  // Returns how many times the drone is in the list, so a check for 1 also catches a double entry.
  // A null side gives 0.
  static int32_t listed(const WarModelSectorSide* side, const Drone* d, bool air = true) {
    if (!side) return 0;
    // The count may be larger than the list, which holds WAR_MODEL_LIST_SIZE entries, so the loop
    // must stop at the smaller of the two.
    const int32_t count = std::min(air ? side->air_count : side->ground_count, WAR_MODEL_LIST_SIZE);
    int32_t times = 0;
    for (int32_t i = 0; i < count; ++i) times += (air ? side->air_list : side->ground_list)[i] == &d->own_target;
    return times;
  }

  test_support::TemporaryTree tree;
  VisualInitialisation theatre{0, "3DDATA\\", "TEST.WZ\\", nullptr};
  std::vector<std::vector<int16_t>> radar_lists;
  // These point into radar_lists, which must therefore stay unchanged for as long as the war model
  // may read them.
  std::vector<int16_t*> extra_lists;
};

TEST_F(WarModelTest, TheGeneratorRepeatsItsSequenceAndLeavesTheSharedStateAtItsSecondStep) {
  // The seed is the war model's own. Each call also writes the shared random_number_seed, leaving
  // it two steps on from the seed the call began with.
  set_warmodel_random_seed(1);
  const int32_t expected[] = {1, 1103500926, 1067855711, 2125160354};
  for (int32_t value : expected) {
    const uint32_t before = static_cast<uint32_t>(get_warmodel_random_seed());
    EXPECT_EQ(war_model_random(), value);
    EXPECT_EQ(random_number_seed, step_random_seed(step_random_seed(before)));
  }
  // Linked machines start from the same seed.
  deinitialise_war_model();
  // The shared seed is set to 777 so that a model seeded from it would show; with the link up, the
  // seed must be 1 whatever the shared state holds.
  serial_link_connected = 1;
  random_number_seed = 777;
  initialise_war_model();
  EXPECT_EQ(get_warmodel_random_seed(), 1);
}

TEST_F(WarModelTest, ASectorListsEightAircraftAndCountsEveryOne) {
  Task* task = make_task(SIDE_ALLIED);
  const int32_t x = sector_centre(20), y = sector_centre(30);
  std::vector<Drone*> drones;
  // The drones stand 256 units apart, so the ninth is only 2048 units from the centre and all
  // share sector 20,30.
  for (int i = 0; i < 9; ++i) drones.push_back(make_drone(task, DRONE_CLASS_HELICOPTER, x + i * 256, y));
  const WarModelSectorSide* side = get_war_model_allied_sector(20, 30);
  ASSERT_NE(side, nullptr);
  // The count goes on past the list's eight places, so the ninth drone is counted but not listed.
  EXPECT_EQ(side->air_count, 9);
  EXPECT_EQ(listed(side, drones[8]), 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(listed(side, drones[i]), 1) << i;
  EXPECT_EQ(get_war_model_enemy_sector(20, 30), nullptr);

  // A listed one flies on: the list is filled again from the engine's
  // registry and holds the ninth.
  set_mobile_object(&drones[2]->instance, sector_centre(21), y, 25600);
  EXPECT_EQ(side->air_count, 8);
  EXPECT_EQ(listed(side, drones[2]), 0);
  EXPECT_EQ(listed(side, drones[8]), 1);
  EXPECT_EQ(get_war_model_allied_sector(21, 30)->air_count, 1);

  // The player's helicopter entering a full list takes its first place.
  set_mobile_object(&drones[2]->instance, x, y, 25600);
  // The player is placed in another sector first and user_drone set before the move, so that the
  // entry into the full list is made as the player. An ordinary tenth drone would only be counted.
  Drone* player = make_drone(task, DRONE_CLASS_HELICOPTER, sector_centre(22), y);
  user_drone = player;
  set_mobile_object(&player->instance, x, y, 25600);
  EXPECT_EQ(side->air_count, 10);
  EXPECT_EQ(side->air_list[0], &player->own_target);

  // Every drone gone: the side's record goes back to the pool.
  const int32_t in_use = war_model_grid.number_active_warmodel_sectors;
  // By now drones[2] has returned from sector 21 and the player has left sector 22, so this side's
  // record is the only one that the removals give back.
  for (Drone* d : drones) remove_mobile_object(&d->instance);
  remove_mobile_object(&player->instance);
  EXPECT_EQ(get_war_model_allied_sector(20, 30), nullptr);
  EXPECT_EQ(war_model_grid.number_active_warmodel_sectors, in_use - 1);
}

TEST_F(WarModelTest, FortificationsStaticsAndNeutralsAreNeverListed) {
  const int32_t x = sector_centre(5), y = sector_centre(5);
  // The three drones share a sector but each has a different reason to be left out: its task's
  // type, its class, its side. None may even cause a sector record to be taken from the pool.
  make_drone(make_task(SIDE_ENEMY, TASK_FORTIFICATIONS), DRONE_CLASS_TRACKED, x, y);
  make_drone(make_task(SIDE_ENEMY), DRONE_CLASS_STATIC, x, y);
  make_drone(make_task(SIDE_NONE), DRONE_CLASS_TRACKED, x, y);
  EXPECT_EQ(get_war_model_enemy_sector(5, 5), nullptr);
  EXPECT_EQ(get_war_model_allied_sector(5, 5), nullptr);
  EXPECT_EQ(war_model_grid.number_active_warmodel_sectors, 0);
}

TEST_F(WarModelTest, CountsNeitherWrapNorFallForADroneNotListed) {
  Task* task = make_task(SIDE_ENEMY);
  const int32_t x = sector_centre(40), y = sector_centre(40);
  std::vector<Drone*> drones;
  // 300 is more than a byte can hold; a count of that width would wrap to 44 and reach zero while
  // drones were still there.
  for (int i = 0; i < 300; ++i) drones.push_back(make_drone(task, DRONE_CLASS_TRACKED, x, y, 0));
  WarModelSectorSide* side = get_war_model_enemy_sector(40, 40);
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->ground_count, 300);
  // The four that remain were placed last, long after the list was full, so they can be listed
  // only if removals fill the list again.
  for (int i = 0; i < 296; ++i) remove_mobile_object(&drones[i]->instance);
  EXPECT_EQ(side->ground_count, 4);

  // One that was never placed there leaves the count as it is.
  Drone* stranger = create_drone(task);
  stranger->drone_class = DRONE_CLASS_TRACKED;
  remove_drone_from_war_model_sector(stranger, 40, 40);
  EXPECT_EQ(side->ground_count, 4);
  for (int i = 296; i < 300; ++i) EXPECT_EQ(listed(side, drones[i], false), 1) << i;
}

TEST_F(WarModelTest, ADroneOffTheMapIsKilledAndAMissingRecordStopsTheProgram) {
  Task* task = make_task(SIDE_ALLIED);
  Drone* d = create_drone(task);
  d->drone_class = DRONE_CLASS_WHEELED;
  // Sectors run from 0 to 63, so 64 is the first one off the map. The drone is marked killed and
  // the program goes on, unlike the two faults below.
  place_drone_in_war_model_sector(d, 64, 3);
  EXPECT_EQ(d->killed, 1);
  // Sector 3,3 has no record for this side. EXPECT_EXIT runs the call in a child process, so the
  // exit leaves this test's state untouched.
  EXPECT_EXIT(remove_drone_from_war_model_sector(d, 3, 3), ::testing::ExitedWithCode(255),
              "War model: trying to remove drone 0\\(.*\\) from empty sector 3,3");
  d->drone_class = 11;
  EXPECT_EXIT(place_drone_in_war_model_sector(d, 3, 3), ::testing::ExitedWithCode(255),
              "unknown/illegal drone class");
}

TEST_F(WarModelTest, ChangingSidesMovesTheDroneBetweenTheSidesLists) {
  Task* task = make_task(SIDE_ALLIED);
  Drone* d = make_drone(task, DRONE_CLASS_HELICOPTER, sector_centre(8), sector_centre(9));
  // The allied record held only this drone, so it must disappear, while an enemy record is taken
  // for the same sector.
  change_drone_war_model_side(d, SIDE_ENEMY);
  EXPECT_EQ(get_war_model_allied_sector(8, 9), nullptr);
  ASSERT_NE(get_war_model_enemy_sector(8, 9), nullptr);
  EXPECT_EQ(listed(get_war_model_enemy_sector(8, 9), d), 1);
  // A drone the engine does not list only changes its colours.
  Drone* unplaced = create_drone(task);
  change_drone_war_model_side(unplaced, SIDE_ENEMY);
  EXPECT_EQ(get_target_side(&unplaced->own_target), SIDE_ENEMY);
}

// Radar cover over flat ground.
TEST_F(WarModelTest, ARadarCoversItsRingsOfPatchesDownToItsFloor) {
  // Floors are heights in 256ths of a foot: 128000 is 500 feet and 12800 is 50. A radar sees an
  // aircraft only above the floor.
  struct Case {
    const char* name;
    int32_t object;
    int32_t patch_x, patch_y;  // the radar's patch
    int32_t side;              // of its sector
    int32_t rings;             // covered round it; 0 none
    int32_t floor;
  } const cases[] = {
      {"long range", LONG_RADAR, 90, 90, GAMEPLAY_SIDE_ALLIED, 16, 128000},
      {"short range", SHORT_RADAR, 90, 90, GAMEPLAY_SIDE_ENEMY, 7, 12800},
      {"neutral ground", LONG_RADAR, 90, 90, GAMEPLAY_SIDE_NEUTRAL, 0, 0},
      {"by the map's low edge", LONG_RADAR, 2, 1, GAMEPLAY_SIDE_ALLIED, 16, 128000},
      {"by the map's high edge", LONG_RADAR, 190, 191, GAMEPLAY_SIDE_ENEMY, 16, 128000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The model is running here, from SetUp or from the case before, and must give up its radars
    // before the lists they came from are replaced.
    deinitialise_war_model();
    const Vector3 at{centre_of_patch(c.patch_x), centre_of_patch(c.patch_y), 0};
    // A radar belongs to the side that holds its sector, so the side has to be set before the
    // model is initialised.
    set_gameplay_side(c.side, at.x, at.y);
    add_ground_radars({{c.object, at}});
    set_ground([](int, int) { return 0; });
    initialise_war_model();
    // The neutral case falls to the enemy functions here and to the allied ones below, so both
    // sides are checked to have no cover.
    const auto floor = c.side == GAMEPLAY_SIDE_ALLIED ? get_allied_EWR_floor : get_enemy_EWR_floor;
    const auto other = c.side == GAMEPLAY_SIDE_ALLIED ? get_enemy_EWR_floor : get_allied_EWR_floor;
    for (int32_t dx = -18; dx <= 18; ++dx) {
      for (int32_t dy = -18; dy <= 18; dy += 6) {
        const int32_t px = c.patch_x + dx, py = c.patch_y + dy;
        if (px < 0 || px >= EWR_PATCHES || py < 0 || py >= EWR_PATCHES) continue;
        // Rings are square: the larger of the two offsets decides. For the short-range radar, 7
        // across and 6 up is covered, while 8 across is not.
        const bool covered = std::max(std::abs(dx), std::abs(dy)) <= c.rings && c.rings > 0;
        EXPECT_EQ(floor(centre_of_patch(px), centre_of_patch(py)), covered ? c.floor : NO_RADAR_FLOOR)
            << dx << "," << dy;
        EXPECT_EQ(other(centre_of_patch(px), centre_of_patch(py)), NO_RADAR_FLOOR);
      }
    }
    const auto radar = c.side == GAMEPLAY_SIDE_ALLIED ? get_allied_EWR : get_enemy_EWR;
    const auto status = c.side == GAMEPLAY_SIDE_ALLIED ? get_allied_EWR_status : get_enemy_EWR_status;
    if (c.rings > 0) {
      ASSERT_NE(radar(at.x, at.y), nullptr);
      EXPECT_EQ(get_target_object_number(radar(at.x, at.y)), c.object);
      // The status takes sector numbers, where the radar and floor functions take world
      // coordinates. It is 0 where the side has radar cover and 1 where it has none.
      EXPECT_EQ(status(at.x >> 22, at.y >> 22), 0);
    } else {
      EXPECT_EQ(radar(at.x, at.y), nullptr);
      EXPECT_EQ(status(at.x >> 22, at.y >> 22), 1);
    }
    // Off the map and in the last units of the last sector nothing breaks.
    EXPECT_EQ(floor(-1, at.y), NO_RADAR_FLOOR);
    // 0x10000000 is 64 << 22, the first unit beyond the map; 0x0FFFFFFF below is the last unit on
    // it.
    EXPECT_EQ(radar(0x10000000, at.y), nullptr);
    // The result is not compared, because it depends on the case: the radar by the high edge
    // covers this corner. The call only has to return.
    floor(0x0FFFFFFF, 0x0FFFFFFF);
  }
}

TEST_F(WarModelTest, TheLowerOfTwoFloorsStaysAndTheSectorNamesTheRadarStoredLast) {
  const Vector3 first{centre_of_patch(60), centre_of_patch(60), 0};
  const Vector3 second{centre_of_patch(66), centre_of_patch(60), 0};
  set_gameplay_side(GAMEPLAY_SIDE_ALLIED, first.x, first.y);
  set_gameplay_side(GAMEPLAY_SIDE_ALLIED, second.x, second.y);
  deinitialise_war_model();
  add_ground_radars({{LONG_RADAR, first}, {SHORT_RADAR, second}});
  set_ground([](int, int) { return 0; });
  initialise_war_model();
  // Where both reach, the short-range radar's lower floor is kept.
  EXPECT_EQ(get_allied_EWR_floor(centre_of_patch(63), first.y), 12800);
  // Patch 58 is 2 from the first radar but 8 from the second, beyond its 7 rings, so only the
  // higher floor applies.
  EXPECT_EQ(get_allied_EWR_floor(centre_of_patch(58), first.y), 128000);
  // The first radar's own sector is named by the second, whose floors were
  // stored there last.
  EXPECT_EQ(get_target_object_number(get_allied_EWR(first.x, first.y)), SHORT_RADAR);
  // Patch 45 is 15 from the first radar and 21 from the second, so nothing stored later could
  // replace the long-range one.
  EXPECT_EQ(get_target_object_number(get_allied_EWR(centre_of_patch(45), first.y)), LONG_RADAR);
}

TEST_F(WarModelTest, AHillShadowsThePatchesBehindIt) {
  // Posts of one column near the centre of the patch east of the radar stand
  // 3000 feet high; patches behind it see only along the line over its top.
  const int32_t rx = 90, ry = 90;
  // The division rounds down to the post at or below the patch's centre; the ground function
  // raises the next column.
  const int32_t hill_post = centre_of_patch(rx + 1) / CELL;
  set_gameplay_side(GAMEPLAY_SIDE_ENEMY, centre_of_patch(rx), centre_of_patch(ry));
  deinitialise_war_model();
  add_ground_radars({{LONG_RADAR, {centre_of_patch(rx), centre_of_patch(ry), 0}}});
  set_ground([&](int i, int) { return i == hill_post + 1 ? 3000 : 0; });
  // The ground is checked before the model is built, since the floors expected below hold only if
  // the hill reaches this patch's centre and the radar's patch and those behind are flat.
  const int32_t hill = get_approx_terrain_elevation(centre_of_patch(rx + 1), centre_of_patch(ry));
  ASSERT_EQ(hill, 3000 * 256);
  for (int32_t p : {rx, rx + 2, rx + 3, rx + 4})
    ASSERT_EQ(get_approx_terrain_elevation(centre_of_patch(p), centre_of_patch(ry)), 0) << p;
  initialise_war_model();
  const int32_t y = centre_of_patch(ry);
  EXPECT_EQ(get_enemy_EWR_floor(centre_of_patch(rx), y), 128000);
  // The hill's top, 768000 units, is above the radar's usual 128000, so the ground itself sets the
  // floor there.
  EXPECT_EQ(get_enemy_EWR_floor(centre_of_patch(rx + 1), y), hill);
  EXPECT_EQ(get_enemy_EWR_floor(centre_of_patch(rx + 2), y), hill);
  // From the third patch on, the floor before is divided by its distance and multiplied by this
  // one's, in whole numbers. With a hill of 768000, patch 3 gives 3 * 384000 = 1152000, or 4500
  // feet, and patch 4 gives 4 * (1152000 / 3) = 1536000, or 6000 feet.
  EXPECT_EQ(get_enemy_EWR_floor(centre_of_patch(rx + 3), y), 3 * (hill / 2));
  EXPECT_EQ(get_enemy_EWR_floor(centre_of_patch(rx + 4), y), 4 * ((3 * (hill / 2)) / 3));
  // The other way the ground is open.
  EXPECT_EQ(get_enemy_EWR_floor(centre_of_patch(rx - 4), y), 128000);
}

TEST_F(WarModelTest, EveryRadarRecordComesBackAfterEveryFlight) {
  set_gameplay_side(GAMEPLAY_SIDE_ALLIED, centre_of_patch(60), centre_of_patch(60));
  set_gameplay_side(GAMEPLAY_SIDE_ENEMY, centre_of_patch(66), centre_of_patch(60));
  deinitialise_war_model();
  // Two radars whose cover overlaps, and one on neutral ground.
  add_ground_radars({{LONG_RADAR, {centre_of_patch(60), centre_of_patch(60), 0}},
                     {SHORT_RADAR, {centre_of_patch(62), centre_of_patch(61), 0}},
                     {SHORT_RADAR, {centre_of_patch(66), centre_of_patch(60), 0}},
                     {LONG_RADAR, {centre_of_patch(150), centre_of_patch(150), 0}}});
  set_ground([](int, int) { return 0; });
  // Counted while the model is shut down, so none of the radars' records is included.
  const int32_t before = get_number_active_targets();
  for (int flight = 0; flight < 40; ++flight) {
    initialise_war_model();
    // One record is borrowed for each radar, not for each patch it covers: four in all, with the
    // radar on neutral ground included.
    EXPECT_EQ(get_number_active_targets(), before + 4);
    deinitialise_war_model();
    ASSERT_EQ(get_number_active_targets(), before) << flight;
    EXPECT_EQ(war_model_grid.number_active_warmodel_sectors, 0);
  }
  // The model is left running, as in the other tests, for TearDown to shut down.
  initialise_war_model();
}

TEST_F(WarModelTest, ABomberReleasesWhenItsTimeToTargetIsTheBombsFallTime) {
  // Distance over speed is cut to whole seconds and must equal the fall time, also cut. The
  // expected fall is the square root of feet / 16: 10000 feet gives 25 s, 100 feet gives 2.5 s,
  // cut to 2. So 25 * 51200 + 51199 units still counts as 25 s, while one unit more makes 26 and
  // is too early.
  struct Case {
    int32_t distance, speed, altitude;
    int32_t releases;
  } const cases[] = {
      {25 * 51200, 51200, 2560000, 1},      // 25 s out at 10000 ft
      {25 * 51200 + 51199, 51200, 2560000, 1},
      {26 * 51200, 51200, 2560000, 0},
      {24 * 51200 + 51199, 51200, 2560000, 0},
      {25 * 51200, 0, 2560000, 0},          // standing still never releases
      {0, 51200, 0, 1},                     // on the ground, over the target
      {5 * 40000, 40000, 100 * 256, 0},     // 2.5 s of fall: truncated to 2
      {2 * 40000, 40000, 100 * 256, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(bomber_releases_now(c.distance, c.speed, c.altitude), c.releases)
        << c.distance << " " << c.speed << " " << c.altitude;
}

TEST_F(WarModelTest, TheEngageStepSkipsWhatCannotFightAndSearchesOneFrameInFour) {
  Task* task = make_task(SIDE_ENEMY);
  Drone* d = make_drone(task, DRONE_CLASS_TRACKED, sector_centre(10), sector_centre(10), 0);
  // A drone searches on the frames whose number leaves the same remainder by 4 as its own: 2
  // matches frame 6, not frame 7.
  d->number = 2;
  EXPECT_EQ(update_drone_combat_systems(d), 0);  // not armed
  d->flags |= DRONE_IS_ARMED;
  num_frames = 6;
  EXPECT_EQ(update_drone_combat_systems(d), 1);  // its frame: searched, nothing found
  num_frames = 7;
  EXPECT_EQ(update_drone_combat_systems(d), 0);  // not its frame, no target
  // With a target it fires by its rules on any frame.
  Drone* victim = make_drone(make_task(SIDE_ALLIED), DRONE_CLASS_HELICOPTER, sector_centre(10), sector_centre(10));
  // The target is assigned by hand and num_frames is still 7, so the result of 2 comes from having
  // a target and not from a search.
  d->target = &victim->own_target;
  EXPECT_EQ(update_drone_combat_systems(d), 2);
  // A target that is gone is given up.
  victim->instance.flags |= INSTANCE_DESTROYED;
  EXPECT_EQ(update_drone_combat_systems(d), 0);
  EXPECT_EQ(d->target, nullptr);

  // An aircraft on the ground does not search.
  Drone* parked = make_drone(make_task(SIDE_ENEMY, TASK_COUNTER_AIR_OPERATIONS), DRONE_CLASS_FIXED_WING,
                             sector_centre(11), sector_centre(10), 0);
  parked->flags |= DRONE_IS_ARMED;
  parked->number = 3;
  num_frames = 3;
  EXPECT_EQ(update_drone_combat_systems(parked), 0);
  parked->viewpoint.z = 1;
  EXPECT_EQ(update_drone_combat_systems(parked), 1);

  // Killed, of no side, or an air-defence evacuation: nothing.
  d->killed = 1;
  EXPECT_EQ(update_drone_combat_systems(d), 0);
  Drone* neutral = make_drone(make_task(SIDE_NONE), DRONE_CLASS_TRACKED, 0, 0);
  neutral->flags |= DRONE_IS_ARMED;
  EXPECT_EQ(update_drone_combat_systems(neutral), 0);
  Drone* evacuee = make_drone(make_task(SIDE_ENEMY, TASK_EVACUATION_AIR_DEFENCE), DRONE_CLASS_TRACKED, 0, 0);
  evacuee->flags |= DRONE_IS_ARMED;
  EXPECT_EQ(update_drone_combat_systems(evacuee), 0);

  // Armed, on the enemy side and with number 0 on frame 0, the drone passes the earlier tests and
  // gets as far as its class.
  Drone* unclassed = create_drone(task);
  unclassed->drone_class = DRONE_CLASS_UNDEFINED;
  unclassed->flags |= DRONE_IS_ARMED;
  unclassed->number = 0;
  num_frames = 0;
  EXPECT_EXIT(update_drone_combat_systems(unclassed), ::testing::ExitedWithCode(255),
              "Drone has not had its class defined");
}

// Air-defence sites of the gameplay grid round the player.
class GroundWar : public WarModelTest {
 protected:
  void SetUp() override {
    WarModelTest::SetUp();
    // Takes the first drone object whose main weapon is surface-to-air, so the tests do not depend
    // on a fixed weapon number. Zero stands for not found and ends the search as soon as it
    // changes.
    for (int32_t type = 0; type <= MAX_DRONE_OBJECT_NUMBER && !sam_weapon; ++type) {
      const int32_t w = get_drone_header_main_weapon_type(type);
      if (w > 0 && get_weapon_data(w).category == WEAPON_CATEGORY_SURFACE_TO_AIR) sam_weapon = w;
    }
    ASSERT_NE(sam_weapon, 0);
  }
  // Borrowed records go back before the base class destroys the gameplay data, because the sites
  // that refer to them are part of it.
  void TearDown() override {
    for (TargetRecord* r : lent) release_target_sanely(r);
    release_gameplay_acquired_targets();
    WarModelTest::TearDown();
  }
  // A SAM site in the sector, its record standing for the object.
  GameplayObject* add_site(int32_t sx, int32_t sy, bool with_record = true) {
    const int32_t x = sector_centre(sx), y = sector_centre(sy);
    set_gameplay_side(GAMEPLAY_SIDE_ENEMY, x, y);
    add_gameplay_object(GAMEPLAY_SAM, x, y);
    GameplayObject* site = get_gameplay_slots(gameplay_grid.gameplay_data[sx][sy], GAMEPLAY_SAM)[0];
    if (with_record) {
      // The target keeps a pointer to this ground record, so a test that asks for records must
      // reserve room in the vector first; growth would move them.
      records.push_back(GroundObjectRecord{SITE, 0, 0, 0, 0, 4});
      site->own_target = designate_ground_target(&records.back(), {x, y, 0});
      lent.push_back(site->own_target);
    }
    return site;
  }
  // The ground war centres its window on model_vp, so no drone is needed to stand for the player.
  void put_player_in(int32_t sx, int32_t sy) {
    player.x = sector_centre(sx);
    player.y = sector_centre(sy);
    model_vp = &player;
  }
  int32_t sam_weapon = 0;
  Viewpoint player{};
  std::vector<GroundObjectRecord> records = std::vector<GroundObjectRecord>();
  std::vector<TargetRecord*> lent;
};

TEST_F(GroundWar, TheWindowReachesTwoSectorsBelowThePlayerAndOneAbove) {
  records.reserve(8);
  // The sites have no target record, so the program stops as soon as one is visited; that exit
  // shows the window reached it. The window is cut at sector 0, and sector 63 is never visited,
  // even with the player in it.
  struct Case {
    int32_t player_x, player_y, site_x, site_y;
    bool visited;
  } const cases[] = {
      {30, 30, 28, 28, true},  {30, 30, 31, 31, true},  {30, 30, 32, 30, false},
      {30, 30, 30, 32, false}, {30, 30, 27, 30, false}, {1, 1, 0, 0, true},
      {62, 62, 63, 61, false}, {63, 63, 62, 62, true},  {63, 63, 63, 63, false},
  };
  for (const Case& c : cases) {
    // The site of the case before must go, or it could stop the program in a case that expects no
    // visit.
    destroy_all_gameplay_data();
    add_site(c.site_x, c.site_y, false);
    put_player_in(c.player_x, c.player_y);
    if (c.visited) {
      EXPECT_EXIT(update_warring_ground_objects(), ::testing::ExitedWithCode(255), "Uninitialised gameplay object")
          << c.site_x << "," << c.site_y;
    } else {
      update_warring_ground_objects();
    }
  }
}

TEST_F(GroundWar, ASiteKeepsATargetInReachTurnsToItAndDropsOneGone) {
  records.reserve(8);
  GameplayObject* site = add_site(20, 20);
  Drone* target = make_drone(make_task(SIDE_ALLIED), DRONE_CLASS_HELICOPTER, sector_centre(20) + 256000,
                             sector_centre(20), 25600);
  // The target is 1000 feet east and inside the weapon's reach, while the firing time of 1000 is
  // ahead of the clock's 0. The site may turn but not shoot.
  site->acquired_target = &target->own_target;
  site->next_fire_time = 1000;
  gameplay_object_aquire_target(site, sam_weapon);
  make_gameplay_object_fire(site, sam_weapon);
  EXPECT_EQ(site->acquired_target, &target->own_target);
  // A full circle is 2^32, so a quarter turn is 0x40000000. The ground record keeps the upper 16
  // bits, 0x4000, and it is the record that shows the site turned.
  EXPECT_EQ(site->heading, 0x40000000);  // due east
  EXPECT_EQ(records.back().heading, 0x4000);
  EXPECT_EQ(site->shots_fired, 0);  // not before its time

  // Out of the weapon's reach it is dropped.
  set_mobile_object(&target->instance, sector_centre(20) + get_weapon_data(sam_weapon).maximum_range + 1,
                    sector_centre(20), 0);
  gameplay_object_aquire_target(site, sam_weapon);
  EXPECT_EQ(site->acquired_target, nullptr);

  // A weapon of another kind cannot be fired from a site.
  site->acquired_target = &target->own_target;
  // The target is put back and the firing time brought to 0, so that neither can end the call
  // before the weapon's category is looked at.
  site->next_fire_time = 0;
  EXPECT_EXIT(make_gameplay_object_fire(site, WEAPON_FAB500), ::testing::ExitedWithCode(255),
              "Gameplay object .* doesn't know how to fire");
  // The site was handed the drone's own record, which it never acquired, so it is cleared before
  // TearDown releases acquired targets.
  site->acquired_target = nullptr;
}

}  // namespace
}  // namespace vrel

namespace vrel {
namespace {

// Every object the gameplay grid places for a site fires a weapon a site
// can fire: the ground war would stop the program on the first shot.
TEST(GameplaySites, EverySiteObjectCarriesASurfaceToAirWeapon) {
  // This test does not use the fixture, so it fills the tables itself and passes when run alone.
  initialise_weapon_data();
  initialise_drone_headers();
  // The object numbers are written out here, so a new kind of site is checked only once its number
  // is added.
  for (int32_t object : {99, 100, 211, 80, 203}) {
    const int32_t weapon = get_drone_header_main_weapon_type(object);
    const int32_t category = get_weapon_data(weapon).category;
    EXPECT_TRUE(category == WEAPON_CATEGORY_SURFACE_TO_AIR || category == WEAPON_CATEGORY_ANTI_AIRCRAFT_GUN)
        << object << " fires " << weapon;
  }
}

}  // namespace
}  // namespace vrel
