#include "source/menus/game_flow.h"

namespace vrel {

int32_t game_flow = GAME_FLOW_NONE;

int32_t get_game_flow() { return game_flow; }

// The versus game's drone set comes with the drone header table.
void set_game_flow(int32_t flow) { game_flow = flow; }

}  // namespace vrel
