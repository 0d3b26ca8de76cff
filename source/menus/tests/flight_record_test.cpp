// The flight record: merged time records and the block seam, the track's
// step, handles that survive the pools, ground kills undone, remote killer
// codes, and the mission bill's target count and its one announcement.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/3dvisual/ground_objects.h"
#include "source/avionics/comms_panel.h"
#include "source/drone/drone_tasks.h"
#include "source/game_loop.h"
#include "source/menus/flight_record.h"
#include "source/menus/game_flow.h"
#include "source/menus/missions.h"
#include "source/weapons/weapon_rounds.h"

namespace vrel {
namespace {

std::vector<DebriefRecord> all_records() {
  std::vector<DebriefRecord> records;
  for_each_debrief_record([&](const DebriefRecord& r) {
    records.push_back(r);
    return true;
  });
  return records;
}

// A theatre sector of our own: a list of ground objects the record and the
// bill can point at.
constexpr int32_t SECTOR = 5 * 64 + 7;
constexpr int32_t SECTOR_X = 5 << 22, SECTOR_Y = 7 << 22;

class FlightRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    clear_debrief_record();
    list_.assign(1 + 3 * 6, 0);
    list_[0] = 3;
    GroundObjectRecord* r = get_ground_object_records(list_.data());
    const uint16_t numbers[3] = {156, 216, 447};
    for (int i = 0; i < 3; ++i) {
      r[i].object_number = numbers[i];
      r[i].x = static_cast<uint16_t>(100 + 40 * i);
      r[i].y = 100;
      r[i].flags = 2 << 1;  // enemy
    }
    static_sector_lists[SECTOR] = list_.data();
    mission_world = {};
    number_of_humans_boarded = number_of_humans_deployed = recon_reached_count = 0;
    weapons.mine_waypoints = weapons.successful_mine_lays = 0;
    set_game_flow(GAME_FLOW_SINGLE_MISSIONS);
    initialise_comms_panel();
  }
  void TearDown() override {
    static_sector_lists[SECTOR] = nullptr;
    clear_debrief_record();
    mission_bill = {};
    user_drone = nullptr;
    set_game_flow(GAME_FLOW_NONE);
  }
  GroundObjectRecord* object(int i) { return get_ground_object_records(list_.data()) + i; }

  static int accomplished_messages() {
    int n = 0;
    for (const CommsMessage& m : comms.comms_panel)
      n += m.time_left > 0 && std::strcmp(m.text, "Accomplished") == 0;
    return n;
  }

  std::vector<int16_t> list_;
};

TEST_F(FlightRecordTest, ConsecutiveTimeRecordsMergeUntilAnotherRecordComesBetween) {
  record_time_elapsed(10);
  record_time_elapsed(20);
  record_time_elapsed(30);
  record_player_position(0, 0);
  record_time_elapsed(5);
  record_time_elapsed(7);
  const std::vector<DebriefRecord> r = all_records();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].type, DEBRIEF_TIME_ELAPSED);
  EXPECT_EQ(r[0].a, 60);
  EXPECT_EQ(r[1].type, DEBRIEF_PLAYER_POSITION);
  EXPECT_EQ(r[2].a, 12);
  EXPECT_EQ(flight_record.total_number_debrief_records, 3);
  EXPECT_EQ(get_debrief_time_elapsed(), 72);
}

// A block holds 1000; the next record opens a second block, and a time
// record first in it is not merged with the one that ended the first.
TEST_F(FlightRecordTest, TheThousandAndFirstRecordOpensABlockAndTimeDoesNotMergeAcrossIt) {
  for (int i = 0; i < DEBRIEF_RECORDS_PER_BLOCK - 1; ++i) record_landing_evaluation(1);
  record_time_elapsed(3);
  EXPECT_EQ(flight_record.first_debrief_group, flight_record.last_debrief_group);
  record_time_elapsed(4);
  ASSERT_NE(flight_record.first_debrief_group, flight_record.last_debrief_group);
  EXPECT_EQ(flight_record.last_debrief_group->previous, flight_record.first_debrief_group);
  EXPECT_EQ(flight_record.first_debrief_group->next, flight_record.last_debrief_group);
  record_time_elapsed(5);  // merges inside the new block
  EXPECT_EQ(flight_record.total_number_debrief_records, DEBRIEF_RECORDS_PER_BLOCK + 1);
  const std::vector<DebriefRecord> r = all_records();
  ASSERT_EQ(r.size(), static_cast<size_t>(DEBRIEF_RECORDS_PER_BLOCK + 1));
  EXPECT_EQ(r[DEBRIEF_RECORDS_PER_BLOCK - 1].a, 3);
  EXPECT_EQ(r[DEBRIEF_RECORDS_PER_BLOCK].a, 9);
  clear_debrief_record();
  EXPECT_EQ(flight_record.first_debrief_group, nullptr);
  EXPECT_EQ(flight_record.total_number_debrief_records, 0);
}

