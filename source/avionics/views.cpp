/*
 * Chooses the flight's camera, draws the scene through it each frame and sets the rotor sound to
 * suit. A request goes through set_view_mode, which asks validate_view_mode, undoes the old view
 * in leave_view_mode and prepares the new one in enter_view_mode. update_view_mode then runs once
 * per frame: it makes the automatic switches, builds a Viewpoint for the current mode, draws it
 * and sets volume and pan. State shared between frames lives in `views`, and initialise_view_mode
 * must reset it before the first request. The spectator viewpoint doubles as a record of the last
 * camera drawn, so the free camera can carry on from there.
 */
#include "source/avionics/views.h"

#include <algorithm>

#include "library/3dvisual/explosions.h"
#include "library/3dvisual/fragments.h"
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/mobile_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug_log.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/install/install_lib.h"
#include "library/maths/matrix.h"
#include "library/maths/random.h"
#include "library/maths/vectors.h"
#include "library/system/keys.h"
#include "source/avionics/cockpits.h"
#include "source/drone/drone_tasks.h"
#include "source/flight_controls.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/sound/sound_effects.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"
#include "source/zknet/links.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/serial_link.h"

namespace vrel {

const int32_t in_cockpit_flags[VIEW_MODE_COUNT] = {1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0};
const int32_t view_moves_flags[VIEW_MODE_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0};
// Indexed by view mode. draw_scene reads an entry only when the mode's in_cockpit flag is 0, so
// the shorter heights of the first two entries have no effect there.
const ViewViewport primary_visual_viewport[VIEW_MODE_COUNT] = {
    {0, 0, 640, 342}, {0, 0, 640, 400}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480},
    {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480},
    {0, 0, 640, 480}, {0, 0, 640, 480}, {0, 0, 640, 480},
};

int32_t view_mode = VIEW_NONE;
int32_t view_moves = 0;
int32_t home_view_mode = VIEW_PILOT;
Drone* camera_drone = nullptr;
// Holds raw pointers to drones' instances and weapon rounds that it does not own.
// set_drone_camera_subject and notify_destroy_vrel_weapon keep them valid. The crash fader is the
// exception: it is created and destroyed here.
ViewFlight views{};

