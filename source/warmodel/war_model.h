// The war model: the sector grid of forces and radar cover, target
// acquisition, combat air patrols and tank battles.
#pragma once
#include <cstdint>

namespace vrel {

struct Drone;

// The war model's generator: 31 bits, never negative.
extern uint32_t war_model_random_number;
// The present state, stepping the generator (two shared steps).
int32_t war_model_random();

void initialise_war_model();
void deinitialise_war_model();
// One step: warring drones, warring ground objects, battle cells.
void update_war_model();
// Per flight: the air-target designation timer and the laser-bombing dialogue.
void init_atarget_designate_time();
void init_laser_bomb_data();
// The tank battle cells from the mission's tasks.
void find_battle_cells();
// An aircraft's target: kept, changed or given up before it steers.
void check_air_drone_target_lock(Drone* drone);
// A Move/Fire ship reaching the waypoint before a Target waypoint.
void move_fire_drone_action(Drone* drone);

}  // namespace vrel
