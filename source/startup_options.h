// What the program is told at start-up: the environment variable "VUDUZA",
// the command line and the start-up preferences; and the run counter.
#pragma once
#include <cstdint>

namespace vrel {

// An option word is "-" or "/" and a letter (either case) with its value
// right after it. A word starting with "/" is an option only when a letter
// follows and no other "/" comes, so absolute paths name the data path.
enum CommandLineOptions : char {
  OPTION_VIDEO_CARD = 'C',         // one digit 0 to 3: game_video_card
  OPTION_JOYSTICK_TIMEOUT = 'J',   // n: max_ever_joystick_timeout = n * 100
  OPTION_THROTTLE_REVERSAL = 'Q',  // n: throttle reversal n % 2
};
constexpr int MAX_VIDEO_CARD = 3;
// Words of the environment variable beyond this are ignored.
constexpr int MAX_ENVIRONMENT_WORDS = 127;

// Splits the variable's text at white space and parses the words as a
// command line; nothing when the name is null or the variable is unset.
void process_environment_variable(const char* name);
// Parses argv[1] .. argv[argc - 1]: options as above; any other non-empty
// word names the read-only data path, the last one winning.
void process_command_line(int argc, char** argv);
// An option value as a decimal integer, as atoi reads it (0 without digits),
// held within the int32_t range however long it is.
int32_t parse_option_integer(const char* text);

// Reads every start-up preference into its setting, leaving a setting whose
// key is absent at its initial value, then writes "Key Task".
void process_preferences();

// Normal starts and quick-start flights so far (preference "Quick Start Game
// Runs"); 0 until the program's first run has been completed.
extern int32_t quick_start_game_runs;
int32_t get_quick_start_game_runs();
void set_quick_start_game_runs(int32_t runs);
// Adds one and stores the preference.
void update_quick_start_game_runs();

}  // namespace vrel
