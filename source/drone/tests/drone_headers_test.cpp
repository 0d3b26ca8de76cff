// The drone header table against our list of drone types, the versus
// game's changes and the liveries.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "library/maths/trig_tables.h"
#include "library/testkit/test_support.h"
#include "library/testkit/test_theatre.h"
#include "source/drone/drone_headers.h"
#include "source/menus/missions.h"

namespace vrel {
namespace {

// Our drone types, written once as a list apart from the code's table:
// object | name | class | air row | ship row | alternative colours |
// slot: weapon type name x initial load | main slot.
const char* const DRONE_ROWS = R"(
| 3 | A10 Thunderbolt | 2 | 1 | 6 |  | 0: 38 Cannon x unlimited; 1: 36 Bomb x 4 | 0 |
| 34 | C130 Hercules | 2 | 0 | 6 | yes | none | 0 |
| 54 | BMP2 (APC) | 4 | 4 | 6 | yes | 1: 39 AntiTank x 5; 2: 31 AAA x 500 | 1 |
| 64 | TX52C Zarnok | 1 | 3 | 6 |  | 0: 1 Chain Gun x 1200; 1: 3 AGM-114B x 16; 2: 6 Stinger x 4 | 0 |
| 68 | Challenger (MBT) | 3 | 4 | 6 |  | 1: 28 Tank Gun x unlimited | 1 |
| 71 | MAZ543 (SCUD) | 4 | 4 | 6 | yes | 1: 34 x 1 | 1 |
| 74 | MLRS AFV | 5 | 4 | 6 | yes | 1: 29 MLRS x 24 | 1 |
| 77 | Giraffe Mobile Radar | 4 | 4 | 6 | yes | none | 0 |
| 80 | Patriot Launcher | 4 | 4 | 6 |  | 2: 45 Patriot x unlimited | 2 |
| 84 | SA8 Romb (SAM) | 4 | 4 | 6 | yes | 2: 47 SA8-SAM x unlimited | 2 |
| 87 | SA13 Strela (SAM) | 4 | 4 | 6 | yes | 2: 48 SA13-SAM x unlimited | 2 |
| 90 | T62 (MBT) | 3 | 4 | 6 | yes | 1: 28 Tank Gun x unlimited | 1 |
| 93 | T80 (MBT) | 3 | 4 | 6 | yes | 1: 28 Tank Gun x unlimited | 1 |
| 96 | Warrior (APC) | 4 | 4 | 6 |  | 1: 39 AntiTank x 4 | 1 |
| 99 | ZSU23 Shilka (AAA) | 4 | 4 | 6 | yes | 2: 40 ZSU23-AAA x unlimited | 2 |
| 100 | ZSU23 Shilka (AAA) | 4 | 4 | 6 | yes | 2: 40 ZSU23-AAA x unlimited | 2 |
| 103 | TX52D Zarnok Dremmet | 1 | 3 | 6 |  | none | 0 |
| 130 | LHA Tarawa | 7 | 4 | 1 |  | 2: 40 ZSU23-AAA x unlimited | 2 |
| 201 | BRDM2 (APC) | 4 | 4 | 6 | yes | 2: 60 SA7-SAM x 5 | 2 |
| 203 | SA9 Gaskin (SAM) | 4 | 4 | 6 | yes | 2: 42 SA9-SAM x unlimited | 2 |
| 204 | D30 Howitzer | 5 | 4 | 6 | yes | 1: 49 D30 Shell x unlimited | 1 |
| 205 | D30 Howitzer (Dugin) | 5 | 4 | 6 | yes | 1: 49 D30 Shell x unlimited | 1 |
| 206 | Coastal Gun Emplacement | 5 | 4 | 6 |  | 1: 61 x unlimited | 1 |
| 207 | Silkworm Launcher | 5 | 4 | 6 |  | 1: 62 x 1 | 1 |
| 208 | M113 (APC) | 4 | 4 | 6 | yes | 2: 31 AAA x unlimited; 3: 60 SA7-SAM x 5 | 2 |
| 211 | M163 Vulcan | 4 | 4 | 6 | yes | 2: 40 ZSU23-AAA x unlimited | 2 |
| 214 | Breastwork | 6 | 4 | 6 |  | none | 0 |
| 215 | Road Bridge | 6 | 4 | 6 |  | none | 0 |
| 216 | Truck (Civilian) | 4 | 4 | 6 |  | none | 0 |
| 219 | Truck (Military) | 4 | 4 | 6 | yes | none | 0 |
| 222 | KR 17 Vrel | 1 | 3 | 6 | yes | 0: 19 TurretGun x 1470; 1: 30 x 40; 2: 54 R60 AAM x 4 | 0 |
| 225 | F15 Eagle | 2 | 2 | 6 |  | 0: 38 Cannon x 512; 1: 36 Bomb x 4; 2: 50 Sidewinder AAM x 4 | 0 |
| 228 | MIG 27 Flogger | 2 | 2 | 6 | yes | 0: 38 Cannon x 700; 1: 36 Bomb x 4; 2: 54 R60 AAM x 4 | 1 |
| 231 | F16 Fighting Falcon | 2 | 2 | 6 |  | 0: 38 Cannon x 675; 1: 36 Bomb x 4; 2: 50 Sidewinder AAM x 4; 3: 51 Sparrow AAM x 4 | 0 |
| 234 | MIG 29 Fulcrum | 2 | 2 | 6 |  | 0: 38 Cannon x 250; 1: 36 Bomb x 2; 2: 53 R73 AAM x 4; 3: 52 R27 AAM x 4 | 1 |
| 237 | SU 25 Frogfoot | 2 | 1 | 6 | yes | 0: 38 Cannon x 250; 1: 36 Bomb x 8; 2: 30 x 40 | 0 |
| 240 | T62 (MBT) Dug-in | 3 | 4 | 6 | yes | 1: 28 Tank Gun x unlimited | 1 |
| 244 | M1A1 Abrams (MBT) | 3 | 4 | 6 |  | 1: 28 Tank Gun x unlimited | 1 |
| 253 | Romeo class Submarine | 7 | 4 | 2 |  | none | 0 |
| 256 | BRDM2 with SAGGER (APC) | 4 | 4 | 6 | yes | 1: 39 AntiTank x 11 | 1 |
| 257 | Crater (mobile size 2) | 6 | 4 | 6 |  | none | 0 |
| 299 | M109 Self Propelled Howitzer | 5 | 4 | 6 | yes | 0: 55 155mm Howitzer x unlimited | 0 |
| 307 | UH60 Blackhawk | 1 | 3 | 6 |  | 2: 56 MiniGun x unlimited | 2 |
| 316 | OSA Missile Boat | 7 | 4 | 5 |  | 1: 57 Styx SSM x 4; 2: 31 AAA x unlimited; 3: 46 Rapier x 4 | 1 |
| 320 | Frigate (OHP Class) | 7 | 4 | 3 |  | 0: 31 AAA x unlimited; 1: 59 Harpoon SSM x 4; 2: 58 Standard SAM x 36 | 0 |
| 347 | Mine Layer | 7 | 4 | 4 |  | none | 0 |
| 398 | Fuel Bowser | 4 | 4 | 6 | yes | none | 0 |
| 401 | Mine Sweeper | 7 | 4 | 4 |  | none | 0 |
| 416 | Military Supply Barge | 7 | 4 | 4 | yes | none | 0 |
| 419 | Civilian Supply Barge | 7 | 4 | 4 |  | none | 0 |
| 422 | Car | 4 | 4 | 6 |  | none | 0 |
| 426 | Truck (Civilian) | 4 | 4 | 6 |  | none | 0 |
| 447 | Tent | 6 | 4 | 6 |  | none | 0 |
| 450 | GDF SPAAG | 4 | 4 | 6 | yes | 2: 40 ZSU23-AAA x unlimited | 2 |
| 453 | F18 Hornet | 2 | 2 | 6 |  | 0: 38 Cannon x 675; 1: 36 Bomb x 4; 2: 50 Sidewinder AAM x 4; 3: 51 Sparrow AAM x 4 | 0 |
| 456 | Leopard (MBT) | 3 | 4 | 6 | yes | 1: 28 Tank Gun x unlimited | 1 |
| 460 | Leopard Biber Bridgelayer | 4 | 4 | 6 | yes | none | 0 |
| 464 | Leopard AEV/ARV | 4 | 4 | 6 | yes | none | 0 |
| 469 | Tracked Rapier (SAM) | 4 | 4 | 6 | yes | 2: 46 Rapier x unlimited | 2 |
| 472 | Fuel Bladders | 6 | 4 | 6 |  | none | 0 |
| 473 | Supply Pallets | 6 | 4 | 6 |  | none | 0 |
| 484 | Submarine (Type 209) | 7 | 4 | 2 |  | none | 0 |
| 489 | Meko 200 Class Frigate | 7 | 4 | 3 |  | 0: 31 AAA x unlimited; 1: 59 Harpoon SSM x 4; 2: 58 Standard SAM x 36 | 0 |
| 496 | MT LBUS Jamming Vehicle | 4 | 4 | 6 | yes | none | 0 |
| 504 | Unmanned Aircraft | 2 | 2 | 6 |  | none | 0 |
| 507 | AH1W SuperCobra | 1 | 3 | 6 | yes | 0: 19 TurretGun x 500; 2: 50 Sidewinder AAM x 4 | 0 |
| 514 | Patrol Boat | 7 | 4 | 5 |  | 0: 31 AAA x unlimited; 1: 59 Harpoon SSM x 4; 2: 58 Standard SAM x 36 | 0 |
| 516 | Tug | 7 | 4 | 4 |  | none | 0 |
| 523 | Diesel Locomotive | 8 | 4 | 6 |  | none | 0 |
| 526 | Long Track Mobile EWR | 4 | 4 | 6 | yes | none | 0 |
| 532 | MT LBU Command APC | 4 | 4 | 6 | yes | none | 0 |
| 556 | Rail Tanker | 8 | 4 | 6 |  | none | 0 |
| 559 | Rail Tank Transporter | 8 | 4 | 6 | yes | none | 0 |
| 562 | Rail Wagon | 8 | 4 | 6 |  | none | 0 |
| 565 | Lifeboat | 7 | 4 | 4 |  | none | 0 |
| 571 | Cargo Ship | 7 | 4 | 2 |  | none | 0 |
| 574 | Oil Tanker | 7 | 4 | 0 |  | none | 0 |
| 577 | F14a Tomcat | 2 | 2 | 6 |  | 0: 38 Cannon x 512; 1: 36 Bomb x 4; 2: 50 Sidewinder AAM x 4 | 0 |
| 607 | KR 17 Vrel | 1 | 3 | 6 |  | 0: 19 TurretGun x 1470; 1: 16 S8 x 40; 2: 10 UPK23/250 x 250; 3: 54 R60 AAM x 4 | 0 |
| 640 | Infantry | 9 | 4 | 6 |  | none | 2 |
| 686 | MI 17 Hip H | 1 | 3 | 6 |  | 0: 30 x 40 | 0 |
| 743 | Infantry | 9 | 4 | 6 |  | none | 2 |
| 792 | Mortar | 5 | 4 | 6 | yes | 1: 25 Mortar x unlimited | 1 |
| 852 | DSHK Heavy Machine Gun | 9 | 4 | 6 |  | 0: 23 DSHK Machine gun x 1000; 1: 23 DSHK Machine gun x 1000; 2: 23 DSHK Machine gun x 1000; 3: 23 DSHK Machine gun x 1000 | 2 |
| 912 | UAZ Jeep | 4 | 4 | 6 | yes | none | 0 |
| 916 | Infantry | 9 | 4 | 6 |  | 0: 24 AK47 x 500; 1: 24 AK47 x 500; 2: 24 AK47 x 500; 3: 24 AK47 x 500 | 2 |
| 917 | Infantry | 9 | 4 | 6 |  | 0: 21 PG7 rocket x 6; 1: 21 PG7 rocket x 6; 2: 21 PG7 rocket x 6; 3: 21 PG7 rocket x 6 | 2 |
| 918 | Infantry | 9 | 4 | 6 |  | 0: 22 x 6; 1: 22 x 6; 2: 22 x 6; 3: 22 x 6 | 2 |
| 919 | Infantry | 9 | 4 | 6 |  | 0: 24 AK47 x 500; 1: 24 AK47 x 500; 2: 24 AK47 x 500; 3: 24 AK47 x 500 | 2 |
| 920 | Infantry | 9 | 4 | 6 |  | 0: 21 PG7 rocket x 6; 1: 21 PG7 rocket x 6; 2: 21 PG7 rocket x 6; 3: 21 PG7 rocket x 6 | 2 |
| 921 | Infantry | 9 | 4 | 6 |  | 0: 22 x 6; 1: 22 x 6; 2: 22 x 6; 3: 22 x 6 | 2 |
| 924 | HMMWV Vehicle | 4 | 4 | 6 |  | none | 0 |
| 932 | Antonov AN 12BP CUB A | 2 | 0 | 6 |  | none | 0 |
| 966 | M2 Heavy Machine Gun | 9 | 4 | 6 |  | 0: 23 DSHK Machine gun x 1000; 1: 23 DSHK Machine gun x 1000; 2: 23 DSHK Machine gun x 1000; 3: 23 DSHK Machine gun x 1000 | 2 |
| 984 | Infantry | 9 | 4 | 6 |  | none | 2 |
| 987 | Infantry | 9 | 4 | 6 |  | 0: 24 AK47 x 500; 1: 24 AK47 x 500; 2: 24 AK47 x 500; 3: 24 AK47 x 500 | 2 |
| 988 | Infantry | 9 | 4 | 6 |  | 0: 26 M47 Dragon x 6; 1: 26 M47 Dragon x 6; 2: 26 M47 Dragon x 6; 3: 26 M47 Dragon x 6 | 2 |
| 989 | Infantry | 9 | 4 | 6 |  | 0: 27 x 6; 1: 27 x 6; 2: 27 x 6; 3: 27 x 6 | 2 |
| 990 | KR 17 Vrel | 1 | 3 | 6 | yes | 0: 19 TurretGun x 1470; 1: 18 9M114 x 4; 2: 10 UPK23/250 x 500; 3: 54 R60 AAM x 4 | 0 |
| 994 | Red Flag | 6 | 4 | 6 |  | none | 0 |
| 995 | Blue Flag | 6 | 4 | 6 |  | none | 0 |
| 1013 | Casualty | 9 | 4 | 6 |  | none | 2 |
| 1014 | Pontoon Raft | 7 | 4 | 4 |  | none | 0 |
| 1016 | Landing Craft | 7 | 4 | 4 |  | none | 0 |
)";

// What a versus game against Zarnok changes.
const char* const ZARNOK_CHANGES = R"(
- 74 MLRS AFV: weapons: 1: 29 MLRS x 12
- 80 Patriot Launcher: alternative colours on
- 96 Warrior (APC): alternative colours on
- 206 Coastal Gun Emplacement: alternative colours on
- 207 Silkworm Launcher: alternative colours on
- 216 Truck (Civilian): alternative colours on
- 222 KR 17 Vrel: weapons: 0: 38 Cannon x 1200; 1: 4 HydraM255 x 128; 2: 56 MiniGun x 4000; 3: 5 HydraM261 x 128
- 228 MIG 27 Flogger: weapons: 0: 38 Cannon x 1200; 1: 36 Bomb x 4; 2: 54 R60 AAM x 4, main slot 0
- 234 MIG 29 Fulcrum: weapons: 2: 53 R73 AAM x 4; 3: 52 R27 AAM x 4, main slot 0
- 237 SU 25 Frogfoot: weapons: 0: 38 Cannon x 250; 2: 53 R73 AAM x 2
- 253 Romeo class Submarine: alternative colours on
- 416 Military Supply Barge: ship row 2
- 419 Civilian Supply Barge: alternative colours on, ship row 2
- 422 Car: alternative colours on
- 426 Truck (Civilian): alternative colours on
- 484 Submarine (Type 209): alternative colours on
- 507 AH1W SuperCobra: weapons: 0: 1 Chain Gun x 600; 1: 3 AGM-114B x 16; 2: 6 Stinger x 4
- 514 Patrol Boat: ship row 3
- 571 Cargo Ship: alternative colours on
- 607 KR 17 Vrel: weapons: 0: 38 Cannon x 1200; 1: 4 HydraM255 x 128; 2: 56 MiniGun x 4000; 3: 5 HydraM261 x 128
)";

