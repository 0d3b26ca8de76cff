// Target acquisition of the drones and the sites: ring searches over the war
// model's grid, the aircraft's choices by task type with their lock on an
// attack, and the ground forces' search for aircraft and aim points.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

struct Drone;
struct Task;
struct TargetRecord;

// The search for aircraft only counts those at this height or above.
inline constexpr int32_t AIR_TARGET_MINIMUM_HEIGHT = 7680;

// Per flight.
struct TargetAcquisitionFlight {
  int32_t designate_time;  // no "Designate!" prompt before it
};
extern TargetAcquisitionFlight target_acquisition;

void init_atarget_designate_time();

// Ring searches about a point for the given side, between the ranges (whole
// sectors, at most three rings); null when no sector has a candidate.
TargetRecord* get_random_air_target_in_range(const Vector3& point, int32_t side, int32_t min_range,
                                             int32_t max_range);
TargetRecord* get_random_ground_target_in_range(const Vector3& point, int32_t side, int32_t min_range,
                                                int32_t max_range);
// A mobile air-defence drone, else a standing SAM or AAA site of the side.
TargetRecord* get_random_air_defense_target(const Vector3& point, int32_t side, int32_t min_range,
                                            int32_t max_range);
// A ground drone of `side` in the sector of the world point, or null.
TargetRecord* get_random_ground_target_in_sector(int32_t x, int32_t y, int32_t side);

// Both signs of the bearing to the target opposite to the drone's heading.
int32_t target_behind_drone(const Drone* drone, const TargetRecord* target);
// Distance of the target from the drone's route about its current waypoint;
// 0x7FFFFFFF without a leg.
int32_t target_proximity_to_flight_path(const Drone* drone, const TargetRecord* target);

// Each leaves a new target in the drone, or none.
void air_drone_aquire_target(Drone* drone);
void drone_aquire_air_target(Drone* drone);
void artillery_drone_aquire_target(Drone* drone);
// An aircraft without a target looks for one in the air ahead of it.
void drone_basic_air_search(Drone* drone);
// Every step an aircraft keeps, breaks off or renews its attack.
void check_air_drone_target_lock(Drone* drone);
// Forgets the target (a fixed point goes back to the pool) and the attack.
void drone_release_target(Drone* drone);
// A random live drone of the task, lead or member; null with none.
Drone* get_random_drone_in_task(const Task* task);
// The side a drone searches: allied drones side 2, every other side 1.
int32_t get_opposing_side(const Drone* drone);

}  // namespace vrel
