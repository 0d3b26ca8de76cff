/*
 * Keeps the armament of drones: which slot is selected, when it may fire, what it launches, and
 * how a drone reacts to being shot at. Set-up fills the slot loads from the object header and
 * derives four ranges and the has-weapon flags from them. make_drone_fire then picks a slot for
 * the current target, checks it, launches, and takes one off the load, rescanning the supply when
 * a slot runs dry. Hits on the reaction side feed back into the same drone state, as an attacker
 * may become the new target. Radio and laser message timers sit in one state object shared by all
 * drones.
 */
#include "source/drone/drone_weapons.h"

#include <algorithm>

#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/view_core.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/maths/angles.h"
#include "library/maths/matrix.h"
#include "library/maths/vectors.h"
#include "source/avionics/comms_panel.h"
#include "source/avionics/views.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_tasks.h"
#include "source/game_state.h"
#include "source/sound/sound_effects.h"
#include "source/time_of_day.h"
#include "source/warmodel/target_acquisition.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/firing_solutions.h"
#include "source/weapons/targets.h"
#include "source/weapons/threat_warnings.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"

namespace vrel {

// One instance serves every drone, so a message triggered by one bomber or ship also holds back
// the same message from the others.
DroneWeaponsState drone_weapons_state;

namespace {

// Returned for a drone without a usable slot. The clock stays below it, so the time test in
// drone_can_fire refuses the shot.
constexpr int32_t NO_FIRE_TIME = 0x7FFFFFFF;
// Starting value for the minimum searches, large enough that the first real minimum range replaces
// it in std::min.
constexpr int32_t NO_MINIMUM = 0x7FFFFFFF;
constexpr int32_t LASER_BOMBER_LOAD = 10;
// Decoys within this many ticks of impact.
constexpr int32_t MISSILE_REACTION_TIME = 1200;
constexpr int32_t CHAFF_BEHIND = 4200;
constexpr int32_t CHAFFED_WINDOW = 1000;

// Radio and cockpit effects.
constexpr int32_t EFFECT_DESIGNATE = 76;
constexpr int32_t EFFECT_ILLUMINATED = 77;
constexpr int32_t EFFECT_BOMBS_AWAY = 78;
constexpr int32_t EFFECT_SHIP_ATTACKED = 80;
constexpr int32_t EFFECT_GROUND_FIRE = 322;
constexpr int32_t EFFECT_EWR_SEARCH = 325;
constexpr int32_t EFFECT_EWR_TRACK = 326;

int32_t now() { return game_clock_time; }
bool loaded(const Drone* d, int32_t slot) { return d->weapon_slots[slot].load > 0; }
int32_t object_of(const Drone* d) { return d->instance.object_number; }
int32_t task_type_of(const Drone* d) { return d->task ? d->task->type : TASK_UNKNOWN; }
int32_t side_of(const Drone* d) { return d->task ? d->task->side : SIDE_NONE; }
bool is_aircraft(const Drone* d) {
  return d->drone_class == DRONE_CLASS_HELICOPTER || d->drone_class == DRONE_CLASS_FIXED_WING;
}
// Strategic bombers count as still bombing for the whole task, while tactical ones stop once
// DRONE_HAS_DROPPED_BOMBS is set and may then choose other weapons.
bool bombs_before_release(const Drone* d) {
  const int32_t task = task_type_of(d);
  return task == TASK_BOMBING_STRATEGIC || (task == TASK_BOMBING_TACTICAL && !(d->flags & DRONE_HAS_DROPPED_BOMBS));
}

// A laser-guided bomber's slot 1 holds the laser-guided bomb whatever its
// header says.
int32_t slot_weapon(const Drone* d, int32_t slot) {
  if (slot == 1 && task_type_of(d) == TASK_BOMBING_LASER_GUIDED) return WEAPON_LASER_GUIDED_BOMB;
  return get_drone_header_weapon_type(object_of(d), slot);
}
int32_t max_range_of(const Drone* d, int32_t slot) { return get_weapon_data(slot_weapon(d, slot)).maximum_range; }
int32_t min_range_of(const Drone* d, int32_t slot) { return get_weapon_data(slot_weapon(d, slot)).minimum_range; }
// Both ends are exclusive: with a window of 500 to 3000, a range of exactly 500 or 3000 does not
// fit.
bool in_window(const Drone* d, int32_t slot, int32_t r) { return min_range_of(d, slot) < r && r < max_range_of(d, slot); }
bool is_air_pod(int32_t type) { return type == WEAPON_R60_AAM || type == WEAPON_UPK23_250; }
bool is_bomb(int32_t type) { return get_weapon_data(type).category == WEAPON_CATEGORY_BOMB; }

// Slot and type must change together, because load and fire time are read through the slot while
// the launch goes by the type. The armed flags are left alone.
void select_slot(Drone* d, int32_t slot) {
  d->weapon_slot = static_cast<uint8_t>(slot);
  d->weapon_type = slot_weapon(d, slot);
}
// Drops the armed flag as well as the slot, so has_slot fails and the load and fire-time accessors
// fall back to their defaults.
void clear_weapon(Drone* d) {
  d->weapon_type = 0;
  d->weapon_slot = NO_SLOT;
  d->flags &= ~(DRONE_IS_ARMED | DRONE_HAS_ONLY_ONE_WEAPON);
}
// Guards the slot array: NO_SLOT must not be used as an index, so the accessors below ask here
// first.
bool has_slot(const Drone* d) { return (d->flags & DRONE_IS_ARMED) && d->weapon_slot < DRONE_WEAPON_SLOTS; }

// Gives null for fixed points, empty records and mobile objects owned by something other than a
// drone, so callers must test the result before using it.
Drone* drone_of_target(const TargetRecord* t) {
  if (!t || t->kind != TARGET_MOBILE_OBJECT || !t->object) return nullptr;
  auto* instance = static_cast<Object3dInstance*>(t->object);
  return instance->owner_kind == INSTANCE_OWNER_DRONE ? static_cast<Drone*>(instance->owner) : nullptr;
}
bool in_use(const TargetRecord* t) { return t && t->kind != TARGET_NONE; }

// Needs a target, since drone->target is passed on without a check. The callers in the weapon
// choice run only after in_use has passed.
int32_t range_to_target(const Drone* d) {
  const Vector3 t = get_target_pos(d->target);
  return get_approx_3d_range(subtract_wrapping(t.x, d->viewpoint.x), subtract_wrapping(t.y, d->viewpoint.y),
                             subtract_wrapping(t.z, d->viewpoint.z));
}

// Maximum goes before minimum for each kind. The maximum search clears the has-weapon flag when
// nothing is loaded, and the minimum search then sees that and stores 0 instead of leaving
// NO_MINIMUM behind.
void calculate_ranges(Drone* d) {
  calculate_drone_air_weapon_max_range(d);
  calculate_drone_air_weapon_min_range(d);
  calculate_drone_ground_weapon_max_range(d);
  calculate_drone_ground_weapon_min_range(d);
}

// A weapon type of 0 is the way to say that nothing suits, as drone_can_fire refuses it. A wingman
// searches slots 1 to 3 with the cannon in slot 0 as fallback; other drones weigh only slots 0 and
// 1.
void choose_best_ground_weapon(Drone* d) {
  if (!(d->flags & DRONE_HAS_GROUND_WEAPON)) {
    d->weapon_type = 0;
    return;
  }
  const int32_t r = range_to_target(d);
  if (object_of(d) == WINGMAN_OBJECT) {
    const int32_t task = task_type_of(d);
    const bool bombing = task == TASK_BOMBING_LASER_GUIDED || bombs_before_release(d);
    int32_t chosen = 0;
    // Counting down lets a lower slot overwrite a higher one, so if slots 3 and 1 both fit, slot 1
    // is chosen.
    for (int32_t slot = 3; slot >= 1; --slot) {
      if (!loaded(d, slot)) continue;
      const int32_t type = slot_weapon(d, slot);
      // On a bombing task any loaded bomb fits, whatever the range. Otherwise bombs and air-to-air
      // missiles are left out and the range must lie inside the window.
      const bool fits = bombing ? is_bomb(type) : type != WEAPON_R60_AAM && !is_bomb(type) && in_window(d, slot, r);
      if (fits) chosen = slot;
    }
    select_slot(d, chosen);
    return;
  }
  // Slot 1 is taken here without looking at its load or range; an empty slot is turned away later
  // by the load check in drone_can_fire.
  if (bombs_before_release(d)) {
    select_slot(d, 1);
  } else if (!(loaded(d, 0) && loaded(d, 1))) {
    // With at most one of the two slots loaded there is nothing to weigh, so the range is not
    // checked here. Slot 0 is also the answer when both are empty.
    select_slot(d, loaded(d, 1) ? 1 : 0);
  } else if (in_window(d, 0, r)) {
    select_slot(d, 0);
  } else if (in_window(d, 1, r)) {
    select_slot(d, 1);
  } else {
    d->weapon_slot = 0;
    d->weapon_type = 0;
  }
}

// Tests the drone's overall air range first, then the window of each slot. Slot 0 takes precedence
// over the others when it is loaded and in its window, and it is also the default when no slot
// fits.
void choose_best_air_weapon(Drone* d) {
  const int32_t r = range_to_target(d);
  if (!(d->flags & DRONE_HAS_AIR_WEAPON) || r < d->ranges[AIR_WEAPON_MIN_RANGE] ||
      r > d->ranges[AIR_WEAPON_MAX_RANGE]) {
    d->weapon_type = 0;
    d->weapon_slot = 0;
    return;
  }
  const bool wingman = object_of(d) == WINGMAN_OBJECT;
  // A wingman carries its stores in slots 1 to 3, where ground weapons may be mixed in and must be
  // skipped. Other drones keep their air weapons in slots 2 to 4, as slot 1 belongs to the ground
  // choice.
  const int32_t highest = wingman ? 3 : 4, lowest = wingman ? 1 : 2;
  int32_t chosen = 0;
  for (int32_t slot = highest; slot >= lowest; --slot) {
    if (wingman && !is_air_pod(slot_weapon(d, slot))) continue;
    if (loaded(d, slot) && in_window(d, slot, r)) chosen = slot;
  }
  if (loaded(d, 0) && in_window(d, 0, r)) chosen = 0;
  select_slot(d, chosen);
}

// The next chaff or flare falls 101 to D + 100 ticks ahead.
int32_t draw_decoy_time(Drone* d, int32_t interval) {
  // The modifier is a percentage, and the product is formed in 64 bits before dividing. An
  // interval of 1000 with a modifier of 50 gives a span of 500.
  const int32_t span = static_cast<int32_t>(int64_t{interval} * get_forces_decoy_interval_modifier() / 100);
  // A span of 0 would make the modulo divide by zero, so the random part is dropped in that case.
  const int32_t random = span > 0 ? get_drone_random(d) % span : 0;
  return now() + span + random + 100;
}

// Matches by the address of the round's instance, so a decoy record must be cleared before that
// round's storage goes to another round.
bool decoy_of(const TargetRecord& decoy, const WeaponRound* round) {
  return decoy.kind == TARGET_MOBILE_OBJECT && decoy.object == &round->instance;
}

// A failed launch passes null and leaves the record empty, which get_drone_chaffed and
// get_drone_flared read as no decoy.
void make_decoy_record(TargetRecord& decoy, WeaponRound* round) {
  decoy = TargetRecord{};
  if (!round) return;
  decoy.kind = TARGET_MOBILE_OBJECT;
  decoy.object = &round->instance;
}

}  // namespace

// With the message time back at 0, the next bomb run speaks its laser prompt at once as soon as
// the clock is past 0.
void reset_laser_bomb_data() {
  drone_weapons_state.old_designation = 0;
  drone_weapons_state.mess_displayed = 0;
  drone_weapons_state.designate_message_time = 0;
}

// The two warning times at 0 are due immediately. The ship message compares elapsed time instead,
// so after this reset it stays silent until the clock has passed 60000.
void reset_drone_warning_times() {
  drone_weapons_state.ewr_warning_time = 0;
  drone_weapons_state.bandit_warning_time = 0;
  drone_weapons_state.ships_attacked_time = 0;
}

// ---------------------------------------------------------------- set-up

void initialise_drone_weapons(Drone* drone) {
  drone->damage = 0;
  drone->damage_at_break_off = 0;
  drone->cap_slot = NO_SLOT;
  drone->target_time = 0;
  drone->own_target = TargetRecord{};
  // This record is how others aim at the drone. They keep a pointer to it, and it points back into
  // the drone, so the drone must stay at the same address while it is in use.
  drone->own_target.kind = TARGET_MOBILE_OBJECT;
  drone->own_target.object = &drone->instance;
  drone->target = nullptr;
  drone->chaff_decoy = TargetRecord{};
  drone->flare_decoy = TargetRecord{};
  drone->round_in_flight = nullptr;
  drone->detection_range = 0;
  drone->weapon_type = 0;
  drone->weapon_slot = NO_SLOT;
  std::fill(std::begin(drone->ranges), std::end(drone->ranges), 0);
  // Both flags have to start raised, because the range calculators return early without them and
  // would never look for a weapon.
  drone->flags |= DRONE_HAS_AIR_WEAPON | DRONE_HAS_GROUND_WEAPON;
  drone->flags &= ~(DRONE_ATTACKING | DRONE_HAS_DROPPED_BOMBS | DRONE_IS_ARMED | DRONE_HAS_ONLY_ONE_WEAPON);
  for (DroneWeaponSlot& slot : drone->weapon_slots) slot = {};
}

// Runs after initialise_drone_weapons, which raises the has-weapon flags that calculate_ranges
// depends on. A header type of 0 marks an empty slot; the others get their initial load and are
// counted to decide whether a choice of weapon is needed.
void initialise_drone_specific_weapons(Drone* drone) {
  const int32_t object = object_of(drone);
  int32_t weapons = 0, last_slot = NO_SLOT, last_type = 0;
  for (int32_t slot = 0; slot < DRONE_WEAPON_SLOTS; ++slot) {
    const int32_t type = get_drone_header_weapon_type(object, slot);
    if (type == 0) continue;
    drone->weapon_slots[slot].load = get_drone_header_weapon_initial_load(object, slot);
    ++weapons;
    last_slot = slot;
    last_type = slot_weapon(drone, slot);
  }
  if (task_type_of(drone) == TASK_BOMBING_LASER_GUIDED) {
    // The bomb counts as an extra weapon when the header gave slot 1 no load. A bomber with just a
    // cannon in slot 0 goes from one weapon to two and is therefore not marked as having only one.
    if (drone->weapon_slots[1].load == 0) {
      ++weapons;
      // A bomber without a header weapon drops the laser-guided bomb.
      if (weapons == 1) {
        last_slot = 1;
        last_type = WEAPON_LASER_GUIDED_BOMB;
      }
    }
    // Replaces whatever load the header gave, so each laser-guided bomber starts with ten bombs.
    drone->weapon_slots[1].load = LASER_BOMBER_LOAD;
  }
  if (weapons == 0) {
    clear_weapon(drone);
  } else if (weapons == 1) {
    drone->flags |= DRONE_IS_ARMED | DRONE_HAS_ONLY_ONE_WEAPON;
    drone->weapon_type = last_type;
    drone->weapon_slot = static_cast<uint8_t>(last_slot);
  } else {
    drone->flags |= DRONE_IS_ARMED;
    drone->flags &= ~DRONE_HAS_ONLY_ONE_WEAPON;
    // Slot 0 is provisional. With several weapons, get_drone_weapon_type selects a slot again for
    // the target each time it is asked.
    drone->weapon_slot = 0;
  }
  // Comes last so that the ban overrides the armed flags set just above. The loads stay in the
  // slots, and the ranges are still worked out from them.
  if (drone->flags & DRONE_NOT_ALLOWED_TO_FIRE) clear_weapon(drone);
  calculate_ranges(drone);
}

// Recounts by what is still loaded rather than by the header. make_drone_fire calls it when a slot
// reaches its last round, so the drone either falls back on its one remaining weapon, keeps
// choosing, or becomes unarmed.
void check_drone_weapon_supply(Drone* drone) {
  int32_t weapons = 0, last_slot = 0;
  for (int32_t slot = 0; slot < DRONE_WEAPON_SLOTS; ++slot) {
    if (!loaded(drone, slot)) continue;
    ++weapons;
    last_slot = slot;
  }
  if (weapons == 0) {
    clear_weapon(drone);
  } else if (weapons == 1) {
    drone->flags |= DRONE_IS_ARMED | DRONE_HAS_ONLY_ONE_WEAPON;
    select_slot(drone, last_slot);
  } else {
    drone->flags |= DRONE_IS_ARMED;
  }
  if (drone->flags & DRONE_NOT_ALLOWED_TO_FIRE) clear_weapon(drone);
  if (object_of(drone) == WINGMAN_OBJECT) {
    // A wingman's bombs may hang in any of slots 1 to 3, so all three must be free of loaded
    // bombs. A wingman that never carried bombs is marked too, which ends the bomb preference of a
    // tactical task.
    bool bombs_left = false;
    for (int32_t slot = 3; slot >= 1; --slot) bombs_left |= loaded(drone, slot) && is_bomb(slot_weapon(drone, slot));
    if (!bombs_left) drone->flags |= DRONE_HAS_DROPPED_BOMBS;
  } else {
    const int32_t bomb = get_drone_header_weapon_type(object_of(drone), 1);
    if ((bomb == WEAPON_BOMB || bomb == WEAPON_LASER_GUIDED_BOMB) && !loaded(drone, 1)) {
      drone->flags |= DRONE_HAS_DROPPED_BOMBS;
    }
  }
  calculate_ranges(drone);
}

// Each range keeps its has-weapon flag only while a loaded weapon of its
// kind is found; once cleared it stays so until the drone is set up anew.
void calculate_drone_air_weapon_max_range(Drone* drone) {
  int32_t& range = drone->ranges[AIR_WEAPON_MAX_RANGE];
  range = 0;
  if (!(drone->flags & DRONE_HAS_AIR_WEAPON)) return;
  // The flag is lowered first and raised again only on a find, so that a drone whose last suitable
  // round is gone loses it here.
  drone->flags &= ~DRONE_HAS_AIR_WEAPON;
  if (object_of(drone) == WINGMAN_OBJECT) {
    // Only the cannon arms a wingman against aircraft.
    if (loaded(drone, 0)) {
      range = get_weapon_data(WEAPON_CANNON).maximum_range;
      drone->flags |= DRONE_HAS_AIR_WEAPON;
    }
    for (int32_t slot = 3; slot >= 1; --slot) {
      if (loaded(drone, slot) && is_air_pod(slot_weapon(drone, slot))) range = std::max(range, max_range_of(drone, slot));
    }
    return;
  }
  // Takes the range of the highest loaded slot and stops there; the ranges of slots 2 to 4 are not
  // compared. Only slot 0 can raise the result afterwards.
  for (int32_t slot = 4; slot >= 2; --slot) {
    if (!loaded(drone, slot)) continue;
    range = max_range_of(drone, slot);
    drone->flags |= DRONE_HAS_AIR_WEAPON;
    break;
  }
  if (loaded(drone, 0)) {
    range = std::max(range, max_range_of(drone, 0));
    drone->flags |= DRONE_HAS_AIR_WEAPON;
  }
}

void calculate_drone_air_weapon_min_range(Drone* drone) {
  int32_t& range = drone->ranges[AIR_WEAPON_MIN_RANGE];
  if (!(drone->flags & DRONE_HAS_AIR_WEAPON)) {
    range = 0;
    return;
  }
  drone->flags &= ~DRONE_HAS_AIR_WEAPON;
  range = NO_MINIMUM;
  if (object_of(drone) == WINGMAN_OBJECT) {
    if (loaded(drone, 0)) {
      range = get_weapon_data(WEAPON_CANNON).minimum_range;
      drone->flags |= DRONE_HAS_AIR_WEAPON;
    }
    for (int32_t slot = 3; slot >= 1; --slot) {
      if (loaded(drone, slot) && is_air_pod(slot_weapon(drone, slot))) range = std::min(range, min_range_of(drone, slot));
    }
    return;
  }
  // Goes upwards from slot 2 and ends at the first slot without a weapon type, so the slots are
  // expected to be filled without gaps. The first loaded one supplies the minimum.
  for (int32_t slot = 2; slot <= 4 && slot_weapon(drone, slot) != 0; ++slot) {
    if (!loaded(drone, slot)) continue;
    range = min_range_of(drone, slot);
    drone->flags |= DRONE_HAS_AIR_WEAPON;
    break;
  }
  if (loaded(drone, 0)) {
    range = std::min(range, min_range_of(drone, 0));
    drone->flags |= DRONE_HAS_AIR_WEAPON;
  }
}

void calculate_drone_ground_weapon_max_range(Drone* drone) {
  int32_t& range = drone->ranges[GROUND_WEAPON_MAX_RANGE];
  range = 0;
  if (!(drone->flags & DRONE_HAS_GROUND_WEAPON)) return;
  drone->flags &= ~DRONE_HAS_GROUND_WEAPON;
  if (object_of(drone) == WINGMAN_OBJECT) {
    if (loaded(drone, 0)) {
      range = get_weapon_data(WEAPON_CANNON).maximum_range;
      drone->flags |= DRONE_HAS_GROUND_WEAPON;
    }
    for (int32_t slot = 3; slot >= 1; --slot) {
      // The R-60 is an air-to-air missile and must not widen the ground range. The 23 mm pod does
      // count here, as it also does among the air pods.
      if (!loaded(drone, slot) || slot_weapon(drone, slot) == WEAPON_R60_AAM) continue;
      range = std::max(range, max_range_of(drone, slot));
      drone->flags |= DRONE_HAS_GROUND_WEAPON;
    }
    return;
  }
  // Slots 2 to 4 are left out, matching choose_best_ground_weapon, which offers these drones
  // nothing but slots 0 and 1.
  for (int32_t slot : {1, 0}) {
    if (!loaded(drone, slot)) continue;
    range = std::max(range, max_range_of(drone, slot));
    drone->flags |= DRONE_HAS_GROUND_WEAPON;
  }
}

void calculate_drone_ground_weapon_min_range(Drone* drone) {
  int32_t& range = drone->ranges[GROUND_WEAPON_MIN_RANGE];
  if (!(drone->flags & DRONE_HAS_GROUND_WEAPON)) {
    range = 0;
    return;
  }
  drone->flags &= ~DRONE_HAS_GROUND_WEAPON;
  // Each loaded slot can only lower this, so with minimums of 800 and 300 the result is 300, the
  // closest range at which some weapon still works.
  range = NO_MINIMUM;
  if (object_of(drone) == WINGMAN_OBJECT) {
    if (loaded(drone, 0)) {
      range = get_weapon_data(WEAPON_CANNON).minimum_range;
      drone->flags |= DRONE_HAS_GROUND_WEAPON;
    }
    for (int32_t slot = 3; slot >= 1; --slot) {
      if (!loaded(drone, slot) || slot_weapon(drone, slot) == WEAPON_R60_AAM) continue;
      range = std::min(range, min_range_of(drone, slot));
      drone->flags |= DRONE_HAS_GROUND_WEAPON;
    }
    return;
  }
  for (int32_t slot : {1, 0}) {
    if (!loaded(drone, slot)) continue;
    range = std::min(range, min_range_of(drone, slot));
    drone->flags |= DRONE_HAS_GROUND_WEAPON;
  }
}

// ---------------------------------------------------------------- choice

int32_t get_drone_weapon_type(Drone* drone) {
  if (!(drone->flags & DRONE_IS_ARMED) || !in_use(drone->target)) return 0;
  // A drone with a single weapon keeps the type set at set-up or by the supply check and uses it
  // on any class of target, without a range test.
  if (!(drone->flags & DRONE_HAS_ONLY_ONE_WEAPON)) {
    const int32_t classification = get_target_classification(drone->target);
    if (classification == TARGET_CLASS_SURFACE) {
      choose_best_ground_weapon(drone);
    } else if (classification == TARGET_CLASS_AIR) {
      choose_best_air_weapon(drone);
    } else {
      VREL_FATAL("Drone doesn't know what weapon to use for a target of classification %d", classification);
    }
  }
  return drone->weapon_type;
}

// Follows the class of the current target, so the answer can change with the target even though no
// weapon was fired. Without a target it is 0.
int32_t get_drone_weapon_max_range(Drone* drone) {
  if (!in_use(drone->target)) return 0;
  switch (get_target_classification(drone->target)) {
    case TARGET_CLASS_SURFACE: return drone->ranges[GROUND_WEAPON_MAX_RANGE];
    case TARGET_CLASS_AIR: return drone->ranges[AIR_WEAPON_MAX_RANGE];
    default: return 0;
  }
}

int32_t get_drone_weapon_min_range(Drone* drone) {
  if (!in_use(drone->target)) return 0;
  switch (get_target_classification(drone->target)) {
    case TARGET_CLASS_SURFACE: return drone->ranges[GROUND_WEAPON_MIN_RANGE];
    case TARGET_CLASS_AIR: return drone->ranges[AIR_WEAPON_MIN_RANGE];
    default: return 0;
  }
}

int32_t get_drone_weapon_load(const Drone* drone) {
  return has_slot(drone) ? drone->weapon_slots[drone->weapon_slot].load : 0;
}

// Does not stop at zero by itself. make_drone_fire gets here only after drone_can_fire has found a
// load above 0.
int32_t decrement_drone_weapon_load(Drone* drone) {
  if (!has_slot(drone)) return 0;
  return --drone->weapon_slots[drone->weapon_slot].load;
}

int32_t get_drone_next_fire_time(const Drone* drone) {
  return has_slot(drone) ? drone->weapon_slots[drone->weapon_slot].next_fire_time : NO_FIRE_TIME;
}

void set_drone_next_fire_time(Drone* drone, int32_t time) {
  if (has_slot(drone)) drone->weapon_slots[drone->weapon_slot].next_fire_time = time;
}

// ---------------------------------------------------------------- firing

bool drone_can_fire(const Drone* drone, int32_t weapon) {
  if (!in_use(drone->target) || weapon == 0) return false;
  // Time and load come from the selected slot, not from the weapon argument, so
  // get_drone_weapon_type must have run first for the two to agree.
  if (now() < get_drone_next_fire_time(drone) || get_drone_weapon_load(drone) <= 0) return false;
  if (task_type_of(drone) == TASK_COMBAT_AIR_PATROL && drone->target->kind == TARGET_FIXED_POINT) return false;
  const WeaponData& w = get_weapon_data(weapon);
  if (w.category == WEAPON_CATEGORY_AIR_TO_AIR && (drone->flags & DRONE_MANOEUVRING)) return false;
  if (w.guidance == GUIDANCE_INFRA_RED && (visual_configuration.clouds == 2 || visual_configuration.clouds == 3)) {
    return false;
  }
  return true;
}

// Picks the weapon, checks it, then launches by round class. Every failed launch returns before
// the load is touched, so a shot that did not leave costs no ammunition and sets no delay.
int32_t make_drone_fire(Drone* drone) {
  const int32_t weapon = get_drone_weapon_type(drone);
  if (!drone_can_fire(drone, weapon)) return 0;
  TargetRecord* target = drone->target;
  const WeaponData& w = get_weapon_data(weapon);
  if (w.round_class == ROUND_SIMPLE) {
    if (!launch_round(construct_simple_weapon(weapon, drone->viewpoint, &drone->own_target, w.seeker_or_spread, drone))) {
      return 0;
    }
  } else if (w.round_class == ROUND_BALLISTIC) {
    Vector3 aim = get_target_pos(target);
    const int32_t speed = get_target_speed(target);
    if (target->kind == TARGET_MOBILE_OBJECT && speed != 0 && w.maximum_speed > 0) {
      // Lead the target by the shell's time of flight.
      const int64_t flight = int64_t{range_to_target(drone)} * 200 / w.maximum_speed;
      const auto lead = static_cast<int32_t>(std::clamp<int64_t>(flight * speed / 200, INT32_MIN, INT32_MAX));
      Vector3 heading{};
      get_target_heading_vector(target, heading);
      aim = {add_wrapping(aim.x, multiply_fixed(heading.x, lead)), add_wrapping(aim.y, multiply_fixed(heading.y, lead)),
             add_wrapping(aim.z, multiply_fixed(heading.z, lead))};
    }
    if (!launch_round(construct_balistic_weapon(weapon, aim, &drone->own_target))) return 0;
  } else if (weapon == WEAPON_LASER_GUIDED_BOMB) {
    if (!drone_drop_laser_bombs(drone)) return 0;
  } else {
    // Weapons without this flag wait until the previous round is gone;
    // notify_drone_round_destroyed clears the pointer that is tested here.
    if (!(w.flags & WEAPON_FIRES_WHILE_IN_FLIGHT) && drone->round_in_flight) return 0;
    WeaponRound* round = shoot_at_aircraft(&drone->own_target, target, weapon, drone);
    // This special value differs from null: null means no round was launched and the target is
    // kept, while this one makes the drone give its target up. It must be caught before it is
    // stored as a round.
    if (round == SHOT_TARGET_LOST) {
      drone->round_in_flight = nullptr;
      drone_release_target(drone);
      return 0;
    }
    drone->round_in_flight = round;
    if (!round) return 0;
  }
  // The slot is still the one chosen at the top, so the load comes off the weapon that fired.
  // While rounds remain the next shot is delayed by a random time; the last one triggers a new
  // supply check instead.
  const int32_t left = decrement_drone_weapon_load(drone);
  if (left > 0) {
    set_drone_next_fire_time(drone, now() + fire_randomiser(weapon, left, target));
  } else {
    check_drone_weapon_supply(drone);
  }
  // Tells a drone victim who fired, which may make it retreat or turn on this drone. Targets that
  // are not drones have nobody to tell.
  if (Drone* victim = drone_of_target(target)) notify_drone_fired_at(victim, &drone->own_target);
  return 1;
}

// Prompts for the laser, then drops only when the target lies inside the bomb's seeker window and
// the laser is on. A return of 0 makes make_drone_fire keep the load, so it can try again on a
// later call.
int32_t drone_drop_laser_bombs(Drone* drone) {
  if (!in_use(drone->target)) return 0;
  DroneWeaponsState& s = drone_weapons_state;
  // A copy, so that the tilt of 70 degrees applies to the bomb and its aiming line and leaves the
  // drone's own attitude unchanged.
  Viewpoint release = drone->viewpoint;
  rotate_matrix_3x3(release.matrix, 0, static_cast<BinaryAngle>(-70 * static_cast<int64_t>(ANGLE_DEGREE)), 0);

  const int32_t laser = get_laser_designation_state() ? 1 : 0;
  // Speaks again when the wait has run out or as soon as the laser is switched. The wait is 4000
  // ticks with the laser on and 1000 with it off, so the request to designate repeats more often.
  if (now() > s.designate_message_time || laser != s.old_designation) {
    s.old_designation = laser;
    play_radio_effect(laser ? EFFECT_ILLUMINATED : EFFECT_DESIGNATE);
    add_comms_panel_message(laser ? "Illuminated" : "Designate!", 1, 400);
    s.designate_message_time = now() + (laser ? 4000 : 1000);
  }

  const Vector3 t = get_target_pos(drone->target);
  const Vector3 to_target{subtract_wrapping(t.x, release.x), subtract_wrapping(t.y, release.y),
                          subtract_wrapping(t.z, release.z)};
  const Vector3 forward{release.matrix.m[1][0], release.matrix.m[1][1], release.matrix.m[1][2]};
  int32_t heading = 0, pitch = 0;
  calculate_angles_between_3d_vectors(to_target, forward, heading, pitch);
  const WeaponData& bomb = get_weapon_data(WEAPON_LASER_GUIDED_BOMB);
  const bool seeker = bomb.round_class != ROUND_BALLISTIC && bomb.round_class != ROUND_SIMPLE;
  // The window is 40 percent of the seeker value: 1000 would allow 400 to either side in heading
  // and pitch. The field means something else for simple and ballistic rounds, hence the check of
  // the class.
  const int64_t window = seeker ? static_cast<int64_t>(0.4 * bomb.seeker_or_spread) : 0;
  if (std::abs(int64_t{heading}) > window || std::abs(int64_t{pitch}) > window) {
    // Leaving the window rearms the release message, so a new pass is announced once more while
    // further bombs of the same pass stay silent.
    s.mess_displayed = 0;
    return 0;
  }
  // The player's own target record goes into the bomb along with the target, so without a player
  // drone no bomb can be built.
  if (!laser || !user_drone) return 0;
  WeaponRound* round = launch_round(construct_guided_weapon(WEAPON_LASER_GUIDED_BOMB, release, &drone->own_target,
                                                            &user_drone->own_target, drone->target, drone));
  if (!round) return 0;
  drone->round_in_flight = round;
  if (!s.mess_displayed) {
    play_radio_effect(EFFECT_BOMBS_AWAY);
    add_comms_panel_message("Bombs Away", 1, 400);
    s.mess_displayed = 1;
  }
  remove_a_flame(round);
  return 1;
}

// ---------------------------------------------------------------- decoys

int32_t make_drone_chaff(Drone* drone) {
  if (!is_aircraft(drone)) return 0;
  // The player's dispenser keeps its own count and timers.
  if (drone == user_drone) return release_chaff(0);
  // A time of 0, as left when the last chaff round is destroyed, is always due, so the next
  // request is answered at once.
  if (now() >= drone->chaff_time) {
    drone_do_chaff(drone);
    return 1;
  }
  // A request that comes too early releases nothing and draws a new time counted from now, in
  // place of the old one. The 0 also keeps the caller from starting a retreat.
  drone->chaff_time = draw_decoy_time(drone, get_weapon_data(WEAPON_CHAFF).shot_interval);
  return 0;
}

int32_t make_drone_flare(Drone* drone) {
  if (!is_aircraft(drone)) return 0;
  if (drone == user_drone) return release_flare(0);
  if (now() >= drone->flare_time) {
    drone_do_flare(drone);
    return 1;
  }
  drone->flare_time = draw_decoy_time(drone, get_weapon_data(WEAPON_FLARE).shot_interval);
  return 0;
}

void drone_do_chaff(Drone* drone) {
  const WeaponData& chaff = get_weapon_data(WEAPON_CHAFF);
  Viewpoint at = drone->viewpoint;
  const Matrix3& m = drone->viewpoint.matrix;
  // Row 1 of the matrix is the forward direction, so subtracting along it puts the chaff 4200
  // units behind the drone.
  at.x = subtract_wrapping(at.x, multiply_fixed(m.m[1][0], CHAFF_BEHIND));
  at.y = subtract_wrapping(at.y, multiply_fixed(m.m[1][1], CHAFF_BEHIND));
  at.z = subtract_wrapping(at.z, multiply_fixed(m.m[1][2], CHAFF_BEHIND));
  const int32_t fall = chaff.round_class == ROUND_SIMPLE ? chaff.seeker_or_spread : 0;
  make_decoy_record(drone->chaff_decoy,
                    launch_round(construct_simple_weapon(WEAPON_CHAFF, at, &drone->own_target, fall, drone)));
  drone->chaff_time = now() + chaff.shot_interval;
  // The player's drone keeps the fixed interval stored just above; others get a randomised time in
  // its place.
  if (drone != user_drone) drone->chaff_time = draw_decoy_time(drone, chaff.shot_interval);
}

// Works like drone_do_chaff, except that the flare starts at the drone's own position.
void drone_do_flare(Drone* drone) {
  const WeaponData& flare = get_weapon_data(WEAPON_FLARE);
  const int32_t fall = flare.round_class == ROUND_SIMPLE ? flare.seeker_or_spread : 0;
  make_decoy_record(drone->flare_decoy, launch_round(construct_simple_weapon(WEAPON_FLARE, drone->viewpoint,
                                                                             &drone->own_target, fall, drone)));
  drone->flare_time = now() + flare.shot_interval;
  if (drone != user_drone) drone->flare_time = draw_decoy_time(drone, flare.shot_interval);
}

// chaff_time holds the next release, not the last one. With an interval of 200 and chaff_time
// 5200, the drone counts as chaffed up to tick 6400, as 6400 - 5200 - 200 = 1000. It ends earlier
// if the chaff round is destroyed, which empties the record.
int32_t get_drone_chaffed(const Drone* drone) {
  const int64_t since = int64_t{now()} - drone->chaff_time - get_weapon_data(WEAPON_CHAFF).shot_interval;
  return drone->chaff_time != 0 && since <= CHAFFED_WINDOW && drone->chaff_decoy.kind != TARGET_NONE;
}

int32_t get_drone_flared(const Drone* drone) {
  const int64_t since = int64_t{now()} - drone->flare_time - get_weapon_data(WEAPON_FLARE).shot_interval;
  return drone->flare_time != 0 && since <= CHAFFED_WINDOW && drone->flare_decoy.kind != TARGET_NONE;
}

// ---------------------------------------------------------------- reactions

void notify_drone_missile_locked(Drone* drone, const WeaponRound* round) {
  const int32_t range = get_approx_3d_range(subtract_wrapping(drone->viewpoint.x, round->position.x),
                                            subtract_wrapping(drone->viewpoint.y, round->position.y),
                                            subtract_wrapping(drone->viewpoint.z, round->position.z));
  // A round that does not move never arrives.
  const int64_t impact = round->speed > 0 ? int64_t{range} * 200 / round->speed : INT32_MAX;
  // The player's helicopter is warned in the cockpit, and answers with its
  // dispensers only while the automatic chaff is on.
  if (drone == user_drone) {
    notify_user_missile_locked(round, static_cast<int32_t>(std::min<int64_t>(impact, INT32_MAX)));
    if (!player_weapons.auto_chaff) return;
  }
  // A missile at range 9000 with speed 1500 arrives in 9000 * 200 / 1500 = 1200 ticks, which is
  // just close enough to react to. At range 9100 it would be 1213 and nothing is released yet.
  if (impact > MISSILE_REACTION_TIME) return;
  int32_t released = 0;
  // Chaff answers radar guidance and flares answer infra-red. Against other guidance the drone
  // releases nothing and does not retreat.
  switch (get_weapon_data(round->type).guidance) {
    case GUIDANCE_RADAR: released = make_drone_chaff(drone); break;
    case GUIDANCE_INFRA_RED: released = make_drone_flare(drone); break;
    default: return;
  }
  // Retreat starts only once a decoy has really left, and a drone already retreating keeps its
  // present timer.
  if (released && !(drone->flags & DRONE_RETREAT)) {
    drone->flags |= DRONE_RETREAT;
    drone->target_time = now() + 100;
  }
}

// The player's drone gets at most a radio call and keeps its target. Ships may call for help but
// do not retreat, while other drones may break off; both then consider the attacker as a new
// target.
void notify_drone_fired_at(Drone* drone, TargetRecord* attacker) {
  if (!in_use(attacker)) return;
  DroneWeaponsState& s = drone_weapons_state;
  if (drone == user_drone) {
    if (get_target_classification(attacker) != TARGET_CLASS_SURFACE) return;
    // Remainders 0 and 1 out of 50 pass, so few shots are reported, and after a report the next
    // must wait at least 1000 ticks.
    if (get_weapon_random() % 50 < 2 && now() >= s.enemy_ground_fire_delay) {
      play_radio_effect(EFFECT_GROUND_FIRE);
      s.enemy_ground_fire_delay = now() + 1000;
    }
    return;
  }
  if (drone->drone_class == DRONE_CLASS_SHIP) {
    if (side_of(drone) == SIDE_ALLIED && now() - s.ships_attacked_time > 60000 && get_weapon_random() % 10 < 2) {
      play_radio_effect(EFFECT_SHIP_ATTACKED);
      s.ships_attacked_time = now();
    }
  } else if (!(drone->flags & DRONE_RETREAT)) {
    // An engaged drone breaks off on one draw in 15, any other on one in 5, so a drone in a fight
    // holds on longer.
    const int32_t odds = (drone->flags & DRONE_ENGAGED) ? 15 : 5;
    if (war_model_random() % odds == 0) {
      drone->flags |= DRONE_RETREAT;
      drone->target_time = now() + war_model_random() % 200;
    }
  }
  // Runs after the retreat draw on purpose of order: if the attacker is accepted as target, the
  // retreat flag just set is cleared again.
  aquire_attacker_as_target(drone, attacker);
}

void notify_drone_targeted(Drone* drone, TargetRecord* attacker) {
  if (!in_use(attacker)) return;
  const bool player = drone == user_drone;
  if (!player) {
    // Only a drone without a target responds to merely being targeted; being fired at can also
    // replace an existing target.
    if (!drone->target) aquire_attacker_as_target(drone, attacker);
    if (get_weapon_random() % 10 != 0) return;
  }
  if (side_of(drone) != SIDE_ALLIED) return;
  DroneWeaponsState& s = drone_weapons_state;
  if (get_target_classification(attacker) == TARGET_CLASS_SURFACE) {
    if (!player || now() < s.ewr_warning_time || get_weapon_random() % 10 > 2) return;
    // The wait of 6000 ticks starts before the object number is looked up, so an attacker with no
    // matching sound uses it up as well.
    s.ewr_warning_time = now() + 6000;
    int32_t effect = 0;
    switch (get_target_object_number(attacker)) {
      case 54: case 99: case 211: case 450: effect = EFFECT_EWR_TRACK; break;
      case 80: case 84: case 87: case 203: case 469: effect = EFFECT_EWR_SEARCH; break;
      default: break;
    }
    if (effect) play_cockpit_effect(effect);
  } else if (now() >= s.bandit_warning_time && get_weapon_random() % 10 <= 2) {
    s.bandit_warning_time = now() + 2000;
  }
}

// Switches to the attacker only after a chain of refusals: unarmed or already engaged, same side,
// unsuitable task, out of range, or no line of sight. Until the last one has passed, the drone's
// present target is untouched.
void aquire_attacker_as_target(Drone* drone, TargetRecord* attacker) {
  if (!in_use(attacker)) return;
  if (!(drone->flags & DRONE_IS_ARMED) || (drone->flags & DRONE_ENGAGED)) return;
  if (get_target_side(attacker) == side_of(drone)) return;
  const int32_t task = task_type_of(drone);
  switch (task) {
    case TASK_ARTILLERY_FIXED_POINT:
    case TASK_ARTILLERY_RECON:
    case TASK_ARTILLERY_LINE_OF_SIGHT:
    case TASK_FORTIFICATIONS:
      return;
    case TASK_BOMBING_STRATEGIC:
    case TASK_BOMBING_TACTICAL:
    case TASK_BOMBING_LASER_GUIDED:
      // Bombers with bombs left carry on to their target; once slot 1 is empty they may fight
      // back.
      if (loaded(drone, 1)) return;
      break;
    default: break;
  }
  const int32_t classification = get_target_classification(attacker);
  if (classification != TARGET_CLASS_SURFACE && classification != TARGET_CLASS_AIR) return;
  // A drone that already has a target gives it up only if the attacker's class suits its task
  // number. Without a target, either class will do.
  if (drone->target) {
    bool suits = false;
    switch (task) {
      case 1: case 2: case 3: case 6: case 7: case 13: case 14: case 15:
        suits = classification == TARGET_CLASS_AIR;
        break;
      case 4: case 5: case 8: case 9: case 12: case 17:
        suits = classification == TARGET_CLASS_SURFACE;
        break;
      default: break;
    }
    if (!suits) return;
  }
  const bool air = classification == TARGET_CLASS_AIR;
  const int32_t minimum = drone->ranges[air ? AIR_WEAPON_MIN_RANGE : GROUND_WEAPON_MIN_RANGE];
  const int32_t maximum = drone->ranges[air ? AIR_WEAPON_MAX_RANGE : GROUND_WEAPON_MAX_RANGE];
  const Vector3 at = get_target_pos(attacker);
  // Measured in x and y alone, unlike range_to_target, which includes height. An aircraft far
  // above can therefore pass this test and still be out of range when the weapon is chosen.
  const int32_t range = get_approx_2d_range(subtract_wrapping(at.x, drone->viewpoint.x),
                                            subtract_wrapping(at.y, drone->viewpoint.y));
  if (range < minimum || range > maximum) return;
  if (!line_of_sight_on_target(&drone->own_target, attacker)) return;

  // The old target must be released before the pointer is replaced. The attacker's record is then
  // held by address, not copied, so it has to outlive this engagement.
  drone_release_target(drone);
  drone->target = attacker;
  drone->target_time = now() + 400 + war_model_random() % 2000;
  if (is_aircraft(drone)) drone->flags |= DRONE_ATTACKING;
  drone->flags |= DRONE_ENGAGED;
  drone->flags &= ~DRONE_RETREAT;
  // Delays the first shot by 400 ticks, but just for the slot selected at this moment.
  set_drone_next_fire_time(drone, now() + 400);
}

void notify_drone_round_destroyed(Drone* drone, const WeaponRound* round) {
  // The weapon camera lets go of the player's round.
  if (drone == user_drone) {
    notify_destroy_vrel_weapon(round);
    notify_iti_missile_destroyed(round);
  }
  // Clearing both record and time ends the decoy effect and makes the next release due at once.
  // Leaving the record would keep a pointer to a round that no longer exists.
  if (round->type == WEAPON_FLARE && decoy_of(drone->flare_decoy, round)) {
    drone->flare_decoy = TargetRecord{};
    drone->flare_time = 0;
  } else if (round->type == WEAPON_CHAFF && decoy_of(drone->chaff_decoy, round)) {
    drone->chaff_decoy = TargetRecord{};
    drone->chaff_time = 0;
  } else if (drone->round_in_flight == round) {
    // Lets weapons that allow one round at a time fire again and prevents the stale pointer from
    // being used.
    drone->round_in_flight = nullptr;
  }
}

// ---------------------------------------------------------------- others

TargetRecord* get_drone_as_target(Drone* drone) { return &drone->own_target; }
TargetRecord* get_drone_target(const Drone* drone) { return drone->target; }

void kill_drone(Drone* drone) {
  // Makes a second call harmless; otherwise the task's live count would drop twice for one drone.
  if (drone->killed) return;
  // Off the map: no more collisions, searches or war-model counts.
  if (!(drone->instance.flags & INSTANCE_DESTROYED) && drone->instance.world) remove_mobile_object(&drone->instance);
  drone->killed = 1;
  drone->instance.flags |= INSTANCE_DESTROYED;
  if (drone->task) drone->task->live_count--;
  drone->speed = 0;
  // Members are only stopped here; their own killed flags and tasks are not changed.
  for (Drone* member = drone->members; member; member = member->next) member->speed = 0;
  drone_release_target(drone);
}

int32_t drone_has_radar(const Drone* drone) {
  // Aircraft count as having radar even after being killed, whereas any other object must be alive
  // and of a radar type.
  return is_aircraft(drone) || (!drone->killed && object_is_radar(object_of(drone)));
}

// Copies the player's stations 0, 2 and 4 into slots 1, 2 and 3 of the wingman header, doubling
// the rounds of the first two and taking four times those of the third. The header belongs to the
// object type, so all wingmen share one loadout.
void set_up_wingmen_weapons() {
  const auto type = [](int32_t s) { return vrel_weapons.stations[s].type; };
  set_drone_weapon_types(WINGMAN_OBJECT, WEAPON_CANNON, type(0), type(2), type(4), 0);
  set_drone_weapon_loads(WINGMAN_OBJECT, 1200, 2 * get_payload_rounds(type(0), 0),
                         2 * get_payload_rounds(type(2), 2), 4 * get_payload_rounds(type(4), 4), 0);
}

void reinitialise_wingmen_drones() {
  trace_startup_step("reinitialise_wingmen_drones");
  if (!user_drone) {
    VREL_FATAL("no user drone set!!");
    return;
  }
  // Starts behind the player's drone, so the player is left out and each drone after it in the
  // list is loaded again. The header must already hold the new loadout, so set_up_wingmen_weapons
  // has to come first.
  for (Drone* d = user_drone->next; d; d = d->next) initialise_drone_specific_weapons(d);
}

}  // namespace vrel
