// A deathmatch of machines over the in-process hub fought with the players'
// own weapons: a missile that downs another player's helicopter, bombs that
// destroy a bunker, and what each other machine makes of them (the kill and
// the score, the bunker's wreck, the round and the flare fired again by its
// copy of the shooter's helicopter).
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "library/maths/vectors.h"
#include "source/avionics/helmet_sight.h"
#include "source/avionics/views.h"
#include "source/drone/player_drone.h"
#include "source/menus/game_flow.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/sights.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/tests/rounds_fixture.h"
#include "source/zknet/tests/net_machines.h"

namespace vrel::test {
namespace {

constexpr int32_t FOOT = 256;
constexpr int32_t HZ = 400 * FOOT;
constexpr int32_t PLAYERS = 3;

class NetFight : public Rounds {
 protected:
  // What one machine holds of the shared world for itself: its own
  // helicopter, its die flag, and what it saw of each helicopter and of the
  // bunker. Swapped in with the machine.
  struct World {
    Drone* own = nullptr;
    int32_t die = DIE_FLYING;
    GroundObjectRecord bunker{};  // its wreck once destroyed
    int32_t killed[PLAYERS] = {};
    decltype(Object3dInstance::flags) instance_flags[PLAYERS] = {};
  };

  void SetUp() override {
    Rounds::SetUp();
    set_clock(10000);
    game_flow = GAME_FLOW_NETWORK_DEATHMATCH;
    product_number = VREL_PRODUCT_NUMBER;
    control_mode = CONTROL_BOTH;
    infinite_weapons = 0;
    model_pitch = model_roll = 0;
    silicon_gunner = SiliconGunnerFlight{};
    set_step(0.05);
    game_clock_time = 1000;
    // One hit of a game between players (12 to 35) destroys either.
    for (int32_t object : {VREL_HELICOPTER_OBJECT, BUNKER}) {
      saved_strength_.emplace_back(object, object_3d_headers[object]->strength);
      object_3d_headers[object]->strength = 10;
    }
  }
  void TearDown() override {
    machines_.reset();  // its last exchange still reads this world
    hub_.reset();
    for (auto [object, strength] : saved_strength_) object_3d_headers[object]->strength = strength;
    model_vp = nullptr;
    Rounds::TearDown();
  }

  // Three machines in a deathmatch; each player's helicopter a drone of its
  // own task numbered by the player's connection, bound in every machine's
  // list; machine 0 flies north at the second, the third far off.
  Machines& start(uint32_t seed) {
    hub_ = std::make_unique<DatagramHub>(seed);
    machines_ = std::make_unique<Machines>(*hub_);
    Machines& m = *machines_;
    for (int32_t k = 0; k < PLAYERS; ++k) m.add(host(k), numbered_name('W', k));
    number_ = start_deathmatch(m);
    const Vector3 at[PLAYERS] = {{MID, MID, HZ}, {MID + 200 * FOOT, MID + 4000 * FOOT, HZ}, {MID - 8000 * FOOT, MID, HZ}};
    for (int32_t k = 0; k < PLAYERS; ++k) {
      Drone* d = make_drone(SIDE_ENEMY, VREL_HELICOPTER_OBJECT, at[k]);
      d->number = number_[static_cast<size_t>(k)];
      d->connection_number = d->number;
      heli_[k] = d;
    }
    bunker_ = place_ground_object(BUNKER, bunker_at_, SIDE_ENEMY);
    worlds_.assign(PLAYERS, World{});
    for (int32_t k = 0; k < PLAYERS; ++k) {
      worlds_[static_cast<size_t>(k)].own = heli_[k];
      worlds_[static_cast<size_t>(k)].bunker = *bunker_;
    }
    m.set_world_exchange([this](int32_t k) { exchange_world(worlds_[static_cast<size_t>(k)]); });
    m.each([&](int32_t) {
      for (Drone* d : heli_) {
        PlayerListEntry& e = multi_player_list[d->number];
        e.drone = d;
        e.drone_number = static_cast<int16_t>(d->number);
        e.task_number = static_cast<int16_t>(d->task->number);
      }
    });
    // The positions go round once before anything is fired.
    for (int32_t f = 0; f < 2; ++f) frame(m);
    return m;
  }
  void exchange_world(World& w) {
    std::swap(user_drone, w.own);
    std::swap(die_flag, w.die);
    std::swap(*bunker_, w.bunker);
    for (int32_t k = 0; k < PLAYERS; ++k) {
      std::swap(heli_[k]->killed, w.killed[k]);
      std::swap(heli_[k]->instance.flags, w.instance_flags[k]);
    }
  }
  static void frame(Machines& m) {
    fly_client_server_frame(m, [](int32_t) { model_vp = user_drone ? &user_drone->viewpoint : nullptr; });
  }

