// The formation table: how one lead drone of a mission becomes a group of
// up to 16, and the names the mission designer picks them by.
#pragma once
#include <cstdint>

namespace vrel {

inline constexpr int32_t FORMATION_COUNT = 142;  // 0 is no formation
inline constexpr int32_t MAX_FORMATION_MEMBERS = 16;

// Offsets in world units in the leader's frame: dx to the right of its
// heading, dy ahead, dz up.
struct FormationMember {
  int32_t dx, dy, dz;
  int32_t object_number;
};

// Entry 0 is the leader: its object is the leader's type, and its offsets
// are added to the leader's start point when it has members. Entries at or
// beyond the count are ignored, whatever they hold.
struct Formation {
  int32_t member_count;  // 1 to 16, the leader included
  FormationMember members[MAX_FORMATION_MEMBERS];
};

// Index 0: null, and the name "NULL!!!". A name is a label, tabs up to a
// column, then the sides and theatres the row is meant for and sometimes a
// reference mark: notes for mission designers that nothing checks.
extern const Formation* const formations[FORMATION_COUNT];
extern const char* const formation_name[FORMATION_COUNT];

// Formation numbers come from mission files: refuse one that fails this
// where it enters.
inline bool is_formation_number_valid(int32_t number) {
  return number >= 0 && number < FORMATION_COUNT;
}
// Null for 0 and for a number outside the table.
const Formation* get_formation(int32_t number);
// Null for a number outside the table.
const char* get_formation_name(int32_t number);

}  // namespace vrel
