// Combat air patrols over their side's radar cover, and tank battles in the
// battle cells to their end.
#include <gtest/gtest.h>

#include <vector>

#include "library/maths/angles.h"

#include "source/warmodel/tests/acquisition_fixture.h"

namespace vrel {
namespace {

// Puts combat air patrols and tank battles through their rules on a small staged war. Each test
// places drones, ground sides and radars through the shared fixture, calls the scan, acquisition
// or battle cell update directly, and reads the result from drone flags, waypoints and the patrol
// and battle tables. Set-up order matters: radars and routes must stand before the system is
// initialised or scanned, and game time or positions are moved by hand between calls. Counts of
// lent target records are compared before and after, to show that aim points return to their pool.
constexpr int32_t SHORT_RADAR = 77;  // floor 12800 over 7 patches round it
constexpr int32_t RADAR_FLOOR = 12800;

// Keeps the ground records and the targets lent for them for the length of a test. A target refers
// to its record by address, so the two containers have to live together.
class Patrols : public Forces {
 protected:
  // The radar targets go back before the base class takes down the war model and the gameplay
  // data.
  void TearDown() override {
    for (TargetRecord* r : lent) release_target_sanely(r);
    Forces::TearDown();
  }
  // An allied short-range radar in the middle of the sector, on allied ground.
  TargetRecord* allied_radar(int32_t sx, int32_t sy) {
    // The middle of the sector. The position has to agree with sx and sy, because the radar is
    // also entered in the war model under those sector numbers.
    const Vector3 at{sx * SECTOR + SECTOR / 2, sy * SECTOR + SECTOR / 2, 0};
    set_gameplay_side(GAMEPLAY_SIDE_ALLIED, at.x, at.y);
    // The side goes into the record's flags shifted up by one bit, which leaves bit 0 clear. The
    // target below takes this element's address, so a test must reserve room first: a push_back
    // that reallocates would leave earlier targets pointing at freed memory.
    radars.push_back(GroundObjectRecord{SHORT_RADAR, 0, 0, 0, 0, SIDE_ALLIED << 1});
    TargetRecord* radar = designate_ground_target(&radars.back(), at);
    lent.push_back(radar);
    insert_radar_in_war_model(sx, sy, radar);
    return radar;
  }
  Drone* intruder_at(int32_t x, int32_t y, int32_t z) {
    return drone_at(task_of(SIDE_ENEMY, TASK_GROUND_VEHICLE), UNARMED, DRONE_CLASS_FIXED_WING, {x, y, z});
  }
  // Compares addresses with the drone's own target record, and only within the current count, so
  // leftover entries past the end of the list do not matter.
  static bool listed(const Drone* d) {
    const CombatAirPatrols& c = combat_air_patrols;
    for (int32_t i = 0; i < c.allied_target_count; ++i)
      if (c.allied_target_list[i] == &d->own_target) return true;
    return false;
  }

