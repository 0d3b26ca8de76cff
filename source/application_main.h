// The game's main routine and the names the shell gives its window.
#pragma once

namespace vrel {

extern const char application_name[];   // the window class name
extern const char application_title[];  // the window title

// Runs on the application thread with the shell's argument vector.
int application_main(int argc, char** argv);

}  // namespace vrel
