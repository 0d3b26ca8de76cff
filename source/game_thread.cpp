/*
 * Takes the player from the menus through one flight and back. do_takeoff creates a thread on
 * game_thread, which sets the flight up, runs game_loop, undoes the set-up with deinitialise_game,
 * returns the display to the menu's mode and lets route_after_flight pick what follows. The
 * keyboard, the mouse and three gameplay options are saved or switched at the start and put back
 * at the end of the same function, so an early return would leave them changed. The pause key is
 * handled here as well, inside the running flight.
 */
#include "source/game_thread.h"

#include "library/3dvisual/visual_3d_hooks.h"
#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/maths/angles.h"
#include "library/sound/sound.h"
#include "library/system/clock.h"
#include "library/install/install_lib.h"
#include "library/network/net.h"
#include "library/graphics/mouse.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/comms_panel.h"
#include "source/avionics/instruments.h"
#include "source/avionics/views.h"
#include "source/debug_overlay.h"
#include "source/drone/drone.h"
#include "source/drone/drone_movement.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/player_drone.h"
#include "source/flight_controls.h"
#include "source/models/flight_model.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/sound/music.h"
#include "source/sound/sound_effects.h"
#include "source/menus/debrief.h"
#include "source/menus/flight_record.h"
#include "source/menus/front_end.h"
#include "source/menus/game_flow.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/map_layers.h"
#include "source/menus/map_screen.h"
#include "source/menus/missions.h"
#include "source/menus/modem_screen.h"
#include "source/menus/network_screen.h"
#include "source/menus/pilot_log.h"
#include "source/menus/preferences_screen.h"
#include "source/menus/top_ten.h"
#include "source/time_of_day.h"
#include "library/3dvisual/frame_driver.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/palette_3d.h"
#include "library/3dvisual/view_core.h"
#include "source/warmodel/combat_patrols.h"
#include "source/warmodel/target_acquisition.h"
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

int32_t game_thread_active = 0;
int32_t quick_start_flags_required = QUICK_START_NONE;
int32_t pause_cheat = 0;