  // Machine k's player: the weapon on both pylons of the first pair, armed.
  void arm(Machines& m, int32_t k, int32_t weapon) {
    m.select(k);
    initialise_vrel_weapons();
    vrel_weapons.stations[0].type = vrel_weapons.stations[1].type = weapon;
    reinitialise_vrel_weapons();
    current_weapon = weapon;
    currently_armed_pod = ARMED_INNER_PAIR;
    armed = 1;
  }
  // Machine k's player holds the trigger at the target, the rounds flying
  // in its world and the frames going round, until `destroyed` says so in
  // its world: the frames it took, or -1.
  template <class Destroyed>
  int32_t fight(Machines& m, int32_t k, const TargetRecord& target, Destroyed&& destroyed, int32_t frames = 400) {
    m.select(k);
    const int32_t weapon = current_weapon;
    for (int32_t f = 1; f <= frames; ++f) {
      m.select(k);
      silicon_gunner.current_target = target;
      wait_for_space_bar_release = 0;
      if (current_weapon == weapon) fire_weapon(KEY_SPACE);
      game_clock_time += 10;
      update_weapons();
      const bool done = destroyed();
      frame(m);
      if (done) return f;
    }
    return -1;
  }
  // The rounds of a type that this machine's copies of the others'
  // helicopters fire when they next move.
  static std::vector<const WeaponRound*> rounds_fired_by_remote_drones(int32_t type) {
    std::set<const WeaponRound*> before;
    for (const WeaponRound& r : round_pool.rounds_in_flight)
      if (r.type == type) before.insert(&r);
    update_remote_drones();
    std::vector<const WeaponRound*> fired;
    for (const WeaponRound& r : round_pool.rounds_in_flight)
      if (r.type == type && !before.count(&r)) fired.push_back(&r);
    return fired;
  }
  int32_t rounds_of(int32_t type) const {
    int32_t n = 0;
    for (const WeaponRound& r : round_pool.rounds_in_flight) n += r.type == type;
    return n;
  }

