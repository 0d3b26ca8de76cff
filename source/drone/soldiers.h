// The soldiers' team state the helicopter carries.
#pragma once
#include <cstdint>

namespace vrel {

struct Drone;

// The soldiers aboard the player's helicopter.
void set_number_of_passengers(int32_t count);
int32_t get_number_of_passengers();

// A soldier told that its carrier landed boards it, or leaves it when it
// is on board.
void human_board_or_disembark_now(Drone* soldier, Drone* carrier);
// The soldier after this one in its team; null at the end.
Drone* get_next_human_in_team(Drone* soldier);
// One step of a soldier, and a group set to leave its carrier at its first
// waypoint.
void update_human(Drone* soldier);
void set_human_deploy(Drone* soldier);

}  // namespace vrel
