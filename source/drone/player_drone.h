// The player's and the remote players' drones, and the wingman commands.
#pragma once
#include <cstdint>

#include "library/network/net.h"
#include "library/system/keys.h"

namespace vrel {

struct Object3dInstance;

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

// The pod sub-instances of the player's helicopter by station, and the two
// cannon pods whose muzzle flash the weapons animate.
constexpr int VREL_POD_STATIONS = 8;
extern int32_t vrel_pod_object_numbers[VREL_POD_STATIONS];
extern Object3dInstance* vrel_pod_pointers[VREL_POD_STATIONS];
extern Object3dInstance* cannon_pod_object;
extern Object3dInstance* cannon_pod_object_2;
extern int32_t inner_pod_cannon_flag;

struct Drone;
// Rebuilds the player's helicopter drone (re-arming after a landing).
void construct_vrel_drone(Drone* drone);

}  // namespace vrel
