/*
 * Turns weapon hits into damage, kills and their consequences. A hit enters through one of the
 * do_damage functions or damage_anything_in_range, which clear the accumulators in damage_state,
 * deal with the struck object if there is one, and then sweep the surroundings of the blast. A
 * total that reaches an object's strength leads to a kill function, which credits the shooter,
 * queues the news for other machines and sets off explosions, craters and sound. Such a kill can
 * raise the accumulators, so later victims of the same hit feel the exploding object as well as
 * the round. Kills reported by other machines enter through the kill_remote functions and are not
 * queued again.
 */
#include "source/weapons/damage.h"

#include <algorithm>
#include <cstdlib>

#include "library/3dvisual/craters.h"
#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/explosions.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/fragments.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug_log.h"
#include "library/maths/angles.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/trig_tables.h"
#include "library/maths/vectors.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/comms_panel.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/player_drone.h"
#include "source/drone/soldiers.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/menus/flight_record.h"
#include "source/menus/game_flow.h"
#include "source/menus/top_ten.h"
#include "source/sound/sound_effects.h"
#include "source/time_of_day.h"
#include "source/weapons/round_flight.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"
#include "source/zknet/kill_lists.h"
#include "source/zknet/links.h"
#include "source/zknet/net_messages.h"

namespace vrel {

// While this is nonzero, do_damage_to_user and the player's branch of kill_3d_instance return
// before changing anything. damage_mobile_object still adds to the drone's own damage total.
int32_t invulnerable = 0;
// The fields have different lifetimes. max_damage and max_damage_radius belong to a single hit,
// while the kill tallies, the note of the player's killer, friendly_fire_flag and
// user_applied_damage carry over from one hit to the next.
DamageState damage_state;

namespace {

// Objects of this strength or more are turned away before damage is added. Strengths that can be
// worn down are therefore at most 254, and a surviving object's total always fits the 8 bits that
// hold it.
constexpr int32_t INDESTRUCTIBLE = 255;
constexpr int32_t CASUALTY_OBJECT = 1013;
constexpr int32_t DEATHMATCH_TARGET_OBJECT = 473;
constexpr int32_t GUARDED_OBJECT = 990;
constexpr int32_t HEAVY_DAMAGE_CALL = 408;
constexpr int32_t HEAVY_DAMAGE_CALL_INTERVAL = 60000;
// Bounds the arrays on the stack in the two area searches. Objects found after the 512th are left
// undamaged by that blast.
constexpr int32_t AREA_CAPACITY = 512;

bool is_heavy_machine_gun(int32_t object) { return object == 852 || object == 966; }

const Object3dHeader* header_of(int32_t object) { return find_3d_object_header(object); }

// The owner pointer is untyped, so the cast is valid only after owner_kind has been tested. A null
// instance gives a null drone, which lets callers ask for the drone first and test the instance
// afterwards.
Drone* drone_of_instance(const Object3dInstance* instance) {
  return instance && instance->owner_kind == INSTANCE_OWNER_DRONE ? static_cast<Drone*>(instance->owner) : nullptr;
}
Drone* shooter_drone(const WeaponRound* round) {
  if (!round || !round->shooter || round->shooter->kind != TARGET_MOBILE_OBJECT) return nullptr;
  return drone_of_instance(static_cast<const Object3dInstance*>(round->shooter->object));
}
const GroundObjectRecord* shooter_ground_object(const WeaponRound* round) {
  if (!round || !round->shooter || round->shooter->kind != TARGET_GROUND_OBJECT) return nullptr;
  return static_cast<const GroundObjectRecord*>(round->shooter->object);
}
// Compares addresses, not contents: a round counts as the player's only if its shooter points at
// the player drone's own_target record itself. A copy of that record would not match.
bool shot_by_player(const WeaponRound* round) {
  return round && user_drone && round->shooter == &user_drone->own_target;
}
int32_t shooter_side(const WeaponRound* round) {
  return round && round->shooter ? get_target_side(round->shooter) : SIDE_NONE;
}
// get_target_side works on target records, so a temporary one is wrapped around the instance just
// for the call.
int32_t instance_side(Object3dInstance* instance) {
  TargetRecord record{};
  record.kind = TARGET_MOBILE_OBJECT;
  record.object = instance;
  return get_target_side(&record);
}
// Bits 1 and 2 of the flags hold the side and bits 3 to 10 the damage so far. Flags of 0xA4, for
// example, mean side 2 and damage 20.
int32_t ground_side(const GroundObjectRecord* record) { return (record->flags >> 1) & 3; }

// Computer shooters never hurt their own side; the players' rounds do.
bool spared_by_own_side(const WeaponRound* round, int32_t side) {
  if (!round || !round->shooter || side != shooter_side(round)) return false;
  // A ground shooter spares its own side outright. A mobile shooter does so only when it has a
  // drone with no connection, so a shooter whose drone can't be found spares no one.
  if (round->shooter->kind != TARGET_MOBILE_OBJECT) return true;
  const Drone* drone = shooter_drone(round);
  return drone && drone->connection_number == NO_CONNECTION;
}

Vector3 instance_position(const Object3dInstance* instance) {
  return {instance->world->x, instance->world->y, instance->world->z};
}

BinaryAngle heading_of_matrix(const Matrix3& m) { return iarctan360f(m.m[1][0], m.m[1][1]); }

int32_t ground_damage(const GroundObjectRecord* record) { return (record->flags >> 3) & 0xFF; }
void set_ground_damage(GroundObjectRecord* record, int32_t damage) {
  // Only the damage bits are cleared and refilled. The side below them and the destroyed flag must
  // survive, because both are read again after the damage is stored.
  record->flags = static_cast<uint16_t>((record->flags & ~(0xFF << 3)) | ((damage & 0xFF) << 3));
}

// The side rule of the kill codes: 2 when (game mode 6) equals (a side-1 shooter).
int32_t side_code(int32_t side) {
  // Outside the Zarnok game an allied shooter gives KILL_BY_ALLIED and any other side
  // KILL_BY_ENEMY; in that game the two results are exchanged.
  return (game_mode == GAME_MODE_ZARNOK_COOPERATIVE) == (side == SIDE_ALLIED) ? KILL_BY_ENEMY : KILL_BY_ALLIED;
}

bool eye_looks_steeply() {
  const int32_t up = get_arcsin(vp.matrix.m[1][2]);
  // Widened to 64 bits before taking the absolute value, since the most negative 32-bit angle has
  // no positive counterpart in 32 bits.
  return std::abs(static_cast<int64_t>(up)) >= 0x15555555;
}

int32_t height_above_ground(const Vector3& p) { return p.z - get_terrain_elevation(p.x, p.y); }


// Gives a number from 0 to n - 1. For n of zero or less it returns 0 without a division and
// without drawing from the weapon random stream, so a span or height of zero can be passed in
// directly.
int32_t weapon_mod(int64_t n) { return n > 0 ? static_cast<int32_t>(get_weapon_random() % n) : 0; }

void say(const char* text, int32_t duration) { add_comms_panel_message(text, 2, duration); }

// The player was shot down: the flight record's note of who did it.
void record_user_killed(const WeaponRound* round) {
  const TargetRecord* shooter = round ? round->shooter : nullptr;
  // The flight record has entries only for drones and ground objects. A missing shooter, or a
  // mobile one without a drone, fits neither and is reported as fatal with nothing noted.
  if (!shooter || (shooter->kind != TARGET_GROUND_OBJECT && !shooter_drone(round))) {
    VREL_FATAL("Killed by something strange!");
    return;
  }
  damage_state.user_killed_by_object = get_target_object_number(shooter);
  damage_state.user_killed_by_weapon = round->type;
  if (const Drone* drone = shooter_drone(round)) {
    record_killed_by_drone(drone, round->type);
  } else {
    record_killed_by_ground_object(shooter_ground_object(round), round->type);
  }
}

// Acts only on the change from intact to destroyed. Callers must take was_destroyed before they
// apply the damage, otherwise the calls and score of a kill would be lost or given twice.
void after_kill(WeaponRound* round, int32_t side, int32_t object, Drone* drone, bool was_destroyed, bool destroyed) {
  if (!was_destroyed && destroyed) auxillary_effects(round, side, object, drone);
}

bool ground_destroyed(const GroundObjectRecord* r) { return (r->flags & GROUND_OBJECT_DESTROYED) != 0; }
bool instance_destroyed(const Object3dInstance* i) { return (i->flags & INSTANCE_DESTROYED) != 0; }

void damage_ground_and_effects(GroundObjectRecord* record, const Vector3& position, WeaponRound* round,
                               const Vector3& centre) {
  const bool before = ground_destroyed(record);
  damage_ground_object(record, position, round, centre);
  after_kill(round, ground_side(record), record->object_number, nullptr, before, ground_destroyed(record));
}

void damage_mobile_and_effects(Object3dInstance* instance, WeaponRound* round, const Vector3& centre) {
  const bool before = instance_destroyed(instance);
  damage_mobile_object(instance, round, centre);
  after_kill(round, instance_side(instance), instance->object_number, drone_of_instance(instance), before,
             instance_destroyed(instance));
}

// Must run at the start of every hit. Values left from an earlier hit would give the new round the
// force and radius of whatever blew up before.
void clear_accumulators() {
  damage_state.max_damage = 0;
  damage_state.max_damage_radius = 0;
}

// The reach is twice the radius, matching the distance at which calculate_damage falls to zero.
// When the struck object has just been destroyed, its own explosion can widen it: a blast of 1000
// and an explosion size of 3000 search out to 6000. The doubling is done in 64 bits and capped.
int32_t area_range(int32_t blast, int32_t object, bool destroyed_now) {
  int64_t radius = blast;
  if (destroyed_now) {
    const Object3dHeader* header = header_of(object);
    radius = std::max<int64_t>(header ? header->explosion_size : 0, blast);
  }
  return static_cast<int32_t>(std::min<int64_t>(2 * radius, INT32_MAX));
}

// Which kills go to the other machines in the frame's lists. The
// co-operative games and pilot and gunner tell every kill; in the games of
// players against each other the world's own objects and drones go too (so
// that every machine's world loses them), while a player's helicopter is told
// by its own notice.
bool listed_for_the_others(const Drone* victim) {
  switch (game_mode) {
    case GAME_MODE_COOPERATIVE:
    case GAME_MODE_PILOT_GUNNER:
    case GAME_MODE_ZARNOK_COOPERATIVE:
      return true;
    case GAME_MODE_COMBAT:
    case GAME_MODE_DEATHMATCH:
    case GAME_MODE_CAPTURE_THE_FLAG:
      return !victim || victim->connection_number == NO_CONNECTION;
    default:
      return false;
  }
}

// The task number the other machine knows the drone's task by: the two
// sides' first tasks trade places in the game with Zarnok.
int32_t listed_task_number(const Drone* drone) {
  const int32_t task = drone->task ? drone->task->number : 0;
  // In the Zarnok game task 0 is listed as 1 and task 1 as 0, while task 2 and above keep their
  // numbers.
  if (game_mode != GAME_MODE_ZARNOK_COOPERATIVE || task > 1) return task;
  return 1 - task;
}

// The code the other machines credit a kill to: this machine's player, or
// the shooter's side by the side rule.
int32_t listed_code(const WeaponRound* round) {
  if (shot_by_player(round)) return KILL_BY_PLAYER;
  // Needs a round with a shooter. kill_3d_instance ensures this by calling only once it has found
  // a nonzero code.
  return side_code(get_target_side(round->shooter));
}

// Soldiers fall as soldiers once their animation is kept.
void kill_drone_or_soldier(Drone* drone, Object3dInstance* instance) {
  kill_drone(drone);
  // The before and after tests in the damage functions look at this flag, so without it the same
  // drone could be killed again by the next blast.
  instance->flags |= INSTANCE_DESTROYED;
}

}  // namespace

void initialise_damage_state() {
  damage_state = {};
  damage_state.user_killed_by_object = -1;
  damage_state.user_killed_by_weapon = -1;
}

// ---- The blast -----------------------------------------------------------------

int32_t calculate_damage(int32_t object, WeaponRound* round, int32_t distance) {
  const Object3dHeader* header = header_of(object);
  if (!header || !round) return 0;
  const WeaponData& data = get_weapon_data(round->type);
  // The larger of the round's radius and that of anything already destroyed in this hit sets the
  // falloff. Full force reaches half of it, half force the radius itself, a quarter twice the
  // radius, and beyond that there is none.
  const int64_t r = std::max(damage_state.max_damage_radius, data.blast_radius);
  if (distance > 2 * r) return 0;
  const bool hard = (header->game_flags & OBJECT_HARD_TARGET) != 0;
  // e is how far the round outclasses the armour. While it is positive it changes nothing; from
  // zero down, each step below zero halves the damage once more.
  int64_t e = int64_t{hard ? data.hard_effectiveness : data.soft_effectiveness} - header->armour;
  int64_t h = std::max<int32_t>(damage_state.max_damage, data.damage);
  // Anti-aircraft guns roll evenly between -h and h, and negative rolls become 0. With h of 10
  // there are 21 outcomes, 11 of which do no damage.
  if (data.category == WEAPON_CATEGORY_ANTI_AIRCRAFT_GUN) h = std::max<int64_t>(0, weapon_mod(2 * h + 1) - h);
  int64_t result = h;
  if (distance > r / 2) {
    // Distance costs twice over, in force and in penetration. With damage 40, radius 1000,
    // effectiveness 3 and armour 4, e starts at -1. At distance 600 it is -2 and the force 20,
    // giving 20 >> 2 = 5; at 1500 it is -3 and the force 10, giving 1.
    --e;
    h /= 2;
    result = h;
    if (distance > r) {
      --e;
      result = h / 2;
    }
  }
  // A shift of 32 or more is answered with 0 directly, which also keeps the shift count below the
  // width of the type.
  if (e <= 0) result = -e >= 32 ? 0 : result >> -e;
  // In these modes the computed result is thrown away: only the range test above still counts. The
  // two guns do 1 point on a quarter of their rolls, and other rounds do 12 to 35. The rolls come
  // from the round itself through round_random, not from the shared weapon stream.
  if (is_remote_players_mode(game_mode)) {
    if (round->type == WEAPON_CHAIN_GUN || round->type == WEAPON_TURRET_GUN) return round_random(round) % 4 == 0 ? 1 : 0;
    return static_cast<int32_t>(round_random(round) % 24) + 12;
  }
  // The modifier is a percentage applied to enemy fire only: 40 points at a modifier of 75 become
  // 30.
  if (shooter_side(round) == SIDE_ENEMY) result = result * get_forces_damage_modifier() / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(result, 0, INT32_MAX));
}