// Strips spaces only; tabs stay. Text that is empty or all spaces returns early, because substr
// with npos as its start would throw.
std::string trim(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Cuts s at each occurrence of by and trims every piece. Empty pieces are kept, so n separators
// give n + 1 parts and a cell keeps its position even when its neighbour is blank. The separator
// must not be empty: find would then match at from each time and the loop would not advance.
std::vector<std::string> split(const std::string& s, const std::string& by) {
  std::vector<std::string> parts;
  std::size_t from = 0;
  for (std::size_t at; (at = s.find(by, from)) != std::string::npos; from = at + by.size()) {
    parts.push_back(trim(s.substr(from, at - from)));
  }
  // The text after the last separator; with no separator at all this is the whole of s, so the
  // result has at least one part.
  parts.push_back(trim(s.substr(from)));
  return parts;
}

// Drops blank lines, such as the one right after the opening of a raw string. The lines that are
// kept come back untrimmed, since the callers cut them by fixed position: one bar at each end of a
// table row, two characters of "- " before a change.
std::vector<std::string> lines(const char* text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!trim(line).empty()) out.push_back(line);
  }
  return out;
}

// "0: 38 Cannon x unlimited; 1: 36 Bomb x 4" (or "none") into the row.
void read_slots(const std::string& text, DroneHeader& h) {
  // Both arrays are cleared first, so the text describes the complete armament and a slot it
  // leaves out ends up empty, whatever the row held before. The versus game changes below depend
  // on this when they start from an armed row.
  for (int s = 0; s < DRONE_WEAPON_SLOTS; ++s) h.weapon_types[s] = h.initial_loads[s] = 0;
  if (text == "none") return;
  for (const std::string& slot : split(text, "; ")) {
    // For "1: 36 Bomb x 4" the slot is the number before the first colon, here 1.
    const int index = std::stoi(slot.substr(0, slot.find(':')));
    // The assertion guards the array writes below. ASSERT_TRUE leaves only this function, and
    // works only because it returns void; the caller goes on with the slots read so far.
    ASSERT_TRUE(index >= 0 && index < DRONE_WEAPON_SLOTS) << slot;
    // stoi skips the blank after the colon and stops at the first character that is not a digit,
    // so " 55 155mm Howitzer x unlimited" gives 55.
    h.weapon_types[index] = std::stoi(slot.substr(slot.find(':') + 1));
    // The load is searched from the right, so only the last " x " counts; the 3 is the length of
    // that separator. It also works for a type without a name: "1: 34 x 1" gives "1".
    const std::string load = slot.substr(slot.rfind(" x ") + 3);
    h.initial_loads[index] = load == "unlimited" ? UNLIMITED_ROUNDS : std::stoi(load);
  }
}

