// Stand-in for the 3D palette's colour remap and sun glare until the
// engine's own land.
#pragma once
#include <cstdint>

namespace vrel {

extern uint8_t remap_visual_colours[256];
extern int32_t sun_glare_level;

}  // namespace vrel