void calculate_max_damage(int32_t object) {
  const Object3dHeader* header = header_of(object);
  if (!header) return;
  // The damage functions turn such objects away before they get this far, so arriving here means a
  // caller skipped that test.
  if (header->strength == INDESTRUCTIBLE) VREL_FATAL("Just destroyed an undestroyable object!!");
  // Lets a destroyed object act as a bomb for the rest of this hit. Strength 100 leaves a force of
  // 50 over the object's explosion size, and calculate_damage uses it wherever it exceeds the
  // round's own damage.
  if (damage_state.max_damage < header->strength) {
    damage_state.max_damage = header->strength / 2;
    damage_state.max_damage_radius = header->explosion_size;
  }
}

// ---- Damage to one object -------------------------------------------------------------

int32_t damage_ground_object(GroundObjectRecord* record, const Vector3& position, WeaponRound* round,
                             const Vector3& centre) {
  if (!record || ground_destroyed(record)) return 0;
  if (spared_by_own_side(round, ground_side(record))) return 0;
  const Object3dHeader* header = header_of(record->object_number);
  // An indestructible object takes no damage at all, however hard it is hit.
  if (!header || header->strength >= INDESTRUCTIBLE) return 0;
  // The height difference is passed as 0, so ground objects are judged by horizontal distance
  // alone. damage_mobile_object uses all three axes.
  const int32_t d = get_3d_range(subtract_wrapping(position.x, centre.x), subtract_wrapping(position.y, centre.y), 0);
  const int32_t damage = calculate_damage(record->object_number, round, d);
  const int64_t total = int64_t{ground_damage(record)} + damage;
  if (total < header->strength) {
    set_ground_damage(record, static_cast<int32_t>(std::min<int64_t>(total, 255)));
  } else {
    // Must come before the kill, which may change the record, because the accumulators are filled
    // from the strength and explosion size of the intact object.
    calculate_max_damage(record->object_number);
    kill_ground_object(record, position, round);
  }
  return damage;
}