namespace {

// Signed, so that limits on both sides of straight ahead, such as -60 and 60, compare correctly in
// the clamps.
constexpr int32_t degrees(int32_t d) { return d * static_cast<int32_t>(ANGLE_DEGREE); }

constexpr int32_t FULL_VOLUME = 63;
constexpr int32_t CENTRE_PAN = 0x8000;
constexpr int32_t SPECTATOR_DISTANCE = 15360;  // 60 feet aft
constexpr int32_t CAMERA_STAND_OFF = 20480;    // 80 feet
// Distances run at 256 units to the foot, as 15360 for 60 feet shows, so this is 20 feet and the
// terrain clearance below is 4 feet.
constexpr int32_t CAMERA_RAISE = 5120;
constexpr int32_t CAMERA_TERRAIN_CLEARANCE = 1024;
constexpr int32_t CRASH_CAMERA_DISTANCE = 25600;  // 100 feet
constexpr int32_t AIR_CRASH_HEIGHT = 2560;
constexpr int32_t CRASH_EXPLOSION_SIZE = 12800;
// The crash timer gains delta_time / 4 a frame and needs four seconds to reach this, so delta_time
// adds up to 0x80000000 per second.
constexpr uint32_t CRASH_TIMER_END = 0x80000000u;  // four seconds
constexpr uint32_t CRASH_FADE_START = 0x40000000u;  // two seconds
constexpr int32_t GUIDED_ROUND_WATCH_RANGE = 42000;
constexpr int32_t TARGET_VIEW_DELAY = 600;       // ticks after the target dies
constexpr int32_t TARGET_LOCK_VIEW_DELAY = 200;
constexpr int32_t LOCK_WORD_LOCKED = 0x02;
constexpr int32_t PLAYER_HELICOPTER_OBJECT = 103;  // the other player helicopter type


int32_t clamp_angle(int32_t a, int32_t low, int32_t high) { return std::clamp(a, low, high); }

Drone* helicopter() { return user_drone; }

Vector3 position_of(const Viewpoint& v) { return {v.x, v.y, v.z}; }

// The point `distance` units back along the viewpoint's forward axis.
Vector3 behind(const Vector3& from, const Matrix3& matrix, int32_t distance) {
  return {subtract_wrapping(from.x, multiply_fixed(distance, matrix.m[1][0])),
          subtract_wrapping(from.y, multiply_fixed(distance, matrix.m[1][1])),
          subtract_wrapping(from.z, multiply_fixed(distance, matrix.m[1][2]))};
}

// A camera at `from` looking at `at`.
void look_at(const Vector3& from, const Vector3& at, Viewpoint& camera) {
  Vector3 u{subtract_wrapping(at.x, from.x), subtract_wrapping(at.y, from.y),
            subtract_wrapping(at.z, from.z)};
  get_3d_normalised_unit_vector(u);
  camera.x = from.x;
  camera.y = from.y;
  camera.z = from.z;
  get_matrix_from_unit_vector(u, camera.matrix);
}

// Only ever lifts the point: one already more than the clearance above the ground is left where it
// is.
void raise_above_terrain(Vector3& p) {
  const int32_t floor = get_terrain_elevation(p.x, p.y) + CAMERA_TERRAIN_CLEARANCE;
  if (floor >= p.z) p.z = floor;
}

struct RotorSound {
  int32_t volume, pan;
};

RotorSound heard_from(const Vector3& p) {
  return {calculate_external_sound_volume(p), calculate_external_sound_panning(p)};
}

bool linked_game() { return network_active || serial_link_connected; }

// The drone a camera's subject instance belongs to.
Drone* owner_drone(const Object3dInstance* instance) {
  if (!instance || instance->owner_kind != INSTANCE_OWNER_DRONE) return nullptr;
  return static_cast<Drone*>(instance->owner);
}

// Picks the sample once, on entry to the drone view. A missing or stationary drone, the user's own
// helicopter and the classes without a case use the rotor sample; update_view_mode sets its volume
// and pan afterwards.
void start_engine_sound_of(const Drone* drone) {
  if (!drone || drone->speed <= 0 || drone == helicopter()) {
    start_rotor1_sound();
    return;
  }
  switch (drone->drone_class) {
    case DRONE_CLASS_FIXED_WING: start_jet_sound(); break;
    case DRONE_CLASS_TRACKED: start_tank_sound(); break;
    case DRONE_CLASS_WHEELED: start_truck_sound(); break;
    case DRONE_CLASS_TRAIN: start_train_sound(); break;
    default: start_rotor1_sound(); break;
  }
}

// Puts the free camera 60 feet aft with the helicopter's own attitude, then derives heading and
// pitch from the matrix. Those angles must match it, because get_spectator_camera_view rebuilds
// the matrix from them each frame; the roll is dropped for that reason.
void place_spectator_behind_helicopter() {
  const Drone* h = helicopter();
  if (!h) return;
  Viewpoint& s = views.spectator_camera_viewpoint;
  s.matrix = h->viewpoint.matrix;
  const Vector3 p = behind(position_of(h->viewpoint), s.matrix, SPECTATOR_DISTANCE);
  s.x = p.x;
  s.y = p.y;
  s.z = p.z;
  BinaryAngle roll = 0;
  get_heading_pitch_roll(s.matrix, &views.spectator_camera_heading,
                         &views.spectator_camera_pitch, &roll);
}

// Undoes what enter_view_mode set up for the old mode. It must run while the old mode's state is
// still intact, so set_view_mode calls it before entering the new one.
void leave_view_mode(int32_t old) {
  if (old < 0 || old > VIEW_NONE) VREL_FATAL("Unknown view mode.");
  if (old == VIEW_TARGET_LOCK || old == VIEW_RESERVED || old == VIEW_NONE) return;
  // Remembered for the spectator view, which takes its rotor volume and pan from this drone's
  // position.
  views.last_drone = old == VIEW_DRONE ? camera_drone : helicopter();
  switch (old) {
    case VIEW_TURRET:
      // Entering the turret or optics turns the PNVS display off but leaves pnvs_status alone, so
      // the flag still tells whether to bring it back here.
      if (pnvs_status) pnvs_on();
      break;
    case VIEW_OPTICS:
      gunners_optics_off();
      if (pnvs_status) pnvs_on();
      break;
    case VIEW_CRASH:
      // The next rotor start sounds the sample afresh.
      set_current_rotor_sound(-1);
      break;
    default:
      break;
  }
  // From these modes the spectator camera starts aft of the helicopter. After the others it stays
  // where update_view_mode last stored the drawn camera, which lets a weapon's impact be watched
  // from the point the chase had reached.
  if (old == VIEW_PILOT || old == VIEW_CO_PILOT || old == VIEW_OPTICS || old == VIEW_SPECTATOR)
    place_spectator_behind_helicopter();
}

// Clears the crash state, then replaces the helicopter with fragments and an explosion. The timer
// and the handled flag must start at zero so that end_crash_view runs once for this crash. Without
// a helicopter only the state is reset.
void enter_crash_view() {
  stop_game_sounds();
  pnvs_status = 0;
  views.crash_camera_heading = static_cast<BinaryAngle>(get_random_number()) << 17;
  views.crash_camera_pitch = 0;
  views.crash_timer = 0;
  views.crash_handled = 0;
  views.air_crash = 0;
  Drone* h = helicopter();
  if (!h) return;
  const Vector3 p = position_of(h->viewpoint);
  // The crash camera circles this saved point, so it does not depend on the helicopter's viewpoint
  // after the wreck is removed.
  views.crash_camera_position = p;
  remove_mobile_object(&h->instance);
  h->instance.object_number = VREL_HELICOPTER_OBJECT;
  fragment_3d_object(&h->instance);
  general_notify_users_that_player_killed();
  // More than 10 feet above the ground counts as an air crash. The flag also lets
  // get_crash_camera_view tilt to 90 degrees instead of 30.
  if (p.z - get_terrain_elevation(p.x, p.y) > AIR_CRASH_HEIGHT) {
    const Vector3 still{0, 0, 0};
    create_air_explosion(p, CRASH_EXPLOSION_SIZE, &still, 0);
    views.air_crash = 1;
  } else {
    create_ground_explosion(p, CRASH_EXPLOSION_SIZE);
  }
}

// Runs while view_mode still names the old mode, and some cases depend on that to tell where the
// request came from. An unlisted mode is fatal, so validate_view_mode has to turn it away first.
void enter_view_mode(int32_t mode) {
  // Tells the target views to take a fresh copy of the gunner's target and rearms the pause in
  // follow_watched_target.
  views.first_time_flag = 1;
  switch (mode) {
    case VIEW_PILOT:
    case VIEW_CO_PILOT:
    case VIEW_EXTERNAL:
      start_rotor1_sound();
      break;
    case VIEW_DRONE:
      camera_drone = owner_drone(views.drone_camera_subject);
      start_engine_sound_of(camera_drone);
      break;
    case VIEW_TURRET:
      start_rotor1_sound();
      pnvs_off();
      break;
    case VIEW_OPTICS:
      start_rotor1_sound();
      pnvs_off();
      gunners_optics_on();
      break;
    case VIEW_WEAPON_CAMERA:
      start_rotor1_sound();
      // Switching between the weapon camera and the weapon target view keeps the same round;
      // coming from elsewhere, or asking for the camera again, picks the latest one launched.
      if (view_mode != VIEW_WEAPON_TARGET) views.current_weapon_round = views.latest_weapon_round;
      views.tracking_camera_pitch = static_cast<BinaryAngle>(-degrees(30));
      break;
    case VIEW_WEAPON_TARGET:
      start_rotor1_sound();
      if (view_mode != VIEW_WEAPON_CAMERA) views.current_weapon_round = views.latest_weapon_round;
      break;
    case VIEW_SPECTATOR:
      // Asked again: back to 60 feet aft of the helicopter.
      if (view_mode == VIEW_SPECTATOR) leave_view_mode(VIEW_SPECTATOR);
      break;
    case VIEW_REMOTE:
      start_rotor1_sound();
      if (const Drone* h = helicopter()) {
        // The camera is planted where the helicopter is now and stays there;
        // get_remote_camera_view only turns it to follow.
        views.remote_camera_position = position_of(h->viewpoint);
        raise_above_terrain(views.remote_camera_position);
      }
      break;
    case VIEW_TARGET_LOCK:
      break;
    case VIEW_CRASH:
      enter_crash_view();
      break;
    default:
      VREL_FATAL("Unknown view mode.");
  }
}

// The partner of a two-player game: only the link's two connection numbers
// have one.
Drone* partner_drone() {
  // 1 - n swaps 0 and 1, so any other connection number must be turned away before it is used as
  // an index. A killed partner counts as none.
  if (my_connection_number != 0 && my_connection_number != 1) return nullptr;
  Drone* partner = multi_player_list[1 - my_connection_number].drone;
  return partner && !partner->killed ? partner : nullptr;
}

// The order matters: validate_view_mode refuses the drone view without a subject, and
// set_view_mode refuses everything once following_mate is set. The flag therefore goes last and
// then holds the view on the partner.
bool follow_partner() {
  Drone* partner = partner_drone();
  if (!partner) return false;
  set_drone_camera_subject(partner);
  set_view_mode(VIEW_DRONE);
  following_mate = 1;
  return true;
}

bool cooperative_game() {
  return game_mode == GAME_MODE_COOPERATIVE || game_mode == GAME_MODE_ZARNOK_COOPERATIVE;
}

// The view goes home first, while crash_timer still holds its final value, because
// validate_view_mode lets a linked player out of the crash view only then. After that the timer is
// cleared and the instance that enter_crash_view removed is put back in the world.
void respawn() {
  set_view_mode(home_view_mode);
  views.crash_timer = 0;
  if (Drone* h = helicopter()) place_mobile_object(&h->instance);
  general_restart_user_drone();
}

// Decides what follows the four seconds. On a network, a pilot and gunner game ends, a cooperative
// player watches the partner or leaves if there is none, and other modes respawn. Over a serial
// link a cooperative player may also watch the partner; otherwise the two-player loop is left. A
// single player's game loop simply stops.
void end_crash_view() {
  if (network_active) {
    if (game_mode == GAME_MODE_PILOT_GUNNER) {
      game_loop_active = 0;
    } else if (cooperative_game()) {
      if (!follow_partner()) {
        if (connection_mode == CONNECTION_NETWORK) network_send_user_left_game();
        game_loop_active = 0;
      }
    } else {
      respawn();
    }
  } else if (serial_link_connected) {
    if (!cooperative_game() || !follow_partner()) two_player_exit_gameloop();
  } else {
    game_loop_active = 0;
  }
}

void update_crash_timer() {
  const auto step = static_cast<uint32_t>(delta_time / 4);
  // Summed in 64 bits so that a long frame cannot wrap past the end and restart the count.
  const uint64_t timer = uint64_t{views.crash_timer} + step;
  if (timer >= CRASH_TIMER_END) {
    // Stored before end_crash_view is called, since this is the value validate_view_mode needs to
    // allow a linked player to change view. crash_handled stops the next frame from ending the
    // crash a second time.
    views.crash_timer = 0x7fffffff;
    if (!views.crash_handled) {
      views.crash_handled = 1;
      end_crash_view();
    }
  } else {
    views.crash_timer = static_cast<uint32_t>(timer);
  }
  int32_t level = 0;
  // The fade covers the last two seconds: at 0x60000000 the level is 0x20000000 * 2 = 0x40000000,
  // half way, and at 0x7fffffff it is 0x7ffffffe, which still fits a signed value. Cooperative
  // games stay unfaded. After a respawn the timer is 0, so this also clears the fader.
  if (views.crash_timer > CRASH_FADE_START && !cooperative_game())
    level = static_cast<int32_t>((views.crash_timer - CRASH_FADE_START) * 2);
  if (views.crash_fader) set_fader_level(views.crash_fader, level, 0);
}

// A dead watched target: after a pause the view moves to the next target or
// home. False when the view has gone home at once.
bool follow_watched_target(TargetRecord& watched, int32_t again, int32_t delay) {
  if (watched.kind == TARGET_NONE) {
    set_view_mode(home_view_mode);
    return false;
  }
  views.status = watched.kind == TARGET_FIXED_POINT ? 0 : get_target_status(&watched);
  // While the target lives first_time_flag stays set, so the camera functions keep copying the
  // gunner's current target. A fixed point has status 0 here and so never starts the pause.
  if (!views.status) return true;
  // The first frame after the death sets the deadline and clears the flag, which freezes the
  // watched record. With a delay of 600 and a clock of 1000 the view moves on the first frame
  // later than 1600. It goes to `again` if the gunner has a new target, and home if not.
  if (views.first_time_flag) {
    views.view_delay = game_clock_time + delay;
    views.first_time_flag = 0;
  } else if (game_clock_time > views.view_delay) {
    set_view_mode(silicon_gunner.current_target.kind != TARGET_NONE ? again : home_view_mode);
    views.first_time_flag = 1;
  }
  return true;
}

// Called for the seats, the turret, the optics and the target lock view. The other views leave the
// published direction and position at their last values.
void publish_view(const Viewpoint& camera) {
  views.current_view_direction = camera.matrix;
  views.current_view_position = position_of(camera);
}

// Works on a copy of the helicopter's viewpoint, so the head turn starts afresh each frame and
// never reaches the helicopter itself. Without a helicopter the spectator viewpoint stands in.
void seat_camera(BinaryAngle heading, BinaryAngle pitch, Viewpoint& camera) {
  camera = helicopter() ? helicopter()->viewpoint : views.spectator_camera_viewpoint;
  set_head_attitude(heading, pitch, 0, camera);
  publish_view(camera);
}

void draw_scene(const Viewpoint& camera) {
  if (!visual_initialisation || !active_screen) return;
  const ViewViewport& v = primary_visual_viewport[view_mode];
  // The seats keep the whole screen until the cockpit frames their view.
  if (in_cockpit_flags[view_mode]) {
    set_3d_viewport(0, 0, active_screen->width, active_screen->height);
  } else {
    // Cuts the table's size down to the screen, so a 320 by 200 screen gets 320 by 200 rather than
    // 640 by 480.
    set_3d_viewport(v.x, v.y, std::min(v.width, active_screen->width),
                    std::min(v.height, active_screen->height));
  }
  set_3d_visual_configuration(game_visual_config);
  draw_3d_visual(camera);
}

// Returns the round when it is guided, locked on and within 42000 units, about 164 feet, of its
// target, and null otherwise. The type is checked before its table entry is read.
const WeaponRound* guided_round_near_target(const WeaponRound* round) {
  if (!is_weapon_type_valid(round->type)) return nullptr;
  if (get_weapon_data(round->type).round_class != ROUND_GUIDED) return nullptr;
  if (!(round->lock_word & LOCK_WORD_LOCKED) || round->target.kind == TARGET_NONE) return nullptr;
  Vector3 target{};
  get_target_position(&round->target, target);
  const int32_t range = get_3d_range(subtract_wrapping(target.x, round->position.x),
                                     subtract_wrapping(target.y, round->position.y),
                                     subtract_wrapping(target.z, round->position.z));
  return range < GUIDED_ROUND_WATCH_RANGE ? round : nullptr;
}

// Zoom runs from 0 to 0x7fffffff and acts as a fraction of 2^31. For a player helicopter 0 gives
// 12288 units (48 feet) and 0x40000000 gives 12288 + 20480 = 32768 (128 feet). The products need
// 64 bits.
int32_t tracking_distance(const Object3dInstance* subject) {
  const int32_t n = subject->object_number;
  const int64_t zoom = views.tracking_camera_zoom;
  if (n == PLAYER_HELICOPTER_OBJECT || n == VREL_HELICOPTER_OBJECT)
    return static_cast<int32_t>(12288 + ((40960 * zoom) >> 31));
  static constexpr int32_t infantry[] = {640, 743, 916, 917, 918, 919, 920, 921, 984, 987, 988, 989};
  if (std::find(std::begin(infantry), std::end(infantry), n) != std::end(infantry))
    return static_cast<int32_t>(4096 + ((40960 * zoom) >> 31));
  // Other objects are seen from 4 to nearly 36 collision radii: with a radius of 1000, half zoom
  // gives 4000 + 16000 = 20000. An invalid object number has radius 0, which puts the camera on
  // the subject itself.
  const int64_t r = is_3d_object_number_valid(n) ? object_3d_headers[n]->collision_radius : 0;
  return static_cast<int32_t>(std::min<int64_t>(4 * r + ((32 * r * zoom) >> 31), INT32_MAX));
}

// The turn of the stick on a free camera this frame.
void turn_free_camera(BinaryAngle& heading, BinaryAngle& pitch, int32_t heading_sign) {
  heading += static_cast<BinaryAngle>(heading_sign * view_rate(external_roll_input / 2));
  pitch = static_cast<BinaryAngle>(
      clamp_angle(add_wrapping(static_cast<int32_t>(pitch), view_rate(external_pitch_input / 2)),
                  -degrees(90), degrees(90)));
}

}  // namespace

