// The player's helicopter chosen from the mission's drones and built with its
// pylons, remote players bound to drones by game mode and moved by what they
// report, reports that cannot be true dropped, and the wingman's orders.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "source/avionics/views.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/player_drone.h"
#include "source/drone/tests/forces_fixture.h"
#include "source/game_state.h"
#include "source/menus/game_flow.h"
#include "source/models/flight_model.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"
#include "source/zknet/net_messages.h"
#include "tools/data_builder/data_3d_model.h"

namespace vrel {
namespace {

// Positions have 22 bits below the sector number, so x >> 22 gives the sector. The map has 64
// sectors a side, which puts its far edge at 64 * SECTOR = 0x10000000, the x that the report test
// uses as the first value past the map.
constexpr int32_t SECTOR = 1 << 22;
// Object numbers of the two stub wings. The helicopter model names them as sub-objects and the
// library holds them as models of their own, so both places must use the same numbers.
constexpr int32_t LEFT_WING = 621, RIGHT_WING = 622;

// The object library is built once for the suite, while the theatre, the terrain and the global
// game state are set afresh for each test. Tests put drones in the world with placed_task, run the
// player or network code on them, then look at the drones, at multi_player_list and, through
// in_registry, at the map's lists of mobile objects.
class PlayerDrones : public Forces {
 protected:
  // Plain boxes; the helicopter with the sample's layout of sub-objects:
  // three variable parts, then its stub wings of four variable pylons each.
  static void SetUpTestSuite() {
    using namespace data_builder;
    // Each model shares this one body, since the tests look at object numbers, sub-objects and
    // positions and not at shapes.
    const NodePtr body = part(box(-256, 256, -512, 512, 0, 256), Paint{});
    std::vector<ObjectModel> models;
    const auto add = [&](int32_t number, std::vector<SubObject> subs = {}) {
      models.push_back({number, 0, "Box", "Plain box", body, std::move(subs)});
    };
    std::vector<SubObject> helicopter;
    // Order matters here, because sub-objects are found by index: 0 to 2 have object number 0, 3
    // to 10 have number 34, and the wings pushed next land at 11 and 12.
    for (int i = 0; i < 11; ++i) helicopter.push_back({i < 3 ? 0 : 34, {0, 0, 0}});
    helicopter.push_back({LEFT_WING, {-1700, 0, 900}});
    helicopter.push_back({RIGHT_WING, {1700, 0, 900}});
    add(VREL_HELICOPTER_OBJECT, helicopter);
    // Four entries to a wing match the four pod slots that the first test expects from each side.
    const std::vector<SubObject> pylons(4, SubObject{0, {0, 0, 0}});
    add(LEFT_WING, pylons);
    add(RIGHT_WING, pylons);
    for (int32_t number : {DEFAULT_DRONE_OBJECT, 64, 136, 138, 473, 614, 620, 623, 624, 630, 671, 859, 994, 995, 1009})
      add(number);
    // Object 990 is what a remote player's helicopter is shown as. It needs a sub-object of its
    // own because the revive check reads sub-object 0 and expects 1009 there.
    add(990, {{0, {0, 0, 0}}});
    const std::vector<uint8_t> objects = encode_object_library(models);
    const std::vector<uint8_t> textures = encode_texture_library({});
    install_3d_object_library(objects.data(), objects.size(), textures.data(), textures.size(), "players");
    initialise_weapon_data();
    initialise_drone_headers();
  }

  void SetUp() override {
    Forces::SetUp();
    // The theatre must be on disk and visual_initialisation must point at its description before
    // the terrain is initialised from them.
    test_support::write_test_theatre(tree.cwd(), "TEST.WZ");
    visual_initialisation = &theatre;
    initialise_terrain();
    // These globals outlive a test, so each test starts as a single player on connection 0, with
    // no network and the gear up, whatever ran before it.
    game_mode = GAME_MODE_SINGLE;
    connection_mode = CONNECTION_NONE;
    network_active = 0;
    my_connection_number = 0;
    landing_gear_up = 1;
    game_flow = 0;
    clear_multi_player_list();
    // A zeroed record means the player has no target, which the attack order relies on to be
    // ignored.
    silicon_gunner.current_target = TargetRecord{};
    // The report test compares this counter with its own running count, which starts at zero.
    dropped_remote_player_reports = 0;
  }
  void TearDown() override {
    // Runs after every test, though just the deathmatch test sets the war model up.
    deinitialise_war_model();
    Forces::TearDown();
    // setup_vrel_drone points these three at the player's drone, so they are cleared once the
    // drones are gone.
    model_3d = nullptr;
    model_vp = nullptr;
    game_visual_config.viewer_instance = nullptr;
    game_mode = GAME_MODE_SINGLE;
    connection_mode = CONNECTION_NONE;
    // It points at a member of this fixture object, which is destroyed after the test.
    visual_initialisation = nullptr;
    clear_multi_player_list();
  }

