// The intro before the menus (the maker's and publisher's animations, an
// intro film, the maker's and the title pictures) and the farewell picture.
#pragma once
#include <cstdint>

namespace vrel {

constexpr int32_t INTRO_FADE_STEPS = 50;
constexpr int32_t INTRO_HOLD_STEPS = 800;  // clock steps: 4 seconds

// 1 once the player has cut the intro short.
extern int32_t intro_skipped;

// Once, by the main routine before the menus are built.
void intro_sequence();
// By the main screen's Quit, just before the program ends.
void goodbye_sequence();
// Takes every pending event: 1 when one was a release of Space without
// modifiers or a mouse button, else 0.
int32_t check_user_interaction();

}  // namespace vrel
