// Reloading at base: after a landing the load is filled again from the
// reserve copied at take-off, which is drawn down as rounds move over.
#pragma once
#include <cstdint>

#include "source/weapons/player_weapons.h"

namespace vrel {

// The rounds a station of the pair starting at `first_station` (0 or 2)
// holds after a reload of the type.
int32_t reload_pair_capacity(int32_t first_station, int32_t type);
// Fills `load` from `reserve`; 1 when anything was reloaded.
int32_t reload_weapon_load(WeaponLoadout& load, WeaponLoadout& reserve);
// The reload of the player's helicopter with its call: "Reload complete"
// and the cockpit's sound when anything was reloaded.
void restore_weapon_load(WeaponLoadout& load, WeaponLoadout& reserve);

}  // namespace vrel