namespace {

constexpr int32_t MENU_VIDEO_CARD = 0;
constexpr int32_t MENU_VIDEO_MODE = 1;  // 640 by 480
constexpr int32_t MENU_SCREEN_WIDTH = 640;
constexpr int32_t MENU_SCREEN_HEIGHT = 480;
constexpr int32_t PALETTE_COLOURS = 256;
constexpr int32_t PAUSE_FADER_PRIORITY = 0x7FFFFFFF;
constexpr KeyCode PAUSE_KEY = KEY_P;

// The options a link game may change for one flight.
struct FlightOptions {
  int32_t infinite_weapons, infinite_fuel, invulnerable;
};

bool is_quick_or_network_flow(int32_t flow) {
  return flow == GAME_FLOW_QUICK_START || flow == GAME_FLOW_NETWORK_DEATHMATCH ||
         flow == GAME_FLOW_CAPTURE_THE_FLAG;
}

void log_mission(int32_t flow) {
  if (flow == GAME_FLOW_CAMPAIGN) {
    add_log_mission(current_log, get_map(), 1, current_mission_number);
    add_log_current_campaign_mission(current_log, current_mission_number);
  } else {
    add_log_mission(current_log, get_map(), 0, current_mission_number);
  }
}

bool sends_start_synchronisation() {
  // A cable or modem link synchronises in any mode, a network game in modes 1 to 6, so a
  // single-player mode on the network sends nothing.
  if (connection_mode == CONNECTION_SERIAL || connection_mode == CONNECTION_MODEM) return true;
  return connection_mode == CONNECTION_NETWORK && game_mode >= GAME_MODE_COMBAT &&
         game_mode <= LAST_GAME_MODE;
}

void repaint_whole_screen() {
  trace_startup_step("repaint_area");
  repaint_area(0, 0, MENU_SCREEN_WIDTH - 1, MENU_SCREEN_HEIGHT - 1, 1);
}

void route_single_player(bool quick_or_network) {
  if (!quick_or_network) {
    do_debrief();
    return;
  }
  trace_startup_step("restore_music");
  restore_music();
  debrief_restore_ground_objects();
  if (quick_start_flags_required == QUICK_START_ARCADE) {
    // The arcade score is recorded before do_top_ten runs and the top-ten screen replaces the one
    // on display.
    record_quick_start_score(quick_start_score);
    do_top_ten();
    trace_startup_step("pop_screen_dark");
    pop_screen_dark();
    trace_startup_step("push_screen_dark(top_ten_screen)");
    push_screen_dark(top_ten_screen);
  }
  if (first_run_flight_pending) {
    // Cleared as it is used, so the extra screen is popped once and not after later flights.
    first_run_flight_pending = 0;
    trace_startup_step("pop_screen_dark");
    pop_screen_dark();
  }
}

void route_multi_player() {
  if (connection_mode == CONNECTION_NETWORK && game_mode != GAME_MODE_DEATHMATCH &&
      game_mode != GAME_MODE_CAPTURE_THE_FLAG) {
    initialise_modem_message_box();
    notify_network_channel(0, 0);
  }
  initialise_server_data();
  trace_startup_step("set_sort_connections");
  set_sort_connections(1);
  trace_startup_step("restore_music");
  restore_music();
  do_multi_player_debrief();
  initialise_multi_player_data();
  if (game_mode == GAME_MODE_COMBAT) do_preamble();
  // die_flag still holds the flight's reason here. Reasons 5 to 7, a failed link, lead to the
  // modem screen.
  if (die_flag >= DIE_LINK_FAILED && die_flag <= DIE_LINK_FAILED_3) {
    trace_startup_step("push_screen(modem_screen)");
    push_screen(modem_screen);
  }
  trace_startup_step("set_object_interaction");
  set_attr(start_game_button, TAG_INTERACTION, 1);
  retree_pending = 1;
  trace_startup_step("retree");
  retree();
  repaint_whole_screen();
}

void route_after_flight(bool quick_or_network) {
  switch (game_mode) {
    case GAME_MODE_SINGLE:
      route_single_player(quick_or_network);
      break;
    case GAME_MODE_DEATHMATCH:
    case GAME_MODE_CAPTURE_THE_FLAG:
      set_network_buttons(1);
      route_multi_player();
      break;
    case GAME_MODE_COMBAT:
    case GAME_MODE_COOPERATIVE:
    case GAME_MODE_PILOT_GUNNER:
    case GAME_MODE_ZARNOK_COOPERATIVE:
      route_multi_player();
      break;
    default:
      VREL_FATAL("Can't debrief an unknown game mode");
  }
}

void reread_forces_type() {
  // Starts as the present setting; a missing or out-of-range preference leaves forces_type as it
  // is.
  int value = forces_type;
  // The level picks a row of the enemy-strength table.
  if (get_preferences_int("Forces Type", &value) && value >= MIN_FORCES_TYPE &&
      value <= MAX_FORCES_TYPE) {
    forces_type = value;
  }
}

void show_title_picture() {
  uint8_t palette[PICTURE_PALETTE_BYTES] = {};
  trace_startup_step("load_graphics");
  // work_screen must exist already, as the picture is read straight into its pixels. The colours
  // are set after the picture has been presented.
  load_graphics(FLIGHT_TITLE_PICTURE, work_screen->pixels, WORK_SCREEN_WIDTH, WORK_SCREEN_HEIGHT,
                work_screen->modulo, palette);
  down_load_screen();
  set_palette_colours(palette, 0, PALETTE_COLOURS, 1);
}

void set_pause_level(Fader* fader, int64_t step) {
  // The product is formed in 64 bits, so it cannot overflow an int32_t before the division; half
  // the steps give half the level. The wait for the retrace below paces the fade.
  set_fader_level(fader, static_cast<int32_t>(step * FADER_LEVEL_FULL / PAUSE_FADE_STEPS), 1);
  trace_startup_step("wait_for_vertical_retrace");
  wait_for_vertical_retrace();
}

}  // namespace

uint32_t do_takeoff() {
  return create_thread(GAME_THREAD_NAME, game_thread, GAME_THREAD_STACK_SIZE);
}