// Scales a rate by the frame's delta_time, so camera movement follows elapsed time rather than the
// number of frames.
int32_t view_rate(int32_t x) { return multiply_fixed(x, delta_time); }

void initialise_view_mode() {
  trace_startup_step("initialise_view_mode");
  if (control_mode == CONTROL_PILOT || control_mode == CONTROL_BOTH) {
    home_view_mode = VIEW_PILOT;
  } else if (control_mode == CONTROL_GUNNER) {
    home_view_mode = VIEW_CO_PILOT;
  } else {
    VREL_FATAL("Unknown control mode.");
  }
  // The fader pointer is carried across the reset, because clearing it would lose the existing
  // fader. A new one is created below only if there is none.
  Fader* fader = views.crash_fader;
  views = ViewFlight{};
  views.crash_fader = fader;
  view_mode = VIEW_NONE;
  view_moves = 0;
  views.in_cockpit = 1;
  // The helmet sight's set-up centres them too; a flight starts looking ahead
  // either way.
  initialise_view_mode_positions();
  views.tracking_camera_pitch = static_cast<BinaryAngle>(-degrees(15));
  Viewpoint& s = views.spectator_camera_viewpoint;
  s.x = s.y = 0x8000000;
  s.z = get_terrain_elevation(s.x, s.y);
  mat_identity_3x3(s.matrix);
  // Gives the sound code a listening point before the first frame has drawn a camera.
  views.view_point_for_sound = s;
  if (!views.crash_fader)
    views.crash_fader = create_fader(FADER_TOWARDS_COLOUR, 0x7fffffff, 0, 256, 0, 0, 0, 0);
}

