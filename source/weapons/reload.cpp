#include "source/weapons/reload.h"

#include <algorithm>

#include "source/avionics/comms_panel.h"
#include "source/sound/sound_effects.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"

namespace vrel {

namespace {

constexpr int32_t TURRET_GUN_FULL = 1470;
constexpr int32_t DECOYS_FULL = 96;
constexpr int32_t WINGTIP_MISSILES = 4;
constexpr int32_t RELOAD_EFFECT = 154;

// The turret gun, flares and chaff fill up whatever the reserve holds: its
// count drops by what was missing and may go below 0.
bool top_up(WeaponLoadout& load, WeaponLoadout& reserve, int32_t station, int32_t full) {
  WeaponStation& s = load.stations[station];
  const int32_t missing = full - s.rounds;
  if (missing > 0) {
    s.rounds = full;
    reserve.stations[station].rounds -= missing;
  }
  load.rounds_per_type[s.type] = s.rounds;
  return missing > 0;
}

bool reload_pair(WeaponLoadout& load, WeaponLoadout& reserve, int32_t first) {
  WeaponStation& a = load.stations[first];
  WeaponStation& b = load.stations[first + 1];
  int32_t& ra = reserve.stations[first].rounds;
  int32_t& rb = reserve.stations[first + 1].rounds;
  const int64_t in_reserve = int64_t{std::max(ra, 0)} + std::max(rb, 0);
  if (in_reserve <= 0) return false;
  const int32_t c = reload_pair_capacity(first, a.type);
  const int64_t gap = int64_t{2} * c - a.rounds - b.rounds;
  if (gap <= 0) return false;
  if (in_reserve > gap) {
    a.rounds = b.rounds = c;
  } else {
    // The larger half to the emptier station (the second when equal), the
    // smaller to the other, neither past its pod: what one has no room for
    // goes to the other, which has it since the reserve is within the gap.
    WeaponStation& fewer = a.rounds < b.rounds ? a : b;
    WeaponStation& more = a.rounds < b.rounds ? b : a;
    int64_t to_fewer = std::min<int64_t>((in_reserve + 1) / 2, c - fewer.rounds);
    const int64_t to_more = std::min<int64_t>(in_reserve - to_fewer, c - more.rounds);
    to_fewer = in_reserve - to_more;
    fewer.rounds += static_cast<int32_t>(to_fewer);
    more.rounds += static_cast<int32_t>(to_more);
  }
  int64_t moved = std::min(gap, in_reserve);
  load.rounds_per_type[a.type] += static_cast<int32_t>(moved);
  const int64_t from_first = std::min<int64_t>(moved, std::max(ra, 0));
  ra -= static_cast<int32_t>(from_first);
  rb = static_cast<int32_t>(std::max<int64_t>(rb - (moved - from_first), 0));
  load.next_station_per_type[a.type] = b.rounds > a.rounds ? first + 1 : first;
  return true;
}

// Only the 9M114 reloads on the wingtip pylons, one round to each empty one.
bool reload_wingtips(WeaponLoadout& load, WeaponLoadout& reserve) {
  if (load.stations[4].type != WEAPON_ATGM_9M114) return false;
  int32_t in_reserve = 0, held = 0;
  for (int32_t i = 4; i < 8; ++i) {
    in_reserve += std::max(reserve.stations[i].rounds, 0);
    held += load.stations[i].rounds;
  }
  const int32_t gap = WINGTIP_MISSILES - held;
  int32_t moved = 0;
  for (int32_t i = 7; i >= 4 && moved < in_reserve; --i) {
    if (load.stations[i].rounds != 0) continue;
    load.stations[i].rounds = 1;
    load.next_station_per_type[WEAPON_ATGM_9M114] = i;
    ++moved;
  }
  if (moved == 0) return false;
  if (in_reserve > gap) {
    for (int32_t i = 7, left = moved; i >= 4 && left > 0; --i) {
      if (reserve.stations[i].rounds <= 0) continue;
      reserve.stations[i].rounds = 0;
      --left;
    }
  } else {
    for (int32_t i = 4; i < 8; ++i) reserve.stations[i].rounds = 0;
  }
  load.rounds_per_type[WEAPON_ATGM_9M114] += moved;
  return true;
}

}  // namespace

int32_t reload_pair_capacity(int32_t first_station, int32_t type) {
  switch (type) {
    case WEAPON_UPK23_250: return 250;
    case WEAPON_KMGU: return 2;
    case WEAPON_S8: return 20;
    case WEAPON_S5: return 32;
    case WEAPON_ATGM_9M114: return first_station == 2 ? 2 : 1;
    default: return 0;
  }
}

int32_t reload_weapon_load(WeaponLoadout& load, WeaponLoadout& reserve) {
  bool reloaded = top_up(load, reserve, TURRET_GUN_STATION, TURRET_GUN_FULL);
  reloaded |= reload_pair(load, reserve, 0);
  reloaded |= reload_pair(load, reserve, 2);
  reloaded |= reload_wingtips(load, reserve);
  reloaded |= top_up(load, reserve, FLARE_STATION, DECOYS_FULL);
  reloaded |= top_up(load, reserve, CHAFF_STATION, DECOYS_FULL);
  return reloaded;
}

void restore_weapon_load(WeaponLoadout& load, WeaponLoadout& reserve) {
  const int32_t reloaded = reload_weapon_load(load, reserve);
  // The cannon pods come back with their flashes hidden.
  weapons.muzzle_flashes_captured = 0;
  if (!reloaded) return;
  add_comms_panel_message("Reload complete", 2, 400);
  play_cockpit_effect(RELOAD_EFFECT);
}

}  // namespace vrel
