// The game thread: one flight's set-up, loop and tear-down, the way back to
// the menus, the in-flight keys and the pause.
#pragma once
#include <cstdint>

#include "library/system/keys.h"

namespace vrel {

constexpr uint32_t GAME_THREAD_STACK_SIZE = 0x20000;
inline constexpr const char* GAME_THREAD_NAME = "Game Thread";
inline constexpr const char* FLIGHT_TITLE_PICTURE = "menuscrn\\title2.lbm";

enum QuickStartKind : int32_t {
  QUICK_START_NONE = 0,
  QUICK_START_ARCADE = 1,  // unlimited weapons and fuel; the score goes to the top ten
  QUICK_START_INVULNERABLE = 3,
};

// 1 while a flight's thread runs.
extern int32_t game_thread_active;
extern int32_t quick_start_flags_required;  // QuickStartKind
// While set, the pause key freezes and unfreezes the world in any mode.
extern int32_t pause_cheat;

// The pause darkens the screen to half over 51 retraces and back over 50.
constexpr int32_t PAUSE_FADE_STEPS = 100;
constexpr int32_t PAUSE_FADE_IN_LAST = 50;
constexpr int32_t PAUSE_FADE_OUT_FIRST = 49;

// Starts the "Game Thread"; returns its id.
uint32_t do_takeoff();
void game_thread();
void initialise_game();
void deinitialise_game();
// The player's start position and attitude from the player's route.
void do_dataxchg();
void initialise_keys();
void register_pause_keys();
int game_pause(KeyCode key, KeyBinding* binding);

}  // namespace vrel