void deinitialise_view_mode() {
  trace_startup_step("deinitialise_view_mode");
  views.drone_camera_subject = nullptr;
  camera_drone = nullptr;
  if (views.crash_fader) destroy_fader(views.crash_fader);
  views.crash_fader = nullptr;
}

void initialise_camera_drone() {
  trace_startup_step("initialise_camera_drone");
  set_drone_camera_subject(nullptr);
}

int32_t get_view_mode() { return view_mode; }

// Answers whether a mode may be entered now, but is not a pure test: asking for either target view
// overwrites that view's target record. If the gunner has no target, a refused request made while
// in that view leaves it with none, and the next update goes home.
int32_t validate_view_mode(int32_t mode) {
  // The crash view is left only in a linked game and only after the timer has run out, so no key
  // can cut it short.
  if (view_mode == VIEW_CRASH && !(linked_game() && views.crash_timer >= 0x7fffffff)) return 0;
  switch (mode) {
    case VIEW_PILOT: return control_mode != CONTROL_GUNNER && view_mode != VIEW_PILOT;
    case VIEW_CO_PILOT: return control_mode != CONTROL_PILOT && view_mode != VIEW_CO_PILOT;
    case VIEW_EXTERNAL: return view_mode != VIEW_EXTERNAL;
    case VIEW_DRONE: return views.drone_camera_subject != nullptr;
    case VIEW_TURRET:
      // The turret and the optics are reached only from the co-pilot's seat or from each other,
      // and not in a pilot-only game.
      return control_mode != CONTROL_PILOT && (view_mode == VIEW_CO_PILOT || view_mode == VIEW_OPTICS);
    case VIEW_OPTICS:
      return control_mode != CONTROL_PILOT && (view_mode == VIEW_CO_PILOT || view_mode == VIEW_TURRET);
    case VIEW_WEAPON_CAMERA:
      return view_mode == VIEW_WEAPON_TARGET || views.latest_weapon_round != nullptr;
    case VIEW_WEAPON_TARGET:
      views.this_target = silicon_gunner.current_target;
      return views.this_target.kind != TARGET_NONE;
    case VIEW_SPECTATOR:
    case VIEW_REMOTE:
      return 1;
    case VIEW_TARGET_LOCK:
      views.target_copy = silicon_gunner.current_target;
      return views.target_copy.kind == TARGET_GROUND_OBJECT ||
             views.target_copy.kind == TARGET_MOBILE_OBJECT;
    case VIEW_CRASH: return view_mode != VIEW_CRASH;
    case VIEW_RESERVED: return 0;
    default:
      break;
  }
  VREL_FATAL("Unknown view mode.");
  return 0;
}

