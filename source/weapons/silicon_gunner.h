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
// The gunner and the target track off, and no current target.
void disable_silicon_gunner();
// The current target's direction relative to the helicopter; 0 (and 0, 0)
// without a target.
int32_t get_heading_and_pitch_to_current_target(BinaryAngle* heading, BinaryAngle* pitch);

}  // namespace vrel
