#include "source/avionics/views.h"

#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/view_core.h"
#include "library/graphics/screen.h"
#include "library/install/install_lib.h"
#include "source/models/flight_model.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/zknet/links.h"
#include "source/zknet/serial_link.h"

namespace vrel {

int32_t view_mode = VIEW_NONE;
int32_t view_moves = 0;
int32_t home_view_mode = VIEW_PILOT;
uint32_t crash_view_timer = 0;
Drone* camera_drone = nullptr;
int32_t pnvs_status = 0;

namespace {

constexpr uint32_t CRASH_VIEW_LENGTH = 0x80000000u;  // about four seconds
bool crash_view_over = false;

struct Head {
  BinaryAngle heading, pitch;
};
Head pilots_head{}, gunners_head{};

bool view_can_move(int32_t mode) { return mode >= VIEW_PILOT && mode <= VIEW_SPECTATOR; }

// What follows a crash once the crash view has run its course.
void end_crash_view() {
  crash_view_over = true;
  if (connection_mode == CONNECTION_NETWORK) {
    if (game_mode == GAME_MODE_COOPERATIVE || game_mode == GAME_MODE_ZARNOK_COOPERATIVE) {
      following_mate = 1;
    } else if (game_mode == GAME_MODE_PILOT_GUNNER) {
      game_loop_active = 0;
    } else {
      general_restart_user_drone();
    }
  } else if (serial_link_connected) {
    two_player_exit_gameloop();
  } else {
    game_loop_active = 0;
  }
}

}  // namespace

void initialise_view_mode() {
  trace_startup_step("initialise_view_mode");
  view_mode = VIEW_NONE;
  view_moves = 0;
  crash_view_timer = 0;
  crash_view_over = false;
  pilots_head = {};
  gunners_head = {};
  home_view_mode = control_mode == CONTROL_GUNNER ? VIEW_CO_PILOT : VIEW_PILOT;
}

void deinitialise_view_mode() { trace_startup_step("deinitialise_view_mode"); }

void set_view_mode(int32_t mode) {
  trace_startup_step("set_view_mode");
  view_mode = mode;
  view_moves = view_can_move(mode);
}

// The explosion at the helicopter comes with the effects.
void set_vrel_crash_view_mode() {
  trace_startup_step("set_vrel_crash_view_mode");
  set_view_mode(VIEW_CRASH);
  crash_view_timer = 0;
  crash_view_over = false;
}

// The cameras come with the views' data; the scene is drawn from the
// helicopter.
void update_view_mode() {
  trace_startup_step("update_view_mode");
  set_3d_visual_configuration(game_visual_config);
  // Nothing to draw before the engine's first start. The pilot's panel
  // covers the screen below row 342.
  if (model_vp && visual_initialisation && active_screen) {
    const bool under_panel = view_mode == VIEW_PILOT && active_screen->height > 342;
    set_3d_viewport(0, 0, active_screen->width, under_panel ? 342 : active_screen->height);
    draw_3d_visual(*model_vp);
  }
  if (view_mode != VIEW_CRASH || crash_view_over) return;
  crash_view_timer += static_cast<uint32_t>(delta_time) / 4;
  if (crash_view_timer >= CRASH_VIEW_LENGTH) end_crash_view();
}

void get_pilots_view_mode_position(BinaryAngle* heading, BinaryAngle* pitch) {
  *heading = pilots_head.heading;
  *pitch = pilots_head.pitch;
}
void set_pilots_view_mode_position(BinaryAngle heading, BinaryAngle pitch) {
  pilots_head = {heading, pitch};
}
void get_gunners_view_mode_position(BinaryAngle* heading, BinaryAngle* pitch) {
  *heading = gunners_head.heading;
  *pitch = gunners_head.pitch;
}
void set_gunners_view_mode_position(BinaryAngle heading, BinaryAngle pitch) {
  gunners_head = {heading, pitch};
}

void update_user_scroll() { trace_startup_step("update_user_scroll"); }
void update_view_mode_positions() { trace_startup_step("update_view_mode_positions"); }
void register_view_mode_keys() { trace_startup_step("register_view_mode_keys"); }
void initialise_camera_drone() { trace_startup_step("initialise_camera_drone"); }
void set_drone_camera_subject(Drone* drone) { camera_drone = drone; }
void set_drone_view_mode() { set_view_mode(VIEW_DRONE); }
void initialise_flight_plan_extents() { trace_startup_step("initialise_flight_plan_extents"); }
void initialise_pnvs() { trace_startup_step("initialise_pnvs"); }
void deinitialise_pnvs() { trace_startup_step("deinitialise_pnvs"); }
void initialise_gunners_optics() { trace_startup_step("initialise_gunners_optics"); }
void deinitialise_gunners_optics() { trace_startup_step("deinitialise_gunners_optics"); }

}  // namespace vrel
