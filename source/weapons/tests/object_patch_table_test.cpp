// The object patch table, walked row by row against its rows as written
// down once below, its questions, and the patch of a small object library.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "library/3dvisual/tests/object_image_test_support.h"
#include "library/debug/debug_log.h"
#include "source/weapons/object_patch_table.h"
#include "source/weapons/weapon_table.h"

namespace vrel {
namespace {

// Pins the patch table to literal copies of its rows, then tests the code that reads it. Two lists
// act as the expected data: named_rows is matched by position and covers the whole table, while
// full_rows is a sparse selection that carries its own row index. The lookup tests then ask by
// object number, which differs from the row index, and include numbers that have no row. The
// header tests come last: they build a small object library, run the patch over it and compare the
// headers with the rows or the defaults. A change to the table therefore needs the same change in
// these lists.
struct NamedRow {
  // An object number, not a row index: row 2 holds object 9 and row 39 holds object 54.
  int32_t object;
  // Long names may repeat, as with "F16 Fighting Falcon" for objects 231 and 606, so only the
  // number identifies a row.
  const char* long_name;
  // Short names are shared even more freely, with "Building" standing on many rows, so they cannot
  // serve as a key either.
  const char* short_name;
};
// Every row, in table order.
const NamedRow named_rows[] = {
    {0, "!! Null Object !!", "!!NULL!!"}, {7, "Tracer round", "Tracer"},
    {9, "AIM 9L Sidewinder", "AIM 9L"}, {24, "Hellfire Missile", "Hellfire"},
    {530, "SA8 SAM Missile", "SA8 SAM"}, {138, "Hydra Missile", "Hydra"},
    {133, "Stinger Missile", "Stinger"}, {345, "AAA Tracer round", "AAA Tracer"},
    {478, "Chaff round", "Chaff"}, {477, "Flare round", "Flare"}, {13, "Trees (A)", "Trees"},
    {144, "Trees (B)", "Trees"}, {19, "Trees (C)", "Trees"}, {141, "Trees (D)", "Trees"},
    {25, "Vegetation", "Plants"}, {28, "Scrubb", "Scrubb"}, {102, "Scrubb", "Scrubb"},
    {11, "Crater", "Crater"}, {257, "Crater (mobile size 2)", "Crater"},
    {62, "Crater (mobile cannon)", "Crater"}, {41, "Crater (static size 1)", "Crater"},
    {195, "Crater (mobile size 2)", "Crater"}, {197, "Crater (mobile size 3)", "Crater"},
    {384, "Splash", "Splash"}, {385, "Heave", "Heave"}, {84, "SA8 Romb (SAM)", "SA8(SAM)"},
    {87, "SA13 Strela (SAM)", "SA13(SAM)"}, {99, "ZSU23 Shilka (AAA)", "ZSU23(AAA)"},
    {100, "ZSU23 Shilka (AAA)", "ZSU23(AAA)"}, {31, "Military Water Tower", "WaterTower"},
    {4, "Cooling Tower", "CoolTower"}, {1, "Bulk Fuel Store", "FuelStore"},
    {38, "Barracks", "Barracks"}, {52, "Railway Station", "RailStn"},
    {60, "Village Street", "Street"}, {57, "Spherical POL Tank", "POL Tank"},
    {43, "Warsaw Pact Aircraft Shelter", "Hanger"}, {46, "Early Warning Radar", "EWR"},
    {49, "Nato Aircraft Shelter", "Hanger"}, {54, "BMP2 (APC)", "BMP2(APC)"},
    {68, "Challenger (MBT)", "Challnger"}, {71, "MAZ543 (SCUD)", "MAZ(SCUD)"},
    {74, "MLRS AFV", "MLRS"}, {77, "Giraffe Mobile Radar", "Giraffe"},
    {80, "Patriot Launcher", "Patriot"}, {90, "T62 (MBT)", "T62(MBT)"},
    {93, "T80 (MBT)", "T80(MBT)"}, {96, "Warrior (APC)", "Warrior"},
    {105, "Communications Centre", "CommsCntr"}, {108, "Cylindrical Storage Tanks", "StoreTank"},
    {111, "Early Warning Radar", "EWR"}, {114, "Oil Storage Tanks", "StoreTank"},
    {115, "Hotel", "Hotel"}, {116, "Petrol Station", "GasStn"},
    {119, "Industrial Stacks", "Stacks"}, {123, "TV Mast", "TV Mast"}, {125, "Road (EW)", "Road"},
    {127, "Road (NS)", "Road"}, {201, "BRDM2 (APC)", "BRDM2(APC)"},
    {256, "BRDM2 with SAGGER (APC)", "BDRM2(SAG)"}, {203, "SA9 Gaskin (SAM)", "SA9(SAM)"},
    {204, "D30 Howitzer", "D30"}, {792, "Mortar", "Mortar"}, {205, "D30 Howitzer (Dugin)", "D30"},
    {206, "Coastal Gun Emplacement", "CoastalGun"}, {207, "Silkworm Launcher", "Silkworm"},
    {208, "M113 (APC)", "M113(APC)"}, {211, "M163 Vulcan", "M163(AAA)"},
    {214, "Breastwork", "Earthworks"}, {216, "Truck (Civilian)", "Truck"},
    {219, "Truck (Military)", "Truck"}, {906, "Blast Wall (NS)", "Blastwall"},
    {908, "Blast Wall (EW)", "Blastwall"}, {307, "UH60 Blackhawk", "UH60"},
    {507, "AH1W SuperCobra", "SuperCobra"}, {222, "KR 17 Vrel", "KR17 Vrel"},
    {577, "F14a Tomcat", "F14"}, {225, "F15 Eagle", "F15"}, {231, "F16 Fighting Falcon", "F16"},
    {606, "F16 Fighting Falcon", "F16"}, {453, "F18 Hornet", "F18"},
    {228, "MIG 27 Flogger", "MIG27"}, {234, "MIG 29 Fulcrum", "MIG29"},
    {237, "SU 25 Frogfoot", "SU25"}, {64, "TX52C Zarnok", "TX52C"},
    {103, "TX52D Zarnok Dremmet", "TX52D"}, {3, "A10 Thunderbolt", "A10"},
    {34, "C130 Hercules", "C130"}, {504, "Unmanned Aircraft", "Drone"},
    {240, "T62 (MBT) Dug-in", "T62(MBT)"}, {244, "M1A1 Abrams (MBT)", "M1A1(MBT)"},
    {252, "Portakabin", "Hut"}, {476, "Hanger (Modern)", "Hanger"}, {267, "Hanger", "Hanger"},
    {264, "Hanger (NS)", "Hanger"}, {392, "Kuwait Aircraft Shelter", "Hanger"},
    {270, "Control Tower (US)", "CntrlTwr"}, {305, "Control Tower (RAF)", "CntrlTwr"},
    {328, "Airfield Radar Tower", "RadarTwr"}, {373, "Control Tower (Civilian)", "CntrlTwr"},
    {332, "Airport Terminal Building", "Airport"}, {273, "Barracks", "Barracks"},
    {276, "Bunker (Large)", "Bunker"}, {299, "M109 Self Propelled Howitzer", "M109(SPH)"},
    {331, "Oil Pumping Station", "OilPumpStn"}, {121, "Office block", "Offices"},
    {192, "Warehouse", "Warehouse"}, {150, "Large Mosque", "Mosque"}, {134, "Village", "Village"},
    {151, "Houses", "Houses"}, {153, "Arabic Town Building", "Building"},
    {154, "Arabic Town Building (2)", "Building"}, {155, "Arabic Town Building (3)", "Building"},
    {156, "Building", "Building"}, {157, "(Generic 2) Building", "Building"},
    {158, "(Generic 3) Building", "Building"}, {159, "(Generic 4) Building", "Building"},
    {160, "(Generic 5) Building", "Building"}, {161, "(Generic 6) Building", "Building"},
    {162, "(Generic 7) Building", "Building"}, {163, "(Generic 8) Building", "Building"},
    {164, "(Generic 9) Building", "Building"}, {165, "(Generic 10) Building", "Building"},
    {166, "(Generic 11) Building", "Building"}, {167, "(Generic 12) Building", "Building"},
    {168, "(Generic 13) Building", "Building"}, {185, "(Generic 14) Building", "Building"},
    {186, "(Generic 15) Building", "Building"}, {187, "(Generic 16) Building", "Building"},
    {188, "(Generic 17) Building", "Building"}, {16, "Tower Block", "Building"},
    {350, "City Block", "Building"}, {351, "City Block (2)", "Building"},
    {352, "City Block (3)", "Building"}, {353, "City Block (4)", "Building"},
    {354, "City Block (5)", "Building"}, {355, "City Block (7)", "Building"},
    {356, "City Block (9)", "Building"}, {357, "City Block (10)", "Building"},
    {358, "City Block (11)", "Building"}, {359, "City Block (12)", "Building"},
    {360, "City Block (13)", "Building"}, {361, "City Block (14)", "Building"},
    {362, "City Block (15)", "Building"}, {363, "City Block (16)", "Building"},
    {364, "City Block (17)", "Building"}, {365, "City Block (18)", "Building"},
    {366, "City Block (19)", "Building"}, {367, "City Block (20)", "Building"},
    {368, "City Block (21)", "Building"}, {369, "City Block (21)", "Building"},
    {370, "City Tower (1)", "Building"}, {374, "City Block (NS)", "Building"},
    {375, "City Block (EW)", "Building"}, {376, "City Block (TN)", "Building"},
    {377, "City Block (TW)", "Building"}, {378, "City Block (TE)", "Building"},
    {379, "City Block (TS)", "Building"}, {380, "City Block (CSW)", "Building"},
    {381, "City Block (CNE)", "Building"}, {382, "City Block (CNW)", "Building"},
    {383, "City Block (CSE)", "Building"}, {408, "Tower Block", "Building"},
    {412, "Tower Block (XForm)", "Building"}, {387, "Floodlight Tower", "Floodlight"},
    {390, "Oil Well Head", "WellHead"}, {395, "Munitions Store", "Store"},
    {398, "Fuel Bowser", "FuelBowser"}, {401, "Mine Sweeper", "MineSwpr"},
    {565, "Lifeboat", "Lifeboat"}, {574, "Oil Tanker", "OilTanker"},
    {571, "Cargo Ship", "CargoShip"}, {484, "Submarine (Type 209)", "Sub T209"},
    {489, "Meko 200 Class Frigate", "Frigate"}, {416, "Military Supply Barge", "Barge"},
    {419, "Civilian Supply Barge", "Barge"}, {316, "OSA Missile Boat", "OSA MB"},
    {320, "Frigate (OHP Class)", "Frigate"}, {514, "Patrol Boat", "P-Boat"},
    {253, "Romeo class Submarine", "RomeoSub"}, {347, "Mine Layer", "MineLayer"},
    {130, "LHA Tarawa", "LHA Tarawa"}, {1014, "Pontoon Raft", "Pontoon"},
    {1016, "Landing Craft", "Craft"}, {422, "Car", "Car"}, {426, "Truck (Civilian)", "Truck"},
    {445, "Smokestack (Tall)", "SmokeStk"}, {446, "Power Station Turbine Hall", "PowerStn"},
    {18, "Bunker", "Bunker"}, {450, "GDF SPAAG", "GDF (AAA)"}, {456, "Leopard (MBT)", "Leopard"},
    {460, "Leopard Biber Bridgelayer", "LeopLayer"}, {464, "Leopard AEV/ARV", "LeopAEV"},
    {469, "Tracked Rapier (SAM)", "Rapier"}, {447, "Tent", "Tent"}, {334, "Tent", "Tent"},
    {243, "Fuel Bladder", "FuelBldr"}, {472, "Fuel Bladders", "Fuel"},
    {473, "Supply Pallets", "Pallets"}, {312, "Supply Pallets", "Pallets"},
    {480, "Railway Bridge", "Bridge"}, {481, "Railway Bridge", "Bridge"},
    {341, "Bridge Road Piled", "Bridge"}, {440, "Bridge", "Bridge"}, {443, "Bridge", "Bridge"},
    {215, "Road Bridge", "Bridge"}, {441, "Road Embankment", "Bridge"},
    {442, "Road Incline", "Bridge"}, {482, "Railway Incline", "Bridge"},
    {483, "Railway Incline", "Bridge"}, {505, "Disused Runway", "Runway"}, {516, "Tug", "Tug"},
    {519, "Fort", "Fort"}, {526, "Long Track Mobile EWR", "LongTrack"},
    {523, "Diesel Locomotive", "Train"}, {532, "MT LBU Command APC", "MTLBU(APC)"},
    {496, "MT LBUS Jamming Vehicle", "MTLBUS"}, {556, "Rail Tanker", "Train"},
    {559, "Rail Tank Transporter", "Train"}, {562, "Rail Wagon", "Train"},
    {104, "TX52D Zarnok Dremmet", "RotorBlades"}, {568, "Derrick (50ft Jib)", "Derrick"},
    {494, "Meko 200 Class Frigate", "Frigate Super"},
    {499, "Meko 200 Class Frigate", "Frigate Bow"}, {313, "UH60 Blackhawk", "!!Thing!!"},
    {310, "UH60 Blackhawk", "!!Thing!!"}, {304, "UH60 Blackhawk", "!!Thing!!"},
    {415, "LHA Tarawa", "!!Thing!!"}, {194, "LHA Tarawa", "!!Thing!!"},
    {405, "Mine Sweeper", "!!Thing!!"}, {429, "Mk 45 5\" Gun", "!!Thing!!"},
    {430, "Helicopter Deck Spot", "!!Thing!!"}, {431, "Helicopter Deck Spot", "!!Thing!!"},
    {432, "Landing Craft", "!!Thing!!"}, {433, "Vulcan Phalanx", "!!Thing!!"},
    {434, "Tarawa Deck Crane", "!!Thing!!"}, {439, "Lifeboat", "!!Thing!!"},
    {515, "Oerlikon Twin Gun Mount", "!!Thing!!"}, {503, "OTO Melara 76mm", "!!Thing!!"},
    {279, "Runway Markings 36", "RunMarks"}, {283, "Runway Markings 18", "RunMarks"},
    {287, "Runway Markings 09", "RunMarks"}, {291, "Runway Markings 27", "RunMarks"},
    {295, "Runway Stripes (NS)", "RunStrp"}, {297, "Runway Stripes (EW)", "RunStrp"},
    {670, "R60 Missile", "R60"}, {668, "FAB500 Bomb", "FAB500"}, {669, "FAB250 Bomb", "FAB250"},
    {674, "OFAB250 Bomb", "OFAB250"}, {673, "ZAB500 Bomb", "ZAB500"},
    {676, "S8 80MM Rocket", "S8"}, {675, "S5 57MM Rocket", "S5"},
    {723, "Spiral ATGM", "Spiral ATGM"}, {741, "PFM 1 AP Mine", "Mine"},
    {871, "PG7 Rocket Grenade", "PG7"}, {790, "SA7 Portable SAM", "SA7"},
    {607, "KR 17 Vrel", "KR17"}, {686, "MI 17 Hip H", "MI17 Hip H"},
    {817, "Government Building", "HQ"}, {893, "Hangar", "Hangar"}, {896, "Barracks", "Barracks"},
    {899, "Small Control Tower", "Control Tower"}, {901, "Large Control Tower", "Control Tower"},
    {904, "Large Hangar", "Hangar"}, {924, "HMMWV Vehicle", "HMMWV"},
    {769, "Building", "Building"}, {772, "Building", "Building"}, {775, "Building", "Building"},
    {778, "Building", "Building"}, {781, "Industrial Building", "Shed"}, {782, "Stack", "Stack"},
    {797, "Building", "Building"}, {798, "Building", "Building"}, {799, "Building", "Building"},
    {800, "Building", "Building"}, {801, "Building", "Building"}, {802, "Building", "Building"},
    {803, "Building", "Building"}, {804, "Building", "Building"}, {805, "Building", "Building"},
    {806, "Building", "Building"}, {807, "Building", "Building"}, {808, "Building", "Building"},
    {809, "Building", "Building"}, {810, "Building", "Building"}, {811, "Building", "Building"},
    {812, "Building", "Building"}, {813, "Building", "Building"}, {814, "Building", "Building"},
    {815, "Building", "Building"}, {816, "Building", "Building"}, {819, "Building", "Building"},
    {820, "Building", "Building"}, {821, "Building", "Building"}, {822, "Building", "Building"},
    {823, "Building", "Building"}, {824, "Building", "Building"}, {825, "Building", "Building"},
    {826, "Building", "Building"}, {827, "Building", "Building"}, {828, "Building", "Building"},
    {829, "Industrial Building", "Building"}, {874, "Industrial Building", "Building"},
    {879, "Industrial Building", "Building"}, {880, "Industrial Building", "Building"},
    {881, "Industrial Building", "Building"}, {882, "Industrial Building", "Building"},
    {883, "Industrial Building", "Building"}, {884, "Industrial Building", "Building"},
    {885, "Industrial Building", "Building"}, {886, "Industrial Building", "Building"},
    {887, "Industrial Building", "Building"}, {888, "Industrial Building", "Building"},
    {889, "Industrial Building", "Building"}, {832, "Coal Washery", "Washery"},
    {890, "Coal", "Coal"}, {833, "Coal Conveyor", "Conveyr"}, {834, "Coal Conveyor", "Conveyr"},
    {838, "Coal Conveyor", "Conveyr"}, {841, "Grain Silo", "Silo"},
    {844, "Grain Conveyor", "Conveyr"}, {847, "Grain Conveyor", "Conveyr"},
    {849, "Grain Conveyor", "Conveyr"}, {678, "Afghan Mosque", "Mosque"},
    {679, "Afghan Mosque", "Mosque"}, {680, "Afghan house", "house"},
    {681, "Afghan house", "house"}, {682, "Afghan house", "house"},
    {696, "Afghan house", "house"}, {708, "Afghan house", "house"},
    {710, "Afghan house", "house"}, {712, "Afghan house", "house"},
    {714, "Afghan house", "house"}, {716, "Afghan house", "house"},
    {718, "Afghan house", "house"}, {720, "Afghan house", "house"},
    {683, "Caravanserai", "Caravan"}, {722, "Yurt tent", "Tent"},
    {999, "Government Building", "Govt. HQ"}, {1010, "Government Building", "Govt. Bldg."},
    {640, "Infantry", "Infantry"}, {916, "Infantry", "Infantry"}, {917, "Infantry", "Infantry"},
    {918, "Infantry", "Infantry"}, {743, "Infantry", "Infantry"}, {919, "Infantry", "Infantry"},
    {920, "Infantry", "Infantry"}, {921, "Infantry", "Infantry"}, {984, "Infantry", "Infantry"},
    {987, "Infantry", "Infantry"}, {988, "Infantry", "Infantry"}, {989, "Infantry", "Infantry"},
    {852, "DSHK Heavy Machine Gun", "DSHK HMG"}, {966, "M2 Heavy Machine Gun", "M2 HMG"},
    {1013, "Casualty", "Casualty"}, {912, "UAZ Jeep", "Jeep"},
    {932, "Antonov AN 12BP CUB A", "AN12"}, {990, "KR 17 Vrel", "KR17 Vrel"},
    {994, "Red Flag", "Red Flag"}, {995, "Blue Flag", "Blue Flag"},
};

// Rows with all their columns: row, object, long name, strength, armour,
// hard, effect kind, value, range, threat type.
struct FullRow {
  // The index is written out because the list skips rows, going from 3 to 10 and then to 19.
  // Inserting a table row shifts the index of all the rows after it, and those entries here must
  // be renumbered.
  int32_t row, object;
  const char* long_name;
  // The hard column is 0 or 1 here, while the table keeps it as a flag bit, so the test reduces
  // the bit to a yes or no before comparing. The largest range listed, 36495360, fits an int32_t
  // easily.
  int32_t strength, armour, hard, effect_kind, value, range, threat_type;
};
// Short names are left out because named_rows already covers them. Number and long name are
// repeated so that a shifted row shows up as the wrong object, and not just as a set of odd
// attribute values.
const FullRow full_rows[] = {
    {0, 0, "!! Null Object !!", 255, 255, 0, 0, 10000, 0, 0},
    {1, 7, "Tracer round", 255, 255, 0, 0, 10000, 0, 0},
    {2, 9, "AIM 9L Sidewinder", 255, 255, 0, 5, 50000, 0, 0},
    {3, 24, "Hellfire Missile", 255, 255, 1, 6, 10000, 0, 0},
    {10, 13, "Trees (A)", 30, 0, 0, 0, 10000, 0, 0},
    {19, 62, "Crater (mobile cannon)", 255, 255, 0, 0, 10000, 0, 0},
    {25, 84, "SA8 Romb (SAM)", 30, 1, 1, 3, 50000, 3072000, 2},
    {26, 87, "SA13 Strela (SAM)", 30, 1, 1, 3, 50000, 8400000, 2},
    {27, 99, "ZSU23 Shilka (AAA)", 30, 1, 1, 3, 50000, 2184000, 2},
    {28, 100, "ZSU23 Shilka (AAA)", 30, 1, 1, 3, 50000, 2184000, 2},
    {29, 31, "Military Water Tower", 100, 2, 1, 4, 10000, 0, 13},
    {30, 4, "Cooling Tower", 150, 2, 0, 4, 10000, 0, 15},
    {31, 1, "Bulk Fuel Store", 150, 3, 0, 4, 10000, 0, 13},
    {32, 38, "Barracks", 50, 1, 0, 4, 10000, 0, 14},
    {33, 52, "Railway Station", 150, 1, 0, 4, 10000, 0, 16},
    {37, 46, "Early Warning Radar", 50, 2, 0, 3, 30000, 13516800, 7},
    {39, 54, "BMP2 (APC)", 50, 2, 1, 3, 50000, 1892351, 2},
    {43, 77, "Giraffe Mobile Radar", 30, 1, 1, 3, 30000, 2703360, 7},
    {44, 80, "Patriot Launcher", 50, 2, 1, 3, 50000, 18923520, 2},
    {50, 111, "Early Warning Radar", 50, 1, 0, 4, 30000, 13516800, 7},
    {56, 125, "Road (EW)", 255, 255, 0, 0, 10000, 0, 0},
    {60, 203, "SA9 Gaskin (SAM)", 30, 1, 1, 3, 50000, 5120000, 2},
    {62, 792, "Mortar", 4, 0, 1, 3, 30000, 0, 6},
    {67, 211, "M163 Vulcan", 50, 2, 1, 3, 50000, 5376000, 2},
    {69, 216, "Truck (Civilian)", 30, 1, 1, 3, 10000, 0, 11},
    {75, 222, "KR 17 Vrel", 50, 2, 1, 2, 30000, 4595712, 1},
    {76, 577, "F14a Tomcat", 50, 1, 1, 2, 30000, 14868480, 1},
    {77, 225, "F15 Eagle", 50, 1, 1, 2, 30000, 14868480, 1},
    {78, 231, "F16 Fighting Falcon", 50, 1, 1, 2, 30000, 36495360, 1},
    {79, 606, "F16 Fighting Falcon", 50, 1, 1, 2, 30000, 36495360, 1},
    {81, 228, "MIG 27 Flogger", 50, 1, 1, 2, 30000, 8110080, 1},
    {82, 234, "MIG 29 Fulcrum", 50, 1, 1, 2, 30000, 32440320, 1},
    {83, 237, "SU 25 Frogfoot", 75, 3, 1, 2, 30000, 4055040, 1},
    {84, 64, "TX52C Zarnok", 75, 3, 1, 2, 30000, 4055040, 1},
    {85, 103, "TX52D Zarnok Dremmet", 75, 3, 1, 2, 30000, 4055040, 1},
    {86, 3, "A10 Thunderbolt", 75, 3, 1, 2, 30000, 2703360, 1},
    {91, 252, "Portakabin", 20, 0, 1, 4, 10000, 0, 15},
    {98, 328, "Airfield Radar Tower", 100, 2, 0, 3, 30000, 6758400, 7},
    {102, 276, "Bunker (Large)", 150, 2, 0, 4, 10000, 0, 9},
    {106, 192, "Warehouse", 100, 2, 0, 4, 10000, 0, 16},
    {173, 489, "Meko 200 Class Frigate", 100, 1, 1, 3, 30000, 6758400, 2},
    {189, 450, "GDF SPAAG", 30, 1, 1, 3, 50000, 2184000, 2},
    {193, 469, "Tracked Rapier (SAM)", 50, 1, 1, 3, 50000, 6400000, 2},
    {213, 526, "Long Track Mobile EWR", 30, 1, 1, 3, 30000, 2703360, 7},
    {256, 607, "KR 17 Vrel", 75, 3, 1, 2, 30000, 4595712, 1},
    {257, 686, "MI 17 Hip H", 50, 2, 1, 2, 30000, 4595712, 1},
    {357, 990, "KR 17 Vrel", 75, 3, 1, 2, 30000, 4595712, 1},
    {358, 994, "Red Flag", 255, 255, 1, 4, 10000, 0, 0},
    {359, 995, "Blue Flag", 255, 255, 1, 4, 10000, 0, 0},
};

// The objects the formations are made of, by the names the game shows.
struct ObjectName {
  // Looked up by number, so the order of this list and the place of the object in the table do not
  // matter.
  int32_t object;
  // The long name, compared by its text. Objects 216 and 426 both expect "Truck (Civilian)", so a
  // matching name alone does not prove that the right row was found.
  const char* name;
};
// Each number here must have a row of its own. Without one the lookup would answer with the name
// for unnamed objects and the formation test would fail.
const ObjectName formation_objects[] = {
    {54, "BMP2 (APC)"}, {77, "Giraffe Mobile Radar"}, {80, "Patriot Launcher"},
    {84, "SA8 Romb (SAM)"}, {90, "T62 (MBT)"}, {93, "T80 (MBT)"}, {99, "ZSU23 Shilka (AAA)"},
    {201, "BRDM2 (APC)"}, {203, "SA9 Gaskin (SAM)"}, {204, "D30 Howitzer"},
    {205, "D30 Howitzer (Dugin)"}, {208, "M113 (APC)"}, {211, "M163 Vulcan"}, {214, "Breastwork"},
    {216, "Truck (Civilian)"}, {219, "Truck (Military)"}, {240, "T62 (MBT) Dug-in"},
    {244, "M1A1 Abrams (MBT)"}, {256, "BRDM2 with SAGGER (APC)"},
    {299, "M109 Self Propelled Howitzer"}, {398, "Fuel Bowser"}, {422, "Car"},
    {426, "Truck (Civilian)"}, {447, "Tent"}, {450, "GDF SPAAG"}, {456, "Leopard (MBT)"},
    {460, "Leopard Biber Bridgelayer"}, {464, "Leopard AEV/ARV"}, {469, "Tracked Rapier (SAM)"},
    {472, "Fuel Bladders"}, {473, "Supply Pallets"}, {496, "MT LBUS Jamming Vehicle"},
    {523, "Diesel Locomotive"}, {526, "Long Track Mobile EWR"}, {532, "MT LBU Command APC"},
    {556, "Rail Tanker"}, {559, "Rail Tank Transporter"}, {562, "Rail Wagon"}, {640, "Infantry"},
    {743, "Infantry"}, {792, "Mortar"}, {852, "DSHK Heavy Machine Gun"}, {912, "UAZ Jeep"},
    {916, "Infantry"}, {917, "Infantry"}, {918, "Infantry"}, {919, "Infantry"}, {920, "Infantry"},
    {921, "Infantry"}, {966, "M2 Heavy Machine Gun"}, {984, "Infantry"}, {987, "Infantry"},
    {988, "Infantry"}, {989, "Infantry"}, {1013, "Casualty"},
};

// Compares by position, so a swapped, missing or added row is caught even when the lookups by
// number would still give the right answers.
TEST(ObjectPatchTable, EveryRowHoldsItsNames) {
  // An assertion that ends the test, since the loop below runs to OBJECT_PATCH_ROWS and would read
  // past the end of named_rows if that list were shorter.
  ASSERT_EQ(std::size(named_rows), static_cast<std::size_t>(OBJECT_PATCH_ROWS));
  for (int32_t i = 0; i < OBJECT_PATCH_ROWS; ++i) {
    // Adds the row index to the failure messages of this pass. Without it a mismatch would show
    // two names but not where in the table they stand.
    SCOPED_TRACE("row " + std::to_string(i));
    EXPECT_EQ(patch_info[i].object_number, named_rows[i].object);
    // Compares characters, not addresses: the two lists hold separate string literals, and a plain
    // pointer comparison would say nothing about the text.
    EXPECT_STREQ(patch_info[i].long_name, named_rows[i].long_name);
    EXPECT_STREQ(patch_info[i].short_name, named_rows[i].short_name);
  }
}

// Goes through the sparse list and jumps to the stated index. Row 39, for example, must be object
// 54 with strength 50, armour 2, the hard flag, effect kind 3, value 50000, range 1892351 and
// threat type 2.
TEST(ObjectPatchTable, RowsHoldTheirAttributes) {
  for (const FullRow& r : full_rows) {
    SCOPED_TRACE("row " + std::to_string(r.row));
    // The index is used unchecked, so an entry in full_rows must stay below OBJECT_PATCH_ROWS. The
    // highest one, 359, is the last row.
    const ObjectPatch& p = patch_info[r.row];
    EXPECT_EQ(p.object_number, r.object);
    EXPECT_STREQ(p.long_name, r.long_name);
    EXPECT_EQ(p.strength, r.strength);
    EXPECT_EQ(p.armour, r.armour);
    // Both sides are turned into booleans, so the test does not depend on which bit
    // PATCH_HARD_TARGET is.
    EXPECT_EQ((p.flags & PATCH_HARD_TARGET) != 0, r.hard != 0);
    EXPECT_EQ(p.effect_kind, r.effect_kind);
    EXPECT_EQ(p.value, r.value);
    EXPECT_EQ(p.range, r.range);
    EXPECT_EQ(p.threat_type, r.threat_type);
  }
}

// What the damage rules, the gunner and the headers take from every row.
TEST(ObjectPatchTable, EveryRowIsFitForTheGame) {
  // Gathers the object numbers seen so far. It lives outside the loop because a duplicate can only
  // be found by comparing a row with those before it.
  std::set<int32_t> objects;
  for (int32_t i = 0; i < OBJECT_PATCH_ROWS; ++i) {
    const ObjectPatch& p = patch_info[i];
    SCOPED_TRACE("object " + std::to_string(p.object_number));
    // insert gives false in second when the number is already present. Two rows for one object
    // would leave a lookup by number with two possible answers.
    EXPECT_TRUE(objects.insert(p.object_number).second) << "twice in the table";
    EXPECT_GE(p.object_number, 0);
    // The upper bound is exclusive, as for an index into PATCHED_HEADER_COUNT headers. The highest
    // number in named_rows is 1016.
    EXPECT_LT(p.object_number, PATCHED_HEADER_COUNT);
    // Strictly less, because the terminator needs one character of the field. A name as long as
    // the field itself would not fit, and the patch treats that as fatal.
    EXPECT_LT(std::string(p.long_name).size(), static_cast<std::size_t>(OBJECT_LONG_NAME_SIZE));
    EXPECT_LT(std::string(p.short_name).size(), static_cast<std::size_t>(OBJECT_SHORT_NAME_SIZE));
    // Zero is ruled out for strength; the mortar's 4 is the lowest in full_rows. The top of the
    // range, 255, doubles as the mark of an indestructible object.
    EXPECT_GE(p.strength, 1);
    EXPECT_LE(p.strength, 255);
    // Indestructible objects are wholly so, and nothing indestructible is a
    // target the gunner ranks.
    EXPECT_EQ(p.strength == 255, p.armour == 255);
    // Splits the rows on the 255 mark. The flags, 994 and 995, take the first branch with threat
    // type 0; a BMP2 with strength 50 and armour 2 takes the second.
    if (p.strength == 255) {
      EXPECT_EQ(p.threat_type, 0);
    } else {
      // Together with the equality above this leaves armour only the values 0 to 3 and 255, so
      // nothing may lie in between.
      EXPECT_LE(p.armour, 3);
    }
    // Masks out the one known flag and expects nothing to remain. A new flag added to the table
    // has to be allowed here too.
    EXPECT_EQ(p.flags & ~PATCH_HARD_TARGET, 0);
    EXPECT_GE(p.effect_kind, 0);
    // Both ends are in use: the null object has effect kind 0 and the Hellfire has 6.
    EXPECT_LE(p.effect_kind, 6);
    // The value column is a choice of three steps and not a free number, so a mistyped figure such
    // as 5000 fails. The row's value is printed on failure because the condition itself only
    // reports true or false.
    EXPECT_TRUE(p.value == 10000 || p.value == 30000 || p.value == 50000) << p.value;
    // Zero is valid and common, as for the barracks and the trucks; only a negative range is
    // refused.
    EXPECT_GE(p.range, 0);
    EXPECT_GE(p.threat_type, 0);
    EXPECT_LE(p.threat_type, 16);
    // Ties two columns together in one direction only: effect kind 2 demands threat type 1 or 11,
    // but threat type 11 also occurs with another kind, as on the civilian truck, object 216, with
    // kind 3.
    if (p.effect_kind == 2) {
      EXPECT_TRUE(p.threat_type == 1 || p.threat_type == 11);
    }
  }
  // Pins both ends of the table, so a row put before the null object or after the blue flag is
  // noticed.
  EXPECT_EQ(patch_info[0].object_number, 0);
  EXPECT_EQ(patch_info[OBJECT_PATCH_ROWS - 1].object_number, 995);
}

// Checks the name and the presence of a row separately, because the name lookup gives a string
// even for an object without a row.
TEST(ObjectPatchTable, FormationObjectsAreNamed) {
  for (const ObjectName& o : formation_objects) {
    EXPECT_STREQ(get_patched_object_name(o.object), o.name) << o.object;
    EXPECT_NE(find_object_patch(o.object), nullptr) << o.object;
  }
}

// Covers listed numbers, gaps inside the table's span such as 2 and 977, and numbers beyond either
// end. The lookups must answer for any int32_t without being checked by the caller first.
TEST(ObjectPatchTable, NamesAndThreatsOfAnyNumber) {
  struct Case {
    int32_t object;
    const char* name;
    int32_t threat;
  };
  // A threat of 0 has two meanings: object 995 has a row that says 0, while object 2 has no row at
  // all. INT_MIN stands for the extreme negative number, which would be a wild index if it were
  // used without a range check.
  const Case cases[] = {
      {0, "!! Null Object !!", 0},       {46, "Early Warning Radar", 7},
      {995, "Blue Flag", 0},             {990, "KR 17 Vrel", 1},
      {2, "!! Unnamed Object !!", 0},    {977, "!! Unnamed Object !!", 0},
      {1018, "!! Unnamed Object !!", 0}, {1019, "!! Unnamed Object !!", 0},
      {-1, "!! Unnamed Object !!", 0},   {INT_MIN, "!! Unnamed Object !!", 0},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(get_patched_object_name(c.object), c.name) << c.object;
    EXPECT_EQ(get_threat_type(c.object), c.threat) << c.object;
  }
  // An unlisted number gives a null pointer here, unlike the name and threat lookups, which fall
  // back to a default. Callers have to test the result before using it.
  EXPECT_EQ(find_object_patch(-1), nullptr);
  EXPECT_EQ(find_object_patch(1019), nullptr);
  // Compares addresses, so the lookup must return the table's own row and not a copy. Index 39
  // agrees with the BMP2 entry in full_rows.
  EXPECT_EQ(find_object_patch(54), &patch_info[39]);
}

// Asks three questions about each radar, then checks that other objects are refused.
// object_is_radar accepts any number, but the range and floor questions are fatal for an object
// that is no radar, so it has to be asked first.
TEST(ObjectPatchTable, TheFiveRadars) {
  struct Case {
    // This range is not the range column of the table. Objects 77 and 328 both answer 5 here,
    // while their rows hold 2703360 and 6758400.
    int32_t object, range, floor;
  };
  // Range and floor vary independently: 77 and 328 share the range 5, but their floors are 12800
  // and 76800.
  const Case radars[] = {
      {46, 10, 128000}, {77, 5, 12800}, {111, 10, 128000}, {328, 5, 76800}, {526, 5, 12800},
  };
  for (const Case& c : radars) {
    EXPECT_EQ(object_is_radar(c.object), 1) << c.object;
    EXPECT_EQ(get_object_radar_range(c.object), c.range) << c.object;
    EXPECT_EQ(get_object_radar_floor(c.object), c.floor) << c.object;
  }
  // Objects 54 and 80 have a range in their rows and still are no radars, so a range above zero
  // does not decide it. -1 and 5000 lie outside the table's numbers and must get a plain 0, not a
  // fatal error.
  for (int32_t object : {0, 54, 80, 995, -1, 5000}) EXPECT_EQ(object_is_radar(object), 0) << object;
  // Installed before the fatal cases, which are expected to end with exit code 10 and a message.
  install_debug_log();
  // The statement runs in a child process, so the exit does not end the test run. The pattern is a
  // regular expression, hence the escaped parentheses around and inside the object's name.
  EXPECT_EXIT(get_object_radar_range(54), ::testing::ExitedWithCode(10),
              "Object 54\\(BMP2 \\(APC\\)\\) not a radar");
  // An object without a row is fatal in the same way, and the message carries the name used for
  // unnamed objects.
  EXPECT_EXIT(get_object_radar_floor(2), ::testing::ExitedWithCode(10),
              "Object 2\\(!! Unnamed Object !!\\) not a radar");
}

// Gives each test a fresh library of six objects whose headers hold recognisable values, so that a
// field the patch leaves alone can be told from one it writes. The table names far more objects
// than the library has, so the patch also has to cope with rows that have no header.
class HeaderPatch : public ::testing::Test {
 protected:
  // Objects 5 (not in the table), 7 (soft), 54, 429 (a quote in its name),
  // 1017 and 1018 (past the patched numbers); 9 has no header.
  void SetUp() override {
    std::vector<test::TestObject> objects;
    // The same six numbers are listed again in the loop below. The two lists must agree, since
    // that loop writes through the header pointer without testing it.
    for (int32_t number : {5, 7, 54, 429, 1017, 1018}) objects.push_back({.number = number});
    // 1019 is one more than the highest object number used, 1018. The images must be installed
    // before the loop, which takes its headers from the global table.
    test::install_images(test::object_image(objects, 1019), test::texture_image(1));
    for (int32_t number : {5, 7, 54, 429, 1017, 1018}) {
      Object3dHeader* h = object_3d_headers[number];
      // Bounded by the size of the field itself, so the text stays within it and is terminated
      // whatever that size is.
      std::snprintf(h->long_name, sizeof h->long_name, "file's long name");
      std::snprintf(h->short_name, sizeof h->short_name, "file's short");
      // 7 differs from the values the cases expect in these fields after patching, such as 255,
      // 10000 or 0, so a 7 that remains means the field was not touched.
      h->strength = h->armour = h->effect_kind = h->value = h->engagement_range = 7;
      // Starts with one flag that is not the patch's concern. The cases expect it to survive,
      // which shows that the patch keeps other flags and does not overwrite the whole field.
      h->game_flags = OBJECT_ON_MAP;
    }
  }
  // The headers are reached through a global table, so the library is released after each test and
  // the next one starts from newly installed images.
  void TearDown() override { release_3d_object_library(); }

