#include "source/drone/drone_headers.h"

#include <array>

#include "source/menus/missions.h"

namespace vrel {

namespace {

// The table lives for the program: built before the first menu screen and
// rebuilt only by the game-flow switches to and from a versus game.
DroneHeader drone_headers[DRONE_HEADER_COUNT];

constexpr DroneHeader DEFAULT_HEADER = {0, 0, NO_AIR_ROW, NO_SHIP_ROW, {}, {}, 0};

// DroneClass.
constexpr int32_t HELICOPTER = 1, FIXED_WING = 2, TRACKED = 3, WHEELED = 4, ARTILLERY = 5,
                  STATIC = 6, SHIP = 7, TRAIN = 8, SOLDIER = 9;
constexpr int32_t U = UNLIMITED_ROUNDS;

struct Arm {
  int32_t type = 0, load = 0;
};
using Arms = std::array<Arm, DRONE_WEAPON_SLOTS>;

struct DroneRow {
  int32_t object, drone_class, air_row, ship_row;
  bool alternative;
  Arms arms;
  int32_t main_slot;
};

constexpr Arm NONE{};
constexpr Arms four(Arm arm) { return {arm, arm, arm, arm, NONE}; }

// Our own drone types; every other object number keeps the default row.
constexpr DroneRow OWN_DRONES[] = {
    {3, FIXED_WING, 1, 6, false, {{{38, U}, {36, 4}}}, 0},                       // A10 Thunderbolt
    {34, FIXED_WING, 0, 6, true, {}, 0},                                         // C130 Hercules
    {54, WHEELED, 4, 6, true, {{NONE, {39, 5}, {31, 500}}}, 1},                  // BMP2 (APC)
    {64, HELICOPTER, 3, 6, false, {{{1, 1200}, {3, 16}, {6, 4}}}, 0},            // TX52C Zarnok
    {68, TRACKED, 4, 6, false, {{NONE, {28, U}}}, 1},                            // Challenger (MBT)
    {71, WHEELED, 4, 6, true, {{NONE, {34, 1}}}, 1},                             // MAZ543 (SCUD)
    {74, ARTILLERY, 4, 6, true, {{NONE, {29, 24}}}, 1},                          // MLRS AFV
    {77, WHEELED, 4, 6, true, {}, 0},                                            // Giraffe Mobile Radar
    {80, WHEELED, 4, 6, false, {{NONE, NONE, {45, U}}}, 2},                      // Patriot Launcher
    {84, WHEELED, 4, 6, true, {{NONE, NONE, {47, U}}}, 2},                       // SA8 Romb (SAM)
    {87, WHEELED, 4, 6, true, {{NONE, NONE, {48, U}}}, 2},                       // SA13 Strela (SAM)
    {90, TRACKED, 4, 6, true, {{NONE, {28, U}}}, 1},                             // T62 (MBT)
    {93, TRACKED, 4, 6, true, {{NONE, {28, U}}}, 1},                             // T80 (MBT)
    {96, WHEELED, 4, 6, false, {{NONE, {39, 4}}}, 1},                            // Warrior (APC)
    {99, WHEELED, 4, 6, true, {{NONE, NONE, {40, U}}}, 2},                       // ZSU23 Shilka (AAA)
    {100, WHEELED, 4, 6, true, {{NONE, NONE, {40, U}}}, 2},                      // ZSU23 Shilka (AAA)
    {103, HELICOPTER, 3, 6, false, {}, 0},                                       // TX52D Zarnok Dremmet
    {130, SHIP, 4, 1, false, {{NONE, NONE, {40, U}}}, 2},                        // LHA Tarawa
    {201, WHEELED, 4, 6, true, {{NONE, NONE, {60, 5}}}, 2},                      // BRDM2 (APC)
    {203, WHEELED, 4, 6, true, {{NONE, NONE, {42, U}}}, 2},                      // SA9 Gaskin (SAM)
    {204, ARTILLERY, 4, 6, true, {{NONE, {49, U}}}, 1},                          // D30 Howitzer
    {205, ARTILLERY, 4, 6, true, {{NONE, {49, U}}}, 1},                          // D30 Howitzer (Dugin)
    {206, ARTILLERY, 4, 6, false, {{NONE, {61, U}}}, 1},                         // Coastal Gun Emplacement
    {207, ARTILLERY, 4, 6, false, {{NONE, {62, 1}}}, 1},                         // Silkworm Launcher
    {208, WHEELED, 4, 6, true, {{NONE, NONE, {31, U}, {60, 5}}}, 2},             // M113 (APC)
    {211, WHEELED, 4, 6, true, {{NONE, NONE, {40, U}}}, 2},                      // M163 Vulcan
    {214, STATIC, 4, 6, false, {}, 0},                                           // Breastwork
    {215, STATIC, 4, 6, false, {}, 0},                                           // Road Bridge
    {216, WHEELED, 4, 6, false, {}, 0},                                          // Truck (Civilian)
    {219, WHEELED, 4, 6, true, {}, 0},                                           // Truck (Military)
    {222, HELICOPTER, 3, 6, true, {{{19, 1470}, {30, 40}, {54, 4}}}, 0},         // KR 17 Vrel
    {225, FIXED_WING, 2, 6, false, {{{38, 512}, {36, 4}, {50, 4}}}, 0},          // F15 Eagle
    {228, FIXED_WING, 2, 6, true, {{{38, 700}, {36, 4}, {54, 4}}}, 1},           // MIG 27 Flogger
    {231, FIXED_WING, 2, 6, false, {{{38, 675}, {36, 4}, {50, 4}, {51, 4}}}, 0}, // F16 Fighting Falcon
    {234, FIXED_WING, 2, 6, false, {{{38, 250}, {36, 2}, {53, 4}, {52, 4}}}, 1}, // MIG 29 Fulcrum
    {237, FIXED_WING, 1, 6, true, {{{38, 250}, {36, 8}, {30, 40}}}, 0},          // SU 25 Frogfoot
    {240, TRACKED, 4, 6, true, {{NONE, {28, U}}}, 1},                            // T62 (MBT) Dug-in
    {244, TRACKED, 4, 6, false, {{NONE, {28, U}}}, 1},                           // M1A1 Abrams (MBT)
    {253, SHIP, 4, 2, false, {}, 0},                                             // Romeo class Submarine
    {256, WHEELED, 4, 6, true, {{NONE, {39, 11}}}, 1},                           // BRDM2 with SAGGER (APC)
    {257, STATIC, 4, 6, false, {}, 0},                                           // Crater (mobile size 2)
    {299, ARTILLERY, 4, 6, true, {{{55, U}}}, 0},                                // M109 Self Propelled Howitzer
    {307, HELICOPTER, 3, 6, false, {{NONE, NONE, {56, U}}}, 2},                  // UH60 Blackhawk
    {316, SHIP, 4, 5, false, {{NONE, {57, 4}, {31, U}, {46, 4}}}, 1},            // OSA Missile Boat
    {320, SHIP, 4, 3, false, {{{31, U}, {59, 4}, {58, 36}}}, 0},                 // Frigate (OHP Class)
    {347, SHIP, 4, 4, false, {}, 0},                                             // Mine Layer
    {398, WHEELED, 4, 6, true, {}, 0},                                           // Fuel Bowser
    {401, SHIP, 4, 4, false, {}, 0},                                             // Mine Sweeper
    {416, SHIP, 4, 4, true, {}, 0},                                              // Military Supply Barge
    {419, SHIP, 4, 4, false, {}, 0},                                             // Civilian Supply Barge
    {422, WHEELED, 4, 6, false, {}, 0},                                          // Car
    {426, WHEELED, 4, 6, false, {}, 0},                                          // Truck (Civilian)
    {447, STATIC, 4, 6, false, {}, 0},                                           // Tent
    {450, WHEELED, 4, 6, true, {{NONE, NONE, {40, U}}}, 2},                      // GDF SPAAG
    {453, FIXED_WING, 2, 6, false, {{{38, 675}, {36, 4}, {50, 4}, {51, 4}}}, 0}, // F18 Hornet
    {456, TRACKED, 4, 6, true, {{NONE, {28, U}}}, 1},                            // Leopard (MBT)
    {460, WHEELED, 4, 6, true, {}, 0},                                           // Leopard Biber Bridgelayer
    {464, WHEELED, 4, 6, true, {}, 0},                                           // Leopard AEV/ARV
    {469, WHEELED, 4, 6, true, {{NONE, NONE, {46, U}}}, 2},                      // Tracked Rapier (SAM)
    {472, STATIC, 4, 6, false, {}, 0},                                           // Fuel Bladders
    {473, STATIC, 4, 6, false, {}, 0},                                           // Supply Pallets
    {484, SHIP, 4, 2, false, {}, 0},                                             // Submarine (Type 209)
    {489, SHIP, 4, 3, false, {{{31, U}, {59, 4}, {58, 36}}}, 0},                 // Meko 200 Class Frigate
    {496, WHEELED, 4, 6, true, {}, 0},                                           // MT LBUS Jamming Vehicle
    {504, FIXED_WING, 2, 6, false, {}, 0},                                       // Unmanned Aircraft
    {507, HELICOPTER, 3, 6, true, {{{19, 500}, NONE, {50, 4}}}, 0},              // AH1W SuperCobra
    {514, SHIP, 4, 5, false, {{{31, U}, {59, 4}, {58, 36}}}, 0},                 // Patrol Boat
    {516, SHIP, 4, 4, false, {}, 0},                                             // Tug
    {523, TRAIN, 4, 6, false, {}, 0},                                            // Diesel Locomotive
    {526, WHEELED, 4, 6, true, {}, 0},                                           // Long Track Mobile EWR
    {532, WHEELED, 4, 6, true, {}, 0},                                           // MT LBU Command APC
    {556, TRAIN, 4, 6, false, {}, 0},                                            // Rail Tanker
    {559, TRAIN, 4, 6, true, {}, 0},                                             // Rail Tank Transporter
    {562, TRAIN, 4, 6, false, {}, 0},                                            // Rail Wagon
    {565, SHIP, 4, 4, false, {}, 0},                                             // Lifeboat
    {571, SHIP, 4, 2, false, {}, 0},                                             // Cargo Ship
    {574, SHIP, 4, 0, false, {}, 0},                                             // Oil Tanker
    {577, FIXED_WING, 2, 6, false, {{{38, 512}, {36, 4}, {50, 4}}}, 0},          // F14a Tomcat
    {607, HELICOPTER, 3, 6, false, {{{19, 1470}, {16, 40}, {10, 250}, {54, 4}}}, 0},  // KR 17 Vrel
    {640, SOLDIER, 4, 6, false, {}, 2},                                          // Infantry
    {686, HELICOPTER, 3, 6, false, {{{30, 40}}}, 0},                             // MI 17 Hip H
    {743, SOLDIER, 4, 6, false, {}, 2},                                          // Infantry
    {792, ARTILLERY, 4, 6, true, {{NONE, {25, U}}}, 1},                          // Mortar
    {852, SOLDIER, 4, 6, false, four({23, 1000}), 2},                            // DSHK Heavy Machine Gun
    {912, WHEELED, 4, 6, true, {}, 0},                                           // UAZ Jeep
    {916, SOLDIER, 4, 6, false, four({24, 500}), 2},                             // Infantry
    {917, SOLDIER, 4, 6, false, four({21, 6}), 2},                               // Infantry
    {918, SOLDIER, 4, 6, false, four({22, 6}), 2},                               // Infantry
    {919, SOLDIER, 4, 6, false, four({24, 500}), 2},                             // Infantry
    {920, SOLDIER, 4, 6, false, four({21, 6}), 2},                               // Infantry
    {921, SOLDIER, 4, 6, false, four({22, 6}), 2},                               // Infantry
    {924, WHEELED, 4, 6, false, {}, 0},                                          // HMMWV Vehicle
    {932, FIXED_WING, 0, 6, false, {}, 0},                                       // Antonov AN 12BP CUB A
    {966, SOLDIER, 4, 6, false, four({23, 1000}), 2},                            // M2 Heavy Machine Gun
    {984, SOLDIER, 4, 6, false, {}, 2},                                          // Infantry
    {987, SOLDIER, 4, 6, false, four({24, 500}), 2},                             // Infantry
    {988, SOLDIER, 4, 6, false, four({26, 6}), 2},                               // Infantry
    {989, SOLDIER, 4, 6, false, four({27, 6}), 2},                               // Infantry
    {990, HELICOPTER, 3, 6, true, {{{19, 1470}, {18, 4}, {10, 500}, {54, 4}}}, 0},  // KR 17 Vrel
    {994, STATIC, 4, 6, false, {}, 0},                                           // Red Flag
    {995, STATIC, 4, 6, false, {}, 0},                                           // Blue Flag
    {1013, SOLDIER, 4, 6, false, {}, 2},                                         // Casualty
    {1014, SHIP, 4, 4, false, {}, 0},                                            // Pontoon Raft
    {1016, SHIP, 4, 4, false, {}, 0},                                            // Landing Craft
};
static_assert(std::size(OWN_DRONES) == 104);
static_assert(DRONE_HEADER_COUNT == 1019);

// What Zarnok's drone set changes over ours; -1 keeps a field. A row that
// is rearmed gets all five slots anew.
constexpr int32_t KEEP = -1;
struct ZarnokChange {
  int32_t object;
  bool alternative_on;
  int32_t ship_row;
  bool rearm;
  Arms arms;
  int32_t main_slot;
};

constexpr ZarnokChange ZARNOK_CHANGES[] = {
    {74, false, KEEP, true, {{NONE, {29, 12}}}, KEEP},                                  // MLRS AFV
    {80, true, KEEP, false, {}, KEEP},                                                  // Patriot Launcher
    {96, true, KEEP, false, {}, KEEP},                                                  // Warrior (APC)
    {206, true, KEEP, false, {}, KEEP},                                                 // Coastal Gun
    {207, true, KEEP, false, {}, KEEP},                                                 // Silkworm Launcher
    {216, true, KEEP, false, {}, KEEP},                                                 // Truck (Civilian)
    {222, false, KEEP, true, {{{38, 1200}, {4, 128}, {56, 4000}, {5, 128}}}, KEEP},     // KR 17 Vrel
    {228, false, KEEP, true, {{{38, 1200}, {36, 4}, {54, 4}}}, 0},                      // MIG 27 Flogger
    {234, false, KEEP, true, {{NONE, NONE, {53, 4}, {52, 4}}}, 0},                      // MIG 29 Fulcrum
    {237, false, KEEP, true, {{{38, 250}, NONE, {53, 2}}}, KEEP},                       // SU 25 Frogfoot
    {253, true, KEEP, false, {}, KEEP},                                                 // Romeo Submarine
    {416, false, 2, false, {}, KEEP},                                                   // Military Barge
    {419, true, 2, false, {}, KEEP},                                                    // Civilian Barge
    {422, true, KEEP, false, {}, KEEP},                                                 // Car
    {426, true, KEEP, false, {}, KEEP},                                                 // Truck (Civilian)
    {484, true, KEEP, false, {}, KEEP},                                                 // Submarine (209)
    {507, false, KEEP, true, {{{1, 600}, {3, 16}, {6, 4}}}, KEEP},                      // AH1W SuperCobra
    {514, false, 3, false, {}, KEEP},                                                   // Patrol Boat
    {571, true, KEEP, false, {}, KEEP},                                                 // Cargo Ship
    {607, false, KEEP, true, {{{38, 1200}, {4, 128}, {56, 4000}, {5, 128}}}, KEEP},     // KR 17 Vrel
};
static_assert(std::size(ZARNOK_CHANGES) == 20);

DroneHeader* row(int32_t object) {
  return is_drone_header_object(object) ? &drone_headers[object] : nullptr;
}

void arm(int32_t object, const Arms& a) {
  set_drone_weapon_types(object, a[0].type, a[1].type, a[2].type, a[3].type, a[4].type);
  set_drone_weapon_loads(object, a[0].load, a[1].load, a[2].load, a[3].load, a[4].load);
}

void apply_own_fill() {
  for (const DroneRow& r : OWN_DRONES) {
    DroneHeader& h = drone_headers[r.object];
    h.flags = DRONE_HEADER_IS_DRONE | (r.alternative ? DRONE_HEADER_ALTERNATIVE_COLOURS : 0);
    h.drone_class = r.drone_class;
    h.air_row = r.air_row;
    h.ship_row = r.ship_row;
    arm(r.object, r.arms);
    h.main_weapon_slot = r.main_slot;
  }
}

}  // namespace

bool is_drone_header_object(int32_t object) { return object >= 0 && object < DRONE_HEADER_COUNT; }

const DroneHeader& get_drone_header(int32_t object) {
  const DroneHeader* h = row(object);
  return h ? *h : DEFAULT_HEADER;
}

int32_t get_drone_header_class(int32_t object) { return get_drone_header(object).drone_class; }

int32_t get_drone_header_aircraft_type(int32_t object) { return get_drone_header(object).air_row; }

int32_t get_drone_header_ship_type(int32_t object) { return get_drone_header(object).ship_row; }

int32_t get_drone_header_weapon_type(int32_t object, int32_t slot) {
  if (slot < 0 || slot >= DRONE_WEAPON_SLOTS) return 0;
  return get_drone_header(object).weapon_types[slot];
}

int32_t get_drone_header_weapon_initial_load(int32_t object, int32_t slot) {
  if (slot < 0 || slot >= DRONE_WEAPON_SLOTS) return 0;
  return get_drone_header(object).initial_loads[slot];
}

int32_t get_drone_header_main_weapon_type(int32_t object) {
  const DroneHeader& h = get_drone_header(object);
  return get_drone_header_weapon_type(object, h.main_weapon_slot);
}

int32_t get_drone_colour_scheme(int32_t object, int32_t side) {
  const bool alternative = (get_drone_header(object).flags & DRONE_HEADER_ALTERNATIVE_COLOURS) != 0;
  return side == 2 && get_map() != MAP_KOREA && alternative ? 1 : 0;
}

void set_drone_weapon_types(int32_t object, int32_t t0, int32_t t1, int32_t t2, int32_t t3,
                            int32_t t4) {
  if (DroneHeader* h = row(object)) {
    const int32_t types[DRONE_WEAPON_SLOTS] = {t0, t1, t2, t3, t4};
    for (int32_t s = 0; s < DRONE_WEAPON_SLOTS; ++s) h->weapon_types[s] = types[s];
  }
}

void set_drone_weapon_loads(int32_t object, int32_t l0, int32_t l1, int32_t l2, int32_t l3,
                            int32_t l4) {
  if (DroneHeader* h = row(object)) {
    const int32_t loads[DRONE_WEAPON_SLOTS] = {l0, l1, l2, l3, l4};
    for (int32_t s = 0; s < DRONE_WEAPON_SLOTS; ++s) h->initial_loads[s] = loads[s];
  }
}

void like_weapons(int32_t from, int32_t to) {
  DroneHeader* source = row(from);
  DroneHeader* target = row(to);
  if (!source || !target) return;
  for (int32_t s = 0; s < DRONE_WEAPON_SLOTS; ++s) {
    target->weapon_types[s] = source->weapon_types[s];
    target->initial_loads[s] = source->initial_loads[s];
  }
  target->main_weapon_slot = source->main_weapon_slot;
}

void like_base(int32_t from, int32_t to) {
  DroneHeader* source = row(from);
  DroneHeader* target = row(to);
  if (!source || !target) return;
  constexpr int32_t base_flags = DRONE_HEADER_IS_DRONE | DRONE_HEADER_ALTERNATIVE_COLOURS;
  target->flags = (target->flags & ~base_flags) | (source->flags & base_flags);
  target->drone_class = source->drone_class;
  target->air_row = source->air_row;
  target->ship_row = source->ship_row;
}

void initialise_drone_headers() {
  drone_headers[0] = DEFAULT_HEADER;
  for (int32_t object = 1; object < DRONE_HEADER_COUNT; ++object) {
    like_base(0, object);
    like_weapons(0, object);
  }
  apply_own_fill();
}

void initialise_drones_for_zarnok() {
  for (const ZarnokChange& c : ZARNOK_CHANGES) {
    DroneHeader& h = drone_headers[c.object];
    if (c.alternative_on) h.flags |= DRONE_HEADER_ALTERNATIVE_COLOURS;
    if (c.ship_row != KEEP) h.ship_row = c.ship_row;
    if (c.rearm) arm(c.object, c.arms);
    if (c.main_slot != KEEP) h.main_weapon_slot = c.main_slot;
  }
}

void initialise_drones_for_vrel() { initialise_drone_headers(); }

}  // namespace vrel
