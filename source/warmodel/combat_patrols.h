// Each side's combat air patrol against the other side's aircraft over its
// territory, and the tank battles of up to four battle cells.
#pragma once
#include <cstdint>

namespace vrel {

struct Drone;
struct Task;
struct TargetRecord;

inline constexpr int32_t MAX_CAP_DRONES = 20;
inline constexpr int32_t MAX_CAP_INTRUDERS = 40;
// The intruder lists are rebuilt when older than this (ticks).
inline constexpr int32_t CAP_SCAN_INTERVAL = 2000;
inline constexpr int32_t BATTLE_CELLS = 5;  // 1 to 4 used
// Of 16 parts of its starting strength a side keeping this many or fewer loses.
inline constexpr int32_t BATTLE_LOSING_STRENGTH = 4;

struct CombatAirPatrol {
  int32_t drone_count;
  TargetRecord* cap_targets[MAX_CAP_DRONES];  // by the drones' CAP slots
};

// From initialise_war_model to the flight's end.
struct CombatAirPatrols {
  CombatAirPatrol allied_CAP_data;
  CombatAirPatrol enemy_CAP_data;
  // Enemy aircraft over allied ground above the allied radar floor, and the
  // other way round.
  TargetRecord* allied_target_list[MAX_CAP_INTRUDERS];
  TargetRecord* enemy_target_list[MAX_CAP_INTRUDERS];
  int32_t allied_target_count;
  int32_t enemy_target_count;
  int32_t last_scan_time;
};
extern CombatAirPatrols combat_air_patrols;

struct BattleCellHalf {
  int32_t next_retarget_time;
  int32_t initial_live_count;
  Task* task;
  BattleCellHalf* opposing_half;
};
struct BattleCell {
  int32_t active;
  BattleCellHalf allied;
  BattleCellHalf enemy;
};
// Set up at take-off.
extern BattleCell battle_cells[BATTLE_CELLS];

void initialise_CAP_system();
void do_cap_scan();
// The nearest listed intruder near the drone's route, stored in its slot.
TargetRecord* get_CAP_target(Drone* drone, CombatAirPatrol& patrol, const int32_t& count,
                             TargetRecord* const* list);
void cap_drone_aquire_target(Drone* drone);

void find_battle_cells();
void fill_in_battle_cell_data(BattleCellHalf& half, Task* task);
void update_battle_cells();
void update_battle_formation_combat_systems(Task* task);
void battle_drone_aquire_target(Drone* drone);
void release_battle_formation_targets(Task* task);
// The winners on along their routes, the losers back.
void set_battle_formation_end_condition(Task* task, int32_t won);

}  // namespace vrel
