// The round pool, construction by class, launch and the per-step driver.
#include <gtest/gtest.h>

#include <set>

#include "source/drone/player_drone.h"
#include "source/weapons/tests/rounds_fixture.h"

namespace vrel {
namespace {

using WeaponRounds = Rounds;

// Both horizontal coordinates are MID and only the height differs from ground level, so tests that
// need no target or terrain share this launch place.
constexpr Vector3 HIGH{MID, MID, 256000};

// Each call hands back the state as it stood before the call, then steps the generator twice.
// Expected values are worked out here with the same multiplier and increment, in uint32_t so that
// they wrap at 32 bits.
TEST_F(WeaponRounds, TheStreamReturnsItsOldStateAndKeepsBitsOfTwoSteps) {
  set_weapon_random_seed(1);
  const uint32_t a = 1u * 1103515245u + 12345u;
  const uint32_t b = a * 1103515245u + 12345u;
  EXPECT_EQ(get_weapon_random(), 1u);
  // With seed 1, a is 0x41C67EA6 and keeps bits 16 to 30 in place, while the same bits of b,
  // 0x167E, move down into the low half. The new state is therefore 0x41C6167E.
  EXPECT_EQ(get_weapon_random_seed(), (a & 0x7FFF0000u) | ((b >> 16) & 0x7FFFu));
  EXPECT_EQ(random_number_seed, b);  // the program-wide state holds the second step

  // On a serial link both machines start the stream at 1.
  serial_link_connected = 1;
  // Initialising reseeds the stream, so the link flag has to be set before this call to have an
  // effect.
  initialise_weapons();
  EXPECT_EQ(get_weapon_random(), 1u);
  serial_link_connected = 0;
  initialise_weapons();
  EXPECT_NE(get_weapon_random_seed(), 1u);
}

TEST_F(WeaponRounds, ThePoolHandsOutEverySlotOnceThenNothing) {
  const Viewpoint at = launch_point(HIGH);
  // A set of addresses exposes a slot handed out twice: the duplicate would leave the size below
  // MAX_ROUNDS.
  std::set<WeaponRound*> seen;
  for (int i = 0; i < MAX_ROUNDS; ++i) {
    WeaponRound* round = construct_simple_weapon(WEAPON_FLARE, at, nullptr, 0, nullptr);
    ASSERT_NE(round, nullptr) << i;
    seen.insert(round);
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(MAX_ROUNDS));
  EXPECT_EQ(construct_simple_weapon(WEAPON_FLARE, at, nullptr, 0, nullptr), nullptr);
  EXPECT_EQ(get_number_active_rounds(), MAX_ROUNDS);  // the refusal counted nothing
  EXPECT_EQ(round_pool.max_active_rounds, MAX_ROUNDS);

  // The search starts after the last slot handed out and wraps round.
  destroy_round(&round_pool.rounds_in_flight[10]);
  destroy_round(&round_pool.rounds_in_flight[3]);
  // Freeing slot 3 a second time must not lower the count again, so the total is MAX_ROUNDS - 2
  // and not - 3.
  destroy_round(&round_pool.rounds_in_flight[3]);  // a free slot is left alone
  EXPECT_EQ(get_number_active_rounds(), MAX_ROUNDS - 2);
  // The slots were freed in the order 10, 3 but come back as 3, 10. Position relative to the
  // search start decides, not the order of release.
  EXPECT_EQ(construct_simple_weapon(WEAPON_FLARE, at, nullptr, 0, nullptr), &round_pool.rounds_in_flight[3]);
  EXPECT_EQ(construct_simple_weapon(WEAPON_FLARE, at, nullptr, 0, nullptr), &round_pool.rounds_in_flight[10]);

  // Rounds made but never launched are not flown, and the step still ends.
  update_rounds();
  EXPECT_EQ(get_number_active_rounds(), MAX_ROUNDS);
  // Emptying the pool also covers rounds that were constructed but never launched.
  initialise_rounds();
  EXPECT_EQ(get_number_active_rounds(), 0);
}

// The launcher moves at 1000 so that its share shows in every expected speed. Flags are compared
// before launch_round, because launching adds ROUND_IN_FLIGHT to them.
TEST_F(WeaponRounds, EachClassIsBuiltAsItFlies) {
  Drone* shooter = make_drone(SIDE_ALLIED, TANK, {MID, MID, 0});
  shooter->speed = 1000;
  Drone* target = make_drone(SIDE_ENEMY, TANK, {MID, MID + 100000, 0});
  const Viewpoint at = launch_point(HIGH, ANGLE_QUARTER);

  struct Case {
    int32_t type;
    uint8_t flags;  // before launch
    int32_t speed;
  };
  const WeaponData& gun = get_weapon_data(WEAPON_CHAIN_GUN);
  const Case cases[] = {
      {WEAPON_CHAIN_GUN, 0, 1000 + gun.launch_speed},
      {WEAPON_AGM_114A, ROUND_MOTOR_BURNING | ROUND_HOMING, 1000 + get_weapon_data(WEAPON_AGM_114A).launch_speed},
      {WEAPON_FLARE, ROUND_MOTOR_BURNING, 1000 + get_weapon_data(WEAPON_FLARE).launch_speed},
      {WEAPON_FAB500, ROUND_MOTOR_BURNING, 1000},  // bombs keep the launcher's speed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    WeaponRound* round = nullptr;
    // The round class in the weapon table picks the constructor, as each takes different
    // arguments. A ballistic type must not be added to the cases: it would fall through to the
    // unguided constructor.
    if (get_weapon_data(c.type).round_class == ROUND_GUIDED) {
      round = construct_guided_weapon(c.type, at, &shooter->own_target, &shooter->own_target,
                                      &target->own_target, shooter);
      // A guided round built with a target starts with this lock word, whereas a simple round
      // keeps whatever word the caller passes, here the arbitrary 77.
      EXPECT_EQ(round->lock_word, LOCK_HAS_TARGET);
      EXPECT_EQ(round->target.object, &target->instance);
      // The shooter's record is passed twice, as launcher and as designator, so the shooter guides
      // its own missile.
      EXPECT_EQ(round->designator, &shooter->own_target);
    } else if (get_weapon_data(c.type).round_class == ROUND_SIMPLE) {
      round = construct_simple_weapon(c.type, at, &shooter->own_target, 77, shooter);
      EXPECT_EQ(round->lock_word, 77);
    } else {
      round = construct_unguided_weapon(c.type, at, &shooter->own_target, shooter);
    }
    ASSERT_NE(round, nullptr);
    EXPECT_EQ(round->flags, c.flags);
    // 256 is the lowest speed a round may start with, so the expected value gets the same floor.
    EXPECT_EQ(round->speed, std::max(256, c.speed));
    EXPECT_EQ(round->instance.owner_kind, INSTANCE_OWNER_WEAPON_ROUND);
    EXPECT_EQ(round->instance.owner, round);
    // The instance points at the position inside the round itself, so the drawn object follows the
    // round without copying. Both pointers hold only while the round stays in its slot.
    EXPECT_EQ(round->instance.world, &round->position);
    EXPECT_EQ(round->heading, ANGLE_QUARTER);
    EXPECT_EQ(round->roll, 0u);
    // MID falls in column 32 of row 32 with 64 cells to a row, which is index 2080.
    EXPECT_EQ(mobile_object_map[32 * 64 + 32] != nullptr, true);
    launch_round(round);
    EXPECT_TRUE(round->flags & ROUND_IN_FLIGHT);
  }

  // Two rounds of the same step from the same point draw their own streams.
  WeaponRound* a = construct_unguided_weapon(WEAPON_CHAIN_GUN, at, &shooter->own_target, shooter);
  WeaponRound* b = construct_unguided_weapon(WEAPON_CHAIN_GUN, at, &shooter->own_target, shooter);
  EXPECT_NE(a->random_state, b->random_state);

  // Off the map nothing is made.
  EXPECT_EQ(construct_unguided_weapon(WEAPON_CHAIN_GUN, launch_point({-1, MID, 0}), nullptr, nullptr), nullptr);
  // The two calls cover both ends of the range: x below zero, then y beyond the far edge.
  EXPECT_EQ(construct_unguided_weapon(WEAPON_CHAIN_GUN, launch_point({MID, 0x10000000, 0}), nullptr, nullptr),
            nullptr);
}

TEST_F(WeaponRounds, ASlowLaunchStartsAt256AndAnEndlessOneJustBelow) {
  const Viewpoint at = launch_point(HIGH);
  Drone* still = make_drone(SIDE_ALLIED, TANK, {MID, MID, 0});
  still->speed = -100000;
  const int32_t launch_speed = get_weapon_data(WEAPON_CHAIN_GUN).launch_speed;
  // The launch speed cancels out and leaves a sum of -1000, which is raised to 256.
  still->speed = -launch_speed - 1000;
  EXPECT_EQ(construct_unguided_weapon(WEAPON_CHAIN_GUN, at, &still->own_target, still)->speed, 256);
  // The sum is exactly the largest int32_t, 2147483647, and the round must start one below it, at
  // 0x7FFFFFFE.
  still->speed = 2147483647 - launch_speed;
  EXPECT_EQ(construct_unguided_weapon(WEAPON_CHAIN_GUN, at, &still->own_target, still)->speed, 0x7FFFFFFE);
}

TEST_F(WeaponRounds, BombsMinesAndTheKmguStartFromTheirLauncher) {
  Drone* bomber = make_drone(SIDE_ALLIED, TANK, {MID, MID, 200000});
  bomber->velocity = {1000, -2000, 0};  // this step's movement
  set_step(0.05);
  const Viewpoint at = launch_point({MID, MID, 200000});
  WeaponRound* bomb = construct_simple_weapon(WEAPON_FAB250, at, &bomber->own_target, 0, bomber);
  // Dividing by delta_time turns movement per step into a rate. The shift by 31 matches its
  // fixed-point scale, and 1000 << 31 is about 2.1e12, hence the 64-bit arithmetic.
  EXPECT_EQ(bomb->velocity.x, static_cast<int32_t>((int64_t{1000} << 31) / delta_time));
  EXPECT_EQ(bomb->velocity.y, static_cast<int32_t>((int64_t{-2000} << 31) / delta_time));

  WeaponRound* cloud = construct_simple_weapon(WEAPON_MINE_CLOUD, at, &bomber->own_target, 0, bomber);
  EXPECT_EQ(cloud->mines_left, 36);
  EXPECT_EQ(cloud->landed, 0);
  // The radius follows from the drop height: 200000 x 0.5988 gives 119760 after truncation.
  EXPECT_EQ(cloud->effect_radius, static_cast<int32_t>(200000 * 0.5988023952095808));

  // The KMGU leaves up to 1000 units below its rack, from the program-wide draw.
  random_number_seed = 99;
  uint32_t s = 99;
  step_private_random_stream(s);  // the round's own stream draw comes first
  const uint32_t drop_step = random_number_seed * 1103515245u + 12345u;
  // Back to 99, so that the constructor repeats the draws just computed by hand.
  random_number_seed = 99;
  WeaponRound* kmgu = construct_simple_weapon(WEAPON_KMGU, at, &bomber->own_target, 0, bomber);
  // The masked draw acts as a fraction of 2^31: 0x40000000 would give a drop of 500, and the
  // largest value, 0x7FFF0000, gives 999.
  const int32_t drop = static_cast<int32_t>((int64_t{drop_step & 0x7FFF0000u} * 1000) >> 31);
  EXPECT_EQ(kmgu->position.z, 200000 - drop);
  EXPECT_LE(drop, 1000);
}

TEST_F(WeaponRounds, BallisticRoundsScatterAndLandOnTime) {
  Drone* gun = make_drone(SIDE_ENEMY, TANK, {MID, MID, 0}, ANGLE_QUARTER);
  game_clock_time = 4000;
  const Vector3 aim{MID + 500000, MID, 0};
  const WeaponData& data = get_weapon_data(WEAPON_ARTILLERY);
  ASSERT_EQ(data.round_class, ROUND_BALLISTIC);
  // The seed is saved before construction so that the constructor's draws can be replayed
  // afterwards.
  const uint32_t seed = get_weapon_random_seed();
  WeaponRound* shell = construct_balistic_weapon(WEAPON_ARTILLERY, aim, &gun->own_target);
  ASSERT_NE(shell, nullptr);

  // The same draws again, by hand.
  set_weapon_random_seed(seed);
  const int64_t spread = data.seeker_or_spread;
  // The remainder runs from 0 to 2 x spread - 1, so the offset runs from -spread to spread - 1.
  // The x draw must come before the y draw, or the two offsets change places.
  const int64_t dx = static_cast<int64_t>(get_weapon_random() % (2 * spread)) - spread;
  const int64_t dy = static_cast<int64_t>(get_weapon_random() % (2 * spread)) - spread;
  EXPECT_EQ(shell->impact_point.x, aim.x + dx);
  EXPECT_EQ(shell->impact_point.y, aim.y + dy);
  EXPECT_EQ(shell->instance.world, nullptr);  // nothing drawn
  // The flight time counts from the clock at construction, not from 0.
  EXPECT_GE(shell->impact_time, 4000 + 500000 * 200 / data.maximum_speed);
  // Distance x 200 / speed gives the flight in clock ticks for the unscattered aim point. The
  // extra 1000 ticks leave room for the scatter and for a longer path.
  EXPECT_LT(shell->impact_time, 4000 + 500000 * 200 / data.maximum_speed + 1000);
  EXPECT_EQ(construct_balistic_weapon(WEAPON_CHAIN_GUN, aim, &gun->own_target), nullptr);  // not ballistic

  // Bombs of computer aircraft scatter twice as far along the heading as across it.
  const int32_t s = get_weapon_data(WEAPON_BOMB).seeker_or_spread;
  // The gun heads a quarter turn from +y, which is along x. The x offsets therefore measure
  // scatter along the heading and the y offsets scatter across it.
  int64_t along = 0, across = 0;
  for (int i = 0; i < 200; ++i) {
    WeaponRound* bomb = construct_balistic_weapon(WEAPON_BOMB, aim, &gun->own_target);
    along = std::max<int64_t>(along, std::abs(int64_t{bomb->impact_point.x} - aim.x));
    across = std::max<int64_t>(across, std::abs(int64_t{bomb->impact_point.y} - aim.y));
    // Giving the slot back each time keeps the 200 bombs from piling up in the pool.
    destroy_round(bomb);
  }
  // The largest of 200 draws must pass three quarters of s, which a spread of only s / 2 could not
  // reach. The bound across allows 2 units for rounding.
  EXPECT_GT(along, s / 2 + s / 4);
  EXPECT_LE(across, s / 2 + 2);

  // From the impact time on it bursts and is gone.
  game_clock_time = shell->impact_time - 1;
  // Only launched rounds are flown, so without this call the shell would never burst. One tick
  // before its impact time it must survive the update.
  launch_round(shell);
  update_rounds();
  EXPECT_EQ(shell->type, WEAPON_ARTILLERY);
  game_clock_time = shell->impact_time;
  update_rounds();
  // Type 0 marks a free slot, so the shell has left the pool.
  EXPECT_EQ(shell->type, 0);
  EXPECT_GT(explosions_made(), 0);
}

TEST_F(WeaponRounds, MotorsCarryAFlameUntilTheyBurnOut) {
  const Viewpoint at = launch_point(HIGH);
  WeaponRound* missile = launch_round(construct_guided_weapon(WEAPON_AGM_114A, at, nullptr, nullptr, nullptr, nullptr));
  ASSERT_NE(missile->instance.sub_instances, nullptr);
  ASSERT_NE(missile->instance.sub_instances[0], nullptr);
  EXPECT_EQ(missile->instance.sub_instances[0]->object_number, 872);
  WeaponRound* rocket = launch_round(construct_unguided_weapon(WEAPON_PG7_ROCKET, at, nullptr, nullptr));
  EXPECT_EQ(rocket->instance.sub_instances[0]->object_number, 872);

  // The longer of the two burn times plus one tick puts both motors past their end. The velocity
  // step is called directly, since it is what puts the motor out.
  game_clock_time = std::max(get_weapon_data(WEAPON_AGM_114A).burn_time, get_weapon_data(WEAPON_PG7_ROCKET).burn_time) + 1;
  set_round_velocity(missile);
  set_round_velocity(rocket);
  EXPECT_FALSE(missile->flags & ROUND_MOTOR_BURNING);
  // The missile's flame slot becomes null, so code walking the sub-instances has to accept empty
  // entries. The rocket keeps its child and only the object number changes.
  EXPECT_EQ(missile->instance.sub_instances[0], nullptr);
  EXPECT_EQ(rocket->instance.sub_instances[0]->object_number, 873);  // the spent glow
}

TEST_F(WeaponRounds, LaunchSoundsFadeWithDistanceButStayAudible) {
  vp = {};
  mat_identity_3x3(vp.matrix);  // looking along +y
  struct Case {
    Vector3 at;
    // A pan of 0x8000 is the centre. In the off-centre cases the one added or taken away only
    // marks the side; the size is checked separately.
    int32_t volume, pan;
  };
  // Volume falls from 63 with distance and stops at 5. The diagonal places are about 14142 away:
  // 63 - 4.35 leaves 58.65, cut to 58.
  const Case cases[] = {
      {{0, 0, 0}, 63, 0x8000},
      {{0, 32500, 0}, 53, 0x8000},  // 63 - 32500 x 0.0003076171875 = 53.0
      {{0, 10000000, 0}, 5, 0x8000},
      {{10000, 10000, 0}, 58, 0x8000 + 1},  // 45 degrees right, limited to 44
      {{-10000, -10000, 0}, 58, 0x8000 - 1},  // behind left: folded to the front
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.at.x);
    EXPECT_EQ(calculate_external_sound_volume(c.at), c.volume);
    const int32_t pan = calculate_external_sound_panning(c.at);
    if (c.at.x == 0) {
      EXPECT_EQ(pan, c.pan);
    } else {
      // 524940460 is 44 degrees as a binary angle, and the division gives 32039, so the pans are
      // 64807 and 729. A full 45 degrees would give 32768 and carry the right-hand pan to 65536,
      // beyond 16 bits.
      EXPECT_EQ(std::abs(pan - 0x8000), 524940460 / 16384);
      EXPECT_EQ(pan > 0x8000, c.pan > 0x8000);
    }
  }
}

TEST_F(WeaponRounds, ChatterWaitsItsTurnAndIsOffWhereItDoesNotBelong) {
  accelerated_time = 1;
  game_clock_time = 5999;
  update_weapons();
  // One tick early the update leaves the due time as it was.
  EXPECT_EQ(weapons.play_next_random_effect_time, 6000);
  game_clock_time = 6000;
  const uint32_t seed = get_weapon_random_seed();
  update_weapons();
  set_weapon_random_seed(seed);
  get_weapon_random();
  // The second draw after the saved seed sets the wait, 0 to 3999 ticks, so the next effect falls
  // due between 6000 and 9999.
  EXPECT_EQ(weapons.play_next_random_effect_time, 6000 + static_cast<int32_t>(get_weapon_random() % 4000));

  // The plus signs turn the lambdas into plain function pointers, giving the braced list a single
  // element type. Each one spoils one condition after the loop has restored all three.
  for (auto off : {+[] { game_flow = GAME_FLOW_TRAINING; }, +[] { game_mode = GAME_MODE_DEATHMATCH; },
                   +[] { accelerated_time = 2; }}) {
    game_flow = GAME_FLOW_SINGLE_MISSIONS;
    game_mode = GAME_MODE_SINGLE;
    accelerated_time = 1;
    off();
    // A due time of 0 has already passed, so only the spoiled condition can hold the effect back.
    weapons.play_next_random_effect_time = 0;
    const uint32_t before = get_weapon_random_seed();
    play_random_radio_effect();
    EXPECT_EQ(get_weapon_random_seed(), before);  // no draw at all
  }
  accelerated_time = 1;
  // Both sampled entries lie 359 above their index.
  EXPECT_EQ(radio_effects[18], 377);
  EXPECT_EQ(radio_effects[79], 438);
}

TEST_F(WeaponRounds, CannonPodFlashesShowOnlyWhileThePodsFire) {
  Object3dInstance flash_1{}, flash_2{};
  flash_1.object_number = flash_2.object_number = 872;
  Object3dInstance* children_1[1] = {&flash_1};
  Object3dInstance* children_2[1] = {&flash_2};
  Object3dInstance pod_1{}, pod_2{};
  pod_1.object_number = pod_2.object_number = 871;
  pod_1.sub_instances = children_1;
  pod_2.sub_instances = children_2;
  pod_1.sub_instance_count = pod_2.sub_instance_count = 1;
  cannon_pod_object = &pod_1;
  cannon_pod_object_2 = &pod_2;
  inner_pod_cannon_flag = 1;
  struct Step {
    int32_t fired;
    int32_t shown;
  };
  // The repeated 1 checks that a shown flash stays shown, and the last step that 872 comes back
  // after hiding, which overwrote the object number with 0.
  const Step steps[] = {{0, 0}, {1, 872}, {1, 872}, {0, 0}, {1, 872}};
  for (const Step& step : steps) {
    weapons.cannon_pod_fired = step.fired;
    update_weapons();
    EXPECT_EQ(flash_1.object_number, step.shown);
    EXPECT_EQ(flash_2.object_number, step.shown);
  }
  // Pods rebuilt on re-arming, their flash already hidden: found again by the pod.
  Object3dInstance rebuilt{};
  children_1[0] = &rebuilt;
  // Clearing the state also drops anything kept from the earlier steps, so the update has to find
  // the flashes through the pods again.
  weapons = {};
  weapons.cannon_pod_fired = 1;
  update_weapons();
  EXPECT_EQ(rebuilt.object_number, 0);  // the pod object's own slot is variable: nothing to show
  // The globals point at locals of this test and must be cleared before those go out of scope.
  cannon_pod_object = cannon_pod_object_2 = nullptr;
  inner_pod_cannon_flag = 0;
}

// No cloud is built here: the leader's own position is what changes between the scans. It is
// 400000 from the point for the first two and 500000 for the last.
TEST_F(WeaponRounds, AMineCloudNearAMineLayPointScoresOnce) {
  Task* task = create_task();
  Drone* leader = create_drone(task);
  set_user_task(task);
  set_drone_position(leader, MID, MID, 0);
  Waypoint* lay = append_waypoint(leader);
  set_waypoint_type(lay, WAYPOINT_MINE_LAY);
  set_waypoint_x(lay, MID + 400000);
  set_waypoint_y(lay, MID);
  // The count is taken from the route as it stands, so the waypoint needs its type before this
  // call.
  init_mine_waypoints();
  EXPECT_EQ(weapons.mine_waypoints, 1);

  scan_for_mine_lay_success();
  scan_for_mine_lay_success();
  EXPECT_EQ(weapons.successful_mine_lays, 1);
  EXPECT_EQ(count_comms("GOOD MINES  "), 1);
  set_drone_position(leader, MID - 100000, MID, 0);
  scan_for_mine_lay_success();
  EXPECT_EQ(count_comms("OFF TARGET  "), 1);
  destroy_all_tasks();
}

TEST_F(WeaponRounds, ASalvoOfEveryWeaponEndsWithEveryRoundAccountedFor) {
  set_step(0.05);
  accelerated_time = 1;
  header_strength(TANK);
  Drone* shooter = make_drone(SIDE_ALLIED, TANK, {MID, MID, 60000});
  shooter->speed = 20000;
  Drone* tank = make_drone(SIDE_ENEMY, TANK, {MID, MID + 300000, 0});
  Drone* jet = make_drone(SIDE_ENEMY, TANK, {MID + 50000, MID + 600000, 200000});
  // The object is still a TANK; the class alone makes it an aircraft for the weapons fired at it.
  jet->drone_class = DRONE_CLASS_FIXED_WING;
  const Viewpoint at = launch_point({MID, MID, 60000});
  int32_t fired = 0;
  // Counting starts at 1 because type 0 stands for a free slot.
  for (int32_t type = 1; type < WEAPON_TYPE_COUNT; ++type) {
    const WeaponData& data = get_weapon_data(type);
    TargetRecord* shooter_record = &shooter->own_target;
    WeaponRound* round = nullptr;
    switch (data.round_class) {
      case ROUND_UNGUIDED: round = construct_unguided_weapon(type, at, shooter_record, shooter); break;
      case ROUND_GUIDED: {
        // Air-to-air and surface-to-air missiles get the jet, and the other guided ones the tank.
        const TargetRecord* target = data.category == WEAPON_CATEGORY_AIR_TO_AIR ||
                                             data.category == WEAPON_CATEGORY_SURFACE_TO_AIR
                                         ? &jet->own_target
                                         : &tank->own_target;
        round = construct_guided_weapon(type, at, shooter_record, shooter_record, target, shooter);
        break;
      }
      // Ballistic rounds take a point instead of a target record, here the tank's own place.
      case ROUND_BALLISTIC: round = construct_balistic_weapon(type, {MID, MID + 300000, 0}, shooter_record); break;
      case ROUND_SIMPLE: round = construct_simple_weapon(type, at, shooter_record, 0, shooter); break;
      default: break;
    }
    ASSERT_NE(launch_round(round), nullptr) << type;
    ++fired;
  }
  EXPECT_EQ(get_number_active_rounds(), fired);

  // A minute and more of flight.
  for (int step = 0; step < 2400 && get_number_active_rounds() > 1; ++step) {
    // The update does not move the clock, so the loop does. Ten ticks match the 0.05 step at 200
    // ticks a second, and 2400 steps make 24000 ticks, or two minutes.
    game_clock_time += 10;
    update_weapons();
  }
  // Only the mine cloud stays: it lies where it landed, waiting for vehicles.
  ASSERT_EQ(get_number_active_rounds(), 1);
  int32_t left = 0;
  for (const WeaponRound& round : round_pool.rounds_in_flight) {
    if (round.type == 0) continue;
    ++left;
    EXPECT_EQ(round.type, WEAPON_MINE_CLOUD);
    EXPECT_EQ(round.landed, 1);
  }
  EXPECT_EQ(left, 1);
  EXPECT_GT(explosions_made(), 0);
  // Damage and kills are added together, so one hit on either target is enough.
  EXPECT_GT(tank->damage + tank->killed + jet->damage + jet->killed, 0);
  // The next mission's load leaves the pool empty and the map without rounds.
  initialise_weapons();
  EXPECT_EQ(get_number_active_rounds(), 0);
  // Each round's instance lies inside the pool, so comparing addresses with the pool's bytes tells
  // whether a map entry belongs to a round.
  const auto* pool_begin = reinterpret_cast<const char*>(&round_pool);
  // Each map cell heads a list linked by next, and a round may sit anywhere in it, so the whole
  // chain is walked.
  for (Object3dInstance* o : mobile_object_map) {
    for (; o; o = o->next) {
      const auto* at = reinterpret_cast<const char*>(o);
      EXPECT_FALSE(at >= pool_begin && at < pool_begin + sizeof round_pool);
    }
  }
}

}  // namespace
}  // namespace vrel
