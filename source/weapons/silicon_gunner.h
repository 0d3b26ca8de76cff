// The computer gunner: its target scan and track.
#pragma once
#include <cstdint>

#include "source/weapons/targets.h"

namespace vrel {

// Cleared at flight start.
struct SiliconGunnerFlight {
  TargetRecord current_target;  // the player's target; kind 0 while there is none
};
extern SiliconGunnerFlight silicon_gunner;

void initialise_silicon_gunner();
void register_silicon_gunner_keys();
void silicon_gunner_scan();
// Non-zero while the gunner or a manual track turns the views.
int32_t get_silicon_gunner_state();

}  // namespace vrel
