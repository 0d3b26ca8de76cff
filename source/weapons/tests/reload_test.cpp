// Reloading at base from the reserve taken at take-off.
#include <gtest/gtest.h>

#include <string>

#include "source/weapons/reload.h"
#include "source/weapons/weapon_table.h"

namespace vrel {
namespace {

// Checks how rounds move from a reserve to the live load. Both are built from eleven rows of type
// and count, reloaded once, and compared station by station as strings, so a round taken from the
// wrong station shows as clearly as a wrong total. The type totals and the next station to fire
// are checked too, since they must stay in step with the stations. A second test covers the
// capacity of each pair.
struct Station {
  int32_t type, rounds;
};

// Stations 0 to 10: pylons, turret gun, flares, chaff.
WeaponLoadout make_load(const Station (&stations)[11]) {
  WeaponLoadout load{};
  for (int32_t i = 0; i < 11; ++i) {
    load.stations[i].type = stations[i].type;
    load.stations[i].rounds = stations[i].rounds;
    // Empty rows have type 0 and no rounds, so they leave the totals alone.
    load.rounds_per_type[stations[i].type] += stations[i].rounds;
  }
  // -1 stands for no next station. Where a case still expects -1 afterwards, the reload must not
  // have set one.
  for (int32_t& next : load.next_station_per_type) next = -1;
  return load;
}

// Each number is followed by a space, the last one too, so the expected strings must end in a
// space.
std::string rounds_of(const WeaponLoadout& load) {
  std::string s;
  for (const WeaponStation& st : load.stations) s += std::to_string(st.rounds) + " ";
  return s;
}

TEST(Reload, PairsFillFromTheReserveAndSplitWhatLittleIsLeft) {
  struct Case {
    const char* what;
    Station live[11], reserve[11];
    const char* live_after;
    const char* reserve_after;
    int32_t type, count_after, next;
    int32_t reloaded;
  };
  // In the S5 case 7 rounds split into 3 and 4. The station at 30 has room for only 2 of its 3, so
  // the spare one joins the 4 and the other goes from 10 to 15. In the case after it 10 split into
  // 5 and 5, but 18 takes only 2, so the empty station gets 8.
  const Case cases[] = {
      {"S8 pair filled, the reserve's first station gives first",
       {{16, 3}, {16, 0}, {}, {}, {}, {}, {}, {}, {19, 1470}, {7, 96}, {8, 96}},
       {{16, 30}, {16, 20}, {}, {}, {}, {}, {}, {}, {19, 1470}, {7, 96}, {8, 96}},
       "20 20 0 0 0 0 0 0 1470 96 96 ", "0 13 0 0 0 0 0 0 1470 96 96 ", WEAPON_S8, 40, 0, 1},
      {"a small reserve split, the larger half to the emptier station",
       {{17, 30}, {17, 10}, {}, {}, {}, {}, {}, {}, {19, 1470}, {7, 96}, {8, 96}},
       {{17, 4}, {17, 3}, {}, {}, {}, {}, {}, {}, {19, 1470}, {7, 96}, {8, 96}},
       "32 15 0 0 0 0 0 0 1470 96 96 ", "0 0 0 0 0 0 0 0 1470 96 96 ", WEAPON_S5, 47, 0, 1},
      {"no station is filled past its pod",
       {{16, 0}, {16, 18}, {}, {}, {}, {}, {}, {}, {19, 1470}, {7, 96}, {8, 96}},
       {{16, 10}, {16, 0}, {}, {}, {}, {}, {}, {}, {19, 1470}, {7, 96}, {8, 96}},
       "8 20 0 0 0 0 0 0 1470 96 96 ", "0 0 0 0 0 0 0 0 1470 96 96 ", WEAPON_S8, 28, 1, 1},
      {"9M114: one a station inside, two outside",
       {{18, 0}, {18, 0}, {18, 1}, {18, 0}, {}, {}, {}, {}, {19, 1470}, {7, 96}, {8, 96}},
       {{18, 5}, {18, 5}, {18, 5}, {18, 5}, {}, {}, {}, {}, {19, 1470}, {7, 96}, {8, 96}},
       "1 1 2 2 0 0 0 0 1470 96 96 ", "3 5 2 5 0 0 0 0 1470 96 96 ", WEAPON_ATGM_9M114, 6, 2, 1},
      {"the wingtip 9M114s, 7 first",
       {{}, {}, {}, {}, {18, 1}, {18, 0}, {18, 0}, {18, 0}, {19, 1470}, {7, 96}, {8, 96}},
       {{}, {}, {}, {}, {18, 1}, {18, 1}, {18, 0}, {18, 0}, {19, 1470}, {7, 96}, {8, 96}},
       "0 0 0 0 1 0 1 1 1470 96 96 ", "0 0 0 0 0 0 0 0 1470 96 96 ", WEAPON_ATGM_9M114, 3, 6, 1},
      {"Hellfires do not reload",
       {{2, 0}, {2, 1}, {}, {}, {}, {}, {}, {}, {19, 1470}, {7, 96}, {8, 96}},
       {{2, 4}, {2, 4}, {}, {}, {}, {}, {}, {}, {19, 1470}, {7, 96}, {8, 96}},
       "0 1 0 0 0 0 0 0 1470 96 96 ", "4 4 0 0 0 0 0 0 1470 96 96 ", WEAPON_AGM_114A, 1, -1, 0},
      {"the gun and the dispensers fill even from an empty reserve",
       {{}, {}, {}, {}, {}, {}, {}, {}, {19, 1000}, {7, 90}, {8, 0}},
       {{}, {}, {}, {}, {}, {}, {}, {}, {19, 100}, {7, 0}, {8, 96}},
       "0 0 0 0 0 0 0 0 1470 96 96 ", "0 0 0 0 0 0 0 0 -370 -6 0 ", WEAPON_TURRET_GUN, 1470, -1, 1},
  };
  for (const Case& c : cases) {
    // In the 9M114 case each pair draws on the reserve's matching pair: the inner one takes 2 from
    // station 0, leaving 3, and the outer one takes 3 from station 2, leaving 2. The gun takes 470
    // from a reserve of 100, which leaves -370.
    WeaponLoadout live = make_load(c.live), reserve = make_load(c.reserve);
    EXPECT_EQ(reload_weapon_load(live, reserve), c.reloaded) << c.what;
    EXPECT_EQ(rounds_of(live), c.live_after) << c.what;
    EXPECT_EQ(rounds_of(reserve), c.reserve_after) << c.what;
    EXPECT_EQ(live.rounds_per_type[c.type], c.count_after) << c.what;
    EXPECT_EQ(live.next_station_per_type[c.type], c.next) << c.what;
    EXPECT_EQ(live.rounds_per_type[WEAPON_FLARE], live.stations[9].rounds) << c.what;
    EXPECT_EQ(live.rounds_per_type[WEAPON_CHAFF], live.stations[10].rounds) << c.what;
  }
}

TEST(Reload, CapacitiesByPairAndType) {
  struct Row {
    int32_t type, inner, outer;
  };
  // The 9M114 is the one row where the pairs differ. A capacity of 0 means the type is not
  // reloaded.
  const Row rows[] = {{WEAPON_UPK23_250, 250, 250}, {WEAPON_KMGU, 2, 2}, {WEAPON_S8, 20, 20},
                      {WEAPON_S5, 32, 32},          {WEAPON_ATGM_9M114, 1, 2}, {WEAPON_FAB500, 0, 0}};
  for (const Row& r : rows) {
    EXPECT_EQ(reload_pair_capacity(0, r.type), r.inner) << r.type;
    EXPECT_EQ(reload_pair_capacity(2, r.type), r.outer) << r.type;
  }
}

}  // namespace
}  // namespace vrel
