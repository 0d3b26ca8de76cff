// The war model: for each of the theatre's 64 by 64 sectors and each of the
// two fighting sides, the aircraft and ground drones the side has there and
// how low its early-warning radars see over the sector's 3 by 3 patches; and
// each step, the armed drones and the air-defence sites near the player
// looking for targets and engaging them.
#pragma once
#include <cstdint>

namespace vrel {

struct Drone;
struct GameplayObject;
struct Object3dInstance;
struct TargetRecord;

inline constexpr int32_t WAR_MODEL_SECTORS = 64;
inline constexpr int32_t WAR_MODEL_POOL_SIZE = 2000;
inline constexpr int32_t WAR_MODEL_LIST_SIZE = 8;
// A sector is 3 by 3 patches of 2^22 / 3 units; 192 patches along an axis.
inline constexpr int32_t EWR_PATCH_SIZE = 1398101;
inline constexpr int32_t EWR_PATCHES = 192;
inline constexpr int32_t NO_RADAR_FLOOR = 0x7FFFFFFF;
// Radar target records a flight can designate for the theatre's radar sites.
inline constexpr int32_t MAX_WAR_MODEL_RADARS = 1024;

// One side's record of one sector.
struct WarModelSectorSide {
  uint8_t in_use;
  TargetRecord* early_warning_radar;  // the radar that last set a floor here
  int32_t radar_floors[3][3];         // [x patch][y patch]; NO_RADAR_FLOOR uncovered
  // Every aircraft (classes 1, 2) and ground drone (3 to 5, 7 to 9) of the
  // side in the sector, also those beyond the eight listed.
  int32_t air_count;
  int32_t ground_count;
  TargetRecord* air_list[WAR_MODEL_LIST_SIZE];
  TargetRecord* ground_list[WAR_MODEL_LIST_SIZE];
};

struct WarModelCell {
  WarModelSectorSide* allied;
  WarModelSectorSide* enemy;
};

// From initialise_war_model to deinitialise_war_model, within one flight.
struct WarModel {
  WarModelCell war_model[WAR_MODEL_SECTORS * WAR_MODEL_SECTORS];  // 64 x + y
  WarModelSectorSide warmodel_sector_pool[WAR_MODEL_POOL_SIZE];
  int32_t last_position;  // the pool's rover
  int32_t number_active_warmodel_sectors;
  // The pool records taken for radar ground objects at the flight's start,
  // every one given back at its end.
  TargetRecord* designated_radars[MAX_WAR_MODEL_RADARS];
  int32_t designated_radar_count;
};
extern WarModel war_model_grid;

// The war model's generator: 31 bits, never negative.
extern uint32_t war_model_random_number;
// The present state, stepping the generator (two shared steps).
int32_t war_model_random();
int32_t get_warmodel_random_seed();
void set_warmodel_random_seed(int32_t seed);

void initialise_war_model();
void deinitialise_war_model();
// One step: warring drones, warring ground objects, battle cells.
void update_war_model();

// The hooks the 3D engine calls as drone instances enter and leave sectors.
void war_model_place_mobile_object(Object3dInstance* instance);
void war_model_remove_mobile_object(Object3dInstance* instance);
void place_drone_in_war_model_sector(Drone* drone, int32_t sector_x, int32_t sector_y);
void remove_drone_from_war_model_sector(Drone* drone, int32_t sector_x, int32_t sector_y);
// Around a change of a listed drone's side or type: out of its sector's
// lists (1 when the engine lists it), then back in by its new state.
int32_t take_drone_out_of_war_model(Drone* drone);
void put_drone_back_in_war_model(Drone* drone, int32_t was_listed);
// The drone out of its sector's lists, its side bits rewritten, listed again.
void change_drone_war_model_side(Drone* drone, int32_t side);

// The side's record of a sector, or null; null too outside the map.
WarModelSectorSide* get_war_model_allied_sector(int32_t sector_x, int32_t sector_y);
WarModelSectorSide* get_war_model_enemy_sector(int32_t sector_x, int32_t sector_y);
WarModelSectorSide* get_war_model_sector_side(int32_t side, int32_t sector_x, int32_t sector_y);

// Radar cover of a sector's patches by a radar standing in it.
void insert_radar_in_war_model(int32_t sector_x, int32_t sector_y, TargetRecord* radar);
// World position to the side's radar floor there; NO_RADAR_FLOOR uncovered.
int32_t get_allied_EWR_floor(int32_t x, int32_t y);
int32_t get_enemy_EWR_floor(int32_t x, int32_t y);
// World position to the radar covering that sector, or null.
TargetRecord* get_allied_EWR(int32_t x, int32_t y);
TargetRecord* get_enemy_EWR(int32_t x, int32_t y);
// 0 while the sector's radar stands; 1 destroyed, or no radar.
int32_t get_allied_EWR_status(int32_t sector_x, int32_t sector_y);
int32_t get_enemy_EWR_status(int32_t sector_x, int32_t sector_y);

void update_warring_drones();
// 0 nothing to do, 1 searched and found nothing, 2 has a target and fired
// by its rules.
int32_t update_drone_combat_systems(Drone* drone);
// Whether a bomber at `altitude` closing at `speed` over `distance` drops
// now: time to target in whole seconds equals the fall time.
int32_t bomber_releases_now(int32_t distance, int32_t speed, int32_t altitude);
// A Move/Fire drone reaching the waypoint before a Target waypoint.
void move_fire_drone_action(Drone* drone);

// The gameplay grid's SAM and AAA sites near the player.
void update_warring_ground_objects();
void gameplay_object_aquire_target(GameplayObject* object, int32_t weapon);
void make_gameplay_object_fire(GameplayObject* object, int32_t weapon);
void point_gameplay_object_at_target(GameplayObject* object);

// Per flight: the laser-bombing dialogue.
void init_laser_bomb_data();

}  // namespace vrel
