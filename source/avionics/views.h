// The views: cameras, head scrolling, the crash view, night vision and the
// gunner's optics.
#pragma once
#include <cstdint>

#include "library/maths/fixed.h"

namespace vrel {

struct Drone;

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
  VIEW_NONE = 13,
};

extern int32_t view_mode;
// 1 while the view lets the controls turn it (view modes 0 to 8).
extern int32_t view_moves;
extern int32_t home_view_mode;
// Advanced by a quarter of delta_time per frame of the crash view.
extern uint32_t crash_view_timer;

void initialise_view_mode();
void deinitialise_view_mode();
void set_view_mode(int32_t mode);
void set_vrel_crash_view_mode();
// Per frame: the camera, the 3D scene, the crash view's course.
void update_view_mode();
void update_user_scroll();
void update_view_mode_positions();
void register_view_mode_keys();
void initialise_camera_drone();
// The drone the drone view looks from; null before one is chosen.
extern Drone* camera_drone;
// The drone the drone view follows (the last drone made, after a mission's
// load).
void set_drone_camera_subject(Drone* drone);
void set_drone_view_mode();
void initialise_flight_plan_extents();
// The seats' heads: heading and pitch relative to the helicopter, (0, 0)
// looking straight ahead.
void get_pilots_view_mode_position(BinaryAngle* heading, BinaryAngle* pitch);
void set_pilots_view_mode_position(BinaryAngle heading, BinaryAngle pitch);
void get_gunners_view_mode_position(BinaryAngle* heading, BinaryAngle* pitch);
void set_gunners_view_mode_position(BinaryAngle heading, BinaryAngle pitch);
// 1 while the pilot's night vision is on.
extern int32_t pnvs_status;
void initialise_pnvs();
void deinitialise_pnvs();
void initialise_gunners_optics();
void deinitialise_gunners_optics();

}  // namespace vrel