  std::unique_ptr<DatagramHub> hub_;
  std::unique_ptr<Machines> machines_;
  std::vector<int32_t> number_;
  Drone* heli_[PLAYERS] = {};
  GroundObjectRecord* bunker_ = nullptr;
  const Vector3 bunker_at_{MID + 30000 * FOOT, MID, 0};
  std::vector<World> worlds_;
  std::vector<std::pair<int32_t, int32_t>> saved_strength_;
};

TEST_F(NetFight, AMissileDownsAPlayerAndBombsABunkerOnEveryMachineAndTheScoresAgree) {
  Machines& m = start(29);
  const int32_t shooter = 0, victim = 1;

  arm(m, shooter, WEAPON_R60_AAM);
  ASSERT_GT(fight(m, shooter, heli_[victim]->own_target, [&] { return heli_[victim]->killed != 0; }), 0);
  // The bombs, from straight above the bunker.
  m.select(shooter);
  set_drone_position(heli_[shooter], bunker_at_.x, bunker_at_.y, HZ);
  arm(m, shooter, WEAPON_FAB250);
  TargetRecord none{};
  ASSERT_GT(fight(m, shooter, none, [&] { return (bunker_->flags & GROUND_OBJECT_DESTROYED) != 0; }, 200), 0);
  for (int32_t f = 0; f < 3; ++f) frame(m);

  m.each([&](int32_t k) {
    SCOPED_TRACE(m.name(k));
    EXPECT_EQ(net_game.counts.dropped_total(), 0);
    for (int32_t j = 0; j < PLAYERS; ++j)
      EXPECT_EQ(multi_player_kill_record[number_[static_cast<size_t>(j)]], j == shooter ? 1 : 0) << j;
    // The victim is shot down on its own machine; the others took its
    // helicopter out of their worlds.
    EXPECT_EQ(die_flag, k == victim ? DIE_SHOT_DOWN : DIE_FLYING);
    if (k != victim) {
      EXPECT_EQ(heli_[victim]->killed, 1);
    }
    EXPECT_TRUE(bunker_->flags & GROUND_OBJECT_DESTROYED);
    EXPECT_EQ(kill_lists.num_gobs_this_frame, 0);  // told and emptied
    if (k == shooter) return;
    EXPECT_EQ(kill_lists.their_gobs_applied, 1);
    const GroundKillRecord& told = kill_lists.their_gobs_this_frame[0];
    EXPECT_EQ(told.x, bunker_at_.x);
    EXPECT_EQ(told.y, bunker_at_.y);
    EXPECT_EQ(told.killer_code, KILL_BY_PLAYER);
  });
  game_loop_active = 0;
}

TEST_F(NetFight, AMachineThatSeesItsOwnHelicopterDownedTellsTheOthersForNoScore) {
  Machines& m = start(37);
  const int32_t shooter = 0, victim = 1;
  m.select(victim);
  // The shooter's round as this machine flies it: its copy of the
  // shooter's helicopter fired it.
  WeaponRound* round = launch_round(construct_unguided_weapon(
      WEAPON_S8, launch_point({MID, MID, HZ}), &heli_[shooter]->own_target, heli_[shooter]));
  ASSERT_NE(round, nullptr);
  kill_3d_instance(&heli_[victim]->instance, round);
  EXPECT_EQ(die_flag, DIE_SHOT_DOWN);
  for (int32_t f = 0; f < 3; ++f) frame(m);
  m.each([&](int32_t k) {
    SCOPED_TRACE(m.name(k));
    EXPECT_EQ(net_game.counts.dropped_total(), 0);
    for (int32_t j = 0; j < PLAYERS; ++j) EXPECT_EQ(multi_player_kill_record[number_[static_cast<size_t>(j)]], 0);
    if (k != victim) {
      EXPECT_EQ(heli_[victim]->killed, 1);
      EXPECT_EQ(die_flag, DIE_FLYING);
    }
  });
  game_loop_active = 0;
}

TEST_F(NetFight, TheShootersMissileAndFlareAreFiredAgainByItsHelicopterOnTheOtherMachines) {
  Machines& m = start(31);
  const int32_t shooter = 0, victim = 1;
  arm(m, shooter, WEAPON_R60_AAM);
  m.select(shooter);
  silicon_gunner.current_target = heli_[victim]->own_target;
  ASSERT_EQ(fire_weapon(KEY_SPACE), 1);
  ASSERT_EQ(rounds_of(WEAPON_R60_AAM), 1);
  ASSERT_NE(get_last_round_fired(), nullptr);
  const uint32_t state = get_last_round_fired()->random_state;
  ASSERT_EQ(release_flare(0), 1);
  ASSERT_EQ(rounds_of(WEAPON_FLARE), 1);
  frame(m);
  // Each other machine's copy of the shooter's helicopter dropped one too.
  EXPECT_EQ(rounds_of(WEAPON_FLARE), PLAYERS);

  for (int32_t k : {1, 2}) {
    SCOPED_TRACE(m.name(k));
    m.select(k);
    EXPECT_EQ(net_game.counts.dropped_total(), 0);
    const std::vector<const WeaponRound*> fired_again = rounds_fired_by_remote_drones(WEAPON_R60_AAM);
    const int32_t in_flight = rounds_of(WEAPON_R60_AAM);
    ASSERT_EQ(fired_again.size(), 1u);
    const WeaponRound* copy = fired_again[0];
    EXPECT_EQ(copy->random_state, state);
    EXPECT_EQ(copy->shooter, &heli_[shooter]->own_target);
    // It flies at the helicopter the shooter aimed at: for the victim, its
    // own.
    EXPECT_EQ(copy->target.object, &heli_[victim]->instance);
    update_remote_drones();  // fired once only
    EXPECT_EQ(rounds_of(WEAPON_R60_AAM), in_flight);
  }
  game_loop_active = 0;
}

// The fight's helicopters built as the game's, with the chin turret.
class NetGunFight : public NetFight {
 protected:
  static void SetUpTestSuite() { install_models(helicopter_models(round_models())); }
};

// The shooter's machine tells where the barrel is; every other machine's
// copy of its helicopter fires the burst from there, the same way.
TEST_F(NetGunFight, ATurretGunBurstFliesTheSameWayOnEveryMachine) {
  constexpr BinaryAngle DEGREE = 0x100000000LL / 360;
  Machines& m = start(41);
  const int32_t shooter = 0;
  m.select(shooter);
  // Turned off north and nose down a little: along no axis.
  set_drone_attitude(heli_[shooter], 30 * DEGREE, 0u - 5 * DEGREE, 0);
  landing_gear_up = 0;
  construct_vrel_drone(heli_[shooter]);
  heli_[shooter]->target = nullptr;  // the shooter's own machine's pointer
  initialise_vrel_weapons();
  reinitialise_vrel_weapons();
  current_weapon = WEAPON_TURRET_GUN;
  currently_armed_pod = ARMED_TURRET_GUN;
  armed = 1;
  // The gunner off: the turret straight along the nose, at nothing.
  silicon_gunner = SiliconGunnerFlight{};
  set_gunners_view_mode_position(0, 0);
  frame(m);  // the new attitude goes round

  m.select(shooter);
  wait_for_space_bar_release = 0;
  ASSERT_EQ(fire_weapon(KEY_SPACE), 1);
  std::vector<WeaponRound> fired;
  for (const WeaponRound& r : round_pool.rounds_in_flight)
    if (r.type == WEAPON_TURRET_GUN) fired.push_back(r);
  ASSERT_EQ(fired.size(), 4u);  // a network game's frame of shots
  frame(m);

  const int32_t step = weapons_data[WEAPON_TURRET_GUN].launch_speed / weapons_data[WEAPON_TURRET_GUN].shot_interval;
  for (int32_t k : {1, 2}) {
    SCOPED_TRACE(m.name(k));
    m.select(k);
    EXPECT_EQ(net_game.counts.dropped_total(), 0);
    const std::vector<const WeaponRound*> again = rounds_fired_by_remote_drones(WEAPON_TURRET_GUN);
    ASSERT_EQ(again.size(), fired.size());
    for (size_t i = 0; i < fired.size(); ++i) {
      SCOPED_TRACE(i);
      const WeaponRound& a = fired[i];
      const WeaponRound& b = *again[i];
      // The attitude travels to 16 bits: a few units over the burst.
      EXPECT_NEAR(b.position.x, a.position.x, 8);
      EXPECT_NEAR(b.position.y, a.position.y, 8);
      EXPECT_NEAR(b.position.z, a.position.z, 8);
      for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(static_cast<double>(b.position.matrix.m[1][c]) / 0x7FFFFFFF,
                    static_cast<double>(a.position.matrix.m[1][c]) / 0x7FFFFFFF, 1e-4)
            << c;
      EXPECT_EQ(b.speed, a.speed);
      EXPECT_EQ(b.flags & ROUND_HOMING, a.flags & ROUND_HOMING);  // fired at nothing: they fall
      EXPECT_EQ(b.shooter, &heli_[shooter]->own_target);
    }
    // The burst steps out from the barrel along the nose.
    EXPECT_NEAR(get_3d_range(again[3]->position.x - again[0]->position.x, again[3]->position.y - again[0]->position.y,
                             again[3]->position.z - again[0]->position.z),
                3 * step, 8);
  }
  game_loop_active = 0;
  forget_turret_gun();
  model_3d = nullptr;
  game_visual_config.viewer_instance = nullptr;
}

}  // namespace
}  // namespace vrel::test
