// The drones' weapons: the choice by target and range, firing, decoys and
// the reactions to locks, shots and attackers.
#include <gtest/gtest.h>

#include <array>

#include "source/drone/drone_weapons.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/firing_solutions.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/tests/rounds_fixture.h"

namespace vrel {
namespace {

using Slots = std::array<int32_t, DRONE_WEAPON_SLOTS>;

// Drones are armed here through the header table: a test writes weapon types and loads into an
// object's row, gives a drone that object number, points its target at another drone's own_target
// record and calls the weapon functions directly. Tests move time by setting game_clock_time, so
// fire times can be checked to the tick. Header rows, clouds, user_drone and the gunner's laser
// state are globals, so what a test changes has to be put back.
class DroneWeapons : public Rounds {
 protected:
  // armed() and set_up_wingmen_weapons() write into header rows that outlive the test, so the
  // table is rebuilt once the base fixture has finished. Otherwise a row left with missiles could
  // arm the drones of a later test.
  void TearDown() override {
    Rounds::TearDown();
    initialise_drone_headers();
    visual_configuration.clouds = 0;
  }

  // A drone of `object` armed as its header row is rewritten here, on the
  // map at the point, facing +y.
  static Drone* armed(int32_t side, int32_t object, int32_t drone_class, const Vector3& at, const Slots& types,
                      const Slots& loads, int32_t task_type = 9) {
    // The row has to be filled before set_drone_object_number(), because the drone takes its
    // weapons from the row at that call. The row belongs to the object and not to the drone, so
    // rewriting it affects what later drones of that object receive.
    set_drone_weapon_types(object, types[0], types[1], types[2], types[3], types[4]);
    set_drone_weapon_loads(object, loads[0], loads[1], loads[2], loads[3], loads[4]);
    Task* task = create_task();
    set_task_side(task, side);
    set_task_type(task, task_type);
    Drone* d = create_drone(task);
    set_drone_object_number(d, object);
    // Written after the object number so that the caller's class stands. This is how a TANK object
    // can act as a fixed-wing drone or a battery.
    d->drone_class = drone_class;
    set_drone_position(d, at.x, at.y, at.z);
    place_mobile_object(&d->instance);
    return d;
  }
  static Drone* helicopter(int32_t side, const Vector3& at) {
    return make_drone(side, VREL_HELICOPTER_OBJECT, at);
  }
};

// The slot order matters to the tests: 0 is the cannon, which counts against both ground and air,
// 1 the ground missile and 2 the air missile. Type 0 marks an unused slot.
constexpr Slots GUN_MISSILE_AAM{WEAPON_CANNON, WEAPON_AGM_114A, WEAPON_STINGER, 0, 0};

TEST_F(DroneWeapons, TheWeaponSuitsTheTargetsKindAndRange) {
  // When no weapon suits, type and slot are both expected as 0, so slot 0 alone does not tell a
  // chosen cannon from no choice; the type does.
  struct Case {
    bool air;
    int32_t range;
    Slots loads;
    int32_t type;
    uint8_t slot;
  };
  const Slots full{100, 4, 2, 0, 0};
  const Case cases[] = {
      {false, 300000, full, WEAPON_CANNON, 0},
      {false, 1000000, full, WEAPON_AGM_114A, 1},     // beyond the cannon
      {false, 5000000, full, 0, 0},                   // beyond both windows
      {false, 50000, {0, 4, 2, 0, 0}, WEAPON_AGM_114A, 1},  // one ground weapon left: no window asked
      {true, 300000, full, WEAPON_CANNON, 0},         // the cannon first when it reaches
      {true, 1000000, full, WEAPON_STINGER, 2},
      {true, 5000000, full, 0, 0},                    // outside the air window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.air ? "air " : "ground ") << c.range);
    Drone* d = armed(SIDE_ENEMY, TANK, DRONE_CLASS_FIXED_WING, {MID, MID, 0}, GUN_MISSILE_AAM, c.loads);
    Drone* target = c.air ? helicopter(SIDE_ALLIED, {MID, MID + c.range, 0})
                          : make_drone(SIDE_ALLIED, TANK, {MID, MID + c.range, 0});
    // A target is a TargetRecord and not a drone; own_target is the record through which others
    // refer to this drone.
    d->target = &target->own_target;
    EXPECT_EQ(get_drone_weapon_type(d), c.type);
    EXPECT_EQ(d->weapon_slot, c.slot);
    destroy_all_tasks();
  }

  // The windows come from the loaded weapons.
  Drone* d = armed(SIDE_ENEMY, TANK, DRONE_CLASS_FIXED_WING, {MID, MID, 0}, GUN_MISSILE_AAM, {100, 4, 2, 0, 0});
  // A window spans the loaded weapons that serve it: the missile sets the far edge and the cannon
  // the near one. The cannon serves both windows, so its minimum appears in both.
  EXPECT_EQ(d->ranges[GROUND_WEAPON_MAX_RANGE], get_weapon_data(WEAPON_AGM_114A).maximum_range);
  EXPECT_EQ(d->ranges[GROUND_WEAPON_MIN_RANGE], get_weapon_data(WEAPON_CANNON).minimum_range);
  EXPECT_EQ(d->ranges[AIR_WEAPON_MAX_RANGE], get_weapon_data(WEAPON_STINGER).maximum_range);
  EXPECT_EQ(d->ranges[AIR_WEAPON_MIN_RANGE], get_weapon_data(WEAPON_CANNON).minimum_range);
  EXPECT_TRUE(d->flags & DRONE_IS_ARMED);
  EXPECT_FALSE(d->flags & DRONE_HAS_ONLY_ONE_WEAPON);
  // No target, or a freed record, gives no weapon and asks nothing of it.
  EXPECT_EQ(get_drone_weapon_type(d), 0);
  TargetRecord freed{};
  d->target = &freed;
  EXPECT_EQ(get_drone_weapon_type(d), 0);
  // freed is a local of this test while the drone lives until its task is destroyed, so the
  // pointer must not stay.
  d->target = nullptr;

  // A drone told not to fire carries nothing.
  Task* task = create_task();
  Drone* quiet = create_drone(task);
  // The ban comes before the object number, since arming happens in that call.
  set_drone_not_allowed_to_fire(quiet, 1);
  set_drone_object_number(quiet, TANK);
  EXPECT_FALSE(quiet->flags & DRONE_IS_ARMED);
  EXPECT_EQ(quiet->weapon_slot, NO_SLOT);
}

TEST_F(DroneWeapons, AWingmanFightsAircraftOnlyWithItsCannon) {
  const Slots pods{WEAPON_CANNON, WEAPON_R60_AAM, WEAPON_AGM_114A, WEAPON_FAB250, 0};
  // The cannon load decides more than the cannon. At 1000000 the aircraft is beyond its reach, yet
  // with 0 rounds the wingman has no air weapon and leaves its two R60s unused, while with 1200 it
  // picks the R60.
  for (int32_t cannon : {0, 1200}) {
    SCOPED_TRACE(cannon);
    Drone* w = armed(SIDE_ALLIED, WINGMAN_OBJECT, DRONE_CLASS_HELICOPTER, {MID, MID, 0}, pods, {cannon, 2, 4, 1, 0});
    Drone* bandit = helicopter(SIDE_ENEMY, {MID, MID + 1000000, 0});
    Drone* tank = make_drone(SIDE_ENEMY, TANK, {MID, MID + 1000000, 0});
    w->target = &bandit->own_target;
    EXPECT_EQ(get_drone_weapon_type(w), cannon ? WEAPON_R60_AAM : 0);
    EXPECT_EQ(static_cast<bool>(w->flags & DRONE_HAS_AIR_WEAPON), cannon != 0);
    // On the ground: the lowest pod in its window that is neither the rail nor a bomb.
    w->target = &tank->own_target;
    // The cannon is empty or out of reach and slot 1 is the rail with the R60, so slot 2 is the
    // first that qualifies.
    EXPECT_EQ(get_drone_weapon_type(w), WEAPON_AGM_114A);
    EXPECT_EQ(w->weapon_slot, 2);
    w->target = nullptr;
    destroy_all_tasks();
  }
}

TEST_F(DroneWeapons, FiringSpendsRoundsTimesTheNextShotAndWaitsForGuidedRounds) {
  // A cannon may fire while its last shell flies.
  Drone* gun = armed(SIDE_ENEMY, TANK, DRONE_CLASS_TRACKED, {MID, MID, 0}, {WEAPON_CANNON, 0, 0, 0, 0}, {2, 0, 0, 0, 0});
  Drone* tank = make_drone(SIDE_ALLIED, TANK, {MID, MID + 300000, 0});
  gun->target = &tank->own_target;
  EXPECT_TRUE(gun->flags & DRONE_HAS_ONLY_ONE_WEAPON);
  // A shot returns 1, takes a round from the chosen slot and sets that slot's next_fire_time; a
  // refusal returns 0. The load goes from 2 to 1 here and to 0 with the second shot.
  ASSERT_EQ(make_drone_fire(gun), 1);
  EXPECT_EQ(gun->weapon_slots[0].load, 1);
  EXPECT_GT(gun->weapon_slots[0].next_fire_time, 0);
  EXPECT_EQ(make_drone_fire(gun), 0);  // not before its time
  game_clock_time = gun->weapon_slots[0].next_fire_time;
  ASSERT_EQ(make_drone_fire(gun), 1);
  // The last round: the drone is disarmed.
  EXPECT_FALSE(gun->flags & DRONE_IS_ARMED);
  EXPECT_EQ(gun->weapon_slot, NO_SLOT);
  EXPECT_EQ(make_drone_fire(gun), 0);
  EXPECT_EQ(get_number_active_rounds(), 2);

  // A missile waits for the one it steers.
  game_clock_time = 0;
  Drone* sam = armed(SIDE_ENEMY, TANK, DRONE_CLASS_FIXED_WING, {MID + SECTOR, MID, 0}, {WEAPON_STINGER, 0, 0, 0, 0},
                     {4, 0, 0, 0, 0});
  Drone* bandit = helicopter(SIDE_ALLIED, {MID + SECTOR, MID + 1000000, 0});
  sam->target = &bandit->own_target;
  ASSERT_EQ(make_drone_fire(sam), 1);
  WeaponRound* missile = sam->round_in_flight;
  ASSERT_NE(missile, nullptr);
  EXPECT_EQ(missile->type, WEAPON_STINGER);
  // The delay is over at this tick, so the refusal that follows can come only from
  // round_in_flight.
  game_clock_time = sam->weapon_slots[0].next_fire_time;
  EXPECT_EQ(make_drone_fire(sam), 0);
  // Destroying the round must clear the shooter's round_in_flight, or the launcher would go on
  // waiting for a missile that is gone. Once it is cleared, the next one leaves at the same tick.
  destroy_round(missile);
  EXPECT_EQ(sam->round_in_flight, nullptr);
  EXPECT_EQ(make_drone_fire(sam), 1);
}

TEST_F(DroneWeapons, ShellsAreAimedWhereAMovingTargetWillBe) {
  const WeaponData& shell = get_weapon_data(WEAPON_ARTILLERY);
  struct Case {
    int32_t speed;
    int32_t lead;  // along +x, the target's heading
  };
  constexpr int32_t RANGE = 1000000;
  // A shell at speed v needs RANGE / v to arrive, and a target at v / 2 covers RANGE / 2 in that
  // time: 500000 for a range of 1000000. The flight time is taken over the present distance, not
  // the longer path to the led point, so the expected lead is exactly half the range.
  const Case cases[] = {{0, 0}, {shell.maximum_speed / 2, RANGE / 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.speed);
    Drone* battery = armed(SIDE_ENEMY, TANK, DRONE_CLASS_ARTILLERY, {MID, MID, 0}, {WEAPON_ARTILLERY, 0, 0, 0, 0},
                           {10, 0, 0, 0, 0});
    Drone* tank = make_drone(SIDE_ALLIED, TANK, {MID, MID + RANGE, 0});
    get_transformation_matrix(ANGLE_QUARTER, 0, 0, tank->viewpoint.matrix);
    tank->speed = c.speed;
    battery->target = &tank->own_target;
    ASSERT_EQ(make_drone_fire(battery), 1);
    const WeaponRound* round = nullptr;
    // Keeps the last artillery round in the pool. There is one to find, since initialise_rounds()
    // empties the pool between cases; a shell left from the standing target could otherwise be
    // taken for this one.
    for (const WeaponRound& r : round_pool.rounds_in_flight) round = r.type == WEAPON_ARTILLERY ? &r : round;
    ASSERT_NE(round, nullptr);
    EXPECT_LE(std::abs(round->impact_point.x - (MID + c.lead)), shell.seeker_or_spread);
    EXPECT_LE(std::abs(round->impact_point.y - (MID + RANGE)), shell.seeker_or_spread);
    battery->target = nullptr;
    destroy_all_tasks();
    initialise_rounds();
  }
}

TEST_F(DroneWeapons, ALaserBomberReleasesUnderThePlayersLaserWithinItsWindow) {
  reset_laser_bomb_data();
  user_drone = helicopter(SIDE_ALLIED, {MID + SECTOR, MID, 20000});
  // The row is empty, yet slot 1 holds 10 laser-guided bombs: the task type arms this drone, so it
  // must be set before the object number.
  Drone* bomber = armed(SIDE_ALLIED, TANK, DRONE_CLASS_FIXED_WING, {MID, MID, 200000}, {}, {}, TASK_BOMBING_LASER_GUIDED);
  EXPECT_EQ(bomber->weapon_slots[1].load, 10);
  EXPECT_EQ(bomber->weapon_type, WEAPON_LASER_GUIDED_BOMB);
  // 70 degrees below the nose, and far ahead.
  Drone* below = make_drone(SIDE_ENEMY, TANK, {MID, MID + 72794, 0});
  Drone* ahead = make_drone(SIDE_ENEMY, TANK, {MID, MID + 900000, 0});

  bomber->target = &below->own_target;
  silicon_gunner.vrel_laser_designator_status = 0;
  game_clock_time = 10;  // past the first call's time
  EXPECT_EQ(make_drone_fire(bomber), 0);
  EXPECT_EQ(count_comms("Designate!"), 1);

  silicon_gunner.vrel_laser_designator_status = 1;
  ASSERT_EQ(make_drone_fire(bomber), 1);
  EXPECT_EQ(count_comms("Illuminated"), 1);
  ASSERT_NE(bomber->round_in_flight, nullptr);
  EXPECT_EQ(bomber->round_in_flight->type, WEAPON_LASER_GUIDED_BOMB);
  // The bomb follows the player's laser, so its designator is the player's record and not the
  // bomber's.
  EXPECT_EQ(bomber->round_in_flight->designator, &user_drone->own_target);
  EXPECT_EQ(bomber->weapon_slots[1].load, 9);
  game_clock_time = bomber->weapon_slots[1].next_fire_time;
  ASSERT_EQ(make_drone_fire(bomber), 1);
  EXPECT_EQ(count_comms("Bombs Away"), 1);  // once a run

  // Out of the window nothing leaves, and the next run calls again.
  bomber->target = &ahead->own_target;
  game_clock_time = bomber->weapon_slots[1].next_fire_time;
  EXPECT_EQ(make_drone_fire(bomber), 0);
  // Leaving the window clears mess_displayed, which lets the release call sound again on the next
  // run. The load stays at 8, the 10 less the two dropped.
  EXPECT_EQ(drone_weapons_state.mess_displayed, 0);
  EXPECT_EQ(bomber->weapon_slots[1].load, 8);
  silicon_gunner.vrel_laser_designator_status = 0;
  bomber->target = nullptr;
  // The drone behind this global goes when the tasks are destroyed, so the pointer must not
  // outlast the test.
  user_drone = nullptr;
}

TEST_F(DroneWeapons, AMissileIsHeldUnderCloudWhileManoeuvringAndAtAPatrolsFixedPoint) {
  struct Case {
    int32_t clouds;
    bool manoeuvring;
    bool fires;
  };
  // Clouds 0 and 1 leave the missile free, 2 and 3 hold it. Manoeuvring is tried with clouds at 0
  // so that it alone can cause the refusal.
  const Case cases[] = {{0, false, true}, {1, false, true}, {2, false, false}, {3, false, false}, {0, true, false}};
  Drone* d = armed(SIDE_ENEMY, TANK, DRONE_CLASS_FIXED_WING, {MID, MID, 0}, {WEAPON_STINGER, 0, 0, 0, 0},
                   {4, 0, 0, 0, 0});
  Drone* bandit = helicopter(SIDE_ALLIED, {MID, MID + 1000000, 0});
  d->target = &bandit->own_target;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "clouds " << c.clouds << " manoeuvring " << c.manoeuvring);
    visual_configuration.clouds = c.clouds;
    d->flags = c.manoeuvring ? d->flags | DRONE_MANOEUVRING : d->flags & ~DRONE_MANOEUVRING;
    // Asks without firing: no round is spent and no delay starts, so one drone serves for the
    // whole table.
    EXPECT_EQ(drone_can_fire(d, WEAPON_STINGER), c.fires);
  }
  visual_configuration.clouds = 0;
  d->flags &= ~DRONE_MANOEUVRING;
  // With clouds and manoeuvring cleared, the task type and the kind of target are what is left to
  // refuse the shot.
  d->task->type = TASK_COMBAT_AIR_PATROL;
  TargetRecord* point = designate_fixed_point_target({MID, MID + 100000, 50000});
  d->target = point;
  EXPECT_FALSE(drone_can_fire(d, WEAPON_STINGER));
  release_target_sanely(point);
  d->target = nullptr;
  EXPECT_FALSE(drone_can_fire(d, WEAPON_STINGER));
}