  // A task of `drones` lead drones of the type, each placed in the world.
  static Task* placed_task(int32_t side, int drones, int32_t object = DEFAULT_DRONE_OBJECT) {
    // Drones stand 4096 units apart along x, far less than a sector, so even six of them (5 * 4096
    // = 20480) share sector 30, 30. The position is written before the drone is placed, because
    // the list it must appear in depends on the sector it stands in.
    Task* task = make_task(side, drones);
    for (int i = 0; i < drones; ++i) {
      Drone* d = drone_at(task, i);
      set_drone_object_number(d, object);
      d->viewpoint.x = 30 * SECTOR + i * 4096;
      d->viewpoint.y = 30 * SECTOR;
      place_mobile_object(&d->instance);
    }
    return task;
  }
  // Looks in the list of the sector where the drone stands now, for instance 30 * 64 + 30 = 1950
  // for a placed_task drone. A drone that moved to another sector but is still listed under the
  // old one therefore counts as missing. The position must be on the map, as the index is not
  // checked.
  static bool in_registry(const Drone* d) {
    for (const Object3dInstance* i = mobile_object_map[(d->viewpoint.x >> 22) * 64 + (d->viewpoint.y >> 22)]; i;
         i = i->next)
      if (i == &d->instance) return true;
    return false;
  }
  // A report that passes the checks when its position does: the zeroed fields mean no weapon fired
  // and no target, and the attitude is built from three zero angles. Cases spoil one part of it at
  // a time.
  static PlayerListEntry report_at(int32_t x, int32_t y, int32_t z) {
    PlayerListEntry r{};
    r.x = x;
    r.y = y;
    r.z = z;
    r.helicopter_object = VREL_HELICOPTER_OBJECT;
    r.airspeed = 100;
    get_transformation_matrix(0, 0, 0, r.attitude);
    return r;
  }

