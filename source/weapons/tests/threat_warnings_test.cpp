// The player's warning lists as the cockpit reads them: missiles homing on
// the helicopter by time to impact with their bearing, radars by range, his
// own missiles in flight; and the recon reports over his route.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "library/maths/angles.h"
#include "library/maths/vectors.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/waypoints.h"
#include "source/menus/missions.h"
#include "source/models/flight_model.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/recon.h"
#include "source/weapons/tests/rounds_fixture.h"
#include "source/weapons/threat_warnings.h"

namespace vrel {
namespace {

constexpr int32_t DEGREE = 0x100000000LL / 360;

class ThreatWarningsTest : public Rounds {
 protected:
  void SetUp() override {
    Rounds::SetUp();
    player = make_drone(SIDE_ALLIED, VREL_HELICOPTER_OBJECT, {MID, MID, 200000});
    user_drone = player;
    model_vp = &player->viewpoint;
    control_mode = CONTROL_BOTH;
  }
  void TearDown() override {
    model_vp = nullptr;
    Rounds::TearDown();
  }
  // A guided round at an offset from the helicopter flying toward it.
  WeaponRound* homing(int32_t type, int32_t dx, int32_t dy, int32_t dz = 0) {
    const Vector3 at{MID + dx, MID + dy, 200000 + dz};
    const BinaryAngle heading = iarctan360f(-dx, -dy);
    const Viewpoint launch = launch_point(at, heading);
    WeaponRound* round = construct_guided_weapon(type, launch, &enemy()->own_target, nullptr, &player->own_target, nullptr);
    launch_round(round);
    round->speed = 200000;
    return round;
  }
  Drone* enemy() {
    if (!shooter) shooter = make_drone(SIDE_ENEMY, TANK, {MID + 8 * SECTOR, MID, 0});
    return shooter;
  }
  static std::string kinds() {
    std::string s;
    for (const IncomingMissile& m : threat_warnings.threat_list) s += static_cast<char>('0' + m.kind);
    return s;
  }
  static bool has_message(const char* text) {
    for (const CommsMessage& m : comms.comms_panel)
      if (m.time_left > 0 && std::strcmp(m.text, text) == 0) return true;
    return false;
  }
  Drone* player = nullptr;
  Drone* shooter = nullptr;
};

TEST_F(ThreatWarningsTest, IncomingMissilesAreListedOnceNearestInTimeFirstTenAtMost) {
  WeaponRound* first = homing(WEAPON_STINGER, 0, 100000);
  notify_user_missile_locked(first, 600);
  // Many ticks of the same lock keep one entry.
  for (int32_t i = 0; i < 5; ++i) notify_user_missile_locked(first, 600 - i);
  EXPECT_EQ(threat_warnings.threat_list[1].kind, MISSILE_WARNING_NONE);
  EXPECT_EQ(threat_warnings.incoming_missile_message_count, 6);

  struct Lock {
    int32_t type, time, position;  // where it lands in the list
  };
  // 3 and 6 guide by radar and infra-red: the kinds 4 and 5.
  const Lock locks[] = {{WEAPON_AGM_114B, 200, 0}, {WEAPON_STINGER, 900, 2}, {WEAPON_AGM_114B, 600, 2},
                        {WEAPON_STINGER, -1, -1}};
  for (const Lock& l : locks) {
    WeaponRound* r = homing(l.type, 50000, 50000);
    notify_user_missile_locked(r, l.time);
    if (l.position < 0) continue;
    EXPECT_EQ(threat_warnings.threat_list[l.position].round, r) << l.time;
    EXPECT_EQ(threat_warnings.threat_list[l.position].time_to_impact, l.time);
  }
  EXPECT_EQ(kinds(), "4545666666");  // the negative time was not listed
  for (int32_t i = 0; i < 6; ++i) notify_user_missile_locked(homing(WEAPON_STINGER, 0, 90000), 1000 + i);
  EXPECT_EQ(threat_warnings.threat_list[9].time_to_impact, 1005);
  // A full list takes an earlier lock and drops its latest; a later one
  // does not get in.
  notify_user_missile_locked(homing(WEAPON_STINGER, 0, 90000), 2000);
  EXPECT_EQ(threat_warnings.threat_list[9].time_to_impact, 1005);
  notify_user_missile_locked(homing(WEAPON_AGM_114B, 0, 90000), 100);
  EXPECT_EQ(threat_warnings.threat_list[0].time_to_impact, 100);
  EXPECT_EQ(threat_warnings.threat_list[9].time_to_impact, 1004);
}

TEST_F(ThreatWarningsTest, ABearingCodeForEachSectorRoundTheNoseAndAHeightCode) {
  struct Sector {
    double degrees;
    int32_t code;
  };
  // Clockwise from the nose; behind, both sides share code 9.
  const Sector sectors[] = {{10, 0},  {30, 1},  {50, 2},  {70, 3},  {95, 3},  {110, 4}, {170, 4},
                            {190, 9}, {250, 9}, {270, 8}, {290, 8}, {310, 7}, {330, 6}, {350, 5}};
  for (const Sector& s : sectors)
    EXPECT_EQ(threat_bearing_code(static_cast<uint32_t>(s.degrees * DEGREE)), s.code) << s.degrees;

  // The sectors turn with the helicopter: heading east, a round to the north
  // is on the left (270 degrees from the nose), a round low and ahead below.
  set_drone_attitude(player, 90 * DEGREE, 0, 0);
  get_transformation_matrix(90 * DEGREE, 0, 0, player->viewpoint.matrix);
  struct Place {
    int32_t dx, dy, dz, bearing, height;
  };
  const Place places[] = {{0, 80000, 0, 8, THREAT_LEVEL},
                          {80000, -1000, -4000, 0, THREAT_BELOW},
                          {-80000, 1000, 9000, 9, THREAT_ABOVE},
                          {0, 0, 0, 0, THREAT_LEVEL}};
  for (const Place& p : places) {
    clear_threat_warnings();
    notify_user_missile_locked(homing(WEAPON_STINGER, p.dx, p.dy, p.dz), 100);
    EXPECT_EQ(threat_warnings.threat_list[0].bearing, p.bearing) << p.dx << " " << p.dy;
    EXPECT_EQ(threat_warnings.threat_list[0].height, p.height) << p.dx << " " << p.dy;
  }
}

TEST_F(ThreatWarningsTest, TheUpdateKeepsClosingMissilesCurrentAndDropsTheRest) {
  WeaponRound* closing = homing(WEAPON_STINGER, 0, 100000);
  WeaponRound* passed = homing(WEAPON_STINGER, 0, -50000);
  WeaponRound* gone = homing(WEAPON_AGM_114B, 60000, 0);
  notify_user_missile_locked(gone, 100);
  notify_user_missile_locked(passed, 200);
  notify_user_missile_locked(closing, 300);
  // The second now points away from the helicopter; the third is destroyed.
  get_transformation_matrix(ANGLE_HALF, 0, 0, passed->position.matrix);
  destroy_round(gone);
  update_incoming_missile_warnings();
  const IncomingMissile& m = threat_warnings.threat_list[0];
  EXPECT_EQ(m.round, closing);
  EXPECT_EQ(m.time_to_impact, get_approx_3d_range(0, 100000, 0) * 200 / 200000);
  EXPECT_EQ(m.bearing, 0);
  for (int32_t i = 1; i < THREAT_LIST_SIZE; ++i) {
    const IncomingMissile& e = threat_warnings.threat_list[i];
    EXPECT_EQ(e.kind, MISSILE_WARNING_NONE);
    EXPECT_EQ(e.bearing, THREAT_BEARING_NONE);
    EXPECT_EQ(e.height, THREAT_HEIGHT_NONE);
    EXPECT_EQ(e.time_to_impact, NO_TIME_TO_IMPACT);
    EXPECT_EQ(e.round, nullptr);
  }
  // The counts of this tick and the last.
  reset_incoming_missile_warnings();
  EXPECT_EQ(threat_warnings.incoming_missile_previous_count, 3);
  EXPECT_EQ(threat_warnings.incoming_missile_message_count, 0);
}

TEST_F(ThreatWarningsTest, ADronesMissileHomingOnThePlayerReachesTheList) {
  WeaponRound* round = homing(WEAPON_STINGER, 0, 100000);
  for (int32_t tick = 0; tick < 3; ++tick) notify_drone_missile_locked(player, round);
  EXPECT_EQ(threat_warnings.threat_list[0].round, round);
  EXPECT_EQ(threat_warnings.threat_list[0].time_to_impact, get_approx_3d_range(0, 100000, 0) * 200 / 200000);
  EXPECT_EQ(threat_warnings.threat_list[1].round, nullptr);
  // Another drone's lock is not the player's warning.
  notify_drone_missile_locked(enemy(), homing(WEAPON_STINGER, 0, 50000));
  EXPECT_EQ(threat_warnings.threat_list[1].round, nullptr);
}

TEST_F(ThreatWarningsTest, RadarsAreListedByRangeWithTheirKindAndReach) {
  struct Site {
    int32_t object, kind, reach, distance;
  };
  const Site sites[] = {{54, RADAR_WARNING_AAA, 3110912, 900000},
                        {87, RADAR_WARNING_SAM, 7777280, 300000},
                        {469, RADAR_WARNING_SAM, 7777280, 600000}};
  GroundObjectRecord records[3]{};
  TargetRecord trackers[3]{};
  for (int32_t i = 0; i < 3; ++i) {
    records[i].object_number = static_cast<uint16_t>(sites[i].object);
    trackers[i].kind = TARGET_GROUND_OBJECT;
    trackers[i].object = &records[i];
    trackers[i].position = {MID + sites[i].distance, MID, 0};
  }
  for (TargetRecord& t : trackers) notify_user_radar_tracked(&t);
  notify_user_radar_tracked(&trackers[0]);  // once only
  const int32_t order[] = {1, 2, 0};
  for (int32_t i = 0; i < 3; ++i) {
    const RadarThreat& r = threat_warnings.radar_threat_list[i];
    const Site& s = sites[order[i]];
    EXPECT_EQ(r.tracker, &trackers[order[i]]) << i;
    EXPECT_EQ(r.kind, s.kind) << i;
    EXPECT_EQ(r.reach, s.reach) << i;
  }
  EXPECT_EQ(threat_warnings.radar_threat_list[3].kind, RADAR_WARNING_NONE);

  // An aircraft's radar reaches as far as its air weapons; a ground vehicle
  // without a radar is no warning.
  Drone* fighter = make_drone(SIDE_ENEMY, 1013, {MID, MID + 500000, 300000});
  fighter->drone_class = DRONE_CLASS_FIXED_WING;
  fighter->ranges[AIR_WEAPON_MAX_RANGE] = 1234567;
  notify_user_radar_tracked(&fighter->own_target);
  notify_user_radar_tracked(&enemy()->own_target);
  const RadarThreat& a = threat_warnings.radar_threat_list[1];
  EXPECT_EQ(a.kind, RADAR_WARNING_AIRBORNE);
  EXPECT_EQ(a.reach, 1234567);
  EXPECT_EQ(a.range, 500000);
  EXPECT_EQ(threat_warnings.radar_threat_list[4].kind, RADAR_WARNING_NONE);

  // The helicopter moves: the list follows the ranges; a killed tracker
  // leaves it.
  set_drone_position(player, MID + 900000, MID, 200000);
  kill_drone(fighter);
  update_radar_threat_warnings();
  EXPECT_EQ(threat_warnings.radar_threat_list[0].tracker, &trackers[0]);
  EXPECT_EQ(threat_warnings.radar_threat_list[0].range, 0);
  EXPECT_EQ(threat_warnings.radar_threat_list[3].kind, RADAR_WARNING_NONE);
}

TEST_F(ThreatWarningsTest, ThePlayersMissilesInFlightWithTheirImpactTimes) {
  const WeaponData& w = get_weapon_data(WEAPON_AGM_114A);
  struct Shot {
    int32_t distance;
    int64_t flight;
  };
  const int64_t half = w.maximum_speed / 2;
  // Within half its top speed's distance the round is still accelerating.
  const Shot shots[] = {{static_cast<int32_t>(half / 2), half / 2 * w.burn_time / half},
                        {static_cast<int32_t>(half * 5), (half * 5 - half) * 200 / w.maximum_speed + w.burn_time}};
  game_clock_time = 1000;
  for (const Shot& s : shots) {
    const Viewpoint launch = launch_point({MID, MID, 200000});
    TargetRecord* target = designate_fixed_point_target({MID, MID + s.distance, 200000});
    WeaponRound* round = construct_guided_weapon(WEAPON_AGM_114A, launch, &player->own_target, nullptr, target, nullptr);
    release_target_sanely(target);
    notify_iti_missile_launch(round);
    const LaunchedMissile& listed = threat_warnings.iti[threat_warnings.missiles_in_iti - 1];
    EXPECT_EQ(listed.round, round);
    EXPECT_NEAR(listed.impact_time, 1000 + s.flight, 1) << s.distance;
  }
  // Eight at most, and only with a target.
  WeaponRound* rounds[8]{};
  for (WeaponRound*& r : rounds) {
    TargetRecord* target = designate_fixed_point_target({MID, MID + 100000, 0});
    r = construct_guided_weapon(WEAPON_R60_AAM, launch_point({MID, MID, 200000}), &player->own_target, nullptr,
                                target, nullptr);
    release_target_sanely(target);
    notify_iti_missile_launch(r);
  }
  EXPECT_EQ(threat_warnings.missiles_in_iti, 8);
  WeaponRound* blind = construct_guided_weapon(WEAPON_R60_AAM, launch_point({MID, MID, 200000}), &player->own_target,
                                               nullptr, nullptr, nullptr);
  notify_iti_missile_launch(blind);
  EXPECT_EQ(threat_warnings.missiles_in_iti, 8);
  // A destroyed round leaves whatever its type, closing the gap.
  notify_drone_round_destroyed(player, rounds[0]);
  EXPECT_EQ(threat_warnings.missiles_in_iti, 7);
  EXPECT_EQ(threat_warnings.iti[2].round, rounds[1]);
  // A new selection wipes the list and the incoming missiles with it.
  notify_user_missile_locked(homing(WEAPON_STINGER, 0, 10000), 50);
  wipe_iti_data();
  EXPECT_EQ(threat_warnings.missiles_in_iti, 0);
  EXPECT_EQ(threat_warnings.threat_list[0].kind, MISSILE_WARNING_NONE);
  // With nothing listed the incoming warnings stay.
  notify_user_missile_locked(homing(WEAPON_STINGER, 0, 10000), 50);
  wipe_iti_data();
  EXPECT_NE(threat_warnings.threat_list[0].kind, MISSILE_WARNING_NONE);
}

TEST_F(ThreatWarningsTest, EachReconWaypointIsReportedOnceFromWithinReach) {
  Waypoint* route[4]{};
  const int32_t types[] = {WAYPOINT_DEPARTURE, WAYPOINT_RECON, WAYPOINT_TURNING, WAYPOINT_RECON};
  for (Waypoint*& w : route) {
    w = append_waypoint(player);
    ASSERT_NE(w, nullptr);
  }
  for (int32_t i = 0; i < 4; ++i) {
    route[i]->type = types[i];
    route[i]->x = MID + i * 2000000;
    route[i]->y = MID;
    route[i]->letter = static_cast<uint8_t>('A' + i);
  }
  init_recon_data();
  EXPECT_EQ(mission_world.mission_recon_target_count, 2);

  struct Press {
    int32_t x;  // the helicopter's place along the route
    uint32_t faults;
    int32_t control;
    const char* message;  // null: nothing
    const char* reported;
  };
  const Press presses[] = {
      {MID + 2000000 + RECON_REACH - 100, 0, CONTROL_BOTH, "RECON SENT", "B"},
      {MID + 2000000, 0, CONTROL_BOTH, "NO RECON", "B"},             // B again
      {MID + 4000000, 0, CONTROL_BOTH, "NO RECON", "B"},             // a turning point
      {MID + 6000000, FAULT_COMMS, CONTROL_BOTH, nullptr, "B"},      // the radio is out
      {MID + 6000000, 0, CONTROL_PILOT, nullptr, "B"},               // not this seat's key
      {MID + 6000000, 0, CONTROL_BOTH, "RECON SENT", "BD"},
  };
  for (const Press& p : presses) {
    initialise_comms_panel();
    set_drone_position(player, p.x, MID, 200000);
    vrel_faults = p.faults;
    control_mode = p.control;
    transmit_recon(KEY_R, nullptr);
    const bool sent = has_message("RECON SENT"), none = has_message("NO RECON");
    EXPECT_EQ(sent, p.message && std::strcmp(p.message, "RECON SENT") == 0) << p.x;
    EXPECT_EQ(none, p.message && std::strcmp(p.message, "NO RECON") == 0) << p.x;
    EXPECT_EQ(std::string(recon.waypoints_done, static_cast<std::size_t>(recon.waypoints_done_count)), p.reported);
  }
}

}  // namespace
}  // namespace vrel