// One line of the list. The header is filled in the same form that read_back produces, so that the
// two can be compared through describe.
struct ListedRow {
  int32_t object;
  std::string name;
  DroneHeader header;
};

// Turns the written list into headers without asking the code's own table, which keeps the
// expectation independent of what is tested.
std::vector<ListedRow> listed_rows() {
  std::vector<ListedRow> rows;
  for (const std::string& line : lines(DRONE_ROWS)) {
    // The outer bars are cut off before splitting; otherwise there would be an empty cell at
    // either end and ten cells instead of eight.
    const std::vector<std::string> cell = split(line.substr(1, line.size() - 2), "|");
    EXPECT_EQ(cell.size(), 8u) << line;
    // A non-fatal check and a skip, as ASSERT cannot be used in a function that returns a value.
    // Skipping keeps the cell indices below within range, and the missing row also shows up in the
    // row count of the test.
    if (cell.size() != 8) continue;
    ListedRow r{std::stoi(cell[0]), cell[1], {}};
    // Every listed row is a drone type. Only the exact word "yes" turns the alternative colours
    // on; a blank cell means off.
    r.header.flags = DRONE_HEADER_IS_DRONE | (cell[5] == "yes" ? DRONE_HEADER_ALTERNATIVE_COLOURS : 0);
    r.header.drone_class = std::stoi(cell[2]);
    r.header.air_row = std::stoi(cell[3]);
    r.header.ship_row = std::stoi(cell[4]);
    read_slots(cell[6], r.header);
    r.header.main_weapon_slot = std::stoi(cell[7]);
    rows.push_back(r);
  }
  return rows;
}

