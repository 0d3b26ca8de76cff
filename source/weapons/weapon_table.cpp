/*
 * Builds a table in which most weapons are stated as differences from a similar weapon, then
 * serves it by type number. initialise_weapon_data clears the rows, fills row 0 by hand and
 * derives each other row through like, whose returned pointer takes the overrides; names and the
 * 3D object headers follow. The order of the blocks matters, since a copy takes its parent as it
 * stands at that moment and later edits to the parent don't reach it. Lookups and the two station
 * range functions read the same global arrays, so they need a completed initialise_weapon_data
 * call first.
 */
#include "source/weapons/weapon_table.h"

#include <algorithm>
#include <iterator>

#include "library/debug/debug_log.h"
#include "source/weapons/object_patch_table.h"

namespace vrel {

// Static storage starts as zeros, so before the first build a lookup of a valid type succeeds but
// returns an all-zero row, and the names are null.
WeaponData weapons_data[WEAPON_TYPE_COUNT];
const char* weapon_names[WEAPON_TYPE_COUNT];

namespace {

// Starting value of the minimum range search, 9999 ft in units of 1/256 ft. It is also the answer
// for zero stations and the highest value the search can return.
constexpr int32_t NO_MINIMUM_RANGE = 2559744;

// Degrees times 2^32/360, cut toward zero as the table always stored them
// (30.5 degrees is 363879173); 180 degrees is 0x80000000.
constexpr BinaryAngle degrees(double d) {
  // The signed 64-bit step is needed for negative angles: converting a negative double straight to
  // an unsigned type is undefined, while int64_t to 32 bits wraps. So -90 becomes -1073741824 and
  // then 0xC0000000, the same angle as 270 degrees.
  return static_cast<BinaryAngle>(static_cast<int64_t>(d * 4294967296.0 / 360.0));
}
// Signed form for seeker_or_spread, which shares one int32_t between angles and plain distances.
// Keep the angle below 180 degrees: 170 gives about 2028 million and still fits, while 180 is
// 0x80000000 and reads as negative.
constexpr int32_t seeker_degrees(double d) { return static_cast<int32_t>(degrees(d)); }

// Pins the rounding: an angle that doesn't divide evenly must be cut, not rounded to nearest, or
// stored limits would shift by one.
static_assert(degrees(30.5) == 363879173u);
static_assert(degrees(90) == ANGLE_QUARTER && degrees(180) == ANGLE_HALF);
static_assert(degrees(-90) == ANGLE_THREE_QUARTERS);

// Row 0 field by field, then every row as a copy of its parent with the
// fields that differ; a parent is always complete before it is copied.
void build_weapon_rows() {
  // These are the defaults for every row derived from here, directly or through a chain, so a
  // change spreads widely. The limits of -90 to 90 pitch and 180 heading mean all directions, and
  // rows that set no limits rely on that. decoy_resistance is 1 rather than 0 because it serves as
  // a modulus.
  WeaponData* w = &weapons_data[WEAPON_UNARMED];
  w->round_class = ROUND_NONE; w->guidance = GUIDANCE_NONE; w->flags = 0;
  w->hard_effectiveness = 0; w->burst_size = 1; w->category = WEAPON_CATEGORY_NONE;
  w->damage = 0; w->decoy_resistance = 1; w->acceleration = 0; w->burn_time = 0;
  w->burst_pause = 0; w->guidance_start = 0; w->blast_radius = 0;
  w->pitch_minimum = degrees(-90); w->pitch_maximum = degrees(90);
  w->heading_half_range = degrees(180); w->soft_effectiveness = 0; w->minimum_range = 1;
  w->maximum_range = 1; w->minimum_speed = 0; w->maximum_speed = 1; w->launch_speed = 1;
  w->round_object = 0; w->shot_interval = 0; w->lateral_acceleration = 0;
  w->seeker_or_spread = seeker_degrees(1); w->drag = 0.0; w->round_mass = 0;
  w->launcher_mass = 0;

  // A negative limit wraps: -60 degrees is stored as 0xD5555556, which as an unsigned number is
  // larger than the 20 degree maximum. Read the pair as an arc from minimum up through zero to
  // maximum, not as two ordered numbers. The range of 1024000 is 4000 ft, and the speed of 768000
  // is 3000 ft a second.
  w = like(WEAPON_UNARMED, WEAPON_CHAIN_GUN);
  w->round_class = ROUND_UNGUIDED;
  w->flags = WEAPON_FIRES_IN_BURSTS | WEAPON_FIRES_WHILE_IN_FLIGHT; w->hard_effectiveness = 2;
  w->burst_size = 20; w->category = WEAPON_CATEGORY_GUN; w->damage = 4; w->burst_pause = 600;
  w->pitch_minimum = degrees(-60); w->pitch_maximum = degrees(20);
  w->heading_half_range = degrees(60); w->soft_effectiveness = 1; w->minimum_range = 0;
  w->maximum_range = 1024000; w->maximum_speed = 768000; w->launch_speed = 768000;
  w->round_object = 7; w->shot_interval = 10;

  // Derived from row 0 rather than the chain gun, so soft_effectiveness stays 0 here where the
  // chain gun has 1.
  w = like(WEAPON_UNARMED, WEAPON_TURRET_GUN);
  w->round_class = ROUND_UNGUIDED;
  w->flags = WEAPON_FIRES_IN_BURSTS | WEAPON_FIRES_WHILE_IN_FLIGHT; w->hard_effectiveness = 1;
  w->burst_size = 20; w->category = WEAPON_CATEGORY_GUN; w->damage = 2; w->burst_pause = 600;
  w->pitch_minimum = degrees(-60); w->pitch_maximum = degrees(20);
  w->heading_half_range = degrees(60); w->minimum_range = 0; w->maximum_range = 1024000;
  w->maximum_speed = 768000; w->launch_speed = 768000; w->round_object = 7;
  w->shot_interval = 10;

  w = like(WEAPON_CHAIN_GUN, WEAPON_UPK23_250);
  w->hard_effectiveness = 3; w->damage = 6; w->maximum_range = 1152000; w->launcher_mass = 200;

  // The 200 kg launcher of the parent doesn't come along, because like leaves masses alone; this
  // row and the AK47 below keep 0.
  w = like(WEAPON_UPK23_250, WEAPON_DSHK_MACHINE_GUN);
  w->hard_effectiveness = 1; w->damage = 2; w->burst_pause = 400;
  w->pitch_minimum = degrees(-10); w->pitch_maximum = degrees(60);
  w->heading_half_range = degrees(180); w->soft_effectiveness = 0; w->minimum_range = 2560;
  w->maximum_range = 1280000;

  w = like(WEAPON_DSHK_MACHINE_GUN, WEAPON_AK47);
  w->hard_effectiveness = 0; w->burst_size = 10; w->damage = 1; w->burst_pause = 200;
  w->pitch_maximum = degrees(90); w->maximum_range = 256000;

  // All launcher limits are zero, so the launch arc comes wholly from the seeker: with the narrow
  // flag, 0.7 of 90 degrees allows 63 degrees to either side. Clearing the flag would open it to
  // the full 90.
  w = like(WEAPON_UNARMED, WEAPON_AGM_114A);
  w->round_class = ROUND_GUIDED; w->guidance = GUIDANCE_LASER;
  w->flags = WEAPON_NARROW_SEEKER_LIMITS; w->hard_effectiveness = 4;
  w->category = WEAPON_CATEGORY_ANTI_ARMOUR; w->damage = 50; w->acceleration = 71680;
  w->burn_time = 1000; w->guidance_start = 52480; w->blast_radius = 5120;
  w->pitch_minimum = degrees(0); w->pitch_maximum = degrees(0);
  w->heading_half_range = degrees(0); w->soft_effectiveness = 2; w->minimum_range = 76800;
  w->maximum_range = 4608000; w->minimum_speed = 128000; w->maximum_speed = 332800;
  w->launch_speed = 7680; w->round_object = 24; w->shot_interval = 100;
  w->lateral_acceleration = 53248; w->seeker_or_spread = seeker_degrees(90);
  w->drag = 5.2960526315789475e-08;

  // A decoyed round is lost when its draw modulo decoy_resistance is 0. With the 114A's inherited
  // 1 that is true of any draw; with 20 it is true of one value in twenty.
  w = like(WEAPON_AGM_114A, WEAPON_AGM_114B);
  w->guidance = GUIDANCE_RADAR; w->decoy_resistance = 20; w->maximum_range = 6912000;

  w = like(WEAPON_AGM_114A, WEAPON_ATGM_9M114);
  w->maximum_range = 5888000; w->launch_speed = 42240; w->round_object = 723;
  w->shot_interval = 50; w->round_mass = 32; w->launcher_mass = 10;

  // Clearing the flags drops the narrow seeker limit, so the heading range of 90 degrees widens by
  // the whole 90 degree seeker and reaches all round.
  w = like(WEAPON_ATGM_9M114, WEAPON_M47_DRAGON);
  w->flags = 0; w->pitch_minimum = degrees(-10); w->pitch_maximum = degrees(90);
  w->heading_half_range = degrees(90); w->maximum_range = 844800; w->round_object = 977;
  w->shot_interval = 1000;

  // Parent of the rockets and, further down, of the free-fall bombs. A burst is 2 rounds 100 ticks
  // apart, followed by a pause of 200 ticks. A change to drag, burst or pitch figures here also
  // reaches the bombs, which override only some of them.
  w = like(WEAPON_UNARMED, WEAPON_HYDRA_M255);
  w->round_class = ROUND_UNGUIDED; w->flags = WEAPON_FIRES_IN_BURSTS; w->hard_effectiveness = 1;
  w->burst_size = 2; w->category = WEAPON_CATEGORY_ANTI_ARMOUR; w->damage = 25;
  w->acceleration = 281600; w->burn_time = 600; w->burst_pause = 200; w->blast_radius = 12800;
  w->pitch_minimum = degrees(-10); w->pitch_maximum = degrees(0);
  w->heading_half_range = degrees(5); w->soft_effectiveness = 1; w->minimum_range = 384000;
  w->maximum_range = 4608000; w->minimum_speed = 256000; w->maximum_speed = 839680;
  w->launch_speed = 7680; w->round_object = 138; w->shot_interval = 100; w->drag = 1.725e-07;

  w = like(WEAPON_HYDRA_M255, WEAPON_HYDRA_M261);
  w->hard_effectiveness = 2; w->damage = 50; w->blast_radius = 7680; w->soft_effectiveness = 2;

  w = like(WEAPON_HYDRA_M255, WEAPON_S5);
  w->hard_effectiveness = 2; w->damage = 35; w->blast_radius = 7680; w->minimum_range = 128000;
  w->launch_speed = 42240; w->round_object = 675; w->shot_interval = 50; w->round_mass = 7;
  w->launcher_mass = 75;

  // Keeps the 12800 blast radius (50 ft) of the M255, unlike the S5 and M261, which cut it to 7680
  // (30 ft).
  w = like(WEAPON_HYDRA_M255, WEAPON_S8);
  w->hard_effectiveness = 3; w->damage = 70; w->soft_effectiveness = 2;
  w->minimum_range = 256000; w->launch_speed = 42240; w->round_object = 676;
  w->shot_interval = 50; w->round_mass = 15; w->launcher_mass = 100;

  w = like(WEAPON_S8, WEAPON_UNNAMED_30);
  w->shot_interval = 1000;

  // Launch and maximum speed are equal, so the rocket leaves at its top speed of 1000 ft a second.
  w = like(WEAPON_S8, WEAPON_PG7_ROCKET);
  w->damage = 25; w->blast_radius = 5120; w->pitch_maximum = degrees(90);
  w->heading_half_range = degrees(180); w->soft_effectiveness = 1; w->minimum_range = 25600;
  w->maximum_range = 512000; w->minimum_speed = 204800; w->maximum_speed = 256000;
  w->launch_speed = 256000; w->round_object = 871; w->shot_interval = 2000;

  // Parent of the air-to-air missiles. With zero limits and a 20 degree seeker, the narrow flag
  // leaves a launch arc of 14 degrees to either side.
  w = like(WEAPON_UNARMED, WEAPON_STINGER);
  w->round_class = ROUND_GUIDED; w->guidance = GUIDANCE_INFRA_RED;
  w->flags = WEAPON_NARROW_SEEKER_LIMITS; w->hard_effectiveness = 2;
  w->category = WEAPON_CATEGORY_AIR_TO_AIR; w->damage = 50; w->decoy_resistance = 20;
  w->acceleration = 268800; w->burn_time = 600; w->guidance_start = 108480;
  w->blast_radius = 12800; w->pitch_minimum = degrees(0); w->pitch_maximum = degrees(0);
  w->heading_half_range = degrees(0); w->soft_effectiveness = 2; w->minimum_range = 168960;
  w->maximum_range = 4224000; w->minimum_speed = 204800; w->maximum_speed = 768000;
  w->launch_speed = 7680; w->round_object = 133; w->shot_interval = 100;
  w->lateral_acceleration = 81920; w->seeker_or_spread = seeker_degrees(20);
  w->drag = 1.245833333333334e-07;

  // With the flag cleared, the whole 20 degrees of seeker is added, giving 110 degrees of heading
  // to either side.
  w = like(WEAPON_STINGER, WEAPON_UNNAMED_27);
  w->flags = 0; w->pitch_minimum = degrees(-10); w->pitch_maximum = degrees(90);
  w->heading_half_range = degrees(90); w->minimum_range = 153600; w->shot_interval = 2000;

  w = like(WEAPON_STINGER, WEAPON_R60_AAM);
  w->maximum_range = 12800000; w->round_object = 670; w->shot_interval = 50; w->round_mass = 55;
  w->launcher_mass = 50;

  w = like(WEAPON_STINGER, WEAPON_SPARROW_AAM);
  w->guidance = GUIDANCE_RADAR; w->maximum_range = 36480000; w->maximum_speed = 819200;

  w = like(WEAPON_SPARROW_AAM, WEAPON_SIDEWINDER_AAM);
  w->maximum_range = 14868480; w->maximum_speed = 512000;

  w = like(WEAPON_STINGER, WEAPON_R27_AAM);
  w->guidance = GUIDANCE_RADAR; w->maximum_range = 32440320;

  // No overrides: the figures are the Stinger's, and only the name tells the two apart.
  w = like(WEAPON_STINGER, WEAPON_R73_AAM);

  w = like(WEAPON_STINGER, WEAPON_R60_AAM_AIRCRAFT);
  w->guidance = GUIDANCE_RADAR; w->maximum_range = 8448000; w->maximum_speed = 614400;
  w->shot_interval = 1000;

  // Sets no pitch or heading limits, so the gun keeps row 0's all-round arc. Its reach runs from
  // 500 ft to 5250 ft.
  w = like(WEAPON_UNARMED, WEAPON_AAA);
  w->round_class = ROUND_UNGUIDED;
  w->flags = WEAPON_FIRES_IN_BURSTS | WEAPON_FIRES_WHILE_IN_FLIGHT; w->hard_effectiveness = 2;
  w->burst_size = 10; w->category = WEAPON_CATEGORY_ANTI_AIRCRAFT_GUN; w->damage = 4;
  w->burst_pause = 1600; w->minimum_range = 128000; w->maximum_range = 1344000;
  w->maximum_speed = 768000; w->launch_speed = 768000; w->round_object = 345;
  w->shot_interval = 10;

  w = like(WEAPON_AAA, WEAPON_ZSU23_AAA);
  w->maximum_range = 2100000;

  w = like(WEAPON_AAA, WEAPON_M163_AAA);
  w->maximum_range = 4992000;

  // Parent of the surface-to-air missiles. No narrow flag is set, so the full 30 degree seeker
  // widens the limits and the 30.5 degree pitch minimum admits targets down to 0.5 degrees. With
  // flags at 0, a computer shooter also waits for its last round to finish before firing again.
  w = like(WEAPON_UNARMED, WEAPON_SAM_RADAR);
  w->round_class = ROUND_GUIDED; w->guidance = GUIDANCE_RADAR; w->hard_effectiveness = 2;
  w->category = WEAPON_CATEGORY_SURFACE_TO_AIR; w->damage = 50; w->decoy_resistance = 10;
  w->acceleration = 256000; w->burn_time = 1000; w->guidance_start = 236800;
  w->blast_radius = 15360; w->pitch_minimum = degrees(30.5); w->minimum_range = 1280000;
  w->maximum_range = 6400000; w->minimum_speed = 128000; w->maximum_speed = 768000;
  w->launch_speed = 76800; w->round_object = 530; w->shot_interval = 12000;
  w->lateral_acceleration = 81920; w->seeker_or_spread = seeker_degrees(30);
  w->drag = 5.2960526315789475e-08;

  w = like(WEAPON_SAM_RADAR, WEAPON_SA9_SAM);
  w->guidance = GUIDANCE_INFRA_RED; w->minimum_range = 672000; w->maximum_range = 4992000;
  w->maximum_speed = 409600;

  w = like(WEAPON_SAM_RADAR, WEAPON_SA6_SAM);
  w->burn_time = 4400; w->minimum_range = 672000; w->maximum_range = 6144000;
  w->maximum_speed = 793600; w->lateral_acceleration = 61440;

  // The pitch minimum of 30 less the 30 degree seeker brings the lowest launch to exactly level.
  w = like(WEAPON_SAM_RADAR, WEAPON_SA7_SAM);
  w->guidance = GUIDANCE_INFRA_RED; w->damage = 30; w->burn_time = 400;
  w->pitch_minimum = degrees(30); w->soft_effectiveness = 1; w->minimum_range = 102400;
  w->maximum_range = 1433600; w->maximum_speed = 307200; w->round_object = 790;

  w = like(WEAPON_SAM_RADAR, WEAPON_UNNAMED_22);
  w->guidance = GUIDANCE_INFRA_RED; w->hard_effectiveness = 0; w->damage = 10;
  w->burn_time = 400; w->blast_radius = 2560; w->pitch_minimum = degrees(-10);
  w->minimum_range = 512000; w->maximum_range = 3072000; w->maximum_speed = 307200;
  w->round_object = 790; w->shot_interval = 1000;

  w = like(WEAPON_SAM_RADAR, WEAPON_SA8_SAM);
  w->minimum_range = 1344000; w->maximum_range = 10080000; w->maximum_speed = 368640;

  w = like(WEAPON_SAM_RADAR, WEAPON_SA13_SAM);
  w->minimum_range = 420000; w->maximum_range = 8400000; w->maximum_speed = 368640;

  w = like(WEAPON_SAM_RADAR, WEAPON_M48_SAM);
  w->minimum_range = 420000; w->maximum_range = 6912000;

  // Patriot and Rapier are plain copies of SAM_RADAR. Overrides added to this row would also reach
  // Rapier and Standard, which copy it next.
  w = like(WEAPON_SAM_RADAR, WEAPON_PATRIOT);

  w = like(WEAPON_PATRIOT, WEAPON_RAPIER);

  w = like(WEAPON_PATRIOT, WEAPON_STANDARD_SAM);
  w->maximum_range = 38886400;

  // For a ballistic round seeker_or_spread is the impact scatter, here 38400 or 150 ft, so it
  // takes a bare distance. Ballistic and simple rows must set it or inherit it from a row that
  // does: row 0's one degree would read as 11930464 units, a scatter of over 46000 ft.
  w = like(WEAPON_UNARMED, WEAPON_TANK_GUN);
  w->round_class = ROUND_BALLISTIC; w->hard_effectiveness = 4;
  w->category = WEAPON_CATEGORY_ARTILLERY; w->damage = 40; w->blast_radius = 25600;
  w->soft_effectiveness = 2; w->minimum_range = 25600; w->maximum_range = -41856;
  w->maximum_speed = 768000; w->launch_speed = 896000; w->shot_interval = 2000;
  w->seeker_or_spread = 38400;

  // Here seeker_or_spread is the fall speed: 1280 is 5 ft a second, and the flare's 2560 is 10.
  w = like(WEAPON_UNARMED, WEAPON_CHAFF);
  w->round_class = ROUND_SIMPLE; w->flags = WEAPON_FIRES_WHILE_IN_FLIGHT;
  w->category = WEAPON_CATEGORY_DECOY; w->minimum_range = 0; w->maximum_range = 20480;
  w->round_object = 478; w->shot_interval = 400; w->seeker_or_spread = 1280;
  w->drag = 1.4375e-06;

  w = like(WEAPON_CHAFF, WEAPON_FLARE);
  w->damage = 1; w->burn_time = 24000; w->maximum_range = 25600; w->round_object = 477;
  w->seeker_or_spread = 2560; w->drag = 2.875e-08;

  // Fires 12 rounds 200 ticks apart, then waits 240000 ticks. round_object stays 0, so the round
  // is not drawn. Flight time comes from maximum_speed: 27033600 units at 256000 a second is 105.6
  // seconds.
  w = like(WEAPON_UNARMED, WEAPON_MLRS);
  w->round_class = ROUND_BALLISTIC;
  w->flags = WEAPON_FIRES_IN_BURSTS | WEAPON_FIRES_WHILE_IN_FLIGHT; w->hard_effectiveness = 2;
  w->burst_size = 12; w->category = WEAPON_CATEGORY_ARTILLERY; w->damage = 100;
  w->burst_pause = 240000; w->blast_radius = 25600; w->soft_effectiveness = 2;
  w->minimum_range = 25600; w->maximum_range = 27033600; w->maximum_speed = 256000;
  w->shot_interval = 200; w->seeker_or_spread = 153600;

  // damage is a uint8_t, so 255 is the most a row can hold. The ranges are 50 and 174 miles.
  w = like(WEAPON_MLRS, WEAPON_SSM);
  w->hard_effectiveness = 4; w->category = WEAPON_CATEGORY_SURFACE_TO_SURFACE; w->damage = 255;
  w->minimum_range = 67584000; w->maximum_range = 235192320; w->shot_interval = 360000;
  w->seeker_or_spread = 76800;

  // Comes from a guided missile, not from the SSM row, so it steers by radar and has a seeker
  // angle rather than a scatter.
  w = like(WEAPON_AGM_114B, WEAPON_STYX_SSM);
  w->hard_effectiveness = 2; w->damage = 200; w->blast_radius = 25600;
  w->pitch_minimum = degrees(-20); w->pitch_maximum = degrees(30);
  w->heading_half_range = degrees(170); w->minimum_range = 675840; w->maximum_range = 24887296;
  w->maximum_speed = 256000; w->shot_interval = 2000; w->seeker_or_spread = seeker_degrees(170);

  w = like(WEAPON_STYX_SSM, WEAPON_HARPOON_SSM);
  w->damage = 100; w->blast_radius = 19200; w->maximum_range = 93327360;

  // Clearing the flags makes the MLRS burst size and pause, still present in the row, have no
  // effect.
  w = like(WEAPON_MLRS, WEAPON_UNNAMED_34);
  w->flags = 0; w->category = WEAPON_CATEGORY_SURFACE_TO_SURFACE; w->damage = 255;
  w->minimum_range = 67584000; w->maximum_range = 235192320; w->shot_interval = 6000;
  w->seeker_or_spread = 768000;

  w = like(WEAPON_SSM, WEAPON_UNNAMED_62);
  w->hard_effectiveness = 2; w->damage = 150; w->blast_radius = 19200; w->minimum_range = 25600;
  w->maximum_range = 27033600; w->shot_interval = 120000; w->seeker_or_spread = 51200;

  // The assignment drops the burst flag, so the inherited burst of 12 is idle and shot_interval
  // alone paces the fire. The howitzer, D30 and mortar rows rely on this too.
  w = like(WEAPON_MLRS, WEAPON_ARTILLERY);
  w->flags = WEAPON_FIRES_WHILE_IN_FLIGHT; w->blast_radius = 20480; w->maximum_range = 19200000;
  w->maximum_speed = 691200; w->launch_speed = 691200; w->shot_interval = 6000;
  w->seeker_or_spread = 76800;

  w = like(WEAPON_ARTILLERY, WEAPON_D30_SHELL);
  w->maximum_range = 12936000; w->shot_interval = 1600;

  w = like(WEAPON_ARTILLERY, WEAPON_HOWITZER_155MM);
  w->maximum_range = 15120000; w->shot_interval = 2000;

  w = like(WEAPON_HOWITZER_155MM, WEAPON_UNNAMED_61);
  w->maximum_range = 18900000;

  w = like(WEAPON_D30_SHELL, WEAPON_MORTAR);
  w->damage = 50; w->blast_radius = 7680; w->minimum_range = 76800; w->maximum_range = 4608000;

  // Stays ballistic like its MLRS parent: the impact is worked out at launch, with a scatter of
  // 38400, or 150 ft. The free-fall bombs below are simple rounds instead.
  w = like(WEAPON_MLRS, WEAPON_BOMB);
  w->hard_effectiveness = 3; w->burst_size = 10; w->category = WEAPON_CATEGORY_BOMB;
  w->burst_pause = 180000; w->blast_radius = 51200; w->soft_effectiveness = 4;
  w->minimum_range = 0; w->maximum_range = 13516800; w->maximum_speed = 128000;
  w->shot_interval = 10; w->seeker_or_spread = 38400;

  // Turns a rocket row into a falling bomb: the motor acceleration goes to 0, and seeker_or_spread
  // becomes a fall speed of 8192, or 32 ft a second. The 5 degree heading range and the burst of 2
  // are still the M255's.
  w = like(WEAPON_HYDRA_M255, WEAPON_FAB500);
  w->round_class = ROUND_SIMPLE;
  w->flags = WEAPON_FIRES_IN_BURSTS | WEAPON_FIRES_WHILE_IN_FLIGHT; w->hard_effectiveness = 2;
  w->category = WEAPON_CATEGORY_BOMB; w->damage = 255; w->acceleration = 0; w->burn_time = 20000;
  w->blast_radius = 44800; w->minimum_range = 0; w->maximum_range = 13516800;
  w->maximum_speed = 128000; w->round_object = 668; w->shot_interval = 200;
  w->seeker_or_spread = 8192; w->round_mass = 550; w->launcher_mass = 20;

  w = like(WEAPON_FAB500, WEAPON_FAB250);
  w->hard_effectiveness = 1; w->damage = 100; w->blast_radius = 32000; w->soft_effectiveness = 0;
  w->round_object = 669; w->round_mass = 275; w->launcher_mass = 10;

  // The masses equal the parent's but must be written again, since like doesn't copy them; without
  // these assignments they would be 0.
  w = like(WEAPON_FAB250, WEAPON_OFAB250);
  w->hard_effectiveness = 2; w->blast_radius = 44800; w->round_object = 674; w->round_mass = 275;
  w->launcher_mass = 10;

  w = like(WEAPON_FAB500, WEAPON_FAE500);
  w->hard_effectiveness = 0; w->blast_radius = 76800; w->soft_effectiveness = 0;
  w->round_object = 673; w->round_mass = 550; w->launcher_mass = 20;

  // The dispenser itself has no damage or blast; the mine row that follows carries them, 20 within
  // a radius of 2 ft.
  w = like(WEAPON_FAB250, WEAPON_KMGU);
  w->hard_effectiveness = 0; w->damage = 0; w->blast_radius = 0; w->round_object = 741;
  w->round_mass = 10; w->launcher_mass = 100;

  w = like(WEAPON_KMGU, WEAPON_MINE_CLOUD);
  w->damage = 20; w->blast_radius = 512;

  // Pitch minimum and maximum are both 3 degrees, so the aim has no play of its own; the narrow
  // flag adds 0.7 of the 5 degree seeker, 3.5 degrees to either side.
  w = like(WEAPON_UNARMED, WEAPON_CANNON);
  w->round_class = ROUND_UNGUIDED;
  w->flags = WEAPON_FIRES_IN_BURSTS | WEAPON_FIRES_WHILE_IN_FLIGHT | WEAPON_NARROW_SEEKER_LIMITS;
  w->hard_effectiveness = 2; w->burst_size = 5; w->category = WEAPON_CATEGORY_GUN; w->damage = 2;
  w->burst_pause = 200; w->blast_radius = 256; w->pitch_minimum = degrees(3);
  w->pitch_maximum = degrees(3); w->heading_half_range = degrees(3); w->soft_effectiveness = 2;
  w->minimum_range = 0; w->maximum_range = 640000; w->maximum_speed = 768000;
  w->launch_speed = 768000; w->round_object = 7; w->shot_interval = 10;
  w->seeker_or_spread = seeker_degrees(5);

  w = like(WEAPON_CHAIN_GUN, WEAPON_MINIGUN);
  w->pitch_minimum = degrees(-10); w->pitch_maximum = degrees(10);
  w->heading_half_range = degrees(10); w->soft_effectiveness = 0; w->maximum_range = 384000;

  // launch_speed is 0 because it is added to the shooter's own speed: the bomb simply leaves with
  // that. guidance_start stays at row 0's 0, so it may steer from the moment of release.
  w = like(WEAPON_UNARMED, WEAPON_LASER_GUIDED_BOMB);
  w->round_class = ROUND_GUIDED; w->guidance = GUIDANCE_LASER;
  w->flags = WEAPON_FIRES_WHILE_IN_FLIGHT; w->hard_effectiveness = 2;
  w->category = WEAPON_CATEGORY_BOMB; w->damage = 100; w->acceleration = 8192;
  w->burn_time = 20000; w->blast_radius = 51200; w->pitch_minimum = degrees(-100);
  w->pitch_maximum = degrees(100); w->soft_effectiveness = 2; w->minimum_range = 0;
  w->maximum_range = 135168000; w->maximum_speed = 128000; w->launch_speed = 0;
  w->round_object = 24; w->shot_interval = 50; w->lateral_acceleration = 204800;
  w->seeker_or_spread = seeker_degrees(40);

  w = like(WEAPON_AGM_114B, WEAPON_ANTI_TANK);
  w->pitch_minimum = degrees(-30); w->pitch_maximum = degrees(30);
  w->heading_half_range = degrees(30); w->maximum_range = 2560000; w->shot_interval = 6000;
}

void name_weapon_rows() {
  // Stops one short because the last row gets a null name, not the placeholder. Rows 20, 22, 27,
  // 30, 34 and 61 are not named below and keep the placeholder. Code that prints a name must cope
  // with null for row 62, and a name can't serve as a key, since types 9 and 54 are both "R60
  // AAM".
  for (int32_t type = 0; type < WEAPON_TYPE_COUNT - 1; ++type) weapon_names[type] = "!!Erf!!";
  weapon_names[WEAPON_UNNAMED_62] = nullptr;
  weapon_names[WEAPON_UNARMED] = "Unarmed";
  weapon_names[WEAPON_CHAIN_GUN] = "Chain Gun";
  weapon_names[WEAPON_AGM_114A] = "AGM-114A";
  weapon_names[WEAPON_AGM_114B] = "AGM-114B";
  weapon_names[WEAPON_HYDRA_M255] = "HydraM255";
  weapon_names[WEAPON_HYDRA_M261] = "HydraM261";
  weapon_names[WEAPON_STINGER] = "Stinger";
  weapon_names[WEAPON_FLARE] = "Flare";
  weapon_names[WEAPON_CHAFF] = "Chaff";
  weapon_names[WEAPON_R60_AAM] = "R60 AAM";
  weapon_names[WEAPON_UPK23_250] = "UPK23/250";
  weapon_names[WEAPON_KMGU] = "KMGU";
  weapon_names[WEAPON_FAB500] = "FAB500";
  weapon_names[WEAPON_FAB250] = "FAB250";
  weapon_names[WEAPON_OFAB250] = "OFAB250";
  weapon_names[WEAPON_FAE500] = "FAE500";
  weapon_names[WEAPON_S8] = "S8";
  weapon_names[WEAPON_S5] = "S5";
  weapon_names[WEAPON_ATGM_9M114] = "9M114";
  weapon_names[WEAPON_TURRET_GUN] = "TurretGun";
  weapon_names[WEAPON_PG7_ROCKET] = "PG7 rocket";
  weapon_names[WEAPON_DSHK_MACHINE_GUN] = "DSHK Machine gun";
  weapon_names[WEAPON_AK47] = "AK47";
  weapon_names[WEAPON_MORTAR] = "Mortar";
  weapon_names[WEAPON_M47_DRAGON] = "M47 Dragon";
  weapon_names[WEAPON_TANK_GUN] = "Tank Gun";
  weapon_names[WEAPON_MLRS] = "MLRS";
  weapon_names[WEAPON_AAA] = "AAA";
  weapon_names[WEAPON_SAM_RADAR] = "SAM-Radar";
  weapon_names[WEAPON_SSM] = "SSM";
  weapon_names[WEAPON_ARTILLERY] = "Artillery";
  weapon_names[WEAPON_BOMB] = "Bomb";
  weapon_names[WEAPON_LASER_GUIDED_BOMB] = "L.G.Bomb";
  weapon_names[WEAPON_CANNON] = "Cannon";
  weapon_names[WEAPON_ANTI_TANK] = "AntiTank";
  weapon_names[WEAPON_ZSU23_AAA] = "ZSU23-AAA";
  weapon_names[WEAPON_M163_AAA] = "M163-AAA";
  weapon_names[WEAPON_SA9_SAM] = "SA9-SAM";
  weapon_names[WEAPON_SA6_SAM] = "SA6-SAM";
  weapon_names[WEAPON_M48_SAM] = "M48-SAM";
  weapon_names[WEAPON_PATRIOT] = "Patriot";
  weapon_names[WEAPON_RAPIER] = "Rapier";
  weapon_names[WEAPON_SA8_SAM] = "SA8-SAM";
  weapon_names[WEAPON_SA13_SAM] = "SA13-SAM";
  weapon_names[WEAPON_D30_SHELL] = "D30 Shell";
  weapon_names[WEAPON_SIDEWINDER_AAM] = "Sidewinder AAM";
  weapon_names[WEAPON_SPARROW_AAM] = "Sparrow AAM";
  weapon_names[WEAPON_R27_AAM] = "R27 AAM";
  weapon_names[WEAPON_R73_AAM] = "R73 AAM";
  weapon_names[WEAPON_R60_AAM_AIRCRAFT] = "R60 AAM";
  weapon_names[WEAPON_HOWITZER_155MM] = "155mm Howitzer";
  weapon_names[WEAPON_MINIGUN] = "MiniGun";
  weapon_names[WEAPON_STYX_SSM] = "Styx SSM";
  weapon_names[WEAPON_STANDARD_SAM] = "Standard SAM";
  weapon_names[WEAPON_HARPOON_SSM] = "Harpoon SSM";
  weapon_names[WEAPON_SA7_SAM] = "SA7-SAM";
}

}  // namespace

// Neither index is checked, so both must lie within the table.
WeaponData* like(int32_t source, int32_t destination) {
  WeaponData& to = weapons_data[destination];
  const WeaponData& from = weapons_data[source];
  // Saved before the structure assignment, which overwrites the whole destination row. In a build
  // the destination was just cleared, so these are 0 and a row has mass only where its block sets
  // it.
  const int32_t round_mass = to.round_mass;
  const int32_t launcher_mass = to.launcher_mass;
  const uint8_t own_flags = to.flags & ~WEAPON_LIKE_FLAGS;
  to = from;
  to.round_mass = round_mass;
  to.launcher_mass = launcher_mass;
  // Joins the low three bits of the source with the destination's other bits: source 0x03 and
  // destination 0x09 give 0x0B.
  to.flags = static_cast<uint8_t>((from.flags & WEAPON_LIKE_FLAGS) | own_flags);
  return &to;
}

void initialise_weapon_data() {
  // Cleared first, so that nothing a flight changed survives a rebuild (like
  // keeps the destination's masses).
  std::fill(std::begin(weapons_data), std::end(weapons_data), WeaponData{});
  // Rows hold zeros from the clear until this returns. References from get_weapon_data still point
  // at the same rows after a rebuild, but any change made through weapons_data is gone.
  build_weapon_rows();
  name_weapon_rows();
  patch_3d_object_headers();
}

const WeaponData& get_weapon_data(int32_t type) {
  if (!is_weapon_type_valid(type)) {
    VREL_FATAL("Unknown weapon type %d", type);
    // Gives a valid reference if the fatal report returns, so a bad type never indexes outside the
    // array.
    return weapons_data[WEAPON_UNARMED];
  }
  return weapons_data[type];
}

// The search starts at 0, so zero stations give 0 and the tank gun's negative range can't lower
// the result. A chain gun with an M255 pod gives 4608000, the reach of the pod.
int32_t get_stations_max_weapon_range(const int32_t* types, int32_t count) {
  int32_t range = 0;
  for (int32_t i = 0; i < count; ++i) range = std::max(range, get_weapon_data(types[i]).maximum_range);
  return range;
}

// Gives the distance at which at least one station can fire, not all of them: an AGM-114A (76800)
// with a Stinger (168960) gives 76800, and adding a chain gun brings it to 0.
int32_t get_stations_min_weapon_range(const int32_t* types, int32_t count) {
  int32_t range = NO_MINIMUM_RANGE;
  for (int32_t i = 0; i < count; ++i) range = std::min(range, get_weapon_data(types[i]).minimum_range);
  return range;
}

}  // namespace vrel
