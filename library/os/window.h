// The window thread: the process entry, the main window, message boxes and
// the end of the process. The entry thread becomes the window thread; it
// owns the window and only pumps its events once the application thread runs.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

namespace vrel {

// What the game hands the shell: its window class name, its window title and
// its main routine, run on the application thread.
struct ApplicationEntry {
  const char* name;
  const char* title;
  int (*main)(int argc, char** argv);
};
// Set by windows_main; start_application runs its main routine.
extern ApplicationEntry application_entry;

// 0 while the main window is the start-up window, 1 once set_window_screen
// has made it the game window.
extern std::atomic<int> window_screen;
// 1 once sound, display and timer were released at the end of the loop.
extern std::atomic<int> windows_deinitialised;
// Desktop size in pixels, read once at start-up.
extern int32_t system_width, system_height;
// The command line without the program name, words joined by single blanks.
extern std::string main_command_line;

// The process entry: opens the start-up window, starts the 10 ms timer and
// the application thread, then pumps window events. Returns 0 when the
// window cannot be made; without any video it goes on windowless, so that
// the display start fails with its own message and exit code.
int windows_main(int argc, char** argv, const ApplicationEntry& entry);

// The application thread: display and sound start, the argument vector, then
// the game's main routine.
void start_application();

// Makes the calling thread the window thread with an event queue but no
// window (windows_main does this itself); then run_message_loop pumps until
// stop_message_loop is called from any thread.
bool initialise_window_events();
void run_message_loop();
void stop_message_loop();
// Wakes the message loop so that it looks for a waiting request.
void wake_window_thread();

// Appends a line to the start-up window (null gives " "), echoed to
// standard output. At most 31 lines are shown, each cut at 255 characters.
void print_user_message(const char* text);

// Turns the start-up window into the full-screen game window; acts once.
// Never changes the desktop's own display mode.
void set_window_screen();

// A box with an OK button over the main window; the text also goes to
// standard error, and without a real display only there.
void show_message_box(const char* text, const char* caption);

// Ends the process with `code` from any thread. The caller has run the exit
// list; SDL is shut down on the window thread, then the process ends at once
// without static destructors, which could race the threads still running.
[[noreturn]] void end_process(int code);

}  // namespace vrel