TEST_F(DroneWeapons, AircraftDropChaffBehindAndFlaresWhereTheyAre) {
  Drone* jet = armed(SIDE_ENEMY, TANK, DRONE_CLASS_FIXED_WING, {MID, MID, 200000}, {}, {});
  game_clock_time = 5000;
  // The modifier is a percentage of the shot interval. The next drop is expected 100 ticks plus a
  // draw of 1 to span after now, hence from 5101 to 5000 + span + 100.
  const int32_t span = get_weapon_data(WEAPON_CHAFF).shot_interval * get_forces_decoy_interval_modifier() / 100;
  ASSERT_EQ(make_drone_chaff(jet), 1);
  ASSERT_EQ(jet->chaff_decoy.kind, TARGET_MOBILE_OBJECT);
  // The decoy record points to the round's 3D instance, whose owner is the round. The casts hold
  // only for a mobile object, which is why kind is asserted first.
  auto* chaff = static_cast<WeaponRound*>(static_cast<Object3dInstance*>(jet->chaff_decoy.object)->owner);
  EXPECT_EQ(chaff->type, WEAPON_CHAFF);
  EXPECT_NEAR(chaff->position.y, MID - 4200, 2);
  EXPECT_EQ(chaff->shooter, &jet->own_target);
  EXPECT_GE(jet->chaff_time, 5000 + 101);
  EXPECT_LE(jet->chaff_time, 5000 + span + 100);
  EXPECT_TRUE(get_drone_chaffed(jet));
  // Before its time nothing is dropped and the time is drawn again.
  EXPECT_EQ(make_drone_chaff(jet), 0);
  EXPECT_EQ(get_number_active_rounds(), 1);

  ASSERT_EQ(make_drone_flare(jet), 1);
  auto* flare = static_cast<WeaponRound*>(static_cast<Object3dInstance*>(jet->flare_decoy.object)->owner);
  EXPECT_EQ(flare->type, WEAPON_FLARE);
  EXPECT_EQ(flare->position.y, MID);
  EXPECT_TRUE(get_drone_flared(jet));

  // A burnt-out decoy no longer counts.
  destroy_round(chaff);
  // The end of the round empties the drone's chaff record and sets its time back to 0, while the
  // flare's record is left alone.
  EXPECT_EQ(jet->chaff_decoy.kind, TARGET_NONE);
  EXPECT_EQ(jet->chaff_time, 0);
  EXPECT_FALSE(get_drone_chaffed(jet));
  EXPECT_TRUE(get_drone_flared(jet));

  // Only aircraft carry decoys.
  Drone* tank = make_drone(SIDE_ENEMY, TANK, {MID, MID + 100000, 0});
  EXPECT_EQ(make_drone_chaff(tank), 0);
  EXPECT_EQ(make_drone_flare(tank), 0);
  EXPECT_EQ(get_number_active_rounds(), 1);
}

