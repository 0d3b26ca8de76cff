#include "source/weapons/silicon_gunner.h"

#include "library/install/install_lib.h"

namespace vrel {

SiliconGunnerFlight silicon_gunner{};

// The scan that finds targets comes with the computer gunner.
void initialise_silicon_gunner() {
  trace_startup_step("initialise_silicon_gunner");
  silicon_gunner = {};
}
void register_silicon_gunner_keys() { trace_startup_step("register_silicon_gunner_keys"); }
void silicon_gunner_scan() { trace_startup_step("silicon_gunner_scan"); }
int32_t get_silicon_gunner_state() { return 0; }
void disable_silicon_gunner() { silicon_gunner.current_target = {}; }
int32_t get_heading_and_pitch_to_current_target(BinaryAngle* heading, BinaryAngle* pitch) {
  *heading = *pitch = 0;
  return 0;
}

}  // namespace vrel
