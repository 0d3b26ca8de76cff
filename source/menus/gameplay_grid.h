// The gameplay grid: a side for each of the theatre's 64 by 64 sectors, the
// mission's air-defence sites, tank and APC groups, recon, laser, keep and
// extra points, each sector's distance to the front line, and the dynamic
// ground objects (the vehicles and guns standing for the sites) that the 3D
// engine draws beside the theatre's own.
//
// World coordinates reach the grid from mission files and the planning map:
// every entry point takes a point outside 0 to 2^28 - 1 as off the map.
#pragma once
#include <cstdint>
#include <span>

#include "library/3dvisual/ground_objects.h"

namespace vrel {

struct TargetRecord;
struct Waypoint;

enum GameplayObjectType : int32_t {
  GAMEPLAY_FREE = 0,
  GAMEPLAY_AAA = 1,
  GAMEPLAY_SAM = 2,
  GAMEPLAY_TANKS = 3,
  GAMEPLAY_APC = 4,
  GAMEPLAY_RECON = 5,
  GAMEPLAY_LASER = 6,
  GAMEPLAY_KEEP = 7,
  GAMEPLAY_EXTRA = 8,
};
inline constexpr int32_t LAST_GAMEPLAY_OBJECT_TYPE = GAMEPLAY_EXTRA;

// A cell's side; 3 is the state a cleared grid starts in.
enum GameplaySide : int32_t {
  GAMEPLAY_SIDE_NONE = 0,
  GAMEPLAY_SIDE_ALLIED = 1,
  GAMEPLAY_SIDE_ENEMY = 2,
  GAMEPLAY_SIDE_NEUTRAL = 3,
};

struct GameplayObject {
  int32_t type;  // GameplayObjectType; GAMEPLAY_FREE for a free record
  int32_t x, y;  // world coordinates, multiples of 256
  int32_t z;     // the height the site's target record stands at
  int32_t heading;         // BinaryAngle; the ground war turns it to its target
  int32_t next_fire_time;  // game-clock ticks
  int32_t shots_fired;
  TargetRecord* own_target;       // AAA and SAM: the site's dynamic ground object
  TargetRecord* acquired_target;  // what the site has taken aim at
};

struct GameplayCell {
  int32_t flags;  // bits 0-2: the side, a signed 3-bit value
  GameplayObject* aaa[2];
  GameplayObject* sam[2];
  GameplayObject* tanks[4];
  GameplayObject* apc[4];
  GameplayObject* recon[1];
  GameplayObject* laser[2];
  GameplayObject* keep[4];
  GameplayObject* extra[4];
};

inline constexpr int32_t GAMEPLAY_SECTORS = 64;
inline constexpr int32_t MAX_GAMEPLAY_OBJECTS = 2000;
inline constexpr uint8_t NO_FRONT_DISTANCE = 255;

// From one mission's load to the next (the planning map edits it between).
struct GameplayGrid {
  // By x sector, then y sector (world coordinates shifted right by 22).
  GameplayCell gameplay_data[GAMEPLAY_SECTORS][GAMEPLAY_SECTORS];
  GameplayObject gameplay_objects[MAX_GAMEPLAY_OBJECTS];
  // Sector steps to the nearest front sector; NO_FRONT_DISTANCE without one.
  uint8_t front_distances[GAMEPLAY_SECTORS][GAMEPLAY_SECTORS];
};
extern GameplayGrid gameplay_grid;

// Rebuilt whole by every placement. A list is an int16 count and then its
// records, tallest object first, with room for size_allocated records;
// indexed 64 x + y like the engine's static lists, which take this table
// as the game's extra ground objects.
struct DynamicGroundObjects {
  int16_t* dynamic_sector_lists[GROUND_OBJECT_SECTORS];
  int32_t size_allocated[GROUND_OBJECT_SECTORS];
};
extern DynamicGroundObjects dynamic_ground_objects;

// Every cell side 3 without objects; every object wiped, its target records
// given back.
void destroy_all_gameplay_data();
// The cell of a world point; null outside the theatre.
GameplayCell* get_gameplay_cell(int32_t x, int32_t y);
// The slots of one kind in a cell; empty for a type outside 1 to 8.
std::span<GameplayObject*> get_gameplay_slots(GameplayCell& cell, int32_t type);
// GameplaySide; 0 outside the theatre.
int32_t get_gameplay_side(int32_t x, int32_t y);
// Nothing happens outside the theatre or for a side outside 0 to 3.
void set_gameplay_side(int32_t side, int32_t x, int32_t y);
// Takes a free record into the first empty slot of its kind in the point's
// cell; nothing happens off the map, with every record taken or with the
// kind's slots full. A type outside 1 to 8 is fatal.
void add_gameplay_object(int32_t type, int32_t x, int32_t y);

void initialise_front_distances();
// 0 to 255; -1 outside the theatre.
int32_t get_distance_to_front_line(int32_t x, int32_t y);

// The sites' vehicles and guns by the current map and their cells' sides,
// and a target record for each AAA and SAM site.
void place_dynamic_gameplay_objects();
// Gives the theatre's own ground objects the sides of their cells.
void initialise_static_objects();
// Marks the ground object nearest each laser point as laser designated.
void find_laser_objects();
// 1 within 768000 units of the waypoint on allied or neutral ground; a null
// waypoint is fatal.
int32_t close_enough_for_successful_landing(int32_t x, int32_t y, const Waypoint* waypoint);

// Frees every list (and gives back the site records that pointed into them).
void clear_dynamic_ground_objects();
// Fatal off the map or for an object the library lacks.
GroundObjectRecord* insert_dynamic_ground_object(int32_t x, int32_t y, int32_t object,
                                                 int32_t heading, int32_t side);
// The dynamic record standing exactly there, or null.
GroundObjectRecord* find_dynamic_ground_object(int32_t x, int32_t y);
// The nearest record of the point's own sector, dynamic first, trees left
// out, within 100 steps of 256 units; null when there is none.
GroundObjectRecord* get_nearest_target_object(int32_t x, int32_t y);

// The target records the sites hold from their placement to the next one.
int32_t count_gameplay_site_targets();
// At flight end: the sites let go of what they aimed at.
void release_gameplay_acquired_targets();

}  // namespace vrel