TEST_F(DroneWeapons, AMissileCloseToImpactDrawsTheDecoyItsSeekerFears) {
  struct Case {
    int32_t type;
    int32_t ticks;  // to impact; 0: a round that does not move
    bool chaff, flare;
  };
  // A radar missile at 1200 ticks draws chaff and at 1300 does not, so the limit lies between the
  // two. The laser missile draws nothing even at 100.
  const Case cases[] = {
      {WEAPON_SAM_RADAR, 1200, true, false}, {WEAPON_SAM_RADAR, 1300, false, false},
      {WEAPON_SA7_SAM, 1000, false, true},   {WEAPON_AGM_114A, 100, false, false},  // laser: nothing to fool
      {WEAPON_SAM_RADAR, 0, false, false},
  };
  constexpr int32_t RANGE = 100000;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " at " << c.ticks);
    game_clock_time = 3000;
    Drone* jet = armed(SIDE_ENEMY, TANK, DRONE_CLASS_FIXED_WING, {MID, MID, 200000}, {}, {});
    WeaponRound* round = construct_guided_weapon(c.type, launch_point({MID, MID - RANGE, 200000}), nullptr, nullptr,
                                                 &jet->own_target, nullptr);
    ASSERT_NE(round, nullptr);
    // A round covers speed / 200 in a tick: 100000 * 200 / 1200 gives 16666, and 20000000 / 16666
    // comes back to 1200 ticks. For the round at rest the division is skipped here, and the
    // notified drone must not divide by its speed of 0 either.
    round->speed = c.ticks ? RANGE * 200 / c.ticks : 0;
    notify_drone_missile_locked(jet, round);
    EXPECT_EQ(jet->chaff_decoy.kind != TARGET_NONE, c.chaff);
    EXPECT_EQ(jet->flare_decoy.kind != TARGET_NONE, c.flare);
    const bool decoyed = c.chaff || c.flare;
    EXPECT_EQ(static_cast<bool>(jet->flags & DRONE_RETREAT), decoyed);
    if (decoyed) {
      EXPECT_EQ(jet->target_time, 3100);
    }
    destroy_all_tasks();
    // The missile and the decoys sit in the round pool, so it is emptied separately from the
    // tasks.
    initialise_rounds();
  }
}

