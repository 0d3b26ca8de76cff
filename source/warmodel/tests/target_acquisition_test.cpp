// Target acquisition over the war model's grid: the ring search's reach,
// the choice of each kind of aircraft by its task, the laser bombers working
// with the player's designation, the attack's lock, and the ground forces'
// search for aircraft and aim points.
#include <gtest/gtest.h>

#include "source/warmodel/tests/acquisition_fixture.h"

namespace vrel {
namespace {

// Stages small scenes of one searching drone and a few enemies at known offsets from HERE, asks
// the war model for a target, and checks which record comes back. The first tests call the grid
// searches directly; the later ones go through the acquisition and lock functions, which write
// their answer into the drone's target, flags and target_time. Those functions also read shared
// state that the tests set by hand: game_clock_time, the random seed and the player's designation
// in silicon_gunner. Targets are compared by address, because a drone points at a record owned by
// another drone, a site or the player, or at an aim point lent for the purpose. Counts of active
// targets taken before and after show whether lent ones came back.
class Acquisition : public Forces {
 protected:
  // The middle of a weapon's window.
  static int32_t mid_window(int32_t weapon) {
    const WeaponData& w = get_weapon_data(weapon);
    // Halving before adding keeps the sum within int32_t for long ranges. The price is a unit lost
    // when both limits are odd: 3 and 5 give 1 + 2 = 3, not 4.
    return w.minimum_range / 2 + w.maximum_range / 2;
  }
};

// The table places one aircraft at a time and varies sector, height, side or range, so a wrong
// answer points at a single rule. The second part measures how often each of two aircraft is drawn
// from the same ring.
TEST_F(Acquisition, TheRingSearchAsksOnlyTheSectorsItsRangesReach) {
  constexpr int32_t HIGH = 25600;
  struct Case {
    const char* name;
    // dx and dy count whole sectors while z is an absolute height: -1, 1 puts the aircraft at HERE
    // - SECTOR, HERE + SECTOR, a corner of the first ring.
    int32_t dx, dy, z;  // the aircraft's sector from the searcher's, its height
    int32_t side;       // searched
    int32_t min_range, max_range;
    bool found;
  } const cases[] = {
      {"own sector, no rings", 0, 0, HIGH, SIDE_ENEMY, 0, (1 << 21) - 1, true},
      {"the next sector beyond a short reach", 1, 0, HIGH, SIDE_ENEMY, 0, (1 << 21) - 1, false},
      {"the next sector within a sector's reach", 1, 0, HIGH, SIDE_ENEMY, 0, SECTOR, true},
      {"own sector inside the minimum", 0, 0, HIGH, SIDE_ENEMY, 3000000, 3 * SECTOR, false},
      {"a corner beyond the minimum", -1, 1, HIGH, SIDE_ENEMY, 3000000, 3 * SECTOR, true},
      {"three rings out", 3, -2, HIGH, SIDE_ENEMY, 0, 20000000, true},
      {"four rings out", 4, 0, HIGH, SIDE_ENEMY, 0, 20000000, false},
      {"below 30 feet", 0, 0, AIR_TARGET_MINIMUM_HEIGHT - 1, SIDE_ENEMY, 0, SECTOR, false},
      {"at 30 feet", 0, 0, AIR_TARGET_MINIMUM_HEIGHT, SIDE_ENEMY, 0, SECTOR, true},
      {"of the searcher's own side", 0, 0, HIGH, SIDE_ALLIED, 0, SECTOR, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The aircraft is the enemy's in every case. The last case searches the allied side instead,
    // which is why it expects nothing although the aircraft is in reach.
    Drone* aircraft = drone_at(task_of(SIDE_ENEMY, TASK_GROUND_VEHICLE), UNARMED, DRONE_CLASS_HELICOPTER,
                               {HERE + c.dx * SECTOR, HERE + c.dy * SECTOR, c.z});
    EXPECT_EQ(get_random_air_target_in_range({HERE, HERE, 0}, c.side, c.min_range, c.max_range),
              c.found ? &aircraft->own_target : nullptr);
    // Without this the first case's aircraft would still stand in the searcher's own sector and be
    // found in the second case, which expects nothing.
    destroy_all_tasks();
  }

  // A corner sector is asked twice in its ring: its aircraft is drawn twice
  // as often as one beside it.
  Task* task = task_of(SIDE_ENEMY, TASK_GROUND_VEHICLE);
  // Both aircraft are in the first ring, one on its corner and one on its side. The minimum of
  // 3000000 used below leaves out the searcher's own sector, as the table has shown, so the draw
  // is between these two alone.
  Drone* corner = drone_at(task, UNARMED, DRONE_CLASS_FIXED_WING, {HERE + SECTOR, HERE + SECTOR, HIGH});
  drone_at(task, UNARMED, DRONE_CLASS_FIXED_WING, {HERE + SECTOR, HERE, HIGH});
  int32_t corner_picks = 0;
  constexpr int32_t DRAWS = 900;
  for (int32_t n = 1; n <= DRAWS; ++n) {
    // A fresh seed for each draw makes the run repeatable while still spreading the picks.
    set_warmodel_random_seed(n * 7919);
    corner_picks += get_random_air_target_in_range({HERE, HERE, 0}, SIDE_ENEMY, 3000000, SECTOR) == &corner->own_target;
  }
  // Asked twice against once, the corner should win 2 / (2 + 1) of the draws, about 600 of 900.
  // The tolerance accepts roughly 0.597 to 0.737, so an even draw of 0.5 would fail.
  EXPECT_NEAR(corner_picks / static_cast<double>(DRAWS), 2.0 / 3.0, 0.07);
}

// The same point is searched as the scene changes: a site alone, then a launcher and a truck
// beside it, then the site destroyed, then a truck only.
TEST_F(Acquisition, AirDefenceOnTheMoveComesBeforeTheSitesOfTheSearchedSidesGround) {
  const Vector3 at{HERE, HERE, 0};
  GameplayObject* site = add_site(GAMEPLAY_SAM, GAMEPLAY_SIDE_ENEMY, at);
  EXPECT_EQ(get_random_air_defense_target(at, SIDE_ENEMY, 0, SECTOR), site->own_target);
  EXPECT_EQ(get_random_air_defense_target(at, SIDE_ALLIED, 0, SECTOR), nullptr);

  // The launcher and the truck below are both wheeled enemies; what makes the first an air defence
  // is its task's type, so the truck must not be returned.
  Drone* launcher = drone_at(task_of(SIDE_ENEMY, TASK_ARTILLERY_AIR_DEFENCE), UNARMED, DRONE_CLASS_WHEELED,
                             {HERE + 20000, HERE, 0});
  drone_at(task_of(SIDE_ENEMY, TASK_GROUND_VEHICLE), UNARMED, DRONE_CLASS_WHEELED, {HERE + 40000, HERE, 0});
  // Several seeds show that the launcher's precedence over the site is a rule and not a lucky
  // draw. The comma expression seeds before it searches, and its own parentheses keep the macro
  // from splitting it into two arguments.
  for (int32_t seed : {1, 2, 3, 99, 12345})
    EXPECT_EQ((set_warmodel_random_seed(seed), get_random_air_defense_target(at, SIDE_ENEMY, 0, SECTOR)),
              &launcher->own_target);

  // A destroyed site is no target; the ground search takes the truck too.
  destroy_all_tasks();
  // With the launcher and truck gone the site is the only candidate left, so this flag alone turns
  // the earlier answer at the same point into none.
  site_records[0].flags |= GROUND_OBJECT_DESTROYED;
  EXPECT_EQ(get_random_air_defense_target(at, SIDE_ENEMY, 0, SECTOR), nullptr);
  Drone* truck = drone_at(task_of(SIDE_ENEMY, TASK_GROUND_VEHICLE), UNARMED, DRONE_CLASS_WHEELED, at);
  EXPECT_EQ(get_random_ground_target_in_range(at, SIDE_ENEMY, 0, SECTOR), &truck->own_target);
  // This search goes by sector, not distance: a point 100000 off on both axes still finds the
  // truck, a point one sector east does not, and a negative coordinate, off the map, gives
  // nothing.
  EXPECT_EQ(get_random_ground_target_in_sector(HERE + 100000, HERE - 100000, SIDE_ENEMY), &truck->own_target);
  EXPECT_EQ(get_random_ground_target_in_sector(HERE + SECTOR, HERE, SIDE_ENEMY), nullptr);
  EXPECT_EQ(get_random_ground_target_in_sector(-1, HERE, SIDE_ENEMY), nullptr);
}

// Each case arms one allied drone, sets out the enemies its scene names, runs a single acquisition
// and checks the target, the attacking flag and the count of lent records.
TEST_F(Acquisition, EachKindOfAircraftTakesWhatItsTaskLooksFor) {
  // Scene values are bits, so a case can combine them: DEFENCE | VEHICLE is 12 and puts both on
  // the ground. Taken is a plain choice, one result to a case.
  enum Scene { JET = 1, HELICOPTER = 2, DEFENCE = 4, VEHICLE = 8 };
  enum Taken { NOTHING, THE_JET, THE_HELICOPTER, THE_DEFENCE, THE_VEHICLE, AIM_AT_WAYPOINT };
  // Types and loads pair up by position: the fighter has 500 for the cannon in its first slot,
  // nothing in the second and four Sidewinders in the third.
  const Slots fighter{WEAPON_CANNON, 0, WEAPON_SIDEWINDER_AAM, 0, 0}, fighter_loads{500, 0, 4, 0, 0};
  const Slots striker{WEAPON_CANNON, WEAPON_AGM_114A, WEAPON_SIDEWINDER_AAM, 0, 0}, striker_loads{500, 8, 4, 0, 0};
  const Slots bomber{WEAPON_CANNON, WEAPON_BOMB, WEAPON_SIDEWINDER_AAM, 0, 0}, bomber_loads{500, 4, 2, 0, 0};
  struct Case {
    const char* name;
    int32_t task_type, drone_class;
    const Slots *types, *loads;
    int32_t scene;
    bool at_target;
    Taken taken;
    // Kept apart from the expected target because the bombers' cases take a target without
    // DRONE_ATTACKING being set.
    bool attacking;
  } const cases[] = {
      {"a fighter takes the jet ahead", TASK_COUNTER_AIR_OPERATIONS, DRONE_CLASS_FIXED_WING, &fighter,
       &fighter_loads, JET, false, THE_JET, true},
      {"a helicopter fighter leaves jets alone", TASK_COUNTER_AIR_OPERATIONS, DRONE_CLASS_HELICOPTER, &fighter,
       &fighter_loads, JET, false, NOTHING, false},
      {"a helicopter fighter takes a helicopter", TASK_OFFENSIVE_SWEEP, DRONE_CLASS_HELICOPTER, &fighter,
       &fighter_loads, HELICOPTER, false, THE_HELICOPTER, true},
      {"defence suppression takes the air defence", TASK_DEFENCE_SUPPRESSION, DRONE_CLASS_FIXED_WING, &striker,
       &striker_loads, DEFENCE | VEHICLE, false, THE_DEFENCE, true},
      {"a strike waits for its target waypoint", TASK_STRIKE_OPERATIONS, DRONE_CLASS_FIXED_WING, &striker,
       &striker_loads, VEHICLE, false, NOTHING, false},
      {"a strike at its target takes what is there", TASK_STRIKE_OPERATIONS, DRONE_CLASS_FIXED_WING, &striker,
       &striker_loads, VEHICLE, true, THE_VEHICLE, true},
      {"an escort goes for aircraft first", TASK_ESCORT_COVER, DRONE_CLASS_FIXED_WING, &striker, &striker_loads,
       JET | DEFENCE, false, THE_JET, true},
      {"an escort without aircraft strikes the air defence", TASK_ESCORT_COVER, DRONE_CLASS_FIXED_WING, &striker,
       &striker_loads, DEFENCE, false, THE_DEFENCE, true},
      {"a strategic bomber aims at its target waypoint", TASK_BOMBING_STRATEGIC, DRONE_CLASS_FIXED_WING, &bomber,
       &bomber_loads, VEHICLE, true, AIM_AT_WAYPOINT, false},
      {"a strategic bomber on its way watches the aircraft ahead", TASK_BOMBING_STRATEGIC, DRONE_CLASS_FIXED_WING,
       &bomber, &bomber_loads, JET, false, THE_JET, false},
      {"a tactical bomber takes a vehicle at its target", TASK_BOMBING_TACTICAL, DRONE_CLASS_FIXED_WING, &bomber,
       &bomber_loads, VEHICLE, true, THE_VEHICLE, false},
  };
  // Ahead in the searcher's sector, and in the next.
  const int32_t air = 2000000, ground = mid_window(WEAPON_AGM_114A);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Drone* d = drone_at(task_of(SIDE_ALLIED, c.task_type), SHOOTER, c.drone_class, {HERE, HERE, 100000}, 0, c.types,
                        c.loads);
    // The two strike cases differ only in this argument: with -1 the vehicle is ignored, with 1 it
    // is taken.
    route_north(d, c.at_target ? 1 : -1);
    const auto enemy = [&](int32_t type, int32_t drone_class, int32_t ahead, int32_t z) {
      return drone_at(task_of(SIDE_ENEMY, type), UNARMED, drone_class, {HERE, HERE + ahead, z});
    };
    Drone* jet = c.scene & JET ? enemy(TASK_GROUND_VEHICLE, DRONE_CLASS_FIXED_WING, air, 100000) : nullptr;
    Drone* helicopter = c.scene & HELICOPTER ? enemy(TASK_GROUND_VEHICLE, DRONE_CLASS_HELICOPTER, air, 100000) : nullptr;
    // Defence and vehicle are of one class, on the ground and 5000 apart, so only the task type
    // given to each can decide between them.
    Drone* defence = c.scene & DEFENCE ? enemy(TASK_ARTILLERY_AIR_DEFENCE, DRONE_CLASS_WHEELED, ground, 0) : nullptr;
    Drone* vehicle = c.scene & VEHICLE ? enemy(TASK_GROUND_VEHICLE, DRONE_CLASS_WHEELED, ground + 5000, 0) : nullptr;
    // Counted once the scene stands and before the search, so a rise is what the acquisition
    // borrowed. The drones' own records are not part of this count, since it must be the same
    // after destroy_all_tasks.
    const int32_t lent = get_number_active_targets();
    air_drone_aquire_target(d);

    const TargetRecord* expected = nullptr;
    // A drone missing from the scene is null here, so a case may only name a taken drone that its
    // scene includes. NOTHING leaves expected null; AIM_AT_WAYPOINT is checked separately because
    // its record is not known beforehand.
    switch (c.taken) {
      case THE_JET: expected = &jet->own_target; break;
      case THE_HELICOPTER: expected = &helicopter->own_target; break;
      case THE_DEFENCE: expected = &defence->own_target; break;
      case THE_VEHICLE: expected = &vehicle->own_target; break;
      default: break;
    }
    if (c.taken == AIM_AT_WAYPOINT) {
      ASSERT_NE(d->target, nullptr);
      EXPECT_EQ(d->target->kind, TARGET_FIXED_POINT);
      EXPECT_EQ(get_target_pos(d->target).x, d->current_waypoint->x);
      EXPECT_EQ(get_target_pos(d->target).y, d->current_waypoint->y);
      EXPECT_EQ(get_target_pos(d->target).z, 0);  // on the ground under it
      EXPECT_EQ(get_number_active_targets(), lent + 1);
    } else {
      EXPECT_EQ(d->target, expected);
    }
    EXPECT_EQ((d->flags & DRONE_ATTACKING) != 0, c.attacking);
    destroy_all_tasks();
    EXPECT_EQ(get_number_active_targets(), lent);  // an aim point goes back with its drone
  }
}

// Being behind is judged on both axes, first with an enemy south-west of the bomber and then with
// one due west. The last part covers a bombing task whose drone has no bombs left.
TEST_F(Acquisition, BombersRefuseWhatIsBehindThemAndAWingmanOutOfBombsStrikes) {
  const Slots bomber{WEAPON_CANNON, WEAPON_BOMB, WEAPON_SIDEWINDER_AAM, 0, 0}, loads{500, 4, 2, 0, 0};
  Drone* d = drone_at(task_of(SIDE_ALLIED, TASK_BOMBING_STRATEGIC), SHOOTER, DRONE_CLASS_FIXED_WING,
                      {HERE, HERE, 100000}, 0, &bomber, &loads);
  route_north(d);
  // South-west of a bomber flying north-east.
  const BinaryAngle north_east = 0x20000000;
  get_transformation_matrix(north_east, 0, 0, d->viewpoint.matrix);
  const int32_t back = 1000000;
  Drone* behind = drone_at(task_of(SIDE_ENEMY, TASK_GROUND_VEHICLE), UNARMED, DRONE_CLASS_FIXED_WING,
                           {HERE - back, HERE - back, 100000});
  EXPECT_TRUE(target_behind_drone(d, &behind->own_target));
  air_drone_aquire_target(d);
  EXPECT_EQ(d->target, nullptr);
  // Due west is not behind: one axis only.
  set_mobile_object(&behind->instance, HERE - 2 * back, HERE, 100000);
  // Due west is 135 degrees off a north-east nose, so a test by angle would call this behind too.
  // Here the y offset is 0, the target passes, and the bomber takes it in the next call.
  EXPECT_FALSE(target_behind_drone(d, &behind->own_target));
  air_drone_aquire_target(d);
  EXPECT_EQ(d->target, &behind->own_target);

  // The wingmen's helicopter with its pods empty of bombs.
  set_drone_weapon_types(WINGMAN_OBJECT, WEAPON_CANNON, WEAPON_BOMB, WEAPON_BOMB, 0, 0);
  // Both bomb slots are at 0 while the cannon keeps 500: the wingman is out of bombs but not
  // unarmed.
  set_drone_weapon_loads(WINGMAN_OBJECT, 500, 0, 0, 0, 0);
  Task* wing = task_of(SIDE_ALLIED, TASK_BOMBING_TACTICAL);
  Drone* wingman = drone_at(wing, WINGMAN_OBJECT, DRONE_CLASS_HELICOPTER, {HERE, HERE + SECTOR, 50000});
  route_north(wingman);
  air_drone_aquire_target(wingman);
  // The change is written to the task's type, which belongs to the task and not to the single
  // drone, so it would hold for other members as well.
  EXPECT_EQ(wing->type, TASK_STRIKE_OPERATIONS);
  EXPECT_TRUE(wingman->flags & DRONE_HAS_DROPPED_BOMBS);
}

// The phases build on one another with the same bomber: the run starts, the prompts repeat while
// the laser is off, the player designates, the record is emptied, and finally the designated point
// lies behind.
TEST_F(Acquisition, ALaserBomberPromptsForTheLaserAndBombsThePlayersDesignation) {
  const Slots cannon{WEAPON_CANNON, 0, 0, 0, 0}, loads{500, 0, 0, 0, 0};
  Drone* d = drone_at(task_of(SIDE_ALLIED, TASK_BOMBING_LASER_GUIDED), SHOOTER, DRONE_CLASS_FIXED_WING,
                      {HERE, HERE, 200000}, 0, &cannon, &loads);
  route(d, {{HERE, HERE - SECTOR, 200000}, {HERE, HERE + SECTOR / 4, 0, WAYPOINT_TARGET}, {HERE, HERE + SECTOR, 200000}},
        1);
  air_drone_aquire_target(d);
  EXPECT_TRUE(d->flags & DRONE_LASER_BOMBING_RUN);
  EXPECT_EQ(count_comms("Bombing Start"), 1);

  // With the laser off "Designate!" comes again each time 1000 ticks have
  // passed since the last.
  std::vector<int32_t> prompts;
  for (int32_t t = 0; t < 3000; t += 10) {
    // The clock moves before the call so that a new prompt stamps a time different from the last
    // one; the changed designate_time is how the loop notices a prompt.
    game_clock_time += 10;
    const int32_t before = target_acquisition.designate_time;
    air_drone_aquire_target(d);
    if (target_acquisition.designate_time != before) prompts.push_back(game_clock_time);
  }
  ASSERT_EQ(prompts.size(), 3u);
  // At exactly 1000 ticks no prompt comes yet, and the clock moves by 10, so the next falls at
  // 1010. From a first prompt at T the others are at T + 1010 and T + 2020; T + 3030 is past the
  // loop's 3000 ticks, hence three.
  EXPECT_EQ(prompts[1] - prompts[0], 1010);
  EXPECT_EQ(prompts[2] - prompts[1], 1010);
  EXPECT_EQ(count_comms("Bombing Start"), 1);

  // The player's ground target in the target's sector becomes the bomber's.
  GroundObjectRecord bunker{BUNKER, 0, 0, 0, 0, SIDE_ENEMY << 1};
  // A reference to the player's own record, not a copy: the bomber is expected to point at this
  // very address, so later changes made here reach it at once.
  TargetRecord& designated = silicon_gunner.current_target;
  designated = TargetRecord{};
  designated.kind = TARGET_GROUND_OBJECT;
  designated.object = &bunker;
  // Only 3000 from the target waypoint on x and level with it on y, which keeps the designation in
  // the waypoint's sector.
  designated.position = {HERE + 3000, HERE + SECTOR / 4, 0};
  silicon_gunner.vrel_laser_designator_status = 1;
  air_drone_aquire_target(d);
  EXPECT_EQ(d->target, &designated);

  // The player's record emptied under the bomber: let go, nothing asked of
  // it, the lock check likewise.
  designated.kind = TARGET_NONE;
  air_drone_aquire_target(d);
  EXPECT_EQ(d->target, nullptr);
  // The acquisition has just cleared the target, so it is put back by hand to give the lock check
  // the same emptied record.
  d->target = &designated;
  check_air_drone_target_lock(d);
  EXPECT_EQ(d->target, nullptr);

  // Dropping the player's record behind it leaves the record as it is.
  designated.kind = TARGET_FIXED_POINT;
  designated.position = {HERE, HERE - SECTOR / 2, 0};
  d->target = &designated;
  get_transformation_matrix(0x20000000, 0, 0, d->viewpoint.matrix);
  // South-west by 10000 on both axes of a drone now turned north-east, which makes the point count
  // as behind.
  designated.position = {HERE - 10000, HERE - 10000, 0};
  const int32_t lent = get_number_active_targets();
  air_drone_aquire_target(d);
  EXPECT_EQ(d->target, nullptr);
  // A fixed point is also the kind of a lent aim point, so releasing by kind alone would empty the
  // player's record. Its kind, position and the unchanged count show that it was only forgotten.
  EXPECT_EQ(designated.kind, TARGET_FIXED_POINT);
  EXPECT_EQ(designated.position.x, HERE - 10000);
  EXPECT_EQ(get_number_active_targets(), lent);
}

// One fighter and one jet go through the reasons to break off in turn. The clock, the damage and
// the jet's position carry over from step to step, so the order of the blocks matters.
TEST_F(Acquisition, AnAttackBreaksOffTooCloseHurtOrOffItsPathAndResumesInItsTime) {
  const Slots fighter{WEAPON_CANNON, 0, WEAPON_SIDEWINDER_AAM, 0, 0}, loads{500, 0, 4, 0, 0};
  Drone* d = drone_at(task_of(SIDE_ALLIED, TASK_COUNTER_AIR_OPERATIONS), SHOOTER, DRONE_CLASS_FIXED_WING,
                      {HERE, HERE, 100000}, 0, &fighter, &loads);
  route_north(d);
  d->speed = 40000;
  const int32_t in_range = mid_window(WEAPON_SIDEWINDER_AAM);
  Drone* jet = drone_at(task_of(SIDE_ENEMY, TASK_GROUND_VEHICLE), UNARMED, DRONE_CLASS_FIXED_WING,
                        {HERE, HERE + in_range, 100000});
  // Puts the drone back into a running attack with hold ticks left; 0 means its time is already
  // up. Damage and positions are left alone, so a step that depends on them must set them itself.
  const auto attack = [&](int32_t hold) {
    d->target = &jet->own_target;
    d->flags = (d->flags | DRONE_ATTACKING) & ~DRONE_RETREAT;
    d->target_time = game_clock_time + hold;
  };
  attack(5000);
  check_air_drone_target_lock(d);
  EXPECT_EQ(d->target, &jet->own_target);
  EXPECT_EQ(d->flags & (DRONE_ATTACKING | DRONE_RETREAT), DRONE_ATTACKING);

  // Too close: it turns away for a moment, then comes round again.
  set_mobile_object(&jet->instance, HERE, HERE + 50000, 100000);
  check_air_drone_target_lock(d);
  EXPECT_TRUE(d->flags & DRONE_RETREAT);
  EXPECT_GE(d->target_time, game_clock_time + 100);
  EXPECT_LT(d->target_time, game_clock_time + 500);
  // The clock is set to exactly target_time: the retreat ends when that moment is reached, not one
  // tick later. The target is kept meanwhile, and the new attack gets 2000 ticks.
  game_clock_time = d->target_time;
  check_air_drone_target_lock(d);
  EXPECT_FALSE(d->flags & DRONE_RETREAT);
  EXPECT_EQ(d->target_time, game_clock_time + 2000);

  // Hurt by more than 10 since it last broke off.
  set_mobile_object(&jet->instance, HERE, HERE + in_range, 100000);
  attack(5000);
  // 21 - 10 = 11, just over the limit of 10. The check then stores 21 as the new base, so the next
  // break-off for damage needs more than 31; without that the same damage would end every later
  // attack.
  d->damage = 21, d->damage_at_break_off = 10;
  check_air_drone_target_lock(d);
  EXPECT_EQ(d->target, nullptr);
  EXPECT_TRUE(d->flags & DRONE_RETREAT);
  EXPECT_EQ(d->target_time, game_clock_time + 600);
  EXPECT_EQ(d->damage_at_break_off, 21);

  // Far off its route the target is let go.
  set_mobile_object(&jet->instance, HERE + d->detection_range + 100000, HERE + in_range, 100000);
  attack(5000);
  // The jet is still in weapon range to the north but lies beyond detection_range to the east of a
  // route that runs north, so the distance from the path is what ends this attack.
  check_air_drone_target_lock(d);
  EXPECT_EQ(d->target, nullptr);
  EXPECT_EQ(d->target_time, game_clock_time + 3000);

  // Its time up near the target: let go; far from it: it breaks off.
  set_mobile_object(&jet->instance, HERE, HERE + in_range, 100000);
  attack(0);
  check_air_drone_target_lock(d);
  EXPECT_EQ(d->target, nullptr);
  set_mobile_object(&jet->instance, HERE, HERE + 9 * SECTOR, 100000);
  // Nine sectors off, the expired time has the other outcome: the target stays and DRONE_RETREAT
  // replaces DRONE_ATTACKING, so the attack can resume on the same jet.
  attack(0);
  check_air_drone_target_lock(d);
  EXPECT_EQ(d->target, &jet->own_target);
  EXPECT_EQ(d->flags & (DRONE_ATTACKING | DRONE_RETREAT), DRONE_RETREAT);
  // Once its time comes the attack begins again.
  game_clock_time = d->target_time;
  check_air_drone_target_lock(d);
  EXPECT_EQ(d->flags & (DRONE_ATTACKING | DRONE_RETREAT), DRONE_ATTACKING);
  // An attack resumed this way is given 3000 ticks, against 2000 after turning away from a target
  // that was too close.
  EXPECT_EQ(d->target_time, game_clock_time + 3000);
}

TEST_F(Acquisition, GroundForcesTakeAircraftInReachAndArtilleryItsAimPoints) {
  const Slots aaa{0, 0, WEAPON_ZSU23_AAA, 0, 0}, aaa_loads{0, 0, 500, 0, 0};
  Drone* gun = drone_at(task_of(SIDE_ENEMY, TASK_GROUND_VEHICLE), SHOOTER, DRONE_CLASS_WHEELED, {HERE, HERE, 0}, 0,
                        &aaa, &aaa_loads);
  // Its task is a ground vehicle's, yet the gun takes it: the search for aircraft goes by the
  // drone's class and height, not by its task.
  Drone* helicopter = drone_at(task_of(SIDE_ALLIED, TASK_GROUND_VEHICLE), UNARMED, DRONE_CLASS_HELICOPTER,
                               {HERE, HERE + mid_window(WEAPON_ZSU23_AAA), 50000});
  drone_aquire_air_target(gun);
  EXPECT_EQ(gun->target, &helicopter->own_target);
  EXPECT_GE(get_drone_next_fire_time(gun), game_clock_time);
  // Kept while in reach, given up once it flies off.
  drone_aquire_air_target(gun);
  EXPECT_EQ(gun->target, &helicopter->own_target);
  set_mobile_object(&helicopter->instance, HERE + 3 * SECTOR, HERE, 50000);
  drone_aquire_air_target(gun);
  EXPECT_EQ(gun->target, nullptr);

  // Fixed-point artillery aims at its waypoint from its start time.
  const Slots howitzer{0, WEAPON_D30_SHELL, 0, 0, 0}, shells{0, 40, 0, 0, 0};
  Drone* battery = drone_at(task_of(SIDE_ENEMY, TASK_ARTILLERY_FIXED_POINT), SHOOTER, DRONE_CLASS_ARTILLERY,
                            {HERE, HERE - 100000, 0}, 0, &howitzer, &shells);
  battery->start_time = 5000;
  // Index 1 makes the second waypoint the current one. Its height of 2560 is carried into the aim
  // point, unlike the strategic bomber's, which is put on the ground.
  route(battery, {{HERE, HERE - 200000, 0}, {HERE + 30000, HERE + SECTOR, 2560}}, 1);
  const int32_t lent = get_number_active_targets();
  artillery_drone_aquire_target(battery);
  ASSERT_NE(battery->target, nullptr);
  TargetRecord* aim = battery->target;
  EXPECT_EQ(aim->kind, TARGET_FIXED_POINT);
  EXPECT_EQ(get_target_pos(aim).x, HERE + 30000);
  EXPECT_EQ(get_target_pos(aim).z, 2560);
  EXPECT_EQ(get_drone_next_fire_time(battery), 5000);
  // A second call must keep the aim point it has. Borrowing another would raise the count to lent
  // + 2 and lose hold of the first.
  artillery_drone_aquire_target(battery);
  EXPECT_EQ(battery->target, aim);
  EXPECT_EQ(get_number_active_targets(), lent + 1);
  drone_release_target(battery);
  EXPECT_EQ(get_number_active_targets(), lent);

  // Line-of-sight artillery takes a ground drone at its waypoint; recon
  // artillery nothing.
  Drone* tank = drone_at(task_of(SIDE_ALLIED, TASK_GROUND_VEHICLE), UNARMED, DRONE_CLASS_TRACKED,
                         {HERE + 50000, HERE + SECTOR + 50000, 0});
  // The battery is reused with its task retyped, so the waypoint stays the same; the tank stands
  // 20000 from it on x and 50000 on y.
  battery->task->type = TASK_ARTILLERY_LINE_OF_SIGHT;
  artillery_drone_aquire_target(battery);
  EXPECT_EQ(battery->target, &tank->own_target);
  drone_release_target(battery);
  battery->task->type = TASK_ARTILLERY_RECON;
  artillery_drone_aquire_target(battery);
  EXPECT_EQ(battery->target, nullptr);
  battery->task->type = TASK_GROUND_VEHICLE;
  // The call ends the process, so the death test runs it in a child: the battery here is
  // unaffected and the test can go on to its teardown.
  EXPECT_EXIT(artillery_drone_aquire_target(battery), ::testing::ExitedWithCode(255),
              "Drone with task type 9, caught masquerading as artillery");
}

// The first half releases a target that belongs to a site; the second draws from a task of four
// drones, two of them killed.
TEST_F(Acquisition, ReleasingGivesBackOnlyAimPointsAndTheDrawnDroneIsAlive) {
  GameplayObject* site = add_site(GAMEPLAY_AAA, GAMEPLAY_SIDE_ENEMY, {HERE, HERE, 0});
  Task* task = task_of(SIDE_ALLIED, TASK_TANK_FORMATION);
  Drone* lead = drone_at(task, UNARMED, DRONE_CLASS_TRACKED, {HERE, HERE, 0});
  // A site's record is the site's own: forgetting it leaves it whole.
  lead->target = site->own_target;
  // All four flags are set along with a non-zero time so that the release has each of them to
  // clear.
  lead->flags |= DRONE_ATTACKING | DRONE_ENGAGED | DRONE_CAP_PATROL_LEG | DRONE_RETREAT;
  lead->target_time = 77;
  drone_release_target(lead);
  EXPECT_EQ(lead->target, nullptr);
  EXPECT_EQ(lead->target_time, 0);
  EXPECT_EQ(lead->flags & (DRONE_ATTACKING | DRONE_ENGAGED | DRONE_CAP_PATROL_LEG | DRONE_RETREAT), 0u);
  EXPECT_EQ(site->own_target->kind, TARGET_GROUND_OBJECT);

  std::vector<Drone*> all{lead};
  for (int i = 0; i < 3; ++i) all.push_back(create_simple_drone(lead, UNARMED));
  task->live_count = 4;
  all[0]->killed = all[2]->killed = 1;
  // The count is kept by hand here and has to agree with the killed marks: drones 0 and 2 are
  // dead, which leaves two of four.
  task->live_count = 2;
  std::vector<int32_t> drawn(all.size(), 0);
  for (int32_t seed = 1; seed <= 40; ++seed) {
    set_warmodel_random_seed(seed * 31);
    Drone* d = get_random_drone_in_task(task);
    ASSERT_NE(d, nullptr);
    for (std::size_t i = 0; i < all.size(); ++i) drawn[i] += all[i] == d;
  }
  // The lead is among the dead, so the draw must be able to skip the head of the chain as well as
  // a member in the middle.
  EXPECT_EQ(drawn[0] + drawn[2], 0);
  EXPECT_GT(drawn[1], 0);
  EXPECT_GT(drawn[3], 0);
  // Drones 1 and 3 are still unmarked, so the null answer comes from the count alone: a task with
  // live_count 0 yields no drone.
  task->live_count = 0;
  EXPECT_EQ(get_random_drone_in_task(task), nullptr);
}

}  // namespace
}  // namespace vrel
