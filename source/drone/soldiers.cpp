#include "source/drone/soldiers.h"

#include "source/drone/drone_tasks.h"

namespace vrel {

namespace {
int32_t passengers = 0;
}  // namespace

void set_number_of_passengers(int32_t count) { passengers = count; }
int32_t get_number_of_passengers() { return passengers; }

// Until soldiers walk, boarding is the on-board mark alone.
void human_board_or_disembark_now(Drone* soldier, Drone*) { soldier->flags ^= DRONE_ON_BOARD; }

// Soldiers stand where the mission put them until they walk.
void update_human(Drone*) {}
void set_human_deploy(Drone*) {}

// The team is the leader's formation members.
Drone* get_next_human_in_team(Drone* soldier) { return soldier->next; }

}  // namespace vrel