TEST_F(DroneWeapons, AnArmedDroneFiredAtTurnsOnItsAttackerWhenItCan) {
  const Slots gun{WEAPON_CANNON, 0, 0, 0, 0};
  game_clock_time = 1000;
  Drone* d = armed(SIDE_ALLIED, TANK, DRONE_CLASS_TRACKED, {MID, MID, 0}, gun, {100, 0, 0, 0, 0});
  Drone* attacker = make_drone(SIDE_ENEMY, TANK, {MID, MID + 300000, 0});
  war_model_random_number = 7;
  notify_drone_fired_at(d, &attacker->own_target);
  EXPECT_EQ(d->target, &attacker->own_target);
  EXPECT_TRUE(d->flags & DRONE_ENGAGED);
  EXPECT_FALSE(d->flags & DRONE_RETREAT);  // taking the attacker ends a retreat
  // 1000 + 400, a delay before the first shot. The target time takes the same 400 plus a draw
  // below 2000, so it lies from 1400 to 3399.
  EXPECT_EQ(d->weapon_slots[0].next_fire_time, 1400);
  EXPECT_GE(d->target_time, 1400);
  EXPECT_LT(d->target_time, 3400);

  // An engaged drone keeps its target.
  Drone* second = make_drone(SIDE_ENEMY, TANK, {MID, MID + 200000, 0});
  // The second attacker is nearer, 200000 against 300000, and is still ignored.
  aquire_attacker_as_target(d, &second->own_target);
  EXPECT_EQ(d->target, &attacker->own_target);

  struct Refusal {
    const char* why;
    int32_t side, task_type, range;
  };
  // A row differs from the accepted case above in one thing: the side, the task type or the
  // distance. The cannon reaches 300000 but not 1000000.
  const Refusal refusals[] = {
      {"own side", SIDE_ALLIED, 9, 300000},
      {"a fixed-point battery", SIDE_ENEMY, TASK_ARTILLERY_FIXED_POINT, 300000},
      {"beyond its weapons", SIDE_ENEMY, 9, 1000000},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.why);
    Drone* x = armed(SIDE_ALLIED, TANK, DRONE_CLASS_TRACKED, {MID + SECTOR, MID, 0}, gun, {100, 0, 0, 0, 0},
                     r.task_type);
    Drone* a = make_drone(r.side, TANK, {MID + SECTOR, MID + r.range, 0});
    aquire_attacker_as_target(x, &a->own_target);
    EXPECT_EQ(x->target, nullptr);
    EXPECT_FALSE(x->flags & DRONE_ENGAGED);
  }
}

