// Drone movement: every drone put at the start of its route when a flight
// begins, and one simulation step of each by its class: ground vehicles in
// formation or in column, trains pulling their cars; aircraft, ships and
// soldiers through their own steering.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

struct Drone;

// Flight start: routes begun at each drone's start waypoint, members in
// their formation places, seeds drawn from the shared generator.
void initialise_drones();
// One step of every started, live drone the computer drives.
void update_drones();

void set_drone_starting_speed(Drone* drone);
// Speed 0 for the drone and its members; `started` 1 keeps them started.
void set_drone_zero_speed(Drone* drone, int32_t started);

// The steps of a ground drone's move, each for the drone X of the group
// led by D.
void update_ground_drone(Drone* drone);
void update_train(Drone* drone);
void update_ground_drone_movement(Drone* x, Drone* d, int32_t with_members);
// Past the current waypoint by a step of `step` units.
void move_ground_drone_past_waypoint(Drone* x, int32_t step);
// The members back in their places about the leader, which has just passed
// a waypoint `old_distance` short of a step of `step`.
void move_simple_drones_past_waypoint(Drone* d, int32_t step, int32_t old_distance);
// Column on rivers, roads and railways or near raised waypoints, formation
// elsewhere.
void check_movement_type(Drone* drone);
// Where the formation's entry drives to: the leader's waypoint plus the
// entry's place.
Vector3 get_drone_drive_to_point(const Drone* drone, int32_t formation, int32_t entry);

}  // namespace vrel
