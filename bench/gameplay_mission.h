// A mission's gameplay grid over the sample Vurav theatre: sides with a
// front across the middle and 400 sites (a hundred each of AAA, SAM, tanks
// and APCs) in ten by ten sectors astride it.
#pragma once
#include <cstdint>

#include "bench/sample_tree.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/missions.h"

namespace vrel::bench {

inline constexpr int32_t SECTOR = 1 << 22;
inline constexpr int32_t SITES_A_KIND = 100;

inline void load_vurav() {
  static const bool loaded = [] {
    sample_theatre();
    set_map(MAP_VURAV);
    return true;
  }();
  (void)loaded;
}

inline void fill_mission_grid() {
  destroy_all_gameplay_data();
  for (int32_t x = 0; x < GAMEPLAY_SECTORS; ++x)
    for (int32_t y = 0; y < GAMEPLAY_SECTORS; ++y)
      set_gameplay_side(x < 32 ? GAMEPLAY_SIDE_ALLIED : GAMEPLAY_SIDE_ENEMY, x * SECTOR, y * SECTOR);
  // One site of each kind in each sector.
  for (int32_t i = 0; i < SITES_A_KIND; ++i) {
    const int32_t x = (27 + i % 10) * SECTOR + 100000, y = (10 + i / 10) * SECTOR + 100000;
    for (int32_t type = GAMEPLAY_AAA; type <= GAMEPLAY_APC; ++type)
      add_gameplay_object(type, x + type * 300000, y + type * 200000);
  }
}

}  // namespace vrel::bench
