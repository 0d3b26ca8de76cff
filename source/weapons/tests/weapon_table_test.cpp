// The weapon type table, walked row by row against its figures as written
// down once below, and the rules the table is built by.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <set>
#include <string>

#include "library/debug/debug_log.h"
#include "source/weapons/weapon_table.h"

namespace vrel {
namespace {

// Type, name, parent (-1 none), class, guidance, category, flags, burst,
// shot interval, burst pause, round object, round mass, launcher mass.
struct IdentityRow {
  // A row's position in the array equals its type number. EveryRowHoldsItsFigures indexes by type
  // and stops at the first row where the two differ, so rows can't be reordered or skipped.
  int32_t type;
  // Null means the table itself holds no name, as for type 62. The test then expects a null
  // pointer, not an empty string.
  const char* name;
  // Rows fill these members by position, and since they are all int32_t, a swapped pair compiles
  // without complaint. Row 9 ends in 6, 2, 3, 3, 4, 1, 50, 0, 670, 55, 50, which reads as parent
  // 6, round class 2, guidance 3, category 3, flags 4, burst 1, shot interval 50, burst pause 0,
  // round object 670, round mass 55 and launcher mass 50.
  int32_t parent, round_class, guidance, category, flags, burst, shot_interval, burst_pause,
      round_object, round_mass, launcher_mass;
};
// Each row is written out in full, including the figures it shares with its parent, so a bad copy
// from a parent shows up under the child's own type. Changing a parent's figure in the weapon
// table may therefore mean changing several rows here. A new type needs a row in this array and
// one in motion_rows, because both sizes are checked against WEAPON_TYPE_COUNT.
const IdentityRow identity_rows[] = {
    {0, "Unarmed", -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0},
    {1, "Chain Gun", 0, 1, 0, 8, 3, 20, 10, 600, 7, 0, 0},
    {2, "AGM-114A", 0, 2, 1, 4, 4, 1, 100, 0, 24, 0, 0},
    {3, "AGM-114B", 2, 2, 2, 4, 4, 1, 100, 0, 24, 0, 0},
    {4, "HydraM255", 0, 1, 0, 4, 1, 2, 100, 200, 138, 0, 0},
    {5, "HydraM261", 4, 1, 0, 4, 1, 2, 100, 200, 138, 0, 0},
    {6, "Stinger", 0, 2, 3, 3, 4, 1, 100, 0, 133, 0, 0},
    {7, "Flare", 8, 4, 0, 9, 2, 1, 400, 0, 477, 0, 0},
    {8, "Chaff", 0, 4, 0, 9, 2, 1, 400, 0, 478, 0, 0},
    {9, "R60 AAM", 6, 2, 3, 3, 4, 1, 50, 0, 670, 55, 50},
    {10, "UPK23/250", 1, 1, 0, 8, 3, 20, 10, 600, 7, 0, 200},
    {11, "KMGU", 13, 4, 0, 6, 3, 2, 200, 200, 741, 10, 100},
    {12, "FAB500", 4, 4, 0, 6, 3, 2, 200, 200, 668, 550, 20},
    {13, "FAB250", 12, 4, 0, 6, 3, 2, 200, 200, 669, 275, 10},
    {14, "OFAB250", 13, 4, 0, 6, 3, 2, 200, 200, 674, 275, 10},
    {15, "FAE500", 12, 4, 0, 6, 3, 2, 200, 200, 673, 550, 20},
    {16, "S8", 4, 1, 0, 4, 1, 2, 50, 200, 676, 15, 100},
    {17, "S5", 4, 1, 0, 4, 1, 2, 50, 200, 675, 7, 75},
    {18, "9M114", 2, 2, 1, 4, 4, 1, 50, 0, 723, 32, 10},
    {19, "TurretGun", 0, 1, 0, 8, 3, 20, 10, 600, 7, 0, 0},
    {20, "!!Erf!!", 11, 4, 0, 6, 3, 2, 200, 200, 741, 0, 0},
    {21, "PG7 rocket", 16, 1, 0, 4, 1, 2, 2000, 200, 871, 0, 0},
    {22, "!!Erf!!", 32, 2, 3, 1, 0, 1, 1000, 0, 790, 0, 0},
    {23, "DSHK Machine gun", 10, 1, 0, 8, 3, 20, 10, 400, 7, 0, 0},
    {24, "AK47", 23, 1, 0, 8, 3, 10, 10, 200, 7, 0, 0},
    {25, "Mortar", 49, 3, 0, 7, 2, 12, 1600, 240000, 0, 0, 0},
    {26, "M47 Dragon", 18, 2, 1, 4, 0, 1, 1000, 0, 977, 0, 0},
    {27, "!!Erf!!", 6, 2, 3, 3, 0, 1, 2000, 0, 133, 0, 0},
    {28, "Tank Gun", 0, 3, 0, 7, 0, 1, 2000, 0, 0, 0, 0},
    {29, "MLRS", 0, 3, 0, 7, 3, 12, 200, 240000, 0, 0, 0},
    {30, "!!Erf!!", 16, 1, 0, 4, 1, 2, 1000, 200, 676, 0, 0},
    {31, "AAA", 0, 1, 0, 2, 3, 10, 10, 1600, 345, 0, 0},
    {32, "SAM-Radar", 0, 2, 2, 1, 0, 1, 12000, 0, 530, 0, 0},
    {33, "SSM", 29, 3, 0, 5, 3, 12, 360000, 240000, 0, 0, 0},
    {34, "!!Erf!!", 29, 3, 0, 5, 0, 12, 6000, 240000, 0, 0, 0},
    {35, "Artillery", 29, 3, 0, 7, 2, 12, 6000, 240000, 0, 0, 0},
    {36, "Bomb", 29, 3, 0, 6, 3, 10, 10, 180000, 0, 0, 0},
    {37, "L.G.Bomb", 0, 2, 1, 6, 2, 1, 50, 0, 24, 0, 0},
    {38, "Cannon", 0, 1, 0, 8, 7, 5, 10, 200, 7, 0, 0},
    {39, "AntiTank", 3, 2, 2, 4, 4, 1, 6000, 0, 24, 0, 0},
    {40, "ZSU23-AAA", 31, 1, 0, 2, 3, 10, 10, 1600, 345, 0, 0},
    {41, "M163-AAA", 31, 1, 0, 2, 3, 10, 10, 1600, 345, 0, 0},
    {42, "SA9-SAM", 32, 2, 3, 1, 0, 1, 12000, 0, 530, 0, 0},
    {43, "SA6-SAM", 32, 2, 2, 1, 0, 1, 12000, 0, 530, 0, 0},
    {44, "M48-SAM", 32, 2, 2, 1, 0, 1, 12000, 0, 530, 0, 0},
    {45, "Patriot", 32, 2, 2, 1, 0, 1, 12000, 0, 530, 0, 0},
    {46, "Rapier", 45, 2, 2, 1, 0, 1, 12000, 0, 530, 0, 0},
    {47, "SA8-SAM", 32, 2, 2, 1, 0, 1, 12000, 0, 530, 0, 0},
    {48, "SA13-SAM", 32, 2, 2, 1, 0, 1, 12000, 0, 530, 0, 0},
    {49, "D30 Shell", 35, 3, 0, 7, 2, 12, 1600, 240000, 0, 0, 0},
    {50, "Sidewinder AAM", 51, 2, 2, 3, 4, 1, 100, 0, 133, 0, 0},
    {51, "Sparrow AAM", 6, 2, 2, 3, 4, 1, 100, 0, 133, 0, 0},
    {52, "R27 AAM", 6, 2, 2, 3, 4, 1, 100, 0, 133, 0, 0},
    {53, "R73 AAM", 6, 2, 3, 3, 4, 1, 100, 0, 133, 0, 0},
    {54, "R60 AAM", 6, 2, 2, 3, 4, 1, 1000, 0, 133, 0, 0},
    {55, "155mm Howitzer", 35, 3, 0, 7, 2, 12, 2000, 240000, 0, 0, 0},
    {56, "MiniGun", 1, 1, 0, 8, 3, 20, 10, 600, 7, 0, 0},
    {57, "Styx SSM", 3, 2, 2, 4, 4, 1, 2000, 0, 24, 0, 0},
    {58, "Standard SAM", 45, 2, 2, 1, 0, 1, 12000, 0, 530, 0, 0},
    {59, "Harpoon SSM", 57, 2, 2, 4, 4, 1, 2000, 0, 24, 0, 0},
    {60, "SA7-SAM", 32, 2, 3, 1, 0, 1, 12000, 0, 790, 0, 0},
    {61, "!!Erf!!", 55, 3, 0, 7, 2, 12, 2000, 240000, 0, 0, 0},
    {62, nullptr, 33, 3, 0, 5, 3, 12, 120000, 240000, 0, 0, 0},
};

// Type, damage, hard, soft, decoy resistance, blast radius, minimum and
// maximum range, minimum and maximum speed, launch speed, acceleration,
// burn, guidance start, lateral acceleration, seeker or spread ("N deg" an
// angle), drag, pitch minimum, pitch maximum, heading half-range (degrees).
struct MotionRow {
  // These are compared for exact equality in the table's own units. They are signed because a
  // range can be negative: row 28 has a maximum of -41856.
  int32_t type, damage, hard, soft, decoy_resistance, blast_radius, minimum_range, maximum_range,
      minimum_speed, maximum_speed, launch_speed, acceleration, burn_time, guidance_start,
      lateral_acceleration;
  // Kept as text because one stored field carries two kinds of value. "90 deg" in row 2 is an
  // angle and is checked with a tolerance, while "2560" in row 7 is a plain number and must match
  // exactly.
  const char* seeker_or_spread;
  // Drag is compared exactly, so its digits must give the very same double as the table's. The
  // three angles are in degrees and may be negative or fractional, such as -90 in row 0 and 30.5
  // in row 32.
  double drag, pitch_minimum, pitch_maximum, heading_half_range;
};
// Follows the same rule as identity_rows: the first figure repeats the row's position, and the
// test asserts it before it reads the others.
const MotionRow motion_rows[] = {
    {0, 0, 0, 0, 1, 0, 1, 1, 0, 1, 1, 0, 0, 0, 0, "1 deg", 0, -90, 90, 180},
    {1, 4, 2, 1, 1, 0, 0, 1024000, 0, 768000, 768000, 0, 0, 0, 0, "1 deg", 0, -60, 20, 60},
    {2, 50, 4, 2, 1, 5120, 76800, 4608000, 128000, 332800, 7680, 71680, 1000, 52480, 53248,
     "90 deg", 5.2960526315789475e-08, 0, 0, 0},
    {3, 50, 4, 2, 20, 5120, 76800, 6912000, 128000, 332800, 7680, 71680, 1000, 52480, 53248,
     "90 deg", 5.2960526315789475e-08, 0, 0, 0},
    {4, 25, 1, 1, 1, 12800, 384000, 4608000, 256000, 839680, 7680, 281600, 600, 0, 0, "1 deg",
     1.725e-07, -10, 0, 5},
    {5, 50, 2, 2, 1, 7680, 384000, 4608000, 256000, 839680, 7680, 281600, 600, 0, 0, "1 deg",
     1.725e-07, -10, 0, 5},
    {6, 50, 2, 2, 20, 12800, 168960, 4224000, 204800, 768000, 7680, 268800, 600, 108480, 81920,
     "20 deg", 1.245833333333334e-07, 0, 0, 0},
    {7, 1, 0, 0, 1, 0, 0, 25600, 0, 1, 1, 0, 24000, 0, 0, "2560", 2.875e-08, -90, 90, 180},
    {8, 0, 0, 0, 1, 0, 0, 20480, 0, 1, 1, 0, 0, 0, 0, "1280", 1.4375e-06, -90, 90, 180},
    {9, 50, 2, 2, 20, 12800, 168960, 12800000, 204800, 768000, 7680, 268800, 600, 108480, 81920,
     "20 deg", 1.245833333333334e-07, 0, 0, 0},
    {10, 6, 3, 1, 1, 0, 0, 1152000, 0, 768000, 768000, 0, 0, 0, 0, "1 deg", 0, -60, 20, 60},
    {11, 0, 0, 0, 1, 0, 0, 13516800, 256000, 128000, 7680, 0, 20000, 0, 0, "8192", 1.725e-07,
     -10, 0, 5},
    {12, 255, 2, 1, 1, 44800, 0, 13516800, 256000, 128000, 7680, 0, 20000, 0, 0, "8192",
     1.725e-07, -10, 0, 5},
    {13, 100, 1, 0, 1, 32000, 0, 13516800, 256000, 128000, 7680, 0, 20000, 0, 0, "8192",
     1.725e-07, -10, 0, 5},
    {14, 100, 2, 0, 1, 44800, 0, 13516800, 256000, 128000, 7680, 0, 20000, 0, 0, "8192",
     1.725e-07, -10, 0, 5},
    {15, 255, 0, 0, 1, 76800, 0, 13516800, 256000, 128000, 7680, 0, 20000, 0, 0, "8192",
     1.725e-07, -10, 0, 5},
    {16, 70, 3, 2, 1, 12800, 256000, 4608000, 256000, 839680, 42240, 281600, 600, 0, 0, "1 deg",
     1.725e-07, -10, 0, 5},
    {17, 35, 2, 1, 1, 7680, 128000, 4608000, 256000, 839680, 42240, 281600, 600, 0, 0, "1 deg",
     1.725e-07, -10, 0, 5},
    {18, 50, 4, 2, 1, 5120, 76800, 5888000, 128000, 332800, 42240, 71680, 1000, 52480, 53248,
     "90 deg", 5.2960526315789475e-08, 0, 0, 0},
    {19, 2, 1, 0, 1, 0, 0, 1024000, 0, 768000, 768000, 0, 0, 0, 0, "1 deg", 0, -60, 20, 60},
    {20, 20, 0, 0, 1, 512, 0, 13516800, 256000, 128000, 7680, 0, 20000, 0, 0, "8192", 1.725e-07,
     -10, 0, 5},
    {21, 25, 3, 1, 1, 5120, 25600, 512000, 204800, 256000, 256000, 281600, 600, 0, 0, "1 deg",
     1.725e-07, -10, 90, 180},
    {22, 10, 0, 0, 10, 2560, 512000, 3072000, 128000, 307200, 76800, 256000, 400, 236800, 81920,
     "30 deg", 5.2960526315789475e-08, -10, 90, 180},
    {23, 2, 1, 0, 1, 0, 2560, 1280000, 0, 768000, 768000, 0, 0, 0, 0, "1 deg", 0, -10, 60, 180},
    {24, 1, 0, 0, 1, 0, 2560, 256000, 0, 768000, 768000, 0, 0, 0, 0, "1 deg", 0, -10, 90, 180},
    {25, 50, 2, 2, 1, 7680, 76800, 4608000, 0, 691200, 691200, 0, 0, 0, 0, "76800", 0, -90, 90,
     180},
    {26, 50, 4, 2, 1, 5120, 76800, 844800, 128000, 332800, 42240, 71680, 1000, 52480, 53248,
     "90 deg", 5.2960526315789475e-08, -10, 90, 90},
    {27, 50, 2, 2, 20, 12800, 153600, 4224000, 204800, 768000, 7680, 268800, 600, 108480, 81920,
     "20 deg", 1.245833333333334e-07, -10, 90, 90},
    {28, 40, 4, 2, 1, 25600, 25600, -41856, 0, 768000, 896000, 0, 0, 0, 0, "38400", 0, -90, 90,
     180},
    {29, 100, 2, 2, 1, 25600, 25600, 27033600, 0, 256000, 1, 0, 0, 0, 0, "153600", 0, -90, 90,
     180},
    {30, 70, 3, 2, 1, 12800, 256000, 4608000, 256000, 839680, 42240, 281600, 600, 0, 0, "1 deg",
     1.725e-07, -10, 0, 5},
    {31, 4, 2, 0, 1, 0, 128000, 1344000, 0, 768000, 768000, 0, 0, 0, 0, "1 deg", 0, -90, 90, 180},
    {32, 50, 2, 0, 10, 15360, 1280000, 6400000, 128000, 768000, 76800, 256000, 1000, 236800,
     81920, "30 deg", 5.2960526315789475e-08, 30.5, 90, 180},
    {33, 255, 4, 2, 1, 25600, 67584000, 235192320, 0, 256000, 1, 0, 0, 0, 0, "76800", 0, -90,
     90, 180},
    {34, 255, 2, 2, 1, 25600, 67584000, 235192320, 0, 256000, 1, 0, 0, 0, 0, "768000", 0, -90,
     90, 180},
    {35, 100, 2, 2, 1, 20480, 25600, 19200000, 0, 691200, 691200, 0, 0, 0, 0, "76800", 0, -90,
     90, 180},
    {36, 100, 3, 4, 1, 51200, 0, 13516800, 0, 128000, 1, 0, 0, 0, 0, "38400", 0, -90, 90, 180},
    {37, 100, 2, 2, 1, 51200, 0, 135168000, 0, 128000, 0, 8192, 20000, 0, 204800, "40 deg", 0,
     -100, 100, 180},
    {38, 2, 2, 2, 1, 256, 0, 640000, 0, 768000, 768000, 0, 0, 0, 0, "5 deg", 0, 3, 3, 3},
    {39, 50, 4, 2, 20, 5120, 76800, 2560000, 128000, 332800, 7680, 71680, 1000, 52480, 53248,
     "90 deg", 5.2960526315789475e-08, -30, 30, 30},
    {40, 4, 2, 0, 1, 0, 128000, 2100000, 0, 768000, 768000, 0, 0, 0, 0, "1 deg", 0, -90, 90, 180},
    {41, 4, 2, 0, 1, 0, 128000, 4992000, 0, 768000, 768000, 0, 0, 0, 0, "1 deg", 0, -90, 90, 180},
    {42, 50, 2, 0, 10, 15360, 672000, 4992000, 128000, 409600, 76800, 256000, 1000, 236800,
     81920, "30 deg", 5.2960526315789475e-08, 30.5, 90, 180},
    {43, 50, 2, 0, 10, 15360, 672000, 6144000, 128000, 793600, 76800, 256000, 4400, 236800,
     61440, "30 deg", 5.2960526315789475e-08, 30.5, 90, 180},
    {44, 50, 2, 0, 10, 15360, 420000, 6912000, 128000, 768000, 76800, 256000, 1000, 236800,
     81920, "30 deg", 5.2960526315789475e-08, 30.5, 90, 180},
    {45, 50, 2, 0, 10, 15360, 1280000, 6400000, 128000, 768000, 76800, 256000, 1000, 236800,
     81920, "30 deg", 5.2960526315789475e-08, 30.5, 90, 180},
    {46, 50, 2, 0, 10, 15360, 1280000, 6400000, 128000, 768000, 76800, 256000, 1000, 236800,
     81920, "30 deg", 5.2960526315789475e-08, 30.5, 90, 180},
    {47, 50, 2, 0, 10, 15360, 1344000, 10080000, 128000, 368640, 76800, 256000, 1000, 236800,
     81920, "30 deg", 5.2960526315789475e-08, 30.5, 90, 180},
    {48, 50, 2, 0, 10, 15360, 420000, 8400000, 128000, 368640, 76800, 256000, 1000, 236800,
     81920, "30 deg", 5.2960526315789475e-08, 30.5, 90, 180},
    {49, 100, 2, 2, 1, 20480, 25600, 12936000, 0, 691200, 691200, 0, 0, 0, 0, "76800", 0, -90,
     90, 180},
    {50, 50, 2, 2, 20, 12800, 168960, 14868480, 204800, 512000, 7680, 268800, 600, 108480,
     81920, "20 deg", 1.245833333333334e-07, 0, 0, 0},
    {51, 50, 2, 2, 20, 12800, 168960, 36480000, 204800, 819200, 7680, 268800, 600, 108480,
     81920, "20 deg", 1.245833333333334e-07, 0, 0, 0},
    {52, 50, 2, 2, 20, 12800, 168960, 32440320, 204800, 768000, 7680, 268800, 600, 108480,
     81920, "20 deg", 1.245833333333334e-07, 0, 0, 0},
    {53, 50, 2, 2, 20, 12800, 168960, 4224000, 204800, 768000, 7680, 268800, 600, 108480, 81920,
     "20 deg", 1.245833333333334e-07, 0, 0, 0},
    {54, 50, 2, 2, 20, 12800, 168960, 8448000, 204800, 614400, 7680, 268800, 600, 108480, 81920,
     "20 deg", 1.245833333333334e-07, 0, 0, 0},
    {55, 100, 2, 2, 1, 20480, 25600, 15120000, 0, 691200, 691200, 0, 0, 0, 0, "76800", 0, -90,
     90, 180},
    {56, 4, 2, 0, 1, 0, 0, 384000, 0, 768000, 768000, 0, 0, 0, 0, "1 deg", 0, -10, 10, 10},
    {57, 200, 2, 2, 20, 25600, 675840, 24887296, 128000, 256000, 7680, 71680, 1000, 52480,
     53248, "170 deg", 5.2960526315789475e-08, -20, 30, 170},
    {58, 50, 2, 0, 10, 15360, 1280000, 38886400, 128000, 768000, 76800, 256000, 1000, 236800,
     81920, "30 deg", 5.2960526315789475e-08, 30.5, 90, 180},
    {59, 100, 2, 2, 20, 19200, 675840, 93327360, 128000, 256000, 7680, 71680, 1000, 52480,
     53248, "170 deg", 5.2960526315789475e-08, -20, 30, 170},
    {60, 30, 2, 1, 10, 15360, 102400, 1433600, 128000, 307200, 76800, 256000, 400, 236800,
     81920, "30 deg", 5.2960526315789475e-08, 30, 90, 180},
    {61, 100, 2, 2, 1, 20480, 25600, 18900000, 0, 691200, 691200, 0, 0, 0, 0, "76800", 0, -90,
     90, 180},
    {62, 150, 2, 2, 1, 19200, 25600, 27033600, 0, 256000, 1, 0, 0, 0, 0, "51200", 0, -90, 90,
     180},
};

// An angle is stored within one unit of degrees x 2^32/360, modulo 2^32.
::testing::AssertionResult is_angle(uint32_t stored, double degrees) {
  // A double holds 2^32 and every uint32_t exactly, so the only rounding here comes from the
  // degrees themselves.
  const double turn = 4294967296.0;
  // Adding a whole turn before fmod brings negative angles into range: -90 becomes 270 degrees, or
  // 3221225472. One turn is enough down to -360 degrees; below that fmod would return a negative
  // remainder.
  const double exact = std::fmod(degrees * turn / 360.0 + turn, turn);
  double off = std::fabs(static_cast<double>(stored) - exact);
  // The distance is taken the short way round the circle. Without this, a stored 0 against an
  // exact value just under 2^32 would look almost a full turn off, though the two are neighbours.
  off = std::fmin(off, turn - off);
  // Less than one whole unit of error passes, which allows the stored value to be either cut or
  // rounded.
  if (off < 1.0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << stored << " is not " << degrees << " degrees";
}

// The tests share the global weapons_data, and some of them write to it. A rebuild before each
// test undoes those writes, so the tests can run in any order.
class WeaponTable : public ::testing::Test {
 protected:
  void SetUp() override { initialise_weapon_data(); }
};

// Compares the built table with both arrays, type by type. Size and row order use ASSERT, since a
// misplaced row would make the later comparisons meaningless; the figures use EXPECT, so one run
// reports every wrong figure in a row.
TEST_F(WeaponTable, EveryRowHoldsItsFigures) {
  // Both sizes are checked before the loop because it indexes the arrays up to WEAPON_TYPE_COUNT,
  // and a shorter array would be read past its end.
  ASSERT_EQ(std::size(identity_rows), static_cast<std::size_t>(WEAPON_TYPE_COUNT));
  ASSERT_EQ(std::size(motion_rows), static_cast<std::size_t>(WEAPON_TYPE_COUNT));
  for (int32_t type = 0; type < WEAPON_TYPE_COUNT; ++type) {
    // Adds the type number to any failure inside the loop; the field comparisons alone would not
    // tell which row failed.
    SCOPED_TRACE("type " + std::to_string(type));
    const IdentityRow& id = identity_rows[type];
    const MotionRow& mo = motion_rows[type];
    ASSERT_EQ(id.type, type);
    ASSERT_EQ(mo.type, type);
    const WeaponData& w = weapons_data[type];
    if (id.name == nullptr) {
      EXPECT_EQ(weapon_names[type], nullptr);
    } else {
      ASSERT_NE(weapon_names[type], nullptr);
      // Compares the characters. EXPECT_EQ on two char pointers would compare addresses, which may
      // differ for equal text.
      EXPECT_STREQ(weapon_names[type], id.name);
    }
    EXPECT_EQ(w.round_class, id.round_class);
    EXPECT_EQ(w.guidance, id.guidance);
    EXPECT_EQ(w.category, id.category);
    EXPECT_EQ(w.flags, id.flags);
    EXPECT_EQ(w.burst_size, id.burst);
    EXPECT_EQ(w.shot_interval, id.shot_interval);
    EXPECT_EQ(w.burst_pause, id.burst_pause);
    EXPECT_EQ(w.round_object, id.round_object);
    EXPECT_EQ(w.round_mass, id.round_mass);
    EXPECT_EQ(w.launcher_mass, id.launcher_mass);

    EXPECT_EQ(w.damage, mo.damage);
    EXPECT_EQ(w.hard_effectiveness, mo.hard);
    EXPECT_EQ(w.soft_effectiveness, mo.soft);
    EXPECT_EQ(w.decoy_resistance, mo.decoy_resistance);
    EXPECT_EQ(w.blast_radius, mo.blast_radius);
    EXPECT_EQ(w.minimum_range, mo.minimum_range);
    EXPECT_EQ(w.maximum_range, mo.maximum_range);
    EXPECT_EQ(w.minimum_speed, mo.minimum_speed);
    EXPECT_EQ(w.maximum_speed, mo.maximum_speed);
    EXPECT_EQ(w.launch_speed, mo.launch_speed);
    EXPECT_EQ(w.acceleration, mo.acceleration);
    EXPECT_EQ(w.burn_time, mo.burn_time);
    EXPECT_EQ(w.guidance_start, mo.guidance_start);
    EXPECT_EQ(w.lateral_acceleration, mo.lateral_acceleration);
    const std::string seeker = mo.seeker_or_spread;
    if (seeker.ends_with(" deg")) {
      // atof stops at the space, so "90 deg" yields 90. The cast hands the field's bits to
      // is_angle as an unsigned fraction of a turn.
      EXPECT_TRUE(is_angle(static_cast<uint32_t>(w.seeker_or_spread), std::atof(seeker.c_str())));
    } else {
      EXPECT_EQ(w.seeker_or_spread, std::atoi(seeker.c_str()));
    }
    // There is no tolerance here, unlike the angles: the table and the row must hold the identical
    // value.
    EXPECT_EQ(w.drag, mo.drag);
    EXPECT_TRUE(is_angle(w.pitch_minimum, mo.pitch_minimum));
    EXPECT_TRUE(is_angle(w.pitch_maximum, mo.pitch_maximum));
    EXPECT_TRUE(is_angle(w.heading_half_range, mo.heading_half_range));
  }
}

// Angles as the shooters compare them: the one half degree in the table is
// cut, and a half turn is the sign bit.
TEST_F(WeaponTable, AnglesKeepTheirStoredUnits) {
  // 30.5 degrees is 30.5 x 2^32 / 360 = 363879173.69, and the fraction is dropped. Rounding to
  // nearest would give 363879174, which is_angle would also accept, so only this test fixes the
  // direction.
  EXPECT_EQ(weapons_data[WEAPON_SAM_RADAR].pitch_minimum, 363879173u);
  EXPECT_EQ(weapons_data[WEAPON_UNARMED].heading_half_range, 0x80000000u);
  // -90 degrees wraps to 270, three quarters of 2^32, which is 0xC0000000.
  EXPECT_EQ(weapons_data[WEAPON_UNARMED].pitch_minimum, 0xC0000000u);
  // 90 degrees is a quarter of 2^32. Any angle below a half turn keeps the sign bit clear, so this
  // field stays positive when read as a signed number.
  EXPECT_EQ(weapons_data[WEAPON_AGM_114A].seeker_or_spread, 0x40000000);
}

// What the rounds' code divides by or switches on, for every row.
TEST_F(WeaponTable, EveryRowIsFitToFly) {
  // Gathers the types in the decoy category, so that the check after the loop catches both a
  // missing decoy and an unexpected one.
  std::set<int32_t> decoys;
  for (int32_t type = 0; type < WEAPON_TYPE_COUNT; ++type) {
    SCOPED_TRACE("type " + std::to_string(type));
    const WeaponData& w = weapons_data[type];
    EXPECT_GE(w.decoy_resistance, 1);  // a modulus
    EXPECT_GE(w.maximum_speed, 1);     // flight times divide by it
    EXPECT_GE(w.burst_size, 1);
    // Type 0 stands for no weapon and would fail the rules below. Its minimum and maximum range
    // are both 1, which breaks the strict comparison, and it has no round object although it is
    // not ballistic. The three checks above still apply to it, because the divisors must hold for
    // every row.
    if (type == WEAPON_UNARMED) continue;
    EXPECT_GE(w.round_class, ROUND_UNGUIDED);
    EXPECT_LE(w.round_class, ROUND_SIMPLE);
    EXPECT_GE(w.category, WEAPON_CATEGORY_SURFACE_TO_AIR);
    EXPECT_LE(w.category, WEAPON_CATEGORY_DECOY);
    // Comparing two truth values checks the rule both ways: a guided round must have a guidance
    // kind, and a round of another class must have none.
    EXPECT_EQ(w.guidance != GUIDANCE_NONE, w.round_class == ROUND_GUIDED);
    // Also checked both ways. The ballistic rows, such as 25 and 28, carry round object 0, and
    // every other armed row must name an object.
    EXPECT_EQ(w.round_object == 0, w.round_class == ROUND_BALLISTIC);
    // A freshly built row may hold only the flags that like copies from a parent. The bits outside
    // that mask belong to the row itself and must start clear.
    EXPECT_EQ(w.flags & ~WEAPON_LIKE_FLAGS, 0);
    // The rule runs one way only: a row flagged for bursts needs more than one shot in a burst, as
    // with the 20 of row 1, but a row without the flag is not checked.
    if (w.flags & WEAPON_FIRES_IN_BURSTS) {
      EXPECT_GT(w.burst_size, 1);
    }
    if (w.category == WEAPON_CATEGORY_DECOY) decoys.insert(type);
    // The tank gun's negative reach is the one range that does not close.
    if (type != WEAPON_TANK_GUN) {
      EXPECT_LT(w.minimum_range, w.maximum_range);
    }
  }
  // Comparing whole sets means that a third type entering the decoy category fails here just as a
  // lost one does.
  EXPECT_EQ(decoys, (std::set<int32_t>{WEAPON_FLARE, WEAPON_CHAFF}));
  EXPECT_LT(weapons_data[WEAPON_TANK_GUN].maximum_range, 0);
}

// A rebuild gives the same bytes, whatever a flight did to the rows, and
// the masses a row carries are its own: rows 20 and 30 carry none although
// their parents do.
TEST_F(WeaponTable, ARebuildRestoresEveryRow) {
  // A real array and not a pointer, so sizeof first covers the whole table in both the copy and
  // the comparison.
  WeaponData first[WEAPON_TYPE_COUNT];
  std::memcpy(first, weapons_data, sizeof first);
  for (WeaponData& w : weapons_data) {
    // The masses and the high flag bits are what like leaves alone in the row it writes to. A
    // rebuild that only copied parents over the old rows would let 999 and 0xF8 through, so these
    // values prove that each row starts afresh. No row has a mass of 999.
    w.round_mass = 999;
    w.launcher_mass = 999;
    w.flags = 0xF8;
    // This field, by contrast, is one that like does overwrite, so the damage covers both kinds of
    // field.
    w.maximum_range = 1;
  }
  initialise_weapon_data();
  // Compares raw bytes, so a field added to WeaponData later is covered without any change here.
  EXPECT_EQ(std::memcmp(first, weapons_data, sizeof first), 0);
  // Row 20 has row 11 as its parent, whose round mass is 10, yet its own is 0. Checking that the
  // parent's mass is above zero keeps the next line from passing merely because both are empty.
  EXPECT_GT(weapons_data[WEAPON_KMGU].round_mass, 0);
  EXPECT_EQ(weapons_data[WEAPON_MINE_CLOUD].round_mass, 0);
  // The same pair of checks for the launcher mass: row 16 has 100, and row 30, built from it, has
  // 0.
  EXPECT_GT(weapons_data[WEAPON_S8].launcher_mass, 0);
  EXPECT_EQ(weapons_data[WEAPON_UNNAMED_30].launcher_mass, 0);
}

// Calls like directly on one row and compares the result with an expected row put together by
// hand: the source's figures, the destination's masses and the flags of both.
TEST_F(WeaponTable, LikeCopiesARowButItsMassesAndItsOwnFlags) {
  WeaponData& to = weapons_data[WEAPON_UNNAMED_62];
  // 11 and 22 occur as masses in no row of the table, so finding them after the call shows that
  // they were kept and not copied.
  to.round_mass = 11;
  to.launcher_mass = 22;
  to.flags = 0xA8;  // bits 3 to 7 only
  // The source comes first and the destination second, and the returned pointer is the destination
  // row inside weapons_data.
  EXPECT_EQ(like(WEAPON_R60_AAM, WEAPON_UNNAMED_62), &to);
  WeaponData expected = weapons_data[WEAPON_R60_AAM];
  expected.round_mass = 11;
  expected.launcher_mass = 22;
  // The flags are merged, not replaced: 0xA8 with the source's 4 gives 0xAC. The two values share
  // no bit, so losing either side would change the result.
  expected.flags = static_cast<uint8_t>(0xA8 | weapons_data[WEAPON_R60_AAM].flags);
  EXPECT_EQ(std::memcmp(&to, &expected, sizeof expected), 0);
}

// Covers the check that answers true or false and the lookup that ends the program. A caller with
// a doubtful type has to ask is_weapon_type_valid before it calls get_weapon_data.
TEST_F(WeaponTable, ATypeOutsideTheTableIsRefused) {
  // 0 and 62 are the two ends of the table. The next line tries the nearest values outside, -1 and
  // 63, as well as distant ones.
  for (int32_t type : {0, 19, 62}) EXPECT_TRUE(is_weapon_type_valid(type)) << type;
  for (int32_t type : {-1, 63, 255, INT_MIN}) EXPECT_FALSE(is_weapon_type_valid(type)) << type;
  // Comparing addresses shows that the lookup returns the table row itself, so a caller sees later
  // changes to that row.
  EXPECT_EQ(&get_weapon_data(WEAPON_STINGER), &weapons_data[WEAPON_STINGER]);
  install_debug_log();
  // EXPECT_EXIT runs the call in a child process, so the exit ends only the child and the tests
  // carry on. Both the exit code 10 and the message on the error stream must match.
  EXPECT_EXIT(get_weapon_data(63), ::testing::ExitedWithCode(10), "Unknown weapon type 63");
}

// Eight pylons and the turret gun, as the player's load lists them.
TEST_F(WeaponTable, TheReachOfALoad) {
  // The count of 9 passed in the loop below must match the length of types, and maximum is listed
  // before minimum.
  struct Case {
    const char* what;
    int32_t types[9];
    int32_t maximum, minimum;
  };
  // The answer is the largest maximum and the smallest minimum over all stations. In the second
  // case type 9 sets the maximum of 12800000, and the turret gun, type 19, brings the minimum to
  // 0. With type 18 in its place the minimum is 76800. An empty pylon counts as type 0, whose
  // minimum range of 1 then becomes the minimum of the whole load.
  const Case cases[] = {
      {"nothing at all", {0, 0, 0, 0, 0, 0, 0, 0, 0}, 1, 1},
      {"full pylons, turret gun", {3, 3, 5, 5, 9, 9, 16, 16, 19}, 12800000, 0},
      {"full pylons, no gun", {3, 3, 5, 5, 9, 9, 16, 16, 18}, 12800000, 76800},
      {"one empty pylon", {3, 3, 5, 5, 9, 0, 16, 16, 18}, 12800000, 1},
      {"rockets alone", {4, 4, 4, 4, 4, 4, 4, 4, 4}, 4608000, 384000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(get_stations_max_weapon_range(c.types, 9), c.maximum) << c.what;
    EXPECT_EQ(get_stations_min_weapon_range(c.types, 9), c.minimum) << c.what;
  }
  // With no stations there is nothing to compare, and the functions return fixed values: 0 for the
  // maximum and 2559744 for the minimum. A null pointer is accepted here together with a count of
  // 0.
  EXPECT_EQ(get_stations_max_weapon_range(nullptr, 0), 0);
  EXPECT_EQ(get_stations_min_weapon_range(nullptr, 0), 2559744);
}

}  // namespace
}  // namespace vrel
