// Damage, kills and explosions: who a round hurts and how much, who is
// destroyed and by whom, the player's own damage with its equipment
// failures, the radio calls of a kill, and what is seen and heard.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

// Crash reasons, heavy landings and the weapons' kills do not count while set.
extern int32_t invulnerable;

struct Drone;
struct GroundObjectRecord;
struct Object3dInstance;
struct WeaponRound;

// Kill codes of the flight record and the other machines.
enum KillCode : int32_t {
  KILL_BY_ALLIED = 1,
  KILL_BY_ENEMY = 2,
  KILL_BY_PLAYER = 3,
};

inline constexpr int32_t FRIENDLY_FIRE_CALLS = 4;

// The kills of the flight, by code, as the debrief and the links will read
// them; reset with the weapons at mission load.
struct DamageState {
  int32_t max_damage;         // the largest blast left by an object destroyed in this hit
  int32_t max_damage_radius;
  int32_t friendly_fire_flag;  // 0 to 4
  int32_t chicken_time;        // the next heavy-damage call, not before
  int32_t user_applied_damage;  // the player's damage already turned into failures
  int32_t ground_kills[4];     // by KillCode; 0 unused
  int32_t drone_kills[4];
  int32_t remote_kills;        // kills the other machines reported
  int32_t bad_remote_kills;    // remote kills of a bad code or object, dropped
  int32_t user_killed_by_object;  // the player's killer, -1 none
  int32_t user_killed_by_weapon;
};
extern DamageState damage_state;

void initialise_damage_state();

// A direct hit by the round, then the area round the centre.
void do_damage_to_ground_object(GroundObjectRecord* record, const Vector3& position, WeaponRound* round,
                                const Vector3& centre);
void do_damage_to_mobile_object(Object3dInstance* instance, WeaponRound* round, const Vector3& centre);
// The round bursts at the point: its explosion and the area round it.
void damage_anything_in_range(const Vector3& point, WeaponRound* round);
void damage_mobiles_in_range_exclusive(const Vector3& point, WeaponRound* round, const Object3dInstance* excluded,
                                       int32_t range);
void damage_ground_objects_in_range_exclusive(const Vector3& point, WeaponRound* round,
                                              const GroundObjectRecord* excluded, int32_t range);
// One object; the damage done.
int32_t damage_ground_object(GroundObjectRecord* record, const Vector3& position, WeaponRound* round,
                             const Vector3& centre);
int32_t damage_mobile_object(Object3dInstance* instance, WeaponRound* round, const Vector3& centre);
int32_t calculate_damage(int32_t object, WeaponRound* round, int32_t distance);
void calculate_max_damage(int32_t object);

// Kills, once per object; round may be null (a collision).
void kill_ground_object(GroundObjectRecord* record, const Vector3& position, WeaponRound* round);
void kill_3d_instance(Object3dInstance* instance, WeaponRound* round);
// Kills reported by another machine: a bad code or an object that is not a
// live drone is dropped and counted; 1 when the kill was made.
int32_t kill_remote_ground_object(GroundObjectRecord* record, const Vector3& position, int32_t code);
int32_t kill_remote_3d_instance(Object3dInstance* instance, int32_t code);
void do_the_killing_bit(Object3dInstance* instance, int32_t code);

void do_damage_to_user(int32_t damage);
void damage_user_item(double x, int32_t diff);
void auxillary_effects(WeaponRound* round, int32_t side, int32_t object, Drone* drone);

// Explosions, craters and their sound.
void blow_up_weapon_object(WeaponRound* round, const Vector3* point);
void blow_up_ground_object(GroundObjectRecord* record, const Vector3& position);
void blow_up_mobile_object(Object3dInstance* instance);
void partly_blow_up_ground_object(GroundObjectRecord* record, const Vector3& position);
void partly_blow_up_mobile_object(Object3dInstance* instance);
void make_explosions(const Vector3& position, int32_t size, int32_t object, BinaryAngle heading, int32_t flak);
void create_explosion(const Vector3& position, int32_t size, BinaryAngle heading, int32_t object, int32_t flak);
void create_creative_crater(int32_t size, const Vector3& position, BinaryAngle heading);
void create_creative_air_explosion(const Vector3& position, int32_t size, int32_t flak);
// The explosion sound's volume (10 to 63) for a burst of the size there.
int32_t calculate_explosion_volume(const Vector3& position, int32_t size);
void play_explosion_sound(const Vector3& position, int32_t size);

}  // namespace vrel