// Only instances owned by a drone can be worn down, since the running total is kept in the drone.
// The returned figure is the damage of this one hit, not the total, and is returned for a kill
// too.
int32_t damage_mobile_object(Object3dInstance* instance, WeaponRound* round, const Vector3& centre) {
  Drone* drone = drone_of_instance(instance);
  if (!instance || instance_destroyed(instance) || !drone) return 0;
  if (spared_by_own_side(round, instance_side(instance))) return 0;
  const Object3dHeader* header = header_of(instance->object_number);
  if (!header || header->strength >= INDESTRUCTIBLE) return 0;
  const Vector3 at = instance_position(instance);
  const int32_t d = get_3d_range(subtract_wrapping(at.x, centre.x), subtract_wrapping(at.y, centre.y),
                                 subtract_wrapping(at.z, centre.z));
  int32_t damage = calculate_damage(instance->object_number, round, d);
  // Computer-flown drones of this object type get relief from enemy fire outside the Zarnok game:
  // 30 points become 15, or 10 when the round was distracted by a decoy.
  if (game_flow != GAME_FLOW_VERSUS_ZARNOK && instance->object_number == GUARDED_OBJECT &&
      drone->connection_number == NO_CONNECTION && shooter_side(round) == SIDE_ENEMY) {
    damage /= weapon_distracted_by_decoy(round) ? 3 : 2;
  }
  const int64_t total = int64_t{drone->damage} + damage;
  if (total < header->strength) {
    drone->damage = static_cast<uint8_t>(std::min<int64_t>(total, 255));
    if (drone == user_drone) {
      // The player's systems are told the new total, not the increase. do_damage_to_user works out
      // the difference itself.
      do_damage_to_user(drone->damage);
      if (damage >= 10) play_explosion1_sound(63, 0x8000);
    }
  } else {
    calculate_max_damage(instance->object_number);
    // The killer is noted here because kill_3d_instance takes its early exit for the player and
    // never reaches the ordinary kill records.
    if (drone == user_drone && !invulnerable) record_user_killed(round);
    kill_3d_instance(instance, round);
  }
  return damage;
}

