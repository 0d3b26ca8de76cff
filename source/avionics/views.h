// The views: from where the 3D world is seen each frame (the two seats, the
// turret sight and optics, the outside cameras, the crash), the rotor
// channel's volume and pan as heard from there, and the two seats' heads.
#pragma once
#include <cstdint>

#include "library/3dvisual/view_core.h"
#include "library/maths/fixed.h"
#include "source/avionics/night_vision.h"
#include "source/weapons/targets.h"

namespace vrel {

struct Drone;
struct Fader;
struct Object3dInstance;
struct WeaponRound;

enum ViewMode : int32_t {
  VIEW_PILOT = 0,
  VIEW_CO_PILOT = 1,
  VIEW_EXTERNAL = 2,
  VIEW_DRONE = 3,
  VIEW_TURRET = 4,
  VIEW_OPTICS = 5,
  VIEW_WEAPON_CAMERA = 6,
  VIEW_WEAPON_TARGET = 7,
  VIEW_SPECTATOR = 8,
  VIEW_REMOTE = 9,
  VIEW_TARGET_LOCK = 10,
  VIEW_CRASH = 11,
  VIEW_RESERVED = 12,  // never selected
  VIEW_NONE = 13,
};
inline constexpr int32_t VIEW_MODE_COUNT = 13;  // 0 to 12

struct ViewViewport {
  int32_t x, y, width, height;
};
// By view mode.
extern const int32_t in_cockpit_flags[VIEW_MODE_COUNT];
extern const int32_t view_moves_flags[VIEW_MODE_COUNT];
extern const ViewViewport primary_visual_viewport[VIEW_MODE_COUNT];

// The view of the flight; read by the cockpit, the controls and the rounds.
extern int32_t view_mode;
// 1 while the controls turn the view (the table above).
extern int32_t view_moves;
// The seat the flight starts in and comes back to.
extern int32_t home_view_mode;
// The drone whose instance the drone view follows; null before one is chosen.
extern Drone* camera_drone;

// The rest of the views' state, reset by initialise_view_mode.
struct ViewFlight {
  int32_t in_cockpit;
  int32_t first_time_flag;  // set by every view entered
  int32_t view_delay;       // game clock tick of a delayed switch
  int32_t status;           // 1 when the watched target is destroyed
  TargetRecord this_target;  // the weapon target view's
  TargetRecord target_copy;  // the target lock view's
  WeaponRound* current_weapon_round;  // followed by the weapon camera
  WeaponRound* latest_weapon_round;   // the player's last launched
  Object3dInstance* drone_camera_subject;
  Drone* last_drone;  // whose engine the spectator hears
  BinaryAngle tracking_camera_heading;  // from the subject's heading
  BinaryAngle tracking_camera_pitch;
  int32_t tracking_camera_zoom;  // 0 to 0x7fffffff
  Viewpoint spectator_camera_viewpoint;
  BinaryAngle spectator_camera_heading, spectator_camera_pitch;
  Vector3 remote_camera_position;
  Vector3 crash_camera_position;
  BinaryAngle crash_camera_heading, crash_camera_pitch;
  int32_t air_crash;      // the crash happened high above the terrain
  uint32_t crash_timer;   // 2^31 four seconds after the crash
  int32_t crash_handled;  // the timer's end has been acted on
  Fader* crash_fader;
  // Published by the seats, the sights and the target lock view.
  Matrix3 current_view_direction;
  Vector3 current_view_position;
  Viewpoint view_point_for_sound;  // the listener
  int32_t optics_type;             // gunners_optics_type when a switch began
  int32_t pnvs_last_status;        // the night vision the frame last applied
  int32_t infra_red_switch;
};
extern ViewFlight views;

// Heading to the right and pitch up, relative to the helicopter.
struct HeadPosition {
  BinaryAngle heading, pitch;
};
struct ViewHeads {
  HeadPosition pilots_view_data;
  HeadPosition gunners_view_data;
};
extern ViewHeads scroll;

void initialise_view_mode();
void deinitialise_view_mode();
void initialise_camera_drone();
// 1 when the view changed, 0 when refused.
int32_t set_view_mode(int32_t mode);
int32_t get_view_mode();
int32_t validate_view_mode(int32_t mode);
void register_view_mode_keys();
// The key operations.
int32_t set_pilot_front_view_mode();
int32_t set_co_pilot_front_view_mode();
int32_t set_vrel_external_view_mode();
int32_t set_drone_view_mode();
int32_t set_vrel_turret_mode();
int32_t set_vrel_optics_mode();
int32_t set_vrel_weapon_mode();
int32_t set_vrel_weapon_target_mode();
int32_t set_spectator_mode();
int32_t set_remote_mode();
int32_t set_target_lock_mode();
int32_t set_vrel_crash_view_mode();

// The drone view follows this drone's instance; null forgets it.
void set_drone_camera_subject(Drone* drone);
void notify_launch_vrel_weapon(WeaponRound* round);
void notify_destroy_vrel_weapon(const WeaponRound* round);

// Per displayed frame: the automatic switches, night vision, the camera, the
// scene and the rotor channel.
void update_view_mode();
void initialise_flight_plan_extents();

// The cameras: each fills `camera` for this frame.
void get_tracking_camera_view(const Object3dInstance* subject, Viewpoint& camera);
void get_spectator_camera_view(Viewpoint& camera);
void get_remote_camera_view(Viewpoint& camera);
// 0 when there is no target to look from or at.
int32_t get_target_camera_view(Viewpoint& camera);
int32_t get_target_lock_camera_view(Viewpoint& camera);
void get_crash_camera_view(Viewpoint& camera);
// The viewpoint's matrix turned about its own axes.
void set_head_attitude(BinaryAngle heading, BinaryAngle pitch, BinaryAngle roll,
                       Viewpoint& viewpoint);

// The seats' heads, written within the limits of the view at the time.
void initialise_view_mode_positions();
void get_pilots_view_mode_position(BinaryAngle* heading, BinaryAngle* pitch);
void set_pilots_view_mode_position(BinaryAngle heading, BinaryAngle pitch);
void get_gunners_view_mode_position(BinaryAngle* heading, BinaryAngle* pitch);
void set_gunners_view_mode_position(BinaryAngle heading, BinaryAngle pitch);
// Per frame: the heads turned by the look-around controls.
void update_user_scroll();
// Per frame while the computer gunner works: the gunner's head follows the
// current target.
void update_view_mode_positions();

// x times the frame's delta_time, both 1.31, rounded.
int32_t view_rate(int32_t x);

}  // namespace vrel