// Each row as the getters give it.
DroneHeader read_back(int32_t object) {
  // Flags and main slot come from the header itself, the other fields from their single getters.
  // The object number may lie outside the table: one test below passes such numbers on purpose.
  DroneHeader h{};
  h.flags = get_drone_header(object).flags;
  h.drone_class = get_drone_header_class(object);
  h.air_row = get_drone_header_aircraft_type(object);
  h.ship_row = get_drone_header_ship_type(object);
  for (int s = 0; s < DRONE_WEAPON_SLOTS; ++s) {
    h.weapon_types[s] = get_drone_header_weapon_type(object, s);
    h.initial_loads[s] = get_drone_header_weapon_initial_load(object, s);
  }
  h.main_weapon_slot = get_drone_header(object).main_weapon_slot;
  return h;
}

// Rows are compared as text, so a failed comparison prints both rows in full. Each slot is written
// as type x load: the wingmen's row after its rearming below gives "38x1200 16x80 10x500 54x16
// 0x0". A new field in DroneHeader has to be added here and in read_back, or differences in it go
// unnoticed.
std::string describe(const DroneHeader& h) {
  std::ostringstream out;
  out << "flags " << h.flags << " class " << h.drone_class << " air " << h.air_row << " ship "
      << h.ship_row << " slots";
  for (int s = 0; s < DRONE_WEAPON_SLOTS; ++s) out << " " << h.weapon_types[s] << "x" << h.initial_loads[s];
  out << " main " << h.main_weapon_slot;
  return out.str();
}