// ---- Hits -----------------------------------------------------------------------

void do_damage_to_ground_object(GroundObjectRecord* record, const Vector3& position, WeaponRound* round,
                                const Vector3& centre) {
  clear_accumulators();
  const bool before = ground_destroyed(record);
  const int32_t damage = damage_ground_object(record, position, round, centre);
  const bool destroyed_now = !before && ground_destroyed(record);
  const int32_t blast = get_weapon_data(round->type).blast_radius;
  const int32_t range = area_range(blast, record->object_number, destroyed_now);
  // A survivor shows a smaller explosion only for more than 10 points, so light gunfire doesn't
  // cover it in blasts.
  if (!ground_destroyed(record) && damage > 10) partly_blow_up_ground_object(record, position);
  if (destroyed_now) auxillary_effects(round, ground_side(record), record->object_number, nullptr);
  damage_ground_objects_in_range_exclusive(centre, round, record, range);
  damage_mobiles_in_range_exclusive(centre, round, nullptr, range);
}

// Follows the same order as the ground version. For the player's own helicopter the destroyed flag
// stays clear even after a fatal hit, so destroyed_now is false and no kill calls are made.
void do_damage_to_mobile_object(Object3dInstance* instance, WeaponRound* round, const Vector3& centre) {
  clear_accumulators();
  const bool before = instance_destroyed(instance);
  const int32_t damage = damage_mobile_object(instance, round, centre);
  const bool destroyed_now = !before && instance_destroyed(instance);
  const int32_t blast = get_weapon_data(round->type).blast_radius;
  const int32_t range = area_range(blast, instance->object_number, destroyed_now);
  if (!instance_destroyed(instance) && damage > 10) partly_blow_up_mobile_object(instance);
  const int32_t object = instance->object_number;
  if (is_soldier_object(object) || object == CASUALTY_OBJECT) {
    create_explosion(instance_position(instance), blast, heading_of_matrix(instance->world->matrix), object, 0);
  }
  if (destroyed_now) auxillary_effects(round, instance_side(instance), object, drone_of_instance(instance));
  damage_ground_objects_in_range_exclusive(centre, round, nullptr, range);
  damage_mobiles_in_range_exclusive(centre, round, instance, range);
}

void damage_anything_in_range(const Vector3& point, WeaponRound* round) {
  if (!round || round->type == WEAPON_KMGU) return;
  clear_accumulators();
  blow_up_weapon_object(round, &point);
  const int64_t blast = get_weapon_data(round->type).blast_radius;
  // Mobiles are searched for further out than the round alone can reach. With a blast of 1000
  // nothing beyond 2000 is hurt at first, but if an earlier victim with explosion size 2500 blows
  // up, the damage reach grows to 5000, and the candidates out there are already gathered.
  damage_mobiles_in_range_exclusive(point, round, nullptr, static_cast<int32_t>(std::min<int64_t>(5 * blast, INT32_MAX)));
  damage_ground_objects_in_range_exclusive(point, round, nullptr,
                                           static_cast<int32_t>(std::min<int64_t>(2 * blast, INT32_MAX)));
}

void damage_mobiles_in_range_exclusive(const Vector3& point, WeaponRound* round, const Object3dInstance* excluded,
                                       int32_t range) {
  // Gathered first: a kill may start other searches.
  Object3dInstance* found[AREA_CAPACITY];
  int32_t count = 0;
  // A last argument of 0 starts the search and 1 continues it. The search keeps its place between
  // calls, so a second search begun inside this loop could disturb it.
  for (Object3dInstance* o = get_mobile_object_in_range(point, range, 0); o && count < AREA_CAPACITY;
       o = get_mobile_object_in_range(point, range, 1)) {
    if (o != excluded && !instance_destroyed(o)) found[count++] = o;
  }
  // An object destroyed by an earlier step of this loop is still in the list, but
  // damage_mobile_object returns 0 for it.
  for (int32_t i = 0; i < count; ++i) damage_mobile_and_effects(found[i], round, point);
}

void damage_ground_objects_in_range_exclusive(const Vector3& point, WeaponRound* round,
                                              const GroundObjectRecord* excluded, int32_t range) {
  GroundObjectRecord* found[AREA_CAPACITY];
  // The search hands back each object's position separately and overwrites it on the next call, so
  // it has to be copied beside its record.
  Vector3 where[AREA_CAPACITY];
  int32_t count = 0;
  Vector3 position{};
  for (GroundObjectRecord* g = get_ground_object_in_range(point, range, &position, 0); g && count < AREA_CAPACITY;
       g = get_ground_object_in_range(point, range, &position, 1)) {
    const Object3dHeader* header = header_of(g->object_number);
    if (g == excluded || ground_destroyed(g) || !header || header->strength >= INDESTRUCTIBLE) continue;
    found[count] = g;
    where[count++] = position;
  }
  for (int32_t i = 0; i < count; ++i) damage_ground_and_effects(found[i], where[i], round, point);
}

// ---- Kills ----------------------------------------------------------------------

