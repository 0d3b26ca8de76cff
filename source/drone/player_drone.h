// The player's and the remote players' drones, and the wingman commands.
#pragma once
#include <cstdint>

#include "library/system/keys.h"

namespace vrel {

constexpr int MAX_CONNECTIONS = 16;
// Kill scores by connection number.
extern int32_t multi_player_kill_record[MAX_CONNECTIONS];

// Builds the player's helicopter as a drone: user_drone, model_3d, model_vp.
void setup_vrel_drone();
void reinitialise_wingmen_drones();
// The remote players' last reported states into their drones.
void update_remote_drones();

// Ctrl+1 to Ctrl+4 to the wingman, Shift+1 to Shift+4 to the whole group.
constexpr KeyCode WINGMAN_KEY_FIRST = KEY_CTRL_BIT | KEY_1;
constexpr KeyCode GROUP_KEY_FIRST = KEY_SHIFT_BIT | KEY_1;
constexpr int WINGMAN_COMMANDS = 4;
void register_wingman_control_keys();
int send_wingman_message(KeyCode key, KeyBinding* binding);

}  // namespace vrel