// A snapshot of every row as text. It holds no references into the live table, so one taken before
// a change can be compared with one taken after it.
std::map<int32_t, std::string> whole_table() {
  std::map<int32_t, std::string> table;
  for (int32_t object = 0; object < DRONE_HEADER_COUNT; ++object) table[object] = describe(read_back(object));
  return table;
}

// What an object number that is no drone type reads as. Air row 0 and ship row 0 are used by
// listed types (34 and 574), so a missing row is written with its own constant.
const DroneHeader DEFAULT_ROW = {0, 0, NO_AIR_ROW, NO_SHIP_ROW, {}, {}, 0};

TEST(DroneHeaders, StartUpTableHoldsOurDroneTypesAndTheDefaultElsewhere) {
  // The table is shared by all tests here and several of them rewrite rows, so each test starts by
  // filling it anew.
  initialise_drone_headers();
  const std::vector<ListedRow> rows = listed_rows();
  // Catches a row lost from the list or skipped while reading. Without it the loop below would
  // only report that row as a mismatch with the default.
  ASSERT_EQ(rows.size(), 104u);
  std::map<int32_t, const ListedRow*> by_object;
  // The map points into rows, which must therefore stay unchanged as long as by_object is used.
  // emplace refuses a second entry for the same object, which exposes a duplicate line.
  for (const ListedRow& r : rows) EXPECT_TRUE(by_object.emplace(r.object, &r).second) << r.object;
  // Goes through every number, not just the listed ones, so a type that the code's table has and
  // the list lacks fails as well.
  for (int32_t object = 0; object < DRONE_HEADER_COUNT; ++object) {
    const auto listed = by_object.find(object);
    const DroneHeader& expected = listed == by_object.end() ? DEFAULT_ROW : listed->second->header;
    EXPECT_EQ(describe(read_back(object)), describe(expected))
        << object << (listed == by_object.end() ? "" : " " + listed->second->name);
    // The main weapon is the type in the main slot, not the first slot filled: 228 has main slot 1
    // and gives 36, its bombs, rather than the 38 in slot 0. Unarmed infantry such as 640 has main
    // slot 2 and gives 0.
    EXPECT_EQ(get_drone_header_main_weapon_type(object),
              expected.weapon_types[expected.main_weapon_slot]) << object;
  }
  // A tree is no drone type; the Blackhawk's one weapon is an unlimited minigun.
  EXPECT_EQ(describe(read_back(13)), describe(DEFAULT_ROW));
  EXPECT_EQ(get_drone_header_main_weapon_type(307), 56);
  EXPECT_EQ(get_drone_header_weapon_initial_load(307, 2), UNLIMITED_ROUNDS);
}

