// The drone header table: for every 3D object number, whether a drone can be
// of that type, which movement runs it, its rows in the air and water
// handling tables, its five weapon slots and whether enemies of the type
// wear the alternative colours.
//
// Object numbers reach these getters from mission files and network
// packets: a number outside the table reads as the default row (no drone
// type) and the setters leave it alone, so nothing indexes past the table.
// Entry points refuse such numbers with is_drone_header_object first.
#pragma once
#include <cstdint>

#include "source/weapons/object_patch_table.h"

namespace vrel {

// A row for every object number of the game's tables.
inline constexpr int32_t DRONE_HEADER_COUNT = MAX_GAME_OBJECT_NUMBER + 1;
inline constexpr int32_t DRONE_WEAPON_SLOTS = 5;
inline constexpr int32_t UNLIMITED_ROUNDS = 0x7FFFFFFF;
// The handling rows of a type that neither flies nor floats.
inline constexpr int32_t NO_AIR_ROW = 4;
inline constexpr int32_t NO_SHIP_ROW = 6;

inline constexpr int32_t DRONE_HEADER_IS_DRONE = 1 << 0;
inline constexpr int32_t DRONE_HEADER_ALTERNATIVE_COLOURS = 1 << 1;

struct DroneHeader {
  int32_t flags;        // DRONE_HEADER_*
  int32_t drone_class;  // DroneClass
  int32_t air_row;      // row of air_drone_characteristics, NO_AIR_ROW for none
  int32_t ship_row;     // row of water_drone_characteristics, NO_SHIP_ROW for none
  int32_t weapon_types[DRONE_WEAPON_SLOTS];   // weapon type table rows, 0 empty
  int32_t initial_loads[DRONE_WEAPON_SLOTS];  // rounds, UNLIMITED_ROUNDS
  int32_t main_weapon_slot;
};

// 0 to 1018.
bool is_drone_header_object(int32_t object);
// The whole row (the default row for a number outside the table).
const DroneHeader& get_drone_header(int32_t object);

int32_t get_drone_header_class(int32_t object);
int32_t get_drone_header_aircraft_type(int32_t object);
int32_t get_drone_header_ship_type(int32_t object);
// Slots outside 0..4 read as empty.
int32_t get_drone_header_weapon_type(int32_t object, int32_t slot);
int32_t get_drone_header_weapon_initial_load(int32_t object, int32_t slot);
// The weapon type in the main slot.
int32_t get_drone_header_main_weapon_type(int32_t object);
// 1 for an enemy (side 2) of a type with the alternative colours, outside
// Korea; 0 otherwise.
int32_t get_drone_colour_scheme(int32_t object, int32_t side);

void set_drone_weapon_types(int32_t object, int32_t t0, int32_t t1, int32_t t2, int32_t t3,
                            int32_t t4);
void set_drone_weapon_loads(int32_t object, int32_t l0, int32_t l1, int32_t l2, int32_t l3,
                            int32_t l4);
// Copies the five types, the five loads and the main slot.
void like_weapons(int32_t from, int32_t to);
// Copies the drone and alternative-colour flags, the class and both handling rows.
void like_base(int32_t from, int32_t to);

// The start-up table: the default in every row, then our own drone types.
void initialise_drone_headers();
// A versus game against Zarnok: its drone set over the current table.
void initialise_drones_for_zarnok();
// Back from a versus game: the start-up table again.
void initialise_drones_for_vrel();

}  // namespace vrel
