#include "source/drone/player_drone.h"

#include "library/3dvisual/object_library.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/maths/matrix.h"
#include "source/avionics/comms_panel.h"
#include "source/drone/drone_tasks.h"
#include "source/game_state.h"
#include "source/models/flight_model.h"

namespace vrel {

int32_t multi_player_kill_record[MAX_CONNECTIONS] = {};

namespace {

constexpr int32_t WINGMAN_REPLY_PRIORITY = 2;
constexpr int32_t WINGMAN_REPLY_TICKS = 1000;

const char* const wingman_replies[WINGMAN_COMMANDS] = {
    "WM: Going Home", "WM: Follow you", "WM: Attack Tgt", "WM: Resume Pth"};
const char* const group_replies[WINGMAN_COMMANDS] = {
    "GRP:Going Home", "GRP:Follow you", "GRP:Attack Tgt", "GRP:Resume Path"};

}  // namespace

int32_t vrel_pod_object_numbers[VREL_POD_STATIONS] = {};
Object3dInstance* vrel_pod_pointers[VREL_POD_STATIONS] = {};
Object3dInstance* cannon_pod_object = nullptr;
Object3dInstance* cannon_pod_object_2 = nullptr;
int32_t inner_pod_cannon_flag = 0;

namespace {
Drone player_drone;
}  // namespace

// The helicopter as a bare instance at the flight's start, until the forces
// build it with its 3D object.
void setup_vrel_drone() {
  trace_startup_step("setup_vrel_drone");
  // The route is the mission's: it outlives the helicopter built anew.
  Waypoint* const route = user_drone ? user_drone->first_waypoint : nullptr;
  player_drone = Drone{};
  player_drone.first_waypoint = player_drone.current_waypoint = route;
  player_drone.connection_number = 0;
  player_drone.viewpoint.x = start_x;
  player_drone.viewpoint.y = start_y;
  player_drone.viewpoint.z = start_z;
  get_transformation_matrix(start_heading, start_pitch, start_roll, player_drone.viewpoint.matrix);
  Object3dInstance& instance = player_drone.instance;
  instance.world = &player_drone.viewpoint;
  instance.owner_kind = INSTANCE_OWNER_DRONE;
  instance.owner = &player_drone;
  player_drone.own_target.kind = TARGET_MOBILE_OBJECT;
  player_drone.own_target.object = &instance;
  user_drone = &player_drone;
  model_3d = &instance;
  model_vp = &player_drone.viewpoint;
}

void construct_vrel_drone(Drone*) { trace_startup_step("construct_vrel_drone"); }
void reinitialise_wingmen_drones() { trace_startup_step("reinitialise_wingmen_drones"); }
void update_remote_drones() { trace_startup_step("update_remote_drones"); }

void register_wingman_control_keys() {
  trace_startup_step("register_wingman_control_keys");
  for (int i = 0; i < WINGMAN_COMMANDS; ++i) {
    register_key(WINGMAN_KEY_FIRST + i, send_wingman_message);
    register_key(GROUP_KEY_FIRST + i, send_wingman_message);
  }
}

// The orders themselves come with the drones' tasks; the reply is posted.
int send_wingman_message(KeyCode key, KeyBinding*) {
  const int wingman = key - WINGMAN_KEY_FIRST;
  const int group = key - GROUP_KEY_FIRST;
  if (wingman >= 0 && wingman < WINGMAN_COMMANDS) {
    add_comms_panel_message(wingman_replies[wingman], WINGMAN_REPLY_PRIORITY, WINGMAN_REPLY_TICKS);
  } else if (group >= 0 && group < WINGMAN_COMMANDS) {
    add_comms_panel_message(group_replies[group], WINGMAN_REPLY_PRIORITY, WINGMAN_REPLY_TICKS);
  } else {
    VREL_FATAL("attempting to pass UNKNOWN message to wingman!");
  }
  return 1;
}

}  // namespace vrel