void kill_ground_object(GroundObjectRecord* record, const Vector3& position, WeaponRound* round) {
  if (!record || ground_destroyed(record)) return;
  // A round without a shooter skips the credit but still destroys the object.
  if (round && round->shooter) {
    const TargetRecord* shooter = round->shooter;
    int32_t code = 0;
    if (shooter->kind == TARGET_GROUND_OBJECT) {
      code = side_code(get_target_side(shooter));
    } else if (shooter->kind == TARGET_MOBILE_OBJECT) {
      if (const Drone* drone = shooter_drone(round))
        code = drone == user_drone ? KILL_BY_PLAYER : side_code(get_target_side(shooter));
    } else {
      VREL_FATAL("Killed by something strange!");
      // Leaves before anything is recorded or blown up, so the object stays standing.
      return;
    }
    // The code stays 0 for a mobile shooter that has no drone. Such a kill is neither tallied nor
    // queued for the other machines.
    if (code) {
      ++damage_state.ground_kills[code];
      if (listed_for_the_others(nullptr)) add_to_gobs_list(position.x, position.y, code);
    }
  }
  // The record keeps the object's number from before it becomes a wreck.
  record_ground_object_destroyed(record, shooter_ground_object(round), shooter_drone(round));
  general_send_ground_object_killed();
  blow_up_ground_object(record, position);
  record->flags |= GROUND_OBJECT_DESTROYED;
}

// Applies a kill that happened on another machine. Nothing is added to the outgoing lists, so the
// news isn't echoed back. It returns 1 only if the object fell now; a repeated notice gives 0 and
// isn't counted as bad, unlike a code out of range or an unknown object.
int32_t kill_remote_ground_object(GroundObjectRecord* record, const Vector3& position, int32_t code) {
  if (!record || code < KILL_BY_ALLIED || code > KILL_BY_PLAYER || !header_of(record->object_number)) {
    ++damage_state.bad_remote_kills;
    return 0;
  }
  if (ground_destroyed(record)) return 0;
  ++damage_state.remote_kills;
  record_remote_ground_object_destroyed(record, code);
  blow_up_ground_object(record, position);
  record->flags |= GROUND_OBJECT_DESTROYED;
  return 1;
}

void kill_3d_instance(Object3dInstance* instance, WeaponRound* round) {
  if (!instance || instance_destroyed(instance)) return;
  Drone* drone = drone_of_instance(instance);
  if (drone && drone == user_drone) {
    if (invulnerable) return;
    // Has to be read before set_die_flag. A second fatal round arriving while the player is
    // already going down would otherwise send the kill notice again.
    const bool already_killed = die_flag != DIE_FLYING || drone->killed;
    set_die_flag(DIE_SHOT_DOWN);
    collision_object = round && round->shooter ? get_target_object_number(round->shooter) : 0;
    // The total and the part already applied to the systems are cleared together, or the next hit
    // would be measured against a stale figure.
    drone->damage = 0;
    damage_state.user_applied_damage = 0;
    // The other machines take this helicopter out of their worlds; a round
    // of no one's (a stray without its shooter) tells no one.
    const bool owned = round && round->shooter &&
                       (round->shooter->kind != TARGET_MOBILE_OBJECT || shooter_drone(round));
    if (owned && !already_killed) network_send_kill_user(drone->number);
    return;
  }
  int32_t code = 0;
  if (round && round->shooter) {
    const TargetRecord* shooter = round->shooter;
    if (shooter->kind == TARGET_GROUND_OBJECT) {
      // This tally and the code passed on to do_the_killing_bit use the shooter's plain side. Only
      // the list sent to the other machines uses listed_code, with its exchange of sides in the
      // Zarnok game.
      code = get_target_side(shooter) == SIDE_ALLIED ? KILL_BY_ALLIED : KILL_BY_ENEMY;
    } else if (const Drone* by = shooter_drone(round)) {
      code = by == user_drone ? KILL_BY_PLAYER
                              : (get_target_side(shooter) == SIDE_ALLIED ? KILL_BY_ALLIED : KILL_BY_ENEMY);
    }
    if (code) ++damage_state.drone_kills[code];
    if (code && drone && listed_for_the_others(drone))
      add_to_kills_list(listed_task_number(drone), drone->number, listed_code(round));
  }
  record_mobile_object_destroyed(instance, shooter_ground_object(round), shooter_drone(round));
  // With no drone there is no task, team or class to settle, so the instance is simply flagged and
  // blown up.
  if (!drone) {
    instance->flags |= INSTANCE_DESTROYED;
    blow_up_mobile_object(instance);
    return;
  }
  // Another player's helicopter: its own machine is told.
  if (shot_by_player(round)) notify_remote_user_of_kill(drone);
  do_the_killing_bit(instance, code);
}

// The counterpart of kill_remote_ground_object, with the same return values. It accepts only
// instances owned by a drone, since do_the_killing_bit does nothing for others.
int32_t kill_remote_3d_instance(Object3dInstance* instance, int32_t code) {
  if (!instance || code < KILL_BY_ALLIED || code > KILL_BY_PLAYER || !drone_of_instance(instance)) {
    ++damage_state.bad_remote_kills;
    return 0;
  }
  if (instance_destroyed(instance)) return 0;
  ++damage_state.remote_kills;
  record_remote_mobile_object_destroyed(instance, code);
  do_the_killing_bit(instance, code);
  return 1;
}

// The part of a kill shared by local and remote kills. The kind of object decides whether it is
// flagged destroyed, whether it explodes and what its task loses, so tallies and messages must
// already be done by the caller.
void do_the_killing_bit(Object3dInstance* instance, int32_t code) {
  Drone* drone = drone_of_instance(instance);
  if (!drone) return;
  const int32_t object = instance->object_number;
  if (is_soldier_object(object)) {
    // A soldier's death runs through his team: bearers, gunners, leadership.
    if (drone->human_data) {
      kill_human_drone(drone, code);
    } else {
      kill_drone_or_soldier(drone, instance);
    }
    return;
  }
  if (is_heavy_machine_gun(object)) {
    kill_drone_or_soldier(drone, instance);
    blow_up_mobile_object(instance);
    return;
  }
  if (object == CASUALTY_OBJECT) {
    kill_drone_or_soldier(drone, instance);
    // The live count is held at zero or above. This object gets no explosion here; it is stopped
    // and its viewpoint height set to 0 instead.
    if (drone->task && drone->task->live_count > 0) --drone->task->live_count;
    drone->speed = 0;
    drone->viewpoint.z = 0;
    return;
  }
  // In deathmatch and capture the flag only object 473 is actually killed at this point. Other
  // drones that reach this line show the explosion but are not flagged destroyed.
  if (game_mode != GAME_MODE_DEATHMATCH && game_mode != GAME_MODE_CAPTURE_THE_FLAG) {
    kill_drone_or_soldier(drone, instance);
  } else if (object == DEATHMATCH_TARGET_OBJECT) {
    kill_drone_or_soldier(drone, instance);
  }
  blow_up_mobile_object(instance);
}

