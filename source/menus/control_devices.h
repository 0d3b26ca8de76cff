// The control device set chosen on the preferences screen.
#pragma once

namespace vrel {

// The flight controls' device set from the preferences "Cyclic control",
// "Collective control" and "Tailrotor control", illegal values mended to 0.
void setup_vrel_controls();

}  // namespace vrel