  // Dereferences without a check, so it may only be asked for the six numbers that SetUp creates.
  static const Object3dHeader& header(int32_t number) { return *object_3d_headers[number]; }
};

// Runs the patch over the real table and compares the outcome for listed, unlisted and
// out-of-range objects.
TEST_F(HeaderPatch, EveryHeaderGetsItsRowOrTheDefaults) {
  // This call brings the table into the headers, so it has to come before any header is read;
  // until then they still hold the values from SetUp.
  initialise_weapon_data();
  struct Case {
    int32_t object;
    const char* long_name;
    const char* short_name;
    int32_t strength, armour, game_flags, effect_kind, value, range;
  };
  // The hard flag is expected in addition to the map flag from SetUp. Unlisted objects get it as
  // well, as 5 and 1017 show, while the tracer's row lacks it and leaves the map flag alone.
  const int32_t hard = OBJECT_ON_MAP | OBJECT_HARD_TARGET;
  // The border of the patch lies between the last two cases: 1017 has no row but still receives
  // the defaults, whereas 1018 keeps its names, its 7s and its flags. The default names include
  // the object number, unlike the fixed name the lookup gives, and "!Unnamed 1017!" with its 14
  // characters still fits the short field.
  const Case cases[] = {
      {5, "!! Unnamed Object 5 !!", "!Unnamed 5!", 255, 255, hard, 0, 10000, 0},
      {7, "Tracer round", "Tracer", 255, 255, OBJECT_ON_MAP, 0, 10000, 0},
      {54, "BMP2 (APC)", "BMP2(APC)", 50, 2, hard, 3, 50000, 1892351},
      {429, "Mk 45 5\" Gun", "!!Thing!!", 255, 255, hard, 0, 10000, 0},
      {1017, "!! Unnamed Object 1017 !!", "!Unnamed 1017!", 255, 255, hard, 0, 10000, 0},
      {1018, "file's long name", "file's short", 7, 7, OBJECT_ON_MAP, 7, 7, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("object " + std::to_string(c.object));
    // A reference to the live header, so the checks see what the patch wrote and not a copy taken
    // earlier.
    const Object3dHeader& h = header(c.object);
    EXPECT_STREQ(h.long_name, c.long_name);
    EXPECT_STREQ(h.short_name, c.short_name);
    EXPECT_EQ(h.strength, c.strength);
    EXPECT_EQ(h.armour, c.armour);
    EXPECT_EQ(h.game_flags, c.game_flags);
    EXPECT_EQ(h.effect_kind, c.effect_kind);
    EXPECT_EQ(h.value, c.value);
    EXPECT_EQ(h.engagement_range, c.range);
  }
}

// Names that fill their fields to the last character but the terminator
// fit; one character more is fatal, naming the object and the name.
TEST_F(HeaderPatch, ANameTooLongForItsFieldIsFatal) {
  // 63 and 15 characters plus a terminator take 64 and 16, the full size of the two fields.
  const std::string long_63(63, 'L'), short_15(15, 'S');
  // The initialisers follow the field order: number, strength, armour, both names, flags, effect
  // kind, value, range, threat type. The row only points to the names, so the strings must outlive
  // it, which is why they are named locals and not temporaries.
  const ObjectPatch fits = {54, 50, 2, long_63.c_str(), short_15.c_str(), 0, 3, 50000, 0, 2};
  // Takes any table with its row count, so a single row made up here can stand in for the real
  // one.
  patch_3d_object_headers(&fits, 1);
  // Comparing the whole string also catches a name that was accepted but cut short.
  EXPECT_EQ(std::string(header(54).long_name), long_63);
  EXPECT_EQ(std::string(header(54).short_name), short_15);

  install_debug_log();
  // One character beyond the limit in each case, so that together with the names above both sides
  // of the border are tested.
  const std::string long_64(64, 'L'), short_16(16, 'S');
  // Only the long name is too long; the short one is an ordinary "BMP2", so the message can only
  // come from the check of the long name.
  const ObjectPatch too_long = {54, 50, 2, long_64.c_str(), "BMP2", 0, 3, 50000, 0, 2};
  // L{64} between the parentheses requires exactly 64 letters, so the message has to give the
  // whole name and not one trimmed to the field.
  EXPECT_EXIT(patch_3d_object_headers(&too_long, 1), ::testing::ExitedWithCode(10),
              "Patched long name too long for object 54\\(L{64}\\)\\. Memory corruption!!!");
  // The reverse of the row before: the long name fits and the short name has 16 characters, which
  // leaves no room for the terminator.
  const ObjectPatch too_short = {54, 50, 2, "BMP2", short_16.c_str(), 0, 3, 50000, 0, 2};
  EXPECT_EXIT(patch_3d_object_headers(&too_short, 1), ::testing::ExitedWithCode(10),
              "Patched short name too long for object 54\\(S{16}\\)\\. Memory corruption!!!");
}

}  // namespace
}  // namespace vrel
