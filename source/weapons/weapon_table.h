// The weapon type table: one row of firing and flight figures for every
// weapon in the game, the player's and the computer shooters' alike, rebuilt
// at every mission load.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

// Types 1 to 19 are also the player's payload codes. Rows named "!!Erf!!"
// in `weapon_names` are named here by their number.
enum WeaponType : int32_t {
  WEAPON_UNARMED = 0,
  WEAPON_CHAIN_GUN = 1,
  WEAPON_AGM_114A = 2,
  WEAPON_AGM_114B = 3,
  WEAPON_HYDRA_M255 = 4,
  WEAPON_HYDRA_M261 = 5,
  WEAPON_STINGER = 6,
  WEAPON_FLARE = 7,
  WEAPON_CHAFF = 8,
  WEAPON_R60_AAM = 9,
  WEAPON_UPK23_250 = 10,
  WEAPON_KMGU = 11,
  WEAPON_FAB500 = 12,
  WEAPON_FAB250 = 13,
  WEAPON_OFAB250 = 14,
  WEAPON_FAE500 = 15,
  WEAPON_S8 = 16,
  WEAPON_S5 = 17,
  WEAPON_ATGM_9M114 = 18,
  WEAPON_TURRET_GUN = 19,
  WEAPON_MINE_CLOUD = 20,  // the KMGU's mines
  WEAPON_PG7_ROCKET = 21,
  WEAPON_UNNAMED_22 = 22,  // infra-red SAM of portable launchers
  WEAPON_DSHK_MACHINE_GUN = 23,
  WEAPON_AK47 = 24,
  WEAPON_MORTAR = 25,
  WEAPON_M47_DRAGON = 26,
  WEAPON_UNNAMED_27 = 27,  // ground-launched Stinger
  WEAPON_TANK_GUN = 28,
  WEAPON_MLRS = 29,
  WEAPON_UNNAMED_30 = 30,  // slow-firing S8 launcher
  WEAPON_AAA = 31,
  WEAPON_SAM_RADAR = 32,
  WEAPON_SSM = 33,
  WEAPON_UNNAMED_34 = 34,  // widely scattered SSM
  WEAPON_ARTILLERY = 35,
  WEAPON_BOMB = 36,
  WEAPON_LASER_GUIDED_BOMB = 37,
  WEAPON_CANNON = 38,
  WEAPON_ANTI_TANK = 39,
  WEAPON_ZSU23_AAA = 40,
  WEAPON_M163_AAA = 41,
  WEAPON_SA9_SAM = 42,
  WEAPON_SA6_SAM = 43,
  WEAPON_M48_SAM = 44,
  WEAPON_PATRIOT = 45,
  WEAPON_RAPIER = 46,
  WEAPON_SA8_SAM = 47,
  WEAPON_SA13_SAM = 48,
  WEAPON_D30_SHELL = 49,
  WEAPON_SIDEWINDER_AAM = 50,
  WEAPON_SPARROW_AAM = 51,
  WEAPON_R27_AAM = 52,
  WEAPON_R73_AAM = 53,
  WEAPON_R60_AAM_AIRCRAFT = 54,
  WEAPON_HOWITZER_155MM = 55,
  WEAPON_MINIGUN = 56,
  WEAPON_STYX_SSM = 57,
  WEAPON_STANDARD_SAM = 58,
  WEAPON_HARPOON_SSM = 59,
  WEAPON_SA7_SAM = 60,
  WEAPON_UNNAMED_61 = 61,  // shorter-ranged 155mm howitzer
  WEAPON_UNNAMED_62 = 62,  // shorter-ranged SSM; no name at all
  WEAPON_TYPE_COUNT = 63,
};

enum RoundClass : int32_t {
  ROUND_NONE = 0,       // row 0 only; never flown
  ROUND_UNGUIDED = 1,   // moved every tick along its own axis
  ROUND_GUIDED = 2,     // homing
  ROUND_BALLISTIC = 3,  // never moved: its impact is worked out at launch
  ROUND_SIMPLE = 4,     // falls or drifts to the ground: bombs, mines, decoys
};

enum GuidanceKind : int32_t {
  GUIDANCE_NONE = 0,
  GUIDANCE_LASER = 1,      // needs a designator
  GUIDANCE_RADAR = 2,      // drawn off by chaff
  GUIDANCE_INFRA_RED = 3,  // air targets only; drawn off by flares
};

