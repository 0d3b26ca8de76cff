// The computer shooters' firing solutions: launcher limits, height rules,
// range windows, lead, blocked lines and the shot and acquisition times.
#include <gtest/gtest.h>

#include "source/weapons/firing_solutions.h"
#include "source/weapons/tests/rounds_fixture.h"

namespace vrel {
namespace {

using FiringSolutions = Rounds;

constexpr BinaryAngle deg(double d) { return static_cast<BinaryAngle>(static_cast<int64_t>(d * 4294967296.0 / 360.0)); }

TEST_F(FiringSolutions, LauncherLimitsWidenBySeekerAndStayWithinBounds) {
  struct Case {
    int32_t type;
    BinaryAngle heading, pitch_min, pitch_max;
  };
  const auto s = [](int32_t type) { return static_cast<int32_t>(get_weapon_data(type).seeker_or_spread); };
  const int32_t narrow = static_cast<int32_t>(0.7 * s(WEAPON_CANNON));
  const Case cases[] = {
      // 180 degrees and the seeker wrap negative: all round; the pitch is capped at 90.
      {WEAPON_SAM_RADAR, 0x7FFFFFFF, deg(30.5) - static_cast<BinaryAngle>(s(WEAPON_SAM_RADAR)), ANGLE_QUARTER},
      // Held on the launcher's axis: 0.7 of the seeker.
      {WEAPON_CANNON, deg(3) + narrow, deg(3) - narrow, deg(3) + narrow},
      // Ballistic rounds have no seeker; -90 is not widened below -90.
      {WEAPON_TANK_GUN, 0x7FFFFFFF, ANGLE_THREE_QUARTERS, ANGLE_QUARTER},
      {WEAPON_MINIGUN, deg(10) + s(WEAPON_MINIGUN), deg(-10) - s(WEAPON_MINIGUN), deg(10) + s(WEAPON_MINIGUN)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_EQ(get_heading_bound(c.type), c.heading);
    EXPECT_EQ(get_pitch_min_bound(c.type), c.pitch_min);
    EXPECT_EQ(get_pitch_max_bound(c.type), c.pitch_max);
  }
}

TEST_F(FiringSolutions, ShotIntervalsPauseBetweenBurstsAndDrawTheirRandomPart) {
  forces_type = 5;
  const int32_t m = get_forces_fire_interval_modifier();
  const int32_t b = std::max(1, get_weapon_data(WEAPON_AAA).burst_size * get_forces_burst_size_modifier() / 100);
  struct Case {
    int32_t type, shots, interval;
  };
  const Case cases[] = {
      {WEAPON_AAA, b, get_weapon_data(WEAPON_AAA).burst_pause},  // a burst is done
      {WEAPON_AAA, b + 1, get_weapon_data(WEAPON_AAA).shot_interval},
      {WEAPON_SAM_RADAR, 0, get_weapon_data(WEAPON_SAM_RADAR).shot_interval},  // no bursts
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shots);
    const uint32_t seed = get_weapon_random_seed();
    const int32_t got = fire_randomiser(c.type, c.shots, nullptr);
    set_weapon_random_seed(seed);
    const int64_t scaled = int64_t{c.interval} * m;
    const int64_t expected = scaled / 100 + (scaled / 200 > 0 ? get_weapon_random() % (scaled / 200) : 0);
    EXPECT_EQ(got, expected);
  }
  // A weapon of no interval fires again at once rather than dividing by zero.
  EXPECT_EQ(fire_randomiser(WEAPON_UNARMED, 1, nullptr), 0);

  // The allied side acquires at the strongest enemy's pace whatever the level.
  forces_type = 0;
  const int32_t strongest = forces_info[MAX_FORCES_TYPE - MIN_FORCES_TYPE].base_acquire_time;
  for (int32_t flag : {1, 2}) {
    const uint32_t seed = get_weapon_random_seed();
    const int32_t got = aquire_randomiser(flag);
    set_weapon_random_seed(seed);
    const int32_t base = flag == 1 ? strongest : get_forces_base_acquire_time();
    EXPECT_EQ(got, base + static_cast<int32_t>(get_weapon_random() % 1000)) << flag;
  }
}

// A gun on the ground facing +y and a target ahead of it.
struct Shot {
  Drone* gun;
  Drone* target;
};

class FiringAtTargets : public FiringSolutions {
 protected:
  // A drone moving along its heading at the speed.
  static Drone* mover(int32_t side, const Vector3& at, BinaryAngle heading, int32_t speed) {
    Drone* d = make_drone(side, TANK, at, static_cast<int32_t>(heading));
    get_transformation_matrix(heading, 0, 0, d->viewpoint.matrix);
    d->speed = speed;
    return d;
  }
  Shot place(int32_t range, int32_t height, BinaryAngle target_heading = 0, int32_t target_speed = 0) {
    return {make_drone(SIDE_ENEMY, TANK, {MID, MID, 0}),
            mover(SIDE_ALLIED, {MID, MID + range, height}, target_heading, target_speed)};
  }
  WeaponRound* fire(const Shot& s, int32_t type) {
    return shoot_at_aircraft(&s.gun->own_target, &s.target->own_target, type, s.gun);
  }
};

TEST_F(FiringAtTargets, HeightRulesKeepSamsAndGunsOffLowTargets) {
  struct Case {
    int32_t type, darkness, height;
    bool fires;
  };
  const Case cases[] = {
      {WEAPON_SA7_SAM, 0, 12800, false}, {WEAPON_SA7_SAM, 0, 12801, true},
      {WEAPON_AAA, 0, 7679, false},      {WEAPON_AAA, 0, 7680, true},
      {WEAPON_AAA, 1, 12799, false},     {WEAPON_AAA, 1, 12800, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " at " << c.height << " dark " << c.darkness);
    visual_configuration.darkness = c.darkness;
    const Shot s = place(400000, c.height);
    WeaponRound* round = fire(s, c.type);
    EXPECT_EQ(round != nullptr, c.fires);
    if (round) {
      EXPECT_TRUE(round->flags & ROUND_IN_FLIGHT);
    }
    destroy_all_tasks();
    initialise_rounds();
  }
  visual_configuration.darkness = 0;
}

TEST_F(FiringAtTargets, TheRangeWindowIsInclusiveAndTheTankGunNeverReaches) {
  const WeaponData& aaa = get_weapon_data(WEAPON_AAA);
  struct Case {
    int32_t type, range;
    bool fires;
  };
  const Case cases[] = {
      {WEAPON_AAA, aaa.minimum_range - 1, false}, {WEAPON_AAA, aaa.minimum_range, true},
      {WEAPON_AAA, aaa.maximum_range, true},      {WEAPON_AAA, aaa.maximum_range + 1, false},
      // Its maximum is negative: no range passes and nothing reaches the
      // refusal of ballistic rounds.
      {WEAPON_TANK_GUN, 30000, false},            {WEAPON_TANK_GUN, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " at " << c.range);
    const Shot s = place(c.range, 20000);
    EXPECT_EQ(fire(s, c.type) != nullptr, c.fires);
    destroy_all_tasks();
    initialise_rounds();
  }
}

TEST_F(FiringAtTargets, GunsLeadACrossingTargetAndMissilesAimAtIt) {
  const Shot s = place(600000, 40000, ANGLE_QUARTER, 80000);  // crossing toward +x
  WeaponRound* shell = fire(s, WEAPON_AAA);
  ASSERT_NE(shell, nullptr);
  ASSERT_NE(shell, SHOT_TARGET_LOST);
  EXPECT_GT(shell->position.matrix.m[1][0], 0x7FFFFFFF / 64);  // ahead of the target
  WeaponRound* missile = fire(s, WEAPON_SA7_SAM);
  ASSERT_NE(missile, nullptr);
  ASSERT_NE(missile, SHOT_TARGET_LOST);
  EXPECT_LT(std::abs(missile->position.matrix.m[1][0]), 0x7FFFFFFF / 512);
  EXPECT_EQ(missile->designator, &s.gun->own_target);  // its own designator
  EXPECT_EQ(missile->target.object, &s.target->instance);
  // Both leave from the muzzle: 0.8 of the gun's height.
  EXPECT_EQ(shell->position.z, static_cast<int32_t>(0.8 * object_3d_headers[TANK]->height));
}

TEST_F(FiringAtTargets, ABlockedLineOrAnAimOffTheMapLosesTheTarget) {
  const Shot s = place(400000, 8000);
  Drone* between = make_drone(SIDE_ALLIED, TANK, {MID, MID + 200000, 4000});
  EXPECT_EQ(fire(s, WEAPON_AAA), SHOT_TARGET_LOST);
  remove_mobile_object(&between->instance);
  EXPECT_NE(fire(s, WEAPON_AAA), SHOT_TARGET_LOST);

  // A target at the theatre's edge running off it: the lead lies outside.
  Drone* gun = mover(SIDE_ENEMY, {400000, MID, 0}, ANGLE_THREE_QUARTERS, 0);
  Drone* edge = mover(SIDE_ALLIED, {10000, MID, 20000}, ANGLE_THREE_QUARTERS, 200000);
  EXPECT_EQ(shoot_at_aircraft(&gun->own_target, &edge->own_target, WEAPON_AAA, gun), SHOT_TARGET_LOST);
}

TEST_F(FiringAtTargets, LauncherLimitsNoRoundsAndNoTargetMeanNoShot) {
  // The cannon points along its launcher: a target 45 degrees off is refused.
  Drone* gun = make_drone(SIDE_ENEMY, TANK, {MID, MID, 0});
  Drone* ahead = make_drone(SIDE_ALLIED, TANK, {MID, MID + 300000, 0});
  Drone* aside = make_drone(SIDE_ALLIED, TANK, {MID + 300000, MID + 300000, 0});
  EXPECT_EQ(shoot_at_aircraft(&gun->own_target, &aside->own_target, WEAPON_CANNON, gun), nullptr);
  WeaponRound* round = shoot_at_aircraft(&gun->own_target, &ahead->own_target, WEAPON_CANNON, gun);
  ASSERT_NE(round, nullptr);
  EXPECT_EQ(round->position.matrix.m[1][1], gun->viewpoint.matrix.m[1][1]);  // along the launcher's axis

  EXPECT_EQ(shoot_at_aircraft(&gun->own_target, nullptr, WEAPON_CANNON, gun), nullptr);
  TargetRecord free_record{};
  EXPECT_EQ(shoot_at_aircraft(&gun->own_target, &free_record, WEAPON_CANNON, gun), nullptr);

  const Viewpoint at = launch_point({MID, MID, 100000});
  while (get_number_active_rounds() < MAX_ROUNDS) construct_simple_weapon(WEAPON_FLARE, at, nullptr, 0, nullptr);
  EXPECT_EQ(shoot_at_aircraft(&gun->own_target, &ahead->own_target, WEAPON_CANNON, gun), nullptr);
}

TEST_F(FiringAtTargets, AShooterOfBallisticRoundsIsFatal) {
  const WeaponData& artillery = get_weapon_data(WEAPON_ARTILLERY);
  const Shot s = place((artillery.minimum_range + artillery.maximum_range) / 2, 0);
  EXPECT_EXIT(fire(s, WEAPON_ARTILLERY), ::testing::ExitedWithCode(255), "can't fire at .* 'cause we don't know how to");
}

}  // namespace
}  // namespace vrel
