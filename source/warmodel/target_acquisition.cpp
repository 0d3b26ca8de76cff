/*
 * Decides what a drone aims at, how long it holds on and when it lets go. Searches widen in square
 * rings of war-model sectors, with a chooser function picking one entry per sector; the acquire
 * functions use them according to the drone's task type. Most new air targets pass through
 * announce_target, which warns the victim and delays the first shot, and
 * check_air_drone_target_lock then alternates attack and retreat. target_time is the timer they
 * share: while it lies ahead, air_drone_aquire_target does nothing. drone_release_target zeroes
 * it, so a pause has to be set after a release.
 */
#include "source/warmodel/target_acquisition.h"

#include <algorithm>

#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/maths/vectors.h"
#include "source/avionics/comms_panel.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/waypoints.h"
#include "source/game_state.h"
#include "source/menus/gameplay_grid.h"
#include "source/sound/sound_effects.h"
#include "source/warmodel/combat_patrols.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/firing_solutions.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"

namespace vrel {

TargetAcquisitionFlight target_acquisition;

namespace {

constexpr int32_t SECTOR = 1 << SECTOR_SHIFT;
constexpr int32_t MAX_RINGS = 3;
// A ring of k sectors asks 4 (2k + 1) of them, corners twice.
constexpr int32_t MAX_CANDIDATES = 4 * (2 * MAX_RINGS + 1);
constexpr int32_t EFFECT_BOMBING_START = 75;
constexpr int32_t EFFECT_DESIGNATE = 76;
// In ticks, so five seconds at 200 a second.
constexpr int32_t DESIGNATE_REPEAT = 1000;

using SectorChoice = TargetRecord* (*)(int32_t sx, int32_t sy, int32_t side);

// The 0 that drone_release_target leaves in target_time counts as come, so a new search may start
// at once.
bool time_has_come(int32_t time) { return game_clock_time >= time; }
int32_t task_type_of(const Drone* d) { return d->task ? d->task->type : TASK_UNKNOWN; }
Vector3 position_of(const Drone* d) { return {d->viewpoint.x, d->viewpoint.y, d->viewpoint.z}; }
// A record can be emptied while pointers to it remain, so a non-null pointer alone is not enough.
bool in_use(const TargetRecord* t) { return t && t->kind != TARGET_NONE; }

// Null unless a drone owns the target. The kind is tested before the cast, because `object` is
// read as an instance only for mobile objects.
Drone* drone_of_target(const TargetRecord* t) {
  if (!t || t->kind != TARGET_MOBILE_OBJECT || !t->object) return nullptr;
  auto* instance = static_cast<Object3dInstance*>(t->object);
  return instance->owner_kind == INSTANCE_OWNER_DRONE ? static_cast<Drone*>(instance->owner) : nullptr;
}

bool is_helicopter_target(const TargetRecord* t) {
  const Drone* d = drone_of_target(t);
  return d && d->drone_class == DRONE_CLASS_HELICOPTER;
}

bool is_surface(TargetRecord* t) { return in_use(t) && get_target_classification(t) == TARGET_CLASS_SURFACE; }

int32_t clamp_range(int64_t r) { return static_cast<int32_t>(std::clamp<int64_t>(r, 0, 0x7FFFFFFF)); }

// Whole sectors of a range, a remainder above half a sector counting one.
int32_t rings_of(int32_t range) {
  if (range <= 0) return 0;
  // So 2.5 sectors give 2 and 2.6 give 3.
  return range / SECTOR + (range % SECTOR > SECTOR / 2 ? 1 : 0);
}

// Asks the point's own sector first if the minimum range rounds to 0, then one ring after another
// outwards. The first ring with a find wins and one of its finds is drawn at random, so the result
// comes from the nearest ring but need not be the nearest target. Beyond MAX_RINGS nothing is
// looked at.
TargetRecord* ring_search(const Vector3& point, int32_t side, int32_t min_range, int32_t max_range,
                          SectorChoice choose) {
  const int32_t sx = point.x >> SECTOR_SHIFT, sy = point.y >> SECTOR_SHIFT;
  const int32_t rmin = rings_of(min_range);
  const int32_t rmax = std::min(rings_of(max_range), MAX_RINGS);
  const auto ask = [&](int32_t x, int32_t y) -> TargetRecord* {
    // Rings near the edge reach off the map; those sectors count as empty, so the choosers get
    // valid indices.
    if (x < 0 || x >= WAR_MODEL_SECTORS || y < 0 || y >= WAR_MODEL_SECTORS) return nullptr;
    return choose(x, y, side);
  };
  if (rmin == 0) {
    TargetRecord* own = ask(sx, sy);
    if (own || rmax == 0) return own;
  }
  TargetRecord* candidates[MAX_CANDIDATES];
  // Starts at 1 at the lowest, as ring 0 is the own sector asked above. With a minimum beyond the
  // maximum the loop does not run and the result is null.
  for (int32_t k = std::max(rmin, 1); k <= rmax; ++k) {
    int32_t count = 0;
    const auto collect = [&](int32_t x, int32_t y) {
      if (TargetRecord* found = ask(x, y)) candidates[count++] = found;
    };
    // Walks the four sides at once, 2k + 1 sectors each. For k = 1 that is 12 questions to 8
    // sectors: the corners are asked twice and so can stand twice in the draw.
    for (int32_t i = 0; i <= 2 * k; ++i) {
      collect(sx - k, sy - k + i);
      collect(sx - k + i, sy + k);
      collect(sx + k, sy + k - i);
      collect(sx + k - i, sy - k);
    }
    if (count > 0) return candidates[war_model_random() % count];
  }
  return nullptr;
}

int32_t valid_entries(int32_t count) { return std::min(count, WAR_MODEL_LIST_SIZE); }

TargetRecord* random_entry(TargetRecord* const* list, int32_t count) {
  const int32_t n = valid_entries(count);
  // The test for an empty list also guards the remainder against division by zero.
  return n > 0 ? list[war_model_random() % n] : nullptr;
}

bool instance_destroyed(const TargetRecord* t) {
  // Only mobile objects carry the flag read here; other kinds are reported as not destroyed.
  return t->kind == TARGET_MOBILE_OBJECT && t->object &&
         (static_cast<const Object3dInstance*>(t->object)->flags & INSTANCE_DESTROYED);
}

TargetRecord* choose_air(int32_t sx, int32_t sy, int32_t side) {
  const WarModelSectorSide* record = get_war_model_sector_side(side, sx, sy);
  if (!record) return nullptr;
  TargetRecord* entry = random_entry(record->air_list, record->air_count);
  // One draw per sector: if it falls on an aircraft too low, the sector yields none, even if
  // others there are higher.
  if (!entry || get_target_pos(entry).z < AIR_TARGET_MINIMUM_HEIGHT) return nullptr;
  return entry;
}

TargetRecord* choose_ground(int32_t sx, int32_t sy, int32_t side) {
  const WarModelSectorSide* record = get_war_model_sector_side(side, sx, sy);
  return record ? random_entry(record->ground_list, record->ground_count) : nullptr;
}

// Also a single draw, so a destroyed entry makes the sector count as empty for this search.
TargetRecord* choose_live_ground(int32_t sx, int32_t sy, int32_t side) {
  TargetRecord* entry = choose_ground(sx, sy, side);
  return entry && !instance_destroyed(entry) ? entry : nullptr;
}

// Filters first and draws afterwards, so a sector with one air-defence drone among many others
// still yields it.
TargetRecord* choose_mobile_air_defence(int32_t sx, int32_t sy, int32_t side) {
  const WarModelSectorSide* record = get_war_model_sector_side(side, sx, sy);
  if (!record) return nullptr;
  TargetRecord* defences[WAR_MODEL_LIST_SIZE];
  int32_t count = 0;
  for (int32_t i = 0; i < valid_entries(record->ground_count); ++i) {
    const Drone* d = drone_of_target(record->ground_list[i]);
    if (d && task_type_of(d) == TASK_ARTILLERY_AIR_DEFENCE) defences[count++] = record->ground_list[i];
  }
  return count > 0 ? defences[war_model_random() % count] : nullptr;
}

TargetRecord* choose_static_air_defence(int32_t sx, int32_t sy, int32_t side) {
  if (side != SIDE_ALLIED && side != SIDE_ENEMY) return nullptr;
  // Fixed sites are looked up by position, so the ground itself has to belong to the side asked
  // for.
  if (get_gameplay_side(sx << SECTOR_SHIFT, sy << SECTOR_SHIFT) != side) return nullptr;
  GameplayCell& cell = gameplay_grid.gameplay_data[sx][sy];
  TargetRecord* sites[4];
  int32_t count = 0;
  for (int32_t type : {GAMEPLAY_AAA, GAMEPLAY_SAM})
    for (GameplayObject* site : get_gameplay_slots(cell, type)) {
      // The first empty slot ends this type's list; the break leaves only the inner loop, and the
      // next type is still searched.
      if (!site) break;
      if (in_use(site->own_target) && get_target_status(site->own_target) == 0) sites[count++] = site->own_target;
    }
  return count > 0 ? sites[war_model_random() % count] : nullptr;
}

TargetRecord* choose_air_defence(int32_t sx, int32_t sy, int32_t side) {
  // Fixed sites are considered only where the sector has no mobile air defence.
  if (TargetRecord* mobile = choose_mobile_air_defence(sx, sy, side)) return mobile;
  return choose_static_air_defence(sx, sy, side);
}

bool sign_positive(int32_t v) { return v >= 0; }

int32_t slot_weapon(const Drone* d, int32_t slot) {
  return get_drone_header_weapon_type(d->instance.object_number, slot);
}
int32_t slot_category(const Drone* d, int32_t slot) {
  const int32_t type = slot_weapon(d, slot);
  // The type is checked before the weapon table is read; type 0 stands for no weapon.
  return is_weapon_type_valid(type) && type != 0 ? get_weapon_data(type).category : WEAPON_CATEGORY_NONE;
}
bool loaded(const Drone* d, int32_t slot) { return d->weapon_slots[slot].load > 0; }

// A wingman's pods still hold a bomb.
bool wingman_has_bombs(const Drone* d) {
  for (int32_t slot = 3; slot >= 1; --slot)
    if (loaded(d, slot) && slot_category(d, slot) == WEAPON_CATEGORY_BOMB) return true;
  return false;
}

// A wingman with no bombs left strikes with what it has: the whole task.
void turn_wingman_to_strike(Drone* d) {
  // The task type is shared, so its other drones are also sent to ground_strike at their next
  // acquisition.
  d->flags |= DRONE_HAS_DROPPED_BOMBS;
  if (d->task) d->task->type = TASK_STRIKE_OPERATIONS;
}

// A bomber with its bomb bay empty fights aircraft instead.
void bomber_turns_fighter(Drone* d) {
  // A surface target has to go first, because drone_basic_air_search returns at once while a
  // target is held.
  if (is_surface(d->target)) drone_release_target(d);
  drone_basic_air_search(d);
}

// `hold` is in ticks; until it has passed, air_drone_aquire_target leaves the drone alone.
void take_target(Drone* d, TargetRecord* target, int32_t hold) {
  d->target = target;
  d->flags |= DRONE_ATTACKING;
  d->flags &= ~DRONE_RETREAT;
  d->target_time = game_clock_time + hold;
}

bool at_target_waypoint(const Drone* d) { return d->current_waypoint && d->current_waypoint->type == WAYPOINT_TARGET; }

TargetRecord* fixed_point_at_waypoint(const Waypoint* w, bool on_ground) {
  // Bombs are aimed at the terrain below the waypoint, artillery at the waypoint's own height. The
  // result can be null when no pool record is free.
  const int32_t z = on_ground ? get_terrain_elevation(w->x, w->y) : w->z;
  return designate_fixed_point_target({w->x, w->y, z});
}

// Drops a target whose time is up and looks for a new one on a later call. The drone needs a
// usable weapon before it searches at all, and a refused candidate changes nothing, so the next
// call simply draws again.
void ground_strike(Drone* d) {
  if (d->target) {
    if (time_has_come(d->target_time)) drone_release_target(d);
    return;
  }
  if (!time_has_come(d->target_time)) return;
  bool armed = false;
  if (d->instance.object_number == WINGMAN_OBJECT) {
    for (int32_t slot = 3; slot >= 0 && !armed; --slot) {
      const int32_t category = slot_category(d, slot);
      // A gun counts as armed whatever its load; anti-armour weapons need some left.
      armed = (category == WEAPON_CATEGORY_ANTI_ARMOUR && loaded(d, slot)) || category == WEAPON_CATEGORY_GUN;
    }
  } else {
    armed = loaded(d, 1) || loaded(d, 0);
  }
  if (!armed) return;
  const int32_t type = task_type_of(d);
  const int32_t opponent = get_opposing_side(d);
  TargetRecord* candidate = nullptr;
  // Strike operations look only in the sector of a target waypoint. Other tasks look for air
  // defences around the drone itself, out to the shorter of weapon range and detection range.
  if (type == TASK_STRIKE_OPERATIONS) {
    if (at_target_waypoint(d))
      candidate = get_random_ground_target_in_sector(d->current_waypoint->x, d->current_waypoint->y, opponent);
  } else {
    candidate = get_random_air_defense_target(
        position_of(d), opponent, d->ranges[GROUND_WEAPON_MIN_RANGE],
        std::min(d->ranges[GROUND_WEAPON_MAX_RANGE], d->detection_range));
  }
  // A candidate is refused if it lies behind, strays from the route by more than a quarter of the
  // detection range, or is out of sight.
  if (!candidate || target_behind_drone(d, candidate) ||
      target_proximity_to_flight_path(d, candidate) > d->detection_range / 4 ||
      !line_of_sight_on_target(&d->own_target, candidate))
    return;
  // Held for 30 seconds at 200 ticks a second.
  take_target(d, candidate, 6000);
}

// Gives the raw draw, without tests of heading, route or sight; those are left to the callers.
TargetRecord* unrefused_air_search(Drone* d) {
  return get_random_air_target_in_range(position_of(d), get_opposing_side(d), d->ranges[AIR_WEAPON_MIN_RANGE],
                                        std::min(d->ranges[AIR_WEAPON_MAX_RANGE], d->detection_range));
}

// On the way to the target a bomber keeps an eye on aircraft ahead.
void bomber_en_route(Drone* d) {
  // The old target goes before each new look. What is seen is held for 1000 ticks without
  // DRONE_ATTACKING, so the bomber watches the aircraft but is not yet committed to it.
  drone_release_target(d);
  TargetRecord* seen = unrefused_air_search(d);
  if (!seen || target_behind_drone(d, seen)) return;
  d->target = seen;
  d->flags &= ~DRONE_ATTACKING;
  d->target_time = game_clock_time + 1000;
}

void strategic_bomber(Drone* d) {
  if (d->instance.object_number == WINGMAN_OBJECT) {
    // An empty wingman leaves here without a target; the changed task type takes effect at the
    // next acquisition.
    if (!wingman_has_bombs(d)) {
      turn_wingman_to_strike(d);
      return;
    }
  } else if (!loaded(d, 1)) {
    bomber_turns_fighter(d);
    return;
  }
  if (at_target_waypoint(d)) {
    // An aircraft picked up on the way gives place to the ground point once the target waypoint is
    // current.
    if (d->target && !is_surface(d->target)) drone_release_target(d);
    if (!d->target) d->target = fixed_point_at_waypoint(d->current_waypoint, true);
    return;
  }
  bomber_en_route(d);
}

void tactical_bomber(Drone* d) {
  if (d->instance.object_number == WINGMAN_OBJECT) {
    // Unlike in strategic_bomber there is no return here, so the wingman still goes through the
    // bomber's steps on this pass.
    if (!wingman_has_bombs(d)) turn_wingman_to_strike(d);
  } else if (!loaded(d, 1)) {
    if (is_surface(d->target)) drone_release_target(d);
    if (!d->target) drone_basic_air_search(d);
    return;
  }
  if (at_target_waypoint(d)) {
    // Passing over a target makes it lie behind, which frees the bomber to draw another in the
    // same sector.
    if (d->target && (!is_surface(d->target) || target_behind_drone(d, d->target))) drone_release_target(d);
    if (!d->target) {
      d->target = get_random_ground_target_in_sector(d->current_waypoint->x, d->current_waypoint->y,
                                                     get_opposing_side(d));
      if (d->target && !target_behind_drone(d, d->target)) d->flags &= ~DRONE_ATTACKING;
    }
    return;
  }
  bomber_en_route(d);
}

// The bomb target is the one the player designates. The target waypoint opens the bombing run and
// leaving it ends the run; in between the drone prompts the player until a ground object in the
// waypoint's sector is designated.
void laser_guided_bomber(Drone* d) {
  if (d->instance.object_number == WINGMAN_OBJECT) {
    if (!wingman_has_bombs(d) && d->task) d->task->type = TASK_STRIKE_OPERATIONS;
  } else if (!loaded(d, 1)) {
    bomber_turns_fighter(d);
    return;
  }
  // The player's target record changes under the bomber: one emptied is
  // let go before anything is asked of it.
  if (d->target && (!in_use(d->target) || target_behind_drone(d, d->target))) {
    drone_release_target(d);
    return;
  }
  // Prompts only during a run with neither a target nor a laser designation, and then once per
  // DESIGNATE_REPEAT.
  if ((d->flags & DRONE_LASER_BOMBING_RUN) && !d->target && !get_laser_designation_state() &&
      game_clock_time > target_acquisition.designate_time) {
    play_radio_effect(EFFECT_DESIGNATE);
    add_comms_panel_message("Designate!", 1, 400);
    target_acquisition.designate_time = game_clock_time + DESIGNATE_REPEAT;
  }
  if (!at_target_waypoint(d)) {
    // Clearing the flag lets the next target waypoint announce a new run.
    d->flags &= ~DRONE_LASER_BOMBING_RUN;
    return;
  }
  if (!(d->flags & DRONE_LASER_BOMBING_RUN)) {
    play_radio_effect(EFFECT_BOMBING_START);
    add_comms_panel_message("Bombing Start", 1, 400);
    // Keeps the start message to once per run.
    d->flags |= DRONE_LASER_BOMBING_RUN;
  }
  // The drone is given a pointer to the player's live record, so a later change of designation
  // shows through it.
  TargetRecord* designated = &silicon_gunner.current_target;
  if (designated->kind != TARGET_GROUND_OBJECT || target_behind_drone(d, designated)) return;
  const Vector3 at = get_target_pos(designated);
  const Waypoint* w = d->current_waypoint;
  // Compared by whole sectors: a designation just across a sector border is refused, however near
  // the waypoint.
  if ((at.x >> SECTOR_SHIFT) == (w->x >> SECTOR_SHIFT) && (at.y >> SECTOR_SHIFT) == (w->y >> SECTOR_SHIFT))
    d->target = designated;
}

// A new target: its drone hears of it, the shooter waits to acquire, and the
// player's radar warning sounds.
void announce_target(Drone* d, TargetRecord* previous) {
  TargetRecord* target = d->target;
  // drone_aquire_air_target can let a target go and draw the same one again; `previous` then keeps
  // the victim from being notified twice.
  if (target != previous)
    if (Drone* victim = drone_of_target(target)) notify_drone_targeted(victim, &d->own_target);
  if (user_drone && target == &user_drone->own_target) notify_user_radar_tracked(&d->own_target);
  const int64_t ready = int64_t{game_clock_time} + aquire_randomiser(get_target_side(&d->own_target));
  // Taking the later time means a new target cannot shorten a wait already running. At clock 5000
  // with a delay of 300, a next fire time of 5600 stays, while 5100 becomes 5300.
  set_drone_next_fire_time(d, static_cast<int32_t>(std::max<int64_t>(get_drone_next_fire_time(d), ready)));
}

// Gives how far a target may lie from the route before it is dropped. `surface_ends` tells the
// caller to skip the attack and retreat cycle, which bombers and defence suppression do for
// targets that are not aircraft. A detection range of 80000 allows 40000 for bombers, 10000 for
// strike and escort, and 5000 for defence suppression.
int32_t lock_distance(Drone* d, int32_t type, bool& surface_ends) {
  const int32_t detection = d->detection_range;
  const bool air = get_target_classification(d->target) == TARGET_CLASS_AIR;
  surface_ends = false;
  switch (type) {
    case TASK_BATTLEFIELD_AIR_INTERDICTION: case TASK_STRATEGIC_INTERDICTION: case TASK_COUNTER_AIR_OPERATIONS: case TASK_OFFENSIVE_SWEEP: case TASK_COMBAT_AIR_PATROL:
    case TASK_EVACUATION_AIR_DEFENCE:
      return detection;
    case TASK_STRIKE_OPERATIONS: case TASK_ESCORT_COVER:
      return detection / 8;
    case TASK_DEFENCE_SUPPRESSION:
      surface_ends = !air;
      return detection / 16;
    case TASK_BOMBING_STRATEGIC: case TASK_BOMBING_TACTICAL: case TASK_BOMBING_LASER_GUIDED:
      surface_ends = !air;
      return detection / 2;
    default:
      VREL_FATAL("Air drone shouldn't have this task type");
      return 0;
  }
}

}  // namespace

void init_atarget_designate_time() {
  trace_startup_step("init_atarget_designate_time");
  // A designate time of 0 lets the first prompt of the flight come without a wait.
  target_acquisition = TargetAcquisitionFlight{};
}

int32_t get_opposing_side(const Drone* drone) {
  // A drone on neither side is given the allied side as its opponent.
  return get_target_side(&drone->own_target) == SIDE_ALLIED ? SIDE_ENEMY : SIDE_ALLIED;
}

// ---------------------------------------------------------------- searches

TargetRecord* get_random_air_target_in_range(const Vector3& point, int32_t side, int32_t min_range,
                                             int32_t max_range) {
  return ring_search(point, side, min_range, max_range, choose_air);
}

TargetRecord* get_random_ground_target_in_range(const Vector3& point, int32_t side, int32_t min_range,
                                                int32_t max_range) {
  return ring_search(point, side, min_range, max_range, choose_live_ground);
}

TargetRecord* get_random_air_defense_target(const Vector3& point, int32_t side, int32_t min_range,
                                            int32_t max_range) {
  return ring_search(point, side, min_range, max_range, choose_air_defence);
}

TargetRecord* get_random_ground_target_in_sector(int32_t x, int32_t y, int32_t side) {
  if (!is_inside_theatre(x, y)) return nullptr;
  // Unlike the search by range, this uses choose_ground, so a destroyed entry may be returned.
  return choose_ground(x >> SECTOR_SHIFT, y >> SECTOR_SHIFT, side);
}

// A coarse test by quadrant: the target is behind only if its offset differs in sign from the
// facing direction on both x and y. Facing (+, +), an offset of (-, -) is behind but (-, +) is
// not; zero counts as positive.
int32_t target_behind_drone(const Drone* drone, const TargetRecord* target) {
  const Vector3 at = get_target_pos(target);
  const Matrix3& m = drone->viewpoint.matrix;
  return sign_positive(subtract_wrapping(at.x, drone->viewpoint.x)) != sign_positive(m.m[1][0]) &&
         sign_positive(subtract_wrapping(at.y, drone->viewpoint.y)) != sign_positive(m.m[1][1]);
}

// Tries the leg flown now, then the leg after it, and falls back on the flat distance to the
// current waypoint when the target lies beside neither. Without a previous waypoint there is no
// leg to measure, and OUTSIDE_SEGMENT itself is returned.
int32_t target_proximity_to_flight_path(const Drone* drone, const TargetRecord* target) {
  const Waypoint* current = drone->current_waypoint;
  const Waypoint* previous = current ? get_previous_waypoint(current) : nullptr;
  if (!previous) return OUTSIDE_SEGMENT;
  const Vector3 at = get_target_pos(target);
  const Vector3 here{current->x, current->y, current->z};
  int32_t d = get_3d_perpendicular_distance_of_point_from_line({previous->x, previous->y, previous->z}, here, at);
  const Waypoint* next = get_next_waypoint(current);
  if (d == OUTSIDE_SEGMENT && next)
    d = get_3d_perpendicular_distance_of_point_from_line(here, {next->x, next->y, next->z}, at);
  if (d == OUTSIDE_SEGMENT) d = get_approx_2d_range(subtract_wrapping(at.x, here.x), subtract_wrapping(at.y, here.y));
  return d;
}

// ---------------------------------------------------------------- aircraft

void drone_basic_air_search(Drone* d) {
  if (d->target || d->ranges[AIR_WEAPON_MAX_RANGE] == 0) return;
  TargetRecord* candidate = unrefused_air_search(d);
  // Helicopters take on only other helicopters. This refusal leaves DRONE_ATTACKING as it was,
  // while the one below clears it.
  if (candidate && d->drone_class == DRONE_CLASS_HELICOPTER && !is_helicopter_target(candidate)) return;
  if (!candidate || target_proximity_to_flight_path(d, candidate) > d->detection_range ||
      !line_of_sight_on_target(&d->own_target, candidate)) {
    d->flags &= ~DRONE_ATTACKING;
    return;
  }
  // Held for 12000 to 13999 ticks, 60 to 70 seconds.
  take_target(d, candidate, 12000 + static_cast<int32_t>(get_weapon_random() % 2000));
}

void air_drone_aquire_target(Drone* drone) {
  if (!time_has_come(drone->target_time)) return;
  // Kept so that the end of the function can tell a new target from one the drone already had.
  TargetRecord* const previous = drone->target;
  switch (task_type_of(drone)) {
    case TASK_BATTLEFIELD_AIR_INTERDICTION: case TASK_STRATEGIC_INTERDICTION: case TASK_COUNTER_AIR_OPERATIONS: case TASK_OFFENSIVE_SWEEP:
      drone_basic_air_search(drone);
      break;
    case TASK_ESCORT_COVER:
      drone_basic_air_search(drone);
      // Aircraft come first for an escort; ground targets are tried only when none was taken.
      if (!drone->target) ground_strike(drone);
      break;
    case TASK_DEFENCE_SUPPRESSION: case TASK_STRIKE_OPERATIONS:
      ground_strike(drone);
      break;
    case TASK_BOMBING_STRATEGIC: strategic_bomber(drone); break;
    case TASK_BOMBING_TACTICAL: tactical_bomber(drone); break;
    case TASK_COMBAT_AIR_PATROL: cap_drone_aquire_target(drone); break;
    case TASK_BOMBING_LASER_GUIDED: laser_guided_bomber(drone); break;
    default:
      VREL_FATAL("Can't aquire target for air drone with unknown task type");
      return;
  }
  if (!drone->target || drone->target == previous) return;
  // A drone with no weapon to use gives the target up before its victim is warned.
  if (get_drone_weapon_type(drone) == 0) {
    drone_release_target(drone);
    return;
  }
  announce_target(drone, previous);
}

// Keeps or drops the target already held. An attacker turns to retreat when it gets too close or
// its time runs out on a distant target, and heavy damage or straying from the route makes it let
// go. Once target_time has come, a retreating drone turns back to the attack.
void check_air_drone_target_lock(Drone* d) {
  if (!in_use(d->target)) {
    if (time_has_come(d->target_time)) d->flags &= ~DRONE_RETREAT;
    if (d->connection_number == NO_CONNECTION) d->target = nullptr;
    return;
  }
  bool surface_ends = false;
  const int32_t lock = lock_distance(d, task_type_of(d), surface_ends);
  if (surface_ends) {
    d->flags &= ~DRONE_RETREAT;
    return;
  }
  if (d->flags & DRONE_ATTACKING) {
    if (d->flags & DRONE_RETREAT) {
      if (time_has_come(d->target_time)) {
        d->flags &= ~DRONE_RETREAT;
        // The attack resumes with 2000 ticks to run before the next decision.
        d->target_time = game_clock_time + 2000;
      }
      return;
    }
    if (time_has_come(d->target_time)) {
      const int32_t reach = clamp_range(int64_t{get_drone_weapon_max_range(d)} * 2);
      if (target_in_sector_range(d->target, position_of(d), reach)) {
        drone_release_target(d);
      } else {
        d->flags &= ~DRONE_ATTACKING;
        d->flags |= DRONE_RETREAT;
      }
      // Set after the branches because a release zeroes it. The pause is 400 to 999 ticks, two to
      // five seconds.
      d->target_time = game_clock_time + 400 + static_cast<int32_t>(get_weapon_random() % 600);
      return;
    }
    const Vector3 at = get_target_pos(d->target);
    const int32_t range =
        get_approx_2d_range(subtract_wrapping(at.x, d->viewpoint.x), subtract_wrapping(at.y, d->viewpoint.y));
    // Too close means under twice the speed or under the weapon's minimum range, whichever is
    // more: speed 3000 and a minimum of 5000 give 6000.
    if (range < std::max(clamp_range(int64_t{d->speed} * 2), get_drone_weapon_min_range(d))) {
      d->flags |= DRONE_RETREAT;
      d->target_time = game_clock_time + 100 + static_cast<int32_t>(get_weapon_random() % 400);
      return;
    }
    // Counts damage since the last break-off, not in total: after one at 15, damage 26 triggers
    // the next, and then it takes 37.
    if (d->damage > d->damage_at_break_off + 10) {
      drone_release_target(d);
      // Time and flag come after the release, which clears both. With no target, the first branch
      // of this function lifts the retreat once the 600 ticks are over.
      d->target_time = game_clock_time + 600;
      d->flags |= DRONE_RETREAT;
      d->damage_at_break_off = d->damage;
      return;
    }
    if (target_proximity_to_flight_path(d, d->target) > lock) {
      drone_release_target(d);
      d->target_time = game_clock_time + 3000;
    }
  }
  // Only a drone without DRONE_ATTACKING gets in here, since an attacker whose time had come has
  // already returned above.
  if (time_has_come(d->target_time)) {
    d->flags |= DRONE_ATTACKING;
    d->flags &= ~DRONE_RETREAT;
    d->target_time = game_clock_time + 3000;
  }
}

// ---------------------------------------------------------------- ground forces

void drone_aquire_air_target(Drone* drone) {
  const int32_t reach = drone->ranges[AIR_WEAPON_MAX_RANGE];
  if (reach == 0) return;
  TargetRecord* const previous = drone->target;
  if (previous) {
    // A target is taken within weapon reach but kept to half as much again, so one hovering at the
    // edge is not dropped and retaken: a reach of 20000 holds to 30000.
    if (target_in_sector_range(previous, position_of(drone), clamp_range(int64_t{reach} * 3 / 2))) return;
    drone_release_target(drone);
  }
  drone->target = get_random_air_target_in_range(position_of(drone), get_opposing_side(drone),
                                                 drone->ranges[AIR_WEAPON_MIN_RANGE],
                                                 std::min(drone->detection_range, reach));
  if (drone->target) announce_target(drone, previous);
}

void artillery_drone_aquire_target(Drone* drone) {
  const int32_t type = task_type_of(drone);
  const Waypoint* w = drone->current_waypoint;
  switch (type) {
    case TASK_ARTILLERY_FIXED_POINT:
      // One aim point serves until it is released; if no record was free, the next call tries
      // again.
      if (drone->target || !w) return;
      drone->target = fixed_point_at_waypoint(w, false);
      set_drone_next_fire_time(drone, drone->start_time);
      return;
    case TASK_ARTILLERY_RECON:
      return;
    case TASK_ARTILLERY_LINE_OF_SIGHT:
      if (!w) return;
      // A fresh ground target is drawn on each call, so the old one is let go first.
      drone_release_target(drone);
      drone->target = get_random_ground_target_in_sector(w->x, w->y, get_opposing_side(drone));
      // Only an unset time is filled in, so drawing new targets does not disturb the firing
      // rhythm.
      if (get_drone_next_fire_time(drone) == 0) set_drone_next_fire_time(drone, drone->start_time);
      return;
    default:
      VREL_FATAL("Drone with task type %d, caught masquerading as artillery", type);
      return;
  }
}

void drone_release_target(Drone* drone) {
  TargetRecord* target = drone->target;
  // Only aim points are the drone's own to give back; sites' records, the
  // player's target and drones' records belong to others.
  if (target && target->kind == TARGET_FIXED_POINT && is_pool_target(target)) release_target_sanely(target);
  drone->target = nullptr;
  // Callers that want a pause or a retreat must set them after this call. DRONE_ADVANCE and
  // DRONE_LASER_BOMBING_RUN are left as they are.
  drone->target_time = 0;
  drone->flags &= ~(DRONE_RETREAT | DRONE_ATTACKING | DRONE_ENGAGED | DRONE_CAP_PATROL_LEG);
}

Drone* get_random_drone_in_task(const Task* task) {
  if (!task || task->live_count <= 0) return nullptr;
  // Picks the k-th living drone, counting leads and their members: with 3 alive and a draw of 7, k
  // is 7 % 3 + 1 = 2. If fewer are found alive than live_count says, the walk may run out and
  // return null.
  int32_t k = war_model_random() % task->live_count + 1;
  for (Drone* lead = task->first_drone; lead; lead = lead->next)
    for (Drone* d = lead; d; d = d == lead ? lead->members : d->next)
      if (!d->killed && --k == 0) return d;
  return nullptr;
}

}  // namespace vrel
