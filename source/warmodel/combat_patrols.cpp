/*
 * Picks targets for two kinds of group: patrols that chase aircraft over their own side's ground,
 * and tank formations paired off in battle cells. Patrol drones share two intruder lists, which
 * do_cap_scan rebuilds from the war model's sectors once they have aged, and each drone then works
 * through a small set of states held in its own target and flags. Battle cells are paired by
 * find_battle_cells; update_battle_cells then weighs strengths, hands out targets, fires, and
 * sends winners and losers along their routes. initialise_CAP_system has to run before the patrol
 * calls, as it gives out the slots that index cap_targets.
 */
#include "source/warmodel/combat_patrols.h"

#include <algorithm>

#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/maths/angles.h"
#include "library/maths/matrix.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_movement.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/waypoints.h"
#include "source/game_state.h"
#include "source/menus/gameplay_grid.h"
#include "source/warmodel/target_acquisition.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapon_table.h"

namespace vrel {

CombatAirPatrols combat_air_patrols;
BattleCell battle_cells[BATTLE_CELLS];

namespace {

CombatAirPatrols& cap = combat_air_patrols;

// The patrol of a side and the radar cover it flies under.
struct PatrolSide {
  CombatAirPatrol& patrol;
  TargetRecord** list;
  int32_t& count;
  // An aircraft at or below this height counts as hidden from the side's radar.
  int32_t (*floor)(int32_t x, int32_t y);
  TargetRecord* (*radar)(int32_t x, int32_t y);
};

PatrolSide patrol_side(bool allied) {
  if (allied)
    return {cap.allied_CAP_data, cap.allied_target_list, cap.allied_target_count, get_allied_EWR_floor,
            get_allied_EWR};
  return {cap.enemy_CAP_data, cap.enemy_target_list, cap.enemy_target_count, get_enemy_EWR_floor, get_enemy_EWR};
}

int32_t range_to(const Drone* d, const Vector3& at) {
  return get_approx_3d_range(subtract_wrapping(at.x, d->viewpoint.x), subtract_wrapping(at.y, d->viewpoint.y),
                             subtract_wrapping(at.z, d->viewpoint.z));
}

// The other side's aircraft over the side's own ground, above its floor.
void list_intruders(const WarModelSectorSide& intruders, int32_t sx, int32_t sy, int32_t own_side,
                    const PatrolSide& s) {
  // The sector's origin corner decides whose ground the whole sector is.
  if (get_gameplay_side(sx << SECTOR_SHIFT, sy << SECTOR_SHIFT) != own_side) return;
  // The clamp keeps the read within WAR_MODEL_LIST_SIZE entries even where the count runs higher.
  for (int32_t i = 0; i < std::min(intruders.air_count, WAR_MODEL_LIST_SIZE); ++i) {
    TargetRecord* aircraft = intruders.air_list[i];
    const Vector3 at = get_target_pos(aircraft);
    // Once the list is full further intruders are dropped, so sectors scanned later lose out.
    if (at.z > s.floor(at.x, at.y) && s.count < MAX_CAP_INTRUDERS) s.list[s.count++] = aircraft;
  }
}

// Where no radar covers the point, both this and radar_intact return false, so one is not the
// negation of the other.
bool radar_destroyed(const PatrolSide& s, const Vector3& at) {
  const TargetRecord* radar = s.radar(at.x, at.y);
  return radar && get_target_status(radar) == 1;
}
bool radar_intact(const PatrolSide& s, const Vector3& at) {
  const TargetRecord* radar = s.radar(at.x, at.y);
  return radar && get_target_status(radar) == 0;
}

// The fixed point given back and the intruder chased again.
void take_intruder_again(Drone* d, TargetRecord* intruder) {
  // The release comes first because the drone's pointer is the way to the fixed point's record,
  // and the next line overwrites it.
  release_target_sanely(d->target);
  d->target = intruder;
}

// Slots are numbered from 0 in the order get_next_drone gives the drones, so a drone's cap_slot is
// its index into cap_targets. A side may have one patrol task; `seen` carries that from call to
// call.
void register_patrol(Task* task, CombatAirPatrol& patrol, bool& seen, const char* side) {
  if (seen) VREL_FATAL("More than one %s CAP task present", side);
  seen = true;
  patrol.drone_count = 0;
  for (Drone* d = get_task_drone(task); d; d = get_next_drone(d)) {
    if (patrol.drone_count >= MAX_CAP_DRONES) VREL_FATAL("Too many drones in %s CAP task, limit %d", side, MAX_CAP_DRONES);
    d->cap_slot = static_cast<uint8_t>(patrol.drone_count);
    patrol.cap_targets[patrol.drone_count++] = nullptr;
  }
}

int32_t count_waypoints(const Drone* d, bool& has_target) {
  int32_t n = 0;
  has_target = false;
  for (const Waypoint* w = d->first_waypoint; w; w = w->next) {
    ++n;
    has_target |= w->type == WAYPOINT_TARGET;
  }
  return n;
}

const char* drone_name(const Drone* d) {
  const Object3dHeader* header = find_3d_object_header(d->instance.object_number);
  // An empty name rather than null, since the result goes into a %s of the messages.
  return header ? header->long_name : "";
}

// Visits a lead, then its members. The step from the lead must go to `members`: the lead's own
// `next` belongs to the outer walk, and following it here would run into other groups.
template <class Visit>
void for_each_live_drone(Task* task, Visit visit) {
  for (Drone* lead = get_task_drone(task); lead; lead = get_next_drone(lead))
    for (Drone* d = lead; d; d = d == lead ? lead->members : d->next)
      if (!d->killed) visit(d);
}

int32_t strength_of(const BattleCellHalf& half) {
  // A side that started with nobody has strength 0 and so counts as losing.
  if (half.initial_live_count <= 0) return 0;
  // Sixteenths of the starting strength, rounded down: 3 left of 10 give 48 / 10 = 4, which loses,
  // while 4 left give 6, which does not.
  return static_cast<int32_t>(int64_t{half.task->live_count} * 16 / half.initial_live_count);
}

// The first drone speaks for the formation. Its flags are set by
// set_battle_formation_end_condition, so a decided cell rests until they are cleared; a static
// first drone does not hold the cell up.
bool still_manoeuvring(const BattleCellHalf& half) {
  const Drone* first = get_task_drone(half.task);
  return first && first->drone_class != DRONE_CLASS_STATIC && (first->flags & (DRONE_RETREAT | DRONE_ADVANCE));
}

void retarget_when_due(BattleCellHalf& half) {
  if (game_clock_time < half.next_retarget_time) return;
  release_battle_formation_targets(half.task);
  // The next change of targets falls 0 to 35999 ticks ahead, up to about three minutes. Drawing it
  // per half keeps the two sides from switching in step.
  half.next_retarget_time = game_clock_time + war_model_random() % 36000;
}

// Turns the drone at once and levels it. The matrix is rebuilt along with the angles, as
// target_behind_drone and others read the direction from the matrix.
void face(Drone* d, const Vector3& at) {
  d->heading = iarctan360f(subtract_wrapping(at.x, d->viewpoint.x), subtract_wrapping(at.y, d->viewpoint.y));
  d->pitch = d->roll = 0;
  get_transformation_matrix(d->heading, 0, 0, d->viewpoint.matrix);
}

// 0 to -4 from the drone's stream, times the weapon's scatter.
int32_t scatter_draw(Drone* d, int32_t scatter) {
  // Each draw is 0 to 4, so the difference runs from -4 to 4 and leans towards 0: draws of 1 and 4
  // with a scatter of 100 give -300.
  const int32_t a = get_drone_random(d) % 5, b = get_drone_random(d) % 5;
  return (a - b) * scatter;
}

}  // namespace

// ---------------------------------------------------------------- patrols

void initialise_CAP_system() {
  // The reset has to precede registration, which fills in the counts and slots. The scan at the
  // end then gives the first drone that asks a fresh list.
  cap = CombatAirPatrols{};
  bool allied_seen = false, enemy_seen = false;
  for (Task* task = get_first_task(); task; task = get_next_task(task)) {
    if (task->type != TASK_COMBAT_AIR_PATROL) continue;
    if (task->side == SIDE_ALLIED)
      register_patrol(task, cap.allied_CAP_data, allied_seen, "allied");
    else if (task->side == SIDE_ENEMY)
      register_patrol(task, cap.enemy_CAP_data, enemy_seen, "enemy");
    else
      VREL_FATAL("Combat Air Patrol not on either side");
  }
  do_cap_scan();
}

void do_cap_scan() {
  // Only the counts are reset; old pointers stay in the arrays beyond them and are not read.
  cap.allied_target_count = cap.enemy_target_count = 0;
  const PatrolSide allied = patrol_side(true), enemy = patrol_side(false);
  for (int32_t sx = 0; sx < WAR_MODEL_SECTORS; ++sx)
    for (int32_t sy = 0; sy < WAR_MODEL_SECTORS; ++sy) {
      const WarModelSectorSide* ours = get_war_model_allied_sector(sx, sy);
      const WarModelSectorSide* theirs = get_war_model_enemy_sector(sx, sy);
      if (!ours || !theirs) continue;
      // A side gains entries only from sectors where its own EWR status is 0, and the aircraft
      // come from the other side's record.
      if (get_allied_EWR_status(sx, sy) == 0) list_intruders(*theirs, sx, sy, GAMEPLAY_SIDE_ALLIED, allied);
      if (get_enemy_EWR_status(sx, sy) == 0) list_intruders(*ours, sx, sy, GAMEPLAY_SIDE_ENEMY, enemy);
    }
  cap.last_scan_time = game_clock_time;
}

// `count` is a reference because the rescan below may change it; passed by value, the loop would
// use the length from before the scan.
TargetRecord* get_CAP_target(Drone* drone, CombatAirPatrol& patrol, const int32_t& count,
                             TargetRecord* const* list) {
  if (game_clock_time - cap.last_scan_time > CAP_SCAN_INTERVAL) do_cap_scan();
  // This returns before the slot is written, so the slot keeps its earlier entry.
  if (count == 0) return nullptr;
  TargetRecord* nearest = nullptr;
  int32_t nearest_range = 0;
  // Doubled in 64 bits, as twice a long detection range may not fit in 32.
  const int64_t reach = int64_t{drone->detection_range} * 2;
  // A drone standing still gets no intruder, and its slot is set to null.
  if (get_drone_speed(drone) != 0)
    for (int32_t i = 0; i < count; ++i) {
      if (target_proximity_to_flight_path(drone, list[i]) > reach) continue;
      const int32_t range = range_to(drone, get_target_pos(list[i]));
      if (!nearest || range < nearest_range) {
        nearest = list[i];
        nearest_range = range;
      }
    }
  // The slot remembers the real intruder for the time when the drone's target is a fixed point
  // standing in for it.
  if (drone->cap_slot < MAX_CAP_DRONES) patrol.cap_targets[drone->cap_slot] = nearest;
  return nearest;
}

// The target tells the state. With none, the drone searches for itself and then asks the shared
// list. An intruder from the list is chased until it is hidden or its radar is destroyed, when a
// fixed point at its position replaces it. That point is then flown to until the intruder shows
// above the floor or the drone comes within chase range. DRONE_CAP_PATROL_LEG marks targets from
// the list; those of drone_basic_air_search are left alone here.
void cap_drone_aquire_target(Drone* drone) {
  if (drone->cap_slot == NO_SLOT || drone->cap_slot >= MAX_CAP_DRONES) {
    VREL_FATAL("Non-CAP drone trying to get target from CAP system");
    return;
  }
  const PatrolSide s = patrol_side(get_target_side(&drone->own_target) == SIDE_ALLIED);
  if (!drone->target) {
    drone_basic_air_search(drone);
    if (drone->target) {
      drone->flags &= ~DRONE_CAP_PATROL_LEG;
      return;
    }
    TargetRecord* intruder = get_CAP_target(drone, s.patrol, s.count, s.list);
    if (!intruder) return;
    if (drone->drone_class == DRONE_CLASS_HELICOPTER) {
      const Object3dInstance* instance = static_cast<const Object3dInstance*>(intruder->object);
      // The order of these tests matters: `object` is read as an instance only for a mobile
      // object, and `owner` as a drone only when the owner kind says so.
      const bool helicopter = intruder->kind == TARGET_MOBILE_OBJECT && instance &&
                              instance->owner_kind == INSTANCE_OWNER_DRONE &&
                              static_cast<const Drone*>(instance->owner)->drone_class == DRONE_CLASS_HELICOPTER;
      if (!helicopter) {
        drone->flags &= ~DRONE_CAP_PATROL_LEG;
        return;
      }
    }
    drone->target = intruder;
    drone->flags |= DRONE_ATTACKING | DRONE_CAP_PATROL_LEG;
    drone->flags &= ~DRONE_RETREAT;
    // The divisor is at least 1, so a speed of 0 cannot divide by zero. A range of 60000 at speed
    // 3000 gives 20 and a hold of 20000 ticks; the cap of 1000000 keeps the product within 32
    // bits.
    const int32_t seconds = range_to(drone, get_target_pos(intruder)) / std::max(1, get_drone_speed(drone));
    drone->target_time = game_clock_time + 1000 * std::min(seconds, 1000000);
    return;
  }
  if (!(drone->flags & DRONE_CAP_PATROL_LEG)) return;
  // One and a half times the weapon's reach, so 40000 gives 60000; worked in 64 bits and clamped.
  const int32_t chase =
      static_cast<int32_t>(std::min<int64_t>(int64_t{get_weapon_data(drone->weapon_type).maximum_range} * 3 / 2,
                                             0x7FFFFFFF));
  if (drone->target->kind != TARGET_FIXED_POINT) {
    const Vector3 at = get_target_pos(drone->target);
    // Dropping below the floor is not enough: an aircraft within chase range is still followed.
    const bool hidden = at.z <= s.floor(at.x, at.y) && range_to(drone, at) > chase;
    if (hidden || radar_destroyed(s, at)) {
      // Chase the last seen position; with no record free, give up.
      TargetRecord* last_seen = designate_fixed_point_target(at);
      if (last_seen) {
        // The intruder's record is not released, as it is not the drone's to give back, and
        // cap_targets still leads to it.
        drone->target = last_seen;
      } else {
        drone_release_target(drone);
      }
    }
    return;
  }
  TargetRecord* intruder = s.patrol.cap_targets[drone->cap_slot];
  // The record can be emptied while the drone flies to the fixed point, so its kind is tested
  // before its position is asked for.
  if (!intruder || intruder->kind == TARGET_NONE) {
    drone_release_target(drone);
    return;
  }
  const Vector3 seen = get_target_pos(intruder);
  if (seen.z > s.floor(seen.x, seen.y)) {
    take_intruder_again(drone, intruder);
    return;
  }
  // Until the drone is within chase range of the last seen position it keeps flying there.
  if (range_to(drone, get_target_pos(drone->target)) >= chase) return;
  // On arrival a low intruder is taken up again only if it is close and the radar over it is
  // intact; otherwise the chase ends.
  if (range_to(drone, seen) <= chase && radar_intact(s, seen)) {
    take_intruder_again(drone, intruder);
  } else {
    drone_release_target(drone);
  }
}

// ---------------------------------------------------------------- tank battles

void find_battle_cells() {
  trace_startup_step("find_battle_cells");
  for (BattleCell& cell : battle_cells) {
    // The reset clears the cross links, so they are set again after it. They point within the same
    // array element and stay valid for the cell's life.
    cell = BattleCell{};
    cell.allied.opposing_half = &cell.enemy;
    cell.enemy.opposing_half = &cell.allied;
  }
  for (Task* task = get_first_non_user_task(); task; task = get_next_non_user_task(task)) {
    const int32_t n = task->battle_cell;
    // Cell 0 means the task takes no part in a battle, which is why array element 0 stays unused.
    if (n == 0) continue;
    if (n < 1 || n >= BATTLE_CELLS) {
      VREL_FATAL("Battle Task:%d: battle cell %d is not one of 1 to %d", task->number, n, BATTLE_CELLS - 1);
      return;
    }
    BattleCell& cell = battle_cells[n];
    if (task->side == SIDE_ALLIED) {
      cell.active = 1;
      fill_in_battle_cell_data(cell.allied, task);
    } else if (task->side == SIDE_ENEMY) {
      cell.active = 1;
      fill_in_battle_cell_data(cell.enemy, task);
    } else {
      VREL_FATAL("Battle Cell has no side");
    }
  }
  // The pairs can be checked only after the whole walk, as either side's task may come first.
  for (const BattleCell& cell : battle_cells) {
    if (!cell.active) continue;
    if (!cell.enemy.task) VREL_FATAL("Battle cell has allied but no enemy task");
    if (!cell.allied.task) VREL_FATAL("Battle cell has enemy but no allied task");
  }
}

void fill_in_battle_cell_data(BattleCellHalf& half, Task* task) {
  if (half.task) VREL_FATAL("Battle Task:%d: Battle cell already has a task for this side", task->number);
  half.task = task;
  // The yardstick for strength_of, so it has to be taken before losses begin.
  half.initial_live_count = task->live_count;
  if (!get_task_drone(task)) VREL_FATAL("Battle Task:%d: Task has no drones", task->number);
  for (Drone* d = get_task_drone(task); d; d = get_next_drone(d)) {
    bool has_target = false;
    // Winners step to the next waypoint and losers to the previous one, so a battle point in the
    // middle needs a neighbour on both sides.
    switch (count_waypoints(d, has_target)) {
      case 0:
        VREL_FATAL("Battle Task:%d: Drone %s(%d) has no waypoints", task->number, drone_name(d), d->number);
        break;
      case 1:
        VREL_FATAL("Battle Task:%d: Drone %s(%d) has only ONE waypoint, must have 3 (three, III, 0x03, 003, 011b)",
                   task->number, drone_name(d), d->number);
        break;
      case 2:
        VREL_FATAL("Battle Task:%d: Drone %s(%d) has only TWO waypoints, must have 3 (three, III, 0x03, 003, 011b)",
                   task->number, drone_name(d), d->number);
        break;
      default: break;
    }
    if (!has_target)
      VREL_FATAL("Battle Task:%d: Drone %s(%d) does not have any TARGET waypoints for the battle to take place at",
                 task->number, drone_name(d), d->number);
  }
}

void update_battle_cells() {
  for (int32_t n = 1; n < BATTLE_CELLS; ++n) {
    BattleCell& cell = battle_cells[n];
    if (!cell.active || !cell.allied.task || !cell.enemy.task) continue;
    if (still_manoeuvring(cell.allied) || still_manoeuvring(cell.enemy)) continue;
    // Both strengths are read before either side fires, so losses from this pass count in the next
    // and the order of the updates favours neither side.
    const int32_t allied_strength = strength_of(cell.allied);
    const int32_t enemy_strength = strength_of(cell.enemy);
    retarget_when_due(cell.allied);
    retarget_when_due(cell.enemy);
    update_battle_formation_combat_systems(cell.allied.task);
    update_battle_formation_combat_systems(cell.enemy.task);
    const bool allied_lost = allied_strength <= BATTLE_LOSING_STRENGTH;
    const bool enemy_lost = enemy_strength <= BATTLE_LOSING_STRENGTH;
    if (allied_lost) set_battle_formation_end_condition(cell.allied.task, 0);
    if (enemy_lost) set_battle_formation_end_condition(cell.enemy.task, 0);
    // One side advances only if the other alone has lost: strengths 4 and 9 send the first back
    // and the second on, while 4 and 2 send both back.
    if (allied_lost != enemy_lost) set_battle_formation_end_condition(allied_lost ? cell.enemy.task : cell.allied.task, 1);
  }
}

void update_battle_formation_combat_systems(Task* task) {
  for_each_live_drone(task, [](Drone* d) {
    battle_drone_aquire_target(d);
    // A next fire time of 0 means none has been set. The first shots are spread over 2000 ticks,
    // so the formation does not fire as one.
    if (d->target && get_drone_next_fire_time(d) == 0)
      set_drone_next_fire_time(d, game_clock_time + war_model_random() % 2000);
    make_drone_fire(d);
  });
}

void battle_drone_aquire_target(Drone* drone) {
  // A drone gets a turn one frame in four: number 6 looks when num_frames % 4 is 2. A target once
  // held stays until it is released.
  if (drone->target || drone->number % 4 != num_frames % 4) return;
  if (!(drone->flags & DRONE_IS_ARMED)) {
    drone_release_target(drone);
    return;
  }
  const int32_t weapon = get_drone_header_weapon_type(drone->instance.object_number, 1);
  if (weapon == 0 || !drone->task) return;
  const int32_t n = drone->task->battle_cell;
  if (n < 1 || n >= BATTLE_CELLS || !battle_cells[n].active) return;
  const int32_t side = drone->task->side;
  // Further down whatever is not allied is treated as enemy, so odd side values have to be stopped
  // here.
  if (side == SIDE_NONE || side == 3) {
    VREL_FATAL("Battle cell contains unknown or neutral tanks");
    return;
  }
  if (side > 3 || side < 0) {
    VREL_FATAL("Battle cell contains tanks which don't know which side they're on.");
    return;
  }
  const BattleCellHalf& own = side == SIDE_ALLIED ? battle_cells[n].allied : battle_cells[n].enemy;
  Drone* opponent = get_random_drone_in_task(own.opposing_half->task);
  if (!opponent) return;
  Vector3 aim{opponent->viewpoint.x, opponent->viewpoint.y, opponent->viewpoint.z};
  // The tank gun shoots at a scattered point on the ground; other weapons take the opponent's own
  // record, which follows it as it moves.
  if (weapon == WEAPON_TANK_GUN) {
    const WeaponData& gun = get_weapon_data(weapon);
    // seeker_or_spread is a spread only for ballistic rounds, so other classes get no scatter.
    const int32_t scatter = gun.round_class == ROUND_BALLISTIC ? gun.seeker_or_spread : 0;
    aim.x = add_wrapping(aim.x, scatter_draw(drone, scatter));
    aim.y = add_wrapping(aim.y, scatter_draw(drone, scatter));
    if (aim.x == 0 || aim.y == 0) {
      VREL_FATAL("Targeting non-existant battle cell point");
      return;
    }
    // Taken after the scatter, so that the height belongs to the shifted point.
    aim.z = get_terrain_elevation(aim.x, aim.y);
    // With the pool full the tank waits for its next chance.
    drone->target = designate_fixed_point_target(aim);
  } else {
    drone->target = &opponent->own_target;
  }
  face(drone, aim);
}

// Killed drones are included, unlike in for_each_live_drone, so fixed points they still hold
// return to the pool.
void release_battle_formation_targets(Task* task) {
  for (Drone* lead = get_task_drone(task); lead; lead = get_next_drone(lead))
    for (Drone* d = lead; d; d = d == lead ? lead->members : d->next) drone_release_target(d);
}

// Sets one of the two movement flags and clears the other, then rebuilds speed, distance, heading
// and velocity for the waypoint chosen. At the end of a route the current waypoint is kept.
void set_battle_formation_end_condition(Task* task, int32_t won) {
  for (Drone* d = get_task_drone(task); d; d = get_next_drone(d)) {
    Waypoint* current = d->current_waypoint;
    if (won) {
      d->flags = (d->flags | DRONE_ADVANCE) & ~DRONE_RETREAT;
      if (current && current->next) d->current_waypoint = current->next;
    } else {
      d->flags = (d->flags | DRONE_RETREAT) & ~DRONE_ADVANCE;
      if (current && current->previous) d->current_waypoint = current->previous;
    }
    const Waypoint* w = d->current_waypoint;
    if (!w) continue;
    d->speed = d->killed ? 0 : w->speed;
    const int32_t dx = subtract_wrapping(w->x, d->viewpoint.x), dy = subtract_wrapping(w->y, d->viewpoint.y);
    // Squared in 64 bits, as offsets above 46340 would overflow 32: offsets of 3000 and 4000 give
    // 5000. The clamp leaves a drone already at the waypoint a distance of 1.
    const int64_t distance = isqrt64(static_cast<uint64_t>(int64_t{dx} * dx + int64_t{dy} * dy));
    d->waypoint_distance = static_cast<int32_t>(std::clamp<int64_t>(distance, 1, 0x7FFFFFFF));
    d->heading = iarctan360f(dx, dy);
    // The new heading must be in place first. Sine goes to x and cosine to y, so heading 0 points
    // along positive y.
    d->velocity = {multiply_fixed(d->speed, get_sine(d->heading)), multiply_fixed(d->speed, get_cosine(d->heading)),
                   multiply_fixed(d->speed, get_sine(d->pitch))};
    move_simple_drones_past_waypoint(d, 1, 0);
  }
}

}  // namespace vrel