// The steps are nested in pairs: forbid with permit, push_keyboard with pop_keyboard, mouse_off
// with mouse_on, initialise_game with deinitialise_game. A step added inside a pair has to be
// undone inside it too.
void game_thread() {
  trace_startup_step("forbid");
  forbid();
  const FlightOptions saved{infinite_weapons, infinite_fuel, invulnerable};
  game_thread_active = 1;
  set_priority(HIGH_THREAD_PRIORITY);
  trace_startup_step("save_and_stop_music");
  save_and_stop_music();
  if (sound_effects_minimal) {
    trace_startup_step("load_minimal_sound_effects");
    load_minimal_sound_effects();
  }
  // Worked out once before the flight, so the log entry and the route afterwards rest on the same
  // answer even if the flow changes meanwhile.
  const bool quick_or_network = is_quick_or_network_flow(get_game_flow());
  if (!quick_or_network) log_mission(get_game_flow());
  // Runnable only while the flight lasts; with switching forbidden it
  // returns at once.
  sleep_on(&game_thread_active);
  mouse_off();
  trace_startup_step("push_keyboard");
  push_keyboard();
  clear_debrief_record();

  initialise_game();
  do_dataxchg();
  trace_startup_step("initialise_3d_palette");
  initialise_3d_palette();
  initialise_quick_start_score();
  if (sends_start_synchronisation()) general_send_init_sync();
  trace_startup_step("game_loop");
  game_loop();
  deinitialise_game();
  trace_startup_step("pop_keyboard");
  pop_keyboard();

  trace_startup_step("initialise_graphics_library(menu)");
  // The flight may have used another card type or mode, so the menu's own is set again before
  // anything is repainted.
  if (!initialise_graphics_library(MENU_VIDEO_CARD, MENU_VIDEO_MODE)) {
    VREL_FATAL("Graphics mode not available\n");
  }
  reset_mouse_area();
  repaint_whole_screen();
  route_after_flight(quick_or_network);
  trace_startup_step("redraw_map_waypoint");
  redraw_map_waypoint();
  trace_startup_step("initialise_3d_palette");
  initialise_3d_palette();
  mouse_on();

  game_thread_active = 0;
  // The wait on the flag would hold the thread for good at its next yield
  // (a fade of the toolkit), before it restores the options below.
  sleep_on(nullptr);
  trace_startup_step("permit");
  permit();
  trace_startup_step("fade_in");
  fade_in();
  // Written back once the flight and its debriefing route are done; until then the flight's
  // settings are in force.
  invulnerable = saved.invulnerable;
  infinite_weapons = saved.infinite_weapons;
  infinite_fuel = saved.infinite_fuel;
  // Goes back to the stored preference, whatever value the flight ran with.
  reread_forces_type();
  set_mouse_pointer(mp_arrow);
}

// The work screen comes first, because the title picture is loaded into it and shown before the
// long part of the set-up. The display switches to the flight's own mode late, after the drones
// and the flight model have been initialised.
void initialise_game() {
  trace_startup_step("create_screen");
  work_screen = create_screen(WORK_SCREEN_WIDTH, WORK_SCREEN_HEIGHT);
  set_active_screen(work_screen);
  show_title_picture();
  // Set this early, so a later set-up step that clears it keeps game_loop from running a frame.
  game_loop_active = 1;
  general_initialise_connection();
  initialise_static_objects();
  remove_destroy_objects();
  initialise_vrel_fault_status();
  initialise_avionics_systems();
  initialise_silicon_gunner();
  trace_startup_step("initialise_controls");
  initialise_controls();
  initialise_view_mode();
  trace_startup_step("initialise_3d_visual");
  initialise_3d_visual(&game_visual_init);
  initialise_war_model();
  initialise_drones();
  setup_drone_notify_lists();
  initialise_comms_panel();
  trace_startup_step("initialise_debug_information");
  initialise_debug_information();
  trace_startup_step("initialise_die_flag");
  initialise_die_flag();
  if (serial_link_connected) initialise_serial_game();
  initialise_camera_drone();
  setup_vrel_drone();
  store_vrel_weapons();
  reinitialise_wingmen_drones();
  trace_startup_step("initialise_flight_model");
  initialise_flight_model();
  initialise_flight_plan_extents();
  set_view_mode(home_view_mode);
  trace_startup_step("initialise_keys");
  initialise_keys();
  trace_startup_step("initialise_graphics_library(flight)");
  if (!initialise_graphics_library(game_video_card, game_video_mode)) {
    VREL_FATAL("Graphics mode not available.");
  }
  set_active_screen(work_screen);
  trace_startup_step("clear_screen");
  clear_screen(0);
  down_load_screen();
  trace_startup_step("initialise_lighting");
  initialise_lighting();
  initialise_pnvs();
  initialise_gunners_optics();
  trace_startup_step("initialise_3d_palette");
  initialise_3d_palette();
  initialise_cockpits();
  trace_startup_step("shoe_horn_user_routine_into_3d_visual");
  // Hands general_wait_sync to the 3D visual as a routine to call, which is why the game loop
  // itself has no call to it.
  shoe_horn_user_routine_into_3d_visual(general_wait_sync);
  shoe_horn_user_object_routine_into_3d_visual(articulate_because_visible);
  initialise_bill();
  init_human_shared_data();
  init_mine_waypoints();
  init_recon_data();
  init_laser_bomb_data();
  init_atarget_designate_time();
  trace_startup_step("set_current_rotor_sound");
  set_current_rotor_sound(-1);
}