// Returns 1 if the view changed and 0 if it was refused, in which case the current view goes on.
// While following_mate is set each request is refused.
int32_t set_view_mode(int32_t mode) {
  trace_startup_step("set_view_mode");
  views.optics_type = gunners_optics_type;
  if (following_mate || !validate_view_mode(mode)) return 0;
  leave_view_mode(view_mode);
  enter_view_mode(mode);
  // Assigned only after leaving and entering, since enter_view_mode compares against the old mode.
  view_mode = mode;
  views.in_cockpit = in_cockpit_flags[mode];
  view_moves = view_moves_flags[mode];
  // The helicopter is drawn from everywhere but its own seats.
  if (helicopter()) game_visual_config.viewer_instance = &helicopter()->instance;
  if (views.in_cockpit) {
    game_visual_config.flags &= ~VISUAL_FLAG_DRAW_VIEWER;
  } else {
    game_visual_config.flags |= VISUAL_FLAG_DRAW_VIEWER;
  }
  return 1;
}

int32_t set_pilot_front_view_mode() { return set_view_mode(VIEW_PILOT); }
int32_t set_co_pilot_front_view_mode() { return set_view_mode(VIEW_CO_PILOT); }
int32_t set_vrel_external_view_mode() { return set_view_mode(VIEW_EXTERNAL); }
int32_t set_drone_view_mode() { return set_view_mode(VIEW_DRONE); }
int32_t set_vrel_turret_mode() { return set_view_mode(VIEW_TURRET); }
// The sensor fault is tested here and not in validate_view_mode, so a direct
// set_view_mode(VIEW_OPTICS) does not check it. Only the fitted sensor's fault bit counts.
int32_t set_vrel_optics_mode() {
  const uint32_t failed = gunners_optics_type == OPTICS_FLIR ? FAULT_FLIR : FAULT_LLTV;
  if (vrel_faults & failed) return 0;
  return set_view_mode(VIEW_OPTICS);
}
int32_t set_vrel_weapon_mode() { return set_view_mode(VIEW_WEAPON_CAMERA); }
int32_t set_vrel_weapon_target_mode() { return set_view_mode(VIEW_WEAPON_TARGET); }
int32_t set_spectator_mode() { return set_view_mode(VIEW_SPECTATOR); }
int32_t set_remote_mode() { return set_view_mode(VIEW_REMOTE); }
int32_t set_target_lock_mode() { return set_view_mode(VIEW_TARGET_LOCK); }
int32_t set_vrel_crash_view_mode() {
  trace_startup_step("set_vrel_crash_view_mode");
  return set_view_mode(VIEW_CRASH);
}

