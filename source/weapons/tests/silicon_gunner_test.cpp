// The computer gunner over a flat theatre: which of a small fixture of enemy
// objects it takes and keeps, the laser, the keys and the call-outs.
#include <gtest/gtest.h>

#include <vector>

#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "library/testkit/test_theatre.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/views.h"
#include "source/drone/tests/forces_fixture.h"
#include "source/drone/waypoints.h"
#include "source/menus/game_flow.h"
#include "source/weapons/object_patch_table.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/weapon_table.h"

namespace vrel {
namespace {

constexpr int32_t degrees(int32_t d) { return d * static_cast<int32_t>(ANGLE_DEGREE); }
// World units to a foot. A sector of 2^22 units is thus 16384 feet across.
constexpr int32_t FOOT = 256;
// The helicopter stands in the middle of sector (20, 20), 500 feet up,
// facing north.
constexpr int32_t SX = 20, SY = 20;
// 0x200000 is half a sector, so the helicopter has 8192 feet of its own sector on every side.
constexpr int32_t HX = (SX << 22) + 0x200000, HY = (SY << 22) + 0x200000, HZ = 500 * FOOT;
// The side sits above bit 0 in a ground object's flags, so side 2 is stored as 4 and side 1 as 2.
constexpr uint16_t ENEMY = 2 << 1, FRIEND = 1 << 1;

// Gives the lowest object number in a threat category, so that the tests need not hard-code one.
// Numbers start at 1, which leaves 0 free to mean that the category has no object; callers check
// for it.
int32_t object_of_threat(int32_t threat) {
  for (int32_t n = 1; n <= MAX_DRONE_OBJECT_NUMBER; ++n)
    if (get_threat_type(n) == threat) return n;
  return 0;
}

class SiliconGunner : public Forces {
 protected:
  void SetUp() override {
    Forces::SetUp();
    compute_trig_tables();
    initialise_weapon_data();
    // The terrain pointer leads into this vector, so the vector must keep its storage for the
    // whole test; ridges are raised by changing its posts in place.
    grid_ = test_support::make_test_grid();
    terrain_grid = reinterpret_cast<const GridPost*>(grid_.data());
    // A sector list opens with a count word and the records follow, so a single zero is an empty
    // sector.
    list_.assign(1, 0);
    static_sector_lists[SX * 64 + SY] = list_.data();
    set_game_flow(GAME_FLOW_SINGLE_MISSIONS);
    game_mode = GAME_MODE_SINGLE;
    control_mode = CONTROL_BOTH;
    view_mode = VIEW_PILOT;
    // No faults and a clear sky: either a failed laser or an overcast would keep the laser from
    // marking a target.
    vrel_faults = 0;
    visual_configuration.clouds = 0;
    // Quick start's rule: the selected weapon's reach decides.
    current_weapon = 3;
    // Emptying every station first leaves station 0 as the one place that carries the selected
    // weapon.
    for (WeaponStation& station : vrel_weapons.stations) station = {};
    vrel_weapons.stations[0].type = current_weapon;
    heli_ = create_drone(make_task(SIDE_ALLIED, 0));
    set_drone_position(heli_, HX, HY, HZ);
    mat_identity_3x3(heli_->viewpoint.matrix);
    user_drone = heli_;
    route_ = {};
    // The waypoint lies right below the helicopter, so the scan counts as inside the attack area
    // although no radius has been set.
    route_.x = HX;
    route_.y = HY;
    heli_->first_waypoint = &route_;
    initialise_silicon_gunner();
    silicon_gunner.sg_status = 1;
    game_clock_time = 1000;
  }
  void TearDown() override {
    // The sector list and the terrain pointer lead into this fixture's vectors, and the drone's
    // waypoint is a member too. All are cut loose before the base class tears down, and the peak
    // height goes back to 0 after the ridge test.
    static_sector_lists[SX * 64 + SY] = nullptr;
    terrain_grid = nullptr;
    max_terrain_elevation = 0;
    heli_->first_waypoint = nullptr;
    Forces::TearDown();
  }
  // An enemy ground object `ahead` feet north and `right` feet east.
  GroundObjectRecord& add_ground(int32_t object, int32_t right, int32_t ahead,
                                 uint16_t side = ENEMY) {
    GroundObjectRecord g{};
    g.object_number = static_cast<uint16_t>(object);
    // Positions in a record are feet from the sector's corner, and 0x2000 is its middle, where the
    // helicopter is. An object 2000 feet ahead is stored as y 10192.
    g.x = static_cast<uint16_t>(0x2000 + right);
    g.y = static_cast<uint16_t>(0x2000 + ahead);
    g.flags = side;
    const auto* bytes = reinterpret_cast<const int16_t*>(&g);
    // The record is appended as six 16-bit words, the form in which the game reads the list; the
    // count in front goes up to match.
    list_.insert(list_.end(), bytes, bytes + 6);
    ++list_[0];
    // The insertion may have moved the vector's storage, so the global pointer is set again.
    // References returned earlier can be stale for the same reason, which is why the tests go
    // through ground(i).
    static_sector_lists[SX * 64 + SY] = list_.data();
    return get_ground_object_records(list_.data())[list_[0] - 1];
  }
  GroundObjectRecord& ground(int i) { return get_ground_object_records(list_.data())[i]; }
  // Null for any other kind of target, so a comparison with a ground record simply fails instead
  // of reading a drone as one.
  const GroundObjectRecord* target_record() const {
    const TargetRecord& t = silicon_gunner.current_target;
    return t.kind == TARGET_GROUND_OBJECT ? static_cast<GroundObjectRecord*>(t.object) : nullptr;
  }
  // Clears every entry before filling from the front. An empty list leaves all zeros, which makes
  // the gunner fall back on its default order.
  void attack_area(std::initializer_list<int32_t> priorities) {
    int i = 0;
    for (int32_t& p : route_.attack_priorities) p = 0;
    for (int32_t p : priorities) route_.attack_priorities[i++] = p;
  }
  std::vector<uint8_t> grid_;
  std::vector<int16_t> list_;
  Drone* heli_ = nullptr;
  Waypoint route_{};
};

TEST_F(SiliconGunner, TheMissionsPrioritiesComeFirstAndTheDefaultsFillTheRest) {
  struct Case {
    std::vector<int32_t> list;
    std::vector<int32_t> expected;
  };
  // A zero ends the mission's list. In 7, 1, 0, 4 the 4 is not read: 7 and 1 lead, and the rest
  // follow in the default order 2, 3, 1, 4, 5, 6, 7, 8 without repeats. A list that starts with
  // zero gives the defaults alone.
  const Case cases[] = {
      {{0, 5}, {2, 3, 1, 4, 5, 6, 7, 8}},
      {{5}, {5, 2, 3, 1, 4, 6, 7, 8}},
      {{7, 1, 0, 4}, {7, 1, 2, 3, 4, 5, 6, 8}},
      {{8, 7, 6, 5, 4, 3, 2, 1}, {8, 7, 6, 5, 4, 3, 2, 1}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> list = c.list;
    // The function works from a full list of eight, so short ones are padded with the zeros that
    // end them.
    list.resize(8, 0);
    set_sg_target_priorities(list.data());
    EXPECT_EQ(std::vector<int32_t>(silicon_gunner.sg_target_priorities,
                                   silicon_gunner.sg_target_priorities + 8),
              c.expected);
  }
}

TEST_F(SiliconGunner, DirectionsAreMirroredToTheFrontAndHeldWithinTheSightsReach) {
  struct Case {
    int32_t right, ahead, up;  // feet from the helicopter
    int32_t heading, pitch;    // degrees, within one
  };
  // A point behind is folded to the front: 1000 right and 1000 back is really 135 degrees and
  // reads as 45. Pitch is held too: 45 degrees up becomes 40, and straight down becomes -60.
  const Case cases[] = {
      {0, 1000, 0, 0, 0},       {1000, 1000, 0, 45, 0},   {-1000, 1000, 0, -45, 0},
      {1000, 0, 0, 90, 0},      {1000, -1000, 0, 45, 0},  {0, 1000, 1000, 0, 40},
      {0, 1000, -1000, 0, -45}, {0, 0, -1000, 0, -60},    {0, 0, 1000, 0, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.right << " " << c.ahead << " " << c.up);
    BinaryAngle h = 0, p = 0;
    ASSERT_EQ(get_heading_and_pitch_to_vec3d(
                  {HX + c.right * FOOT, HY + c.ahead * FOOT, HZ + c.up * FOOT}, &h, &p),
              1);
    EXPECT_NEAR(static_cast<int32_t>(h) / double(ANGLE_DEGREE), c.heading, 1);
    EXPECT_NEAR(static_cast<int32_t>(p) / double(ANGLE_DEGREE), c.pitch, 1);
  }
  silicon_gunner.current_target = {};
  // Set to 1 so that the zeros expected below show that the angles are written even when there is
  // no target.
  BinaryAngle h = 1, p = 1;
  EXPECT_EQ(get_heading_and_pitch_to_current_target(&h, &p), 0);
  EXPECT_EQ(h, 0u);
  EXPECT_EQ(p, 0u);
}

TEST_F(SiliconGunner, InTheAttackAreaTheMostWantedThreatInReachIsTaken) {
  const int32_t tank = object_of_threat(5), aaa = object_of_threat(2);
  ASSERT_NE(tank, 0);
  ASSERT_NE(aaa, 0);
  // The weapon table holds ranges in world units while add_ground counts in feet.
  const int32_t reach = weapons_data[current_weapon].maximum_range / FOOT;
  // Each object but one has a reason to lose. The AAA is nearer but not the wanted category; of
  // the tanks, one is behind, one is out of reach and one is friendly. That leaves index 1, 2000
  // feet out.
  add_ground(aaa, 0, 1000);
  add_ground(tank, 200, 2000);
  add_ground(tank, 0, -1500);         // behind
  add_ground(tank, 0, reach + 100);   // out of reach
  add_ground(tank, 100, 1000, FRIEND);
  attack_area({5});
  silicon_gunner_scan();
  EXPECT_EQ(silicon_gunner.sg_mode, SG_MODE_ATTACK_AREA);
  EXPECT_EQ(target_record(), &ground(1));
  // With the defaults the AAA comes first.
  attack_area({});
  // A held lock would survive the change of priorities, so it is dropped to force a new search.
  silicon_gunner.current_target = {};
  silicon_gunner_scan();
  EXPECT_EQ(target_record(), &ground(0));
  // A threat no list holds scores from 0, below every listed one, however
  // near it is.
  int32_t unlisted = 0;
  for (int32_t threat = SG_PRIORITIES + 1; threat < TARGET_CATEGORY_COUNT && !unlisted; ++threat)
    unlisted = object_of_threat(threat);
  ASSERT_NE(unlisted, 0);
  // At 500 feet it is the nearest object of all, half the AAA's distance, and must still lose to
  // it.
  add_ground(unlisted, 0, 500);
  attack_area({});
  silicon_gunner.current_target = {};
  silicon_gunner_scan();
  EXPECT_EQ(target_record(), &ground(0));
  // Far from the route's attack area the scan is en route.
  route_.x = HX + 0x1000000;
  // The waypoint now lies 0x1000000 units, or four sectors, to the east, far more than this
  // radius.
  route_.attack_radius = 1000;
  silicon_gunner.current_target = {};
  silicon_gunner_scan();
  EXPECT_EQ(silicon_gunner.sg_mode, SG_MODE_EN_ROUTE);
  EXPECT_NE(silicon_gunner.current_target.kind, TARGET_NONE);
}

TEST_F(SiliconGunner, AHillHidesTheBetterTargetBehindIt) {
  const int32_t tank = object_of_threat(5), aaa = object_of_threat(2);
  attack_area({5});
  add_ground(aaa, 0, 1000);
  add_ground(tank, 0, 6000);
  // The first scan is the control: on flat ground the wanted tank wins from 6000 feet, so the
  // change below can only come from the ridge.
  silicon_gunner_scan();
  EXPECT_EQ(target_record(), &ground(1));
  // A ridge of 3000 feet 4096 feet ahead: the AAA in front of it is taken.
  for (int i = 80; i <= 84; ++i) test_support::set_test_post(grid_, i, 83, 3000);
  // Posts stand four to a sector, 4096 feet apart, so row 83 is 4096 feet north of the helicopter,
  // between the two objects. The ridge tops 3000 feet against the helicopter's 500. The recorded
  // peak is raised by hand to agree with the grid.
  max_terrain_elevation = 3000 * FOOT;
  silicon_gunner.current_target = {};
  silicon_gunner_scan();
  EXPECT_EQ(target_record(), &ground(0));
}

TEST_F(SiliconGunner, EqualScoresGoToTheLaterCandidateAndBombsTakeOnlyGround) {
  const int32_t tank = object_of_threat(5);
  // Mirror images at the same distance and of the same object, so nothing but their order in the
  // list can part them.
  add_ground(tank, -300, 1500);
  add_ground(tank, 300, 1500);
  silicon_gunner_scan();
  EXPECT_EQ(target_record(), &ground(1));
  // Rejected: the other one, until a new target has been found.
  break_sg_track();
  EXPECT_EQ(silicon_gunner.current_target.kind, TARGET_NONE);
  // The tie would go to index 1 again, so taking index 0 shows that the rejected target is passed
  // over.
  silicon_gunner_scan();
  EXPECT_EQ(target_record(), &ground(0));
  // Rejection lasts only until something else is found; from here on index 1 could be chosen
  // again.
  EXPECT_EQ(silicon_gunner.non_viable_target.kind, TARGET_NONE);
  // A bomb: an enemy vehicle is taken first whatever its score, then any
  // ground object replaces it.
  Drone* truck = create_drone(make_task(SIDE_ENEMY, 0));
  set_drone_position(truck, HX, HY + 1000 * FOOT, 0);
  // Lists the truck under its sector; setting the position alone does not show it to a search
  // through the sector lists.
  place_mobile_object(&truck->instance);
  current_weapon = 12;
  vrel_weapons.stations[0].type = 12;
  silicon_gunner.current_target = {};
  list_.assign(1, 0);
  static_sector_lists[SX * 64 + SY] = list_.data();
  scan_for_target();
  ASSERT_EQ(silicon_gunner.current_target.kind, TARGET_MOBILE_OBJECT);
  EXPECT_EQ(silicon_gunner.current_target.object, &truck->instance);
  EXPECT_EQ(silicon_gunner.current_target.priority_score, 0);
  // Nearly as far off as the truck, which is still in place, so the ground object has to win by
  // being one and not by distance.
  add_ground(tank, 0, 1200);
  silicon_gunner.current_target = {};
  scan_for_target();
  EXPECT_EQ(target_record(), &ground(0));
}

TEST_F(SiliconGunner, TheLockHoldsWhileInFrontAndTheLaserMarksWhatIsAhead) {
  const int32_t tank = object_of_threat(5);
  add_ground(tank, 0, 1500);
  silicon_gunner_scan();
  ASSERT_EQ(target_record(), &ground(0));
  EXPECT_EQ(get_laser_designation_state(), 1);
  EXPECT_NE(ground(0).flags & GROUND_OBJECT_LASER_DESIGNATED, 0);
  // Off to the side the laser lets go but the lock holds.
  get_transformation_matrix(static_cast<BinaryAngle>(degrees(40)), 0, 0, heli_->viewpoint.matrix);
  // The nose is now 40 degrees to the right of the tank. The lock has a wider cone than the laser,
  // so the two must part here.
  silicon_gunner_scan();
  EXPECT_EQ(target_record(), &ground(0));
  EXPECT_EQ(get_laser_designation_state(), 0);
  // Letting go has to clear the mark in the object's own record as well as the gunner's state.
  EXPECT_EQ(ground(0).flags & GROUND_OBJECT_LASER_DESIGNATED, 0);
  // Turned away: lost, and with nothing else in front nothing is found.
  get_transformation_matrix(ANGLE_HALF, 0, 0, heli_->viewpoint.matrix);
  silicon_gunner_scan();
  EXPECT_EQ(silicon_gunner.current_target.kind, TARGET_NONE);
  EXPECT_EQ(get_laser_designation_state(), 0);
  // A failed laser or an overcast sky marks nothing.
  mat_identity_3x3(heli_->viewpoint.matrix);
  // Each pass has a single cause: first a failed laser under a clear sky, then a sound laser under
  // cloud. The target must be taken both times, so only the marking depends on them.
  for (int clouds : {0, 2}) {
    vrel_faults = clouds ? 0u : static_cast<uint32_t>(FAULT_LASER);
    visual_configuration.clouds = clouds;
    silicon_gunner_scan();
    EXPECT_EQ(target_record(), &ground(0));
    EXPECT_EQ(get_laser_designation_state(), 0) << clouds;
  }
  // Destroyed: dropped, and the next search finds nothing else.
  ground(0).flags |= GROUND_OBJECT_DESTROYED;
  silicon_gunner_scan();
  EXPECT_EQ(silicon_gunner.current_target.kind, TARGET_NONE);
}

TEST_F(SiliconGunner, TheGunnerKeySwitchesOnceInHalfASecondAndNotForAHumanGunner) {
  silicon_gunner.sg_status = 0;
  silicon_gunner.sg_last_changed = 0;
  game_clock_time = 500;
  cycle_silicon_gunner();
  EXPECT_EQ(get_silicon_gunner_state(), 1);
  // Only 99 ticks after the switch at 500, so the key is ignored; at 600 the full 100 have passed
  // and it works again.
  game_clock_time = 599;
  cycle_silicon_gunner();
  EXPECT_EQ(get_silicon_gunner_state(), 1);
  game_clock_time = 600;
  cycle_silicon_gunner();
  EXPECT_EQ(get_silicon_gunner_state(), 0);
  // A new flight's clock behind the last switch starts the pause afresh.
  game_clock_time = 100;
  cycle_silicon_gunner();
  EXPECT_EQ(get_silicon_gunner_state(), 1);
  // The clock is far beyond the pause by now, so only the game mode can be what stops the key.
  game_mode = GAME_MODE_PILOT_GUNNER;
  game_clock_time = 5000;
  cycle_silicon_gunner();
  EXPECT_EQ(get_silicon_gunner_state(), 1);
}

TEST_F(SiliconGunner, TheTrackKeyWorksOnlyInTheSeatsAndSights) {
  silicon_gunner.sg_status = 0;
  struct Case {
    int32_t control, view, track;
  };
  const Case cases[] = {{CONTROL_BOTH, VIEW_PILOT, 1},    {CONTROL_BOTH, VIEW_TURRET, 1},
                        {CONTROL_BOTH, VIEW_EXTERNAL, 0}, {CONTROL_PILOT, VIEW_PILOT, 0}};
  for (const Case& c : cases) {
    // Cleared for every case, as a lock mode left on by one case would pass for the key's work in
    // the next.
    silicon_gunner.manual_lock_mode = 0;
    control_mode = c.control;
    view_mode = c.view;
    sg_start_track();
    EXPECT_EQ(silicon_gunner.manual_lock_mode, c.track) << c.control << " " << c.view;
  }
}

TEST_F(SiliconGunner, TheTrackTakesTheEnemyNearestTheAimingPoint) {
  silicon_gunner.sg_status = 0;
  silicon_gunner.manual_lock_mode = 1;
  const int32_t tank = object_of_threat(5);
  // Seen from the helicopter the three lie about 8.5 degrees right, 0.9 degrees left and 82
  // degrees right. The second is closest to the centre of the view, though no nearer in distance
  // than the first.
  add_ground(tank, 300, 2000);
  add_ground(tank, -30, 2000);
  add_ground(tank, 1500, 200);  // in front but off the screen
  // The pilot's view straight ahead, level with the helicopter.
  set_3d_viewport(0, 0, 640, 342);
  // No frame is drawn in the test, so the viewpoint that the aiming point is measured from has to
  // be filled in by hand.
  views.current_view_position = {HX, HY, HZ};
  views.current_view_direction = heli_->viewpoint.matrix;
  silicon_gunner_scan();
  EXPECT_EQ(target_record(), &ground(1));
  // Outside the seats and sights nothing is taken.
  silicon_gunner.current_target = {};
  view_mode = VIEW_EXTERNAL;
  silicon_gunner_scan();
  EXPECT_EQ(silicon_gunner.current_target.kind, TARGET_NONE);
}

TEST_F(SiliconGunner, EachObjectIsCalledOutByItsNameOnce) {
  play_target_recognition_sound_effect(54);
  EXPECT_EQ(silicon_gunner.last_target_sound, 185);
  play_target_recognition_sound_effect(238);  // not in the table
  // An object outside the table gets one of two general call-outs, and the test accepts either.
  const int32_t unknown = silicon_gunner.last_target_sound;
  EXPECT_TRUE(unknown == 163 || unknown == 360) << unknown;
  struct Case {
    int32_t object, effect;
  };
  for (const Case& c : {Case{607, 177}, Case{990, 177}, Case{100, 196}, Case{988, 290},
                        Case{827, 282}, Case{1, 239}, Case{995, 294}}) {
    // -1 is no effect number, so a match must come from this call. Objects 607 and 990 share
    // effect 177, where a leftover would otherwise go unnoticed.
    silicon_gunner.last_target_sound = -1;
    play_target_recognition_sound_effect(c.object);
    EXPECT_EQ(silicon_gunner.last_target_sound, c.effect) << c.object;
  }
}

}  // namespace
}  // namespace vrel
