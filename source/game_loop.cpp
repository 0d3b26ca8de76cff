/*
 * Runs one flight frame by frame. game_loop repeats running_frame, or frozen_frame while
 * game_paused is set, until game_loop_active becomes 0; the flag is tested between frames, so the
 * frame under way is completed. A running frame fixes its time in preamble or unamble, handles the
 * keys, runs simulation_step as often as the acceleration asks, then draws and presents the
 * picture. Time passes between these steps through the globals frame_ticks, frame_time and
 * delta_time. Quitting, crashes and link failures go through set_die_flag.
 */
#include "source/game_loop.h"

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "library/3dvisual/mobile_objects.h"
#include "library/debug/debug_log.h"
#include "library/graphics/display.h"
#include "library/graphics/screen.h"
#include "library/graphics/sprites.h"
#include "library/sound/sound.h"
#include "library/system/clock.h"
#include "library/system/input.h"
#include "library/system/secure_link.h"
#include "library/install/install_lib.h"
#include "library/system/joystick.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/comms_panel.h"
#include "source/avionics/helmet_sight.h"
#include "source/avionics/instruments.h"
#include "source/avionics/views.h"
#include "source/debug_overlay.h"
#include "source/drone/drone_movement.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/player_drone.h"
#include "source/flight_controls.h"
#include "source/models/flight_model.h"
#include "source/game_state.h"
#include "source/sound/music.h"
#include "source/sound/sound_effects.h"
#include "source/menus/flight_record.h"
#include "source/menus/modem_screen.h"
#include "source/time_of_day.h"
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/view_core.h"
#include "source/warmodel/war_model.h"
#include "source/weapons/damage.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/silicon_gunner.h"
#include "source/weapons/weapon_rounds.h"
#include "source/zknet/links.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/serial_link.h"
#include "source/zknet/two_player_packets.h"

