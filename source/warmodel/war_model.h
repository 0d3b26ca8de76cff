// The war model: the sector grid of forces and radar cover, target
// acquisition, combat air patrols and tank battles.
#pragma once

namespace vrel {

void initialise_war_model();
void deinitialise_war_model();
// One step: warring drones, warring ground objects, battle cells.
void update_war_model();
// Per flight: the air-target designation timer and the laser-bombing dialogue.
void init_atarget_designate_time();
void init_laser_bomb_data();
// The tank battle cells from the mission's tasks.
void find_battle_cells();

}  // namespace vrel
