// Stand-in for the game's shared 3D start-up record until the game state
// carries it.
#pragma once

#include "library/3dvisual/view_core.h"

namespace vrel {

extern VisualInitialisation game_visual_init;

}  // namespace vrel
