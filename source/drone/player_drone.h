// The player's and the remote players' drones, and the wingman commands.
#pragma once
#include <cstdint>

#include "library/3dvisual/view_core.h"
#include "library/network/net.h"
#include "library/system/keys.h"

namespace vrel {

struct Drone;
struct Object3dInstance;
struct PlayerListEntry;
struct WeaponRound;

// Kill scores by connection number.
extern int32_t multi_player_kill_record[MAX_CONNECTIONS];
void initialise_multi_player_kill_record();

// The helicopter's sub-object list: 0 and 2 the undercarriage, 1 the nose
// mount, 3 to 10 the pylons' objects by slot (the weapons write them).
inline constexpr int32_t VREL_POD_OBJECT_ENTRIES = 30;
// The list is followed by zeros: eight missile racks ask for more entries
// than it keeps, and the helicopter's build reads on past its end.
inline constexpr int32_t VREL_POD_OBJECT_STORAGE = 64;
// The pod sub-instances by slot: 3 to 6 under the left stub wing (sub-object
// 11), 7 to 10 under the right one (12).
inline constexpr int32_t VREL_POD_SLOTS = 11;
inline constexpr int32_t VREL_LEFT_WING_SUB_OBJECT = 11;
inline constexpr int32_t VREL_RIGHT_WING_SUB_OBJECT = 12;
inline constexpr int32_t VREL_PYLONS_PER_WING = 4;
extern int32_t vrel_pod_object_numbers[VREL_POD_OBJECT_STORAGE];
extern Object3dInstance* vrel_pod_pointers[VREL_POD_SLOTS];
// The two cannon pods whose muzzle flash the weapons animate.
extern Object3dInstance* cannon_pod_object;
extern Object3dInstance* cannon_pod_object_2;
extern int32_t inner_pod_cannon_flag;

// Chooses the mission's drone that becomes the player's helicopter by game
// mode and connection number, and builds it; fatal "No vrel drone set" when
// a mode that needs the first task's first drone finds none.
void setup_vrel_drone();
// Rebuilds a drone as the player's helicopter (also after a restart).
void construct_vrel_drone(Drone* drone);

// Remote players: each bound to a mission drone at the game's start.
void initialise_network_users();
// 1 when a lead drone of the team's task was bound to the connection.
int32_t allocate_remote_drone(int32_t connection, int32_t object, int32_t team);
// Combat, deathmatch and capture the flag: drones nobody flies leave.
void remove_unallocated_drone();
// The remote players' last reported states into their drones.
void update_remote_drones();
void update_remote_weapons(Drone* drone);
// The four positions a remote gun burst starts from: from the reported
// barrel, steps along the aim, none below the ground.
void get_remote_gun_burst(const Drone* drone, const int32_t barrel[3], int32_t weapon, Viewpoint out[4]);
void notify_remote_user_of_kill(Drone* drone);
// The player's shot, flare or chaff, told to the other machines: over the
// network as its message, on a cable or modem link with the next packet.
void notify_remote_users_of_fire(const WeaponRound* round);
void notify_remote_users_of_flare();
void notify_remote_users_of_chaff();
// The connection number whose entry names that drone, or -1.
int32_t check_for_remote_kill(int32_t task_number, int32_t drone_number);
// The lead drone or formation member of that number in that task, or null.
Drone* find_drone_given_droneid_and_taskid(int32_t task_number, int32_t drone_number);
// The name of the player who flies the drone, or null.
const char* user_name_for_drone(const Drone* drone);
// A remote player left or crashed; restarted in its helicopter.
void remove_multi_drone(Drone* drone);
void revive_multi_drone(Drone* drone, int32_t object);

// Whether the mission loaded gives every player of the list a helicopter:
// this machine's by its game mode, each other's the lead drone of its number
// in its team's task. 0 with the refusal in `message` when one is missing,
// so that the mission is refused when it is chosen, not at take-off.
int32_t network_mission_has_players_drones(char* message, int32_t size);

// A remote player's report enters the player's entry only when every value
// is one its drone can take: the connection another player's, the target
// kind 0 to 2, the weapon code 0 to 19, a known helicopter type, the
// position on the map and the airspeed within what a drone's speed holds.
// 0 when the report was dropped (and counted).
int32_t accept_remote_player_report(int32_t connection, const PlayerListEntry& report);
extern int32_t dropped_remote_player_reports;

// Ctrl+1 to Ctrl+4 to the wingman, Shift+1 to Shift+4 to the whole group.
constexpr KeyCode WINGMAN_KEY_FIRST = KEY_CTRL_BIT | KEY_1;
constexpr KeyCode GROUP_KEY_FIRST = KEY_SHIFT_BIT | KEY_1;
constexpr int WINGMAN_COMMANDS = 4;
void register_wingman_control_keys();
int send_wingman_message(KeyCode key, KeyBinding* binding);

}  // namespace vrel
