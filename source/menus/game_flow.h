// The game flow: which road through the front end the player took.
#pragma once
#include <cstdint>

namespace vrel {

enum GameFlow : int32_t {
  GAME_FLOW_NONE = 0,
  GAME_FLOW_QUICK_START = 1,
  GAME_FLOW_TRAINING = 2,
  GAME_FLOW_SINGLE_MISSIONS = 3,
  GAME_FLOW_CAMPAIGN = 4,
  GAME_FLOW_NETWORK_DEATHMATCH = 5,
  GAME_FLOW_CAPTURE_THE_FLAG = 6,
  GAME_FLOW_VERSUS_ZARNOK = 8,
};

extern int32_t game_flow;
int32_t get_game_flow();
void set_game_flow(int32_t flow);

}  // namespace vrel