TEST_F(FlightRecordTest, ThePositionIsRecordedEvery128000UnitsOnEitherAxis) {
  const struct {
    int32_t x, y;
    bool recorded;
  } steps[] = {{1000, 1000, true},  // the flight's first point
               {128999, 1000, false}, {1000, 128999, false}, {129000, 1000, true},
               {129000, 129000, true}, {1000, 129000, true}, {1000, 1000 + 127999, false},
               {-127000, 129000, true}};
  int32_t expected = 0;
  for (const auto& s : steps) {
    record_player_position(s.x, s.y);
    expected += s.recorded;
    EXPECT_EQ(flight_record.number_debrief_player_position_records, expected) << s.x << "," << s.y;
  }
  // A new flight starting where this one ended still records its first point.
  clear_debrief_record();
  record_player_position(-127000, 129000);
  EXPECT_EQ(flight_record.number_debrief_player_position_records, 1);
}

TEST_F(FlightRecordTest, GroundKillsAreUndoneAfterTheFlightThroughTheirHandles) {
  object(0)->flags |= GROUND_OBJECT_DESTROYED;
  record_ground_object_destroyed(object(0), object(2), nullptr);
  object(0)->object_number = 41;  // its crater
  record_remote_ground_object_destroyed(object(1), KILL_BY_ALLIED);
  object(1)->flags |= GROUND_OBJECT_DESTROYED;
  object(1)->object_number = 0;
  const std::vector<DebriefRecord> r = all_records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(ground_object_from_handle(r[0].object), object(0));
  EXPECT_EQ(ground_object_from_handle(r[0].a), object(2));
  EXPECT_EQ(r[0].value, 156);
  EXPECT_EQ(r[0].side, 2);
  EXPECT_EQ(r[1].remote, KILL_BY_ALLIED);
  debrief_restore_ground_objects();
  EXPECT_EQ(object(0)->object_number, 156);
  EXPECT_EQ(object(1)->object_number, 216);
  EXPECT_EQ(object(0)->flags & GROUND_OBJECT_DESTROYED, 0);
  EXPECT_EQ(object(1)->flags & GROUND_OBJECT_DESTROYED, 0);
  // A list given back since (the sector empty now) is not written through.
  static_sector_lists[SECTOR] = nullptr;
  EXPECT_EQ(ground_object_from_handle(r[0].object), nullptr);
  debrief_restore_ground_objects();
}

// Peers name the destroyer: only 1 to 3 mean one; anything else is a kill
// without a shooter, and code 3 names this machine's helicopter.
TEST_F(FlightRecordTest, RemoteKillerCodesOutsideOneToThreeAreKeptAsNoShooter) {
  Drone player{};
  user_drone = &player;
  const struct {
    int32_t code, stored, shooter;
  } cases[] = {{KILLER_LOCAL, KILLER_LOCAL, NO_RECORD_HANDLE},
               {KILL_BY_ALLIED, KILL_BY_ALLIED, NO_RECORD_HANDLE},
               {KILL_BY_ENEMY, KILL_BY_ENEMY, NO_RECORD_HANDLE},
               {KILL_BY_PLAYER, KILL_BY_PLAYER, PLAYER_DRONE_HANDLE},
               {4, KILLER_LOCAL, NO_RECORD_HANDLE},
               {255, KILLER_LOCAL, NO_RECORD_HANDLE},
               {-1, KILLER_LOCAL, NO_RECORD_HANDLE}};
  for (const auto& c : cases) {
    clear_debrief_record();
    record_remote_ground_object_destroyed(object(0), c.code);
    const std::vector<DebriefRecord> r = all_records();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].remote, c.stored) << c.code;
    EXPECT_EQ(r[0].b, c.shooter) << c.code;
  }
  EXPECT_EQ(drone_from_handle(PLAYER_DRONE_HANDLE), &player);
  EXPECT_EQ(drone_from_handle(MAX_DRONES + 1), nullptr);
}