  test_support::TemporaryTree tree;
  VisualInitialisation theatre{0, "3DDATA\\", "TEST.WZ\\", nullptr};
  // Outlives the drones that aim at it.
  TargetRecord other_target{};
};

TEST_F(PlayerDrones, TheHelicopterIsBuiltWithItsGearAndItsTwoWingsOfPylons) {
  Task* task = placed_task(SIDE_ALLIED, 2);
  Drone* first = drone_at(task, 0);
  // The second pass builds the same drone again with the gear down, so it also shows that a
  // repeated setup leaves the pod pointers, the target and the listing right.
  for (const int32_t gear_up : {1, 0}) {
    SCOPED_TRACE(gear_up);
    landing_gear_up = gear_up;
    setup_vrel_drone();
    ASSERT_EQ(user_drone, first);
    EXPECT_EQ(first->connection_number, 0);
    EXPECT_EQ(first->instance.object_number, VREL_HELICOPTER_OBJECT);
    // Sub-objects 0 and 2 change with the gear: 614 and 620 when it is up, 623 and 624 when it is
    // down.
    EXPECT_EQ(sub_object(first, 0), gear_up ? 614 : 623);
    EXPECT_EQ(sub_object(first, 2), gear_up ? 620 : 624);
    EXPECT_EQ(model_3d, &first->instance);
    EXPECT_EQ(model_vp, &first->viewpoint);
    EXPECT_EQ(game_visual_config.viewer_instance, &first->instance);
    EXPECT_EQ(first->target, &silicon_gunner.current_target);
    EXPECT_EQ(first->instance.owner, first);
    // The pod slots are the pylons of the left wing, then of the right.
    const Object3dInstance* left = first->instance.sub_instances[VREL_LEFT_WING_SUB_OBJECT];
    const Object3dInstance* right = first->instance.sub_instances[VREL_RIGHT_WING_SUB_OBJECT];
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    // Eleven slots in all: 0 to 2 stay empty, 3 to 6 are the left wing and 7 to 10 the right.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(vrel_pod_pointers[i], nullptr);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(vrel_pod_pointers[3 + i], left->sub_instances[i]);
      EXPECT_EQ(vrel_pod_pointers[7 + i], right->sub_instances[i]);
    }
    // Still listed where it was, and so drawn with its shadow.
    EXPECT_TRUE(in_registry(first));
  }
  // The pylons take the objects the weapons write in the list.
  vrel_pod_object_numbers[3] = 630;
  // Slot 8 is 7 + 1, the second pylon of the right wing, so one slot on each wing is tried.
  vrel_pod_object_numbers[8] = 136;
  construct_vrel_drone(first);
  EXPECT_EQ(vrel_pod_pointers[3]->object_number, 630);
  EXPECT_EQ(vrel_pod_pointers[8]->object_number, 136);
  // The list is global and SetUp does not clear it, so the zeros go back here to keep these
  // objects off the pylons in later tests.
  vrel_pod_object_numbers[3] = vrel_pod_object_numbers[8] = 0;
}

// Task 0 is the allied one. In the first three cases the drone is number 0 whatever the
// connection; in the others the connection number is the index within the task, so connection 2 in
// combat gets drone 2. Connection 7 has no drone among four, and then nothing is built and the
// call returns.
TEST_F(PlayerDrones, EachGameModeChoosesItsTaskAndTheDroneOfThisMachine) {
  struct Case {
    int32_t mode;
    int32_t my_connection;
    int task_index;   // of the chosen drone; -1 none built
    int drone_index;
  } const cases[] = {
      {GAME_MODE_SINGLE, 1, 0, 0},          {GAME_MODE_PILOT_GUNNER, 2, 0, 0},
      {GAME_MODE_ZARNOK_COOPERATIVE, 1, 0, 0}, {GAME_MODE_COMBAT, 2, 0, 2},
      {GAME_MODE_COOPERATIVE, 1, 0, 1},     {GAME_MODE_DEATHMATCH, 3, 0, 3},
      {GAME_MODE_CAPTURE_THE_FLAG, 0, 0, 0}, {GAME_MODE_COOPERATIVE, 7, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    destroy_all_tasks();
    // Cleared so that the case with no drone cannot pass or fail on a pointer left by the case
    // before.
    user_drone = nullptr;
    // Braced initialisers run left to right, so the allied task is created first and is the first
    // in the mission.
    Task* tasks[2] = {placed_task(SIDE_ALLIED, 4), placed_task(SIDE_ENEMY, 4)};
    game_mode = c.mode;
    my_connection_number = c.my_connection;
    setup_vrel_drone();
    if (c.task_index < 0) {
      EXPECT_EQ(user_drone, nullptr);
      continue;
    }
    Drone* chosen = drone_at(tasks[c.task_index], c.drone_index);
    ASSERT_EQ(user_drone, chosen);
    // The player list is indexed by connection and not by drone: in the single player case entry 1
    // holds drone 0.
    EXPECT_EQ(multi_player_list[c.my_connection].drone, chosen);
    EXPECT_EQ(multi_player_list[c.my_connection].drone_number, chosen->number);
    EXPECT_EQ(multi_player_list[c.my_connection].task_number, tasks[c.task_index]->number);
  }
  // The last case left two tasks full of drones, and with those a single player would find one.
  // With no task at all setup ends the program, which the death test observes in a child process.
  destroy_all_tasks();
  game_mode = GAME_MODE_SINGLE;
  EXPECT_EXIT(setup_vrel_drone(), ::testing::ExitedWithCode(255), "No vrel drone set");
}

TEST_F(PlayerDrones, ANameCopiedFromTheConnectionIsCutToEightAndEnded) {
  placed_task(SIDE_ALLIED, 1);
  network_active = 1;
  // Fills the whole field and leaves no terminator, so a length of 8 below can come only from an
  // end written by the copy.
  std::memset(multi_player_list[0].name, 'x', sizeof multi_player_list[0].name);
  setup_vrel_drone();
  // Without a name the connection answers with its node's twelve digits.
  EXPECT_EQ(std::strlen(multi_player_list[0].name), 8u);
  EXPECT_EQ(std::string(multi_player_list[0].name), std::string(get_connection_name(0)).substr(0, 8));
}

// Each case changes one thing in a good report, so a refusal can be put down to that one value.
// The airspeed limit comes from the factor 432 that turns it into drone speed: INT32_MAX / 432 is
// 4971026, and one more gives 4971027 * 432 = 2147483664, which is 17 past INT32_MAX.
TEST_F(PlayerDrones, AReportThatCannotBeTrueIsDroppedAndCounted) {
  my_connection_number = 0;
  const PlayerListEntry good = report_at(40 * SECTOR, 41 * SECTOR, 51200);
  struct Case {
    const char* name;
    int32_t connection;
    // Edits the copy of the good report in place; the lambdas capture nothing, so they convert to
    // a plain function pointer.
    void (*spoil)(PlayerListEntry&);
    bool accepted;
  } const cases[] = {
      {"a good report", 3, [](PlayerListEntry&) {}, true},
      {"the sibling's helicopter", 3, [](PlayerListEntry& r) { r.helicopter_object = 64; }, true},
      {"a helicopter not yet known", 3, [](PlayerListEntry& r) { r.helicopter_object = 0; }, true},
      {"the turret gun at a drone", 3, [](PlayerListEntry& r) { r.fired_weapon_type = 19, r.target_kind = 2; }, true},
      {"the turret gun's barrel off the map", 3,
       [](PlayerListEntry& r) { r.fired_weapon_type = 19, r.target_kind = 2, r.target_data[1] = -1; }, false},
      {"this machine's own entry", 0, [](PlayerListEntry&) {}, false},
      {"connection 16", 16, [](PlayerListEntry&) {}, false},
      {"connection -1", -1, [](PlayerListEntry&) {}, false},
      {"target kind 3", 3, [](PlayerListEntry& r) { r.target_kind = 3; }, false},
      {"target kind -1", 3, [](PlayerListEntry& r) { r.target_kind = -1; }, false},
      {"a ground target off the map", 3, [](PlayerListEntry& r) { r.target_kind = 1, r.target_data[0] = -5; }, false},
      {"weapon 20", 3, [](PlayerListEntry& r) { r.fired_weapon_type = 20; }, false},
      {"weapon -1", 3, [](PlayerListEntry& r) { r.fired_weapon_type = -1; }, false},
      {"object 1019", 3, [](PlayerListEntry& r) { r.helicopter_object = 1019; }, false},
      {"object -3", 3, [](PlayerListEntry& r) { r.helicopter_object = -3; }, false},
      {"a tank for a helicopter", 3, [](PlayerListEntry& r) { r.helicopter_object = 700; }, false},
      {"x -1", 3, [](PlayerListEntry& r) { r.x = -1; }, false},
      {"x past the map", 3, [](PlayerListEntry& r) { r.x = 0x10000000; }, false},
      {"y past the map", 3, [](PlayerListEntry& r) { r.y = INT32_MAX; }, false},
      {"z below zero", 3, [](PlayerListEntry& r) { r.z = -1; }, false},
      {"an airspeed that overflows", 3, [](PlayerListEntry& r) { r.airspeed = INT32_MAX / 432 + 1; }, false},
      {"a negative one that overflows", 3, [](PlayerListEntry& r) { r.airspeed = INT32_MIN; }, false},
  };
  // The counter is not reset between cases, so the expected value grows by one with each refusal,
  // and an accepted report must leave it alone.
  int32_t dropped = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the entry an earlier case filled, so that x is nonzero afterwards only if this
    // case's report was stored.
    clear_multi_player_list();
    PlayerListEntry report = good;
    c.spoil(report);
    EXPECT_EQ(accept_remote_player_report(c.connection, report), c.accepted ? 1 : 0);
    dropped += c.accepted ? 0 : 1;
    EXPECT_EQ(dropped_remote_player_reports, dropped);
    if (c.accepted) {
      EXPECT_EQ(multi_player_list[c.connection].x, report.x);
      EXPECT_EQ(multi_player_list[c.connection].helicopter_object, report.helicopter_object);
    } else if (c.connection >= 0 && c.connection < MAX_CONNECTIONS) {
      // A refused report must leave no trace in the entry. Connections outside the list, such as
      // -1, have no entry to look at.
      EXPECT_EQ(multi_player_list[c.connection].x, 0);
    }
  }
}

// Six drones in one allied task: 0 is this machine's, 2 and 3 go to the connected players of those
// numbers, 1 has no player, and 4 and 5 carry the objects that must survive. Players are bound by
// index, so the gap at connection 1 leaves drone 1 unused and it is taken out of the world.
TEST_F(PlayerDrones, InADeathmatchTheOthersAreEnemiesAndOnlyFlagsAndPalletsStay) {
  initialise_war_model();
  connection_mode = CONNECTION_NETWORK;
  game_mode = GAME_MODE_DEATHMATCH;
  my_connection_number = 0;
  Task* task = placed_task(SIDE_ALLIED, 6);
  set_drone_object_number(drone_at(task, 4), 473);
  set_drone_object_number(drone_at(task, 5), 995);
  // Player 3's helicopter no message has named yet: it flies this system's.
  for (int32_t c : {0, 2, 3}) {
    multi_player_list[c].connection_number = static_cast<int8_t>(c);
    multi_player_list[c].helicopter_object = c == 3 ? 0 : VREL_HELICOPTER_OBJECT;
  }
  // A count left from an earlier game, which binding the player must set back to zero.
  multi_player_kill_record[2] = 5;
  user_drone = drone_at(task, 0);
  user_drone->connection_number = 0;
  initialise_network_users();
  for (int32_t c : {2, 3}) {
    SCOPED_TRACE(c);
    Drone* remote = drone_at(task, c);
    EXPECT_EQ(remote->connection_number, c);
    // Both are shown as object 990, the one that reported the helicopter as well as the one whose
    // object is still 0.
    EXPECT_EQ(remote->instance.object_number, 990);
    // The task itself is allied, so the enemy side has to come from the drone's own target record.
    EXPECT_EQ(get_target_side(&remote->own_target), SIDE_ENEMY);
    EXPECT_EQ(multi_player_list[c].drone, remote);
    EXPECT_TRUE(in_registry(remote));
  }
  Drone* remote = drone_at(task, 2);
  EXPECT_EQ(multi_player_kill_record[2], 0);
  EXPECT_FALSE(in_registry(drone_at(task, 1)));
  // Removal shows in two ways: the drone is out of its sector's list and its instance carries the
  // destroyed flag.
  EXPECT_NE(drone_at(task, 1)->instance.flags & INSTANCE_DESTROYED, 0u);
  for (int i : {4, 5}) {
    EXPECT_TRUE(in_registry(drone_at(task, i))) << i;
    EXPECT_EQ(get_target_side(&drone_at(task, i)->own_target), SIDE_ENEMY) << i;
  }
  // The war model lists what is left by its side.
  const WarModelSectorSide* enemies = get_war_model_enemy_sector(30, 30);
  ASSERT_NE(enemies, nullptr);
  // Drones 2 to 5 are all enemies in this sector by now, yet two of them count as aircraft.
  EXPECT_EQ(enemies->air_count, 2);
  // The answer is the connection that flies the drone, here 2, and -1 for a drone that no player
  // took.
  EXPECT_EQ(check_for_remote_kill(task->number, remote->number), 2);
  EXPECT_EQ(check_for_remote_kill(task->number, drone_at(task, 1)->number), -1);
  EXPECT_EQ(find_drone_given_droneid_and_taskid(task->number, remote->number), remote);
}

// The helicopter object decides the team: 64 goes to the second task, while 222 goes to the first
// like this machine's own. Within the task the index is still the connection number and not a
// count per team, so connection 2 takes drone 2 of the first task though it is alone there.
TEST_F(PlayerDrones, InCaptureTheFlagTheSiblingsHelicoptersTakeTheSecondTaskAsEnemies) {
  connection_mode = CONNECTION_NETWORK;
  game_mode = GAME_MODE_CAPTURE_THE_FLAG;
  my_connection_number = 0;
  Task* first = placed_task(SIDE_ALLIED, 3);
  // Created allied on purpose, so the enemy side found below can come only from the binding.
  Task* second = placed_task(SIDE_ALLIED, 3);
  const int32_t objects[] = {VREL_HELICOPTER_OBJECT, 64, 222};
  for (int32_t c : {1, 2}) {
    multi_player_list[c].connection_number = static_cast<int8_t>(c);
    multi_player_list[c].helicopter_object = objects[c];
  }
  initialise_network_users();
  Drone* sibling = drone_at(second, 1);
  EXPECT_EQ(sibling->connection_number, 1);
  EXPECT_EQ(sibling->instance.object_number, 64);
  EXPECT_EQ(get_target_side(&sibling->own_target), SIDE_ENEMY);
  Drone* ours = drone_at(first, 2);
  EXPECT_EQ(ours->connection_number, 2);
  EXPECT_EQ(ours->instance.object_number, 990);
  EXPECT_EQ(get_target_side(&ours->own_target), SIDE_ALLIED);

  // Too few tasks for a team is refused.
  destroy_task(second);
  EXPECT_EXIT(allocate_remote_drone(1, 64, 1), ::testing::ExitedWithCode(255),
              "not enough tasks in this multiplayer mission, remote_n = 1, object 64, team 1");
}

// The check applies the same rule as the binding: the object picks the task and the connection
// number picks the drone. At first connections 0 and 2 need three drones in the first task, and
// connection 1 needs two in the second, which is just what there is.
TEST_F(PlayerDrones, AMissionWithoutADroneForEachPlayerIsRefused) {
  game_mode = GAME_MODE_CAPTURE_THE_FLAG;
  my_connection_number = 0;
  placed_task(SIDE_ALLIED, 3);
  Task* second = placed_task(SIDE_ENEMY, 2);
  const int32_t objects[] = {VREL_HELICOPTER_OBJECT, 64, VREL_HELICOPTER_OBJECT};
  for (int32_t c = 0; c < 3; ++c) {
    multi_player_list[c].connection_number = static_cast<int8_t>(c);
    multi_player_list[c].helicopter_object = objects[c];
  }
  char message[80] = {};
  EXPECT_EQ(network_mission_has_players_drones(message, sizeof message), 1);
  // A fourth player, the sibling's, finds no drone 3 in the second task.
  multi_player_list[3].connection_number = 3;
  multi_player_list[3].helicopter_object = 103;
  EXPECT_EQ(network_mission_has_players_drones(message, sizeof message), 0);
  EXPECT_STREQ(message, "This mission has no helicopter for player 4");
  // Connection 3 needs index 3, so the second task has to grow from two drones to four, even
  // though just two players use it.
  create_drone(second);
  create_drone(second);
  EXPECT_EQ(network_mission_has_players_drones(message, sizeof message), 1);
  // Without its second task the sibling's players have nowhere to go.
  destroy_task(second);
  EXPECT_EQ(network_mission_has_players_drones(message, sizeof message), 0);
  // Connections 1 and 3 both lack a drone now. The message names the lower one, and counts players
  // from 1, so connection 1 is player 2.
  EXPECT_STREQ(message, "This mission has no helicopter for player 2");
}

// A stored report is applied to the drone by update_remote_drones. A shot waits in the entry until
// the position is complete, where a coordinate of 0 counts as not set, and is cleared once fired
// so that the next update does not fire it again.
TEST_F(PlayerDrones, ARemoteDroneFollowsItsReportsAndFiresOnlyWithEveryCoordinateSet) {
  connection_mode = CONNECTION_NETWORK;
  game_mode = GAME_MODE_COOPERATIVE;
  Task* task = placed_task(SIDE_ALLIED, 2);
  Drone* remote = drone_at(task, 1);
  remote->connection_number = 1;
  PlayerListEntry& entry = multi_player_list[1];
  entry.connection_number = 1;
  entry.drone = remote;
  std::strcpy(entry.name, "WINGMATE");
  ASSERT_EQ(accept_remote_player_report(1, report_at(31 * SECTOR, 30 * SECTOR, 0)), 1);
  // Set straight in the entry, after the report was accepted with no weapon.
  entry.fired_weapon_type = 4;
  update_remote_drones();
  EXPECT_EQ(remote->viewpoint.x, 31 * SECTOR);
  // The reported airspeed times 432, here 43200.
  EXPECT_EQ(remote->speed, 100 * 432);
  // The drone went from sector 30, 30 to 31, 30, so this also proves that it was listed again
  // under the new sector.
  EXPECT_TRUE(in_registry(remote));
  EXPECT_EQ(entry.fired_weapon_type, 4);  // at height 0 nothing is fired
  entry.z = 25600;
  entry.round_parameter = 4321;
  update_remote_drones();
  EXPECT_EQ(entry.fired_weapon_type, 0);
  // One rocket away from the drone, drawing on the stream the sender gave.
  int32_t rockets = 0;
  for (WeaponRound& round : round_pool.rounds_in_flight) {
    if (round.type != 4) continue;
    ++rockets;
    // The round takes its random state from the sender's parameter, so both machines can draw the
    // same numbers for it.
    EXPECT_EQ(round.random_state, 4321);
    EXPECT_EQ(round.shooter, &remote->own_target);
    destroy_round(&round);
  }
  EXPECT_EQ(rockets, 1);
  EXPECT_STREQ(user_name_for_drone(remote), "WINGMATE");
  // A drone that no list entry holds has no name, and the answer is null rather than an empty
  // string.
  EXPECT_EQ(user_name_for_drone(drone_at(task, 0)), nullptr);

  // Killed by the network, it stays where it fell; revived, it is back.
  remove_multi_drone(remote);
  // The entry still holds a good position, so this update would show if reports could bring a
  // killed drone back.
  update_remote_drones();
  EXPECT_EQ(remote->killed, 1);
  revive_multi_drone(remote, VREL_HELICOPTER_OBJECT);
  EXPECT_EQ(remote->killed, 0);
  // The revived drone is asked for as the player's helicopter but appears as 990, as when it was
  // first bound.
  EXPECT_EQ(remote->instance.object_number, 990);
  EXPECT_EQ(sub_object(remote, 0), 1009);
  EXPECT_TRUE(in_registry(remote));
}

// The report gives where the barrel is; the burst goes at the shooter's
// target when this machine knows it, else along the helicopter's nose.
TEST_F(PlayerDrones, AGunBurstStartsAtTheReportedBarrelAndNeverBelowTheGround) {
  compute_trig_tables();
  Task* task = placed_task(SIDE_ALLIED, 2);
  Drone* d = drone_at(task, 0);
  Drone* aimed_at = drone_at(task, 1);
  // The distance between the starting points of two successive rounds in a burst.
  const int32_t step = get_weapon_data(WEAPON_TURRET_GUN).launch_speed / get_weapon_data(WEAPON_TURRET_GUN).shot_interval;
  // The barrel is 600 above the ground, so a larger step guarantees that one step straight down
  // would end below it, which the nose down case depends on.
  ASSERT_GT(step, 600);
  const int32_t barrel[3] = {d->viewpoint.x + 300, d->viewpoint.y + 900, 600};
  // The other drone stands level with the barrel, off to its right.
  aimed_at->viewpoint.x = barrel[0] + 8 * step;
  aimed_at->viewpoint.y = barrel[1];
  aimed_at->viewpoint.z = barrel[2];
  struct Case {
    const char* name;
    BinaryAngle pitch;
    Drone* target;
    int32_t dx, dy, dz;  // each step, -1 for none
  } const cases[] = {
      {"nose level", 0, nullptr, 0, step, 0},
      {"nose down: every step would end under the ground", 0xC0000000u, nullptr, 0, 0, 0},
      {"at its target", 0xC0000000u, aimed_at, step, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The pitch 0xC0000000 is three quarters of a turn, that is straight down. The target case
    // keeps it, so a level burst there can only come from aiming at the target and not from the
    // nose.
    get_transformation_matrix(0, c.pitch, 0, d->viewpoint.matrix);
    d->target = c.target ? &c.target->own_target : nullptr;
    Viewpoint burst[4];
    get_remote_gun_burst(d, barrel, WEAPON_TURRET_GUN, burst);
    for (int i = 0; i < 4; ++i) {
      SCOPED_TRACE(i);
      // Round i starts i steps from the barrel; the 4 units allow for rounding in the fixed point
      // arithmetic.
      EXPECT_NEAR(burst[i].x - barrel[0], i * c.dx, 4);
      EXPECT_NEAR(burst[i].y - barrel[1], i * c.dy, 4);
      EXPECT_NEAR(burst[i].z - barrel[2], i * c.dz, 4);
      EXPECT_GE(burst[i].z, get_terrain_elevation(burst[i].x, burst[i].y));
    }
    // Each round points the way the burst goes.
    if (c.dx != 0 || c.dy != 0) {
      // Row 1 of the matrix is the forward direction, with 0x7FFFFFFF standing for 1. At the
      // target it must be 1 along x and 0 along y. The case without steps has no horizontal
      // direction to compare and is left out.
      EXPECT_NEAR(static_cast<double>(burst[0].matrix.m[1][0]) / 0x7FFFFFFF, c.dx / static_cast<double>(step), 1e-6);
      EXPECT_NEAR(static_cast<double>(burst[0].matrix.m[1][1]) / 0x7FFFFFFF, c.dy / static_cast<double>(step), 1e-6);
    }
  }
  // The last case left this pointing at a record inside the other drone.
  d->target = nullptr;
}

// Drones after the player's in its task: the wingman and the group.
TEST_F(PlayerDrones, WingmanOrdersChangeTheWingmanOrTheWholeGroup) {
  Task* task = placed_task(SIDE_ALLIED, 4);
  // Three waypoints give each drone a first, a current and a last one, so that moving on, saving
  // and going back all end at different places.
  for (int i = 0; i < 4; ++i)
    for (int w = 0; w < 3; ++w) append_waypoint(drone_at(task, i));
  // The player is drone 1, so drone 0 stands before it and must never react, drone 2 is the
  // wingman and drone 3 is reached by group orders alone.
  user_drone = drone_at(task, 1);
  Drone* before = drone_at(task, 0);
  Drone* wingman = drone_at(task, 2);
  Drone* last = drone_at(task, 3);
  TargetRecord& other = other_target;
  // Puts each drone on its second waypoint with nothing saved, a target of its own and not
  // following, so that every effect of an order shows as a change.
  const auto reset = [&] {
    for (int i = 0; i < 4; ++i) {
      Drone* d = drone_at(task, i);
      d->current_waypoint = d->first_waypoint->next;
      d->saved_waypoint = nullptr;
      d->target = &other;
      d->flags &= ~DRONE_FOLLOW_PLAYER;
    }
  };
  const auto order = [](KeyCode key) { send_wingman_message(key, nullptr); };

  // Keys from 0x2000 address the wingman and those from 0x4000 the whole group; the low digit is
  // the order.
  for (const KeyCode key : {KeyCode{0x2002}, KeyCode{0x4002}}) {  // go home
    reset();
    order(key);
    EXPECT_EQ(wingman->target, nullptr);
    // Going home saves the waypoint the drone was flying to and sends it on to the last of its
    // three.
    EXPECT_EQ(wingman->saved_waypoint, wingman->first_waypoint->next);
    EXPECT_EQ(wingman->current_waypoint, wingman->first_waypoint->next->next);
    EXPECT_EQ(last->target, key == 0x4002 ? nullptr : &other);
    EXPECT_EQ(before->target, &other);
  }
  reset();
  order(0x4003);  // follow
  for (Drone* d : {wingman, last}) {
    EXPECT_NE(d->flags & DRONE_FOLLOW_PLAYER, 0u);
    EXPECT_EQ(d->saved_waypoint, d->first_waypoint->next);
  }
  EXPECT_EQ(before->flags & DRONE_FOLLOW_PLAYER, 0u);
  // Resume goes back to the saved waypoint, and only with one.
  wingman->current_waypoint = wingman->first_waypoint;
  order(0x2005);
  EXPECT_EQ(wingman->current_waypoint, wingman->first_waypoint->next);
  EXPECT_EQ(wingman->flags & DRONE_FOLLOW_PLAYER, 0u);
  // Resume was given to the wingman alone, so the other drone goes on following.
  EXPECT_NE(last->flags & DRONE_FOLLOW_PLAYER, 0u);
  reset();
  // After the reset there is no saved waypoint, so the order is ignored and the target stays.
  order(0x2005);
  EXPECT_EQ(wingman->target, &other);

  // Attack: the very record of the player's target, and nothing without one.
  reset();
  order(0x2004);
  EXPECT_EQ(wingman->target, &other);
  // Setting the kind is enough to make the record count as a target.
  silicon_gunner.current_target.kind = TARGET_FIXED_POINT;
  order(0x4004);
  // The addresses are compared and not the contents: the drones share the gunner's record, so a
  // later change of the player's target reaches them too.
  EXPECT_EQ(wingman->target, &silicon_gunner.current_target);
  EXPECT_EQ(last->target, &silicon_gunner.current_target);
  EXPECT_EQ(before->target, &other);
  EXPECT_EQ(get_number_active_targets(), 0);

  // Without a wingman an order changes nothing.
  user_drone = last;
  reset();
  order(0x4002);
  EXPECT_EQ(wingman->target, &other);
}

}  // namespace
}  // namespace vrel
