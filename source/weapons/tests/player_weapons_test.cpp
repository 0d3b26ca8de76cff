// The player's weapon load over flat ground: the stores each payload code
// hangs on the helicopter, the selection cycle, firing every kind, the
// refusals, the pods' missiles leaving the model, flares and chaff.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "library/system/keys.h"
#include "source/avionics/helmet_sight.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/player_drone.h"
#include "source/models/flight_model.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/tests/rounds_fixture.h"

namespace vrel {
namespace {

// Drives the player's weapon code through the calls a flight makes. Payload codes are written to
// the stations and hung on a helicopter, a group is selected with Enter or armed directly, and
// rounds leave through fire_weapon or the decoy releases. Results are read from shared globals:
// vrel_weapons for counts, round_pool for rounds in flight, model_mass for weight and the pod
// pointers for the model. A load has to be in place before anything is armed or fired, and the
// tests move game_clock_time by hand to get past a shot interval. The closing part plays whole
// engagements frame by frame until the target is dead.
constexpr int32_t FOOT = 256;
// Height of the test helicopter: 400 * 256 = 102400 units above the ground.
constexpr int32_t HZ = 400 * FOOT;
constexpr int32_t EMPTY_LOAD[VREL_PYLONS] = {};

using Codes = std::array<int32_t, VREL_PYLONS>;
// Fixture with one allied helicopter in the air. Tests act on globals that outlive them, so a test
// that starts to depend on another global needs that global set in SetUp as well.
class PlayerWeapons : public Rounds {
 protected:
  // Runs once per suite, so the tests of a suite share the installed models. PlayerFight inherits
  // it and its suite installs them again.
  static void SetUpTestSuite() { install_models(helicopter_models(round_models())); }

  // The base set-up comes first so that the values written here stand. CONTROL_BOTH and
  // vrel_landed = 0 are what most tests rely on: the pilot's machine neither selects nor fires,
  // and on the ground Enter selects nothing.
  void SetUp() override {
    Rounds::SetUp();
    control_mode = CONTROL_BOTH;
    vrel_landed = 0;
    infinite_weapons = 0;
    model_pitch = model_roll = 0;
    silicon_gunner = SiliconGunnerFlight{};
    scroll = ViewHeads{};
    landing_gear_up = 0;
    set_step(0.05);
    game_clock_time = 1000;
    heli_ = make_drone(SIDE_ALLIED, VREL_HELICOPTER_OBJECT, {MID, MID, HZ});
    initialise_vrel_weapons();
  }
  // Also runs after tests that registered no keys, so destroying the mappings has to work with
  // none present.
  void TearDown() override {
    destroy_key_mappings();
    Rounds::TearDown();
  }

  // The codes on the pylons, rebuilt and hung on the helicopter as at
  // take-off.
  void load(const Codes& codes) {
    initialise_vrel_weapons();
    // Only the codes are written here. Round counts, totals per type and the pods on the model
    // come from the two calls after the loop, so the codes must be in place before them.
    for (int32_t s = 0; s < VREL_PYLONS; ++s) vrel_weapons.stations[s].type = codes[s];
    reinitialise_vrel_weapons();
    construct_vrel_drone(heli_);
  }
  // Arms a group without going through Enter's cycle. A group is numbered by its first station, so
  // arm(2) takes the code of station 2, while the turret gun has a station constant of its own.
  // Call load first, or the code read here is stale.
  void arm(int32_t group) {
    current_weapon = vrel_weapons.stations[group == ARMED_TURRET_GUN ? TURRET_GUN_STATION : group].type;
    currently_armed_pod = group;
    armed = 1;
  }
  // Goes from the station to its index in the pod list, then to the instance there. Look it up
  // again after each shot: once a bomb has gone the result is null.
  Object3dInstance* pod(int32_t station) { return vrel_pod_pointers[vrel_pod_indicies[station]]; }
  static int32_t rounds_of(int32_t type) {
    int32_t n = 0;
    for (const WeaponRound& r : round_pool.rounds_in_flight) n += r.type == type;
    return n;
  }
  // First in pool order, which need not be the first fired. Null when no such round is in flight,
  // so check the count before using the result.
  static const WeaponRound* first_of(int32_t type) {
    for (const WeaponRound& r : round_pool.rounds_in_flight)
      if (r.type == type) return &r;
    return nullptr;
  }
  // Past every type's next fire time.
  static void wait_long() { game_clock_time += 1000; }

