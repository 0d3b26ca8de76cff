// The gameplay grid: sides of the ground objects and the laser targets.
#pragma once
#include <cstdint>

namespace vrel {

struct TargetRecord;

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

struct GameplayObject {
  int32_t type;  // GameplayObjectType
  int32_t x, y, z;
  int32_t heading;
  int32_t next_fire_time;
  int32_t shots_fired;
  TargetRecord* own_target;       // the site's dynamic ground object
  TargetRecord* acquired_target;  // what the site has taken aim at
};

struct GameplayCell {
  int32_t flags;  // bits 0-2: the side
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
// By x sector, then y sector (world coordinates shifted right by 22).
extern GameplayCell gameplay_data[GAMEPLAY_SECTORS][GAMEPLAY_SECTORS];
// The cell of a world point; null outside the theatre.
GameplayCell* get_gameplay_cell(int32_t x, int32_t y);
// The target records the sites hold from the mission's load to its end.
int32_t count_gameplay_site_targets();

void initialise_static_objects();
void find_laser_objects();

struct Waypoint;
// Within 767999 units of the waypoint and on allied or neutral ground.
int32_t close_enough_for_successful_landing(int32_t x, int32_t y, Waypoint* waypoint);

}  // namespace vrel
