// The formation table, walked row by row against the rows as written down
// once below (label, note, mark, count with the leader, leader's object,
// the members' objects in order), and the places of the rows whose
// geometry the game relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "source/drone/formation_table.h"

namespace vrel {
namespace {

// One formation as it is expected to be, kept apart from the table under test. The first test
// compares the count and the objects with formations[], the second rebuilds the name from label,
// note and mark. A deliberate change to the game's table therefore needs the same change here, or
// one of the two fails.
struct Row {
  // Index into formations[] and formation_name[]. Entry 0 there stands for no formation, so the
  // numbers begin at 1.
  int32_t number;
  const char* label;
  const char* note;
  const char* mark;
  // Counts the leader as well, so it is one more than the members expand to. Row 2 has 16: its
  // leader, then 3 + 12 others.
  int32_t count;
  int32_t leader;
  // The order counts, because entry i of the formation is compared with object i of the expanded
  // list: "99, 54, 201" and "54, 99, 201" are different formations here.
  const char* members;  // "3 x 54, 93"
};
// The number alone identifies a formation. Rows 32 and 57 agree in label, note, mark, leader and
// members, and other rows share a label and differ by their mark, such as the four rows of
// civilian traffic.
const Row rows[] = {
    {1, "Diamond of T80's", "{Allied}[Any],{Enemy}[Vurav]", "", 4, 93, "3 x 93"},
    {2, "Large set for testing", "{Allied}[Any],{Enemy}[Vurav]", "", 16, 54, "3 x 54, 12 x 93"},
    {3, "Armoured column", "{Allied}[Korea],{Any}[Vurav]", "#1", 16, 90,
     "7 x 90, 2 x 201, 2 x 99, 2 x 54, 2 x 203"},
    {4, "Air Defence", "{Allied}[Korea],{Any}[Vurav]", "", 7, 526, "4 x 84, 2 x 99"},
    {5, "Medium Patrol", "{Allied}[Any],{Enemy}[Vurav]", "", 4, 201, "99, 54, 201"},
    {6, "Small Military Truck Convoy", "{Any}[Any]", "", 3, 219, "2 x 219"},
    {7, "Civilian Traffic", "{Neutral}[Any]", "#1", 8, 422, "2 x 426, 4 x 422, 216"},
    {8, "Civilian Traffic", "{Neutral}[Any]", "#2", 9, 422, "6 x 422, 426, 216"},
    {9, "Civilian Traffic", "{Neutral}[Any]", "#3", 14, 422, "3 x 216, 9 x 422, 426"},
    {10, "Civilian Traffic", "{Neutral}[Any]", "#4", 12, 422, "5 x 422, 3 x 426, 3 x 216"},
    {11, "Fortifications", "{Allied}[Korea],{Any}[Vurav]", "", 16, 90,
     "7 x 90, 2 x 54, 2 x 99, 2 x 203, 2 x 201"},
    {12, "Airfield Armoured Defences (8000')", "{Allied}[Any],{Enemy}[Vurav]", "", 16, 54,
     "3 x 99, 4 x 90, 3 x 203, 2 x 256, 2 x 201, 54"},
    {13, "Light armour", "{None}[None]", "#1", 5, 208, "2 x 54, 201, 99"},
    {14, "Light armour", "{None}[None]", "#2", 4, 208, "208, 203, 54"},
    {15, "Air Defence", "{Enemy}[Korea]", "#2", 6, 77, "4 x 80, 219"},
    {16, "Armoured Battle Group", "{Allied}[Korea],{Any}[Vurav]", "", 16, 201,
     "8 x 90, 201, 2 x 54, 2 x 99, 2 x 203"},
    {17, "Medium Patrol", "{Allied}[Korea],{Any}[Vurav]", "#1", 4, 201, "54, 201, 203"},
    {18, "Medium Patrol", "{Allied}[Any],{Enemy}[Vurav]", "#2", 3, 201, "54, 99"},
    {19, "Armoured Battle Group", "{Enemy}[Korea]", "#1", 16, 208, "8 x 244, 3 x 208, 4 x 211"},
    {20, "Medium Patrol", "{Enemy}[Korea]", "#1", 4, 208, "2 x 208, 211"},
    {21, "Medium Patrol", "{Enemy}[Korea]", "#2", 3, 208, "208, 211"},
    {22, "Supply Column", "{Allied}[Korea]", "", 16, 54, "2 x 99, 2 x 203, 9 x 219, 2 x 398"},
    {23, "Medium Patrol", "{Enemy}[Korea]", "#8", 4, 208, "211, 219, 208"},
    {24, "Light Patrol", "{Enemy}[Korea]", "#8", 4, 219, "208, 2 x 219"},
    {25, "Armoured Battle Group", "{None}[None]", "#C1", 16, 208,
     "8 x 90, 2 x 203, 2 x 99, 256, 54, 201"},
    {26, "Battlefield Supply Group", "{Allied}[Any],{Enemy}[Vurav]", "#C1", 8, 201,
     "4 x 219, 256, 54, 201"},
    {27, "Artillery Battery", "{Allied}[Korea],{Any}[Vurav]", "#C2", 16, 204,
     "201, 2 x 203, 2 x 99, 2 x 256, 54, 7 x 204"},
    {28, "Fuel Dump", "{Any}[Any]", "", 10, 472, "9 x 472"},
    {29, "Supply Dump", "{Any}[Any]", "", 10, 473, "9 x 473"},
    {30, "Patrol", "{None}[None]", "", 4, 208, "450, 2 x 208"},
    {31, "Armoured Formation", "{None}[None]", "", 5, 208, "3 x 456, 450"},
    {32, "Battlefield Supply", "{Enemy}[Korea|Pakistan]", "", 8, 208, "4 x 219, 460, 2 x 208"},
    {33, "Armoured Column", "{None}[None]", "", 7, 469, "4 x 456, 208, 450"},
    {34, "Supply Column", "{Enemy}[Pakistan]", "", 7, 450, "4 x 219, 208, 450"},
    {35, "Supply Column", "{Enemy}[Korea|Pakistan]", "", 7, 211, "4 x 219, 208, 211"},
    {36, "Armoured Column", "{None}[None]", "", 7, 208, "4 x 456, 208, 211"},
    {37, "Air Defence", "{Enemy}[Korea]", "", 6, 77, "3 x 80, 211, 77"},
    {38, "Air Defence", "{Enemy}[Pakistan]", "", 6, 77, "3 x 469, 2 x 450"},
    {39, "Armoured Formation", "{None}[None]", "", 5, 208, "3 x 456, 211"},
    {40, "Military Truck Convoy", "{Any}[Any]", "", 10, 219, "9 x 219"},
    {41, "Bridge Laying", "{Enemy}[Pakistan]", "", 7, 460, "2 x 450, 464, 2 x 208, 469"},
    {42, "APC Formation", "{Allied}[Korea],{Any}[Vurav]", "#KC4", 16, 54,
     "3 x 54, 4 x 201, 4 x 256, 2 x 203, 2 x 99"},
    {43, "Large Armoured ECM group", "{Allied}[Korea],{Any}[Vurav]", "#KC10", 16, 201,
     "5 x 99, 3 x 203, 2 x 256, 2 x 54, 3 x 219"},
    {44, "Medium Armoured ECM group", "{Allied}[Korea],{Any}[Vurav]", "#KC10", 12, 496,
     "4 x 219, 3 x 99, 201, 54, 2 x 203"},
    {45, "Mobile Comms Centre", "{Allied}[Korea],{Any}[Vurav]", "#KC11", 16, 532,
     "2 x 201, 4 x 99, 2 x 256, 2 x 54, 2 x 203, 3 x 219"},
    {46, "Main HQ", "{Allied}[Korea],{Any}[Vurav]", "#KC12", 16, 496,
     "4 x 447, 3 x 219, 496, 2 x 54, 201, 2 x 99, 2 x 203"},
    {47, "Artillery Battalion", "{Enemy}[Korea|Pakistan]", "#KC14", 16, 299,
     "2 x 208, 4 x 211, 2 x 219, 7 x 299"},
    {48, "Small Armoured Formation", "{Allied}[Korea],{Any}[Vurav]", "#KC18", 7, 54,
     "3 x 90, 201, 99, 203"},
    {49, "Small APC Formation", "{Allied}[Korea],{Any}[Vurav]", "#KC18", 6, 54,
     "54, 201, 203, 256, 99"},
    {50, "Small Air Defence", "{Allied}[Korea],{Any}[Vurav]", "#KC18", 4, 526, "2 x 84, 99"},
    {51, "Small Supply Column", "{Allied}[Any],{Enemy}[Vurav]", "#KC18", 7, 54,
     "2 x 99, 3 x 219, 398"},
    {52, "Battlefield Supply Group", "{Enemy}[Korea|Pakistan]", "", 8, 208,
     "4 x 219, 2 x 211, 208"},
    {53, "Airfield armoured defences (5000')", "{Enemy}[Korea|Pakistan]", "#1", 8, 208,
     "211, 2 x 80, 3 x 244, 208"},
    {54, "Airfield fortifications (5000')", "{Any}[Any]", "#1", 16, 214, "15 x 214"},
    {55, "Armoured column", "{Enemy}[Korea|Pakistan]", "", 16, 211,
     "8 x 244, 3 x 208, 3 x 211, 219"},
    {56, "Supply column", "{Enemy}[Korea|Pakistan]", "", 16, 211,
     "2 x 208, 8 x 219, 3 x 398, 2 x 211"},
    {57, "Battlefield Supply", "{Enemy}[Korea|Pakistan]", "", 8, 208, "4 x 219, 460, 2 x 208"},
    {58, "Train - Tank Transport", "{Any}[Any]", "", 9, 523, "7 x 559, 523"},
    {59, "Train - Tanks & Wagons", "{Any}[Any]", "", 8, 523, "4 x 562, 3 x 559"},
    {60, "Train - Supplies", "{Any}[Any]", "", 8, 523, "4 x 562, 3 x 556"},
    {61, "Tank Squadron", "{None}[None]", "", 6, 456, "5 x 456"},
    {62, "APC Squadron", "{Enemy}[Korea|Pakistan]", "", 6, 208, "5 x 208"},
    {63, "Airfield armoured defences (8000')", "{Enemy}[Korea]", "", 8, 208,
     "3 x 244, 2 x 211, 208, 80"},
    {64, "Airfield fortifications (8000')", "{Any}[Any]", "", 16, 214, "15 x 214"},
    {65, "Small armoured formation", "{Enemy}[Korea]", "#YC18", 7, 208, "3 x 244, 208, 80, 211"},
    {66, "Small APC formation", "{Enemy}[Korea]", "#YC18", 6, 208, "3 x 208, 80, 211"},
    {67, "North Aden armoured formation (163648, 140168)", "{Enemy}[Korea|Pakistan]", "", 10,
     208, "4 x 244, 3 x 208, 2 x 211"},
    {68, "North Aden fortifications\t(163648, 140168)", "{Any}[Any]", "", 8, 214, "7 x 214"},
    {69, "North Aden armoured formation (163933, 139386)", "{Allied}[Any],{Enemy}[Vurav]", "", 8,
     256, "4 x 240, 256, 2 x 208"},
    {70, "North Aden fortifications (163933, 139386)", "{Any}[Any]", "", 11, 214, "10 x 214"},
    {71, "Aden harbour armoured formation (149427, 133532)", "{Allied}[Any],{Enemy}[Vurav]", "",
     16, 99, "6 x 240, 2 x 54, 2 x 201, 2 x 256, 99, 2 x 203"},
    {72, "Aden harbour fortifications (149427, 133532)", "{Any}[Any]", "", 16, 205,
     "12 x 214, 3 x 205"},
    {73, "Aden harbour supply dump (150170, 133315)", "{Any}[Any]", "", 9, 473, "8 x 473"},
    {74, "Perimeter defence armoured formation (1592x710)", "{Allied}[Any],{Enemy}[Vurav]", "",
     8, 240, "240, 201, 54, 208, 256, 203, 99"},
    {75, "Perimeter defence fortifications (1592x710)", "{Any}[Any]", "", 8, 214, "6 x 214, 205"},
    {76, "Small perimeter defence armoured formation (796x355)", "{Allied}[Any],{Enemy}[Vurav]",
     "", 8, 240, "240, 201, 54, 208, 256, 203, 99"},
    {77, "Small perimeter defence fortifications (796x355)", "{Any}[Any]", "", 8, 214,
     "6 x 214, 205"},
    {78, "Heavy patrol", "{Allied}[Korea],{Any}[Vurav]", "", 8, 99,
     "256, 2 x 201, 2 x 99, 54, 203"},
    {79, "Fuel Dump 2", "{Any}[Any]", "", 14, 472, "10 x 472, 3 x 447"},
    {80, "Light patrol 2", "{Allied}[Any]", "", 4, 219, "2 x 219, 201"},
    {81, "Medium patrol 2", "{Allied}[Any]", "", 4, 256, "219, 201, 99"},
    {82, "Heavy patrol 2", "{Allied}[Korea]'{Any}[Vurav]", "", 8, 99,
     "90, 2 x 203, 256, 201, 54, 99"},
    {83, "Large air defence column", "{Allied}[Korea],{Enemy}[Vurav]", "", 16, 99,
     "3 x 54, 3 x 201, 5 x 99, 4 x 203"},
    {84, "Tank Squadron", "{Enemy}[Korea|Pakistan]", "", 6, 244, "5 x 244"},
    {85, "Two Trucks", "{Any}[Any]", "", 2, 219, "219"},
    {86, "Four Trucks", "{Any}[Any]", "", 4, 219, "3 x 219"},
    {87, "Truck and APC", "{Enemy}[Korea|Pakistan]", "", 2, 208, "219"},
    {88, "Forward Base", "{Enemy}[Korea|Pakistan]", "", 14, 447,
     "5 x 447, 2 x 219, 2 x 472, 3 x 473, 208"},
    {89, "Random Humans", "{Any}[Any]", "", 5, 640, "4 x 640"},
    {90, "Four Russian Troops", "{Allied}[Vurav|Korea],{Enemy}[Vurav]", "", 4, 916,
     "918, 916, 917"},
    {91, "Eight Russian Troops", "{Allied}[Vurav|Korea],{Enemy}[Vurav]", "", 8, 917,
     "4 x 916, 2 x 918, 917"},
    {92, "Twelve Russian Troops", "{Allied}[Vurav|Korea],{Enemy}[Vurav]", "", 12, 916,
     "3 x 918, 5 x 916, 3 x 917"},
    {93, "Sixteen Russian Troops", "{Allied}[Vurav|Korea],{Enemy}[Vurav]", "", 16, 917,
     "8 x 916, 4 x 918, 3 x 917"},
    {94, "Four Mujaheddin Troops", "{Enemy}[Afghan]", "", 4, 919, "920, 921, 919"},
    {95, "Eight Mujaheddin Troops", "{Enemy}[Afghan]", "", 8, 919, "2 x 920, 3 x 919, 2 x 921"},
    {96, "Twelve Mujaheddin Troops", "{Enemy}[Afghan]", "", 12, 919, "3 x 920, 3 x 921, 5 x 919"},
    {97, "Sixteen Mujaheddin Troops", "{Enemy}[Afghan]", "", 16, 919,
     "5 x 920, 6 x 919, 4 x 921"},
    {98, "Column of Four Russian Troops", "{Allied}[Vurav|Korea],{Enemy}[Vurav]", "", 4, 917,
     "2 x 916, 918"},
    {99, "Column of Eight Russian Troops", "{Allied}[Vurav|Korea],{Enemy}[Vurav]", "", 8, 916,
     "2 x 918, 2 x 917, 3 x 916"},
    {100, "Column of Twelve Russian Troops", "{Allied}[Vurav|Korea],{Enemy}[Vurav]", "", 12, 916,
     "3 x 917, 5 x 916, 3 x 918"},
    {101, "Column of Sixteen Russian Troops", "{Allied}[Vurav|Korea],{Enemy}[Vurav]", "", 16,
     916, "4 x 918, 7 x 916, 4 x 917"},
    {102, "Column of Four Mujaheddin Troops", "{Enemy}[Afghan]", "", 4, 920, "921, 2 x 919"},
    {103, "Column of Eight Mujaheddin Troops", "{Enemy}[Afghan]", "", 8, 919,
     "3 x 920, 2 x 919, 2 x 921"},
    {104, "Column of Twelve Mujaheddin Troops", "{Enemy}[Afghan]", "", 12, 920,
     "6 x 919, 3 x 921, 2 x 920"},
    {105, "Column of Sixteen Mujaheddin Troops", "{Enemy}[Afghan]", "", 16, 919,
     "5 x 920, 5 x 919, 5 x 921"},
    {106, "Four Russian Ground Troops", "{Allied}[Any],{Enemy}[Vurav]", "", 4, 916,
     "918, 916, 917"},
    {107, "Eight Russian Ground Troops", "{Allied}[Any],{Enemy}[Vurav]", "", 8, 917,
     "5 x 916, 2 x 917"},
    {108, "Twelve Russian Ground Troops", "{Allied}[Any],{Enemy}[Vurav]", "", 12, 916,
     "6 x 916, 5 x 917"},
    {109, "Sixteen Russian Ground Troops", "{Allied}[Any],{Enemy}[Vurav]", "", 16, 917,
     "10 x 916, 5 x 917"},
    {110, "Column of Four Russian Ground Troops", "{Allied}[Any],{Enemy}[Vurav]", "", 4, 917,
     "2 x 916, 917"},
    {111, "Column of Eight Russian Ground Troops", "{Allied}[Any],{Enemy}[Vurav]", "", 8, 916,
     "4 x 917, 3 x 916"},
    {112, "Column of Twelve Russian Ground Troops", "{Allied}[Any],{Enemy}[Vurav]", "", 12, 916,
     "6 x 916, 5 x 917"},
    {113, "Column of Sixteen Russian Ground Troops", "{Allied}[Any],{Enemy}[Vurav]", "", 16, 916,
     "6 x 917, 9 x 916"},
    {114, "Four American Troops", "{Enemy}[Korea]", "", 4, 987, "989, 987, 988"},
    {115, "Eight American Troops", "{Enemy}[Korea]", "", 8, 988, "5 x 987, 2 x 988"},
    {116, "Twelve American Troops", "{Enemy}[Korea]", "", 12, 987, "6 x 987, 5 x 988"},
    {117, "Sixteen American Troops", "{Enemy}[Korea]", "", 16, 988, "10 x 987, 5 x 988"},
    {118, "Column of Four American Troops", "{Enemy}[Korea]", "", 4, 988, "2 x 987, 988"},
    {119, "Column of Eight American Troops", "{Enemy}[Korea]", "", 8, 987, "4 x 988, 3 x 987"},
    {120, "Column of Twelve American Troops", "{Enemy}[Korea]", "", 12, 987, "6 x 987, 5 x 988"},
    {121, "Column of Sixteen American Troops", "{Enemy}[Korea]", "", 16, 987, "6 x 988, 9 x 987"},
    {122, "APC Supply Column", "{Allied}[Any]", "", 16, 54, "2 x 912, 3 x 201, 8 x 219, 2 x 398"},
    {123, "APC Medium Supply Column", "{Allied}[Any]", "", 10, 54, "2 x 912, 5 x 219, 398, 201"},
    {124, "Russian Armoured Battle Group", "{Allied}[Any],{Enemy}[Vurav]", "", 16, 201,
     "8 x 90, 2 x 201, 3 x 54, 2 x 912"},
    {125, "Russian Light Armour", "{Allied}[Any],{Enemy}[Vurav]", "", 5, 201, "2 x 54, 912, 201"},
    {126, "Russian Armoured Column", "{Allied}[Any],{Enemy}[Vurav]", "", 16, 201,
     "4 x 912, 4 x 54, 4 x 90, 3 x 201"},
    {127, "Russian Truck and APC", "{Allied}[Any],{Enemy}[Vurav]", "", 2, 201, "219"},
    {128, "Russian Truck and Jeep", "{Allied}[Any],{Enemy}[Vurav]", "", 2, 912, "219"},
    {129, "Russian Tank Squad", "{Allied}[Any],{Enemy}[Vurav]", "", 6, 90, "5 x 90"},
    {130, "Russian Forward Base", "{Allied}[Any],{Enemy}[Vurav]", "", 15, 447,
     "5 x 447, 2 x 219, 2 x 54, 3 x 473, 2 x 472"},
    {131, "Russian Small Defended Artillery Battery", "{Allied}[Vurav|Korea],{Enemy}[Vurav]", "",
     12, 204, "201, 203, 99, 912, 54, 2 x 473, 4 x 204"},
    {132, "Russian Small Artillery Battery", "{Allied}[Any],{Enemy}[Vurav]", "", 11, 204,
     "201, 2 x 912, 54, 2 x 473, 4 x 204"},
    {133, "Russian with DSHK Machine Gun", "{Allied}[Any],{Enemy}[Vurav]", "", 2, 852, "640"},
    {134, "Mujaheddin with DSHK Machine Gun", "{Enemy}[Afghan]", "", 2, 852, "743"},
    {135, "American with M2 Heavy Machine Gun", "{Enemy}[Korea]", "", 2, 966, "984"},
    {136, "Mortar and Russians", "{Allied}[Any],{Enemy}[Vurav]", "", 3, 792, "2 x 640"},
    {137, "Mortar and Mujaheddin", "{Enemy}[Afghan]", "", 3, 792, "2 x 743"},
    {138, "Mortar and Americans", "{Enemy}[Korea]", "", 3, 792, "2 x 984"},
    {139, "D30 Artillery_and_russians", "{Allied}[Any],{Enemy}[Vurav]", "", 4, 204,
     "2 x 640, 473"},
    {140, "D30 Artillery_and_mujaheddin", "{Enemy}[Afghan]", "", 4, 204, "2 x 743, 473"},
    {141, "Russian and casualty", "", "", 3, 640, "1013, 640"},
};

// Turns the short form into one object number per member, in order. "3 x 54, 93" splits at the
// comma into "3 x 54" and " 93" and gives 54, 54, 54, 93. The leader is not part of the text, so
// the caller puts it in front.
std::vector<int32_t> expand(const std::string& members) {
  std::vector<int32_t> objects;
  std::stringstream list(members);
  std::string item;
  while (std::getline(list, item, ',')) {
    // The blanks around the x belong to the separator. An item without it is a single object, so
    // its count is 1 and the number is read from the start of the item.
    const std::size_t times = item.find(" x ");
    const int32_t n = times == std::string::npos ? 1 : std::atoi(item.c_str());
    // atoi() skips leading blanks and stops at the first character that is no digit. In " 12 x 93"
    // it reads 12 from the front; the separator is found at 3, so the object is read from 6 and
    // gives 93.
    const int32_t object = std::atoi(item.c_str() + (times == std::string::npos ? 0 : times + 3));
    objects.insert(objects.end(), static_cast<std::size_t>(n), object);
  }
  return objects;
}

// Columns with tabs every eight.
int32_t display_width(const std::string& text) {
  int32_t column = 0;
  // A tab moves to the next multiple of eight and takes at least one column: from 10 it goes to
  // 16, and from 16 to 24. Other characters take one column apiece.
  for (char c : text) column = c == '\t' ? (column / 8 + 1) * 8 : column + 1;
  return column;
}

// Walks the expected rows and compares the objects entry by entry, then checks the offsets for
// properties that hold across the table, since the rows themselves carry no places.
TEST(FormationTable, EveryRowHoldsItsMembers) {
  // Entry 0 is included in FORMATION_COUNT, so 141 rows go with a count of 142. A formation added
  // to the game without a row here fails at once.
  ASSERT_EQ(std::size(rows), static_cast<std::size_t>(FORMATION_COUNT - 1));
  EXPECT_EQ(formations[0], nullptr);
  EXPECT_STREQ(formation_name[0], "NULL!!!");
  for (const Row& row : rows) {
    SCOPED_TRACE("row " + std::to_string(row.number));
    const Formation* f = formations[row.number];
    ASSERT_NE(f, nullptr);
    // Asserted and not just expected, because the loop below runs to member_count and indexes
    // objects with it. Together with the size check further down, this makes the two lengths agree
    // before an entry is read.
    ASSERT_EQ(f->member_count, row.count);
    // The leader is entry 0 of a formation, so it goes in front of the expanded members.
    std::vector<int32_t> objects = {row.leader};
    const std::vector<int32_t> members = expand(row.members);
    objects.insert(objects.end(), members.begin(), members.end());
    ASSERT_EQ(objects.size(), static_cast<std::size_t>(row.count));
    // Holds the places taken so far in this one formation. Inserting a pair that is already there
    // reports false, which shows two members standing on the same spot.
    std::set<std::pair<int32_t, int32_t>> places;
    for (int32_t i = 0; i < f->member_count; ++i) {
      const FormationMember& m = f->members[i];
      EXPECT_EQ(m.object_number, objects[static_cast<std::size_t>(i)]) << "entry " << i;
      // Formations are flat: the offsets lie in x and y, and height is left out of the table.
      EXPECT_EQ(m.dz, 0) << "entry " << i;
      // Within the reach of the widest rows, the airfield spreads and the
      // longest columns.
      EXPECT_LE(std::abs(m.dx), 1071360) << "entry " << i;
      // Row 3 reaches this limit with its last vehicle, 906 ft behind the start point, and row 12
      // reaches the one on dx at 4185 ft, with 256 units to the foot. Both limits are exact, so a
      // formation that spreads wider needs them raised.
      EXPECT_LE(std::abs(m.dy), 231936) << "entry " << i;
      EXPECT_TRUE(places.insert({m.dx, m.dy}).second) << "entry " << i << " shares a place";
    }
  }
}

// A label, tabs or blanks that bring every note to one column, the note,
// and the mark after a blank; a row without a note is its label alone.
TEST(FormationTable, EveryNameIsItsLabelNoteAndMark) {
  // Gathers the column at which the notes begin when displayed. A set keeps equal values once, so
  // a single entry at the end means that the notes line up.
  std::set<int32_t> note_columns;
  for (const Row& row : rows) {
    SCOPED_TRACE("row " + std::to_string(row.number));
    const std::string name = formation_name[row.number];
    const std::string label = row.label;
    // The label has to be in place before its length is used as an offset; with another label in
    // front, the search for the padding would start at the wrong character.
    ASSERT_EQ(name.compare(0, label.size(), label), 0) << name;
    // Row 141 is the one without a note. Its name has to stop with the label, with no padding left
    // behind it.
    if (*row.note == '\0') {
      EXPECT_EQ(name, label);
      continue;
    }
    // The search begins behind the label, so blanks and tabs within it are not taken for padding.
    // Row 68 has a tab of its own between "fortifications" and the coordinates.
    const std::size_t note_at = name.find_first_not_of("\t ", label.size());
    ASSERT_GT(note_at, label.size()) << "no padding: " << name;
    // The mark follows the note after one blank, so row 13 ends in "{None}[None] #1". A row with
    // an empty mark ends with its note, without a trailing blank.
    std::string tail = row.note;
    if (*row.mark != '\0') tail += std::string(" ") + row.mark;
    EXPECT_EQ(name.substr(note_at), tail);
    // Columns are compared and not string lengths, since a short label needs more tabs than a long
    // one to bring its note to the same place. Row 68 shows why tabs are counted within the label
    // too: its first 25 characters are followed by a tab that goes on to column 32.
    note_columns.insert(display_width(name.substr(0, note_at)));
  }
  // The column itself is left open. The padding of the whole table may be moved, as long as the
  // notes stay together.
  EXPECT_EQ(note_columns.size(), 1u);
}

// The first test checks only limits on the offsets. Here the exact places are pinned for a few
// rows, so moving a member of one of them fails even when the new place is free and within the
// limits.
TEST(FormationTable, RowsPlacedAsTheGameNeedsThem) {
  using Places = std::vector<std::pair<int32_t, int32_t>>;
  // Lists the offsets in entry order, leader first, so a comparison also fails when two members
  // swap places. It reads through the result of get_formation() without a check, so it must be
  // given a number that has a formation.
  auto places_of = [](int32_t number) {
    Places places;
    const Formation* f = get_formation(number);
    for (int32_t i = 0; i < f->member_count; ++i) places.push_back({f->members[i].dx, f->members[i].dy});
    return places;
  };
  // The diamond's leader rides 100 ft ahead of its start point.
  EXPECT_EQ(places_of(1), (Places{{0, 25600}, {25600, 0}, {-25600, 0}, {0, -25600}}));
  // The column trails back along -y with its vehicles up to 2 ft to either side of the line. The
  // gaps along it vary from 13824 to 16640, which is 54 to 65 ft.
  EXPECT_EQ(places_of(3), (Places{{-512, 0},
                                  {512, -16640},
                                  {256, -32000},
                                  {-256, -47616},
                                  {512, -63232},
                                  {-512, -78336},
                                  {512, -92416},
                                  {256, -109056},
                                  {0, -123136},
                                  {-512, -138752},
                                  {256, -155136},
                                  {-512, -171008},
                                  {512, -184832},
                                  {512, -199936},
                                  {-512, -216320},
                                  {256, -231936}}));
  // A train is exactly 64 ft a car, with a locomotive at each end.
  const Formation* train = get_formation(58);
  for (int32_t i = 0; i < train->member_count; ++i) {
    EXPECT_EQ(train->members[i].dx, 0);
    // 64 ft at 256 units to the foot is 16384, so the last of the nine entries stands at -131072.
    // The cars follow one another along -y without a sideways offset, and one changed step would
    // open a gap or push two cars together.
    EXPECT_EQ(train->members[i].dy, -16384 * i);
  }
  EXPECT_EQ(train->members[0].object_number, 523);
  // Entry 8 is the last of nine, so this is the rear locomotive; entry 0, the leader, is the one
  // in front.
  EXPECT_EQ(train->members[8].object_number, 523);
  // The leader stands in the middle, with the other four at the corners of a square, 1024 or 4 ft
  // away on both axes.
  EXPECT_EQ(places_of(89),
            (Places{{0, 0}, {-1024, -1024}, {-1024, 1024}, {1024, -1024}, {1024, 1024}}));
  // The second member stands 4 ft behind the leader, which is the gun the row is named after.
  EXPECT_EQ(places_of(133), (Places{{0, 0}, {0, -1024}}));
  // Here the three are set side by side along -x, 4 ft from one to the next, and not behind one
  // another.
  EXPECT_EQ(places_of(141), (Places{{0, 0}, {-1024, 0}, {-2048, 0}}));
  // The 8000 ft airfield's spread runs the length of its runway.
  int32_t west = 0, east = 0;
  // Finds the outermost places on both sides of the start point. Both bounds begin at 0, which
  // does not hide anything because the row reaches out to either side.
  for (const auto& [dx, dy] : places_of(12)) {
    west = std::min(west, dx);
    east = std::max(east, dx);
    EXPECT_LE(std::abs(dy), 60000);
  }
  // From -1026048 to 1071360 is 2097408, or 8193 ft at 256 units to the foot. The limit of 60000
  // on dy, about 234 ft, keeps the spread a narrow strip along the runway.
  EXPECT_EQ(west, -1026048);
  EXPECT_EQ(east, 1071360);
}

// The count decides: the supply dump holds an eleventh entry it never uses.
TEST(FormationTable, TheCountNotTheEntriesMakesTheGroup) {
  // Code that walks a formation has to stop at member_count. Running on until an empty entry would
  // add an eleventh drone to this group, since index 10 holds an object.
  const Formation* dump = get_formation(29);
  EXPECT_EQ(dump->member_count, 10);
  EXPECT_NE(dump->members[10].object_number, 0);
  // The count includes the leader, so one less is the number that follow: five in row 89, four of
  // them behind the leader.
  EXPECT_EQ(get_formation(89)->member_count - 1, 4);
}

// Formation numbers come from mission files.
TEST(FormationTable, ANumberOutsideTheTableFindsNothing) {
  // Number 0 lies inside the table, so it has a name but no formation. A caller that got a name
  // still has to check the formation for null.
  EXPECT_EQ(get_formation(0), nullptr);
  EXPECT_STREQ(get_formation_name(0), "NULL!!!");
  // The last valid number, one below FORMATION_COUNT, still has to be found; a limit set one too
  // low would lose it.
  EXPECT_EQ(get_formation(141), formations[141]);
  // -1 and 142 lie just past the two ends, and 1 << 30 would read far outside the table if it were
  // used as an index. Unlike 0, these numbers give null for the name as well, so the name must be
  // checked before it is printed.
  for (int32_t number : {-1, 142, 1 << 30}) {
    EXPECT_FALSE(is_formation_number_valid(number)) << number;
    EXPECT_EQ(get_formation(number), nullptr) << number;
    EXPECT_EQ(get_formation_name(number), nullptr) << number;
  }
}

}  // namespace
}  // namespace vrel