namespace {

// Wraps a view setter, which takes no arguments, as a key callback. It returns 1 even when the
// view was refused.
template <int32_t (*operation)()>
int view_key(KeyCode, KeyBinding*) {
  operation();
  return 1;
}

struct ViewKey {
  KeyCode key;
  KeyCallback callback;
};

constexpr ViewKey view_keys[] = {
    {KEY_KEYPAD_7, view_key<set_pilot_front_view_mode>},
    {KEY_F2, view_key<set_pilot_front_view_mode>},
    {KEY_KEYPAD_9, view_key<set_co_pilot_front_view_mode>},
    {KEY_F3, view_key<set_co_pilot_front_view_mode>},
    {KEY_F6, view_key<set_vrel_external_view_mode>},
    {KEY_G, view_key<set_vrel_turret_mode>},
    {KEY_O, view_key<set_vrel_optics_mode>},
    {KEY_F7, view_key<set_vrel_weapon_mode>},
    {KEY_F8, view_key<set_vrel_weapon_target_mode>},
    {KEY_F11, view_key<set_spectator_mode>},
    {KEY_F10, view_key<set_remote_mode>},
    {KEY_F9, view_key<set_target_lock_mode>},
};

}  // namespace

void register_view_mode_keys() {
  trace_startup_step("register_view_mode_keys");
  for (const ViewKey& k : view_keys) register_key(k.key, k.callback);
}

// Sets the instance and its drone together so the two agree; null clears both, after which
// validate_view_mode refuses the drone view.
void set_drone_camera_subject(Drone* drone) {
  views.drone_camera_subject = drone ? &drone->instance : nullptr;
  camera_drone = drone;
}

void notify_launch_vrel_weapon(WeaponRound* round) { views.latest_weapon_round = round; }

// Must be called before a round goes away, as both pointers are used without further checks on its
// lifetime. Losing the current round makes the next update_view_mode drop from the weapon camera
// to the spectator view.
void notify_destroy_vrel_weapon(const WeaponRound* round) {
  if (!round) return;
  if (views.current_weapon_round == round) views.current_weapon_round = nullptr;
  if (views.latest_weapon_round == round) views.latest_weapon_round = nullptr;
}

void initialise_flight_plan_extents() { trace_startup_step("initialise_flight_plan_extents"); }

// Turns the viewpoint's matrix in place, so a second call on the same viewpoint adds to the first.
void set_head_attitude(BinaryAngle heading, BinaryAngle pitch, BinaryAngle roll,
                       Viewpoint& viewpoint) {
  // Straight ahead is the viewpoint itself, not its rounded product.
  if (heading == 0 && pitch == 0 && roll == 0) return;
  Matrix3 turn;
  get_transformation_matrix(heading, pitch, roll, turn);
  mat_mul_3x3_3x3(turn, viewpoint.matrix, viewpoint.matrix);
}

