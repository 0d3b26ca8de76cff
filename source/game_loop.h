// The game loop of one flight: frame timing, adaptive detail, time
// acceleration, the update order by game mode, drawing, the quit prompt,
// frozen frames, the two-player exit, and the die flag.
#pragma once
#include <cstdint>

#include "library/system/keys.h"

namespace vrel {

enum DieFlag : int32_t {
  DIE_FLYING = 0,
  DIE_QUIT = 1,
  DIE_CRASHED = 2,
  DIE_CRASH_LANDING = 3,
  DIE_SHOT_DOWN = 4,
  DIE_LINK_FAILED = 5,  // 5, 6 and 7
  DIE_LINK_FAILED_2 = 6,
  DIE_LINK_FAILED_3 = 7,
  DIE_END_REQUESTED = 8,
  DIE_PARTNER_LOST = 9,
  DIE_LOST_AS_PARTNER_REPORTS = 10,
  DIE_OVER_SPEED = 11,
  DIE_DITCHED = 12,
};
constexpr int32_t LAST_DIE_FLAG = DIE_DITCHED;

// A frame never counts more than one second of clock ticks.
constexpr int32_t MAX_FRAME_TICKS = 200;
constexpr int32_t MAX_ACCELERATED_TIME = 16;

extern int32_t game_loop_active;
extern int32_t game_paused;
extern int32_t acceleration;
extern int32_t advance_frames;  // packets the modem link runs ahead
extern int32_t two_player_exit_countdown;
extern int32_t two_player_going_to_quit;
extern int32_t frame_ticks;
// The leader's pipe of measured ticks; the wingman's next_frame_ticks comes
// from the leader's packet.
extern int32_t next_frame_ticks, frame_ticks_2, frame_ticks_3;
extern int32_t actual_frame_ticks;
extern int32_t do_not_exceed_map_sector_scan;
extern int32_t following_mate;
extern int32_t number_of_humans_boarded, number_of_humans_deployed, recon_reached_count;

extern int32_t die_flag;  // DieFlag
extern int32_t collision_object;

// Runs the flight until game_loop_active is 0.
void game_loop();
// The first reason wins; see the rules in game_loop.cpp.
void set_die_flag(int32_t reason);
void initialise_die_flag();
void two_player_exit_gameloop();
void register_game_loop_keys();
// Every pending key event to the bindings, then the held keys.
void process_events();
// Frame timing of running frames and of the zero-time start-up frames.
void preamble();
void unamble();
// One simulation step: the clock, the controls, the players by game mode,
// the flight model in `sub_steps` sub-steps of the given time, decoys,
// weapons, war model, avionics, comms panel and the effects.
void simulation_step(double step_frame_time, int32_t step_delta_time, int32_t sub_steps);
// One running frame's step of the adaptive detail.
void update_adaptive_detail();
int quit_game_loop(KeyCode key, KeyBinding* binding);
int change_accelerated_time(KeyCode key, KeyBinding* binding);
void check_for_quit_game();

// Where a test or a tool follows the flight frame by frame: a running
// frame's start, before its clock is read, and its drawn picture, before the
// overlay and the presentation. Frozen frames call neither. Null: none.
struct GameLoopFrameHooks {
  void (*frame_started)() = nullptr;
  void (*frame_drawn)() = nullptr;
};
void set_game_loop_frame_hooks(const GameLoopFrameHooks& hooks);

// Drops every pending event.
void discard_events();
// Waits, sleeping between polls, for a key press with one of the scan codes;
// returns the scan code.
int32_t wait_for_key_press(const int32_t* scan_codes, int count);

}  // namespace vrel