// ---- The player's damage ----------------------------------------------------------

void do_damage_to_user(int32_t damage) {
  if (invulnerable || damage == damage_state.user_applied_damage) return;
  uint32_t& seed = weapons.user_damage_seed;
  const int32_t diff = damage - damage_state.user_applied_damage;
  // Small increases are usually put off: below 4 points, 89 rolls in 100 return without updating
  // user_applied_damage. The points aren't lost, as they count towards the difference at the next
  // hit.
  if (diff < 4 && get_random_number(seed) % 100 > 10) return;
  const Object3dHeader* header = user_drone ? header_of(user_drone->instance.object_number) : nullptr;
  const int32_t strength = header ? header->strength : INDESTRUCTIBLE;
  // One chance of a failure for each full 10 points of total damage. The first is always taken,
  // and the others pass more often the larger the new hit: at 10 new points, 11 of the 75
  // remainders let one through.
  for (int32_t i = 0; i < damage / 10; ++i) {
    if (i > 0 && diff < get_random_number(seed) % 75) continue;
    int32_t sum = 0;
    for (int32_t k = 0; k < 4; ++k) sum += get_random_number(seed) % 50;
    // Four draws of 0 to 49 add up to 0 to 196, so x runs from -1.0 to 0.96 and gathers around the
    // middle.
    damage_user_item(0.01 * (sum - 100), diff);
    // The call comes from three quarters of the strength upwards: at strength 100, from 75. Moving
    // chicken_time forward keeps it from repeating on each further hit.
    if (4 * int64_t{damage} >= 3 * int64_t{strength} && game_clock_time >= damage_state.chicken_time) {
      play_radio_effect(HEAVY_DAMAGE_CALL);
      damage_state.chicken_time = game_clock_time + HEAVY_DAMAGE_CALL_INTERVAL;
    }
  }
  damage_state.user_applied_damage = damage;
}

void damage_user_item(double x, int32_t diff) {
  uint32_t& seed = weapons.user_damage_seed;
  // x bends the severity around the size of the hit: -1 gives 0, 0 gives diff itself, and 1 would
  // give 75. A hit of 20 gives 10 at x = -0.5, which breaks nothing, and 47 at x = 0.5, which
  // falls in the middle group.
  int32_t s = static_cast<int32_t>(x < 0 ? diff * (1 + x) : diff + x * (75 - diff));
  // From 60 points of damage, two rolls in ten jump straight to 50, the lowest value of the
  // gravest group, however light the new hit was.
  if (user_drone && user_drone->damage >= 60 && get_random_number(seed) % 10 > 7) s = 50;
  // Returns true only when the fault is new, so a system that is already out gives no second
  // message or sound.
  const auto fail = [](uint32_t bit, const char* text, int32_t effect) {
    if (vrel_faults & bit) return false;
    vrel_faults |= bit;
    say(text, 400);
    play_cockpit_effect(effect);
    return true;
  };
  if (s < 15) return;
  if (s < 30) {
    switch (get_random_number(seed) % 4) {
      case 1: fail(FAULT_IR_JAMMER, "IRJAM Failure", 311); break;
      case 2:
        // The HUD goes only together with a fresh navigation failure. While navigation is already
        // out, this roll does nothing.
        if (fail(FAULT_NAVIGATION, "NavCom Failure", 304)) fail(FAULT_HUD, "HUD Failure", 313);
        break;
      case 3:
        // The gunner's sight is the FLIR until the optics choose between them.
        fail(FAULT_FLIR, "FLIR Failure", 315);
        break;
      default: break;
    }
    return;
  }
  if (s < 50) {
    switch (get_random_number(seed) % 4) {
      case 2: fail(FAULT_THREAT_WARNING, "TWI Failure", 312); break;
      case 3: fail(FAULT_LASER, "Laser Failure", 318); break;
      default: break;
    }
    return;
  }
  switch (get_random_number(seed) % 5) {
    case 1:
      if (!(vrel_faults & FAULT_LOW_FUEL)) vrel_faults |= FAULT_HEAVY_DAMAGE;
      break;
    case 2: fail(FAULT_LEFT_ENGINE_FIRE, "Fire-L. Engine", 321); break;
    case 3: fail(FAULT_RIGHT_ENGINE_FIRE, "Fire-R. Engine", 321); break;
    case 4: fail(FAULT_HYDRAULICS, "Hydraulic Fail", 307); break;
    default: break;
  }
}

// ---- The calls of a kill ---------------------------------------------------------

