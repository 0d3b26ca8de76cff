// Blast damage, who may hurt whom, kills and their bookkeeping, the player's
// failures, the calls of a kill and the explosions.
#include <gtest/gtest.h>

#include "source/menus/flight_record.h"
#include "source/weapons/tests/rounds_fixture.h"

namespace vrel {
namespace {

// Sets up drones, ground objects and rounds through the fixture, calls the damage functions
// directly and reads the outcome from the drones, the object flags and global state such as
// damage_state, die_flag and flight_record. The row and header helpers return references into the
// live weapon and object tables, so a changed value holds for the lookups that follow in the test.
// The shooter's record given to round_of decides whose round it is, and with that whose side is
// spared and who is credited with a kill.
class Damage : public Rounds {
 protected:
  void TearDown() override {
    Rounds::TearDown();
    // Tests overwrite rows of the shared weapon table through row, so it is set up afresh here to
    // keep one test's figures out of the next.
    initialise_weapon_data();
  }
  static WeaponData& row(int32_t type) { return weapons_data[type]; }
  static Object3dHeader& header(int32_t object) { return *object_3d_headers[object]; }
  static WeaponRound* round_of(int32_t type, TargetRecord* shooter, const Vector3& at = {MID, MID, 1000}) {
    WeaponRound* r = construct_unguided_weapon(type, launch_point(at), shooter, nullptr);
    return launch_round(r);
  }
};

TEST_F(Damage, BlastDamageFallsWithDistanceArmourAndHardness) {
  // A weapon of damage 80 and blast radius 1000, effectiveness 3 hard and 5 soft.
  WeaponData& w = row(WEAPON_HYDRA_M255);
  w.damage = 80;
  w.blast_radius = 1000;
  w.hard_effectiveness = 3;
  w.soft_effectiveness = 5;
  w.category = WEAPON_CATEGORY_ANTI_ARMOUR;
  WeaponRound* r = round_of(WEAPON_HYDRA_M255, nullptr);
  struct Case {
    bool hard;
    int32_t armour, distance, damage;
  };
  // Damage halves beyond half the blast radius, quarters beyond the full radius and ends beyond
  // twice it. Each point of armour above the effectiveness halves it again, and the two nearer
  // distance steps also cost a point of effectiveness each. Hard, armour 3, distance 1001: 80
  // falls to 20, effectiveness 3 falls to 1, and two points of excess armour leave 5.
  const Case cases[] = {
      {false, 0, 0, 80},      {false, 0, 501, 40},  {false, 0, 1001, 20},  {false, 0, 2001, 0},
      {true, 0, 0, 80},       {true, 3, 0, 80},     {true, 4, 0, 40},      {true, 6, 0, 10},
      {true, 3, 501, 20},     {true, 3, 1001, 5},   {true, 40, 0, 0},      {false, 5, 2000, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hard << " " << c.armour << " " << c.distance);
    header(TANK).armour = c.armour;
    // Changes the hard-target bit alone and keeps the object's other flags.
    header(TANK).game_flags = c.hard ? header(TANK).game_flags | OBJECT_HARD_TARGET
                                     : header(TANK).game_flags & ~OBJECT_HARD_TARGET;
    EXPECT_EQ(calculate_damage(TANK, r, c.distance), c.damage);
  }

  // An enemy shooter's damage is scaled by the forces' modifier.
  header(TANK).armour = 0;
  header(TANK).game_flags &= ~OBJECT_HARD_TARGET;
  Drone* enemy = make_drone(SIDE_ENEMY, TANK, {MID, MID, 0});
  WeaponRound* theirs = round_of(WEAPON_HYDRA_M255, &enemy->own_target);
  // With no armour and a soft target the full 80 would land, so the difference seen here is the
  // modifier alone, taken as a percentage.
  EXPECT_EQ(calculate_damage(TANK, theirs, 0), 80 * get_forces_damage_modifier() / 100);

  // Players against each other: a gun does 0 or 1, anything else 12 to 35.
  game_mode = GAME_MODE_COMBAT;
  WeaponRound* gun = round_of(WEAPON_CHAIN_GUN, nullptr);
  for (int i = 0; i < 100; ++i) {
    EXPECT_LE(calculate_damage(TANK, gun, 0), 1);
    const int32_t d = calculate_damage(TANK, r, 0);
    EXPECT_GE(d, 12);
    EXPECT_LE(d, 35);
  }
}

TEST_F(Damage, ComputerShootersSpareTheirOwnSideButThePlayersRoundsDoNot) {
  header(TANK).strength = 200;
  Drone* friend_tank = make_drone(SIDE_ALLIED, TANK, {MID, MID, 0});
  Drone* computer = make_drone(SIDE_ALLIED, TANK, {MID + 100000, MID, 0});
  Drone* player = make_drone(SIDE_ALLIED, VREL_HELICOPTER_OBJECT, {MID + 200000, MID, 50000});
  // Both shooters are on the target's side; the connection number set here and the object they fly
  // or drive are what set them apart.
  player->connection_number = 0;
  const Vector3 at{MID, MID, 0};
  EXPECT_EQ(damage_mobile_object(&friend_tank->instance, round_of(WEAPON_HYDRA_M255, &computer->own_target), at), 0);
  EXPECT_EQ(friend_tank->damage, 0);
  EXPECT_GT(damage_mobile_object(&friend_tank->instance, round_of(WEAPON_HYDRA_M255, &player->own_target), at), 0);
  EXPECT_GT(friend_tank->damage, 0);

  // Ground objects of the computer shooter's side are spared the same way.
  GroundObjectRecord* bunker = place_ground_object(BUNKER, {MID + 300000, MID, 0}, SIDE_ALLIED);
  header(BUNKER).strength = 200;
  const Vector3 b{MID + 300000, MID, 0};
  EXPECT_EQ(damage_ground_object(bunker, b, round_of(WEAPON_HYDRA_M255, &computer->own_target), b), 0);
  EXPECT_GT(damage_ground_object(bunker, b, round_of(WEAPON_HYDRA_M255, &player->own_target), b), 0);
  // A ground object's accumulated damage is packed into its flags, in the eight bits from bit 3
  // up, just above the two bits of its side.
  EXPECT_GT((bunker->flags >> 3) & 0xFF, 0);
}

TEST_F(Damage, DamageAddsUpToTheStrengthThenKillsOnceAndScoresByShooter) {
  header(TANK).strength = 100;
  header(TANK).explosion_size = 3000;
  header(TANK).armour = 0;
  row(WEAPON_HYDRA_M255).damage = 60;
  // Effectiveness 5 against both hard and soft, with armour 0, lets the whole 60 through whatever
  // the tank's hard bit says. The first hit leaves 60 of 100 and the second passes 100 and kills.
  row(WEAPON_HYDRA_M255).soft_effectiveness = row(WEAPON_HYDRA_M255).hard_effectiveness = 5;
  Drone* user = make_drone(SIDE_ALLIED, VREL_HELICOPTER_OBJECT, {MID + 300000, MID, 50000});
  user->connection_number = 0;
  user_drone = user;
  Drone* tank = make_drone(SIDE_ENEMY, TANK, {MID, MID, 0});
  const Vector3 at{MID, MID, 0};
  WeaponRound* r = round_of(WEAPON_HYDRA_M255, &user->own_target);
  damage_mobile_object(&tank->instance, r, at);
  EXPECT_EQ(tank->damage, 60);
  EXPECT_EQ(tank->killed, 0);
  damage_mobile_object(&tank->instance, r, at);
  EXPECT_EQ(tank->killed, 1);
  EXPECT_TRUE(tank->instance.flags & INSTANCE_DESTROYED);
  EXPECT_EQ(damage_state.drone_kills[KILL_BY_PLAYER], 1);
  EXPECT_EQ(damage_state.max_damage, 50);  // half the strength, for the rest of this hit
  EXPECT_EQ(damage_state.max_damage_radius, 3000);
  // A dead drone must refuse further hits, or one kill would be scored again by each later round.
  EXPECT_EQ(damage_mobile_object(&tank->instance, r, at), 0);  // once dead, no more
  EXPECT_EQ(damage_state.drone_kills[KILL_BY_PLAYER], 1);

  // A ground site's kill counts by its side, and the object becomes its wreck.
  GroundObjectRecord* site = place_ground_object(BUNKER, {MID, MID + 300000, 0}, SIDE_ENEMY);
  // The shooter here is a ground object, so a record is designated for it from the pool. It has to
  // be released below, as the pool outlives the test.
  TargetRecord* by_site = designate_ground_target(site, {MID, MID + 300000, 0});
  Drone* other = make_drone(SIDE_ALLIED, TANK, {MID, MID + 200000, 0});
  kill_3d_instance(&other->instance, round_of(WEAPON_HYDRA_M255, by_site));
  EXPECT_EQ(damage_state.drone_kills[KILL_BY_ENEMY], 1);
  release_target_sanely(by_site);

  // Strength 255 is never damaged, however hard it is hit.
  header(BUNKER).strength = 255;
  row(WEAPON_HYDRA_M255).damage = 255;
  // The round is the player's and the site is an enemy's, so the rule that spares one's own side
  // cannot be what gives 0; the strength of 255 is.
  EXPECT_EQ(damage_ground_object(site, {MID, MID + 300000, 0}, r, {MID, MID + 300000, 0}), 0);
  EXPECT_FALSE(site->flags & GROUND_OBJECT_DESTROYED);
  // EXPECT_EXIT runs the call in a child process, so the fatal stop does not end the test run. The
  // 255 here is the exit code, not the strength.
  EXPECT_EXIT(calculate_max_damage(BUNKER), ::testing::ExitedWithCode(255), "Just destroyed an undestroyable object!!");
}

TEST_F(Damage, ThePlayerShotDownIsMarkedUnlessInvulnerable) {
  header(VREL_HELICOPTER_OBJECT).strength = 100;
  Drone* user = make_drone(SIDE_ALLIED, VREL_HELICOPTER_OBJECT, {MID, MID, 50000});
  user->connection_number = 0;
  user_drone = user;
  Drone* enemy = make_drone(SIDE_ENEMY, TANK, {MID, MID + 100000, 0});
  WeaponRound* r = round_of(WEAPON_SA6_SAM, &enemy->own_target);
  invulnerable = 1;
  kill_3d_instance(&user->instance, r);
  EXPECT_EQ(die_flag, DIE_FLYING);
  invulnerable = 0;
  // Some damage is put in beforehand so that its return to 0 after the shooting down can be seen.
  user->damage = 40;
  kill_3d_instance(&user->instance, r);
  EXPECT_EQ(die_flag, DIE_SHOT_DOWN);
  // The object remembered is the shooter's, a tank, not the missile that struck.
  EXPECT_EQ(collision_object, TANK);
  EXPECT_EQ(user->damage, 0);
}

TEST_F(Damage, FriendlyFireCallsComeFromTheSecondAlliedKillAndGoRoundAfterTheFourth) {
  Drone* user = make_drone(SIDE_ALLIED, VREL_HELICOPTER_OBJECT, {MID, MID, 50000});
  user_drone = user;
  forces_type = 3;
  WeaponRound* r = round_of(WEAPON_HYDRA_M255, &user->own_target);
  // Indexed by kill from 0: the first allied kill is silent, the next four go through the list in
  // order, and the sixth starts it again.
  const char* calls[] = {nullptr, "HIT ALLIED TGT", "CEASE FIRE", "HOLD YOUR FIRE", "FRIENDLY FIRE", "HIT ALLIED TGT",
                         "CEASE FIRE"};
  for (int kill = 0; kill < 7; ++kill) {
    SCOPED_TRACE(kill);
    // The panel is emptied before each kill so that the counts below see that kill's call alone;
    // the tally of friendly kills has to survive this.
    initialise_comms_panel();
    auxillary_effects(r, SIDE_ALLIED, TANK, nullptr);
    // Each kill adds 1000 * 9 / 15 + 1 = 601 points, so the score after the seventh is 4207.
    EXPECT_EQ(quick_start_score, (kill + 1) * ((1000 * 9) / 15 + 1));
    int32_t shown = 0;
    for (const char* call : {"HIT ALLIED TGT", "CEASE FIRE", "HOLD YOUR FIRE", "FRIENDLY FIRE"}) shown += count_comms(call);
    if (calls[kill]) {
      EXPECT_EQ(count_comms(calls[kill]), 1);
    } else {
      EXPECT_EQ(shown, 0);
    }
  }
  // Objects without the announce bit call nothing and score nothing.
  header(BUNKER).game_flags &= ~OBJECT_ON_MAP;
  const int32_t score = quick_start_score;
  auxillary_effects(r, SIDE_ALLIED, BUNKER, nullptr);
  EXPECT_EQ(quick_start_score, score);
}

TEST_F(Damage, APlayersDamageBreaksEquipmentFromItsOwnStream) {
  header(VREL_HELICOPTER_OBJECT).strength = 100;
  Drone* user = make_drone(SIDE_ALLIED, VREL_HELICOPTER_OBJECT, {MID, MID, 50000});
  user_drone = user;
  invulnerable = 1;
  do_damage_to_user(90);
  EXPECT_EQ(vrel_faults, 0u);
  EXPECT_EQ(damage_state.user_applied_damage, 0);
  invulnerable = 0;

  // Severity 50 and more: fires, hydraulics or heavy damage; any breakdown is
  // told once on the comms panel.
  uint32_t broken = 0;
  // The faults of 39 seeds are gathered in broken, which must end up as exactly the four expected.
  // A change to the random stream can therefore fail the test by leaving one of them out.
  for (uint32_t seed = 1; seed < 40; ++seed) {
    vrel_faults = 0;
    weapons.user_damage_seed = seed;
    initialise_comms_panel();
    damage_user_item(0.5, 60);
    broken |= vrel_faults;
    if (vrel_faults & FAULT_LEFT_ENGINE_FIRE) {
      EXPECT_EQ(count_comms("Fire-L. Engine"), 1);
    }
    if (vrel_faults & FAULT_HYDRAULICS) {
      EXPECT_EQ(count_comms("Hydraulic Fail"), 1);
    }
    EXPECT_EQ(vrel_faults & (FAULT_IR_JAMMER | FAULT_NAVIGATION | FAULT_LASER), 0u);
  }
  EXPECT_EQ(broken, FAULT_HEAVY_DAMAGE | FAULT_LEFT_ENGINE_FIRE | FAULT_RIGHT_ENGINE_FIRE | FAULT_HYDRAULICS);
  // With low fuel shown the heavy-damage lamp never comes on.
  for (uint32_t seed = 1; seed < 40; ++seed) {
    vrel_faults = FAULT_LOW_FUEL;
    weapons.user_damage_seed = seed;
    damage_user_item(0.5, 60);
    EXPECT_FALSE(vrel_faults & FAULT_HEAVY_DAMAGE);
  }
  // Small severities break nothing.
  vrel_faults = 0;
  damage_user_item(-0.9, 20);
  EXPECT_EQ(vrel_faults, 0u);

  // The damage is applied once; the heavy-damage call waits a minute and more.
  vrel_faults = 0;
  // A known clock makes the deadline exact: 1000 plus 60000 milliseconds is 61000.
  game_clock_time = 1000;
  do_damage_to_user(80);
  EXPECT_EQ(damage_state.user_applied_damage, 80);
  EXPECT_EQ(damage_state.chicken_time, 1000 + 60000);
}

TEST_F(Damage, HitsBurstsAndWhatTheyLeaveBehind) {
  // High, so that the targets can take much damage, yet below 255, at which an object cannot be
  // damaged.
  header(SOLDIER).strength = 250;
  header(TANK).strength = 250;
  Drone* soldier = make_drone(SIDE_ENEMY, SOLDIER, {MID, MID, 0});
  const int32_t explosions = explosions_made(), craters = craters_made();
  do_damage_to_mobile_object(&soldier->instance, round_of(WEAPON_CHAIN_GUN, nullptr), {MID, MID, 0});
  EXPECT_EQ(explosions_made(), explosions + 1);  // one at the soldier
  EXPECT_EQ(craters_made(), craters);            // and no crater

  // A KMGU container bursting on the ground hurts nothing itself.
  Drone* tank = make_drone(SIDE_ENEMY, TANK, {MID + 300000, MID, 0});
  WeaponRound* kmgu = construct_simple_weapon(WEAPON_KMGU, launch_point({MID + 300000, MID, 100}), nullptr, 0, nullptr);
  damage_anything_in_range({MID + 300000, MID, 0}, kmgu);
  EXPECT_EQ(tank->damage, 0);
  WeaponRound* bomb = round_of(WEAPON_FAB500, nullptr, {MID + 300000, MID, 100});
  damage_anything_in_range({MID + 300000, MID, 0}, bomb);
  // The sum accepts either outcome, a tank damaged or one killed outright, since the bomb's
  // strength is not set here.
  EXPECT_GT(tank->damage + tank->killed, 0);
  EXPECT_GT(craters_made(), craters);
}

// The debrief learns of every kill from the record, in the order they fell.
TEST_F(Damage, KillsAndThePlayersDeathReachTheFlightRecord) {
  // The flight record is global and the count below must be exactly 4, so entries left from before
  // have to go first.
  clear_debrief_record();
  header(VREL_HELICOPTER_OBJECT).strength = 100;
  Drone* user = make_drone(SIDE_ALLIED, VREL_HELICOPTER_OBJECT, {MID + 300000, MID, 50000});
  user->connection_number = 0;
  user_drone = user;
  Drone* tank = make_drone(SIDE_ENEMY, TANK, {MID, MID, 0});
  kill_3d_instance(&tank->instance, round_of(WEAPON_HYDRA_M255, &user->own_target));
  GroundObjectRecord* site = place_ground_object(BUNKER, {MID, MID + 300000, 0}, SIDE_ENEMY);
  kill_ground_object(site, {MID, MID + 300000, 0}, round_of(WEAPON_HYDRA_M255, &user->own_target));
  GroundObjectRecord* other_site = place_ground_object(BUNKER, {MID + 200000, MID + 300000, 0}, SIDE_ENEMY);
  // A remote kill is entered with the code it was reported with, where local kills carry
  // KILLER_LOCAL.
  kill_remote_ground_object(other_site, {MID + 200000, MID + 300000, 0}, KILL_BY_ALLIED);
  header(VREL_HELICOPTER_OBJECT).armour = 0;
  // With damage 200, no armour and full effectiveness against a strength of 100, a single hit is
  // sure to kill the player.
  row(WEAPON_SA6_SAM).damage = 200;
  row(WEAPON_SA6_SAM).soft_effectiveness = row(WEAPON_SA6_SAM).hard_effectiveness = 5;
  Drone* enemy = make_drone(SIDE_ENEMY, TANK, {MID, MID + 100000, 0});
  damage_mobile_object(&user->instance, round_of(WEAPON_SA6_SAM, &enemy->own_target), {MID + 300000, MID, 50000});
  ASSERT_EQ(die_flag, DIE_SHOT_DOWN);

  struct Expected {
    int32_t type, remote, value;
  };
  // For destroyed objects the value is the object's number, but for the player's own death it is
  // the weapon that did it.
  const Expected expected[] = {{DEBRIEF_MOBILE_OBJECT_DESTROYED, KILLER_LOCAL, TANK},
                               {DEBRIEF_GROUND_OBJECT_DESTROYED, KILLER_LOCAL, BUNKER},
                               {DEBRIEF_GROUND_OBJECT_DESTROYED, KILL_BY_ALLIED, BUNKER},
                               {DEBRIEF_KILLED_BY_DRONE, KILLER_LOCAL, WEAPON_SA6_SAM}};
  // An assertion rather than an expectation, because the loop after it reads four records and must
  // not run when fewer were made.
  ASSERT_EQ(flight_record.total_number_debrief_records, 4);
  for (int i = 0; i < 4; ++i) {
    const DebriefRecord& got = flight_record.first_debrief_group->records[i];
    EXPECT_EQ(got.type, expected[i].type) << i;
    EXPECT_EQ(got.remote, expected[i].remote) << i;
    EXPECT_EQ(got.value, expected[i].value) << i;
  }
  clear_debrief_record();
}

TEST_F(Damage, RemoteKillsOfABadCodeOrObjectAreDroppedAndCounted) {
  Drone* tank = make_drone(SIDE_ENEMY, TANK, {MID, MID, 0});
  Object3dInstance not_a_drone{};
  struct Case {
    Object3dInstance* instance;
    int32_t code;
    int32_t made;
  };
  // Five reports are dropped: codes 0, 4 and -7 are out of range, one instance is zero-filled and
  // has no drone behind it, and one is null. Code 3 then kills the tank. Its repeat returns 0 as
  // well but is not counted as bad, so the totals are 5 bad and 1 made.
  const Case cases[] = {{&tank->instance, 0, 0}, {&tank->instance, 4, 0}, {&tank->instance, -7, 0},
                        {&not_a_drone, 1, 0},   {nullptr, 2, 0},         {&tank->instance, 3, 1},
                        {&tank->instance, 3, 0}};  // once dead, a second report changes nothing
  for (const Case& c : cases) EXPECT_EQ(kill_remote_3d_instance(c.instance, c.code), c.made);
  EXPECT_EQ(damage_state.bad_remote_kills, 5);
  EXPECT_EQ(damage_state.remote_kills, 1);
  EXPECT_EQ(tank->killed, 1);
  GroundObjectRecord* site = place_ground_object(BUNKER, {MID, MID + 300000, 0}, SIDE_ENEMY);
  // A refused code must leave the site standing, or the valid report that follows could not return
  // 1.
  EXPECT_EQ(kill_remote_ground_object(site, {MID, MID + 300000, 0}, 9), 0);
  EXPECT_EQ(kill_remote_ground_object(site, {MID, MID + 300000, 0}, 2), 1);
  EXPECT_TRUE(site->flags & GROUND_OBJECT_DESTROYED);
  EXPECT_EQ(damage_state.bad_remote_kills, 6);
}

TEST_F(Damage, OpenGroundTakesACraterOfTheBurstsSize) {
  struct Case {
    int32_t size, object;
    bool short_life;
  };
  const Case cases[] = {{0, CANNON_CRATER_OBJECT, true},     {19199, SMALL_CRATER_OBJECT, false},
                        {19200, MEDIUM_CRATER_OBJECT, false}, {51199, MEDIUM_CRATER_OBJECT, false},
                        {51200, MEDIUM_CRATER_OBJECT, false}};  // the large crater is the medium one
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    // Starting from empty buffers puts the new crater in slot 0 of its buffer, where it is read
    // below, and makes the count 1.
    initialise_craters();
    create_creative_crater(c.size, {MID, MID, 0}, 0);
    const CraterRecord& made = c.short_life ? short_life_crater_buffer[0] : long_life_crater_buffer[0];
    EXPECT_EQ(made.object_number, c.object);
    EXPECT_EQ(craters_made(), 1);
  }
  initialise_craters();
  create_creative_crater(30000, {-1, MID, 0}, 0);  // off the map: nothing
  EXPECT_EQ(craters_made(), 0);
}

TEST_F(Damage, ExplosionsSoundFainterFartherOff) {
  // Puts the listener at the origin, so the y coordinate passed in is the distance itself.
  vp = {};
  struct Case {
    int32_t distance, size, volume;
  };
  // n = distance / (1.5 size): 63 up to 2, 64 - n / 4 below 256, then 1, kept to 10..63.
  const Case cases[] = {{0, 1000, 63},      {4499, 1000, 63},    {4500, 1000, 63},  {6000, 1000, 63},
                        {60000, 1000, 54},  {300000, 1000, 14},  {383999, 1000, 10}, {10000000, 1000, 10}};
  // With size 1000 the divisor is 1500. 4500 gives n = 3, and 64 - 0 is capped at 63; 60000 gives
  // 40, so 64 - 10 = 54; 383999 gives 255, so 64 - 63 = 1 is raised to 10.
  for (const Case& c : cases) EXPECT_EQ(calculate_explosion_volume({0, c.distance, 0}, c.size), c.volume) << c.distance;
}

}  // namespace
}  // namespace vrel
