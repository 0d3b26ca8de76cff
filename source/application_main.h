// The program's main routine, its shut-down and the names the shell gives
// its window.
#pragma once
#include <cstdint>
#include <span>

#include "library/install/install_lib.h"
#include "library/system/keys.h"

namespace vrel {

extern const char application_name[];   // the window class name
extern const char application_title[];  // the window title

// The exit keys, bound at start-up in the base key layer: each ends the
// program with its own key code as the exit code.
constexpr KeyCode EXIT_KEY_ALT_X = KEY_ALT_BIT | KEY_X;
constexpr KeyCode EXIT_KEY_CTRL_ALT_DELETE = KEY_CTRL_BIT | KEY_ALT_BIT | KEY_DELETE;

// The toolkit's colours 246 to 252 for this game, as RGB triples.
extern const uint8_t new_ui_palette[7 * 3];

// Runs on the application thread with the shell's argument vector: starts
// everything, shows the first screen and ends the thread.
int application_main(int argc, char** argv);
// Everything application_main does before it ends its thread, the steps of
// start_up_steps() in order; the caller becomes the cooperative thread
// "System".
void start_up_application(int argc, char** argv);
struct StartUpArguments {
  int argc;
  char** argv;
};
using ApplicationStartUpStep = StartUpStep<StartUpArguments>;
std::span<const ApplicationStartUpStep> start_up_steps();

// Stops the music, runs the exit list and ends the process with the code.
// Only the low 8 bits of a code reach the parent process, so a code outside
// 0 to 255 is also written to standard error as "vrel: exit code N".
[[noreturn]] void vrel_exit(int32_t exit_code);

}  // namespace vrel
