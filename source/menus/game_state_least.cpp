/*
 * Defines the shared 3D start-up record with its starting values.
 */
#include "source/menus/game_state_least.h"

namespace vrel {

VisualInitialisation game_visual_init = {2, "3DDATA\\", "VURAV.WZ\\", nullptr};

}  // namespace vrel
