/*
 * Keeps, per map sector and fighting side, the drones present and the lowest height early-warning
 * radar sees, and runs the combat step that uses drones and nearby air-defence sites.
 * Initialisation clears the shared grid, spreads cover from the radars found, then installs the
 * two engine hooks; from then on, instances entering or leaving sectors update the lists. Sector
 * records come from a fixed pool on first need and go back once they hold neither radar nor
 * drones. Each update lets drones, then gameplay sites, search for targets and fire.
 * Deinitialisation returns records and held targets and unhooks the grid.
 */
#include "source/warmodel/war_model.h"

#include <algorithm>
#include <cstring>

#include "library/3dvisual/effects_support.h"
#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view_core.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/maths/angles.h"
#include "library/maths/random.h"
#include "library/maths/vectors.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/waypoints.h"
#include "source/game_state.h"
#include "source/menus/gameplay_grid.h"
#include "source/models/flight_model.h"
#include "source/warmodel/combat_patrols.h"
#include "source/warmodel/target_acquisition.h"
#include "source/weapons/firing_solutions.h"
#include "source/weapons/object_patch_table.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/targets.h"
#include "source/weapons/weapon_table.h"
#include "source/zknet/serial_link.h"

namespace vrel {

WarModel war_model_grid = {};
uint32_t war_model_random_number = 0;

namespace {

WarModel& wm = war_model_grid;

constexpr int32_t PATCH_CENTRE = EWR_PATCH_SIZE / 2;
constexpr int32_t GAMEPLAY_SITE_SEARCH_LIMIT = 5406720;
constexpr int32_t GROUND_WAR_REACH = 2;  // sectors below the player's; one fewer above

bool sector_in_map(int32_t sx, int32_t sy) {
  return sx >= 0 && sx < WAR_MODEL_SECTORS && sy >= 0 && sy < WAR_MODEL_SECTORS;
}

// The index is x * 64 + y, the same layout as mobile_object_map and static_sector_lists. Nothing
// is range-checked here, so callers test sector_in_map or is_inside_theatre first.
WarModelCell& cell_at(int32_t sx, int32_t sy) { return wm.war_model[sx * WAR_MODEL_SECTORS + sy]; }

// Returns the cell's pointer by reference, so that callers can fill or clear the slot itself. Any
// side other than allied selects the enemy slot, so a neutral side has to be turned away
// beforehand.
WarModelSectorSide*& side_pointer(WarModelCell& cell, int32_t side) {
  return side == SIDE_ALLIED ? cell.allied : cell.enemy;
}

// The side sits one bit up in the instance flags; change_drone_war_model_side shifts it back by
// the same amount.
int32_t side_of_instance(const Object3dInstance& instance) {
  return static_cast<int32_t>((instance.flags & INSTANCE_SIDE_MASK) >> 1);
}

bool is_fighting_side(int32_t side) { return side == SIDE_ALLIED || side == SIDE_ENEMY; }

bool is_air_class(int32_t c) { return c == DRONE_CLASS_HELICOPTER || c == DRONE_CLASS_FIXED_WING; }
bool is_ground_class(int32_t c) {
  return c == DRONE_CLASS_TRACKED || c == DRONE_CLASS_WHEELED || c == DRONE_CLASS_ARTILLERY ||
         c == DRONE_CLASS_SHIP || c == DRONE_CLASS_TRAIN || c == DRONE_CLASS_SOLDIER;
}

int32_t task_type_of(const Drone* drone) { return drone->task ? drone->task->type : TASK_UNKNOWN; }

// Fortifications and drones of neither side are never listed, nor statics.
bool is_listed_kind(const Drone* drone) {
  return task_type_of(drone) != TASK_FORTIFICATIONS && is_fighting_side(side_of_instance(drone->instance)) &&
         drone->drone_class != DRONE_CLASS_STATIC;
}

// Takes a free pool record, searching from just past the last one handed out and then wrapping to
// the start. If slot 1999 was the last taken, last_position is 2000, the first loop does nothing
// and the second begins at 0.
WarModelSectorSide* get_next_war_model_sector_side() {
  if (++wm.number_active_warmodel_sectors > WAR_MODEL_POOL_SIZE) {
    VREL_FATAL("War model: Out of storage space, need more that %d slots\n"
               "Increase the war model's sector pool.",
               WAR_MODEL_POOL_SIZE);
    return nullptr;
  }
  int32_t found = -1;
  for (int32_t i = wm.last_position; i < WAR_MODEL_POOL_SIZE && found < 0; ++i)
    if (!wm.warmodel_sector_pool[i].in_use) found = i;
  for (int32_t i = 0; i < wm.last_position && found < 0; ++i)
    if (!wm.warmodel_sector_pool[i].in_use) found = i;
  if (found < 0) {
    VREL_FATAL("War model: Couldn't find space in map for data");
    return nullptr;
  }
  WarModelSectorSide& record = wm.warmodel_sector_pool[found];
  wm.last_position = found + 1;
  record = WarModelSectorSide{};
  record.in_use = 1;
  // A zeroed floor would read as cover down to height 0, so the patches have to start as
  // uncovered.
  for (auto& column : record.radar_floors) std::fill(std::begin(column), std::end(column), NO_RADAR_FLOOR);
  return &record;
}

// Creates the sector's record on first use. The result is null when the pool has nothing to give,
// which callers must test.
WarModelSectorSide* take_sector_side(int32_t side, int32_t sx, int32_t sy) {
  WarModelSectorSide*& record = side_pointer(cell_at(sx, sy), side);
  if (!record) record = get_next_war_model_sector_side();
  return record;
}

// Clearing the record also clears in_use, which frees the slot for the next search. The caller
// must null its cell pointer as well, or the cell would go on naming a slot that another sector
// may take.
void release_war_model_sector_side(WarModelSectorSide* record, int32_t sx, int32_t sy) {
  if (!sector_in_map(sx, sy)) {
    VREL_FATAL("War model: Trying to release sector data that's outside the map");
    return;
  }
  if (!record) return;
  // Radar records go back once, from the flight's list of them, whichever
  // sectors they were last named in.
  *record = WarModelSectorSide{};
  --wm.number_active_warmodel_sectors;
}

// A record with a radar is kept even when no drone is left, because it holds the sector's radar
// floors.
bool is_blank(const WarModelSectorSide& record) {
  return !record.early_warning_radar && record.air_count == 0 && record.ground_count == 0;
}

// One more drone of the kind: listed while there is room; the player's
// helicopter takes the first place of a full air list.
void add_to_list(TargetRecord** list, int32_t& count, Drone* drone, bool air) {
  if (count < WAR_MODEL_LIST_SIZE)
    list[count] = &drone->own_target;
  else if (air && drone == user_drone)
    list[0] = &drone->own_target;
  // The count rises even when the drone found no room, so it can exceed the list: a ninth drone
  // gives a count of 9 with eight entries. Readers of the list must stop at WAR_MODEL_LIST_SIZE.
  ++count;
}

// The list counted and filled again from the engine's registry of the
// sector, so that it is exact after a listed drone left a full one.
void rebuild_list(int32_t side, int32_t sx, int32_t sy, bool air, WarModelSectorSide& record) {
  TargetRecord** list = air ? record.air_list : record.ground_list;
  int32_t& count = air ? record.air_count : record.ground_count;
  count = 0;
  std::fill(list, list + WAR_MODEL_LIST_SIZE, nullptr);
  for (Object3dInstance* instance = mobile_object_map[sx * WAR_MODEL_SECTORS + sy]; instance;
       instance = instance->next) {
    if (instance->owner_kind != INSTANCE_OWNER_DRONE) continue;
    Drone* drone = static_cast<Drone*>(instance->owner);
    // Applies the same tests of kind, side and class as placing a drone does, so that the new
    // count agrees with what the hooks would have counted.
    if (!is_listed_kind(drone) || side_of_instance(drone->instance) != side) continue;
    if (air ? !is_air_class(drone->drone_class) : !is_ground_class(drone->drone_class)) continue;
    add_to_list(list, count, drone, air);
  }
}

// ---------------------------------------------------------------- radar

int32_t patch_of(int32_t coordinate) { return std::min(coordinate / EWR_PATCH_SIZE, EWR_PATCHES - 1); }
int32_t patch_centre(int32_t patch) { return patch * EWR_PATCH_SIZE + PATCH_CENTRE; }
bool patch_in_map(int32_t px, int32_t py) {
  return px >= 0 && px < EWR_PATCHES && py >= 0 && py < EWR_PATCHES;
}

// Three patches span a sector on each axis, so patch 100 lies in sector 33 at inner index 1. Off
// the map, or in a sector without a record, the patch counts as uncovered.
int32_t read_patch_floor(int32_t side, int32_t px, int32_t py) {
  if (!patch_in_map(px, py)) return NO_RADAR_FLOOR;
  const WarModelSectorSide* record = side_pointer(cell_at(px / 3, py / 3), side);
  return record ? record->radar_floors[px % 3][py % 3] : NO_RADAR_FLOOR;
}

int32_t get_EWR_patch_terrain_elevation(int32_t px, int32_t py) {
  return get_approx_terrain_elevation(patch_centre(px), patch_centre(py));
}

// Keeps the lowest floor offered for a patch, so the order of overlapping radars does not raise
// cover already found. An equal floor leaves the earlier radar in place.
void store_patch_floor(int32_t side, int32_t px, int32_t py, int32_t floor, TargetRecord* radar) {
  if (!patch_in_map(px, py)) return;
  WarModelSectorSide* record = take_sector_side(side, px / 3, py / 3);
  if (!record) return;
  int32_t& stored = record->radar_floors[px % 3][py % 3];
  if (record->early_warning_radar && stored <= floor) return;
  stored = floor;
  // The sector has one radar pointer for its nine patches, so it names the last radar to lower any
  // of them, not necessarily the one covering a given patch.
  record->early_warning_radar = radar;
}

int32_t sign_of(int32_t v) { return (v > 0) - (v < 0); }

// The lowest height the radar at (rx, ry) sees over patch (qx, qy): the line
// of sight over the neighbour one step toward the radar, continued.
int32_t patch_floor_seen(int32_t side, int32_t rx, int32_t ry, int32_t own_floor, int32_t qx, int32_t qy) {
  const int32_t dx = rx - qx, dy = ry - qy;
  const int32_t d = get_approx_2d_range(dx, dy);
  const int32_t nx = qx + sign_of(dx), ny = qy + sign_of(dy);
  const int32_t neighbour_terrain = get_EWR_patch_terrain_elevation(nx, ny);
  // The neighbour must already have its floor, which is why insert_radar_in_war_model works
  // outward ring by ring. The value read is the side's best so far and may come from another
  // radar.
  int64_t g = read_patch_floor(side, nx, ny);
  if (g == NO_RADAR_FLOOR) g = neighbour_terrain;
  // The floor is extended only when the neighbour lies away from the radar's patch and its floor
  // is neither bare terrain nor the radar's own minimum; otherwise it carries over unchanged.
  if ((nx != rx || ny != ry) && g != neighbour_terrain && g != own_floor) {
    const int32_t d_neighbour = std::max(1, get_approx_2d_range(rx - nx, ry - ny));
    // Scales the neighbour's floor by distance from the radar, dividing first. With ranges 3 and 2
    // and a floor of 1001, 1001 / 2 gives 500 and the result is 1500. The 64-bit product cannot
    // overflow before it is capped below.
    g = int64_t{d} * (g / d_neighbour);
  }
  // The floor never drops below the patch's own terrain or the radar's minimum, and the cap keeps
  // it within 32 bits.
  g = std::max<int64_t>({g, get_EWR_patch_terrain_elevation(qx, qy), own_floor});
  return static_cast<int32_t>(std::min<int64_t>(g, NO_RADAR_FLOOR));
}

// Answers for the whole sector: a radar is returned even if the patch under this position is
// uncovered. war_model_floor is the finer, per-patch test.
TargetRecord* war_model_radar(int32_t side, int32_t x, int32_t y) {
  if (!is_inside_theatre(x, y)) return nullptr;
  const WarModelSectorSide* record = side_pointer(cell_at(x >> SECTOR_SHIFT, y >> SECTOR_SHIFT), side);
  return record ? record->early_warning_radar : nullptr;
}

int32_t war_model_floor(int32_t side, int32_t x, int32_t y) {
  if (!is_inside_theatre(x, y)) return NO_RADAR_FLOOR;
  // 192 patches of 1398101 units end at 268435392, 64 units short of the map's 268435456, so
  // patch_of clamps positions in that last strip to patch 191.
  return read_patch_floor(side, patch_of(x), patch_of(y));
}

int32_t war_model_radar_status(int32_t side, int32_t sx, int32_t sy) {
  if (!sector_in_map(sx, sy)) return 1;
  const WarModelSectorSide* record = side_pointer(cell_at(sx, sy), side);
  if (!record || !record->early_warning_radar) return 1;
  return get_target_status(record->early_warning_radar);
}

// Designates a target record for each radar in one sector's object list and spreads its cover. The
// records are remembered in designated_radars, because deinitialise_war_model has to release them.
void insert_ground_radars_of_list(int32_t sx, int32_t sy, int16_t* list) {
  const int32_t count = get_ground_object_count(list);
  GroundObjectRecord* records = count > 0 ? get_ground_object_records(list) : nullptr;
  for (int32_t i = 0; i < count; ++i) {
    GroundObjectRecord& object = records[i];
    if (object.object_number == 0 || !object_is_radar(object.object_number)) continue;
    if (wm.designated_radar_count >= MAX_WAR_MODEL_RADARS) return;
    // Object coordinates count steps of 256 units from the sector's corner; the height is then
    // read from the terrain at that point.
    Vector3 position{(sx << SECTOR_SHIFT) + object.x * 256, (sy << SECTOR_SHIFT) + object.y * 256, 0};
    position.z = get_terrain_elevation(position.x, position.y);
    TargetRecord* radar = designate_ground_target(&object, position);
    if (!radar) return;
    wm.designated_radars[wm.designated_radar_count++] = radar;
    insert_radar_in_war_model(sx, sy, radar);
  }
}

// ---------------------------------------------------------------- engaging

// Whole seconds a bomb falls from `altitude` at 32 ft/s^2.
int32_t bomb_fall_seconds(int32_t altitude) {
  // Heights hold 256 units to the foot. The fall time sqrt(2h / 32) equals sqrt(64h) / 32: from
  // 409600 units, or 1600 feet, sqrt(102400) is 320 and the result is 10 seconds.
  const int64_t feet = std::max(0, altitude) / 256;
  return static_cast<int32_t>(isqrt64(static_cast<uint64_t>(feet * 64)) / 32);
}

int32_t horizontal_distance(const Drone* drone, const TargetRecord* target) {
  const Vector3 at = get_target_pos(target);
  // The differences are widened to 64 bits because squares of map distances overflow 32; the
  // capped root fits the 32-bit result.
  const int64_t dx = int64_t{at.x} - drone->viewpoint.x, dy = int64_t{at.y} - drone->viewpoint.y;
  return static_cast<int32_t>(std::min<uint64_t>(isqrt64(static_cast<uint64_t>(dx * dx + dy * dy)), RANGE_LIMIT));
}

// Decides whether an aircraft with a target fires on this step. Strategic and tactical bombers
// with bombs left wait for the release moment, and laser-guided ones fire at once. Other tasks,
// and bombers whose bombs are gone, need the attacking flag.
void fire_aircraft_weapons(Drone* drone) {
  const int32_t type = task_type_of(drone);
  const bool bombs_left = !(drone->flags & DRONE_HAS_DROPPED_BOMBS);
  if ((type == TASK_BOMBING_STRATEGIC || type == TASK_BOMBING_TACTICAL) && bombs_left) {
    // A bomber still marked as loaded but carrying something other than a bomb does not fire at
    // all, even with the attacking flag set.
    if (!is_weapon_type_valid(drone->weapon_type) ||
        get_weapon_data(drone->weapon_type).category != WEAPON_CATEGORY_BOMB)
      return;
    if (bomber_releases_now(horizontal_distance(drone, drone->target), drone->speed, drone->viewpoint.z))
      make_drone_fire(drone);
  } else if (type == TASK_BOMBING_LASER_GUIDED && bombs_left) {
    make_drone_fire(drone);
  } else if (drone->flags & DRONE_ATTACKING) {
    make_drone_fire(drone);
  }
}

void update_gameplay_site(GameplayObject* object) {
  if (!object->own_target) {
    VREL_FATAL("Uninitialised gameplay object");
    return;
  }
  // Only a site whose own target status is 0 may search or fire.
  if (get_target_status(object->own_target) != 0) return;
  const int32_t weapon = get_drone_header_main_weapon_type(get_target_object_number(object->own_target));
  gameplay_object_aquire_target(object, weapon);
  make_gameplay_object_fire(object, weapon);
}

void update_gameplay_sites(std::span<GameplayObject*> slots) {
  // The first empty slot ends the walk, so sites must be packed at the front of their slots.
  for (GameplayObject* object : slots) {
    if (!object) return;
    update_gameplay_site(object);
  }
}

// Releases the record and clears the pointer together, so that a site never keeps a target it has
// given back.
void drop_gameplay_target(GameplayObject* object) {
  release_target_sanely(object->acquired_target);
  object->acquired_target = nullptr;
}

}  // namespace

// ---------------------------------------------------------------- generator

int32_t war_model_random() {
  return static_cast<int32_t>(step_private_random_stream(war_model_random_number));
}
int32_t get_warmodel_random_seed() { return static_cast<int32_t>(war_model_random_number); }
void set_warmodel_random_seed(int32_t seed) { war_model_random_number = static_cast<uint32_t>(seed); }

// ---------------------------------------------------------------- the grid

void initialise_war_model() {
  trace_startup_step("initialise_war_model");
  // Over a serial link the generator starts from a fixed state, so machines that begin linked draw
  // the same sequence.
  if (serial_link_connected) {
    war_model_random_number = 1;
  } else {
    // Steps a local copy, which leaves the shared random_number_seed as it was.
    uint32_t seed = random_number_seed;
    step_private_random_stream(seed);
    war_model_random_number = seed;
  }
  // This forgets earlier records without releasing them, so the previous flight must have gone
  // through deinitialise_war_model. It has to come before the radars are inserted, since it would
  // wipe their cover.
  std::memset(&wm, 0, sizeof wm);
  for (int32_t sx = 0; sx < WAR_MODEL_SECTORS; ++sx)
    for (int32_t sy = 0; sy < WAR_MODEL_SECTORS; ++sy) {
      insert_ground_radars_of_list(sx, sy, static_sector_lists[sx * WAR_MODEL_SECTORS + sy]);
      if (visual_initialisation && visual_initialisation->extra_ground_objects)
        insert_ground_radars_of_list(sx, sy,
                                     visual_initialisation->extra_ground_objects[sx * WAR_MODEL_SECTORS + sy]);
    }
  for (Task* task = get_first_task(); task; task = get_next_task(task))
    for (Drone* drone = get_task_drone(task); drone; drone = get_next_drone(drone)) {
      // A radar drone needs a first waypoint, because that gives the sector it is entered under.
      // The grid stores the address of the drone's own_target, so these are not added to
      // designated_radars and not released with them.
      if (!object_is_radar(drone->instance.object_number) || !drone->first_waypoint) continue;
      insert_radar_in_war_model(drone->first_waypoint->x >> SECTOR_SHIFT,
                                drone->first_waypoint->y >> SECTOR_SHIFT, &drone->own_target);
    }
  // The hooks go in after the grid has been cleared, so no placement they report can be wiped.
  set_user_place_mobile_object(war_model_place_mobile_object);
  set_user_remove_mobile_object(war_model_remove_mobile_object);
  initialise_CAP_system();
}

void deinitialise_war_model() {
  trace_startup_step("deinitialise_war_model");
  for (int32_t sx = 0; sx < WAR_MODEL_SECTORS; ++sx)
    for (int32_t sy = 0; sy < WAR_MODEL_SECTORS; ++sy) {
      WarModelCell& cell = cell_at(sx, sy);
      release_war_model_sector_side(cell.allied, sx, sy);
      cell.allied = nullptr;
      release_war_model_sector_side(cell.enemy, sx, sy);
      cell.enemy = nullptr;
    }
  // The sector records that name these radars are already cleared, so no cell is left pointing at
  // a released target.
  for (int32_t i = 0; i < wm.designated_radar_count; ++i) release_target_sanely(wm.designated_radars[i]);
  wm.designated_radar_count = 0;
  // Aim points the drones still hold go back with the flight.
  for (Task* task = get_first_task(); task; task = get_next_task(task))
    for (Drone* lead = get_task_drone(task); lead; lead = get_next_drone(lead))
      for (Drone* d = lead; d; d = d == lead ? lead->members : d->next) drone_release_target(d);
  // The grid stays out of the engine's way until the next flight's start.
  if (user_place_mobile_object == war_model_place_mobile_object) set_user_place_mobile_object(nullptr);
  // Each hook is removed only if it is still the one installed here, so a replacement set by other
  // code survives.
  if (user_remove_mobile_object == war_model_remove_mobile_object) set_user_remove_mobile_object(nullptr);
}

void update_war_model() {
  trace_startup_step("update_war_model");
  // The drones' lines of fire run miles across the busiest sectors, and
  // nothing that can be hit moves here but through the registry.
  begin_line_collision_batch();
  update_warring_drones();
  update_warring_ground_objects();
  update_battle_cells();
  end_line_collision_batch();
}

WarModelSectorSide* get_war_model_sector_side(int32_t side, int32_t sx, int32_t sy) {
  if (!sector_in_map(sx, sy) || !is_fighting_side(side)) return nullptr;
  return side_pointer(cell_at(sx, sy), side);
}
WarModelSectorSide* get_war_model_allied_sector(int32_t sx, int32_t sy) {
  return get_war_model_sector_side(SIDE_ALLIED, sx, sy);
}
WarModelSectorSide* get_war_model_enemy_sector(int32_t sx, int32_t sy) {
  return get_war_model_sector_side(SIDE_ENEMY, sx, sy);
}

// Destroyed drones are not listed, so they cannot be picked as targets from the sector lists.
void war_model_place_mobile_object(Object3dInstance* instance) {
  if (instance->owner_kind != INSTANCE_OWNER_DRONE || (instance->flags & INSTANCE_DESTROYED)) return;
  place_drone_in_war_model_sector(static_cast<Drone*>(instance->owner), instance->world->x >> SECTOR_SHIFT,
                                  instance->world->y >> SECTOR_SHIFT);
}

// The destroyed flag is deliberately not tested: a drone destroyed while listed still has to come
// out. The sector is derived from instance->world, which must still hold the position the drone
// was listed under.
void war_model_remove_mobile_object(Object3dInstance* instance) {
  if (instance->owner_kind != INSTANCE_OWNER_DRONE) return;
  remove_drone_from_war_model_sector(static_cast<Drone*>(instance->owner),
                                     instance->world->x >> SECTOR_SHIFT, instance->world->y >> SECTOR_SHIFT);
}

void place_drone_in_war_model_sector(Drone* drone, int32_t sx, int32_t sy) {
  if (!sector_in_map(sx, sy)) {
    // A drone that leaves the map has no sector to be listed in, so it is killed rather than left
    // untracked.
    kill_drone(drone);
    return;
  }
  if (task_type_of(drone) == TASK_FORTIFICATIONS) return;
  const int32_t side = side_of_instance(drone->instance);
  if (!is_fighting_side(side) || drone->drone_class == DRONE_CLASS_STATIC) return;
  const bool air = is_air_class(drone->drone_class);
  if (!air && !is_ground_class(drone->drone_class)) {
    VREL_FATAL("War model: Trying to aquire data on unknown/illegal drone class");
    return;
  }
  WarModelSectorSide* record = take_sector_side(side, sx, sy);
  if (!record) return;
  if (air)
    add_to_list(record->air_list, record->air_count, drone, true);
  else
    add_to_list(record->ground_list, record->ground_count, drone, false);
}

// Finds the list from the drone's present side, task and class, so these must be the same as when
// it was placed. Code that changes them brackets the change with take_drone_out_of_war_model and
// put_drone_back_in_war_model.
void remove_drone_from_war_model_sector(Drone* drone, int32_t sx, int32_t sy) {
  if (!sector_in_map(sx, sy) || !is_listed_kind(drone)) return;
  const int32_t side = side_of_instance(drone->instance);
  // A reference to the cell's own pointer, so that clearing it at the end empties the cell.
  WarModelSectorSide*& record = side_pointer(cell_at(sx, sy), side);
  if (!record) {
    display_drone_debug(drone);
    VREL_FATAL("War model: trying to remove drone %d(%s) from empty sector %d,%d", drone->number,
               get_target_name(&drone->own_target, 0), sx, sy);
    return;
  }
  const bool air = is_air_class(drone->drone_class);
  if (!air && !is_ground_class(drone->drone_class)) {
    VREL_FATAL("War model: Trying to remove data on unknown/illegal drone class");
    return;
  }
  TargetRecord** list = air ? record->air_list : record->ground_list;
  int32_t& count = air ? record->air_count : record->ground_count;
  if (count == 0) {
    display_drone_debug(drone);
    if (air)
      VREL_FATAL("War model: trying to air drone %d(%s) from empty sector", drone->number,
                 get_target_name(&drone->own_target, 0));
    else
      VREL_FATAL("War model: trying to remove ground drone %d(%s) from empty sector", drone->number,
                 get_target_name(&drone->own_target, 0));
    return;
  }
  const int32_t valid = std::min(count, WAR_MODEL_LIST_SIZE);
  const int32_t before = count;
  bool found = false;
  for (int32_t i = 0; i < valid && !found; ++i) {
    if (list[i] != &drone->own_target) continue;
    found = true;
    // The last entry fills the gap, which keeps the list packed but does not preserve its order.
    list[i] = list[valid - 1];
    list[valid - 1] = nullptr;
  }
  // A drone not listed is counted only when the list is full: one of those
  // beyond its eight.
  if (found || before > WAR_MODEL_LIST_SIZE) --count;
  // A list that was full may have had drones beyond it, and one of those can now take the free
  // place. With nine counted and a listed one leaving, the eight entries are refilled from the
  // registry and the count is set anew.
  if (found && before >= WAR_MODEL_LIST_SIZE) rebuild_list(side, sx, sy, air, *record);
  if (is_blank(*record)) {
    release_war_model_sector_side(record, sx, sy);
    record = nullptr;
  }
}

int32_t take_drone_out_of_war_model(Drone* drone) {
  const Object3dInstance& instance = drone->instance;
  // Between flights the grid hears of nothing.
  if (user_remove_mobile_object != war_model_remove_mobile_object) return 0;
  // A drone not yet placed, or outside the theatre, has no registry chain to look in.
  if (!instance.world || !is_inside_theatre(instance.world->x, instance.world->y)) return 0;
  const Object3dInstance* listed = mobile_object_map[(instance.world->x >> SECTOR_SHIFT) * WAR_MODEL_SECTORS +
                                                     (instance.world->y >> SECTOR_SHIFT)];
  while (listed && listed != &instance) listed = listed->next;
  // Absence from the sector's chain means the hooks never listed the drone here, and removing it
  // would raise a fatal error or spoil the count. The 0 tells put_drone_back_in_war_model to do
  // nothing.
  if (!listed) return 0;
  war_model_remove_mobile_object(&drone->instance);
  return 1;
}

void put_drone_back_in_war_model(Drone* drone, int32_t was_listed) {
  if (was_listed) war_model_place_mobile_object(&drone->instance);
}

void change_drone_war_model_side(Drone* drone, int32_t side) {
  const int32_t listed = take_drone_out_of_war_model(drone);
  Object3dInstance& instance = drone->instance;
  // Only the side bits are replaced, and the mask keeps an out-of-range side from spilling into
  // the other flags.
  instance.flags = (instance.flags & ~INSTANCE_SIDE_MASK) | ((static_cast<uint32_t>(side) << 1) & INSTANCE_SIDE_MASK);
  put_drone_back_in_war_model(drone, listed);
}

// ---------------------------------------------------------------- radar cover

void insert_radar_in_war_model(int32_t sx, int32_t sy, TargetRecord* radar) {
  if (!radar || !sector_in_map(sx, sy)) return;
  // Cover goes to the side holding the given sector, not to a side read from the radar; ground
  // held by neither side yields no cover.
  const int32_t side = get_gameplay_side(sx << SECTOR_SHIFT, sy << SECTOR_SHIFT);
  if (!is_fighting_side(side)) return;
  const Vector3 at = get_target_pos(radar);
  if (!is_inside_theatre(at.x, at.y)) return;
  const int32_t object = get_target_object_number(radar);
  const int32_t rx = patch_of(at.x), ry = patch_of(at.y);
  const int32_t own_floor = get_object_radar_floor(object);
  // The radar's own patch is stored first, because the first ring reads it as its neighbour.
  store_patch_floor(side, rx, ry, own_floor, radar);
  // The range is halved with truncation, turned into patches at three to a sector, and widened by
  // one ring: a range of 5 gives 2 * 3 + 1 = 7 rings.
  const int32_t rings = (get_object_radar_range(object) / 2) * 3 + 1;
  const auto cover = [&](int32_t qx, int32_t qy) {
    if (!patch_in_map(qx, qy)) return;
    store_patch_floor(side, qx, qy, patch_floor_seen(side, rx, ry, own_floor, qx, qy), radar);
  };
  // The rings must grow outward, since one step toward the radar from ring k lands on ring k - 1,
  // whose floors have to be ready.
  for (int32_t k = 1; k <= rings; ++k)
    for (int32_t i = 0; i <= 2 * k; ++i) {
      // The four calls walk the four edges of the square ring, each 2k + 1 patches long. Corners
      // are visited twice, 12 calls for 8 patches when k is 1, which is harmless because
      // store_patch_floor keeps the lower value.
      cover(rx - k, ry - k + i);
      cover(rx - k + i, ry + k);
      cover(rx + k, ry + k - i);
      cover(rx + k - i, ry - k);
    }
}

int32_t get_allied_EWR_floor(int32_t x, int32_t y) { return war_model_floor(SIDE_ALLIED, x, y); }
int32_t get_enemy_EWR_floor(int32_t x, int32_t y) { return war_model_floor(SIDE_ENEMY, x, y); }
TargetRecord* get_allied_EWR(int32_t x, int32_t y) { return war_model_radar(SIDE_ALLIED, x, y); }
TargetRecord* get_enemy_EWR(int32_t x, int32_t y) { return war_model_radar(SIDE_ENEMY, x, y); }
int32_t get_allied_EWR_status(int32_t sx, int32_t sy) { return war_model_radar_status(SIDE_ALLIED, sx, sy); }
int32_t get_enemy_EWR_status(int32_t sx, int32_t sy) { return war_model_radar_status(SIDE_ENEMY, sx, sy); }

// ---------------------------------------------------------------- drones

void update_warring_drones() {
  for (Task* task = get_first_task(); task; task = get_next_task(task)) {
    if (task->type == TASK_FORTIFICATIONS) continue;
    for (Drone* drone = get_task_drone(task); drone; drone = get_next_drone(drone)) {
      // The user's drone and those tied to a connection are left out here, as are drones that have
      // not started or whose start time is still ahead.
      if (drone == user_drone || drone->connection_number != NO_CONNECTION ||
          !(drone->flags & DRONE_STARTED) || game_clock_time < drone->start_time)
        continue;
      // A result of 1 means a search was made in vain, and it ends the formation's turn for this
      // step: a lead's failure skips its members, and a member's skips those after it.
      if (update_drone_combat_systems(drone) == 1) continue;
      for (Drone* member = drone->members; member; member = member->next)
        if (update_drone_combat_systems(member) == 1) break;
    }
  }
}

int32_t update_drone_combat_systems(Drone* drone) {
  if (!(drone->flags & DRONE_IS_ARMED) || drone->killed || !is_fighting_side(side_of_instance(drone->instance)) ||
      task_type_of(drone) == TASK_EVACUATION_AIR_DEFENCE)
    return 0;
  // A target that has gone is released at once, and the drone waits for its next search turn
  // instead of searching in the same step.
  if (drone->target && get_target_status(drone->target) == 1) {
    drone_release_target(drone);
    return 0;
  }
  // Spreads the searches over four frames: drone 6 searches on frames 2, 6, 10 and so on. In its
  // turn a drone searches even if it has a target; on the other frames it goes straight to firing
  // at the one it holds.
  if (drone->number % 4 == num_frames % 4) {
    switch (drone->drone_class) {
      case DRONE_CLASS_UNDEFINED:
        display_drone_debug(drone);
        VREL_FATAL("Drone has not had its class defined");
        return 0;
      case DRONE_CLASS_HELICOPTER:
      case DRONE_CLASS_FIXED_WING:
        if (drone->viewpoint.z == 0) return 0;
        air_drone_aquire_target(drone);
        break;
      case DRONE_CLASS_TRACKED:
      case DRONE_CLASS_WHEELED:
      case DRONE_CLASS_SHIP:
      case DRONE_CLASS_TRAIN:
        drone_aquire_air_target(drone);
        break;
      case DRONE_CLASS_ARTILLERY:
        artillery_drone_aquire_target(drone);
        break;
      default:
        return 0;
    }
    // Only this path returns 1. A drone without a target outside its turn returns 0, so it does
    // not hold back the rest of its formation.
    if (!drone->target) return 1;
  } else if (!drone->target) {
    return 0;
  }
  switch (drone->drone_class) {
    case DRONE_CLASS_TRACKED:
    case DRONE_CLASS_WHEELED:
    case DRONE_CLASS_ARTILLERY:
    case DRONE_CLASS_SHIP:
    case DRONE_CLASS_TRAIN:
      make_drone_fire(drone);
      break;
    case DRONE_CLASS_HELICOPTER:
    case DRONE_CLASS_FIXED_WING:
      fire_aircraft_weapons(drone);
      break;
    case DRONE_CLASS_SOLDIER:
      break;
    default:
      VREL_FATAL("Drone with illegal class trying to fire.");
      return 0;
  }
  return 2;
}

int32_t bomber_releases_now(int32_t distance, int32_t speed, int32_t altitude) {
  // Also guards the division below.
  if (speed <= 0) return 0;
  // Truncation makes the release moment a band one second wide. With a fall of 10 seconds and a
  // speed of 60000, distances from 600000 to 659999 qualify.
  return distance / speed == bomb_fall_seconds(altitude);
}

void move_fire_drone_action(Drone* drone) {
  drone->current_waypoint = get_next_waypoint(drone->current_waypoint);
  if (!drone->current_waypoint) return;
  // The target is swapped only for this one firing call, and the drone's own is put back
  // afterwards, so its normal engagement is not disturbed.
  TargetRecord* const saved = drone->target;
  const int32_t opponent = side_of_instance(drone->instance) == SIDE_ALLIED ? SIDE_ENEMY : SIDE_ALLIED;
  drone->target =
      get_random_ground_target_in_sector(drone->current_waypoint->x, drone->current_waypoint->y, opponent);
  make_drone_fire(drone);
  drone->target = saved;
}

// ---------------------------------------------------------------- ground war

void update_warring_ground_objects() {
  if (!model_vp || !is_inside_theatre(model_vp->x, model_vp->y)) return;
  const int32_t px = model_vp->x >> SECTOR_SHIFT, py = model_vp->y >> SECTOR_SHIFT;
  // The window reaches two sectors below the player's and one above.
  const int32_t x_end = std::min(px + GROUND_WAR_REACH, WAR_MODEL_SECTORS - 1);
  const int32_t y_end = std::min(py + GROUND_WAR_REACH, WAR_MODEL_SECTORS - 1);
  // The end is exclusive: with the player in column 10, columns 8 to 11 are visited.
  for (int32_t x = std::max(px - GROUND_WAR_REACH, 0); x < x_end; ++x)
    for (int32_t y = std::max(py - GROUND_WAR_REACH, 0); y < y_end; ++y) {
      GameplayCell& cell = gameplay_grid.gameplay_data[x][y];
      const int32_t side = get_gameplay_side(x << SECTOR_SHIFT, y << SECTOR_SHIFT);
      if (!is_fighting_side(side)) continue;
      update_gameplay_sites(get_gameplay_slots(cell, GAMEPLAY_SAM));
      update_gameplay_sites(get_gameplay_slots(cell, GAMEPLAY_AAA));
    }
}

// Keeps the present target while its status is 0 and it is within maximum range; otherwise drops
// it and may look for another.
void gameplay_object_aquire_target(GameplayObject* object, int32_t weapon) {
  const WeaponData& data = get_weapon_data(weapon);
  TargetRecord* const previous = object->acquired_target;
  if (previous) {
    const Vector3 at = get_target_pos(previous);
    if (get_target_status(previous) == 0 &&
        get_approx_3d_range(at.x - object->x, at.y - object->y, at.z - object->z) <= data.maximum_range)
      return;
    drop_gameplay_target(object);
  }
  // Sites begin a new search only on every fourth frame, whereas the check of a held target above
  // runs on each call.
  if (num_frames % 4 != 0) return;
  const int32_t side = get_target_side(object->own_target);
  if (!is_fighting_side(side)) return;
  const int32_t opponent = side == SIDE_ALLIED ? SIDE_ENEMY : SIDE_ALLIED;
  // The search limit caps only the finding of targets; one already held is kept out to the
  // weapon's full maximum range.
  TargetRecord* target = get_random_air_target_in_range(
      {object->x, object->y, object->z}, opponent, data.minimum_range,
      std::min(data.maximum_range, GAMEPLAY_SITE_SEARCH_LIMIT));
  if (!target) return;
  object->acquired_target = target;
  // The first shot waits for a delay drawn for the site's side, so a site does not fire the moment
  // it finds a target.
  object->next_fire_time = game_clock_time + aquire_randomiser(side);
  // By now the old target has been released, so previous serves only for comparing addresses. The
  // user is not warned again when the same target is dropped and found anew in one call.
  if (user_drone && target == &user_drone->own_target && target != previous)
    notify_user_radar_tracked(object->own_target);
  point_gameplay_object_at_target(object);
}

void make_gameplay_object_fire(GameplayObject* object, int32_t weapon) {
  if (!object->acquired_target) return;
  // The site turns before the time check, so it keeps following its target between shots.
  point_gameplay_object_at_target(object);
  if (game_clock_time < object->next_fire_time) return;
  const WeaponData& data = get_weapon_data(weapon);
  if (data.category != WEAPON_CATEGORY_SURFACE_TO_AIR && data.category != WEAPON_CATEGORY_ANTI_AIRCRAFT_GUN) {
    VREL_FATAL("Gameplay object %s doesn't know how to fire %s", get_target_name(object->own_target, 1),
               weapon_names[weapon] ? weapon_names[weapon] : "?");
    return;
  }
  const WeaponRound* result = shoot_at_aircraft(object->own_target, object->acquired_target, weapon, nullptr);
  // No round was fired and next_fire_time is unchanged, so the site tries again on its next
  // update.
  if (!result) return;
  // SHOT_TARGET_LOST is a marker and not a round, so it must be told apart before the shot is
  // counted.
  if (result == SHOT_TARGET_LOST) {
    drop_gameplay_target(object);
    return;
  }
  // The count is raised first, so fire_randomiser sees this shot included when it sets the next
  // delay.
  ++object->shots_fired;
  object->next_fire_time = game_clock_time + fire_randomiser(weapon, object->shots_fired, object->acquired_target);
}

void point_gameplay_object_at_target(GameplayObject* object) {
  if (!object->acquired_target) return;
  const Vector3 at = get_target_pos(object->acquired_target);
  const Vector3 own = get_target_pos(object->own_target);
  // The wrapping subtraction keeps extreme coordinates from causing signed overflow.
  const BinaryAngle heading = iarctan360f(subtract_wrapping(at.x, own.x), subtract_wrapping(at.y, own.y));
  object->heading = static_cast<int32_t>(heading);
  // Only ground-object targets have a record to turn. It stores the upper 16 bits of the angle, so
  // 0x40000000 becomes 0x4000.
  if (object->own_target->kind == TARGET_GROUND_OBJECT && object->own_target->object)
    static_cast<GroundObjectRecord*>(object->own_target->object)->heading = static_cast<uint16_t>(heading >> 16);
}

// ---------------------------------------------------------------- the rest

void init_laser_bomb_data() {
  trace_startup_step("init_laser_bomb_data");
  reset_laser_bomb_data();
}

}  // namespace vrel