namespace vrel {

int32_t game_loop_active = 0;
int32_t game_paused = 0;
int32_t acceleration = 1;
int32_t advance_frames = 0;
int32_t two_player_exit_countdown = 0;
int32_t two_player_going_to_quit = 0;
int32_t frame_ticks = 0;
int32_t next_frame_ticks = 0;
int32_t frame_ticks_2 = 0;
int32_t frame_ticks_3 = 0;
int32_t actual_frame_ticks = 0;
int32_t do_not_exceed_map_sector_scan = 0;
int32_t following_mate = 0;
int32_t number_of_humans_boarded = 0;
int32_t number_of_humans_deployed = 0;
int32_t recon_reached_count = 0;
int32_t die_flag = DIE_FLYING;
int32_t collision_object = 0;

namespace {

constexpr double SECONDS_PER_TICK = 0.005;
constexpr double TICKS_PER_SECOND = 200.0;
// One second of delta_time is 2^31 - 1, the largest int32_t, so a frame longer than a second would
// overflow the conversion.
constexpr double DELTA_TIME_SCALE = 2147483647.0;
constexpr int32_t HALF_A_SECOND = 0x40000000;
constexpr int32_t START_UP_FRAMES = 3;
constexpr int32_t MODEM_ADVANCE_FRAMES = 2;
constexpr int32_t ROTOR_START_RATE = 9600;
constexpr double START_UP_FRAME_RATE = 5.0;  // neutral for the adaptive detail

// Adaptive detail: frame rates and how many frames in a row move the radius.
constexpr double SLOW_FRAME_RATE = 3.0;
constexpr double FAST_FRAME_RATE = 8.0;
constexpr int32_t SLOW_FRAMES_BEFORE_LOWERING = 2;
constexpr int32_t FAST_FRAMES_BEFORE_RAISING = -6;
constexpr int32_t LOWEST_SCAN_RADIUS = 1;

constexpr int32_t QUIT_PROMPT_X = 196;
constexpr int32_t QUIT_PROMPT_Y = 116;
constexpr KeyCode KEY_CODE_BITS = 0xFFFF;
constexpr int32_t SCAN_CODE_BITS = 0xFF;
// Between polls of the input ring while the prompt or the pause waits.
constexpr std::chrono::milliseconds KEY_POLL_INTERVAL{2};

// The loop's own state, reset when a flight's loop starts.
struct LoopState {
  int32_t start_up_frames;
  int32_t detail_counter;
  bool ground_call_played;
  bool quit_prompt_shown;  // over the frames of a network game, awaiting Y or N
};
LoopState loop;
// Kept for the program: set by whoever follows the frames.
GameLoopFrameHooks frame_hooks;

bool is_two_player_mode(int32_t mode) {
  return mode == GAME_MODE_COMBAT || mode == GAME_MODE_COOPERATIVE ||
         mode == GAME_MODE_PILOT_GUNNER || mode == GAME_MODE_ZARNOK_COOPERATIVE;
}

// The leader's ticks reach the wingman one frame later on a cable and three
// on a modem; the leader waits as long.
void advance_leader_pipe(int32_t measured) {
  if (rank_mode != RANK_LEADER) return;
  if (connection_mode == CONNECTION_MODEM) {
    // The slots must move in this order, or a value is overwritten before it is passed on. Ticks
    // measured in frame 1 reach next_frame_ticks in frame 3, and preamble uses them in frame 4.
    next_frame_ticks = frame_ticks_2;
    frame_ticks_2 = frame_ticks_3;
    frame_ticks_3 = measured;
  } else {
    next_frame_ticks = measured;
  }
}

void start_game_loop() {
  two_player_exit_countdown = 0;
  two_player_going_to_quit = 0;
  game_clock_time = 0;
  num_frames = 0;
  prompt_for_game_quit = 0;
  number_of_humans_boarded = 0;
  number_of_humans_deployed = 0;
  recon_reached_count = 0;
  accelerated_time = 1;
  game_paused = 0;
  // The radius at the start of the flight is the ceiling: update_adaptive_detail may lower it and
  // raise it back, but not beyond.
  do_not_exceed_map_sector_scan = game_visual_config.scan_radius;
  advance_frames = 0;
  if (serial_link_connected && connection_mode == CONNECTION_MODEM) {
    // Two packets go out before the first frame, so a modem link runs two ahead.
    advance_frames = MODEM_ADVANCE_FRAMES;
    for (int32_t i = 0; i < advance_frames; ++i) tx_serial_packet();
  }
  trace_startup_step("start_rotor1_sound");
  start_rotor1_sound();
  trace_startup_step("set_rotor_rate");
  set_rotor_rate(ROTOR_START_RATE);
  loop = LoopState{};
}

void update_players_by_game_mode() {
  switch (game_mode) {
    case GAME_MODE_SINGLE:
    case GAME_MODE_PILOT_GUNNER:
      update_drones();
      // Re-arms once for each time first_reload_since_landing is set, and not before the clock has
      // passed landed_for_20sec.
      if (vrel_landed && landed_for_20sec < game_clock_time && first_reload_since_landing) {
        restore_vrel_weapons();
        first_reload_since_landing = 0;
      }
      break;
    case GAME_MODE_COMBAT:
    case GAME_MODE_DEATHMATCH:
    case GAME_MODE_CAPTURE_THE_FLAG:
    case GAME_MODE_COOPERATIVE:
    case GAME_MODE_ZARNOK_COOPERATIVE:
      if (!check_key(KEY_LEFT_SHIFT)) maintain_multi_player_list();
      update_remote_drones();
      if (!is_remote_players_mode(game_mode)) update_drones();
      break;
    default:
      VREL_FATAL("unknown game_mode");
  }
}

// Plays the call once per flight, for a start on the ground: the first waypoint's height must be 0
// and the clock past the drone's start_time. Until then it is tried again after each running
// frame.
void play_first_ground_call() {
  if (loop.ground_call_played || !user_drone || !user_drone->first_waypoint) return;
  if (user_drone->first_waypoint->z != 0 || game_clock_time <= user_drone->start_time) return;
  loop.ground_call_played = true;
  trace_startup_step("play_cockpit_effect");
  play_cockpit_effect(EFFECT_FIRST_GROUND_CALL);
}

// In a network game the others fly on, and this machine may be serving
// them: the question stays over the running frames until it is answered,
// and the loop never stops for it.
bool quit_prompt_flies_on() { return connection_mode == CONNECTION_NETWORK; }

void draw_quit_prompt() {
  if (work_screen) set_active_screen(work_screen);
  reset_screen_extent();
  draw_sprite(QUIT_PROMPT_X, QUIT_PROMPT_Y, &end_mission_yn);
}

void show_quit_prompt_over_frame() {
  loop.quit_prompt_shown = die_flag == DIE_FLYING;
  if (loop.quit_prompt_shown) draw_quit_prompt();
}

// A key pressed while the question is shown over the frames: Y ends the
// flight, N closes the question; both are taken from the flight's keys.
bool take_quit_answer(const InputEvent& event) {
  // The question counts as asked once a frame has drawn it, so a Y read in the same batch as the
  // quit key still goes to the flight's bindings.
  if (!loop.quit_prompt_shown || !prompt_for_game_quit || die_flag != DIE_FLYING) return false;
  const int32_t scan_code = event.z & SCAN_CODE_BITS;
  if (scan_code != KEY_Y && scan_code != KEY_N) return false;
  loop.quit_prompt_shown = false;
  if (scan_code == KEY_Y) {
    set_die_flag(DIE_QUIT);
  } else {
    prompt_for_game_quit = 0;
  }
  return true;
}

void count_down_two_player_exit() {
  // Runs at the end of a running frame. With 2 set during a frame, that frame leaves 1, and the
  // next one reaches 0 and stops the loop.
  if (two_player_exit_countdown == 0) return;
  two_player_going_to_quit = 1;
  if (--two_player_exit_countdown == 0) game_loop_active = 0;
}

void running_frame() {
  if (frame_hooks.frame_started) frame_hooks.frame_started();
  maintain_3d_object(model_3d);
  // Start-up frames carry no time: 3 normally, 5 on a modem. Three calls of unamble are enough to
  // flush an earlier flight's ticks from the leader's pipe.
  const int32_t start_up_length = advance_frames + START_UP_FRAMES;
  if (loop.start_up_frames < start_up_length) {
    unamble();
    if (++loop.start_up_frames == start_up_length && serial_link_connected) {
      trace_startup_step("set_game_timeouts");
      set_game_timeouts();
    }
  } else {
    preamble();
  }
  trace_startup_step("update_lighting");
  update_lighting();
  process_events();
  if (!check_key(KEY_SPACE)) wait_for_space_bar_release = 0;
  // Copied once per frame, after the keys, so a change of accelerated_time during the steps waits
  // for the next frame.
  acceleration = accelerated_time;

  double step_frame_time = frame_time;
  int32_t step_delta_time = delta_time;
  int32_t sub_steps = 1;
  update_adaptive_detail();
  // Splits a long frame for the flight model. A full 200 ticks gives 2147483647, halved once to
  // 1073741823, just below the limit, so there are two sub-steps of 0.5 s. A frame of 100 ticks
  // gives 1073741823 and stays whole.
  while (step_delta_time >= HALF_A_SECOND) {
    step_delta_time /= 2;
    step_frame_time /= 2;
    sub_steps *= 2;
  }
  if (joystick_in_use()) read_joystick();
  general_send_game_sync();
  // Acceleration repeats the whole step instead of stretching its time: at 16, a frame of 20 ticks
  // moves the game clock by 320.
  for (int32_t i = 0; i < acceleration; ++i) {
    simulation_step(step_frame_time, step_delta_time, sub_steps);
  }

  silicon_gunner_scan();
  update_user_scroll();
  if (get_silicon_gunner_state()) update_view_mode_positions();
  update_view_mode();
  draw_avionics_displays();
  draw_cockpit();
  if (frame_hooks.frame_drawn) frame_hooks.frame_drawn();
  display_debug_information();
  if (prompt_for_game_quit && quit_prompt_flies_on()) show_quit_prompt_over_frame();
  down_load_screen();

  // The frame is already presented here; check_for_quit_game draws over it, presents again and
  // blocks until the answer.
  if (prompt_for_game_quit && !quit_prompt_flies_on()) check_for_quit_game();
  play_first_ground_call();
  count_down_two_player_exit();
}

// The pause's frozen world: effects age and the views draw, no time passes.
void frozen_frame() {
  update_controls();
  // The keys must be handled in the pause too, since a key binding is what clears game_paused.
  process_events();
  if (joystick_in_use()) read_joystick();
  trace_startup_step("update_3d_visual");
  // Neither preamble nor unamble runs in a frozen frame, so delta_time is still that of the last
  // running frame.
  update_3d_visual(delta_time);
  update_view_mode();
  draw_avionics_displays();
  draw_cockpit();
  down_load_screen();
}

void credit_combat_outcome() {
  // Only the two link players have entries to credit.
  if (my_connection_number < 0 || my_connection_number > 1) return;
  // A score of 1 credits this player and -1 the other; 1 - my_connection_number turns 0 into 1 and
  // 1 into 0.
  if (combat_score == 1) ++multi_player_kill_record[my_connection_number];
  if (combat_score == -1) ++multi_player_kill_record[1 - my_connection_number];
}

void end_game_loop() {
  if (client_server) {
    if (my_connection_number == server_connection_number) {
      send_server_left_game();
    } else {
      send_client_left_game();
    }
  } else {
    general_send_user_left_game();
  }
  following_mate = 0;
  if (serial_link_connected) {
    // Reads as many packets as were sent ahead at the start: two on a modem, none on a cable.
    for (int32_t i = 0; i < advance_frames; ++i) rx_serial_packet();
    if (game_mode == GAME_MODE_COMBAT) credit_combat_outcome();
    trace_startup_step("set_menu_timeouts");
    set_menu_timeouts();
    init_post_game_sequence();
  }
  enable_player_menu_buttons();
  trace_startup_step("stop_game_sounds");
  stop_game_sounds();
}

// The reasons that start the crash view and keep the loop going.
void start_crash(int32_t reason) {
  die_flag = reason;
  set_vrel_crash_view_mode();
}

// Ends the flight at once, or through the hand-shake on a link.
void end_flight(int32_t reason) {
  die_flag = reason;
  if (serial_link_connected) {
    two_player_exit_gameloop();
  } else {
    game_loop_active = 0;
  }
}

}  // namespace

void set_game_loop_frame_hooks(const GameLoopFrameHooks& hooks) { frame_hooks = hooks; }

// game_loop_active must be set before the call, as initialise_game does; with 0 no frame runs, yet
// the start and end steps still do.
void game_loop() {
  start_game_loop();
  while (game_loop_active) {
    if (game_paused) {
      frozen_frame();
    } else {
      running_frame();
    }
  }
  end_game_loop();
}

void simulation_step(double step_frame_time, int32_t step_delta_time, int32_t sub_steps) {
  record_time_elapsed(frame_ticks);
  game_clock_time += frame_ticks;
  update_controls();
  update_players_by_game_mode();

  const double whole_frame_time = frame_time;
  const int32_t whole_delta_time = delta_time;
  // The flight model finds its time in these globals, not in arguments, so they hold the
  // sub-step's share during the loop. They must be restored after it, because update_3d_visual
  // below ages the effects by the whole delta_time.
  frame_time = step_frame_time;
  delta_time = step_delta_time;
  for (int32_t i = 0; i < sub_steps; ++i) {
    // Tested before each sub-step, so a switch made during one already holds for the next.
    if (following_mate || auto_pilot_enabled) continue;
    trace_startup_step("update_flight_model");
    update_flight_model();
  }
  frame_time = whole_frame_time;
  delta_time = whole_delta_time;

  update_chaff_flares();
  if (vrel_landed) {
    set_hud_mode(HUD_MODE_NAVIGATION);
    // Repeated in each step on the ground, so a weapon selected there is dropped again by the next
    // step.
    armed = 0;
    current_weapon = 0;
    currently_armed_pod = -1;
  }
  // The rounds' line tests and the drones' lines of fire look through one
  // index of what can be hit, kept from the rounds' pass to the drones'.
  begin_line_collision_batch();
  update_weapons();
  if (!is_remote_players_mode(game_mode)) update_war_model();
  end_line_collision_batch();
  update_avionics_systems();
  update_comms_panel();
  trace_startup_step("update_3d_visual");
  update_3d_visual(delta_time);
}

void preamble() {
  const int32_t measured = get_delta_ticks();
  if (serial_link_connected) {
    actual_frame_ticks = measured;
    // Taken before the pipe moves on: the leader must not use the ticks measured now until the
    // later frame in which the wingman has them as well.
    frame_ticks = next_frame_ticks;
    advance_leader_pipe(measured);
  } else {
    frame_ticks = measured;
  }
  // Whatever the link delivered, a frame is never longer than one second.
  frame_ticks = std::clamp(frame_ticks, 0, MAX_FRAME_TICKS);
  frame_time = frame_ticks * SECONDS_PER_TICK;
  // No ticks means an infinite rate rather than a division by zero; update_adaptive_detail then
  // counts a fast frame.
  frame_rate = frame_ticks ? 1.0 / frame_time : std::numeric_limits<double>::infinity();
  delta_time = static_cast<int32_t>(frame_time * DELTA_TIME_SCALE);
  // For example, 150 frames over 3000 ticks give 10 a second. The clock is still 0 in the first
  // timed frame, hence the test.
  average_frame_rate = game_clock_time ? num_frames * TICKS_PER_SECOND / game_clock_time : 0.0;
  ++num_frames;
}

void unamble() {
  if (serial_link_connected) {
    actual_frame_ticks = 0;
    advance_leader_pipe(0);
  }
  frame_ticks = 0;
  // The result is dropped, so the time spent loading does not turn up in the first timed frame.
  get_delta_ticks();
  frame_time = 0;
  frame_rate = START_UP_FRAME_RATE;
  delta_time = 0;
  game_clock_time = 0;
  average_frame_rate = 0;
  ++num_frames;
}

// Counts slow frames up and fast ones down in one counter. From 0, two frames below 3 a second
// bring it to 2 and the third lowers the radius; six above 8 bring it to -6 and the seventh raises
// it. Frames in between move it one step back towards 0, so a single slow frame changes nothing.
// When the radius is at its limit, the counter stays at its end value.
void update_adaptive_detail() {
  int32_t& radius = game_visual_config.scan_radius;
  int32_t& counter = loop.detail_counter;
  if (frame_rate < SLOW_FRAME_RATE) {
    if (counter < SLOW_FRAMES_BEFORE_LOWERING) {
      ++counter;
    } else if (radius > LOWEST_SCAN_RADIUS) {
      --radius;
      counter = 0;
    }
  } else if (frame_rate > FAST_FRAME_RATE) {
    if (counter > FAST_FRAMES_BEFORE_RAISING) {
      --counter;
    } else if (radius < do_not_exceed_map_sector_scan) {
      ++radius;
      counter = 0;
    }
  } else if (counter > 0) {
    --counter;
  } else if (counter < 0) {
    ++counter;
  }
}

void process_events() {
  InputEvent event;
  while (get_event(&event)) {
    if (event.type == EVENT_KEY && !take_quit_answer(event)) do_key_event(&event);
  }
  dispatch_down_keys();
}

void discard_events() {
  InputEvent event;
  while (get_event(&event)) {
  }
}

// Has no timeout and discards the other events it meets. With an empty list it would never return.
int32_t wait_for_key_press(const int32_t* scan_codes, int count) {
  trace_startup_step("wait_for_key_press");
  for (;;) {
    InputEvent event;
    while (get_event(&event)) {
      if (event.type != EVENT_KEY) continue;
      // A release carries its bit in the low byte, so it never matches.
      const int32_t scan_code = event.z & SCAN_CODE_BITS;
      if (std::find(scan_codes, scan_codes + count, scan_code) != scan_codes + count) {
        return scan_code;
      }
    }
    std::this_thread::sleep_for(KEY_POLL_INTERVAL);
  }
}

// Records the first accepted reason and ignores later ones, as well as values outside 1 to 12. A
// crash leaves the loop running for the crash view, and since its reason is kept, a later quit
// through here has no effect. A reason blocked by invulnerable or no_crashes is not recorded, so
// another may still follow.
void set_die_flag(int32_t reason) {
  if (die_flag != DIE_FLYING || reason <= DIE_FLYING || reason > LAST_DIE_FLAG) return;
  switch (reason) {
    case DIE_QUIT:
    case DIE_END_REQUESTED:
    case DIE_PARTNER_LOST:
      end_flight(reason);
      break;
    case DIE_CRASHED:
    case DIE_CRASH_LANDING:
    case DIE_DITCHED:
      if (!invulnerable && !no_crashes) start_crash(reason);
      break;
    case DIE_SHOT_DOWN:
    case DIE_OVER_SPEED:
      if (!invulnerable) start_crash(reason);
      break;
    case DIE_LOST_AS_PARTNER_REPORTS:
      start_crash(reason);
      break;
    default:  // the link failed
      // A failed link stops the loop with the current frame, without waiting for the countdown.
      game_loop_active = 0;
      die_flag = reason;
      if (serial_link_connected) two_player_exit_gameloop();
      break;
  }
}

// Must run before a flight: a reason left from the last one would make set_die_flag ignore all new
// ones.
void initialise_die_flag() {
  die_flag = DIE_FLYING;
  collision_object = 0;
}

void two_player_exit_gameloop() {
  // A countdown under way is not restarted. Its length is 2 frames on a cable and 4 on a modem,
  // which runs two packets ahead.
  if (two_player_exit_countdown == 0) two_player_exit_countdown = advance_frames + 2;
}

void register_game_loop_keys() {
  register_key(KEY_CTRL_BIT | KEY_ESCAPE, quit_game_loop);
  register_key(KEY_CTRL_BIT | KEY_Q, quit_game_loop);
  register_key(KEY_ESCAPE, change_accelerated_time);
  register_key(KEY_TAB, change_accelerated_time);
  register_key(KEY_SHIFT_BIT | KEY_TAB, change_accelerated_time);
  register_key(KEY_CTRL_BIT | KEY_TAB, change_accelerated_time);
}

int quit_game_loop(KeyCode key, KeyBinding*) {
  if (is_two_player_mode(game_mode)) {
    notify_two_player_key_event(key & KEY_CODE_BITS);
    set_die_flag(DIE_QUIT);
  } else {
    // The question is put at the end of the frame, not inside the key handler.
    prompt_for_game_quit = 1;
  }
  return 1;
}

int change_accelerated_time(KeyCode key, KeyBinding*) {
  if (game_mode != GAME_MODE_SINGLE) return 1;
  if (key == KEY_TAB) {
    // Tab walks through 1, 2, 4, 8 and 16 and back to 1. Shift with Tab jumps to 16; Escape and
    // Ctrl with Tab return to 1.
    accelerated_time = accelerated_time >= MAX_ACCELERATED_TIME ? 1 : accelerated_time * 2;
  } else if (key == (KEY_SHIFT_BIT | KEY_TAB)) {
    accelerated_time = MAX_ACCELERATED_TIME;
  } else {
    accelerated_time = 1;
  }
  return 1;
}

void check_for_quit_game() {
  if (die_flag != DIE_FLYING) return;
  draw_quit_prompt();
  down_load_screen();
  pause_all_sound();
  // Keys typed before the question appeared must not answer it.
  discard_events();
  static constexpr int32_t answers[] = {KEY_Y, KEY_N};
  if (wait_for_key_press(answers, 2) == KEY_Y) {
    set_die_flag(DIE_QUIT);
  } else {
    prompt_for_game_quit = 0;
  }
  discard_events();
  // Reads and drops the ticks of the wait, which would otherwise count in the next frame.
  get_delta_ticks();
  resume_all_sound();
}

}  // namespace vrel
