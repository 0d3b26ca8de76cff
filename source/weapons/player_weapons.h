// The player's weapon load, its selection and firing, decoys, the reserve
// for reloads and the reconnaissance points.
#pragma once
#include <cstdint>

namespace vrel {

struct TargetRecord;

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

// Rebuilds the weapon load from the payload codes and the helicopter's mass.
void reinitialise_vrel_weapons();

}  // namespace vrel
