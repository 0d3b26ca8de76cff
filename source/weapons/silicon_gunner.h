// The computer gunner: its target scan and track.
#pragma once
#include <cstdint>

namespace vrel {

void initialise_silicon_gunner();
void register_silicon_gunner_keys();
void silicon_gunner_scan();
// Non-zero while the gunner or a manual track turns the views.
int32_t get_silicon_gunner_state();

}  // namespace vrel