void auxillary_effects(WeaponRound* round, int32_t side, int32_t object, Drone* drone) {
  const Object3dHeader* header = header_of(object);
  // Objects without the map flag bring neither score nor radio calls when destroyed.
  if (!header || !(header->game_flags & OBJECT_ON_MAP)) return;
  if (shot_by_player(round)) {
    // Integer division comes before the 1 is added: forces_type 0 gives 6000 / 15 + 1 = 401
    // points, and 3 gives 601.
    quick_start_score += (1000 * (forces_type + 6)) / 15 + 1;
    if (side == SIDE_ALLIED) {
      int32_t& flag = damage_state.friendly_fire_flag;
      switch (flag) {
        case 1: play_radio_effect(90); say("HIT ALLIED TGT", 200); break;
        case 2: play_radio_effect(89); say("CEASE FIRE", 200); break;
        case 3: play_radio_effect(91); say("HOLD YOUR FIRE", 200); break;
        case FRIENDLY_FIRE_CALLS:
          play_radio_effect(92);
          say("FRIENDLY FIRE", 200);
          // The increment after the switch turns this 0 into 1, so the calls start over with the
          // first one and the silent step at 0 is not repeated.
          flag = 0;
          break;
        default: break;
      }
      ++flag;
    } else if (weapon_mod(10) <= 1) {
      int32_t effect = -1;
      switch (round->type) {
        case 9: effect = 167; break;
        case 11: effect = 171; break;
        case 12: case 13: case 14: case 15: effect = 170; break;
        case 16: case 17: effect = 169; break;
        case 18: effect = 168; break;
        default: break;
      }
      if (effect >= 0) play_cockpit_effect(effect);
    } else if (weapon_mod(10) == 9) {
      play_cockpit_effect(174);
    }
  } else {
    static constexpr int32_t calls[4] = {173, 174, 382, 373};
    const int32_t r = weapon_mod(20);
    // Four of the twenty rolls bring a call, one each, so four kills in five by others pass in
    // silence.
    if (r >= 1 && r <= 4) play_radio_effect(calls[r - 1]);
  }
  if (drone && side == SIDE_ALLIED) {
    const int32_t kind = drone->drone_class;
    // The loss of an allied helicopter from the player's own task is always called out, while
    // other allied aircraft and ships are mentioned on two rolls in ten.
    if (kind == DRONE_CLASS_HELICOPTER && user_drone && drone->task == user_drone->task) {
      play_radio_effect(431);
    } else if (kind == DRONE_CLASS_HELICOPTER || kind == DRONE_CLASS_FIXED_WING) {
      const int32_t r = weapon_mod(10);
      if (r == 1 || r == 2) play_radio_effect(r == 1 ? 431 : 433);
    } else if (kind == DRONE_CLASS_SHIP) {
      const int32_t r = weapon_mod(10);
      if (r == 1 || r == 2) play_radio_effect(r == 1 ? 84 : 83);
    }
  }
}

// ---- Explosions -------------------------------------------------------------------

void blow_up_weapon_object(WeaponRound* round, const Vector3* point) {
  // Without a given point the round's own position is used.
  const Vector3 p = point ? *point : Vector3{round->position.x, round->position.y, round->position.z};
  const int32_t blast = get_weapon_data(round->type).blast_radius;
  if (height_above_ground(p) < 5120) {
    if (eye_looks_steeply()) {
      create_air_explosion(p, blast, nullptr, 0);
    } else {
      create_ground_explosion(p, blast);
    }
    create_creative_crater(blast / 2, p, round->heading);
  } else {
    create_air_explosion(p, blast, nullptr, 0);
    // High above the ground, two round types scatter further explosions around the main one: 10 at
    // half size for one, and 20 at full size over a wider area for the other.
    const int32_t extra = round->type == WEAPON_OFAB250 ? 10 : round->type == WEAPON_FAE500 ? 20 : 0;
    const int32_t size = round->type == WEAPON_OFAB250 ? blast / 2 : blast;
    const int32_t spread = round->type == WEAPON_FAE500 ? 128000 : 12800;
    for (int32_t i = 0; i < extra; ++i) {
      const int32_t dx = shared_fraction_of(spread);
      const int32_t dy = shared_fraction_of(spread);
      const int32_t dz = shared_fraction_of(6000);
      create_air_explosion({add_wrapping(p.x, dx), add_wrapping(p.y, dy), add_wrapping(p.z, dz)}, size, nullptr, 0);
    }
  }
  play_explosion_sound(p, blast);
}

void blow_up_ground_object(GroundObjectRecord* record, const Vector3& position) {
  // Object number and size are taken before craterise_ground_object works on the record, so the
  // explosion fits the object as it stood.
  const int32_t object = record->object_number;
  const Object3dHeader* header = header_of(object);
  const int32_t size = header ? header->explosion_size : 0;
  // The record keeps a 16-bit heading; the shift moves it to the top of the 32-bit angle, so
  // 0x4000 becomes 0x40000000.
  const BinaryAngle heading = static_cast<BinaryAngle>(record->heading) << 16;
  craterise_ground_object(record);
  make_explosions(position, size, object, heading, 0);
  play_explosion_sound(position, size);
}

void blow_up_mobile_object(Object3dInstance* instance) {
  const Object3dHeader* header = header_of(instance->object_number);
  const int32_t size = header ? header->explosion_size : 0;
  const Vector3 at = instance_position(instance);
  make_explosions(at, size, instance->object_number, heading_of_matrix(instance->world->matrix), 0);
  if (!is_soldier_object(instance->object_number)) fragment_3d_object(instance);
  play_explosion_sound(at, size);
}

void partly_blow_up_ground_object(GroundObjectRecord* record, const Vector3& position) {
  const Object3dHeader* header = header_of(record->object_number);
  const int32_t size = header ? header->explosion_size / 4 : 0;
  make_explosions(position, size, record->object_number, static_cast<BinaryAngle>(record->heading) << 16, 0);
  play_explosion_sound(position, size);
}

void partly_blow_up_mobile_object(Object3dInstance* instance) {
  const Object3dHeader* header = header_of(instance->object_number);
  const int32_t size = header ? header->explosion_size / 4 : 0;
  const Vector3 at = instance_position(instance);
  make_explosions(at, size, instance->object_number, heading_of_matrix(instance->world->matrix), 1);
  play_explosion_sound(at, size);
}

