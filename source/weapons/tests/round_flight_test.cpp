// How rounds fly, steer, lock, are drawn off and hit: single steps against
// values worked from the flight laws.
#include <gtest/gtest.h>

#include "source/weapons/silicon_gunner.h"
#include "source/weapons/tests/rounds_fixture.h"

namespace vrel {
namespace {

class RoundFlight : public Rounds {
 protected:
  void TearDown() override {
    Rounds::TearDown();
    initialise_weapon_data();  // the rows a test bent
  }
  static WeaponData& row(int32_t type) { return weapons_data[type]; }
  // A launched round of the type at the point, level along +y.
  static WeaponRound* fire(int32_t type, const Vector3& at, TargetRecord* shooter = nullptr,
                           const TargetRecord* target = nullptr, BinaryAngle heading = 0, BinaryAngle pitch = 0) {
    const Viewpoint v = launch_point(at, heading, pitch);
    WeaponRound* round = nullptr;
    switch (get_weapon_data(type).round_class) {
      case ROUND_GUIDED: round = construct_guided_weapon(type, v, shooter, shooter, target, nullptr); break;
      case ROUND_SIMPLE: round = construct_simple_weapon(type, v, shooter, 0, nullptr); break;
      default: round = construct_unguided_weapon(type, v, shooter, nullptr); break;
    }
    return launch_round(round);
  }
};

TEST_F(RoundFlight, AirThinsEveryThousandFeetAndStopsThinningAt70000) {
  struct Case {
    int32_t height;
    double sigma;
  };
  const Case cases[] = {{-5000, 1.0}, {0, 1.0}, {255999, 1.0}, {256000, 0.971},
                        {17919999, 0.061}, {17920000, 0.058}, {2147483647, 0.058}};
  for (const Case& c : cases) EXPECT_EQ(sigma(c.height), c.sigma) << c.height;
}

TEST_F(RoundFlight, MotorsPushUntilBurnOutAndDragNeverReversesARound) {
  set_step(0.05);
  WeaponRound* m = fire(WEAPON_STINGER, {MID, MID, 0});
  const WeaponData& d = row(WEAPON_STINGER);
  struct Case {
    int32_t clock;
    int32_t speed;
    bool burning_after;
  };
  // Burning, the tick it burns out (still pushed), then coasting.
  const Case cases[] = {{d.burn_time, 300000, true}, {d.burn_time + 1, 300000, false}, {d.burn_time + 2, 300000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.clock);
    game_clock_time = m->launch_time + c.clock;
    m->speed = c.speed;
    const bool burning = m->flags & ROUND_MOTOR_BURNING;
    set_round_velocity(m);
    double s = std::min<double>(c.speed + static_cast<int32_t>(d.acceleration * 0.05), d.maximum_speed);
    if (!burning) s = c.speed;
    s = static_cast<int64_t>(s - s * (sigma(0) * d.drag * s) * 0.05);
    EXPECT_EQ(m->speed, static_cast<int32_t>(s));
    EXPECT_EQ((m->flags & ROUND_MOTOR_BURNING) != 0, c.burning_after);
  }
  // Drag strong enough to overshoot leaves the round standing, not flying back.
  row(WEAPON_STINGER).drag = 1.0;
  m->speed = 100000;
  set_round_velocity(m);
  EXPECT_EQ(m->speed, 0);
}

TEST_F(RoundFlight, EachClassMovesByItsLaw) {
  set_step(0.05);
  const int32_t dtq = delta_time;
  // Unguided: speed x dtq along the nose.
  WeaponRound* shell = fire(WEAPON_CHAIN_GUN, {MID, MID, 100000}, nullptr, nullptr, ANGLE_QUARTER);
  Vector3 move{};
  calculate_round_movement(shell, move);
  const int32_t step = multiply_fixed(shell->speed, dtq);
  EXPECT_EQ(move.x, multiply_fixed(step, shell->position.matrix.m[1][0]));
  EXPECT_NEAR(move.x, step, 1);
  EXPECT_NEAR(move.y, 0, 1);

  // Flares drift along their nose and sink at their fall speed.
  WeaponRound* flare = fire(WEAPON_FLARE, {MID, MID, 100000});
  calculate_round_movement(flare, move);
  EXPECT_EQ(move.z, multiply_fixed(multiply_fixed(flare->speed, dtq), flare->position.matrix.m[1][2]) -
                        multiply_fixed(row(WEAPON_FLARE).seeker_or_spread, dtq));

  // Bombs gain 8192 units a second downwards every second and point along their path.
  WeaponRound* bomb = fire(WEAPON_FAB500, {MID, MID, 500000});
  bomb->velocity = {0, 20000, 0};
  calculate_round_movement(bomb, move);
  const int32_t g = (dtq >> 18) + ((dtq >> 17) & 1);
  EXPECT_EQ(g, 410);  // 8192 x 0.05, rounded
  EXPECT_EQ(bomb->velocity.z, -g);
  EXPECT_EQ(move, (Vector3{0, multiply_fixed(20000, dtq), multiply_fixed(-g, dtq)}));
  EXPECT_LT(bomb->position.matrix.m[1][2], 0);  // nose down a little

  // Ballistic rounds never move.
  WeaponRound* gone = construct_balistic_weapon(WEAPON_ARTILLERY, {MID, MID, 0}, nullptr);
  calculate_round_movement(gone, move);
  EXPECT_EQ(move, (Vector3{0, 0, 0}));
}

TEST_F(RoundFlight, GravityBendsAGuidedGunRoundButNeverDividesByASlowOne) {
  set_step(0.05);
  WeaponRound* r = fire(WEAPON_CHAIN_GUN, {MID, MID, 100000});
  struct Case {
    int32_t speed;
    BinaryAngle drop;
  };
  // g = trunc(dtq x 1845 / 2^31) = 92; the pitch drops by g cos p x 11930465 / (speed / 256).
  const Case cases[] = {{256000, static_cast<BinaryAngle>(int64_t{92} * 11930465 / 1000)},
                        {25600, static_cast<BinaryAngle>(int64_t{92} * 11930465 / 100)},
                        {255, 0}};
  for (const Case& c : cases) {
    r->pitch = 0;
    r->speed = c.speed;
    pitch_round_down(r);
    EXPECT_NEAR(static_cast<double>(0u - r->pitch), static_cast<double>(c.drop), c.drop / 1000.0 + 1) << c.speed;
  }
}

TEST_F(RoundFlight, TheTurnOfAStepFollowsTheArcsineTableSteps) {
  struct Case {
    double step;
    int32_t lateral, speed;
    uint32_t index;
  };
  const Case cases[] = {{0.005, 81920, 768000, 1}, {0.005, 53248, 332800, 1}, {0.05, 81920, 768000, 5},
                        {0.05, 53248, 332800, 8}, {0.5, 2000000, 1000, 8192}, {0.05, 81920, 0, 8192}};
  for (const Case& c : cases) {
    set_step(c.step);
    const int64_t a = std::min<int64_t>(8 * int64_t{arcsin_table[c.index]}, INT32_MAX);
    EXPECT_EQ(get_round_turn_limit(c.lateral, c.speed), a) << c.step << " " << c.speed;
  }
}

TEST_F(RoundFlight, AMissileSteersWithinItsTurnTowardsTheTarget) {
  set_step(0.05);
  Drone* target = make_drone(SIDE_ENEMY, TANK, {MID + 200000, MID + 1000000, 100000});
  Drone* shooter = make_drone(SIDE_ALLIED, TANK, {MID, MID, 100000});
  WeaponRound* m = fire(WEAPON_SA6_SAM, {MID, MID, 100000}, &shooter->own_target, &target->own_target);
  m->distance_flown = row(WEAPON_SA6_SAM).guidance_start;
  Vector3 move{};
  calculate_round_movement(m, move);
  EXPECT_EQ(m->homing_record, &m->target);
  EXPECT_TRUE(m->lock_word & LOCK_LOCKED);
  const int32_t limit = get_round_turn_limit(row(WEAPON_SA6_SAM).lateral_acceleration, m->speed);
  EXPECT_EQ(m->heading, static_cast<BinaryAngle>(limit));  // the target is well off to the right
  EXPECT_GT(move.x, 0);
}

// The 9M114 weaves about its aim (the spiral offset on the aim's y) only
// while the player's laser is off; a designated target is flown at straight.
TEST_F(RoundFlight, TheWireGuidedMissileWeavesOnlyWithoutTheLaser) {
  set_step(0.05);
  Drone* target = make_drone(SIDE_ENEMY, TANK, {MID + 1000, MID + 40000, 100000});
  Drone* shooter = make_drone(SIDE_ALLIED, TANK, {MID, MID, 100000});
  set_drone_laser_designated(target, 1);  // the seeker holds it
  const auto heading_after_a_step = [&](int32_t spiral, int32_t laser) {
    WeaponRound* m = fire(WEAPON_ATGM_9M114, {MID, MID, 100000}, &shooter->own_target, &target->own_target);
    m->distance_flown = row(WEAPON_ATGM_9M114).guidance_start;
    weapons.spiral_offset = spiral;
    silicon_gunner.vrel_laser_designator_status = laser;
    Vector3 move{};
    calculate_round_movement(m, move);
    const BinaryAngle heading = m->heading;
    destroy_round(m);
    return heading;
  };
  const BinaryAngle straight = heading_after_a_step(0, 0);
  EXPECT_NE(straight, 0u);
  EXPECT_NE(heading_after_a_step(840, 0), straight);
  EXPECT_EQ(heading_after_a_step(840, 1), straight);
  silicon_gunner.vrel_laser_designator_status = 0;
}

TEST_F(RoundFlight, APassedTargetIsHitAtTheClosestPointOrGivenUpForGood) {
  set_step(0.05);
  for (const int32_t miss : {5000, 100000}) {
    SCOPED_TRACE(miss);
    const bool close = miss < 3 * row(WEAPON_SA6_SAM).blast_radius;
    // Well behind the round either way: more than 120 degrees off its nose.
    Drone* target = make_drone(SIDE_ENEMY, TANK, {MID + miss, close ? MID + 10000 : MID - 100000, 100000});
    WeaponRound* m = fire(WEAPON_SA6_SAM, {MID, MID + 20000, 100000}, nullptr, &target->own_target);
    m->previous_position = {MID, MID, 100000};
    m->distance_flown = 1 << 30;
    Vector3 move{};
    calculate_round_movement(m, move);
    if (close) {
      EXPECT_FALSE(m->flags & ROUND_IN_FLIGHT);
      EXPECT_NEAR(m->position.y, MID + 10000, 8);  // moved back to where it passed closest
      EXPECT_GT(target->damage + target->killed, 0);
      EXPECT_EQ(do_collisions(m, move), 1);
    } else {
      EXPECT_EQ(m->lock_time, LOCK_NEVER);
      EXPECT_EQ(m->homing_record, nullptr);
      // It never locks again, even with the target back in front.
      set_drone_position(target, MID, MID + 400000, 100000);
      calculate_round_movement(m, move);
      EXPECT_EQ(m->homing_record, nullptr);
      EXPECT_FALSE(m->lock_word & LOCK_LOCKED);
    }
  }
}

TEST_F(RoundFlight, SeekersLoseOrRefuseTheirTargetByGuidance) {
  set_step(0.05);
  Drone* shooter = make_drone(SIDE_ALLIED, TANK, {MID, MID, 0});
  Drone* tank = make_drone(SIDE_ENEMY, TANK, {MID, MID + 400000, 0});
  Drone* jet = make_drone(SIDE_ENEMY, TANK, {MID, MID + 400000, 300000});
  jet->drone_class = DRONE_CLASS_FIXED_WING;
  jet->speed = 100000;

  // An infra-red missile at a ground vehicle never homes, and gravity bends it.
  WeaponRound* ir = fire(WEAPON_STINGER, {MID, MID, 100000}, &shooter->own_target, &tank->own_target);
  ir->distance_flown = 1 << 30;
  Vector3 move{};
  calculate_round_movement(ir, move);
  EXPECT_EQ(ir->homing_record, nullptr);
  EXPECT_NE(ir->pitch, 0u);

  // Thick cloud blinds it for good; a layer between round and target only for now.
  for (const int32_t clouds : {2, 3, 1}) {
    SCOPED_TRACE(clouds);
    visual_configuration.clouds = clouds;
    visual_configuration.cloud_base = 150000;
    visual_configuration.cloud_top = 200000;
    WeaponRound* r = fire(WEAPON_STINGER, {MID, MID, 100000}, &shooter->own_target, &jet->own_target);
    check_round_target_lock(r, get_rounds_target(r));
    EXPECT_EQ(r->homing_record, nullptr);
    EXPECT_EQ(r->lock_time, clouds == 1 ? 0 : LOCK_NEVER);
  }
  visual_configuration.clouds = 0;
  WeaponRound* clear = fire(WEAPON_STINGER, {MID, MID, 100000}, &shooter->own_target, &jet->own_target);
  check_round_target_lock(clear, get_rounds_target(clear));
  EXPECT_EQ(clear->homing_record, &clear->target);

  // A laser missile whose designator is out of reach loses its lock.
  WeaponRound* laser = fire(WEAPON_AGM_114A, {MID, MID, 100000}, &shooter->own_target, &tank->own_target);
  shooter->target = &tank->own_target;
  check_round_target_lock(laser, get_rounds_target(laser));
  EXPECT_EQ(laser->homing_record, &tank->own_target);  // the designator's own target
  set_drone_position(shooter, MID, MID - 5000000, 0);
  check_round_target_lock(laser, get_rounds_target(laser));
  EXPECT_EQ(laser->homing_record, nullptr);
  EXPECT_FALSE(laser->lock_word & LOCK_LOCKED);
}

TEST_F(RoundFlight, ChaffAndFlaresLureSeekersThatFailTheirDecoyTest) {
  set_step(0.05);
  Drone* shooter = make_drone(SIDE_ALLIED, TANK, {MID, MID, 300000});
  Drone* jet = make_drone(SIDE_ENEMY, TANK, {MID, MID + 400000, 300000});
  jet->drone_class = DRONE_CLASS_FIXED_WING;
  jet->chaff_time = jet->flare_time = 1;
  jet->chaff_decoy.kind = jet->flare_decoy.kind = TARGET_FIXED_POINT;
  jet->chaff_decoy.position = jet->flare_decoy.position = {MID, MID + 390000, 300000};
  struct Case {
    int32_t type;
    int32_t resistance;
    bool lured;
  };
  const Case cases[] = {{WEAPON_SA6_SAM, 1, true}, {WEAPON_STINGER, 1, true}, {WEAPON_SA6_SAM, 0, true},
                        {WEAPON_STINGER, 30000, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    row(c.type).decoy_resistance = static_cast<uint8_t>(std::min(c.resistance, 255));
    game_clock_time = 1000;
    WeaponRound* r = fire(c.type, {MID, MID, 300000}, &shooter->own_target, &jet->own_target);
    if (c.resistance > 255) {
      // A seeker that will not be lured keeps the target and looks again in 100 ticks.
      for (int i = 0; i < 50 && r->homing_record != &r->target; ++i) {
        r->lock_time = 0;
        check_round_target_lock(r, get_rounds_target(r));
      }
    } else {
      check_round_target_lock(r, get_rounds_target(r));
    }
    if (c.lured) {
      EXPECT_EQ(r->homing_record, c.type == WEAPON_SA6_SAM ? &jet->chaff_decoy : &jet->flare_decoy);
      EXPECT_EQ(r->lock_time, 1800);
      EXPECT_FALSE(r->lock_word & LOCK_LOCKED);
    } else {
      EXPECT_EQ(r->homing_record, &r->target);
    }
  }
  // Players against each other: one chance in 24 whatever the missile.
  game_mode = GAME_MODE_DEATHMATCH;
  WeaponRound* r = fire(WEAPON_STINGER, {MID, MID, 300000}, &shooter->own_target, &jet->own_target);
  int32_t lured = 0;
  for (int i = 0; i < 2400; ++i) lured += weapon_distracted_by_decoy(r);
  EXPECT_NEAR(lured, 100, 40);
}

TEST_F(RoundFlight, ImpossibleRoundsStopTheProgramNamingTheFault) {
  Drone* tank = make_drone(SIDE_ENEMY, TANK, {MID, MID + 400000, 0});
  struct Case {
    const char* message;
    void (*make)(Drone* tank);
  };
  const Case cases[] = {
      {"Couldn't find empty weapon round slot",
       [](Drone*) {
         for (WeaponRound& r : round_pool.rounds_in_flight) r.type = WEAPON_FLARE;
         round_pool.number_active_rounds = 5;
         get_next_round_slot();
       }},
      {"Trying to update unknown class of weapon round.",
       [](Drone*) {
         launch_round(construct_unguided_weapon(WEAPON_CHAIN_GUN, launch_point({MID, MID, 1000}), nullptr, nullptr));
         row(WEAPON_CHAIN_GUN).round_class = static_cast<RoundClass>(5);
         update_rounds();
       }},
      {"Laser guided missile with no designator",
       [](Drone* t) {
         WeaponRound* r = construct_guided_weapon(WEAPON_AGM_114A, launch_point({MID, MID, 1000}), nullptr, nullptr,
                                                  &t->own_target, nullptr);
         check_round_target_lock(r, &r->target);
       }},
      {"Missile has undefined/illegal guidence type",
       [](Drone* t) {
         row(WEAPON_AGM_114A).guidance = static_cast<GuidanceKind>(7);
         WeaponRound* r = construct_guided_weapon(WEAPON_AGM_114A, launch_point({MID, MID, 1000}), nullptr, nullptr,
                                                  &t->own_target, nullptr);
         check_round_target_lock(r, &r->target);
       }},
      {"Killed by something strange!",
       [](Drone* t) {
         TargetRecord* point = designate_fixed_point_target({MID, MID, 0});
         WeaponRound* r = construct_unguided_weapon(WEAPON_CHAIN_GUN, launch_point({MID, MID, 1000}), point, nullptr);
         GroundObjectRecord* site = place_ground_object(BUNKER, {MID, MID + 300000, 0}, SIDE_ENEMY);
         kill_ground_object(site, {MID, MID + 300000, 0}, r);
         (void)t;
       }},
  };
  for (const Case& c : cases) EXPECT_EXIT(c.make(tank), ::testing::ExitedWithCode(255), c.message) << c.message;
}

TEST_F(RoundFlight, TheHelicoptersJammerBreaksInfraRedLocksUntilItFails) {
  set_step(0.05);
  Drone* shooter = make_drone(SIDE_ENEMY, TANK, {MID, MID, 0});
  Drone* helicopter = make_drone(SIDE_ALLIED, VREL_HELICOPTER_OBJECT, {MID, MID + 2000000, 100000});
  for (const uint32_t faults : {0u, static_cast<uint32_t>(FAULT_IR_JAMMER)}) {
    SCOPED_TRACE(faults);
    vrel_faults = faults;
    int32_t broken = 0;
    for (int i = 0; i < 800; ++i) {
      WeaponRound* r = fire(WEAPON_STINGER, {MID, MID, 100000}, &shooter->own_target, &helicopter->own_target);
      r->distance_flown = 1 << 30;
      Vector3 move{};
      calculate_round_movement(r, move);
      if (r->lock_time == LOCK_NEVER) {
        ++broken;
        EXPECT_EQ(r->target.kind, TARGET_NONE);
        EXPECT_EQ(r->homing_record, nullptr);
      }
      destroy_round(r);
    }
    // 3 in 4 of 1 in 20: about 30 of 800 while it works, none once it failed.
    if (faults == 0) {
      EXPECT_NEAR(broken, 30, 15);
    } else {
      EXPECT_EQ(broken, 0);
    }
  }
}

TEST_F(RoundFlight, AMoveEndsAtTheEdgeThenAnObjectThenTheGroundInThatOrder) {
  set_step(0.05);
  Drone* tank = make_drone(SIDE_ENEMY, TANK, {MID, MID + 5000, 0});
  const int32_t before = explosions_made();

  // Leaving the map: it bursts where it is, whatever lies on the way.
  WeaponRound* edge = fire(WEAPON_CHAIN_GUN, {MID, THEATRE_LIMIT - 100, 512});
  EXPECT_EQ(do_collisions(edge, {0, 1000, 0}), 1);
  EXPECT_EQ(edge->type, 0);
  EXPECT_GT(explosions_made(), before);

  // A drone on the segment takes the hit.
  WeaponRound* shot = fire(WEAPON_AGM_114A, {MID, MID, 512});
  EXPECT_EQ(do_collisions(shot, {0, 10000, 0}), 1);
  EXPECT_GT(tank->damage + tank->killed, 0);

  // The ground: it bursts where the move meets it.
  WeaponRound* dive = fire(WEAPON_HYDRA_M255, {MID + 300000, MID, 1000});
  EXPECT_EQ(do_collisions(dive, {0, 8000, -8000}), 1);
  EXPECT_NEAR(collision.bounded_end.z, 0, 20);
  EXPECT_NEAR(collision.bounded_end.y, MID + 1000, 20);
  EXPECT_EQ(collision.bounded_move, (Vector3{0, collision.bounded_end.y - MID, 0}));

  // Air-burst bombs go off 12800 above the ground; others fly on there.
  WeaponRound* ofab = fire(WEAPON_OFAB250, {MID + 300000, MID, 14000});
  EXPECT_EQ(do_collisions(ofab, {0, 0, -2000}), 1);
  WeaponRound* fab = fire(WEAPON_FAB250, {MID + 300000, MID, 14000});
  EXPECT_EQ(do_collisions(fab, {0, 0, -2000}), 0);

  // Old age: too slow with the motor out, or flown too far.
  WeaponRound* old = fire(WEAPON_AGM_114A, {MID + 300000, MID, 100000});
  old->flags &= ~ROUND_MOTOR_BURNING;
  old->speed = row(WEAPON_AGM_114A).minimum_speed - 1;
  EXPECT_EQ(do_collisions(old, {0, 100, 0}), 1);
  WeaponRound* far = fire(WEAPON_CHAIN_GUN, {MID + 300000, MID, 100000});
  far->distance_flown = static_cast<int32_t>(1.5 * row(WEAPON_CHAIN_GUN).maximum_range) + 1;
  EXPECT_EQ(do_collisions(far, {0, 100, 0}), 1);
  EXPECT_EQ(get_number_active_rounds(), 1);  // the FAB250 still falls
}

TEST_F(RoundFlight, AMineCloudLandsAndGoesOffUnderVehiclesUntilItsMinesAreSpent) {
  set_step(0.05);
  Drone* shooter = make_drone(SIDE_ALLIED, TANK, {MID, MID, 600000});
  Drone* tank = make_drone(SIDE_ENEMY, TANK, {MID, MID, 0});
  object_3d_headers[TANK]->strength = 250;
  WeaponRound* cloud = fire(WEAPON_MINE_CLOUD, {MID, MID, 200000}, &shooter->own_target);
  cloud->effect_radius = 200000;
  cloud->mines_left = 2;  // e = (200000 / 1024)^2 / 2: about one chance in ten a step
  for (int i = 0; i < 400 && cloud->type; ++i) update_rounds();
  EXPECT_EQ(cloud->type, 0);  // both mines went off, and the spent cloud is gone
  EXPECT_GT(tank->damage + tank->killed, 0);

  // A cloud whose e comes to 1 can never go off: the odds as the game has them.
  WeaponRound* dud = fire(WEAPON_MINE_CLOUD, {MID, MID, 3000}, &shooter->own_target);
  dud->effect_radius = 1024;
  for (int i = 0; i < 200; ++i) update_rounds();
  EXPECT_EQ(dud->landed, 1);
  EXPECT_EQ(dud->mines_left, 36);
}

}  // namespace
}  // namespace vrel