TEST(DroneHeaders, NumbersOutsideTheTableReadAsNoDroneAndAreNeverWritten) {
  initialise_drone_headers();
  const std::map<int32_t, std::string> before = whole_table();
  // The numbers just below and just past the table, then both ends of the integer range.
  for (int32_t object : {-1, DRONE_HEADER_COUNT, INT_MAX, INT_MIN}) {
    EXPECT_FALSE(is_drone_header_object(object));
    EXPECT_EQ(describe(read_back(object)), describe(DEFAULT_ROW)) << object;
    EXPECT_EQ(get_drone_header_main_weapon_type(object), 0);
    EXPECT_EQ(get_drone_colour_scheme(object, 2), 0);
    // The values are not zero, so a write that landed in some row of the table would show in the
    // snapshot compared after the loop.
    set_drone_weapon_types(object, 1, 2, 3, 4, 5);
    set_drone_weapon_loads(object, 1, 2, 3, 4, 5);
    // The source comes first, the destination second. Here a good row is copied to a number
    // outside the table; the next pair copies from outside onto 222, which must keep its row
    // rather than receive the default one.
    like_base(222, object);
    like_weapons(222, object);
    like_base(object, 222);
    like_weapons(object, 222);
  }
  EXPECT_EQ(whole_table(), before);
  // This asks only whether the number lies in the table, not whether it is a drone type: object 0
  // is not in the list and reads as the default row, yet counts as inside.
  EXPECT_TRUE(is_drone_header_object(0));
  EXPECT_TRUE(is_drone_header_object(DRONE_HEADER_COUNT - 1));
  // Slots outside the five read as empty.
  for (int32_t slot : {-1, DRONE_WEAPON_SLOTS, INT_MAX}) {
    // 852 is armed in slots 0 to 3, so a slot of -1 that was moved to 0 would give 23 instead of
    // 0.
    EXPECT_EQ(get_drone_header_weapon_type(852, slot), 0);
    EXPECT_EQ(get_drone_header_weapon_initial_load(852, slot), 0);
  }
}