void get_tracking_camera_view(const Object3dInstance* subject, Viewpoint& camera) {
  turn_free_camera(views.tracking_camera_heading, views.tracking_camera_pitch, -1);
  const int32_t change = view_rate(-user_magnification / 2);
  const int32_t zoom = add_wrapping(views.tracking_camera_zoom, change);
  // A negative sum means the zoom left its range, and the sign of the change tells which end. For
  // example 0x7ffffff0 + 0x20 wraps negative with a positive change, so the zoom is held at
  // 0x7fffffff.
  views.tracking_camera_zoom = zoom >= 0 ? zoom : change < 0 ? 0 : 0x7fffffff;
  const Viewpoint& at = *subject->world;
  // Only the subject's heading is added. The camera swings round with the subject but does not
  // pitch or roll with it.
  get_transformation_matrix(get_heading(at.matrix) + views.tracking_camera_heading,
                            views.tracking_camera_pitch, 0, camera.matrix);
  const Vector3 p = behind(position_of(at), camera.matrix, tracking_distance(subject));
  camera.x = p.x;
  camera.y = p.y;
  camera.z = p.z;
}

void get_spectator_camera_view(Viewpoint& camera) {
  turn_free_camera(views.spectator_camera_heading, views.spectator_camera_pitch, 1);
  Viewpoint& s = views.spectator_camera_viewpoint;
  get_transformation_matrix(views.spectator_camera_heading, views.spectator_camera_pitch, 0,
                            s.matrix);
  camera = s;
}

void get_remote_camera_view(Viewpoint& camera) {
  const Vector3 at = helicopter() ? position_of(helicopter()->viewpoint)
                                  : views.remote_camera_position;
  // With no helicopter the camera's own position is passed as the point to look at.
  look_at(views.remote_camera_position, at, camera);
}

namespace {

// A camera 80 feet beyond `from` on the line from `towards`, raised, looking
// at `look`.
void stand_off_camera(const Vector3& towards, const Vector3& from, const Vector3& look,
                      Viewpoint& camera) {
  Vector3 u{subtract_wrapping(towards.x, from.x), subtract_wrapping(towards.y, from.y),
            subtract_wrapping(towards.z, from.z)};
  get_3d_normalised_unit_vector(u);
  Vector3 p{subtract_wrapping(from.x, multiply_fixed(CAMERA_STAND_OFF, u.x)),
            subtract_wrapping(from.y, multiply_fixed(CAMERA_STAND_OFF, u.y)),
            add_wrapping(subtract_wrapping(from.z, multiply_fixed(CAMERA_STAND_OFF, u.z)),
                         CAMERA_RAISE)};
  raise_above_terrain(p);
  look_at(p, look, camera);
}

}  // namespace

int32_t get_target_camera_view(Viewpoint& camera) {
  if (views.first_time_flag) views.this_target = silicon_gunner.current_target;
  if (views.this_target.kind == TARGET_NONE || !helicopter()) return 0;
  const Vector3 h = position_of(helicopter()->viewpoint);
  const Vector3 target = views.this_target.position;
  // The camera stands beyond the target and looks back at the helicopter. With the helicopter at x
  // = 0 and the target at x = 100000 on level ground, it is at x = 120480 and 20 feet higher,
  // unless the terrain lifts it further.
  stand_off_camera(h, target, h, camera);
  return 1;
}

int32_t get_target_lock_camera_view(Viewpoint& camera) {
  if (views.first_time_flag) views.target_copy = silicon_gunner.current_target;
  if (views.target_copy.kind == TARGET_NONE || !helicopter()) return 0;
  const Vector3 h = position_of(helicopter()->viewpoint);
  Vector3 target{};
  // Asks for the target's position each frame instead of using the one stored in the record. The
  // camera stands behind the helicopter and looks past it at the target.
  get_target_position(&views.target_copy, target);
  stand_off_camera(target, h, target, camera);
  return 1;
}

void get_crash_camera_view(Viewpoint& camera) {
  views.crash_camera_heading += static_cast<BinaryAngle>(delta_time / 4);
  const int32_t pitch = static_cast<int32_t>(views.crash_camera_pitch);
  const int32_t lowest = views.air_crash ? -degrees(90) : -degrees(30);
  // The tilt starts at 0 and the limit is three times the rate in both cases, 90 at 30 or 30 at
  // 10, so both kinds of crash take equally long to reach it.
  const int32_t step = view_rate(views.air_crash ? degrees(30) : degrees(10));
  views.crash_camera_pitch = static_cast<BinaryAngle>(std::max(lowest, pitch - step));
  get_transformation_matrix(views.crash_camera_heading, views.crash_camera_pitch, 0,
                            camera.matrix);
  const Vector3 p = behind(views.crash_camera_position, camera.matrix, CRASH_CAMERA_DISTANCE);
  camera.x = p.x;
  camera.y = p.y;
  camera.z = p.z;
}