  Drone* heli_ = nullptr;
};

// ---- the load

TEST_F(PlayerWeapons, EachPayloadCodeHangsItsStoreWithItsRoundsAndMass) {
  // Aggregate initialisation zeroes the pylons after the first, so this is a load with no stores
  // at all.
  load(Codes{EMPTY_LOAD[0]});
  // The baseline for the mass differences in the loop below; it has to be read while the pylons
  // are empty.
  const int32_t empty_mass = model_mass;
  EXPECT_EQ(vrel_weapons.stations[TURRET_GUN_STATION].rounds, 1470);
  EXPECT_EQ(vrel_weapons.stations[FLARE_STATION].rounds, 96);
  EXPECT_EQ(vrel_weapons.stations[CHAFF_STATION].rounds, 96);
  // 2940 is 2 * 1470, so a turret gun shell weighs two round masses, and the launcher counts once.
  // Flares and chaff do not enter the sum.
  EXPECT_EQ(empty_mass, 8500 + 2940 * weapons_data[19].round_mass + weapons_data[19].launcher_mass);
  // The mass multipliers do not follow from the rounds alone: code 16 adds 40 round masses for 20
  // rounds and two launchers, code 9 adds 2 for 2 rounds and one launcher, and codes 2 to 6 add
  // nothing. Code 18 has two rows because its store and its rounds depend on the pair.
  struct Case {
    int32_t code, first;  // on the pair from `first`
    // The even and the odd station are checked apart because code 9 hangs 671 on one and 677 on
    // the other. In the other rows both sides match.
    int32_t rounds, store, odd_store;
    int32_t r_times, l_times;  // kilograms a station adds: r_times R + l_times L
  } const cases[] = {
      {2, 2, 4, 136, 136, 0, 0},       {3, 0, 4, 136, 136, 0, 0},     {4, 2, 19, 137, 137, 0, 0},
      {5, 2, 19, 137, 137, 0, 0},      {6, 0, 2, 147, 147, 0, 0},     {9, 2, 2, 671, 677, 2, 1},
      {10, 0, 250, 628, 628, 500, 1},  {11, 0, 4, 667, 667, 4, 1},    {12, 0, 1, 668, 668, 1, 1},
      {13, 2, 1, 669, 669, 1, 1},      {14, 0, 1, 674, 674, 1, 1},    {15, 0, 1, 673, 673, 1, 1},
      {16, 0, 20, 619, 619, 40, 2},    {17, 0, 32, 618, 618, 64, 2},  {18, 2, 2, 666, 666, 4, 1},
      {18, 4, 1, 617, 617, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code << " from " << c.first);
    Codes codes{};
    // The other pylons stay empty, so the total for the type must be exactly twice one station's
    // rounds.
    codes[c.first] = codes[c.first + 1] = c.code;
    load(codes);
    EXPECT_EQ(vrel_weapons.stations[c.first].rounds, c.rounds);
    EXPECT_EQ(vrel_weapons.stations[c.first + 1].rounds, c.rounds);
    EXPECT_EQ(vrel_weapons.rounds_per_type[c.code], 2 * c.rounds);
    EXPECT_EQ(vrel_weapons.next_station_per_type[c.code], c.first);
    ASSERT_NE(pod(c.first), nullptr);
    EXPECT_EQ(pod(c.first)->object_number, c.store);
    EXPECT_EQ(pod(c.first + 1)->object_number, c.odd_store);
    // Code 11 follows code 10 in the table, so this also shows that a new load clears the flag.
    EXPECT_EQ(inner_pod_cannon_flag, c.code == 10);
    const WeaponData& w = weapons_data[c.code];
    // Both stations count. For code 10 the difference is 2 * (500 round masses + 1 launcher mass).
    EXPECT_EQ(model_mass - empty_mass, 2 * (c.r_times * w.round_mass + c.l_times * w.launcher_mass));
  }
}

// The list is flat: a pod's entry is followed by the entries below it, so the position of each pod
// depends on what was listed before it.
TEST_F(PlayerWeapons, PodListFollowsEachPodWithWhatHangsUnderItAndKeepsThirtyEntries) {
  load({10, 10, 2, 2, 9, 9, 0, 0});
  // Even stations come first, then odd ones. From entry 3: station 0 is 628 with 665 under it,
  // station 2 is 136 with four places, station 4 is 671 with two, and station 6 is a single 0.
  // Station 1 therefore starts at entry 14 and repeats the pattern, with 677 at entry 21.
  const std::vector<int32_t> expected = {0, 0, 0, 628, 665, 136, 0, 0, 0, 0, 671, 0, 0, 0,   628,
                                         665, 136, 0, 0, 0, 0, 677, 0, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(vrel_pod_object_numbers[1], 0);
  // The comparison leaves out the first three entries; of those only entry 1 is checked, above.
  EXPECT_EQ(std::vector<int32_t>(vrel_pod_object_numbers + 3, vrel_pod_object_numbers + VREL_POD_OBJECT_ENTRIES),
            std::vector<int32_t>(expected.begin() + 3, expected.end()));
  // Eight racks want 43 entries: the list keeps 30, the rest stays zero,
  // and the helicopter still builds.
  load({2, 2, 2, 2, 2, 2, 2, 2});
  // A rack takes five entries, itself and four below, so racks start at 3, 8, 13 and so on.
  EXPECT_EQ(vrel_pod_object_numbers[3], 136);
  EXPECT_EQ(vrel_pod_object_numbers[8], 136);
  // 3 + 5 * 5 = 28: the sixth rack is the last whose own entry fits, with room for one of its four
  // places.
  EXPECT_EQ(vrel_pod_object_numbers[28], 136);
  // The array is longer than the limit, so an entry written past the thirtieth would show up here.
  EXPECT_TRUE(std::all_of(vrel_pod_object_numbers + VREL_POD_OBJECT_ENTRIES, std::end(vrel_pod_object_numbers),
                          [](int32_t n) { return n == 0; }));
  EXPECT_EQ(pod(0)->object_number, 136);
}

TEST_F(PlayerWeapons, QuickStartArmsTheMissilesAndOtherFlowsNothing) {
  for (const int32_t flow : {GAME_FLOW_QUICK_START, GAME_FLOW_SINGLE_MISSIONS}) {
    // Set before load, because the arming under test happens inside it. The second pass also shows
    // that load drops the selection the first one made.
    game_flow = flow;
    load({16, 16, 9, 9, 18, 18, 18, 18});
    const bool quick = flow == GAME_FLOW_QUICK_START;
    EXPECT_EQ(current_weapon, quick ? 18 : 0);
    EXPECT_EQ(currently_armed_pod, quick ? ARMED_WINGTIPS : ARMED_NONE);
    EXPECT_EQ(armed, quick ? 1 : 0);
  }
}

// ---- selection

TEST_F(PlayerWeapons, EnterStepsRoundTheGroupsSkippingPairsOfTheWeaponJustLeft) {
  struct Step {
    int32_t weapon, group;
  };
  // Each list of steps starts from no selection, which load must restore between cases. "No
  // weapon" with group -1 is a stop of its own in the cycle. In the second case group 2 carries
  // the same weapon as group 0, so Enter goes from 0 straight to 4. Stations 4 to 7 come up once,
  // as group 4.
  struct Case {
    const char* name;
    Codes codes;
    bool turret_empty;
    std::vector<Step> steps;
  } const cases[] = {
      {"full", {16, 16, 9, 9, 18, 18, 18, 18}, false,
       {{19, 8}, {16, 0}, {9, 2}, {18, 4}, {0, -1}, {19, 8}}},
      {"hellfires inner and outer", {2, 2, 2, 2, 18, 18, 18, 18}, false, {{19, 8}, {2, 0}, {18, 4}, {0, -1}}},
      {"turret gun empty", {16, 16, 0, 0, 18, 18, 18, 18}, true, {{16, 0}, {18, 4}, {0, -1}, {16, 0}}},
      {"nothing but the gun", {}, false, {{19, 8}, {0, -1}, {19, 8}}},
  };
  register_weapons_keys();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.codes);
    // Emptied after load, which would otherwise fill it again.
    if (c.turret_empty) vrel_weapons.stations[TURRET_GUN_STATION].rounds = 0;
    for (const Step& step : c.steps) {
      dispatch_key(KEY_ENTER);
      EXPECT_EQ(current_weapon, step.weapon);
      EXPECT_EQ(currently_armed_pod, step.group);
      EXPECT_EQ(armed, step.weapon != 0);
      EXPECT_EQ(hud_mode, step.weapon ? HUD_MODE_WEAPONS : HUD_MODE_NAVIGATION);
    }
  }
  // Ctrl+Enter disarms; on the ground Enter selects nothing.
  load({16, 16, 0, 0, 0, 0, 0, 0});
  // Something must be armed first, or the disarming below would prove nothing.
  dispatch_key(KEY_ENTER);
  dispatch_key(KEY_CTRL_BIT | KEY_ENTER);
  EXPECT_EQ(armed, 0);
  EXPECT_EQ(current_weapon, 0);
  EXPECT_EQ(hud_mode, HUD_MODE_NAVIGATION);
  vrel_landed = 1;
  dispatch_key(KEY_ENTER);
  EXPECT_EQ(current_weapon, 0);
  // The pilot's machine of a two-machine crew leaves selection to the gunner.
  vrel_landed = 0;
  control_mode = CONTROL_PILOT;
  dispatch_key(KEY_ENTER);
  EXPECT_EQ(current_weapon, 0);
}

// ---- firing

TEST_F(PlayerWeapons, EachWeaponLeavesAsItsKindOfRoundAndUsesItsRounds) {
  struct Case {
    int32_t code, first;
    // Code 11 puts 37 rounds in flight with one press, 36 of its own type and one mine cloud, yet
    // uses up a single round. Codes 12 to 15 drop two and use two.
    int32_t made;  // rounds in flight after one press
    int32_t used;  // the type's rounds used
    // Zero where firing leaves the mass alone. Code 10 belongs here too, although its rounds are
    // weighed when the load is hung.
    int32_t mass_off;  // rounds' masses off the flight model
  } const cases[] = {
      {2, 0, 1, 1, 0},     {3, 0, 1, 1, 0},
      {4, 0, 1, 1, 0},   {5, 0, 1, 1, 0},
      {6, 0, 1, 1, 0},     {9, 2, 1, 1, 1},
      {10, 0, 1, 1, 0}, {11, 0, 37, 1, 1},
      {12, 0, 2, 2, 2},   {13, 2, 2, 2, 2},
      {14, 0, 2, 2, 2},   {15, 0, 2, 2, 2},
      {16, 0, 1, 1, 1}, {17, 0, 1, 1, 1},
      {18, 2, 1, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code " << c.code);
    // Clears the rounds of the previous case so that the counts below start from zero.
    initialise_rounds();
    Codes codes{};
    codes[c.first] = codes[c.first + 1] = c.code;
    load(codes);
    arm(c.first);
    const int32_t before = vrel_weapons.rounds_per_type[c.code];
    const int32_t mass = model_mass;
    ASSERT_EQ(fire_weapon(KEY_SPACE), 1);
    EXPECT_EQ(get_number_active_rounds(), c.made);
    EXPECT_EQ(rounds_of(c.code), c.code == WEAPON_KMGU ? 36 : c.made);
    EXPECT_EQ(vrel_weapons.rounds_per_type[c.code], before - c.used);
    EXPECT_EQ(model_mass, mass - c.mass_off * weapons_data[c.code].round_mass);
    EXPECT_EQ(vrel_weapons.next_fire_time_per_type[c.code], game_clock_time + weapons_data[c.code].shot_interval);
    // The pair takes turns (the bombs went from both).
    EXPECT_EQ(player_weapons.current_pod, c.used == 2 ? c.first : c.first + 1);
    EXPECT_NE(get_last_round_fired(), nullptr);
    EXPECT_EQ(rounds_of(WEAPON_MINE_CLOUD), c.code == WEAPON_KMGU);  // the dispenser's mines
  }
}

// The number of shots depends on the frame's length and the game mode, and is cut to what the
// station still holds.
TEST_F(PlayerWeapons, TheTurretGunFiresAFramesShotsAlongItsBarrel) {
  load(Codes{});
  arm(ARMED_TURRET_GUN);
  // A frame of 0.05 s is 10 clock ticks, and the shot interval is 10, which gives 1 shot. 0.2 s is
  // 40 ticks and gives 4. In pilot and gunner mode even the short frame gives 4.
  struct Case {
    int32_t mode;
    double frame;
    int32_t shots;
  } const cases[] = {{GAME_MODE_SINGLE, 0.05, 1}, {GAME_MODE_SINGLE, 0.2, 4}, {GAME_MODE_PILOT_GUNNER, 0.05, 4}};
  // The shot counts in the table rest on this interval, so a changed weapon table stops the test
  // here.
  ASSERT_EQ(weapons_data[WEAPON_TURRET_GUN].shot_interval, 10);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.mode << " " << c.frame);
    initialise_rounds();
    game_mode = c.mode;
    set_step(c.frame);
    // The previous case fired at this same clock time, so without the wait the gun would still be
    // within its interval.
    wait_long();
    const int32_t before = vrel_weapons.stations[TURRET_GUN_STATION].rounds;
    ASSERT_EQ(fire_weapon(KEY_SPACE), 1);
    EXPECT_EQ(rounds_of(WEAPON_TURRET_GUN), c.shots);
    EXPECT_EQ(vrel_weapons.stations[TURRET_GUN_STATION].rounds, before - c.shots);
    EXPECT_EQ(weapons.turret_gun_fired, 1);
    // Without a target the shells fall away with gravity.
    EXPECT_TRUE(first_of(WEAPON_TURRET_GUN)->flags & ROUND_HOMING);
  }
  // The last rounds: no more shots than are left.
  initialise_rounds();
  game_mode = GAME_MODE_PILOT_GUNNER;
  // Station and type total are kept equal, as after a normal load. Four shots would be due in this
  // mode, but two are left.
  vrel_weapons.stations[TURRET_GUN_STATION].rounds = vrel_weapons.rounds_per_type[19] = 2;
  wait_long();
  ASSERT_EQ(fire_weapon(KEY_SPACE), 1);
  EXPECT_EQ(rounds_of(WEAPON_TURRET_GUN), 2);
  EXPECT_EQ(vrel_weapons.stations[TURRET_GUN_STATION].rounds, 0);
  EXPECT_EQ(current_weapon, 0);  // nothing left to select
}