// Sizes below 38400 give a single explosion. Larger ones give one of 38400 and a square number of
// small ones: size 80000 has side 3, hence 9 more of 28800 each.
void make_explosions(const Vector3& position, int32_t size, int32_t object, BinaryAngle heading, int32_t flak) {
  constexpr int32_t BIG = 38400;
  if (size < BIG) {
    create_explosion(position, size, heading, object, flak);
    return;
  }
  create_explosion(position, BIG, heading, object, flak);
  const int64_t side = size / BIG + 1;
  // More than the ring holds would only overwrite itself.
  const int64_t count = std::min<int64_t>(side * side, EXPLOSION_RING_SIZE);
  const int32_t small = std::min(size / 2, 28800);
  const Object3dHeader* header = object > 0 ? header_of(object) : nullptr;
  for (int64_t i = 0; i < count; ++i) {
    Vector3 p;
    if (header) {
      const BinaryAngle bearing = get_weapon_random() << 1;
      const int64_t span = int64_t{header->collision_radius} - 76800;
      // Small explosions keep at least 76800 from the centre of an object whose collision radius
      // is larger than that. On smaller objects they all lie at the collision radius before being
      // held to the bounding box.
      const int64_t distance = span > 0 ? 76800 + weapon_mod(span) : std::max(0, header->collision_radius);
      const int32_t height = weapon_mod(header->height);
      int64_t lx = multiply_fixed(static_cast<int32_t>(distance), get_sine(bearing));
      int64_t ly = multiply_fixed(static_cast<int32_t>(distance), get_cosine(bearing));
      // Points picked on a circle can fall outside a long, narrow object, so they are pulled back
      // into its box. Taking min and max of each pair makes the clamp valid even if the header
      // stores the limits in reverse.
      lx = std::clamp<int64_t>(lx, std::min(header->min_x, header->max_x), std::max(header->min_x, header->max_x));
      ly = std::clamp<int64_t>(ly, std::min(header->min_y, header->max_y), std::max(header->min_y, header->max_y));
      const int64_t lz = std::clamp<int64_t>(height, std::min(header->min_z, header->max_z),
                                             std::max(header->min_z, header->max_z));
      const int64_t c = get_cosine(heading), s = get_sine(heading);
      // Turns the point from the object's own axes to the world by its heading. Sines and cosines
      // are scaled by 2 to the 31st, which the shift removes, and the products need 64 bits.
      p = {static_cast<int32_t>(position.x + ((lx * c + ly * s) >> 31)),
           static_cast<int32_t>(position.y + ((ly * c - lx * s) >> 31)), static_cast<int32_t>(position.z + lz)};
    } else {
      const auto offset = [small]() -> int64_t {
        int64_t o = int64_t{weapon_mod(2 * int64_t{small})} - small;
        // Pushes every offset at least 38400 away from zero, so the small explosions surround the
        // big one. With small at 28800 an axis offset lies between -67200 and -38401 or between
        // 38400 and 67199.
        return o + (o < 0 ? -BIG : BIG);
      };
      const int64_t dx = offset(), dy = offset(), dz = offset();
      p = {static_cast<int32_t>(std::clamp<int64_t>(position.x + dx, INT32_MIN, INT32_MAX)),
           static_cast<int32_t>(std::clamp<int64_t>(position.y + dy, INT32_MIN, INT32_MAX)),
           static_cast<int32_t>(std::clamp<int64_t>(position.z + dz, 0, 0x7FFFFFFE))};
    }
    create_explosion(p, small, heading, object, flak);
  }
}

void create_explosion(const Vector3& position, int32_t size, BinaryAngle heading, int32_t object, int32_t flak) {
  // Choosing between air and ground explosions affects only the look; no damage is dealt here.
  if (height_above_ground(position) >= 5120 || eye_looks_steeply()) {
    create_air_explosion(position, size, nullptr, flak);
  } else {
    create_ground_explosion(position, size);
  }
  if (!is_soldier_object(object)) create_creative_crater(size, position, heading);
}

void create_creative_air_explosion(const Vector3& position, int32_t size, int32_t flak) {
  create_air_explosion(position, size, nullptr, flak);
}

void create_creative_crater(int32_t size, const Vector3& position, BinaryAngle heading) {
  if (!is_inside_theatre(position.x, position.y)) return;
  const Vector3 ground{position.x, position.y, get_terrain_elevation(position.x, position.y)};
  const auto cannon = [&]() {
    // Only the cannon crater is turned to the heading; the other craters and the splash take just
    // a ground position.
    Matrix3 m;
    get_transformation_matrix(heading, 0, 0, m);
    create_cannon_crater(ground, m);
  };
  switch (get_surface_type(position.x, position.y)) {
    case SURFACE_UNKNOWN:
      // Size 0 leaves a cannon crater, sizes up to 19199 a small one, 19200 to 51199 a medium one,
      // and anything above a large one. Since blow_up_weapon_object passes half its blast, a blast
      // of 30000 leaves a small crater there.
      if (size == 0) {
        cannon();
      } else if (size < 19200) {
        create_small_crater(ground);
      } else if (size > 51199) {
        create_large_crater(ground);
      } else {
        create_medium_crater(ground);
      }
      break;
    case SURFACE_RIVER: case SURFACE_LAKE: case SURFACE_OCEAN:
      create_splash(ground);
      break;
    case SURFACE_ROAD: case SURFACE_RAILWAY: case SURFACE_RUNWAY: case SURFACE_TAXIWAY:
      if (size == 0) {
        cannon();
      } else {
        create_heave_crater(ground);
      }
      break;
    default:
      break;
  }
}

int32_t calculate_explosion_volume(const Vector3& position, int32_t size) {
  if (size <= 0) return 10;
  const Vector3 ear = get_sound_listener_position();
  const int32_t d = get_3d_range(subtract_wrapping(position.x, ear.x), subtract_wrapping(position.y, ear.y),
                                 subtract_wrapping(position.z, ear.z));
  // Distance is counted in steps of one and a half explosion sizes. At size 1000 and distance
  // 60000, n is 40 and the volume 64 - 10 = 54. From n = 216 on, the clamp holds it at 10.
  const int64_t n = static_cast<int64_t>(d / (1.5 * size));
  const int64_t v = n <= 2 ? 63 : n < 256 ? 64 - n / 4 : 1;
  return static_cast<int32_t>(std::clamp<int64_t>(v, 10, 63));
}

void play_explosion_sound(const Vector3& position, int32_t size) {
  // Size 0 is silent, and when too many explosion sounds are playing the new one is dropped, not
  // queued.
  if (size == 0 || too_many_explosion_sounds_playing()) return;
  play_explosion1_sound(calculate_explosion_volume(position, size), calculate_external_sound_panning(position));
}

}  // namespace vrel
