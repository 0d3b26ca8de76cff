// The drones' weapons: their five slots and range windows, the choice of a
// weapon for the target, firing it, chaff and flares, the reactions to being
// targeted, fired at and locked on, kills, and the wingmen's weapons.
#pragma once
#include <cstdint>

namespace vrel {

struct Drone;
struct TargetRecord;
struct WeaponRound;

// The wingmen's helicopter type: its slots are the cannon and three pods.
inline constexpr int32_t WINGMAN_OBJECT = 990;

// Radio calls, the ground-fire and warning timers (game clock ticks).
struct DroneWeaponsState {
  int32_t old_designation;  // the player's laser as last seen by the bombers
  int32_t mess_displayed;   // "Bombs Away" called on this run
  int32_t designate_message_time;
  int32_t enemy_ground_fire_delay;
  // Reset with the rounds at every mission load.
  int32_t ewr_warning_time;
  int32_t bandit_warning_time;
  int32_t ships_attacked_time;
};
extern DroneWeaponsState drone_weapons_state;

// The laser-guided bombers' calls, per flight.
void reset_laser_bomb_data();
// The warning timers, with the rounds.
void reset_drone_warning_times();

// A new drone carries nothing; its object type's header fills the slots.
void initialise_drone_weapons(Drone* drone);
void initialise_drone_specific_weapons(Drone* drone);
// After a shot emptied a slot: which weapons are left, and the ranges anew.
void check_drone_weapon_supply(Drone* drone);
void calculate_drone_air_weapon_max_range(Drone* drone);
void calculate_drone_air_weapon_min_range(Drone* drone);
void calculate_drone_ground_weapon_max_range(Drone* drone);
void calculate_drone_ground_weapon_min_range(Drone* drone);

// The WeaponType to use on the current target (0 none); the drone's weapon
// type and slot follow it.
int32_t get_drone_weapon_type(Drone* drone);
// The ground or air window by the target's classification, else 0.
int32_t get_drone_weapon_max_range(Drone* drone);
int32_t get_drone_weapon_min_range(Drone* drone);

// The selected slot, while the drone is armed and has a weapon.
int32_t get_drone_weapon_load(const Drone* drone);           // else 0
int32_t decrement_drone_weapon_load(Drone* drone);           // the load left; else 0
int32_t get_drone_next_fire_time(const Drone* drone);        // else 0x7FFFFFFF
void set_drone_next_fire_time(Drone* drone, int32_t time);   // a slot above 4 is left alone

// 1 when a weapon was fired at the drone's target.
int32_t make_drone_fire(Drone* drone);
bool drone_can_fire(const Drone* drone, int32_t weapon);
// A laser-guided bomber's release under the player's laser; 1 when a bomb left.
int32_t drone_drop_laser_bombs(Drone* drone);

// Aircraft only: 1 when a decoy was released.
int32_t make_drone_chaff(Drone* drone);
int32_t make_drone_flare(Drone* drone);
void drone_do_chaff(Drone* drone);
void drone_do_flare(Drone* drone);
// Whether the drone's last chaff or flare is still drawing seekers off.
int32_t get_drone_chaffed(const Drone* drone);
int32_t get_drone_flared(const Drone* drone);

// A missile homes on the drone.
void notify_drone_missile_locked(Drone* drone, const WeaponRound* round);
// The attacker is the shooter's own target record.
void notify_drone_fired_at(Drone* drone, TargetRecord* attacker);
void notify_drone_targeted(Drone* drone, TargetRecord* attacker);
void aquire_attacker_as_target(Drone* drone, TargetRecord* attacker);
// A round the drone fired or released is gone.
void notify_drone_round_destroyed(Drone* drone, const WeaponRound* round);

TargetRecord* get_drone_as_target(Drone* drone);
TargetRecord* get_drone_target(const Drone* drone);
// The drone is out of the fight for good: off the map, stopped, its target let go.
void kill_drone(Drone* drone);
int32_t drone_has_radar(const Drone* drone);

// The wingmen's type armed from the player's stations at mission load, and
// each wingman armed from it at flight start.
void set_up_wingmen_weapons();
void reinitialise_wingmen_drones();

}  // namespace vrel
