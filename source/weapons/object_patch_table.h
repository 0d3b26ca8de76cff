// The object patch table: the game's attributes of the 3D objects (names,
// strength, armour, hardness, effect kind, value, engagement range, threat
// type), copied into the object headers at every mission load, and the
// questions answered from it.
#pragma once
#include <cstdint>

namespace vrel {

inline constexpr int32_t OBJECT_PATCH_ROWS = 360;
// Object numbers the game's object tables cover: 0 to 1018.
inline constexpr int32_t MAX_GAME_OBJECT_NUMBER = 1018;
// The header patch covers 0 to 1017.
inline constexpr int32_t PATCHED_HEADER_COUNT = 1018;
// Header field sizes, terminator included.
inline constexpr int32_t OBJECT_LONG_NAME_SIZE = 64;
inline constexpr int32_t OBJECT_SHORT_NAME_SIZE = 16;

// ObjectPatch::flags.
inline constexpr int32_t PATCH_HARD_TARGET = 0x1;

struct ObjectPatch {
  int32_t object_number;
  int32_t strength;  // the damage that destroys it; 255 indestructible
  int32_t armour;
  const char* long_name;   // under OBJECT_LONG_NAME_SIZE characters
  const char* short_name;  // under OBJECT_SHORT_NAME_SIZE characters
  int32_t flags;           // PATCH_HARD_TARGET
  int32_t effect_kind;     // 0 to 6
  int32_t value;
  int32_t range;        // engagement range, world units; 0 none
  int32_t threat_type;  // TargetCategory of the waypoints' attack priorities
};

// Row 0 is object 0; the last row, object 995, ends every search.
extern const ObjectPatch patch_info[OBJECT_PATCH_ROWS];

// The row of an object number, or null: none for numbers outside 0 to
// MAX_GAME_OBJECT_NUMBER or missing from the table.
const ObjectPatch* find_object_patch(int32_t object);

// The long name: "!! Null Object !!" for 0, "!! Unnamed Object !!" for a
// number the table does not hold.
const char* get_patched_object_name(int32_t object);
// TargetCategory; 0 for a number the table does not hold.
int32_t get_threat_type(int32_t object);

// The radars are 46, 77, 111, 328 and 526: 1 for them, else 0.
int32_t object_is_radar(int32_t object);
// The radar's range class, 10 or 5, and the lowest height it sees (world
// units). Fatal "Object %d(%s) not a radar" for anything else.
int32_t get_object_radar_range(int32_t object);
int32_t get_object_radar_floor(int32_t object);

// Every header of 0 to 1017 the library holds gets the defaults (strength
// and armour 255, "!! Unnamed Object %d !!" and "!Unnamed %d!", hard,
// effect kind 0, value 10000, range 0); then every row of `rows` whose
// header exists is copied in. A name too long for its header field is
// fatal. The first form patches from patch_info.
void patch_3d_object_headers();
void patch_3d_object_headers(const ObjectPatch* rows, int32_t count);

}  // namespace vrel