void deinitialise_game() {
  trace_startup_step("clear_screen");
  // Drawing goes to the active screen, so this must come before work_screen is destroyed.
  clear_screen(0);
  down_load_screen();
  trace_startup_step("destroy_screen");
  destroy_screen(work_screen);
  // Code that tests work_screen, as draw_quit_prompt does, must not find the destroyed screen.
  work_screen = nullptr;
  trace_startup_step("deinitialise_3d_visual");
  deinitialise_3d_visual();
  deinitialise_cockpits();
  deinitialise_pnvs();
  deinitialise_gunners_optics();
  deinitialise_instrument_lights();
  deinitialise_view_mode();
  deinitialise_war_model();
  release_gameplay_acquired_targets();
#ifndef NDEBUG
  // The pool lasts the program: a record kept past a flight is lost to it.
  const int32_t held = get_number_active_targets() - count_gameplay_site_targets();
  if (held != 0) VREL_FATAL("%d target records not given back at the end of the flight", held);
#endif
}

// Sets the start position and the current waypoint from the player's task. Without a task, a drone
// or a waypoint, the current waypoint becomes null and the start values stay as they were.
void do_dataxchg() {
  find_battle_cells();
  find_laser_objects();
  Waypoint* first = nullptr;
  if (Task* task = get_user_task()) {
    Drone* drone = get_task_drone(task);
    // A co-operative game's wingman, and every player of a combat, a
    // deathmatch or a flag game, flies the task's helicopter of his number
    // (as setup_vrel_drone takes it), from its own start: not on top of the
    // first player's.
    if (game_mode == GAME_MODE_COOPERATIVE || is_remote_players_mode(game_mode)) {
      for (Drone* d = drone; d; d = get_next_drone(d)) {
        // If no number matches, drone stays the one the task gave.
        if (d->number == my_connection_number) {
          drone = d;
          break;
        }
      }
    }
    if (drone) {
      first = drone->first_waypoint;
      set_current_waypoint(first);
      set_current_drone(drone);
    }
  }
  set_current_waypoint(first);
  if (!first) return;
  start_x = first->x;
  start_y = first->y;
  start_z = first->z;
  const Waypoint* second = first->next;
  // Points the helicopter from the first waypoint towards the second; with a single waypoint the
  // heading is 0.
  start_heading = second ? iarctan360f(second->x - first->x, second->y - first->y) : 0;
  start_pitch = 0;
  start_roll = 0;
  // The first waypoint is the start itself, so the flight steers for the second if there is one.
  if (second) set_current_waypoint(first->next);
}

void initialise_keys() {
  trace_startup_step("register_debug_keys");
  register_debug_keys();
  trace_startup_step("register_pause_keys");
  register_pause_keys();
  trace_startup_step("register_game_loop_keys");
  register_game_loop_keys();
  trace_startup_step("register_flight_model_keys");
  register_flight_model_keys();
  register_view_mode_keys();
  register_cockpit_keys();
  register_avionics_keys();
  register_weapons_keys();
  register_two_player_message_keys();
  register_silicon_gunner_keys();
  register_wingman_control_keys();
}

void register_pause_keys() { register_key(PAUSE_KEY, game_pause); }

// There are two ways to pause. With pause_cheat set, the key flips game_paused in any game mode,
// and game_loop runs frozen frames until the next press. Otherwise it works in single player alone
// and holds the whole loop inside this handler, with the picture faded, until the key is pressed
// again.
int game_pause(KeyCode, KeyBinding*) {
  if (pause_cheat) {
    game_paused = !game_paused;
    return 1;
  }
  if (game_mode != GAME_MODE_SINGLE) return 1;
  pause_all_sound();
  // A pause key still queued would end the pause at once.
  discard_events();
  Fader* fader = create_fader(FADER_TOWARDS_COLOUR, PAUSE_FADER_PRIORITY, 0, PALETTE_COLOURS, 0, 0,
                              0, 0);
  for (int32_t step = 0; step <= PAUSE_FADE_IN_LAST; ++step) set_pause_level(fader, step);
  static constexpr int32_t resume_keys[] = {PAUSE_KEY};
  wait_for_key_press(resume_keys, 1);
  for (int32_t step = PAUSE_FADE_OUT_FIRST; step >= 0; --step) set_pause_level(fader, step);
  set_fader_level(fader, 0, 1);
  destroy_fader(fader);
  // Keys pressed during the fade back are dropped, so another press of the pause key does not
  // start a new pause.
  discard_events();
  // Drops the ticks that passed in the pause, so the next frame does not count them.
  get_delta_ticks();
  resume_all_sound();
  return 1;
}

}  // namespace vrel
