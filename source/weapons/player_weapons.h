// The player's weapon load: eight pylons, the turret gun and the flare and
// chaff dispensers, built from the payload codes with the pods hung on the
// helicopter; the cycling selection of the armed weapon, firing each kind,
// flares and chaff by hand or by themselves, and where each weapon leaves
// the helicopter. Also the reserve for reloads and the reconnaissance points.
#pragma once
#include <cstdint>

#include "library/3dvisual/view_core.h"

namespace vrel {

struct TargetRecord;
struct WeaponRound;

// Stations 0 to 7 are the pylons in left/right pairs (0-1 inner, 2-3 outer,
// 4-5 and 6-7 the wingtips, which take one code together).
inline constexpr int32_t VREL_WEAPON_STATIONS = 11;
inline constexpr int32_t VREL_PYLONS = 8;
inline constexpr int32_t TURRET_GUN_STATION = 8;  // always type 19
inline constexpr int32_t FLARE_STATION = 9;       // always type 7
inline constexpr int32_t CHAFF_STATION = 10;      // always type 8
// Payload codes are WeaponTypes 0 to 19 (0 an empty station).
inline constexpr int32_t PAYLOAD_CODES = 20;
inline constexpr int32_t DECOYS_AT_START = 96;
inline constexpr int32_t TURRET_GUN_ROUNDS = 1470;

struct WeaponStation {
  int32_t type;  // payload code
  int32_t rounds;
  int32_t unused[3];
};

struct WeaponLoadout {
  WeaponStation stations[VREL_WEAPON_STATIONS];
  int32_t rounds_per_type[PAYLOAD_CODES];
  int32_t next_station_per_type[PAYLOAD_CODES];    // -1 none
  int32_t next_fire_time_per_type[PAYLOAD_CODES];  // game clock ticks
  int32_t partner[VREL_WEAPON_STATIONS];           // the other station of a pair
};

// The live load; the payload screen and the mission data write the
// stations' types, then rebuild. The reserve is the copy reloads draw on.
extern WeaponLoadout vrel_weapons;
extern WeaponLoadout vrel_reserve_weapons;

// The selection groups of `currently_armed_pod`.
enum ArmedPod : int32_t {
  ARMED_NONE = -1,
  ARMED_INNER_PAIR = 0,  // stations 0-1
  ARMED_OUTER_PAIR = 2,  // stations 2-3
  ARMED_WINGTIPS = 4,    // stations 4 to 7
  ARMED_TURRET_GUN = 8,
};

extern int32_t current_weapon;       // WeaponType, 0 none
extern int32_t currently_armed_pod;  // ArmedPod
// Rounds are not counted down and the pods stay on the helicopter.
extern int32_t infinite_weapons;
// While set, Space does not fire (the game loop clears it once Space is up).
extern int32_t wait_for_space_bar_release;

// The rest of the firing state; reset with the load at take-off.
struct PlayerWeaponsFlight {
  int32_t current_pod;  // the station that fires next
  WeaponRound* last_round;
  // 1 while a bomb or rocket release waits for the sight's release cue.
  int32_t cc_weapon_release;
  int32_t auto_chaff;  // chaff and flares answer a missile lock by themselves
  int32_t auto_chaff_release;
  int32_t auto_flare_release;
};
extern PlayerWeaponsFlight player_weapons;

// Pylon station to the helicopter's pod slot (vrel_pod_pointers).
extern const int32_t vrel_pod_indicies[VREL_PYLONS];

// Whether a payload code may stand on a station: a pylon takes 0 or a code
// with a pod (2 to 6, 9 to 18), stations 8, 9 and 10 only 0 or their own
// type. Codes come from missions, the payload screen and peers: refuse any
// other where it enters.
bool is_payload_code_valid(int32_t station, int32_t code);
// The rounds a station holds of a payload code (0 for an empty station or a
// code outside 1 to 19).
int32_t get_payload_rounds(int32_t type, int32_t station);

// Enter, Ctrl+Enter, Space (pressed and held), C, F, Ctrl+C.
void register_weapons_keys();
// At take-off: decoys filled, timers and automatic modes cleared, the load
// rebuilt.
void initialise_vrel_weapons();
// Rebuilds the load from the payload codes: rounds, the pod objects of the
// helicopter (taken when it is next built) and the flight model's mass.
void reinitialise_vrel_weapons();

// Enter (Ctrl+Enter disarms); 1 when the key was taken.
int select_or_unarm_weapon(int32_t key);
// The next group round none, turret gun, pair 0-1, pair 2-3, pylons 4 to 7.
void next_weapon();
// After the armed group ran dry: the next group with rounds, else the
// turret gun, else nothing.
void alternative_select_next_weapon();
void announce_weapon();
// Space: 1 when something was fired.
int fire_weapon(int32_t key);
// The type has a station to fire from, its time has come and rounds are left.
int32_t vrel_weapon_available(int32_t type);
// The reach of the load on the pylons and the turret gun (the decoys are no
// weapons to aim with): the largest maximum and the smallest minimum range.
int32_t get_user_drone_max_weapon_range();
int32_t get_user_drone_min_weapon_range();
// One decoy from the dispenser; 1 when released. Key 0 is the automatic
// release, which the seat rule of the keys does not stop.
int32_t release_flare(int32_t key);
int32_t release_chaff(int32_t key);
// Per simulation step: the automatic releases.
void update_chaff_flares();
void toggle_auto_chaff_release();
void toggle_auto_flare_release();
void toggle_auto_chaff();

// Where the type leaves the helicopter now; one viewpoint shared by every
// call. Fatal for a type the helicopter does not carry.
const Viewpoint& get_vrel_weapon_launch_viewpoint(int32_t type);
WeaponRound* get_last_round_fired();
// Rounds of the current weapon's type.
int32_t get_vrel_current_weapon_rounds_left();
int32_t get_cc_weapon_release_state();

void store_vrel_weapons();
// Reloads from the reserve after a landing.
void restore_vrel_weapons();
void init_recon_data();
// A radar site has the player's helicopter in its track.
void notify_user_radar_tracked(TargetRecord* tracker);

}  // namespace vrel
