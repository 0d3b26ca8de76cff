// Weapon rounds in flight: the pool of 1024, their construction and launch by
// class with sound and motor flame, the weapons' own random stream, and the
// per-step driver (the guns' loops, the radio chatter, the mine-lay score).
#pragma once
#include <cstdint>

#include "library/3dvisual/object_library.h"
#include "source/weapons/targets.h"

namespace vrel {

struct Drone;

// WeaponRound::flags.
inline constexpr uint8_t ROUND_IN_FLIGHT = 0x01;
inline constexpr uint8_t ROUND_MOTOR_BURNING = 0x02;
inline constexpr uint8_t ROUND_HOMING = 0x04;
// WeaponRound::lock_word of guided rounds.
inline constexpr int32_t LOCK_HAS_TARGET = 0x01;
inline constexpr int32_t LOCK_LOCKED = 0x02;
// A lock time never reached: the round has given up for good.
inline constexpr int32_t LOCK_NEVER = 2147483647;

struct WeaponRound {
  int32_t type;  // WeaponType; 0 a free slot
  int32_t distance_flown;
  int32_t launch_time;  // game clock ticks
  int32_t speed;        // world units per second
  uint32_t random_state;
  uint8_t flags;  // ROUND_*
  Object3dInstance instance;  // owner kind 2, owner this round
  TargetRecord* shooter;
  Viewpoint position;
  Vector3 previous_position;
  Vector3 velocity;  // bombs, dispensers and the mine cloud
  BinaryAngle heading, pitch, roll;
  int32_t lock_word;  // guided: LOCK_*; simple: the caller's value
  int32_t lock_time;  // guided: the next lock or decoy test
  TargetRecord* designator;
  TargetRecord target;  // the guided round's copy of its target
  TargetRecord* homing_record;  // what the seeker follows now, or null
  // Ballistic rounds: where and when they land.
  Vector3 impact_point;  // z the terrain there
  int32_t impact_time;
  // The mine cloud.
  int32_t landed;
  int32_t mines_left;
  int32_t effect_radius;
};

inline constexpr int32_t MAX_ROUNDS = 1024;

// Cleared at every mission load.
struct RoundPool {
  WeaponRound rounds_in_flight[MAX_ROUNDS];
  int32_t number_active_rounds;
  int32_t max_active_rounds;
  int32_t rover;  // where the next search begins
};
extern RoundPool round_pool;

inline constexpr int32_t RADIO_EFFECTS = 80;
inline constexpr int32_t MAX_MINE_WAYPOINTS = 32;

// The driver's state, set by initialise_weapons at mission load.
struct WeaponsState {
  uint32_t random;  // the weapons' stream, in step on every machine
  uint32_t user_damage_seed;
  int32_t play_next_random_effect_time;
  // Set by the player's firing in a step; the driver turns the edges into
  // the gun loops.
  int32_t turret_gun_fired, turret_gun_fired_last;
  int32_t cannon_pod_fired, cannon_pod_fired_last;
  int32_t gun_channel;  // the player's gun loop heard from outside, -1 none
  // The cannon pods' muzzle flashes, hidden until the first shot.
  int32_t muzzle_flashes_captured;
  int32_t muzzle_objects[2];  // their object numbers while shown
  int32_t rounds_since_launch_sound;  // shared by the gun sites' types
  int32_t spiral_offset;  // of the type 18 missile: 0 or 840
  // The mine-lay waypoints of the player's task leader's route.
  int32_t mine_waypoints;
  int32_t mine_waypoints_done[MAX_MINE_WAYPOINTS];
  int32_t successful_mine_lays;
};
extern WeaponsState weapons;

// The chatter sound numbers 359 to 438.
extern const int32_t radio_effects[RADIO_EFFECTS];

// Detail settings of the smoke trails (preferences).
extern int32_t smoke_lifetime;  // ticks
extern int32_t smoke_density;   // the trail's shift

void initialise_rounds();
// Null when all 1024 are handed out (nothing counted); fatal "Couldn't find
// empty weapon round slot" when the count says one is free and none is.
WeaponRound* get_next_round_slot();
void destroy_round(WeaponRound* round);
uint32_t round_random(WeaponRound* round);
// The rounds handed out and not destroyed.
int32_t get_number_active_rounds();

// Each returns the round, not yet launched, or null when the launch point is
// off the map or no slot is free.
WeaponRound* construct_unguided_weapon(int32_t type, const Viewpoint& launch, TargetRecord* shooter,
                                       const Drone* launcher);
WeaponRound* construct_guided_weapon(int32_t type, const Viewpoint& launch, TargetRecord* shooter,
                                     TargetRecord* designator, const TargetRecord* target,
                                     const Drone* launcher);
WeaponRound* construct_balistic_weapon(int32_t type, const Vector3& aim, TargetRecord* shooter);
WeaponRound* construct_simple_weapon(int32_t type, const Viewpoint& launch, TargetRecord* shooter,
                                     int32_t value, const Drone* launcher);
// In flight from now, with its launch sound; null is passed through.
WeaponRound* launch_round(WeaponRound* round);
int32_t get_spiral_offset();
void add_a_flame(WeaponRound* round);
void remove_a_flame(WeaponRound* round);

// A sound at a world point as the listener hears it: volume 5 to 63, and
// pan about 0x8000.
int32_t calculate_external_sound_volume(const Vector3& position);
int32_t calculate_external_sound_panning(const Vector3& position);
// The point sounds are heard from: the eye of the current view.
Vector3 get_sound_listener_position();

// One step of the program-wide generator as a share of `range`: its bits 16
// to 30 times the range over 2^31, formed in 64 bits.
int32_t shared_fraction_of(int32_t range);

// The weapons' stream; the seed is exchanged with network peers at game start.
uint32_t get_weapon_random();
uint32_t get_weapon_random_seed();
void set_weapon_random_seed(uint32_t value);

void initialise_weapons();
// One simulation step of every round in flight.
void update_rounds();
void update_weapons();
void play_random_radio_effect();

void init_mine_waypoints();
// A mine cloud has landed: scores against the route's mine-lay waypoints.
void scan_for_mine_lay_success();

}  // namespace vrel
