// The mission list and the current theatre.
#pragma once
#include <cstdint>

namespace vrel {

enum MapId : int32_t {
  MAP_NONE = 0,
  MAP_VURAV = 1,
  MAP_KOREA = 2,
  MAP_AFGHAN = 3,
  MAP_SARATOV = 4,  // the training area
};
constexpr int32_t FIRST_MAP = MAP_VURAV;
constexpr int32_t LAST_MAP = MAP_SARATOV;
constexpr int32_t DEFAULT_MAP = MAP_AFGHAN;

// Builds the mission list; once at start-up, after sound.
void initialise_missions();

// Makes the theatre current, stores it as the preference "Set Map" and loads
// its data into the 3D engine; nothing happens (0) when it is current
// already. Returns the engine start's result.
int32_t set_map(int32_t map);
int32_t get_map();

// The loaded mission's number.
extern int32_t current_mission_number;
// Takes out the ground objects the mission has destroyed already.
void remove_destroy_objects();

}  // namespace vrel
