/*
 * Carries the helicopter's weapon load from station codes to launched rounds. rebuild_load turns
 * the codes in vrel_weapons into rounds, mass and pod objects; the selection functions then set
 * current_weapon and currently_armed_pod together. A trigger key reaches fire(), which points
 * player_weapons.current_pod at the next station, has release() build the rounds and count them
 * down, then moves on to the partner station, or to another group once this one is spent. The
 * order matters: the launch point is worked out from the station's count before the shot, and the
 * missile is taken off the model from the count after it.
 */
#include "source/weapons/player_weapons.h"

#include <algorithm>
#include <array>

#include "library/3dvisual/object_library.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/system/keys.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/comms_panel.h"
#include "source/avionics/helmet_sight.h"
#include "source/avionics/views.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/player_drone.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/menus/game_flow.h"
#include "source/models/flight_model.h"
#include "source/sound/sound_effects.h"
#include "source/weapons/recon.h"
#include "source/weapons/reload.h"
#include "source/weapons/sights.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/targets.h"
#include "source/weapons/threat_warnings.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"
#include "source/zknet/two_player_packets.h"

namespace vrel {

namespace {
// Partners share the firing of a pair: station 0 names 1 and 1 names 0, up to 6 and 7, so a shot
// from 2 is followed by one from 3. Stations 8, 9 and 10 name themselves. A next station of -1
// means that no station has rounds of the type, as 0 is a real station.
constexpr WeaponLoadout empty_loadout() {
  WeaponLoadout load{};
  const int32_t partner[VREL_WEAPON_STATIONS] = {1, 0, 3, 2, 5, 4, 7, 6, 8, 9, 10};
  for (int32_t i = 0; i < VREL_WEAPON_STATIONS; ++i) load.partner[i] = partner[i];
  for (int32_t& station : load.next_station_per_type) station = -1;
  return load;
}
}  // namespace

WeaponLoadout vrel_weapons = empty_loadout();
// The copy store_vrel_weapons makes of the whole load and restore_vrel_weapons reads back.
WeaponLoadout vrel_reserve_weapons = empty_loadout();
// The payload code the trigger fires; at 0 fire() refuses.
int32_t current_weapon = 0;
// The selected group, from which fire() learns when to change weapons.
int32_t currently_armed_pod = ARMED_NONE;
// While nonzero, a release leaves the counts, the mass and the model as they are.
int32_t infinite_weapons = 0;
// Raised when a group runs dry and another is chosen for the player; fire() refuses while it is
// set, so a trigger still held does not go on with the new weapon.
int32_t wait_for_space_bar_release = 0;
PlayerWeaponsFlight player_weapons{};
// The slot of each pylon in the pod list and in vrel_pod_pointers. Even stations take 3 to 6 on
// the left wing, odd ones 7 to 10 on the right: station 2 is slot 4, station 3 slot 8.
// take_round_off_model depends on the split at 7.
const int32_t vrel_pod_indicies[VREL_PYLONS] = {3, 7, 4, 8, 5, 9, 6, 10};

namespace {

constexpr int32_t AUTO_MESSAGE_PRIORITY = 3;
constexpr int32_t AUTO_MESSAGE_TICKS = 400;

// Pod objects written into the helicopter's sub-object list.
constexpr int32_t POD_HELLFIRE_RACK = 136;
constexpr int32_t POD_HYDRA = 137;
constexpr int32_t POD_STINGER = 147;
constexpr int32_t POD_R60_RAIL_EVEN = 671, POD_R60_RAIL_ODD = 677;
constexpr int32_t POD_CANNON = 628;
constexpr int32_t CANNON_MUZZLE_FLASH = 665;
constexpr int32_t POD_KMGU = 667;
constexpr int32_t POD_S8 = 619, POD_S5 = 618;
constexpr int32_t POD_9M114_DOUBLE = 666, POD_9M114_SINGLE = 617;
// The missiles of a rack or a rail each leave a flame slot to fill.
constexpr int32_t RACK_MISSILES = 4, RAIL_MISSILES = 2;

constexpr int32_t EFFECT_DISARMED = 153;
constexpr int32_t EFFECT_NOTHING_SELECTED = 152;
constexpr int32_t EFFECT_CHAFF_ON = 155, EFFECT_CHAFF_OFF = 156;
constexpr int32_t EFFECT_FLARES_ON = 157, EFFECT_FLARES_OFF = 158;
constexpr int32_t EFFECT_FIRING_CHATTER = 165;
constexpr int32_t FIRING_CHATTER_CHANCE = 70;
// A new selection after the last one ran dry waits this long.
constexpr int32_t RESELECT_DELAY = 100;

constexpr int32_t DECOY_DROP_BELOW = 1280;
constexpr int32_t ROCKET_DROP_BELOW = 256;
constexpr int32_t RELEASE_RAISED = 10;
constexpr BinaryAngle RELEASE_ATTITUDE_LIMIT = 45 * ANGLE_DEGREE;
constexpr int32_t KMGU_CONTAINERS = 36;


// The result of get_vrel_weapon_launch_viewpoint, which hands out a reference to it; each call
// overwrites the last answer.
Viewpoint launch_viewpoint;

int32_t now() { return game_clock_time; }

// Guards the arrays indexed by type: 0, which stands for no weapon, and anything from
// PAYLOAD_CODES up are refused.
bool is_payload_code(int32_t type) { return type > 0 && type < PAYLOAD_CODES; }

WeaponStation& station(int32_t i) { return vrel_weapons.stations[i]; }

// Meant for pylons and the gun: every other station from 4 up counts as a wingtip.
int32_t group_of_station(int32_t s) {
  if (s == TURRET_GUN_STATION) return ARMED_TURRET_GUN;
  if (s < 2) return ARMED_INNER_PAIR;
  if (s < 4) return ARMED_OUTER_PAIR;
  return ARMED_WINGTIPS;
}

// The station whose rounds say whether a group still has any, and the one
// whose type the group fires.
int32_t last_station_of(int32_t group) {
  switch (group) {
    case ARMED_INNER_PAIR: return 1;
    case ARMED_OUTER_PAIR: return 3;
    case ARMED_WINGTIPS: return 7;
    default: return TURRET_GUN_STATION;
  }
}
// A pair's ARMED_ value is itself the number of the station whose type it fires, so renumbering
// those constants would change which pylon is read.
int32_t type_station_of(int32_t group) { return group == ARMED_TURRET_GUN ? TURRET_GUN_STATION : group; }

// With equal loads a pair starts at its even station and alternates, so the odd one empties last:
// four rounds each on 0 and 1 end with a shot from 1. That is why one station's count can speak
// for the group.
bool group_loaded(int32_t group) {
  return station(last_station_of(group)).rounds > 0 && station(type_station_of(group)).type != 0;
}

// Every key obeys the seat: the pilot's machine of a two-machine crew leaves
// the weapons to the gunner's, which hands them on to the partner too.
bool take_weapon_key(int32_t key) {
  // For the gunner the key counts as taken here when the notification returns 0.
  if (control_mode == CONTROL_PILOT) return false;
  if (control_mode == CONTROL_GUNNER) return notify_two_player_key_event(key) == 0;
  return true;
}

// What a loaded station adds to the helicopter: the object hung on the pylon and the mass given to
// the flight model.
struct PodFit {
  int32_t pod;  // 0 none
  int32_t mass;
};

// The mass combines rounds and launcher: with a round mass of 40 and a launcher mass of 30, an R60
// rail gives 2 * 40 + 30 = 110. The types given mass 0 add nothing to the model, so release()
// takes nothing off when they are fired.
PodFit fit_of(int32_t type, int32_t s) {
  const WeaponData& w = weapons_data[type];
  const int32_t r = w.round_mass, l = w.launcher_mass;
  switch (type) {
    case WEAPON_AGM_114A: case WEAPON_AGM_114B: return {POD_HELLFIRE_RACK, 0};
    case WEAPON_HYDRA_M255: case WEAPON_HYDRA_M261: return {POD_HYDRA, 0};
    case WEAPON_STINGER: return {POD_STINGER, 0};
    case WEAPON_R60_AAM: return {s % 2 ? POD_R60_RAIL_ODD : POD_R60_RAIL_EVEN, 2 * r + l};
    case WEAPON_UPK23_250: return {POD_CANNON, 500 * r + l};
    case WEAPON_KMGU: return {POD_KMGU, 4 * r + l};
    case WEAPON_FAB500: case WEAPON_FAB250: case WEAPON_OFAB250: case WEAPON_FAE500:
      return {w.round_object, r + l};  // the bomb itself hangs on the pylon
    case WEAPON_S8: return {POD_S8, 2 * (20 * r + l)};
    case WEAPON_S5: return {POD_S5, 2 * (32 * r + l)};
    case WEAPON_ATGM_9M114:
      return s == 2 || s == 3 ? PodFit{POD_9M114_DOUBLE, 4 * r + l} : PodFit{POD_9M114_SINGLE, 2 * r + l};
    case WEAPON_TURRET_GUN: return {0, 2940 * r + l};
    default: return {0, 0};
  }
}

// The sub-object list reads depth first: what hangs under a pod follows it.
int32_t entries_after(int32_t pod, int32_t* values) {
  // Returns how many entries must follow the pod and writes them to `values`, which needs room for
  // RACK_MISSILES. The zeros keep places for the missiles' flames.
  switch (pod) {
    case POD_CANNON: values[0] = CANNON_MUZZLE_FLASH; return 1;
    case POD_R60_RAIL_EVEN: case POD_R60_RAIL_ODD: std::fill_n(values, RAIL_MISSILES, 0); return RAIL_MISSILES;
    case POD_HELLFIRE_RACK: std::fill_n(values, RACK_MISSILES, 0); return RACK_MISSILES;
    default: return 0;
  }
}

// Opens gaps in the pod list in place. With a rack at entry 3, the old entry 4 moves to 8 and
// entries 4 to 7 become zero. Later pods have then left the slots given by vrel_pod_indicies, so
// the list must be filled completely before this runs.
void expand_pod_object_list() {
  int32_t* list = vrel_pod_object_numbers;
  // Going from the back, an insertion shifts just entries already handled, so no pod is expanded
  // twice or skipped. The last entry is left out because nothing fits behind it, and `n` is cut to
  // the room left.
  for (int32_t i = VREL_POD_OBJECT_ENTRIES - 2; i >= 0; --i) {
    int32_t values[RACK_MISSILES];
    const int32_t n = std::min(entries_after(list[i], values), VREL_POD_OBJECT_ENTRIES - 1 - i);
    if (n == 0) continue;
    // What lies beyond the thirtieth entry is lost.
    for (int32_t j = VREL_POD_OBJECT_ENTRIES - 1; j >= i + 1 + n; --j) list[j] = list[j - n];
    std::copy_n(values, n, list + i + 1);
  }
}

// Finds the lowest station with rounds for each type, or leaves -1. It is needed when the
// alternation reaches an empty partner, since rounds of the type may remain on another pair.
void recompute_next_stations() {
  WeaponLoadout& load = vrel_weapons;
  std::fill(std::begin(load.next_station_per_type), std::end(load.next_station_per_type), -1);
  for (int32_t type = 1; type < PAYLOAD_CODES; ++type)
    for (int32_t s = 0; s < VREL_WEAPON_STATIONS; ++s)
      if (load.stations[s].type == type && load.stations[s].rounds > 0) {
        load.next_station_per_type[type] = s;
        break;
      }
}

void select_nothing() {
  current_weapon = 0;
  currently_armed_pod = ARMED_NONE;
}

// Selecting a group also arms the weapons. The caller must have checked that the group is loaded,
// as nothing is tested here.
void take_group(int32_t group) {
  current_weapon = station(type_station_of(group)).type;
  currently_armed_pod = group;
  armed = 1;
  wipe_iti_data();
}

// Refills every station from its type code, so the pylon codes must be in place beforehand.
// Totals, next stations and the pod list are cleared first because the loop adds to them or writes
// just the loaded stations. The next fire times are left alone.
void rebuild_load() {
  WeaponLoadout& load = vrel_weapons;
  forget_turret_gun();
  inner_pod_cannon_flag = 0;
  std::fill(std::begin(load.rounds_per_type), std::end(load.rounds_per_type), 0);
  std::fill(std::begin(load.next_station_per_type), std::end(load.next_station_per_type), -1);
  std::fill(std::begin(vrel_pod_object_numbers), std::end(vrel_pod_object_numbers), 0);
  load.stations[TURRET_GUN_STATION].type = WEAPON_TURRET_GUN;
  load.stations[FLARE_STATION].type = WEAPON_FLARE;
  load.stations[CHAFF_STATION].type = WEAPON_CHAFF;
  // Comes before the loop so that the masses of the stations are added to a fresh value, not to
  // those of the previous load.
  initialise_model_mass();
  for (int32_t s = 0; s < VREL_WEAPON_STATIONS; ++s) {
    WeaponStation& st = load.stations[s];
    // Codes are checked where they enter; anything else loads nothing.
    if (!is_payload_code_valid(s, st.type)) st.type = 0;
    // An emptied station gets 0 rounds here, so a refused code cannot leave an old count behind.
    st.rounds = get_payload_rounds(st.type, s);
    if (st.type == 0) continue;
    const PodFit fit = fit_of(st.type, s);
    if (s < VREL_PYLONS) vrel_pod_object_numbers[vrel_pod_indicies[s]] = fit.pod;
    if (fit.mass) add_model_mass(fit.mass);
    if (st.type == WEAPON_UPK23_250) inner_pod_cannon_flag = 1;
    load.rounds_per_type[st.type] += st.rounds;
    // Stations are visited in rising order, so the first one found is the lowest, the same choice
    // recompute_next_stations makes.
    if (load.next_station_per_type[st.type] < 0) load.next_station_per_type[st.type] = s;
  }
  // Has to wait until the loop is done, since the loop writes pods by their slots before
  // expansion.
  expand_pod_object_list();
  select_nothing();
  armed = 0;
  wipe_iti_data();
  // A quick start begins armed with the missile when one is loaded; other games begin with nothing
  // selected.
  const int32_t missile_station = load.next_station_per_type[WEAPON_ATGM_9M114];
  if (get_game_flow() == GAME_FLOW_QUICK_START && missile_station >= 0) {
    take_group(group_of_station(missile_station));
    current_weapon = WEAPON_ATGM_9M114;  // whatever the group's first pylon holds
    player_weapons.current_pod = missile_station;
  }
}

// ---- the helicopter's model

Object3dInstance* sub_instance(Object3dInstance* parent, int32_t i) {
  // Gives null for a missing parent, an index out of range or a slot already emptied, so callers
  // can chain lookups and test once.
  if (!parent || !parent->sub_instances || i < 0 || i >= parent->sub_instance_count) return nullptr;
  return parent->sub_instances[i];
}

Object3dInstance* pod_of_station(int32_t s) {
  if (s < 0 || s >= VREL_PYLONS) return nullptr;
  return vrel_pod_pointers[vrel_pod_indicies[s]];
}

// Takes a sub-instance off its parent for good.
void remove_sub_instance(Object3dInstance* parent, int32_t i) {
  // The slot is set to null and the list is not closed up, so the other children keep their
  // indices, which the missile counts rely on.
  Object3dInstance* child = sub_instance(parent, i);
  if (!child) return;
  destruct_3d_object(child);
  parent->sub_instances[i] = nullptr;
}

// Runs after the count has gone down, so the remaining rounds are the index of the missile that
// left: a rack going from 4 to 3 loses child 3. The launch point used rounds - 1 before the count,
// which is the same child.
void take_round_off_model(int32_t type, int32_t s) {
  Object3dInstance* pod = pod_of_station(s);
  if (!pod) return;
  const int32_t pod_number = pod->object_number;
  const bool rack = (type == WEAPON_AGM_114A || type == WEAPON_AGM_114B) && pod_number == POD_HELLFIRE_RACK;
  const bool rail = type == WEAPON_R60_AAM && (pod_number == POD_R60_RAIL_EVEN || pod_number == POD_R60_RAIL_ODD);
  if (rack || rail) {
    remove_sub_instance(pod, station(s).rounds);
    return;
  }
  // A bomb is the pod itself, so it comes off the wing. Station 2 has slot 4, child 1 of the left
  // wing; station 3 has slot 8, child 1 of the right. The child is removed if it is still this
  // pod, and the pointer is cleared so that later lookups do not reach a destroyed object.
  if (type >= WEAPON_FAB500 && type <= WEAPON_FAE500 && s < 4) {
    const int32_t slot = vrel_pod_indicies[s];
    const bool left = slot < 7;
    Object3dInstance* wing = sub_instance(user_drone ? &user_drone->instance : nullptr,
                                          left ? VREL_LEFT_WING_SUB_OBJECT : VREL_RIGHT_WING_SUB_OBJECT);
    const int32_t index = slot - (left ? 3 : 7);
    if (sub_instance(wing, index) == pod) remove_sub_instance(wing, index);
    vrel_pod_pointers[slot] = nullptr;
  }
}

// ---- firing

TargetRecord* player_target() {
  // Returns the live record of the silicon gunner, not a copy, or null when it holds no target.
  TargetRecord* target = &silicon_gunner.current_target;
  return target->kind != TARGET_NONE ? target : nullptr;
}

// The station's count and the type's total go down together; vrel_weapon_available reads the total
// and the group checks read the stations.
void count_down(int32_t s, int32_t type) {
  if (infinite_weapons) return;
  --station(s).rounds;
  --vrel_weapons.rounds_per_type[type];
}

void take_mass_off(int32_t type) {
  if (!infinite_weapons) add_model_mass(-weapons_data[type].round_mass);
}

// Passes null through, so callers can wrap a construct call directly and test the result once.
WeaponRound* launched(WeaponRound* round) {
  if (!round) return nullptr;
  launch_round(round);
  player_weapons.last_round = round;
  return round;
}

// The number of rounds that left; `first` is the one at the barrel.
int32_t fire_turret_gun(TargetRecord* shooter, TargetRecord* target, WeaponRound*& first) {
  // Fires a burst for the frame, counting each shot itself; release() therefore returns early for
  // the gun and does not count again.
  first = nullptr;
  if (vrel_faults & FAULT_TURRET_GUN) return 0;
  if (position_turret_gun() == TURRET_CANNOT_BEAR) return 0;
  const WeaponData& gun = weapons_data[WEAPON_TURRET_GUN];
  const int32_t interval = std::max(gun.shot_interval, 1);
  // In a single-player game the burst follows the frame time: a frame_time of 0.25 with a
  // shot_interval of 10 gives 0.25 * 200 / 10 = 5 shots. Other modes ask for 4. The interval was
  // raised to at least 1 to avoid dividing by zero.
  int32_t shots = game_mode == GAME_MODE_SINGLE ? static_cast<int32_t>(frame_time * 200 / interval) : 4;
  // The burst is cut to the rounds left, so 5 shots with 2 rounds become 2. The inner max keeps
  // the upper bound from falling below the lower one, which std::clamp requires.
  shots = std::clamp(shots, 1, std::max(station(TURRET_GUN_STATION).rounds, 1));
  weapons.turret_gun_fired = 1;
  Viewpoint at = get_vrel_weapon_launch_viewpoint(WEAPON_TURRET_GUN);
  const int32_t step = gun.launch_speed / interval;
  int32_t fired = 0;
  for (int32_t i = 0; i < shots; ++i) {
    if (WeaponRound* round = construct_unguided_weapon(WEAPON_TURRET_GUN, at, shooter, user_drone)) {
      if (!target) round->flags |= ROUND_HOMING;
      launched(round);
      if (!first) first = round;
      ++fired;
    }
    count_down(TURRET_GUN_STATION, WEAPON_TURRET_GUN);
    // Spaces the burst along the barrel's axis, each round starting `step` further out than the
    // one before. A point under the terrain is not taken, so the remaining rounds start from the
    // last point above ground.
    Viewpoint next = at;
    next.x = add_wrapping(at.x, multiply_fixed(at.matrix.m[1][0], step));
    next.y = add_wrapping(at.y, multiply_fixed(at.matrix.m[1][1], step));
    next.z = add_wrapping(at.z, multiply_fixed(at.matrix.m[1][2], step));
    if (next.z >= get_terrain_elevation(next.x, next.y)) at = next;
  }
  return fired;
}

bool level_enough_to_release() {
  // Binary angles wrap, so a negative tilt is a large unsigned value: -10 degrees reads as 350,
  // which is at or above 315 and passes. Exactly 45 degrees either way still passes.
  const auto within = [](int32_t angle) {
    const BinaryAngle a = static_cast<BinaryAngle>(angle);
    return a <= RELEASE_ATTITUDE_LIMIT || a >= 0u - RELEASE_ATTITUDE_LIMIT;
  };
  return within(model_pitch) && within(model_roll);
}

// One release of the type from the current pod: the rounds that left.
// The other machines fire what the peers are told; a KMGU release is told by
// its last container, since they make the mine cloud with the containers.
int32_t release(int32_t type, TargetRecord* shooter, TargetRecord* target) {
  if (type == WEAPON_TURRET_GUN) {
    // The peers are told where the barrel is: the burst's first round.
    WeaponRound* first = nullptr;
    const int32_t fired = fire_turret_gun(shooter, target, first);
    if (fired) notify_remote_users_of_fire(first);
    return fired;
  }
  WeaponRound* told = nullptr;
  // Must be read before count_down, because a missile's place on its rack is found from the rounds
  // still there. `from` refers to the shared launch_viewpoint, so a further call would move it.
  const Viewpoint& from = get_vrel_weapon_launch_viewpoint(type);
  const int32_t s = player_weapons.current_pod;
  switch (type) {
    case WEAPON_AGM_114A: case WEAPON_ATGM_9M114: case WEAPON_AGM_114B: case WEAPON_STINGER:
    case WEAPON_R60_AAM: {
      // The case ends without counting if no round could be built, so a failed launch costs
      // nothing.
      WeaponRound* round = launched(construct_guided_weapon(type, from, shooter, shooter, target, user_drone));
      if (!round) return 0;
      told = round;
      notify_launch_vrel_weapon(round);
      notify_iti_missile_launch(round);
      // The other types of this case were loaded with mass 0, so taking a round's mass off for
      // them would make the helicopter too light.
      if (type == WEAPON_ATGM_9M114 || type == WEAPON_R60_AAM) take_mass_off(type);
      break;
    }
    case WEAPON_HYDRA_M255: case WEAPON_HYDRA_M261: case WEAPON_S8: case WEAPON_S5: {
      WeaponRound* round = construct_unguided_weapon(type, from, shooter, user_drone);
      if (!round) return 0;
      if (!target) round->flags |= ROUND_HOMING;
      told = launched(round);
      notify_launch_vrel_weapon(told);
      if (type == WEAPON_S8 || type == WEAPON_S5) take_mass_off(type);
      break;
    }
    case WEAPON_UPK23_250:
      weapons.cannon_pod_fired = 1;
      told = launched(construct_guided_weapon(type, from, shooter, shooter, target, user_drone));
      if (!told) return 0;
      break;
    case WEAPON_KMGU: case WEAPON_FAB500: case WEAPON_FAB250: case WEAPON_OFAB250: case WEAPON_FAE500: {
      // Refused in a steep attitude before anything is built or counted.
      if (!level_enough_to_release()) return 0;
      WeaponRound* last = nullptr;
      // One KMGU round stands for all 36 containers: a release lowers the count by 1, not by 36.
      const int32_t containers = type == WEAPON_KMGU ? KMGU_CONTAINERS : 1;
      for (int32_t i = 0; i < containers; ++i) {
        WeaponRound* round = construct_simple_weapon(type, from, shooter, weapons_data[type].seeker_or_spread, user_drone);
        if (round) last = launched(round);
      }
      told = last;
      // The mine cloud becomes `last`, so the local launch notice names the cloud while `told`
      // keeps the last container.
      if (type == WEAPON_KMGU) {
        const int32_t fall = weapons_data[WEAPON_MINE_CLOUD].seeker_or_spread;
        if (WeaponRound* cloud = construct_simple_weapon(WEAPON_MINE_CLOUD, from, shooter, fall, user_drone))
          last = launched(cloud);
      }
      if (!last) return 0;
      notify_launch_vrel_weapon(last);
      take_mass_off(type);
      break;
    }
    default:
      VREL_FATAL("Vrel can't fire weapon requested: %s(%d).", weapon_names[type] ? weapon_names[type] : "", type);
      return 0;
  }
  // Reached after a successful release; `s` is the station the launch point was taken from.
  count_down(s, type);
  notify_remote_users_of_fire(told);
  return 1;
}

// Returns 1 if something left. The second_bomb form is the call fire() makes on itself to drop the
// other bomb of a pair with one key press; it skips the key check, so the key is not passed to the
// partner machine twice.
int fire(int32_t key, bool second_bomb) {
  if (die_flag != DIE_FLYING || wait_for_space_bar_release) return 0;
  if (!second_bomb && !take_weapon_key(key)) return 0;
  if (!armed || !is_payload_code(current_weapon) || !user_drone) return 0;
  const int32_t type = current_weapon;
  WeaponLoadout& load = vrel_weapons;
  // The second bomb checks for a station and rounds but not for the time, because the first has
  // just pushed the type's next fire time into the future.
  if (second_bomb ? load.next_station_per_type[type] < 0 || load.rounds_per_type[type] <= 0
                  : !vrel_weapon_available(type))
    return 0;
  // With the gunner running and a surface target held, these weapons wait for the computed moment.
  // A refusal costs nothing, and as the held space bar is registered too, the next repeat asks
  // again. The second bomb does not wait.
  if (type >= WEAPON_FAB500 && type <= WEAPON_S5 && !second_bomb) {
    const TargetRecord& t = silicon_gunner.current_target;
    player_weapons.cc_weapon_release =
        silicon_gunner.sg_status && t.kind != TARGET_NONE &&
        get_target_classification(&silicon_gunner.current_target) == TARGET_CLASS_SURFACE;
    if (player_weapons.cc_weapon_release && !is_time_to_release()) return 0;
  }
  TargetRecord* shooter = &user_drone->own_target;
  TargetRecord* target = player_target();
  // Set before release(), which takes both the launch point and the station to count down from it.
  player_weapons.current_pod = load.next_station_per_type[type];
  if (get_runtime_random_number() % FIRING_CHATTER_CHANCE == 0) play_cockpit_effect(EFFECT_FIRING_CHATTER);
  if (!release(type, shooter, target)) return 0;

  // Tells a drone that it was fired at. The owner pointer is cast to a Drone just after owner_kind
  // has confirmed it.
  if (target && target->kind == TARGET_MOBILE_OBJECT && target->object) {
    const auto* instance = static_cast<const Object3dInstance*>(target->object);
    if (instance->owner_kind == INSTANCE_OWNER_DRONE) notify_drone_fired_at(static_cast<Drone*>(instance->owner), shooter);
  }
  load.next_fire_time_per_type[type] = now() + weapons_data[type].shot_interval;
  const int32_t s = player_weapons.current_pod;
  // Follows release(), which lowered the count this reads. With infinite weapons the count stays,
  // so the missile stays on the model too.
  if (!infinite_weapons) take_round_off_model(type, s);

  // Alternates sides: after station 0 the next shot comes from 1, then 0 again. The gun is its own
  // partner and stays where it is.
  const int32_t partner = load.partner[s];
  player_weapons.current_pod = partner;
  load.next_station_per_type[type] = partner;
  // With the partner empty, the search starts again from the lowest station, which may lead back
  // to `s` or on to another pair.
  if (load.stations[partner].rounds <= 0) recompute_next_stations();

  // The group's last station has run out, so another group is chosen and its weapon held back for
  // RESELECT_DELAY ticks, unless it was already due later or nothing is left.
  if (currently_armed_pod != ARMED_NONE && station(last_station_of(currently_armed_pod)).rounds <= 0) {
    alternative_select_next_weapon();
    if (is_payload_code(current_weapon)) load.next_fire_time_per_type[current_weapon] = now() + RESELECT_DELAY;
  }
  // Drops the partner's bomb at once. If the first bomb emptied the group, the reselection above
  // has set wait_for_space_bar_release, so this call returns 0 and no newly chosen bomb falls. The
  // flag passed as true stops the recursion after one step.
  if (!second_bomb && is_payload_code(current_weapon) && current_weapon != WEAPON_KMGU &&
      weapons_data[current_weapon].category == WEAPON_CATEGORY_BOMB)
    fire(key, true);
  return 1;
}

// ---- decoys

int32_t drop_decoy(int32_t s, int32_t type, int32_t wait) {
  // Does nothing without a drone, before the type's next fire time or with the station empty.
  // `wait` sets the gap to the next drop, which the callers choose separately for flares and
  // chaff.
  WeaponLoadout& load = vrel_weapons;
  if (!user_drone || now() < load.next_fire_time_per_type[type] || load.stations[s].rounds <= 0) return 0;
  if (type == WEAPON_FLARE) {
    drone_do_flare(user_drone);
  } else {
    drone_do_chaff(user_drone);
  }
  count_down(s, type);
  load.next_fire_time_per_type[type] = now() + wait;
  if (type == WEAPON_FLARE) notify_remote_users_of_flare();
  else notify_remote_users_of_chaff();
  return 1;
}

// A null `on_text` suppresses the panel message for both directions; the sound plays either way.
void toggle(int32_t& mode, int32_t on_effect, int32_t off_effect, const char* on_text, const char* off_text) {
  mode = !mode;
  play_cockpit_effect(mode ? on_effect : off_effect);
  if (on_text) add_comms_panel_message(mode ? on_text : off_text, AUTO_MESSAGE_PRIORITY, AUTO_MESSAGE_TICKS);
}

// ---- keys

int select_key(KeyCode key, KeyBinding*) { return select_or_unarm_weapon(key); }
int fire_key(KeyCode key, KeyBinding*) {
  // The held bit is removed, so a first press and its repeats reach fire() as the same key.
  fire_weapon(key & ~KEY_HELD);
  return 1;
}
// The key is reported as handled even when the seat does not allow it, as in the other toggle
// handlers.
int auto_chaff_release_key(KeyCode key, KeyBinding*) {
  if (take_weapon_key(key)) toggle_auto_chaff_release();
  return 1;
}
int auto_flare_release_key(KeyCode key, KeyBinding*) {
  if (take_weapon_key(key)) toggle_auto_flare_release();
  return 1;
}
int auto_chaff_key(KeyCode key, KeyBinding*) {
  if (take_weapon_key(key)) toggle_auto_chaff();
  return 1;
}

}  // namespace

// Code 0, an empty station, is accepted on every station in range. Beyond that the gun, flare and
// chaff stations take their own code alone.
bool is_payload_code_valid(int32_t s, int32_t code) {
  if (code == 0) return s >= 0 && s < VREL_WEAPON_STATIONS;
  switch (s) {
    case TURRET_GUN_STATION: return code == WEAPON_TURRET_GUN;
    case FLARE_STATION: return code == WEAPON_FLARE;
    case CHAFF_STATION: return code == WEAPON_CHAFF;
    default:
      // The pylon codes form two ranges, with the flares and chaff left out between them. The
      // check does not depend on which pylon is asked about.
      return s >= 0 && s < VREL_PYLONS &&
             ((code >= WEAPON_AGM_114A && code <= WEAPON_STINGER) || (code >= WEAPON_R60_AAM && code <= WEAPON_ATGM_9M114));
  }
}

// The full load of one station, by payload code. An unknown code and 0 both give no rounds.
int32_t get_payload_rounds(int32_t type, int32_t s) {
  switch (type) {
    case 2: case 3: case 11: return 4;
    case 4: case 5: return 19;
    case 6: case 9: return 2;
    case 7: case 8: return DECOYS_AT_START;
    case 10: return 250;
    case 12: case 13: case 14: case 15: return 1;
    case 16: return 20;
    case 17: return 32;
    case 18: return s == 2 || s == 3 ? 2 : 1;  // the outer pylons carry two tubes
    case 19: return TURRET_GUN_ROUNDS;
    default: return 0;
  }
}

void register_weapons_keys() {
  trace_startup_step("register_weapons_keys");
  // Registered with any modifiers because select_or_unarm_weapon tests for Ctrl itself: plain
  // Enter steps on, Ctrl with Enter disarms.
  register_key(KEY_ANY_MODIFIERS | KEY_ENTER, select_key);
  register_key(KEY_SPACE, fire_key);
  register_key(KEY_HELD | KEY_SPACE, fire_key);
  register_key(KEY_C, auto_chaff_release_key);
  register_key(KEY_F, auto_flare_release_key);
  register_key(KEY_R, transmit_recon);
  register_key(KEY_CTRL_BIT | KEY_C, auto_chaff_key);
}

// Starts from bare pylons: the station codes are cleared before rebuild_load, which then fills
// just the gun, flares and chaff. Fire times and player_weapons are cleared too.
void initialise_vrel_weapons() {
  WeaponLoadout& load = vrel_weapons;
  const WeaponLoadout fresh = empty_loadout();
  std::copy(std::begin(fresh.partner), std::end(fresh.partner), load.partner);
  for (WeaponStation& s : load.stations) s = {};
  std::fill(std::begin(load.next_fire_time_per_type), std::end(load.next_fire_time_per_type), 0);
  load.stations[FLARE_STATION].rounds = DECOYS_AT_START;
  load.stations[CHAFF_STATION].rounds = DECOYS_AT_START;
  player_weapons = PlayerWeaponsFlight{};
  wait_for_space_bar_release = 0;
  rebuild_load();
  std::fill(std::begin(vrel_pod_object_numbers), std::end(vrel_pod_object_numbers), 0);
}

// Refills the load from the codes now in the stations and leaves the player_weapons toggles and
// fire times as they were.
void reinitialise_vrel_weapons() {
  trace_startup_step("reinitialise_vrel_weapons");
  rebuild_load();
}

// Returns 1 even when the seat refuses the key, so the key counts as handled.
int select_or_unarm_weapon(int32_t key) {
  if (!take_weapon_key(key)) return 1;
  if (key & KEY_CTRL_BIT) {
    if (die_flag == DIE_FLYING && armed) {
      play_cockpit_effect(EFFECT_DISARMED);
      set_hud_mode(HUD_MODE_NAVIGATION);
      armed = 0;
      select_nothing();
    }
    return 1;
  }
  // On the ground the selection does not step; the key then just refreshes the HUD mode and sound
  // for the present state.
  if (!vrel_landed) next_weapon();
  if (armed) {
    set_hud_mode(HUD_MODE_WEAPONS);
  } else {
    set_hud_mode(HUD_MODE_NAVIGATION);
    play_cockpit_effect(EFFECT_NOTHING_SELECTED);
  }
  return 1;
}

// Steps through gun, inner pair, outer pair and wingtips, then to nothing, so the press after the
// last group starts again at the gun.
void next_weapon() {
  int32_t group = currently_armed_pod;
  if (group == ARMED_NONE) {
    if (station(TURRET_GUN_STATION).rounds > 0) {
      take_group(ARMED_TURRET_GUN);
      announce_weapon();
      return;
    }
    group = ARMED_TURRET_GUN;  // straight on to the pairs
  }
  // A group is taken when it has rounds and a weapon other than the one
  // just left, so pairs of one type are a single step.
  constexpr int32_t order[] = {ARMED_TURRET_GUN, ARMED_INNER_PAIR, ARMED_OUTER_PAIR, ARMED_WINGTIPS};
  // `group` advances inside the loop, so a group passed over leads straight to the next test. With
  // S8 on both inner and outer pairs and R60 on the wingtips, a step from the inner pair skips the
  // outer one and takes the wingtips.
  for (int32_t i = 0; i + 1 < 4; ++i) {
    if (group != order[i]) continue;
    group = order[i + 1];
    if (group_loaded(group) && station(type_station_of(group)).type != current_weapon) {
      take_group(group);
      announce_weapon();
      return;
    }
  }
  select_nothing();
  armed = 0;
  set_hud_mode(HUD_MODE_NAVIGATION);
}

// Chooses for the player when a group runs dry: the next loaded pair outwards, then the gun as the
// last resort. Unlike next_weapon it does not stop at nothing while the gun has rounds.
void alternative_select_next_weapon() {
  constexpr int32_t pairs[] = {ARMED_INNER_PAIR, ARMED_OUTER_PAIR, ARMED_WINGTIPS};
  int32_t chosen = ARMED_NONE;
  for (int32_t group : pairs) {
    // Pairs at or before the current one are passed over, so an emptied outer pair leads to the
    // wingtips and not back inwards. From the gun or from no selection all three pairs are tried.
    if (currently_armed_pod != ARMED_TURRET_GUN && currently_armed_pod != ARMED_NONE && group <= currently_armed_pod)
      continue;
    if (group_loaded(group)) {
      chosen = group;
      break;
    }
  }
  if (chosen == ARMED_NONE && group_loaded(ARMED_TURRET_GUN)) chosen = ARMED_TURRET_GUN;
  // `armed` keeps its value here; current_weapon at 0 is what makes fire() refuse.
  if (chosen == ARMED_NONE) {
    select_nothing();
    wipe_iti_data();
    set_hud_mode(HUD_MODE_NAVIGATION);
  } else {
    take_group(chosen);
  }
  announce_weapon();
  wait_for_space_bar_release = 1;
}

// Weapons without a case here are selected silently.
void announce_weapon() {
  if (!armed) return;
  int32_t effect = 0;
  switch (current_weapon) {
    case WEAPON_R60_AAM: effect = 142; break;
    case WEAPON_UPK23_250: effect = 149; break;
    case WEAPON_KMGU: effect = 150; break;
    case WEAPON_FAB500: effect = 146; break;
    case WEAPON_FAB250: case WEAPON_OFAB250: effect = 145; break;
    case WEAPON_FAE500: effect = 148; break;
    case WEAPON_S8: effect = 144; break;
    case WEAPON_S5: effect = 143; break;
    case WEAPON_ATGM_9M114: effect = 141; break;
    case WEAPON_TURRET_GUN: effect = 151; break;
    default: return;
  }
  play_cockpit_effect(effect);
}

int fire_weapon(int32_t key) { return fire(key, false); }

namespace {
constexpr int32_t REACH_STATIONS = TURRET_GUN_STATION + 1;
// Collects types without looking at rounds, so an empty station still counts towards the reach
// until its code changes.
std::array<int32_t, REACH_STATIONS> reach_types() {
  std::array<int32_t, REACH_STATIONS> types{};
  for (int32_t i = 0; i < REACH_STATIONS; ++i) types[i] = vrel_weapons.stations[i].type;
  return types;
}
}  // namespace

int32_t get_user_drone_max_weapon_range() {
  // The temporary array lives until the call returns, so its data pointer is valid for just this
  // call.
  return get_stations_max_weapon_range(reach_types().data(), REACH_STATIONS);
}
int32_t get_user_drone_min_weapon_range() {
  return get_stations_min_weapon_range(reach_types().data(), REACH_STATIONS);
}

// Needs a station to fire from, a fire time that has come and rounds left. The range check comes
// first because `type` indexes the arrays.
int32_t vrel_weapon_available(int32_t type) {
  if (!is_payload_code(type)) return 0;
  const WeaponLoadout& load = vrel_weapons;
  return load.next_station_per_type[type] >= 0 && now() >= load.next_fire_time_per_type[type] &&
         load.rounds_per_type[type] > 0;
}

int32_t release_flare(int32_t key) {
  // A key of 0 marks a call that did not come from the keyboard and skips the seat check.
  if (key && !take_weapon_key(key)) return 0;
  // Flares may follow each other at half their shot interval, chaff at the full one.
  return drop_decoy(FLARE_STATION, WEAPON_FLARE, weapons_data[WEAPON_FLARE].shot_interval / 2);
}

int32_t release_chaff(int32_t key) {
  if (key && !take_weapon_key(key)) return 0;
  return drop_decoy(CHAFF_STATION, WEAPON_CHAFF, weapons_data[WEAPON_CHAFF].shot_interval);
}

// Drives the two automatic release toggles; player_weapons.auto_chaff is a separate switch that is
// not read here.
void update_chaff_flares() {
  trace_startup_step("update_chaff_flares");
  if (!user_drone) return;
  if (player_weapons.auto_chaff_release) make_drone_chaff(user_drone);
  if (player_weapons.auto_flare_release) make_drone_flare(user_drone);
}

void toggle_auto_chaff_release() {
  toggle(player_weapons.auto_chaff_release, EFFECT_CHAFF_ON, EFFECT_CHAFF_OFF, "AUTO CHAFF ON", "AUTO CHAFF OFF");
}
void toggle_auto_flare_release() {
  toggle(player_weapons.auto_flare_release, EFFECT_FLARES_ON, EFFECT_FLARES_OFF, "AUTO FLARE ON", "AUTO FLARE OFF");
}
void toggle_auto_chaff() { toggle(player_weapons.auto_chaff, EFFECT_CHAFF_ON, EFFECT_CHAFF_OFF, nullptr, nullptr); }

// Where a round of the type starts, for the station in current_pod. The result is a reference to
// the shared launch_viewpoint, so a caller that needs it across another call must copy it, as
// fire_turret_gun does.
const Viewpoint& get_vrel_weapon_launch_viewpoint(int32_t type) {
  if (!user_drone) {
    VREL_FATAL("no user drone set!!");
    return launch_viewpoint;
  }
  // Done first because the world positions of the pods and missiles are read below.
  maintain_3d_object(&user_drone->instance);
  const Viewpoint& body = user_drone->viewpoint;
  const int32_t s = player_weapons.current_pod;
  Object3dInstance* pod = pod_of_station(s);
  // The fallback for a station without a pod on the model, such as one whose bomb has gone.
  const auto pod_or_body = [&]() -> const Viewpoint& { return pod && pod->world ? *pod->world : body; };
  switch (type) {
    case WEAPON_AGM_114A: case WEAPON_AGM_114B: case WEAPON_R60_AAM: {
      // Rounds leave from the highest child down: with 4 left the missile is child 3. If it has no
      // world position the pod serves, and failing that the body.
      const Object3dInstance* missile = s >= 0 && s < VREL_PYLONS ? sub_instance(pod, station(s).rounds - 1) : nullptr;
      launch_viewpoint = missile && missile->world ? *missile->world : pod_or_body();
      break;
    }
    case WEAPON_HYDRA_M255: case WEAPON_HYDRA_M261: case WEAPON_STINGER: case WEAPON_S8: case WEAPON_S5:
    case WEAPON_ATGM_9M114:
      launch_viewpoint = pod_or_body();
      // Starts tube weapons a little below the pod; the Stinger is left at the pod itself.
      if (type != WEAPON_STINGER) launch_viewpoint.z = subtract_wrapping(launch_viewpoint.z, ROCKET_DROP_BELOW);
      break;
    case WEAPON_FLARE: case WEAPON_CHAFF:
      launch_viewpoint = body;
      launch_viewpoint.z = subtract_wrapping(launch_viewpoint.z, DECOY_DROP_BELOW);
      break;
    case WEAPON_UPK23_250: case WEAPON_KMGU: case WEAPON_FAB500: case WEAPON_FAB250: case WEAPON_OFAB250:
    case WEAPON_FAE500:
      launch_viewpoint = pod_or_body();
      // The raise applies to a real pod position and not to the body used in its place.
      if (pod && pod->world) launch_viewpoint.z = add_wrapping(launch_viewpoint.z, RELEASE_RAISED);
      break;
    case WEAPON_TURRET_GUN:
      position_turret_gun();
      launch_viewpoint = turret_gun.turret_gun_vp ? *turret_gun.turret_gun_vp : body;
      break;
    default: VREL_FATAL("Tried to get launch viewpoint for illegal/unknown weapon type");
  }
  return launch_viewpoint;
}

WeaponRound* get_last_round_fired() { return player_weapons.last_round; }

// Counts the rounds of the selected type on all stations, not just those of the selected group.
int32_t get_vrel_current_weapon_rounds_left() {
  return is_payload_code(current_weapon) ? vrel_weapons.rounds_per_type[current_weapon] : 0;
}

// Tells whether the last first-bomb or rocket trigger pull was under computed release; pulls with
// other weapon types leave the value unchanged.
int32_t get_cc_weapon_release_state() { return player_weapons.cc_weapon_release; }

void store_vrel_weapons() {
  trace_startup_step("store_vrel_weapons");
  vrel_reserve_weapons = vrel_weapons;
}

// Hands the stored copy to restore_weapon_load, so store_vrel_weapons must have run before for it
// to hold a real load.
void restore_vrel_weapons() {
  trace_startup_step("restore_vrel_weapons");
  restore_weapon_load(vrel_weapons, vrel_reserve_weapons);
}

}  // namespace vrel