TEST(DroneHeaders, RowCopiesAndRewritesTouchOnlyTheirFields) {
  initialise_drone_headers();
  // The wingmen's row is rearmed for each mission; its base stays.
  set_drone_weapon_types(990, 38, 16, 10, 54, 0);
  // Types and loads are set by separate calls; setting the types alone leaves the old loads in
  // place.
  set_drone_weapon_loads(990, 1200, 80, 500, 16, 0);
  EXPECT_EQ(describe(read_back(990)), describe({DRONE_HEADER_IS_DRONE | DRONE_HEADER_ALTERNATIVE_COLOURS,
                                                1, 3, 6, {38, 16, 10, 54, 0}, {1200, 80, 500, 16, 0}, 0}));
  // A ship's base over a tank keeps the tank's gun; a jet's weapons over it
  // keep the ship's base.
  like_base(320, 93);
  // The base is the flags, class, air row and ship row: 3, 4, 6 with alternative colours becomes
  // 7, 4, 3 without them. Gun, load and main slot 1 remain those of the tank, although the
  // frigate's main slot is 0.
  EXPECT_EQ(describe(read_back(93)),
            describe({DRONE_HEADER_IS_DRONE, 7, 4, 3, {0, 28}, {0, UNLIMITED_ROUNDS}, 1}));
  like_weapons(234, 93);
  // All slots are replaced, loads included: the unlimited gun in slot 1 gives way to 36 with 2
  // rounds. The main slot reads 1 in both rows.
  EXPECT_EQ(describe(read_back(93)),
            describe({DRONE_HEADER_IS_DRONE, 7, 4, 3, {38, 36, 53, 52}, {250, 2, 4, 4}, 1}));
  // Row 0 is inside the table and holds the default, so unlike a source outside the table it is
  // copied, and 93 stops being a drone type.
  like_base(0, 93);
  EXPECT_EQ(get_drone_header(93).flags, 0);
}

