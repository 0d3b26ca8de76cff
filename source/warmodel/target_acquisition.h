// Target acquisition of the drones and the sites, combat air patrols and tank
// battles: the searches the war model's engage step calls.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

struct Drone;
struct TargetRecord;

// Gives the drone's target record back and forgets it.
void drone_release_target(Drone* drone);
// Each leaves a new target in the drone, or none.
void air_drone_aquire_target(Drone* drone);
void drone_aquire_air_target(Drone* drone);
void artillery_drone_aquire_target(Drone* drone);
// An aircraft of `side` between the ranges from `point`, or null.
TargetRecord* get_random_air_target_in_range(const Vector3& point, int32_t side, int32_t min_range,
                                             int32_t max_range);
// A ground target of `side` in the sector of the world point, or null.
TargetRecord* get_random_ground_target_in_sector(int32_t x, int32_t y, int32_t side);

void initialise_CAP_system();
void update_battle_cells();

}  // namespace vrel