void update_view_mode() {
  trace_startup_step("update_view_mode");
  Drone* h = helicopter();
  RotorSound rotor = h ? heard_from(position_of(h->viewpoint)) : RotorSound{0, CENTRE_PAN};

  // Switches the frame makes by itself.
  switch (view_mode) {
    case VIEW_OPTICS:
      rotor.volume = FULL_VOLUME;
      break;
    case VIEW_WEAPON_CAMERA:
      if (!views.current_weapon_round) set_view_mode(VIEW_SPECTATOR);
      break;
    case VIEW_WEAPON_TARGET:
      // On false the view has just gone home, and the frame ends without drawing; the seat is
      // drawn from the next update.
      if (!follow_watched_target(views.this_target, VIEW_WEAPON_TARGET, TARGET_VIEW_DELAY)) return;
      break;
    case VIEW_TARGET_LOCK:
      if (!follow_watched_target(views.target_copy, VIEW_TARGET_LOCK, TARGET_LOCK_VIEW_DELAY))
        return;
      break;
    case VIEW_CRASH:
      update_crash_timer();
      rotor = {0, CENTRE_PAN};
      break;
    default:
      break;
  }

  // Acts only when pnvs_status changes, by comparing it with the last state seen, rather than
  // repeating the call each frame.
  if (pnvs_status && !views.pnvs_last_status) {
    pnvs_on();
    views.pnvs_last_status = 1;
  } else if (!pnvs_status && views.pnvs_last_status) {
    pnvs_off();
    views.pnvs_last_status = 0;
  }

  Viewpoint camera = views.spectator_camera_viewpoint;
  bool draw = true;
  switch (view_mode) {
    case VIEW_PILOT:
      seat_camera(scroll.pilots_view_data.heading, 0, camera);
      rotor = {FULL_VOLUME, CENTRE_PAN};
      break;
    case VIEW_CO_PILOT:
      seat_camera(scroll.gunners_view_data.heading, 0, camera);
      rotor = {FULL_VOLUME, CENTRE_PAN};
      break;
    case VIEW_EXTERNAL:
      if (h) {
        get_tracking_camera_view(&h->instance, camera);
      } else {
        draw = false;
      }
      break;
    case VIEW_DRONE:
      if (const Object3dInstance* subject = views.drone_camera_subject) {
        get_tracking_camera_view(subject, camera);
        const Drone* d = camera_drone;
        // The classes ruled out here have no engine sample in start_engine_sound_of and got the
        // rotor. For them, and for a stationary drone, the rotor keeps the volume and pan heard
        // from the user's helicopter.
        const bool heard = d && d->speed > 0 && d->drone_class != DRONE_CLASS_ARTILLERY &&
                           d->drone_class != DRONE_CLASS_STATIC &&
                           d->drone_class != DRONE_CLASS_SHIP &&
                           d->drone_class != DRONE_CLASS_SOLDIER;
        if (heard) rotor = heard_from(position_of(*subject->world));
      } else {
        rotor = {0, 0};
        draw = false;
      }
      break;
    case VIEW_TURRET: {
      const int32_t heading =
          clamp_angle(static_cast<int32_t>(scroll.gunners_view_data.heading), -degrees(60), degrees(60));
      const int32_t pitch =
          clamp_angle(static_cast<int32_t>(scroll.gunners_view_data.pitch), -degrees(60), degrees(20));
      seat_camera(static_cast<BinaryAngle>(heading), static_cast<BinaryAngle>(pitch), camera);
      rotor = {FULL_VOLUME, CENTRE_PAN};
      break;
    }
    case VIEW_OPTICS: {
      if (views.optics_type != OPTICS_LLTV && views.optics_type != OPTICS_FLIR)
        VREL_FATAL("Unknown Optics type");
      // The sensor turns with the turret, not with the head.
      seat_camera(0, 0, camera);
      rotor = {FULL_VOLUME, CENTRE_PAN};
      break;
    }
    case VIEW_WEAPON_CAMERA: {
      const WeaponRound* round = views.current_weapon_round;
      rotor = round ? heard_from(position_of(round->position)) : RotorSound{0, 0};
      if (!round || guided_round_near_target(round) != nullptr) {
        // The impact is watched from where the camera was.
        if (round) set_view_mode(VIEW_SPECTATOR);
        get_spectator_camera_view(camera);
      } else {
        get_tracking_camera_view(&round->instance, camera);
      }
      break;
    }
    case VIEW_WEAPON_TARGET:
      draw = get_target_camera_view(camera) != 0;
      break;
    case VIEW_SPECTATOR:
      get_spectator_camera_view(camera);
      rotor = views.last_drone ? heard_from(position_of(views.last_drone->viewpoint))
                               : RotorSound{0, CENTRE_PAN};
      break;
    case VIEW_REMOTE:
      get_remote_camera_view(camera);
      break;
    case VIEW_TARGET_LOCK:
      draw = get_target_lock_camera_view(camera) != 0;
      if (draw) publish_view(camera);
      break;
    case VIEW_CRASH:
      get_crash_camera_view(camera);
      rotor = {0, CENTRE_PAN};
      break;
    case VIEW_NONE:  // before the flight's first view
      return;
    default:
      VREL_FATAL("Unknown view mode.");
  }
  // With nothing to draw, the rotor sound, the listening point and the stored spectator camera all
  // keep their values from the last frame drawn.
  if (!draw) return;
  draw_scene(camera);

  // Storing the drawn camera lets a later switch to the spectator view carry on from it. The
  // spectator view itself is skipped because get_spectator_camera_view has already updated these
  // fields.
  if (view_mode != VIEW_SPECTATOR) {
    views.spectator_camera_viewpoint = camera;
    BinaryAngle roll = 0;
    get_heading_pitch_roll(camera.matrix, &views.spectator_camera_heading,
                           &views.spectator_camera_pitch, &roll);
  }
  views.view_point_for_sound = camera;
  set_rotor_volume(rotor.volume);
  set_rotor_pan(rotor.pan);
}

}  // namespace vrel
