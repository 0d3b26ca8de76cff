/*
 * Gives 3D objects their names, toughness, value and target data from a fixed table, and answers
 * questions about an object by its number. Two paths start from the table: patch_3d_object_headers
 * writes the rows into the object headers, while the lookups read the rows directly through an
 * index built at compile time. The lookups therefore need no earlier call, but code that reads the
 * headers sees these figures only after the patching has run over valid headers. A second small
 * table holds the radars, with its own search. Compile-time checks guard the length of the names
 * and the two ends of the main table.
 */
#include "source/weapons/object_patch_table.h"

#include <array>
#include <cstdio>

#include "library/3dvisual/object_library.h"
#include "library/debug/debug_log.h"

namespace vrel {

// Object number, strength, armour, long name, short name, flags, effect
// kind, value, engagement range, threat type.
constexpr ObjectPatch patch_info[OBJECT_PATCH_ROWS] = {
    {0, 255, 255, "!! Null Object !!", "!!NULL!!", 0, 0, 10000, 0, 0},
    {7, 255, 255, "Tracer round", "Tracer", 0, 0, 10000, 0, 0},
    {9, 255, 255, "AIM 9L Sidewinder", "AIM 9L", 0, 5, 50000, 0, 0},
    {24, 255, 255, "Hellfire Missile", "Hellfire", PATCH_HARD_TARGET, 6, 10000, 0, 0},
    {530, 255, 255, "SA8 SAM Missile", "SA8 SAM", 0, 5, 50000, 0, 0},
    {138, 255, 255, "Hydra Missile", "Hydra", PATCH_HARD_TARGET, 6, 10000, 0, 0},
    {133, 255, 255, "Stinger Missile", "Stinger", 0, 5, 50000, 0, 0},
    {345, 255, 255, "AAA Tracer round", "AAA Tracer", 0, 0, 10000, 0, 0},
    {478, 255, 255, "Chaff round", "Chaff", 0, 0, 10000, 0, 0},
    {477, 255, 255, "Flare round", "Flare", 0, 0, 10000, 0, 0},
    {13, 30, 0, "Trees (A)", "Trees", 0, 0, 10000, 0, 0},
    {144, 30, 0, "Trees (B)", "Trees", 0, 0, 10000, 0, 0},
    {19, 30, 0, "Trees (C)", "Trees", 0, 0, 10000, 0, 0},
    {141, 30, 0, "Trees (D)", "Trees", 0, 0, 10000, 0, 0},
    {25, 5, 0, "Vegetation", "Plants", 0, 0, 10000, 0, 0},
    {28, 5, 0, "Scrubb", "Scrubb", 0, 0, 10000, 0, 0},
    {102, 5, 0, "Scrubb", "Scrubb", 0, 0, 10000, 0, 0},
    {11, 255, 255, "Crater", "Crater", 0, 0, 10000, 0, 0},
    {257, 255, 255, "Crater (mobile size 2)", "Crater", 0, 0, 10000, 0, 0},
    {62, 255, 255, "Crater (mobile cannon)", "Crater", 0, 0, 10000, 0, 0},
    {41, 255, 255, "Crater (static size 1)", "Crater", 0, 0, 10000, 0, 0},
    {195, 255, 255, "Crater (mobile size 2)", "Crater", 0, 0, 10000, 0, 0},
    {197, 255, 255, "Crater (mobile size 3)", "Crater", 0, 0, 10000, 0, 0},
    {384, 255, 255, "Splash", "Splash", 0, 0, 10000, 0, 0},
    {385, 255, 255, "Heave", "Heave", 0, 0, 10000, 0, 0},
    {84, 30, 1, "SA8 Romb (SAM)", "SA8(SAM)", PATCH_HARD_TARGET, 3, 50000, 3072000, 2},
    {87, 30, 1, "SA13 Strela (SAM)", "SA13(SAM)", PATCH_HARD_TARGET, 3, 50000, 8400000, 2},
    {99, 30, 1, "ZSU23 Shilka (AAA)", "ZSU23(AAA)", PATCH_HARD_TARGET, 3, 50000, 2184000, 2},
    {100, 30, 1, "ZSU23 Shilka (AAA)", "ZSU23(AAA)", PATCH_HARD_TARGET, 3, 50000, 2184000, 2},
    {31, 100, 2, "Military Water Tower", "WaterTower", PATCH_HARD_TARGET, 4, 10000, 0, 13},
    {4, 150, 2, "Cooling Tower", "CoolTower", 0, 4, 10000, 0, 15},
    {1, 150, 3, "Bulk Fuel Store", "FuelStore", 0, 4, 10000, 0, 13},
    {38, 50, 1, "Barracks", "Barracks", 0, 4, 10000, 0, 14},
    {52, 150, 1, "Railway Station", "RailStn", 0, 4, 10000, 0, 16},
    {60, 100, 1, "Village Street", "Street", 0, 4, 10000, 0, 16},
    {57, 100, 2, "Spherical POL Tank", "POL Tank", 0, 4, 10000, 0, 10},
    {43, 250, 3, "Warsaw Pact Aircraft Shelter", "Hanger", 0, 4, 10000, 0, 8},
    {46, 50, 2, "Early Warning Radar", "EWR", 0, 3, 30000, 13516800, 7},
    {49, 250, 3, "Nato Aircraft Shelter", "Hanger", 0, 4, 10000, 0, 8},
    {54, 50, 2, "BMP2 (APC)", "BMP2(APC)", PATCH_HARD_TARGET, 3, 50000, 1892351, 2},
    {68, 75, 3, "Challenger (MBT)", "Challnger", PATCH_HARD_TARGET, 3, 50000, 1892351, 5},
    {71, 30, 1, "MAZ543 (SCUD)", "MAZ(SCUD)", PATCH_HARD_TARGET, 3, 50000, 0, 6},
    {74, 50, 2, "MLRS AFV", "MLRS", PATCH_HARD_TARGET, 3, 50000, 0, 6},
    {77, 30, 1, "Giraffe Mobile Radar", "Giraffe", PATCH_HARD_TARGET, 3, 30000, 2703360, 7},
    {80, 50, 2, "Patriot Launcher", "Patriot", PATCH_HARD_TARGET, 3, 50000, 18923520, 2},
    {90, 50, 2, "T62 (MBT)", "T62(MBT)", PATCH_HARD_TARGET, 3, 50000, 1892351, 5},
    {93, 75, 3, "T80 (MBT)", "T80(MBT)", PATCH_HARD_TARGET, 3, 50000, 1892351, 5},
    {96, 50, 2, "Warrior (APC)", "Warrior", PATCH_HARD_TARGET, 3, 50000, 1892351, 2},
    {105, 100, 2, "Communications Centre", "CommsCntr", 0, 4, 10000, 0, 9},
    {108, 100, 1, "Cylindrical Storage Tanks", "StoreTank", 0, 4, 10000, 0, 10},
    {111, 50, 1, "Early Warning Radar", "EWR", 0, 4, 30000, 13516800, 7},
    {114, 100, 1, "Oil Storage Tanks", "StoreTank", 0, 4, 10000, 0, 10},
    {115, 150, 1, "Hotel", "Hotel", 0, 4, 10000, 0, 16},
    {116, 50, 1, "Petrol Station", "GasStn", 0, 4, 10000, 0, 15},
    {119, 150, 2, "Industrial Stacks", "Stacks", 0, 4, 10000, 0, 15},
    {123, 100, 1, "TV Mast", "TV Mast", 0, 4, 10000, 0, 15},
    {125, 255, 255, "Road (EW)", "Road", 0, 0, 10000, 0, 0},
    {127, 255, 255, "Road (NS)", "Road", 0, 0, 10000, 0, 0},
    {201, 30, 1, "BRDM2 (APC)", "BRDM2(APC)", PATCH_HARD_TARGET, 3, 50000, 1892351, 2},
    {256, 30, 1, "BRDM2 with SAGGER (APC)", "BDRM2(SAG)", PATCH_HARD_TARGET, 3, 50000, 2560000, 2},
    {203, 30, 1, "SA9 Gaskin (SAM)", "SA9(SAM)", PATCH_HARD_TARGET, 3, 50000, 5120000, 2},
    {204, 30, 1, "D30 Howitzer", "D30", PATCH_HARD_TARGET, 3, 30000, 0, 6},
    {792, 4, 0, "Mortar", "Mortar", PATCH_HARD_TARGET, 3, 30000, 0, 6},
    {205, 50, 2, "D30 Howitzer (Dugin)", "D30", PATCH_HARD_TARGET, 3, 30000, 0, 6},
    {206, 100, 3, "Coastal Gun Emplacement", "CoastalGun", PATCH_HARD_TARGET, 3, 30000, 0, 6},
    {207, 30, 1, "Silkworm Launcher", "Silkworm", PATCH_HARD_TARGET, 3, 50000, 0, 6},
    {208, 30, 1, "M113 (APC)", "M113(APC)", PATCH_HARD_TARGET, 3, 50000, 1892351, 2},
    {211, 50, 2, "M163 Vulcan", "M163(AAA)", PATCH_HARD_TARGET, 3, 50000, 5376000, 2},
    {214, 200, 3, "Breastwork", "Earthworks", PATCH_HARD_TARGET, 4, 10000, 0, 9},
    {216, 30, 1, "Truck (Civilian)", "Truck", PATCH_HARD_TARGET, 3, 10000, 0, 11},
    {219, 30, 1, "Truck (Military)", "Truck", PATCH_HARD_TARGET, 3, 30000, 0, 11},
    {906, 255, 255, "Blast Wall (NS)", "Blastwall", PATCH_HARD_TARGET, 0, 10000, 0, 0},
    {908, 255, 255, "Blast Wall (EW)", "Blastwall", PATCH_HARD_TARGET, 0, 10000, 0, 0},
    {307, 50, 2, "UH60 Blackhawk", "UH60", PATCH_HARD_TARGET, 2, 30000, 1344000, 1},
    {507, 50, 2, "AH1W SuperCobra", "SuperCobra", PATCH_HARD_TARGET, 2, 30000, 4595712, 1},
    {222, 50, 2, "KR 17 Vrel", "KR17 Vrel", PATCH_HARD_TARGET, 2, 30000, 4595712, 1},
    {577, 50, 1, "F14a Tomcat", "F14", PATCH_HARD_TARGET, 2, 30000, 14868480, 1},
    {225, 50, 1, "F15 Eagle", "F15", PATCH_HARD_TARGET, 2, 30000, 14868480, 1},
    {231, 50, 1, "F16 Fighting Falcon", "F16", PATCH_HARD_TARGET, 2, 30000, 36495360, 1},
    {606, 50, 1, "F16 Fighting Falcon", "F16", PATCH_HARD_TARGET, 2, 30000, 36495360, 1},
    {453, 50, 1, "F18 Hornet", "F18", PATCH_HARD_TARGET, 2, 30000, 14868480, 1},
    {228, 50, 1, "MIG 27 Flogger", "MIG27", PATCH_HARD_TARGET, 2, 30000, 8110080, 1},
    {234, 50, 1, "MIG 29 Fulcrum", "MIG29", PATCH_HARD_TARGET, 2, 30000, 32440320, 1},
    {237, 75, 3, "SU 25 Frogfoot", "SU25", PATCH_HARD_TARGET, 2, 30000, 4055040, 1},
    {64, 75, 3, "TX52C Zarnok", "TX52C", PATCH_HARD_TARGET, 2, 30000, 4055040, 1},
    {103, 75, 3, "TX52D Zarnok Dremmet", "TX52D", PATCH_HARD_TARGET, 2, 30000, 4055040, 1},
    {3, 75, 3, "A10 Thunderbolt", "A10", PATCH_HARD_TARGET, 2, 30000, 2703360, 1},
    {34, 75, 2, "C130 Hercules", "C130", PATCH_HARD_TARGET, 2, 30000, 0, 11},
    {504, 20, 1, "Unmanned Aircraft", "Drone", PATCH_HARD_TARGET, 2, 10000, 0, 1},
    {240, 100, 3, "T62 (MBT) Dug-in", "T62(MBT)", PATCH_HARD_TARGET, 3, 50000, 1892351, 5},
    {244, 75, 3, "M1A1 Abrams (MBT)", "M1A1(MBT)", PATCH_HARD_TARGET, 3, 50000, 1892351, 5},
    {252, 20, 0, "Portakabin", "Hut", PATCH_HARD_TARGET, 4, 10000, 0, 15},
    {476, 150, 2, "Hanger (Modern)", "Hanger", 0, 4, 10000, 0, 8},
    {267, 150, 2, "Hanger", "Hanger", 0, 4, 10000, 0, 8},
    {264, 150, 2, "Hanger (NS)", "Hanger", 0, 4, 10000, 0, 8},
    {392, 250, 3, "Kuwait Aircraft Shelter", "Hanger", 0, 4, 10000, 0, 8},
    {270, 100, 2, "Control Tower (US)", "CntrlTwr", 0, 4, 10000, 0, 9},
    {305, 100, 2, "Control Tower (RAF)", "CntrlTwr", 0, 4, 10000, 0, 9},
    {328, 100, 2, "Airfield Radar Tower", "RadarTwr", 0, 3, 30000, 6758400, 7},
    {373, 100, 2, "Control Tower (Civilian)", "CntrlTwr", 0, 4, 10000, 0, 13},
    {332, 200, 2, "Airport Terminal Building", "Airport", 0, 4, 10000, 0, 13},
    {273, 50, 1, "Barracks", "Barracks", 0, 4, 10000, 0, 14},
    {276, 150, 2, "Bunker (Large)", "Bunker", 0, 4, 10000, 0, 9},
    {299, 50, 2, "M109 Self Propelled Howitzer", "M109(SPH)", PATCH_HARD_TARGET, 3, 50000, 0, 6},
    {331, 150, 2, "Oil Pumping Station", "OilPumpStn", 0, 4, 10000, 0, 15},
    {121, 150, 1, "Office block", "Offices", 0, 4, 10000, 0, 13},
    {192, 100, 2, "Warehouse", "Warehouse", 0, 4, 10000, 0, 16},
    {150, 150, 2, "Large Mosque", "Mosque", 0, 4, 10000, 0, 16},
    {134, 50, 1, "Village", "Village", 0, 4, 10000, 0, 16},
    {151, 50, 1, "Houses", "Houses", 0, 4, 10000, 0, 16},
    {153, 100, 1, "Arabic Town Building", "Building", 0, 4, 10000, 0, 16},
    {154, 100, 1, "Arabic Town Building (2)", "Building", 0, 4, 10000, 0, 16},
    {155, 100, 1, "Arabic Town Building (3)", "Building", 0, 4, 10000, 0, 16},
    {156, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {157, 100, 1, "(Generic 2) Building", "Building", 0, 4, 10000, 0, 16},
    {158, 100, 1, "(Generic 3) Building", "Building", 0, 4, 10000, 0, 16},
    {159, 100, 1, "(Generic 4) Building", "Building", 0, 4, 10000, 0, 16},
    {160, 100, 1, "(Generic 5) Building", "Building", 0, 4, 10000, 0, 16},
    {161, 100, 1, "(Generic 6) Building", "Building", 0, 4, 10000, 0, 16},
    {162, 100, 1, "(Generic 7) Building", "Building", 0, 4, 10000, 0, 16},
    {163, 100, 1, "(Generic 8) Building", "Building", 0, 4, 10000, 0, 16},
    {164, 100, 1, "(Generic 9) Building", "Building", 0, 4, 10000, 0, 16},
    {165, 100, 1, "(Generic 10) Building", "Building", 0, 4, 10000, 0, 16},
    {166, 100, 1, "(Generic 11) Building", "Building", 0, 4, 10000, 0, 16},
    {167, 100, 1, "(Generic 12) Building", "Building", 0, 4, 10000, 0, 16},
    {168, 100, 1, "(Generic 13) Building", "Building", 0, 4, 10000, 0, 16},
    {185, 100, 1, "(Generic 14) Building", "Building", 0, 4, 10000, 0, 16},
    {186, 100, 1, "(Generic 15) Building", "Building", 0, 4, 10000, 0, 16},
    {187, 100, 1, "(Generic 16) Building", "Building", 0, 4, 10000, 0, 16},
    {188, 100, 1, "(Generic 17) Building", "Building", 0, 4, 10000, 0, 16},
    {16, 200, 2, "Tower Block", "Building", 0, 4, 10000, 0, 16},
    {350, 200, 2, "City Block", "Building", 0, 4, 10000, 0, 16},
    {351, 200, 2, "City Block (2)", "Building", 0, 4, 10000, 0, 16},
    {352, 200, 2, "City Block (3)", "Building", 0, 4, 10000, 0, 16},
    {353, 200, 2, "City Block (4)", "Building", 0, 4, 10000, 0, 16},
    {354, 200, 2, "City Block (5)", "Building", 0, 4, 10000, 0, 16},
    {355, 200, 2, "City Block (7)", "Building", 0, 4, 10000, 0, 16},
    {356, 200, 2, "City Block (9)", "Building", 0, 4, 10000, 0, 16},
    {357, 200, 2, "City Block (10)", "Building", 0, 4, 10000, 0, 16},
    {358, 200, 2, "City Block (11)", "Building", 0, 4, 10000, 0, 16},
    {359, 200, 2, "City Block (12)", "Building", 0, 4, 10000, 0, 16},
    {360, 200, 2, "City Block (13)", "Building", 0, 4, 10000, 0, 16},
    {361, 200, 2, "City Block (14)", "Building", 0, 4, 10000, 0, 16},
    {362, 200, 2, "City Block (15)", "Building", 0, 4, 10000, 0, 16},
    {363, 200, 2, "City Block (16)", "Building", 0, 4, 10000, 0, 16},
    {364, 200, 2, "City Block (17)", "Building", 0, 4, 10000, 0, 16},
    {365, 200, 2, "City Block (18)", "Building", 0, 4, 10000, 0, 16},
    {366, 200, 2, "City Block (19)", "Building", 0, 4, 10000, 0, 16},
    {367, 200, 2, "City Block (20)", "Building", 0, 4, 10000, 0, 16},
    {368, 200, 2, "City Block (21)", "Building", 0, 4, 10000, 0, 16},
    {369, 200, 2, "City Block (21)", "Building", 0, 4, 10000, 0, 16},
    {370, 200, 2, "City Tower (1)", "Building", 0, 4, 10000, 0, 16},
    {374, 200, 2, "City Block (NS)", "Building", 0, 4, 10000, 0, 16},
    {375, 200, 2, "City Block (EW)", "Building", 0, 4, 10000, 0, 16},
    {376, 200, 2, "City Block (TN)", "Building", 0, 4, 10000, 0, 16},
    {377, 200, 2, "City Block (TW)", "Building", 0, 4, 10000, 0, 16},
    {378, 200, 2, "City Block (TE)", "Building", 0, 4, 10000, 0, 16},
    {379, 200, 2, "City Block (TS)", "Building", 0, 4, 10000, 0, 16},
    {380, 200, 2, "City Block (CSW)", "Building", 0, 4, 10000, 0, 16},
    {381, 200, 2, "City Block (CNE)", "Building", 0, 4, 10000, 0, 16},
    {382, 200, 2, "City Block (CNW)", "Building", 0, 4, 10000, 0, 16},
    {383, 200, 2, "City Block (CSE)", "Building", 0, 4, 10000, 0, 16},
    {408, 200, 2, "Tower Block", "Building", 0, 4, 10000, 0, 16},
    {412, 200, 2, "Tower Block (XForm)", "Building", 0, 4, 10000, 0, 16},
    {387, 50, 1, "Floodlight Tower", "Floodlight", 0, 4, 10000, 0, 15},
    {390, 50, 2, "Oil Well Head", "WellHead", 0, 4, 10000, 0, 15},
    {395, 150, 3, "Munitions Store", "Store", 0, 4, 10000, 0, 10},
    {398, 20, 1, "Fuel Bowser", "FuelBowser", PATCH_HARD_TARGET, 3, 30000, 0, 11},
    {401, 100, 1, "Mine Sweeper", "MineSwpr", PATCH_HARD_TARGET, 3, 30000, 0, 2},
    {565, 20, 1, "Lifeboat", "Lifeboat", PATCH_HARD_TARGET, 3, 10000, 0, 11},
    {574, 150, 2, "Oil Tanker", "OilTanker", PATCH_HARD_TARGET, 3, 30000, 0, 11},
    {571, 150, 2, "Cargo Ship", "CargoShip", PATCH_HARD_TARGET, 3, 30000, 0, 11},
    {484, 100, 2, "Submarine (Type 209)", "Sub T209", PATCH_HARD_TARGET, 3, 50000, 0, 2},
    {489, 100, 1, "Meko 200 Class Frigate", "Frigate", PATCH_HARD_TARGET, 3, 30000, 6758400, 2},
    {416, 50, 1, "Military Supply Barge", "Barge", PATCH_HARD_TARGET, 3, 30000, 0, 11},
    {419, 50, 1, "Civilian Supply Barge", "Barge", PATCH_HARD_TARGET, 3, 10000, 0, 11},
    {316, 50, 1, "OSA Missile Boat", "OSA MB", PATCH_HARD_TARGET, 3, 50000, 6758400, 2},
    {320, 100, 1, "Frigate (OHP Class)", "Frigate", PATCH_HARD_TARGET, 3, 30000, 6758400, 2},
    {514, 50, 1, "Patrol Boat", "P-Boat", PATCH_HARD_TARGET, 3, 30000, 1344000, 2},
    {253, 100, 2, "Romeo class Submarine", "RomeoSub", PATCH_HARD_TARGET, 3, 50000, 0, 2},
    {347, 100, 1, "Mine Layer", "MineLayer", PATCH_HARD_TARGET, 3, 30000, 0, 2},
    {130, 150, 3, "LHA Tarawa", "LHA Tarawa", PATCH_HARD_TARGET, 3, 50000, 2100000, 2},
    {1014, 30, 1, "Pontoon Raft", "Pontoon", PATCH_HARD_TARGET, 3, 10000, 0, 11},
    {1016, 50, 1, "Landing Craft", "Craft", PATCH_HARD_TARGET, 3, 30000, 0, 11},
    {422, 20, 1, "Car", "Car", PATCH_HARD_TARGET, 3, 10000, 0, 11},
    {426, 30, 1, "Truck (Civilian)", "Truck", PATCH_HARD_TARGET, 3, 10000, 0, 11},
    {445, 150, 2, "Smokestack (Tall)", "SmokeStk", 0, 4, 10000, 0, 15},
    {446, 250, 2, "Power Station Turbine Hall", "PowerStn", 0, 4, 10000, 0, 15},
    {18, 150, 3, "Bunker", "Bunker", 0, 4, 10000, 0, 9},
    {450, 30, 1, "GDF SPAAG", "GDF (AAA)", PATCH_HARD_TARGET, 3, 50000, 2184000, 2},
    {456, 75, 3, "Leopard (MBT)", "Leopard", PATCH_HARD_TARGET, 3, 50000, 1892351, 5},
    {460, 50, 2, "Leopard Biber Bridgelayer", "LeopLayer", PATCH_HARD_TARGET, 3, 30000, 0, 5},
    {464, 50, 2, "Leopard AEV/ARV", "LeopAEV", PATCH_HARD_TARGET, 3, 30000, 0, 5},
    {469, 50, 1, "Tracked Rapier (SAM)", "Rapier", PATCH_HARD_TARGET, 3, 50000, 6400000, 2},
    {447, 20, 0, "Tent", "Tent", 0, 4, 10000, 0, 14},
    {334, 20, 0, "Tent", "Tent", 0, 4, 10000, 0, 14},
    {243, 30, 0, "Fuel Bladder", "FuelBldr", 0, 4, 10000, 0, 10},
    {472, 30, 0, "Fuel Bladders", "Fuel", 0, 4, 10000, 0, 10},
    {473, 30, 0, "Supply Pallets", "Pallets", 0, 4, 10000, 0, 10},
    {312, 30, 0, "Supply Pallets", "Pallets", 0, 4, 10000, 0, 10},
    {480, 250, 3, "Railway Bridge", "Bridge", 0, 4, 10000, 0, 12},
    {481, 250, 3, "Railway Bridge", "Bridge", 0, 4, 10000, 0, 12},
    {341, 250, 3, "Bridge Road Piled", "Bridge", 0, 4, 10000, 0, 12},
    {440, 250, 3, "Bridge", "Bridge", 0, 4, 10000, 0, 12},
    {443, 250, 3, "Bridge", "Bridge", 0, 4, 10000, 0, 12},
    {215, 250, 3, "Road Bridge", "Bridge", 0, 4, 10000, 0, 12},
    {441, 250, 3, "Road Embankment", "Bridge", 0, 4, 10000, 0, 12},
    {442, 250, 3, "Road Incline", "Bridge", 0, 4, 10000, 0, 12},
    {482, 250, 3, "Railway Incline", "Bridge", 0, 4, 10000, 0, 12},
    {483, 250, 3, "Railway Incline", "Bridge", 0, 4, 10000, 0, 12},
    {505, 255, 255, "Disused Runway", "Runway", 0, 0, 10000, 0, 0},
    {516, 50, 1, "Tug", "Tug", PATCH_HARD_TARGET, 3, 10000, 0, 11},
    {519, 250, 3, "Fort", "Fort", 0, 4, 10000, 0, 9},
    {526, 30, 1, "Long Track Mobile EWR", "LongTrack", PATCH_HARD_TARGET, 3, 30000, 2703360, 7},
    {523, 100, 2, "Diesel Locomotive", "Train", PATCH_HARD_TARGET, 3, 30000, 0, 11},
    {532, 30, 1, "MT LBU Command APC", "MTLBU(APC)", PATCH_HARD_TARGET, 3, 50000, 1892351, 2},
    {496, 30, 1, "MT LBUS Jamming Vehicle", "MTLBUS", PATCH_HARD_TARGET, 3, 50000, 0, 2},
    {556, 50, 1, "Rail Tanker", "Train", PATCH_HARD_TARGET, 3, 30000, 0, 11},
    {559, 50, 1, "Rail Tank Transporter", "Train", PATCH_HARD_TARGET, 3, 30000, 0, 11},
    {562, 50, 1, "Rail Wagon", "Train", PATCH_HARD_TARGET, 3, 30000, 0, 11},
    {104, 255, 255, "TX52D Zarnok Dremmet", "RotorBlades", PATCH_HARD_TARGET, 0, 10000, 0, 0},
    {568, 100, 1, "Derrick (50ft Jib)", "Derrick", 0, 4, 10000, 0, 15},
    {494, 100, 1, "Meko 200 Class Frigate", "Frigate Super", PATCH_HARD_TARGET, 3, 30000, 0, 2},
    {499, 100, 1, "Meko 200 Class Frigate", "Frigate Bow", PATCH_HARD_TARGET, 3, 30000, 0, 2},
    {313, 255, 255, "UH60 Blackhawk", "!!Thing!!", PATCH_HARD_TARGET, 0, 10000, 0, 0},
    {310, 255, 255, "UH60 Blackhawk", "!!Thing!!", PATCH_HARD_TARGET, 0, 10000, 0, 0},
    {304, 255, 255, "UH60 Blackhawk", "!!Thing!!", PATCH_HARD_TARGET, 0, 10000, 0, 0},
    {415, 255, 255, "LHA Tarawa", "!!Thing!!", PATCH_HARD_TARGET, 0, 10000, 0, 0},
    {194, 255, 255, "LHA Tarawa", "!!Thing!!", PATCH_HARD_TARGET, 0, 10000, 0, 0},
    {405, 255, 255, "Mine Sweeper", "!!Thing!!", PATCH_HARD_TARGET, 0, 10000, 0, 0},
    {429, 255, 255, "Mk 45 5\" Gun", "!!Thing!!", PATCH_HARD_TARGET, 0, 10000, 0, 0},
    {430, 255, 255, "Helicopter Deck Spot", "!!Thing!!", PATCH_HARD_TARGET, 0, 10000, 0, 0},
    {431, 255, 255, "Helicopter Deck Spot", "!!Thing!!", PATCH_HARD_TARGET, 0, 10000, 0, 0},
    {432, 255, 255, "Landing Craft", "!!Thing!!", PATCH_HARD_TARGET, 0, 10000, 0, 0},
    {433, 255, 255, "Vulcan Phalanx", "!!Thing!!", PATCH_HARD_TARGET, 0, 10000, 0, 0},
    {434, 255, 255, "Tarawa Deck Crane", "!!Thing!!", PATCH_HARD_TARGET, 0, 10000, 0, 0},
    {439, 255, 255, "Lifeboat", "!!Thing!!", PATCH_HARD_TARGET, 0, 10000, 0, 0},
    {515, 255, 255, "Oerlikon Twin Gun Mount", "!!Thing!!", PATCH_HARD_TARGET, 0, 10000, 0, 0},
    {503, 255, 255, "OTO Melara 76mm", "!!Thing!!", PATCH_HARD_TARGET, 0, 10000, 0, 0},
    {279, 255, 255, "Runway Markings 36", "RunMarks", 0, 0, 10000, 0, 0},
    {283, 255, 255, "Runway Markings 18", "RunMarks", 0, 0, 10000, 0, 0},
    {287, 255, 255, "Runway Markings 09", "RunMarks", 0, 0, 10000, 0, 0},
    {291, 255, 255, "Runway Markings 27", "RunMarks", 0, 0, 10000, 0, 0},
    {295, 255, 255, "Runway Stripes (NS)", "RunStrp", 0, 0, 10000, 0, 0},
    {297, 255, 255, "Runway Stripes (EW)", "RunStrp", 0, 0, 10000, 0, 0},
    {670, 255, 255, "R60 Missile", "R60", 0, 5, 50000, 0, 0},
    {668, 255, 255, "FAB500 Bomb", "FAB500", PATCH_HARD_TARGET, 6, 10000, 0, 0},
    {669, 255, 255, "FAB250 Bomb", "FAB250", PATCH_HARD_TARGET, 6, 10000, 0, 0},
    {674, 255, 255, "OFAB250 Bomb", "OFAB250", PATCH_HARD_TARGET, 6, 10000, 0, 0},
    {673, 255, 255, "ZAB500 Bomb", "ZAB500", PATCH_HARD_TARGET, 6, 10000, 0, 0},
    {676, 255, 255, "S8 80MM Rocket", "S8", PATCH_HARD_TARGET, 6, 10000, 0, 0},
    {675, 255, 255, "S5 57MM Rocket", "S5", PATCH_HARD_TARGET, 6, 10000, 0, 0},
    {723, 255, 255, "Spiral ATGM", "Spiral ATGM", PATCH_HARD_TARGET, 6, 10000, 0, 0},
    {741, 255, 255, "PFM 1 AP Mine", "Mine", PATCH_HARD_TARGET, 6, 10000, 0, 0},
    {871, 255, 255, "PG7 Rocket Grenade", "PG7", PATCH_HARD_TARGET, 6, 10000, 0, 0},
    {790, 255, 255, "SA7 Portable SAM", "SA7", 0, 5, 50000, 0, 0},
    {607, 75, 3, "KR 17 Vrel", "KR17", PATCH_HARD_TARGET, 2, 30000, 4595712, 1},
    {686, 50, 2, "MI 17 Hip H", "MI17 Hip H", PATCH_HARD_TARGET, 2, 30000, 4595712, 1},
    {817, 200, 2, "Government Building", "HQ", 0, 4, 10000, 0, 13},
    {893, 150, 2, "Hangar", "Hangar", 0, 4, 10000, 0, 8},
    {896, 50, 1, "Barracks", "Barracks", 0, 4, 10000, 0, 14},
    {899, 100, 2, "Small Control Tower", "Control Tower", 0, 4, 10000, 0, 9},
    {901, 100, 2, "Large Control Tower", "Control Tower", 0, 4, 10000, 0, 9},
    {904, 150, 2, "Large Hangar", "Hangar", 0, 4, 10000, 0, 8},
    {924, 20, 1, "HMMWV Vehicle", "HMMWV", PATCH_HARD_TARGET, 3, 30000, 1280000, 2},
    {769, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {772, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {775, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {778, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {781, 150, 2, "Industrial Building", "Shed", 0, 4, 10000, 0, 15},
    {782, 150, 2, "Stack", "Stack", 0, 4, 10000, 0, 15},
    {797, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {798, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {799, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {800, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {801, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {802, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {803, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {804, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {805, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {806, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {807, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {808, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {809, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {810, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {811, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {812, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {813, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {814, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {815, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {816, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {819, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {820, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {821, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {822, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {823, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {824, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {825, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {826, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {827, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {828, 100, 1, "Building", "Building", 0, 4, 10000, 0, 16},
    {829, 150, 2, "Industrial Building", "Building", 0, 4, 10000, 0, 15},
    {874, 150, 2, "Industrial Building", "Building", 0, 4, 10000, 0, 15},
    {879, 150, 2, "Industrial Building", "Building", 0, 4, 10000, 0, 15},
    {880, 150, 2, "Industrial Building", "Building", 0, 4, 10000, 0, 15},
    {881, 150, 2, "Industrial Building", "Building", 0, 4, 10000, 0, 15},
    {882, 150, 2, "Industrial Building", "Building", 0, 4, 10000, 0, 15},
    {883, 150, 2, "Industrial Building", "Building", 0, 4, 10000, 0, 15},
    {884, 150, 2, "Industrial Building", "Building", 0, 4, 10000, 0, 15},
    {885, 150, 2, "Industrial Building", "Building", 0, 4, 10000, 0, 15},
    {886, 150, 2, "Industrial Building", "Building", 0, 4, 10000, 0, 15},
    {887, 150, 2, "Industrial Building", "Building", 0, 4, 10000, 0, 15},
    {888, 150, 2, "Industrial Building", "Building", 0, 4, 10000, 0, 15},
    {889, 150, 2, "Industrial Building", "Building", 0, 4, 10000, 0, 15},
    {832, 100, 1, "Coal Washery", "Washery", 0, 4, 10000, 0, 15},
    {890, 100, 1, "Coal", "Coal", 0, 4, 10000, 0, 15},
    {833, 100, 1, "Coal Conveyor", "Conveyr", 0, 4, 10000, 0, 15},
    {834, 100, 1, "Coal Conveyor", "Conveyr", 0, 4, 10000, 0, 15},
    {838, 100, 1, "Coal Conveyor", "Conveyr", 0, 4, 10000, 0, 15},
    {841, 100, 1, "Grain Silo", "Silo", 0, 4, 10000, 0, 15},
    {844, 100, 1, "Grain Conveyor", "Conveyr", 0, 4, 10000, 0, 15},
    {847, 100, 1, "Grain Conveyor", "Conveyr", 0, 4, 10000, 0, 15},
    {849, 100, 1, "Grain Conveyor", "Conveyr", 0, 4, 10000, 0, 15},
    {678, 150, 2, "Afghan Mosque", "Mosque", 0, 4, 10000, 0, 16},
    {679, 150, 2, "Afghan Mosque", "Mosque", 0, 4, 10000, 0, 16},
    {680, 50, 1, "Afghan house", "house", 0, 4, 10000, 0, 16},
    {681, 50, 1, "Afghan house", "house", 0, 4, 10000, 0, 16},
    {682, 50, 1, "Afghan house", "house", 0, 4, 10000, 0, 16},
    {696, 50, 1, "Afghan house", "house", 0, 4, 10000, 0, 16},
    {708, 50, 1, "Afghan house", "house", 0, 4, 10000, 0, 16},
    {710, 50, 1, "Afghan house", "house", 0, 4, 10000, 0, 16},
    {712, 50, 1, "Afghan house", "house", 0, 4, 10000, 0, 16},
    {714, 50, 1, "Afghan house", "house", 0, 4, 10000, 0, 16},
    {716, 50, 1, "Afghan house", "house", 0, 4, 10000, 0, 16},
    {718, 50, 1, "Afghan house", "house", 0, 4, 10000, 0, 16},
    {720, 50, 1, "Afghan house", "house", 0, 4, 10000, 0, 16},
    {683, 50, 1, "Caravanserai", "Caravan", 0, 4, 10000, 0, 16},
    {722, 20, 0, "Yurt tent", "Tent", 0, 4, 10000, 0, 14},
    {999, 200, 2, "Government Building", "Govt. HQ", 0, 4, 10000, 0, 13},
    {1010, 200, 2, "Government Building", "Govt. Bldg.", 0, 4, 10000, 0, 13},
    {640, 2, 0, "Infantry", "Infantry", 0, 3, 10000, 256000, 3},
    {916, 2, 0, "Infantry", "Infantry", 0, 3, 10000, 256000, 3},
    {917, 2, 0, "Infantry", "Infantry", 0, 3, 10000, 256000, 3},
    {918, 2, 0, "Infantry", "Infantry", 0, 3, 10000, 256000, 3},
    {743, 2, 0, "Infantry", "Infantry", 0, 3, 10000, 256000, 3},
    {919, 2, 0, "Infantry", "Infantry", 0, 3, 10000, 256000, 3},
    {920, 2, 0, "Infantry", "Infantry", 0, 3, 10000, 256000, 3},
    {921, 2, 0, "Infantry", "Infantry", 0, 3, 10000, 256000, 3},
    {984, 2, 0, "Infantry", "Infantry", 0, 3, 10000, 256000, 3},
    {987, 2, 0, "Infantry", "Infantry", 0, 3, 10000, 256000, 3},
    {988, 2, 0, "Infantry", "Infantry", 0, 3, 10000, 256000, 3},
    {989, 2, 0, "Infantry", "Infantry", 0, 3, 10000, 256000, 3},
    {852, 10, 0, "DSHK Heavy Machine Gun", "DSHK HMG", PATCH_HARD_TARGET, 3, 30000, 1280000, 2},
    {966, 10, 0, "M2 Heavy Machine Gun", "M2 HMG", PATCH_HARD_TARGET, 3, 30000, 1280000, 2},
    {1013, 2, 0, "Casualty", "Casualty", 0, 3, 10000, 0, 3},
    {912, 20, 1, "UAZ Jeep", "Jeep", PATCH_HARD_TARGET, 3, 30000, 0, 11},
    {932, 75, 2, "Antonov AN 12BP CUB A", "AN12", PATCH_HARD_TARGET, 2, 30000, 0, 11},
    {990, 75, 3, "KR 17 Vrel", "KR17 Vrel", PATCH_HARD_TARGET, 2, 30000, 4595712, 1},
    {994, 255, 255, "Red Flag", "Red Flag", PATCH_HARD_TARGET, 4, 10000, 0, 0},
    {995, 255, 255, "Blue Flag", "Blue Flag", PATCH_HARD_TARGET, 4, 10000, 0, 0},
};

namespace {

// Strength and armour given to a header that has no row. The table writes the same 255 in both
// columns for things such as craters, roads and runway markings, so an object without a row is as
// tough as those.
constexpr int32_t INDESTRUCTIBLE = 255;
// The value of an object without a row, equal to the 10000 that the trees, buildings and civilian
// trucks carry in the table.
constexpr int32_t DEFAULT_VALUE = 10000;
// What get_patched_object_name answers when there is no row. The headers get a text of their own
// with the object number in it, so the two texts differ for the same object.
constexpr const char* UNNAMED_OBJECT = "!! Unnamed Object !!";

// Counts the characters before the terminator, so "Tent" gives 4. It is written out here because
// the check of the table below runs at compile time, where std::strlen cannot be relied on;
// copy_name uses it at run time too. The string must not be null and must be terminated.
constexpr int32_t length_of(const char* s) {
  int32_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

// Tells whether each name in the built-in table fits its header field together with the
// terminator. Being constexpr, it lets a name that is too long stop the build instead of reaching
// copy_name when the game runs. Rows passed in by a caller are not covered here, and for those
// copy_name makes the same test.
constexpr bool names_fit_headers() {
  for (const ObjectPatch& row : patch_info) {
    // The test is >= and not > because the length leaves out the terminator: a field of 10
    // characters would hold a name of 9 at most.
    if (length_of(row.long_name) >= OBJECT_LONG_NAME_SIZE) return false;
    // The short name has its own, separate limit, so a text that is accepted as a long name may
    // still be refused here.
    if (length_of(row.short_name) >= OBJECT_SHORT_NAME_SIZE) return false;
  }
  return true;
}
// Runs the check while compiling. After adding or renaming a row, a failure here means that one of
// the names has to be shortened or the header field made larger.
static_assert(names_fit_headers());

// The row of every object number the game knows, -1 for none: the first
// row holding a number, as a search from the top finds it.
constexpr std::array<int16_t, MAX_GAME_OBJECT_NUMBER + 1> index_rows() {
  // The array is indexed by object number and holds row numbers, one entry for each number from 0
  // to MAX_GAME_OBJECT_NUMBER inclusive, hence the + 1 in its size. The braces give it a value at
  // once, which a constant expression needs in language standards before C++20.
  std::array<int16_t, MAX_GAME_OBJECT_NUMBER + 1> rows{};
  // The zeros from the braces cannot stand for "no row", because row 0 is a real row, the null
  // object. Without this pass, each number missing from the table would be taken for the null
  // object.
  for (int16_t& row : rows) row = -1;
  // Goes from the last row to the first so that an earlier row overwrites a later one with the
  // same number. If rows 20 and 50 held the same object, 50 would be stored first and then
  // replaced by 20. Going upwards would make the last row win instead.
  for (int32_t i = OBJECT_PATCH_ROWS - 1; i >= 0; --i) {
    const int32_t object = patch_info[i].object_number;
    // A number outside the range gets no entry, which keeps the write inside the array. Such a row
    // cannot be found by the lookups, though patch_3d_object_headers would still apply it if the
    // object number is valid there.
    if (object >= 0 && object <= MAX_GAME_OBJECT_NUMBER) rows[object] = static_cast<int16_t>(i);
  }
  return rows;
}
// Built by the compiler, so a lookup costs one array read and works from the start of the program,
// with no set-up call. It describes patch_info alone, not rows handed to patch_3d_object_headers
// by a caller.
constexpr std::array<int16_t, MAX_GAME_OBJECT_NUMBER + 1> row_of_object = index_rows();

// Keeps the null object in the first row, where object number 0 finds it.
static_assert(patch_info[0].object_number == 0);
// Pins the end of the table. If rows are removed and OBJECT_PATCH_ROWS is left as it was, the last
// element is no longer the row of object 995 and the build stops. A row added at the end means
// changing both the count and this number.
static_assert(patch_info[OBJECT_PATCH_ROWS - 1].object_number == 995);

// What is known of a radar beyond its row in patch_info. The range here is a small class number
// and is separate from the engagement range of the row: object 77 has 5 here and 2703360 there.
struct Radar {
  int32_t object;
  int32_t range;  // class: 10 or 5
  int32_t floor;  // world units
};
// The list alone decides what counts as a radar. Its five objects also have rows in patch_info,
// all with threat type 7, but nothing in the code ties the two tables together, so a new radar
// needs an entry in both. Order does not matter as long as an object is listed once; with two
// entries the first would be used.
constexpr Radar radars[] = {
    {46, 10, 128000}, {77, 5, 12800}, {111, 10, 128000}, {328, 5, 76800}, {526, 5, 12800},
};

// Searches the list from the top and quietly returns null for anything that is not in it. This is
// the form for asking whether an object is a radar; get_radar is the form for callers that take it
// for granted. With five entries a plain search is enough, and no index is kept.
const Radar* find_radar(int32_t object) {
  for (const Radar& radar : radars) {
    if (radar.object == object) return &radar;
  }
  return nullptr;
}

// Search for callers that must have a radar: a miss is reported through VREL_FATAL as an error of
// the caller. The null pointer is still returned after the report, so the callers test the result
// before they read from it.
const Radar* get_radar(int32_t object) {
  const Radar* radar = find_radar(object);
  // The name comes from the lookup in patch_info, which has an answer for any number, even a
  // negative one, so the message can be built for a bad object too. Object 84 would read "Object
  // 84(SA8 Romb (SAM)) not a radar".
  if (radar == nullptr) VREL_FATAL("Object %d(%s) not a radar", object, get_patched_object_name(object));
  return radar;
}

// Copies a name into a fixed field of a header, where size is the whole field including the
// terminator. A name that is too long is reported and not copied, so the field keeps the text it
// had, which for a header covered by the default pass is its "Unnamed" text. The arguments what
// and object serve the message only.
void copy_name(char* field, int32_t size, const char* name, const char* what, int32_t object) {
  if (length_of(name) >= size) {
    VREL_FATAL("Patched %s name too long for object %d(%s). Memory corruption!!!", what, object, name);
    // Leaves without writing, so the copy below is reached only by names that fit, whatever
    // VREL_FATAL does after its report.
    return;
  }
  // The name goes through "%s" and is not used as the format itself, so a percent sign in it would
  // be copied as it stands. The size bounds the write, and snprintf adds the terminator.
  std::snprintf(field, static_cast<std::size_t>(size), "%s", name);
}

// Sets or clears the one hard target bit and leaves the other game flags of the header as they
// were. Clearing matters as much as setting: the default pass turns the bit on, and a row without
// the flag, such as the trees, has to turn it off again.
void set_hard_target(Object3dHeader* header, bool hard) {
  header->game_flags = hard ? header->game_flags | OBJECT_HARD_TARGET
                            : header->game_flags & ~OBJECT_HARD_TARGET;
}

}  // namespace

// Finds the row of an object, or null when the number is out of range or has no row. Object 9
// gives row 2, the Sidewinder, while object 8 has no row and gives null. The pointer leads into
// the constant table, so it stays valid for the whole run and the caller must not free it.
const ObjectPatch* find_object_patch(int32_t object) {
  // Has to come before the array read: a negative number would turn into a huge index in the cast
  // below, and one above the maximum would read past the end.
  if (object < 0 || object > MAX_GAME_OBJECT_NUMBER) return nullptr;
  const int32_t row = row_of_object[static_cast<std::size_t>(object)];
  return row < 0 ? nullptr : &patch_info[row];
}

// The long name as the table has it, whether or not the headers have been patched. An object
// without a row, or a number out of range, gets the fixed text, so the caller can print the result
// without a null test.
const char* get_patched_object_name(int32_t object) {
  const ObjectPatch* row = find_object_patch(object);
  return row != nullptr ? row->long_name : UNNAMED_OBJECT;
}

// The threat type is read from the row each time because patch_3d_object_headers does not store it
// in the header. The result 0 has two meanings that the caller cannot tell apart: no row at all,
// or a row with type 0, as trees and craters have.
int32_t get_threat_type(int32_t object) {
  const ObjectPatch* row = find_object_patch(object);
  return row != nullptr ? row->threat_type : 0;
}

// Answers 1 or 0 and raises no error, so it is the question to ask before the two functions below,
// which treat an object that is not a radar as fatal.
int32_t object_is_radar(int32_t object) { return find_radar(object) != nullptr ? 1 : 0; }

// The range class of a radar, 10 for object 46 and 5 for object 77. For an object that is not in
// the list, get_radar reports the error, and 0 is returned if the program goes on.
int32_t get_object_radar_range(int32_t object) {
  const Radar* radar = get_radar(object);
  return radar != nullptr ? radar->range : 0;
}

// The floor of a radar in world units, 128000 for object 46 and 76800 for object 328. It has the
// same condition as the range: the object must be in the radar list, or the error is reported and
// the result is 0.
int32_t get_object_radar_floor(int32_t object) {
  const Radar* radar = get_radar(object);
  return radar != nullptr ? radar->floor : 0;
}

// The usual call, with the built-in table. The form with arguments does the work and accepts other
// rows, but the lookups above go on answering from patch_info whatever rows were applied.
void patch_3d_object_headers() { patch_3d_object_headers(patch_info, OBJECT_PATCH_ROWS); }

// Works in two passes: defaults for the headers first, then the rows on top. The order is
// essential, since defaults written last would wipe out the rows. Because the first pass resets
// the fields, a repeated call leaves nothing of an earlier set of rows in the headers it covers.
// rows must hold at least count entries; with a count of 0 the headers are left with the defaults.
void patch_3d_object_headers(const ObjectPatch* rows, int32_t count) {
  for (int32_t object = 0; object < PATCHED_HEADER_COUNT; ++object) {
    // Not every number has a usable object, so the check comes before the header pointer is
    // fetched and written through.
    if (!is_3d_object_number_valid(object)) continue;
    Object3dHeader* header = object_3d_headers[object];
    header->strength = INDESTRUCTIBLE;
    header->armour = INDESTRUCTIBLE;
    // The number in the text shows which object lacks a row when the name turns up in the game:
    // object 8 becomes "!! Unnamed Object 8 !!". Unlike copy_name, this write would cut a text
    // that is too long to the size of the field and report nothing.
    std::snprintf(header->long_name, sizeof header->long_name, "!! Unnamed Object %d !!", object);
    std::snprintf(header->short_name, sizeof header->short_name, "!Unnamed %d!", object);
    // An object without a row counts as a hard target, in keeping with its full strength and
    // armour.
    set_hard_target(header, true);
    header->effect_kind = 0;
    header->value = DEFAULT_VALUE;
    // With no row there is no engagement range. Many rows, such as buildings and trucks, have 0
    // here as well, so 0 does not show that a row is missing.
    header->engagement_range = 0;
  }
  // Applies the rows from first to last, so if a number occurs twice the later row stays in the
  // header. The index used by the lookups keeps the earlier one, and header and lookup would then
  // disagree; each object number should have one row.
  for (int32_t i = 0; i < count; ++i) {
    const ObjectPatch& row = rows[i];
    // A row may name an object that is not valid at present. It is passed over without an error,
    // so the same table can serve whatever set of objects is there. The test does not look at
    // PATCHED_HEADER_COUNT, so a valid object beyond that count still gets its row, though it had
    // no defaults.
    if (!is_3d_object_number_valid(row.object_number)) continue;
    Object3dHeader* header = object_3d_headers[row.object_number];
    // Row 84 traced through the lines below: strength 30, armour 1, the names "SA8 Romb (SAM)" and
    // "SA8(SAM)", the hard target bit set, effect kind 3, value 50000 and engagement range
    // 3072000.
    header->strength = row.strength;
    header->armour = row.armour;
    // Goes through copy_name because the rows may come from a caller, and their names have not
    // passed the compile-time check. If one name is refused, the rest of the row is still applied
    // once copy_name returns.
    copy_name(header->long_name, OBJECT_LONG_NAME_SIZE, row.long_name, "long", row.object_number);
    copy_name(header->short_name, OBJECT_SHORT_NAME_SIZE, row.short_name, "short", row.object_number);
    // The table and the header each have their own constant for a hard target, so the bit is
    // tested in the row and handed on as true or false, not copied over. Other bits in the row's
    // flags have no effect here.
    set_hard_target(header, (row.flags & PATCH_HARD_TARGET) != 0);
    header->effect_kind = row.effect_kind;
    header->value = row.value;
    // The last column of the row, the threat type, is left out of the header on purpose of the
    // lookup: get_threat_type reads it from patch_info, so rows from a caller do not change it.
    header->engagement_range = row.range;
  }
}

}  // namespace vrel