// Each case starts ready to fire, then spoils a single condition, so the refusal can only come
// from that one.
TEST_F(PlayerWeapons, NothingFiresWhenTheWeaponIsNotReadyOrNotAllowed) {
  struct Case {
    const char* name;
    int32_t code;
    // The lambdas capture nothing, so they convert to plain function pointers. They work on
    // globals alone, which is why a null drone can be passed.
    void (*set)(PlayerWeapons&, Drone*);
  } const cases[] = {
      {"not armed", 16, [](PlayerWeapons&, Drone*) { armed = 0; }},
      {"empty", 16, [](PlayerWeapons&, Drone*) {
         for (int32_t s : {0, 1}) vrel_weapons.stations[s].rounds = 0;
         vrel_weapons.rounds_per_type[16] = 0;
       }},
      {"too soon", 16, [](PlayerWeapons&, Drone*) { vrel_weapons.next_fire_time_per_type[16] = game_clock_time + 1; }},
      {"space not yet released", 16, [](PlayerWeapons&, Drone*) { wait_for_space_bar_release = 1; }},
      {"flight over", 16, [](PlayerWeapons&, Drone*) { set_die_flag(DIE_CRASHED); }},
      {"pilot's machine", 16, [](PlayerWeapons&, Drone*) { control_mode = CONTROL_PILOT; }},
      {"pitched", 12, [](PlayerWeapons&, Drone*) { model_pitch = static_cast<int32_t>(50 * ANGLE_DEGREE); }},
      {"rolled", 13, [](PlayerWeapons&, Drone*) { model_roll = -static_cast<int32_t>(46 * ANGLE_DEGREE); }},
      {"turret gun broken", 19, [](PlayerWeapons&, Drone*) { vrel_faults = FAULT_TURRET_GUN; }},
      {"the computer gunner on without a target", 19, [](PlayerWeapons&, Drone*) { silicon_gunner.sg_status = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    initialise_rounds();
    // Undoes what earlier cases left behind; otherwise a case could be refused for the wrong
    // reason.
    initialise_die_flag();
    control_mode = CONTROL_BOTH;
    model_pitch = model_roll = 0;
    vrel_faults = 0;
    wait_for_space_bar_release = 0;
    silicon_gunner = SiliconGunnerFlight{};
    Codes codes{};
    // Code 19 is the turret gun and does not hang on a pylon, so its cases leave the pylons empty
    // and arm the gun's own group.
    codes[0] = codes[1] = c.code == 19 ? 0 : c.code;
    load(codes);
    arm(c.code == 19 ? ARMED_TURRET_GUN : ARMED_INNER_PAIR);
    // Copied before the case makes its change, so the "empty" case needs its own expected value
    // below.
    const WeaponLoadout before = vrel_weapons;
    c.set(*this, nullptr);
    EXPECT_EQ(fire_weapon(KEY_SPACE), 0);
    EXPECT_EQ(get_number_active_rounds(), 0);
    // Comparing with a std::string checks the text; two char pointers would compare addresses.
    EXPECT_EQ(vrel_weapons.stations[0].rounds, c.name == std::string("empty") ? 0 : before.stations[0].rounds);
    EXPECT_EQ(vrel_weapons.stations[8].rounds, before.stations[8].rounds);
  }
  // Within 45 degrees a bomb goes.
  initialise_rounds();
  load({12, 12, 0, 0, 0, 0, 0, 0});
  arm(ARMED_INNER_PAIR);
  // 44 degrees on both axes together still passes, while 50 of pitch or -46 of roll alone is
  // refused above. The limit holds for each axis separately, whatever the sign.
  model_pitch = static_cast<int32_t>(44 * ANGLE_DEGREE);
  model_roll = -static_cast<int32_t>(44 * ANGLE_DEGREE);
  EXPECT_EQ(fire_weapon(KEY_SPACE), 1);
}

// Follows two racks of four from full to empty, then the change to the next group.
TEST_F(PlayerWeapons, APairFiresInTurnThenTheNextGroupWaitsAMoment) {
  load({2, 2, 0, 0, 18, 18, 18, 18});
  arm(ARMED_INNER_PAIR);
  std::vector<int32_t> stations;
  for (int shot = 0; shot < 8; ++shot) {
    SCOPED_TRACE(shot);
    // Read before firing, because the shot moves the turn to the other station.
    const int32_t from = vrel_weapons.next_station_per_type[WEAPON_AGM_114A];
    stations.push_back(from);
    // The rounds left also pick the missile that goes: with 4 left it is place 3, with 1 left
    // place 0. The place below must still be filled.
    const int32_t left = vrel_weapons.stations[from].rounds;
    ASSERT_EQ(fire_weapon(KEY_SPACE), 1);
    // The missile leaves its rack on the model.
    EXPECT_EQ(pod(from)->sub_instances[left - 1], nullptr);
    if (left > 1) {
      EXPECT_NE(pod(from)->sub_instances[left - 2], nullptr);
    }
    EXPECT_EQ(fire_weapon(KEY_SPACE), 0);  // the shot interval
    wait_long();
  }
  EXPECT_EQ(stations, (std::vector<int32_t>{0, 1, 0, 1, 0, 1, 0, 1}));
  // Both racks empty: the wingtips are taken, after a wait and a new press.
  game_clock_time -= 1000;
  EXPECT_EQ(current_weapon, 18);
  EXPECT_EQ(currently_armed_pod, ARMED_WINGTIPS);
  EXPECT_EQ(wait_for_space_bar_release, 1);
  // The loop's last wait has been taken back, so the clock again stands at the eighth shot and the
  // 100 ticks count from there.
  EXPECT_EQ(vrel_weapons.next_fire_time_per_type[18], game_clock_time + 100);
  wait_for_space_bar_release = 0;
  // The space bar flag has just been cleared, so this refusal comes from the fire time alone.
  EXPECT_EQ(fire_weapon(KEY_SPACE), 0);
  game_clock_time += 100;
  EXPECT_EQ(fire_weapon(KEY_SPACE), 1);
}

TEST_F(PlayerWeapons, ABombReleaseDropsOneFromEachPylonOfThePair) {
  load({13, 13, 14, 14, 0, 0, 0, 0});
  arm(ARMED_INNER_PAIR);
  // Both pods must exist before the release, or finding null afterwards would prove nothing.
  ASSERT_NE(pod(0), nullptr);
  ASSERT_NE(pod(1), nullptr);
  ASSERT_EQ(fire_weapon(KEY_SPACE), 1);
  EXPECT_EQ(rounds_of(WEAPON_FAB250), 2);
  EXPECT_EQ(rounds_of(WEAPON_OFAB250), 0);  // the paired release is one, not a chain
  EXPECT_EQ(vrel_weapons.rounds_per_type[WEAPON_FAB250], 0);
  // Both bombs are off the wings, and the next pair is selected.
  EXPECT_EQ(pod(0), nullptr);
  EXPECT_EQ(pod(1), nullptr);
  // pod() reads a table of pointers. The bomb must also be gone from the helicopter's own tree of
  // instances.
  EXPECT_EQ(heli_->instance.sub_instances[11]->sub_instances[0], nullptr);
  EXPECT_EQ(current_weapon, WEAPON_OFAB250);
  EXPECT_EQ(currently_armed_pod, ARMED_OUTER_PAIR);
}

TEST_F(PlayerWeapons, InfiniteWeaponsNeverCountDownNorChangeTheModel) {
  infinite_weapons = 1;
  load({2, 2, 12, 12, 0, 0, 0, 0});
  const WeaponLoadout before = vrel_weapons;
  const int32_t mass = model_mass;
  for (const int32_t group : {ARMED_INNER_PAIR, ARMED_OUTER_PAIR}) {
    // Six presses would take 12 bombs from a pair that holds 2, and three missiles from each rack,
    // so rounds that were counted down would show.
    for (int shot = 0; shot < 6; ++shot) {
      arm(group);
      wait_long();
      EXPECT_EQ(fire_weapon(KEY_SPACE), 1);
    }
  }
  for (int32_t s = 0; s < VREL_WEAPON_STATIONS; ++s) EXPECT_EQ(vrel_weapons.stations[s].rounds, before.stations[s].rounds);
  for (int32_t t = 0; t < PAYLOAD_CODES; ++t) EXPECT_EQ(vrel_weapons.rounds_per_type[t], before.rounds_per_type[t]);
  EXPECT_EQ(model_mass, mass);
  for (int i = 0; i < 4; ++i) EXPECT_NE(pod(0)->sub_instances[i], nullptr);
  EXPECT_NE(pod(2), nullptr);
}

TEST_F(PlayerWeapons, LaunchPointsSitOnThePodsAndBelowTheHelicopter) {
  load({2, 2, 16, 16, 6, 6, 12, 12});
  // The checks read world positions through each instance's world pointer, so the tree is updated
  // after the load is hung.
  maintain_3d_object(&heli_->instance);
  const auto z_of = [](const Object3dInstance* i) { return i->world->z; };
  struct Case {
    int32_t type, station;
    // -256 is one foot below the pod and -1280 five feet below the helicopter. Types 7 and 8,
    // flares and chaff, do not start from a pod.
    int32_t z_offset;  // from the pod, or the helicopter without one
    bool from_pod;
  } const cases[] = {{16, 2, -256, true}, {6, 4, 0, true},     {12, 6, 10, true},
                     {7, 0, -1280, false}, {8, 0, -1280, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The launch point depends on the current pod as well as on the type.
    player_weapons.current_pod = c.station;
    const Viewpoint& v = get_vrel_weapon_launch_viewpoint(c.type);
    const int32_t base = c.from_pod ? z_of(pod(c.station)) : heli_->viewpoint.z;
    EXPECT_EQ(v.z, base + c.z_offset);
    if (c.from_pod) {
      EXPECT_EQ(v.x, pod(c.station)->world->x);
    }
  }
  // A rack's missile leaves from its own place on the rack: the last one first.
  player_weapons.current_pod = 0;
  const Viewpoint& missile = get_vrel_weapon_launch_viewpoint(WEAPON_AGM_114A);
  // A full rack holds four missiles in places 0 to 3, so the next to leave is in place 3.
  EXPECT_EQ(missile.x, pod(0)->sub_instances[3]->world->x);
  EXPECT_EQ(missile.z, pod(0)->sub_instances[3]->world->z);
  // The call ends the process, so it runs in a child process; the parent checks the exit code and
  // the message on stderr.
  EXPECT_EXIT(get_vrel_weapon_launch_viewpoint(WEAPON_CHAIN_GUN), ::testing::ExitedWithCode(255),
              "Tried to get launch viewpoint for illegal/unknown weapon type");
}

// ---- flares and chaff

TEST_F(PlayerWeapons, DecoysLeaveAtTheirOwnPaceAndCountDown) {
  load(Codes{});
  // Flares wait half of their table interval, chaff the whole of it.
  const int32_t flare_wait = weapons_data[WEAPON_FLARE].shot_interval / 2;
  const int32_t chaff_wait = weapons_data[WEAPON_CHAFF].shot_interval;
  struct Case {
    int32_t type, station, wait;
    int32_t (*release)(int32_t);
  } const cases[] = {{WEAPON_FLARE, FLARE_STATION, flare_wait, release_flare},
                     {WEAPON_CHAFF, CHAFF_STATION, chaff_wait, release_chaff}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The first release starts the wait. A second at the same tick and one at wait - 1 are
    // refused; at exactly wait the next one goes. Two are out, so 96 - 2 = 94 remain.
    EXPECT_EQ(c.release(0), 1);
    EXPECT_EQ(c.release(0), 0);
    game_clock_time += c.wait - 1;
    EXPECT_EQ(c.release(0), 0);
    game_clock_time += 1;
    EXPECT_EQ(c.release(0), 1);
    EXPECT_EQ(rounds_of(c.type), 2);
    EXPECT_EQ(vrel_weapons.stations[c.station].rounds, 94);
    EXPECT_EQ(vrel_weapons.rounds_per_type[c.type], 94);
    // The dispenser empty: nothing more.
    vrel_weapons.stations[c.station].rounds = 0;
    wait_long();
    EXPECT_EQ(c.release(0), 0);
    EXPECT_EQ(rounds_of(c.type), 2);
  }
}

TEST_F(PlayerWeapons, AutomaticDecoysGoEveryStepTheirTimeHasCome) {
  load(Codes{});
  register_weapons_keys();
  dispatch_key(KEY_F);
  EXPECT_EQ(player_weapons.auto_flare_release, 1);
  EXPECT_EQ(count_comms("AUTO FLARE ON"), 1);
  dispatch_key(KEY_C);
  EXPECT_EQ(count_comms("AUTO CHAFF ON"), 1);
  const int32_t chaff_wait = weapons_data[WEAPON_CHAFF].shot_interval;
  // The clock covers ticks 0 to chaff_wait - 1. Chaff goes at tick 0 and is next due just after
  // the loop ends; flares go at tick 0 and once more within it.
  for (int32_t tick = 0; tick < chaff_wait; ++tick, ++game_clock_time) update_chaff_flares();
  EXPECT_EQ(rounds_of(WEAPON_CHAFF), 1);
  EXPECT_EQ(rounds_of(WEAPON_FLARE), 2);  // flares go twice as often
  dispatch_key(KEY_F);
  dispatch_key(KEY_C);
  EXPECT_EQ(count_comms("AUTO FLARE OFF"), 1);
  EXPECT_EQ(count_comms("AUTO CHAFF OFF"), 1);
  wait_long();
  update_chaff_flares();
  // The total is still 1 + 2 = 3 after a long wait, so nothing was released once both were
  // switched off.
  EXPECT_EQ(rounds_of(WEAPON_CHAFF) + rounds_of(WEAPON_FLARE), 3);

  // A radar missile closing in: chaff only while the automatic chaff is on.
  Drone* launcher = make_drone(SIDE_ENEMY, TANK, {MID, MID + 50000, 0});
  WeaponRound* missile = launch_round(construct_guided_weapon(WEAPON_SAM_RADAR, launch_point({MID, MID + 40000, HZ}),
                                                              &launcher->own_target, nullptr, &heli_->own_target,
                                                              launcher));
  ASSERT_NE(missile, nullptr);
  // With the wait over, the interval cannot be what holds back the chaff in the first call below.
  wait_long();
  notify_drone_missile_locked(heli_, missile);
  EXPECT_EQ(rounds_of(WEAPON_CHAFF), 1);
  // Ctrl+C sets auto_chaff, the answer to a missile. It is separate from the timed release that C
  // alone switches.
  dispatch_key(KEY_CTRL_BIT | KEY_C);
  EXPECT_EQ(player_weapons.auto_chaff, 1);
  notify_drone_missile_locked(heli_, missile);
  EXPECT_EQ(rounds_of(WEAPON_CHAFF), 2);
}


// ---- a fight

// The gunner at work, frame by frame as the game loop runs him: Enter until
// the wanted weapon is up, the target locked, Space held until it is dead.
class PlayerFight : public PlayerWeapons {
 protected:
  void SetUp() override {
    PlayerWeapons::SetUp();
    register_weapons_keys();
  }
  // One displayed frame of 0.05 s: the step's decoys and rounds.
  void frame() {
    // 10 ticks go with the step of 0.05 s from the base set-up. Change one without the other and
    // fire intervals no longer match the rounds' movement.
    game_clock_time += 10;
    update_chaff_flares();
    update_weapons();
  }
  // The cycle has at most five stops, the gun, three groups and no weapon, so six presses reach
  // any loaded weapon. A failed ASSERT leaves only this function, and the calling test carries on.
  void select(int32_t weapon) {
    for (int press = 0; press < 6 && current_weapon != weapon; ++press) dispatch_key(KEY_ENTER);
    ASSERT_EQ(current_weapon, weapon);
  }
  // Holds Space at the target while the weapon is up, then waits for what
  // is still in flight: the frames until the kill, or -1. The gunner's
  // head follows the target, as the view does while he tracks it.
  int32_t fight(Drone* target, int32_t frames = 600) {
    // Remembered because the selection moves on when the last round is gone. Space must not then
    // fire the next weapon, or the kill could be credited to the wrong one.
    const int32_t weapon = current_weapon;
    silicon_gunner.current_target = target->own_target;
    for (int32_t f = 1; f <= frames; ++f) {
      BinaryAngle heading = 0, pitch = 0;
      // Worked out again each frame, so the view stays on the target as the geometry changes.
      get_heading_and_pitch_to_current_target(&heading, &pitch);
      set_gunners_view_mode_position(heading, pitch);
      if (current_weapon == weapon) dispatch_key(KEY_SPACE);
      frame();
      // Frames count from 1, so any result above 0 is a kill.
      if (target->killed) return f;
      // Every 20th frame, once a second. Until then a pending release keeps Space from firing, as
      // it would for a player holding the key.
      if (f % 20 == 0) wait_for_space_bar_release = 0;  // released and pressed again
    }
    return -1;
  }
  // Ahead is y and right is x, both in feet from the point below the helicopter. The height is in
  // raw units, so HZ is passed unscaled.
  Drone* enemy(int32_t object, int32_t ahead_feet, int32_t right_feet, int32_t height) {
    return make_drone(SIDE_ENEMY, object, {MID + right_feet * FOOT, MID + ahead_feet * FOOT, height});
  }
};

// The first four fights share one load, and each selection goes on from where the last one
// stopped. The bombs bring a load of their own.
TEST_F(PlayerFight, TheGunnerKillsATargetWithEachClassOfWeaponAndDropsDecoys) {
  // Rockets inboard, R60s outboard, 9M114s on the wingtips, the turret gun.
  load({16, 16, 9, 9, 18, 18, 18, 18});
  {
    SCOPED_TRACE("turret gun");
    select(WEAPON_TURRET_GUN);
    // With this status on and no target the gun refuses to fire; fight() sets the target before
    // its first Space.
    silicon_gunner.sg_status = 1;  // the turret aims at the gunner's target
    EXPECT_GT(fight(enemy(TRUCK, 800, 100, 0)), 0);
    silicon_gunner.sg_status = 0;
  }
  {
    SCOPED_TRACE("missile");
    select(WEAPON_ATGM_9M114);
    EXPECT_GT(fight(enemy(T62, 3000, -400, 0)), 0);
  }
  {
    SCOPED_TRACE("air-to-air missile");
    select(WEAPON_R60_AAM);
    Drone* helicopter = enemy(HIP, 4000, 200, HZ);
    helicopter->drone_class = DRONE_CLASS_HELICOPTER;
    EXPECT_GT(fight(helicopter), 0);
  }
  {
    SCOPED_TRACE("rockets");
    // Nose down, so that the inner left pod's rockets meet the ground where
    // the tank stands.
    get_transformation_matrix(0, static_cast<BinaryAngle>(-10 * static_cast<int32_t>(ANGLE_DEGREE)), 0,
                              heli_->viewpoint.matrix);
    select(WEAPON_S8);
    // Picks the pod the first rocket will leave from, so that the line taken next is that rocket's
    // line.
    player_weapons.current_pod = vrel_weapons.next_station_per_type[WEAPON_S8];
    const Viewpoint line = get_vrel_weapon_launch_viewpoint(WEAPON_S8);
    // Solves z + along * m[1][2] = 0 for the point where the line of fire meets the ground. A
    // level line never would, hence the nose-down attitude. From about 400 feet at 10 degrees the
    // point lies some 2270 feet ahead.
    const double along = -static_cast<double>(line.z) / line.matrix.m[1][2];
    const Vector3 at{line.x + static_cast<int32_t>(along * line.matrix.m[1][0]),
                     line.y + static_cast<int32_t>(along * line.matrix.m[1][1]), 0};
    EXPECT_GT(fight(make_drone(SIDE_ENEMY, T62, at)), 0);
    // Levels the helicopter again for the bombs and decoys that follow.
    mat_identity_3x3(heli_->viewpoint.matrix);
  }
  {
    SCOPED_TRACE("bombs");
    load({13, 13, 0, 0, 0, 0, 0, 0});
    select(WEAPON_FAB250);
    // The tank stands directly below, and 200 frames give the bombs 10 seconds.
    EXPECT_GT(fight(enemy(T62, 0, 0, 0), 200), 0);
    EXPECT_EQ(vrel_weapons.rounds_per_type[WEAPON_FAB250], 0);
  }
  {
    SCOPED_TRACE("decoys");
    dispatch_key(KEY_F);
    dispatch_key(KEY_C);
    // 40 frames are 400 ticks. The load hung for the bombs had filled both dispensers to 96 again,
    // so any drop below that happened here.
    for (int f = 0; f < 40; ++f) frame();
    EXPECT_LT(vrel_weapons.stations[FLARE_STATION].rounds, 96);
    EXPECT_LT(vrel_weapons.stations[CHAFF_STATION].rounds, 96);
    EXPECT_GT(rounds_of(WEAPON_FLARE), 0);
    EXPECT_GT(rounds_of(WEAPON_CHAFF), 0);
  }
}

}  // namespace
}  // namespace vrel