TEST_F(DroneWeapons, AKilledDroneLeavesTheMapOnceAndStops) {
  Drone* d = armed(SIDE_ENEMY, TANK, DRONE_CLASS_TRACKED, {MID, MID, 0}, {}, {});
  Drone* member = create_simple_drone(d, TANK);
  d->speed = member->speed = 500;
  TargetRecord* point = designate_fixed_point_target({MID, MID + 1000, 0});
  d->target = point;
  // Both counts are taken just before the kill. Two kills must take one from each: a second
  // decrement would spoil the task's count of live drones, and a second release could free a
  // record already lent to another.
  const int32_t live = d->task->live_count;
  const int32_t lent = get_number_active_targets();
  kill_drone(d);
  kill_drone(d);
  EXPECT_EQ(d->killed, 1);
  EXPECT_EQ(d->task->live_count, live - 1);
  EXPECT_TRUE(d->instance.flags & INSTANCE_DESTROYED);
  EXPECT_EQ(mobile_object_map[32 * 64 + 32], nullptr);
  EXPECT_EQ(d->speed, 0);
  EXPECT_EQ(member->speed, 0);
  EXPECT_EQ(d->target, nullptr);
  EXPECT_EQ(get_number_active_targets(), lent - 1);
}

TEST_F(DroneWeapons, SlotAccessNeedsAnArmedDroneAndASlotOfItsFive) {
  Drone* d = armed(SIDE_ENEMY, TANK, DRONE_CLASS_TRACKED, {MID, MID, 0}, {WEAPON_CANNON, 0, 0, 0, 0},
                   {5, 0, 0, 0, 0});
  set_drone_next_fire_time(d, 77);
  EXPECT_EQ(get_drone_next_fire_time(d), 77);
  EXPECT_EQ(decrement_drone_weapon_load(d), 4);
  const std::array<int32_t, 4> ranges{d->ranges[0], d->ranges[1], d->ranges[2], d->ranges[3]};
  d->weapon_slot = 5;  // one past the slots: nothing is read or written there
  set_drone_next_fire_time(d, 99);
  // The largest int32_t is a time the clock does not reach in play, so a drone with a bad slot
  // does not come due to fire.
  EXPECT_EQ(get_drone_next_fire_time(d), 0x7FFFFFFF);
  EXPECT_EQ(get_drone_weapon_load(d), 0);
  EXPECT_EQ(decrement_drone_weapon_load(d), 0);
  EXPECT_EQ((std::array<int32_t, 4>{d->ranges[0], d->ranges[1], d->ranges[2], d->ranges[3]}), ranges);
}