  std::vector<GroundObjectRecord> radars = std::vector<GroundObjectRecord>(std::size_t{0});
  std::vector<TargetRecord*> lent;
};

TEST_F(Patrols, IntrudersAreThoseAboveTheRadarFloorOverTheSidesOwnGround) {
  // Reserved before the first radar so that its record keeps its address.
  radars.reserve(4);
  allied_radar(32, 32);
  // The sector east of the radar becomes enemy ground, while the one to the west is left as it is
  // and serves as the neutral case.
  set_gameplay_side(GAMEPLAY_SIDE_ENEMY, HERE + SECTOR, HERE);
  struct Case {
    const char* name;
    int32_t sx;  // from the radar's sector
    int32_t z;
    bool listed;
  } const cases[] = {
      {"a unit above the floor", 0, RADAR_FLOOR + 1, true},
      {"at the floor", 0, RADAR_FLOOR, false},
      {"over enemy ground", 1, 100000, false},
      {"over neutral ground", -1, 100000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Shows that the radar floor is the same in the three sectors, so the cases over foreign
    // ground can fail only because of whose ground it is, not for want of cover.
    ASSERT_EQ(get_allied_EWR_floor(HERE + c.sx * SECTOR, HERE), RADAR_FLOOR);
    Drone* d = intruder_at(HERE + c.sx * SECTOR, HERE + 10000, c.z);
    do_cap_scan();
    EXPECT_EQ(listed(d), c.listed);
    EXPECT_EQ(combat_air_patrols.last_scan_time, game_clock_time);
    // Clears the intruder away so that the next case starts with its own drone alone.
    destroy_all_tasks();
  }
  // A radar destroyed sees nothing.
  Drone* d = intruder_at(HERE, HERE, 100000);
  // The radar's target refers to this record, so setting the flag here is enough to destroy the
  // radar. The intruder is far above the floor over allied ground, which leaves the lost radar as
  // the reason it is not listed.
  radars[0].flags |= GROUND_OBJECT_DESTROYED;
  do_cap_scan();
  EXPECT_FALSE(listed(d));
}

TEST_F(Patrols, APatrolChasesAnIntruderToWhereItWasLastSeenAndGivesUpWhenItsRadarIsGone) {
  radars.reserve(4);
  // Allied ground with radar cover well east of the patrol's route.
  constexpr int32_t EAST = 6;
  allied_radar(32 + EAST, 32);
  // Types and loads match by slot: the third slot holds a Sidewinder with four rounds, the others
  // stay empty.
  const Slots missiles{0, 0, WEAPON_SIDEWINDER_AAM, 0, 0}, loads{0, 0, 4, 0, 0};
  Task* patrol = task_of(SIDE_ALLIED, TASK_COMBAT_AIR_PATROL);
  Drone* fighter =
      drone_at(patrol, SHOOTER, DRONE_CLASS_FIXED_WING, {HERE, HERE, 200000}, 0, &missiles, &loads);
  route_north(fighter);
  fighter->speed = 51200;
  initialise_CAP_system();
  ASSERT_EQ(fighter->cap_slot, 0);
  // One and a half times the missile's maximum range. Computed from the weapon data, so the two
  // assertions below catch a change of range that would make the scenario meaningless.
  const int32_t chase = get_weapon_data(WEAPON_SIDEWINDER_AAM).maximum_range * 3 / 2;
  const int32_t x = HERE + EAST * SECTOR - 1000000;
  ASSERT_GT(x - HERE, chase);  // beyond its missiles' chase, within twice its eyes of the route
  ASSERT_LE(x - HERE, 2 * fighter->detection_range);
  Drone* intruder = intruder_at(x, HERE, 100000);

  // Listed at the next scan and sent for.
  game_clock_time += CAP_SCAN_INTERVAL + 1;
  cap_drone_aquire_target(fighter);
  ASSERT_EQ(fighter->target, &intruder->own_target);
  EXPECT_TRUE(fighter->flags & DRONE_CAP_PATROL_LEG);
  EXPECT_TRUE(fighter->flags & DRONE_ATTACKING);
  EXPECT_EQ(combat_air_patrols.allied_CAP_data.cap_targets[0], &intruder->own_target);
  // The deadline is the distance plus a margin of 50000, divided by the speed, then scaled to
  // clock units. The division comes first and drops the fraction: a distance of 1000000 gives
  // 1050000 / 51200 = 20, so 20000 is added to the clock.
  EXPECT_EQ(fighter->target_time, game_clock_time + 1000 * ((x - HERE + 50000) / 51200));

  // Below the floor and far off: the patrol flies to its last position.
  const int32_t lent_before = get_number_active_targets();
  // Exactly at the floor counts as hidden, since an intruder must be above it to be seen.
  set_mobile_object(&intruder->instance, x, HERE + 20000, RADAR_FLOOR);
  cap_drone_aquire_target(fighter);
  ASSERT_NE(fighter->target, nullptr);
  EXPECT_EQ(fighter->target->kind, TARGET_FIXED_POINT);
  EXPECT_EQ(get_target_pos(fighter->target).y, HERE + 20000);
  // The last seen position is a fixed point borrowed from the target pool, hence one record more
  // than while the fighter held the intruder's own record.
  EXPECT_EQ(get_number_active_targets(), lent_before + 1);
  // It climbs out of the radar's shadow: chased again, the point given back.
  set_mobile_object(&intruder->instance, x, HERE + 30000, RADAR_FLOOR + 1);
  cap_drone_aquire_target(fighter);
  EXPECT_EQ(fighter->target, &intruder->own_target);
  EXPECT_EQ(get_number_active_targets(), lent_before);

  // Hidden again; the patrol reaches the point with the intruder near and
  // the radar standing: it takes the intruder again.
  set_mobile_object(&intruder->instance, x, HERE + 40000, 5000);
  cap_drone_aquire_target(fighter);
  ASSERT_EQ(fighter->target->kind, TARGET_FIXED_POINT);
  cap_drone_aquire_target(fighter);
  EXPECT_EQ(fighter->target->kind, TARGET_FIXED_POINT);  // still farther than its chase
  // Closes to 500000 along x while the intruder stays at height 5000, below the floor. It is
  // nearness, not renewed radar sight, that brings the target back.
  set_mobile_object(&fighter->instance, x - 500000, HERE, 200000);
  cap_drone_aquire_target(fighter);
  EXPECT_EQ(fighter->target, &intruder->own_target);

  // The same with the radar destroyed: it gives up.
  set_mobile_object(&fighter->instance, HERE, HERE, 200000);
  cap_drone_aquire_target(fighter);
  ASSERT_EQ(fighter->target->kind, TARGET_FIXED_POINT);
  radars[0].flags |= GROUND_OBJECT_DESTROYED;
  set_mobile_object(&fighter->instance, x - 500000, HERE, 200000);
  cap_drone_aquire_target(fighter);
  EXPECT_EQ(fighter->target, nullptr);
  EXPECT_FALSE(fighter->flags & DRONE_CAP_PATROL_LEG);
  // Giving up must also return the fixed point to the pool.
  EXPECT_EQ(get_number_active_targets(), lent_before);
}

TEST_F(Patrols, APatrolTaskASideAndTwentyAircraftAPatrol) {
  Drone* outsider = drone_at(task_of(SIDE_ALLIED, TASK_COUNTER_AIR_OPERATIONS), UNARMED, DRONE_CLASS_FIXED_WING,
                             {HERE, HERE, 100000});
  // EXPECT_EXIT runs the call in a child process, so the fatal exit leaves this test's own state
  // as it was and the set-up can continue.
  EXPECT_EXIT(cap_drone_aquire_target(outsider), ::testing::ExitedWithCode(255),
              "Non-CAP drone trying to get target from CAP system");
  Task* patrol = task_of(SIDE_ENEMY, TASK_COMBAT_AIR_PATROL);
  for (int i = 0; i < MAX_CAP_DRONES; ++i) drone_at(patrol, UNARMED, DRONE_CLASS_FIXED_WING, {HERE, HERE, 100000});
  initialise_CAP_system();
  EXPECT_EQ(combat_air_patrols.enemy_CAP_data.drone_count, MAX_CAP_DRONES);
  // The twenty-first drone, one past the limit that the previous check has just accepted.
  drone_at(patrol, UNARMED, DRONE_CLASS_FIXED_WING, {HERE, HERE, 100000});
  EXPECT_EXIT(initialise_CAP_system(), ::testing::ExitedWithCode(255), "Too many drones in enemy CAP task, limit 20");
  // Without this the overfull enemy patrol would still be there and could end the program with its
  // own message. The two allied tasks that follow have no drones, so the number of tasks alone is
  // at fault.
  destroy_all_tasks();
  task_of(SIDE_ALLIED, TASK_COMBAT_AIR_PATROL);
  task_of(SIDE_ALLIED, TASK_COMBAT_AIR_PATROL);
  EXPECT_EXIT(initialise_CAP_system(), ::testing::ExitedWithCode(255), "More than one allied CAP task present");
}

class Battles : public Forces {
 protected:
  // A lead tank of a task in the cell, on a route behind, at and beyond
  // its battle's target waypoint.
  static Drone* tank(int32_t side, int32_t cell, int32_t x, int32_t object = UNARMED) {
    // Each call makes a new task, so the tank is its first drone.
    Task* task = task_of(side, TASK_TANK_FORMATION);
    set_task_battle_cell(task, cell);
    Drone* d = drone_at(task, object, DRONE_CLASS_TRACKED, {x, HERE, 0});
    route(d, {{x, HERE - 100000, 0}, {x, HERE, 0, WAYPOINT_TARGET}, {x, HERE + 100000, 0}}, 1);
    // Clearing the flag also lets a test read a later DRONE_ADVANCE as the outcome of the battle.
    d->flags &= ~DRONE_ADVANCE;  // arrived: it stands at its target
    return d;
  }
};

// Strength is the live count in sixteenths of the starting count, rounded down: 3 * 16 / 10 gives
// 4, which loses, and 4 * 16 / 10 gives 6, which fights on. A side advances only if it holds while
// its opponent is lost.
TEST_F(Battles, ACellEndsWhenASideKeepsFiveSixteenthsOrLessOfItsStrength) {
  struct Case {
    int32_t allied_live, enemy_live;  // of 10 each
    uint32_t allied_flags, enemy_flags;
  } const cases[] = {
      {3, 10, DRONE_RETREAT, DRONE_ADVANCE},  // strength 4: lost
      {4, 10, 0, 0},                          // strength 6: fights on
      {10, 1, DRONE_ADVANCE, DRONE_RETREAT},
      {2, 3, DRONE_RETREAT, DRONE_RETREAT},   // both lost, nobody won
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.allied_live << " against " << c.enemy_live);
    Drone* allied = tank(SIDE_ALLIED, 1, HERE);
    Drone* enemy = tank(SIDE_ENEMY, 1, HERE + 400000);
    Drone* other_allied = tank(SIDE_ALLIED, 2, HERE - 400000);
    Drone* other_enemy = tank(SIDE_ENEMY, 2, HERE - 800000);
    // Set before find_battle_cells so that every task enters its battle with ten live drones. The
    // losses are written afterwards.
    for (Drone* d : {allied, enemy, other_allied, other_enemy}) d->task->live_count = 10;
    find_battle_cells();
    EXPECT_EQ(battle_cells[1].allied.task, allied->task);
    EXPECT_EQ(battle_cells[1].enemy.opposing_half, &battle_cells[1].allied);
    allied->task->live_count = c.allied_live;
    enemy->task->live_count = c.enemy_live;
    // Remembered because the update moves the tank's current waypoint.
    Waypoint* target_waypoint = allied->current_waypoint;
    update_battle_cells();
    EXPECT_EQ(allied->flags & (DRONE_ADVANCE | DRONE_RETREAT), c.allied_flags);
    EXPECT_EQ(enemy->flags & (DRONE_ADVANCE | DRONE_RETREAT), c.enemy_flags);
    // The other cell is not ended by this one.
    EXPECT_EQ(other_allied->flags & (DRONE_ADVANCE | DRONE_RETREAT), 0u);
    EXPECT_EQ(other_enemy->flags & (DRONE_ADVANCE | DRONE_RETREAT), 0u);
    if (c.allied_flags == DRONE_RETREAT) {
      EXPECT_EQ(allied->current_waypoint, target_waypoint->previous);
      EXPECT_EQ(allied->speed, allied->current_waypoint->speed);
      // While its first tank manoeuvres the cell waits; then it steps back
      // again, and at its route's start it stays.
      update_battle_cells();
      EXPECT_EQ(allied->current_waypoint, target_waypoint->previous);
      // Clearing the flags stands in for the end of the manoeuvre, so the next update judges the
      // cell again. The tank is already at its first waypoint and has none before it: it stays
      // there but is flagged to retreat once more.
      allied->flags &= ~DRONE_RETREAT;
      enemy->flags &= ~(DRONE_RETREAT | DRONE_ADVANCE);
      update_battle_cells();
      EXPECT_EQ(allied->current_waypoint, allied->first_waypoint);
      EXPECT_TRUE(allied->flags & DRONE_RETREAT);
    }
    if (c.allied_flags == DRONE_ADVANCE) {
      EXPECT_EQ(allied->current_waypoint, target_waypoint->next);
    }
    destroy_all_tasks();
  }
}

TEST_F(Battles, TankGunsAimAtAScatteredPointOthersAtTheOpponentItself) {
  const Slots gun{0, WEAPON_TANK_GUN, 0, 0, 0}, shells{0, 40, 0, 0, 0};
  const Slots missile{0, WEAPON_ANTI_TANK, 0, 0, 0};
  // This row is written before the launcher is created, so drone_at arms it directly. The gunner
  // already exists when its row is written, and needs its weapons initialised a second time.
  set_drone_weapon_types(1013, missile[0], missile[1], missile[2], missile[3], missile[4]);
  set_drone_weapon_loads(1013, shells[0], shells[1], shells[2], shells[3], shells[4]);
  Drone* gunner = tank(SIDE_ALLIED, 3, HERE, SHOOTER);
  set_drone_weapon_types(SHOOTER, gun[0], gun[1], gun[2], gun[3], gun[4]);
  set_drone_weapon_loads(SHOOTER, shells[0], shells[1], shells[2], shells[3], shells[4]);
  initialise_drone_specific_weapons(gunner);
  Drone* launcher = drone_at(gunner->task, 1013, DRONE_CLASS_TRACKED, {HERE + 20000, HERE, 0});
  route(launcher, {{HERE, HERE - 100000, 0}, {HERE, HERE, 0, WAYPOINT_TARGET}, {HERE, HERE + 100000, 0}}, 1);
  Drone* opponent = tank(SIDE_ENEMY, 3, HERE + 300000);
  // Moves the opponent off the gunner's east-west line, so the heading check depends on both
  // coordinates.
  opponent->viewpoint.y += 150000;
  find_battle_cells();

  const int32_t scatter = get_weapon_data(WEAPON_TANK_GUN).seeker_or_spread;
  // Also guards the remainders below against division by zero.
  ASSERT_GT(scatter, 0);
  const int32_t lent = get_number_active_targets();
  // The frame counter is set to the number of the drone about to search, as before the other two
  // searches, so each starts from the same relation between frame and drone.
  num_frames = gunner->number;
  battle_drone_aquire_target(gunner);
  ASSERT_NE(gunner->target, nullptr);
  ASSERT_EQ(gunner->target->kind, TARGET_FIXED_POINT);
  const Vector3 aim = get_target_pos(gunner->target);
  const int32_t dx = aim.x - opponent->viewpoint.x, dy = aim.y - opponent->viewpoint.y;
  // The aim point lies a whole number of scatter steps from the opponent, at most four either way
  // on each axis. A step of 1000 would allow -4000 to 4000.
  EXPECT_EQ(dx % scatter, 0);
  EXPECT_EQ(dy % scatter, 0);
  EXPECT_LE(std::abs(dx), 4 * scatter);
  EXPECT_LE(std::abs(dy), 4 * scatter);
  EXPECT_EQ(aim.z, 0);
  // The gunner faces the scattered aim point, not the opponent itself.
  EXPECT_EQ(gunner->heading, iarctan360f(aim.x - gunner->viewpoint.x, aim.y - gunner->viewpoint.y));
  EXPECT_EQ(get_number_active_targets(), lent + 1);

  num_frames = launcher->number;
  battle_drone_aquire_target(launcher);
  // The launcher takes the opponent's own record, so it borrows nothing from the pool.
  EXPECT_EQ(launcher->target, &opponent->own_target);

  // Re-targeting gives the aim point back.
  release_battle_formation_targets(gunner->task);
  EXPECT_EQ(gunner->target, nullptr);
  EXPECT_EQ(get_number_active_targets(), lent);

  // With every record lent out the tank waits without a target.
  std::vector<TargetRecord*> filler;
  while (TargetRecord* r = designate_fixed_point_target({1, 1, 0})) filler.push_back(r);
  num_frames = gunner->number;
  battle_drone_aquire_target(gunner);
  EXPECT_EQ(gunner->target, nullptr);
  for (TargetRecord* r : filler) release_target_sanely(r);
  // Back to the starting count once the fillers are returned, so the failed search kept no record.
  EXPECT_EQ(get_number_active_targets(), lent);
}

TEST_F(Battles, ABattleCellNeedsBothSidesAndRoutesThroughATarget) {
  struct Case {
    const char* name;
    std::vector<Leg> legs;
    const char* message;
  };
  // The short routes below include the target waypoint, which shows that the number of waypoints
  // is judged before their types.
  const Leg a{HERE, HERE, 0}, t{HERE, HERE + 1000, 0, WAYPOINT_TARGET};
  const Case cases[] = {
      {"no waypoints", {}, "Drone .*\\(0\\) has no waypoints"},
      {"one", {t}, "has only ONE waypoint, must have 3 \\(three, III, 0x03, 003, 011b\\)"},
      {"two", {a, t}, "has only TWO waypoints"},
      {"no target", {a, a, a}, "does not have any TARGET waypoints for the battle to take place at"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Task* task = task_of(SIDE_ALLIED, TASK_TANK_FORMATION);
    set_task_battle_cell(task, 1);
    Drone* d = drone_at(task, UNARMED, DRONE_CLASS_TRACKED, {HERE, HERE, 0});
    for (const Leg& leg : c.legs) {
      Waypoint* w = append_waypoint(d);
      w->x = leg.x, w->y = leg.y, w->type = leg.type;
    }
    // A proper enemy tank fills the other half of the cell, leaving the allied route as the only
    // thing to object to.
    tank(SIDE_ENEMY, 1, HERE + 100000);
    EXPECT_EXIT(find_battle_cells(), ::testing::ExitedWithCode(255), c.message);
    destroy_all_tasks();
  }
  tank(SIDE_ALLIED, 2, HERE);
  EXPECT_EXIT(find_battle_cells(), ::testing::ExitedWithCode(255), "Battle cell has allied but no enemy task");
  // The first enemy would complete cell 2, and the second makes the duplicate. The allied tank
  // from the previous check is still in place.
  tank(SIDE_ENEMY, 2, HERE);
  tank(SIDE_ENEMY, 2, HERE);
  EXPECT_EXIT(find_battle_cells(), ::testing::ExitedWithCode(255), "Battle cell already has a task for this side");
  destroy_all_tasks();
  tank(SIDE_ENEMY, 4, HERE);
  EXPECT_EXIT(find_battle_cells(), ::testing::ExitedWithCode(255), "Battle cell has enemy but no allied task");
  destroy_all_tasks();
  // This cell also lacks an allied task, yet the message is about its number: the range is checked
  // before the sides are matched.
  tank(SIDE_ENEMY, 5, HERE);
  EXPECT_EXIT(find_battle_cells(), ::testing::ExitedWithCode(255), "battle cell 5 is not one of 1 to 4");
}

}  // namespace
}  // namespace vrel
