// The player's weapon load, its selection and firing, decoys, the reserve
// for reloads and the reconnaissance points.
#pragma once
#include <cstdint>

#include "library/3dvisual/view_core.h"

namespace vrel {

struct TargetRecord;
struct WeaponRound;

inline constexpr int32_t TURRET_GUN_STATION = 8;  // always type 19
inline constexpr int32_t FLARE_STATION = 9;       // always type 7
inline constexpr int32_t CHAFF_STATION = 10;      // always type 8
// Payload codes are WeaponTypes 0 to 19 (0 an empty station).
inline constexpr int32_t PAYLOAD_CODES = 20;

struct WeaponStation {
  int32_t type;  // payload code
  int32_t rounds;
  int32_t unused[3];
};

struct WeaponLoadout {
  WeaponStation stations[11];
  int32_t rounds_per_type[PAYLOAD_CODES];
  int32_t next_station_per_type[PAYLOAD_CODES];    // -1 none
  int32_t next_fire_time_per_type[PAYLOAD_CODES];  // game clock ticks
  int32_t partner[11];                             // the other station of a pair
};

// Where the type leaves the helicopter now; one viewpoint shared by every
// call.
const Viewpoint& get_vrel_weapon_launch_viewpoint(int32_t type);
WeaponRound* get_last_round_fired();
// Rounds of the current weapon's type.
int32_t get_vrel_current_weapon_rounds_left();

extern int32_t current_weapon;
extern int32_t currently_armed_pod;  // -1 none
extern int32_t infinite_weapons;
// The mission's payload codes of the helicopter's stations (0 empty; 7
// flare, 8 chaff, 19 turret gun) and the turret gun's rounds.
inline constexpr int32_t VREL_WEAPON_STATIONS = 11;
extern int32_t vrel_weapons[VREL_WEAPON_STATIONS];
extern int32_t vrel_turret_gun_rounds;
// While set, Space does not fire.
extern int32_t wait_for_space_bar_release;

void register_weapons_keys();
void update_chaff_flares();
void store_vrel_weapons();
// Reloads from the reserve after a landing.
void restore_vrel_weapons();
void init_recon_data();
// A radar site has the player's helicopter in its track.
void notify_user_radar_tracked(TargetRecord* tracker);

// The rounds a station holds of a payload code (0 for an empty station or a
// code outside 1 to 19).
int32_t get_payload_rounds(int32_t type, int32_t station);

// Rebuilds the weapon load from the payload codes and the helicopter's mass.
void reinitialise_vrel_weapons();

}  // namespace vrel