TEST_F(DroneWeapons, WingmenAreArmedAfterThePlayersHelicopter) {
  // The check runs in a child process, since the call ends the program. It stands first because
  // user_drone must still be unset.
  EXPECT_EXIT(reinitialise_wingmen_drones(), ::testing::ExitedWithCode(255), "no user drone set!!");
  Task* task = create_task();
  set_task_side(task, SIDE_ALLIED);
  user_drone = create_drone(task);
  Drone* wingman = create_drone(task);
  // The wingmen's type carries the cannon and twice the player's inner pairs,
  // four times the outer pylons.
  const WeaponLoadout saved = vrel_weapons;
  WeaponStation* station = vrel_weapons.stations;
  // Stations 0 and 1 form one inner pair, 2 and 3 the other, and 4 is an outer pylon. The loads
  // follow as 2 * 4 = 8 missiles, 2 * 19 = 38 rockets and 4 * 2 = 8 R60s.
  station[0].type = station[1].type = WEAPON_AGM_114A;
  station[2].type = station[3].type = WEAPON_HYDRA_M255;
  station[4].type = WEAPON_R60_AAM;
  set_up_wingmen_weapons();
  vrel_weapons = saved;
  for (int32_t slot = 0; slot < DRONE_WEAPON_SLOTS; ++slot) {
    const Slots types{WEAPON_CANNON, WEAPON_AGM_114A, WEAPON_HYDRA_M255, WEAPON_R60_AAM, 0};
    const Slots loads{1200, 2 * 4, 2 * 19, 4 * 2, 0};
    EXPECT_EQ(get_drone_header_weapon_type(WINGMAN_OBJECT, slot), types[slot]) << slot;
    EXPECT_EQ(get_drone_header_weapon_initial_load(WINGMAN_OBJECT, slot), loads[slot]) << slot;
  }
  // Written straight into the instance, so the drone gets its type without being armed;
  // reinitialise_wingmen_drones() has to load it from the row.
  wingman->instance.object_number = WINGMAN_OBJECT;
  reinitialise_wingmen_drones();
  EXPECT_EQ(wingman->weapon_slots[0].load, 1200);
  EXPECT_EQ(wingman->weapon_slots[3].load, 8);
  EXPECT_TRUE(wingman->flags & DRONE_IS_ARMED);
  user_drone = nullptr;
}

}  // namespace
}  // namespace vrel