// The player's route: two Target waypoints by the same building and one by
// another make two targets; the mission is accomplished, once, when both
// are down.
TEST_F(FlightRecordTest, TheBillCountsEachTargetObjectOnceAndAnnouncesOnce) {
  Drone player{};
  Drone* drone = &player;
  user_drone = drone;
  const int32_t points[][2] = {{100, 100}, {101, 100}, {180, 100}};
  for (const auto& p : points) {
    Waypoint* w = append_waypoint(drone);
    ASSERT_NE(w, nullptr);
    w->type = WAYPOINT_TARGET;
    w->x = SECTOR_X + p[0] * 256;
    w->y = SECTOR_Y + p[1] * 256;
  }
  append_waypoint(drone)->type = WAYPOINT_LANDING;
  initialise_bill();
  EXPECT_EQ(mission_bill.ground_targets_to_hit, 2);
  EXPECT_TRUE(object(0)->flags & (1 << 12));
  EXPECT_FALSE(object(1)->flags & (1 << 12));
  EXPECT_TRUE(object(2)->flags & (1 << 12));

  record_ground_object_destroyed(object(1), nullptr, drone);  // not a target
  EXPECT_EQ(mission_bill.ground_targets_to_hit, 2);
  record_ground_object_destroyed(object(0), nullptr, drone);
  EXPECT_EQ(mission_bill.mission_accomplished, 0);
  record_ground_object_destroyed(object(2), nullptr, drone);
  EXPECT_EQ(mission_bill.ground_targets_to_hit, 0);
  EXPECT_EQ(mission_bill.mission_accomplished, 1);
  EXPECT_EQ(accomplished_messages(), 1);
  check_and_count_recon_point_complete(0);
  EXPECT_EQ(accomplished_messages(), 1);

  // The next take-off forgets these marks: a mission without targets here
  // does not count this building.
  for (Waypoint* w = drone->first_waypoint; w; w = w->next) w->type = WAYPOINT_TURNING;
  initialise_bill();
  EXPECT_FALSE(object(0)->flags & (1 << 12));
  EXPECT_FALSE(object(2)->flags & (1 << 12));
  while (drone->first_waypoint) delete_waypoint(drone->first_waypoint);
}

// Each goal holds the announcement back until it is met; the quick start
// never announces; a mission without goals is accomplished at its first
// check.
TEST_F(FlightRecordTest, TheAnnouncementWaitsForEveryGoal) {
  const struct {
    const char* name;
    int32_t flow, loaded, deployed, recon, mines;
    bool accomplished;
  } cases[] = {{"no goals", GAME_FLOW_SINGLE_MISSIONS, 0, 0, 0, 0, true},
               {"quick start", GAME_FLOW_QUICK_START, 0, 0, 0, 0, false},
               {"personnel to evacuate", GAME_FLOW_SINGLE_MISSIONS, 2, 0, 0, 0, false},
               {"personnel to deploy", GAME_FLOW_CAMPAIGN, 0, 1, 0, 0, false},
               {"recon points", GAME_FLOW_TRAINING, 0, 0, 2, 0, false},
               {"mines", GAME_FLOW_SINGLE_MISSIONS, 0, 0, 0, 1, false}};
  for (const auto& c : cases) {
    initialise_comms_panel();
    set_game_flow(c.flow);
    mission_world.mission_humans_loaded_count = c.loaded;
    mission_world.mission_humans_deployed_count = c.deployed;
    mission_world.mission_recon_target_count = c.recon;
    weapons.mine_waypoints = c.mines;
    initialise_bill();
    check_mission_accomplished();
    EXPECT_EQ(mission_bill.mission_accomplished, c.accomplished) << c.name;
    EXPECT_EQ(accomplished_messages(), c.accomplished) << c.name;
  }
  // The recon goal met point by point.
  initialise_comms_panel();
  set_game_flow(GAME_FLOW_SINGLE_MISSIONS);
  mission_world = {};
  mission_world.mission_recon_target_count = 2;
  weapons.mine_waypoints = 0;
  initialise_bill();
  record_recon_point_complete(0);
  EXPECT_EQ(mission_bill.mission_accomplished, 0);
  record_recon_point_complete(0);
  EXPECT_EQ(recon_reached_count, 2);
  EXPECT_EQ(mission_bill.mission_accomplished, 1);
}

}  // namespace
}  // namespace vrel