enum WeaponCategory : uint8_t {
  WEAPON_CATEGORY_NONE = 0,
  WEAPON_CATEGORY_SURFACE_TO_AIR = 1,
  WEAPON_CATEGORY_ANTI_AIRCRAFT_GUN = 2,
  WEAPON_CATEGORY_AIR_TO_AIR = 3,
  WEAPON_CATEGORY_ANTI_ARMOUR = 4,  // missiles and rockets against armour or ships
  WEAPON_CATEGORY_SURFACE_TO_SURFACE = 5,
  WEAPON_CATEGORY_BOMB = 6,         // bombs and dispensers
  WEAPON_CATEGORY_ARTILLERY = 7,    // artillery, tank guns and mortars
  WEAPON_CATEGORY_GUN = 8,          // guns and cannon
  WEAPON_CATEGORY_DECOY = 9,
};

// WeaponData::flags.
inline constexpr uint8_t WEAPON_FIRES_IN_BURSTS = 0x01;  // burst size and pause apply
// A computer shooter may fire again while its last round still flies.
inline constexpr uint8_t WEAPON_FIRES_WHILE_IN_FLIGHT = 0x02;
// The launcher's limits widen by 0.7 of the seeker angle, not all of it.
inline constexpr uint8_t WEAPON_NARROW_SEEKER_LIMITS = 0x04;
// The bits `like` copies; the others belong to the row.
inline constexpr uint8_t WEAPON_LIKE_FLAGS = 0x07;

// Units: distances in world units (1/256 ft), speeds in units a second,
// accelerations in units a second squared, times in game clock ticks.
struct WeaponData {
  RoundClass round_class;
  GuidanceKind guidance;
  uint8_t flags;
  uint8_t hard_effectiveness;  // penetration level against hard targets
  uint8_t burst_size;
  WeaponCategory category;
  uint8_t damage;              // inside the inner blast zone; 255 the largest
  uint8_t decoy_resistance;    // a decoyed round is drawn off when its draw mod this is 0
  int32_t acceleration;        // of the motor
  int32_t burn_time;           // of the motor, after launch
  int32_t burst_pause;
  int32_t guidance_start;      // distance flown before a guided round steers
  int32_t blast_radius;
  BinaryAngle pitch_minimum;   // launcher limits of computer shooters
  BinaryAngle pitch_maximum;
  BinaryAngle heading_half_range;  // either side; 180 degrees is 0x80000000
  int32_t soft_effectiveness;  // penetration level against soft targets
  int32_t minimum_range;
  int32_t maximum_range;       // the tank gun's is negative: it never reaches
  int32_t minimum_speed;       // a slower round with its motor out dies
  int32_t maximum_speed;       // also the speed of flight-time and lead sums
  int32_t launch_speed;        // added to the shooter's
  int32_t round_object;        // 3D object of the round in flight; 0 invisible
  int32_t shot_interval;
  int32_t lateral_acceleration;  // turn capability of a guided round
  // Unguided and guided rounds: the seeker half-angle (a BinaryAngle);
  // ballistic: the impact scatter; simple: the fall speed.
  int32_t seeker_or_spread;
  double drag;
  int32_t round_mass;     // kilograms a carried round adds to the helicopter
  int32_t launcher_mass;  // kilograms of the empty pod or rack
};

// Program lifetime, rebuilt whole by initialise_weapon_data. The name of
// row 62 is null.
extern WeaponData weapons_data[WEAPON_TYPE_COUNT];
extern const char* weapon_names[WEAPON_TYPE_COUNT];

// Builds the table and gives every 3D object header its game fields (the
// object patch table); every call builds the same rows.
void initialise_weapon_data();

// Copies row `source` into row `destination` but for the masses and the
// flag bits outside WEAPON_LIKE_FLAGS; returns the destination row.
WeaponData* like(int32_t source, int32_t destination);

// Types come from mission files, the payload screen and peers: refuse one
// that fails this where it enters.
inline bool is_weapon_type_valid(int32_t type) { return type >= 0 && type < WEAPON_TYPE_COUNT; }
// The row of a type; fatal "Unknown weapon type %d" outside the table.
const WeaponData& get_weapon_data(int32_t type);

// The reach of a load: the largest maximum range (from 0) and the smallest
// minimum range (from 2559744) of the types on `count` stations, an empty
// station (type 0) counting with row 0's minimum range of 1.
int32_t get_stations_max_weapon_range(const int32_t* types, int32_t count);
int32_t get_stations_min_weapon_range(const int32_t* types, int32_t count);

}  // namespace vrel