TEST(DroneHeaders, VersusGameChangesItsTwentyRowsAndTheSwitchBackRestoresTheTable) {
  initialise_drone_headers();
  const std::map<int32_t, std::string> start = whole_table();
  // What each listed change makes of the start-up row.
  std::map<int32_t, std::string> expected = start;
  for (const std::string& line : lines(ZARNOK_CHANGES)) {
    const int32_t object = std::stoi(line.substr(2));
    // Read before the switch, so each change is applied to the start-up row and the fields it does
    // not name keep their start-up values.
    DroneHeader h = read_back(object);
    // In "- 514 Patrol Boat: ship row 3" the changes begin two characters after the first colon,
    // so a name in this list must not contain a colon.
    const std::string changes = line.substr(line.find(':') + 2);
    // Changes are parted by a comma, slots by a semicolon, so a whole armament stays in one piece:
    // the line of 228 gives a "weapons: " change and a "main slot 0" change.
    for (const std::string& change : split(changes, ", ")) {
      // The branches after this one use rfind with position 0, which can match only at the very
      // start and so tests for a prefix. The number passed to substr in each is the length of that
      // prefix.
      if (change == "alternative colours on") {
        h.flags |= DRONE_HEADER_ALTERNATIVE_COLOURS;
      } else if (change.rfind("ship row ", 0) == 0) {
        h.ship_row = std::stoi(change.substr(9));
      } else if (change.rfind("main slot ", 0) == 0) {
        h.main_weapon_slot = std::stoi(change.substr(10));
      } else if (change.rfind("weapons: ", 0) == 0) {
        // This replaces the armament as a whole: the line of 234 names only slots 2 and 3, so its
        // cannon and bombs in 0 and 1 go.
        read_slots(change.substr(9), h);
      } else {
        // A misspelt change fails the test instead of being passed over.
        ADD_FAILURE() << "unread change: " << change;
      }
    }
    expected[object] = describe(h);
  }
  int differing = 0;
  // Both maps have the same keys, as expected began as a copy of start. A listed change that
  // altered nothing would leave the count below twenty.
  for (const auto& [object, text] : expected) differing += text != start.at(object);
  EXPECT_EQ(differing, 20);

  // The wingmen's row of the last mission is not part of the start-up table.
  set_drone_weapon_types(990, 38, 0, 0, 0, 0);
  // Read again after the rearming, so the comparison below demands that the switch to the versus
  // game leaves this row as the mission set it.
  expected[990] = describe(read_back(990));
  initialise_drones_for_zarnok();
  EXPECT_EQ(whole_table(), expected);
  EXPECT_EQ(get_drone_header_weapon_type(222, 1), 4);
  EXPECT_EQ(get_drone_header_weapon_initial_load(222, 1), 128);
  EXPECT_EQ(get_drone_header_ship_type(419), 2);
  // 234 and 237 lose the slots their new arms leave out.
  EXPECT_EQ(get_drone_header_weapon_type(234, 0), 0);
  EXPECT_EQ(get_drone_header_weapon_type(237, 1), 0);

  initialise_drones_for_vrel();
  // The start snapshot was taken before 990 was rearmed, so the switch back must reset that row
  // too, not only the twenty changed ones.
  EXPECT_EQ(whole_table(), start);
  EXPECT_EQ(get_drone_header(422).flags & DRONE_HEADER_ALTERNATIVE_COLOURS, 0);
  EXPECT_EQ(get_drone_header_ship_type(419), 4);
}

TEST(DroneHeaders, OnlyEnemiesOfAlternativeTypesWearTheColoursAndNeverInKorea) {
  test_support::TemporaryTree tree;
  compute_trig_tables();
  // Both theatres are written before the first set_map call, since the cases below switch between
  // the two maps.
  for (const char* theatre : {"vurav.wz", "korea.wz"}) {
    test_support::write_test_theatre(tree.cwd(), theatre, test_support::make_test_grid());
  }
  initialise_drone_headers();
  // The two enemy rows for Korea use types that have the alternative colours flag (93 and 34), so
  // their 0 comes from the map and not from the type.
  const struct {
    int32_t map, object, side, scheme;
  } cases[] = {
      {MAP_VURAV, 93, 2, 1},   // enemy T80
      {MAP_VURAV, 93, 1, 0},   // allied T80
      {MAP_VURAV, 68, 2, 0},   // an enemy Challenger keeps its own colours
      {MAP_VURAV, 13, 2, 0},   // trees
      {MAP_VURAV, 422, 2, 0},  // a car, until a versus game
      {MAP_KOREA, 93, 2, 0},
      {MAP_KOREA, 34, 2, 0},
      {MAP_KOREA, 93, 1, 0},
  };
  for (const auto& c : cases) {
    set_map(c.map);
    // Had the map not changed, the scheme would be checked for the wrong theatre; the allied T80
    // gives 0 on both maps and would hide that.
    ASSERT_EQ(get_map(), c.map);
    EXPECT_EQ(get_drone_colour_scheme(c.object, c.side), c.scheme)
        << "map " << c.map << " object " << c.object << " side " << c.side;
  }
  // The last case left the map on Korea, where the car would show 0 even with the versus game's
  // flag set.
  set_map(MAP_VURAV);
  initialise_drones_for_zarnok();
  EXPECT_EQ(get_drone_colour_scheme(422, 2), 1);
  initialise_drones_for_vrel();
  EXPECT_EQ(get_drone_colour_scheme(422, 2), 0);
}

}  // namespace
}  // namespace vrel
