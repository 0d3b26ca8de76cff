/*
 * Fills the program's start-up settings from option words and from stored preferences. The
 * environment text is cut into words and sent down the same path as the command line, where a word
 * either sets an option or names the read-only path. Everything is written straight into shared
 * globals, so the call order decides which source wins: whatever is processed later replaces what
 * came before. The run counter is loaded with the preferences, so they must be read before it is
 * raised and stored, or counting starts again from 0.
 */
#include "source/startup_options.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "library/config/preferences.h"
#include "library/sound/sound.h"
#include "library/system/files.h"
#include "library/system/joystick.h"
#include "source/flight_controls.h"
#include "source/game_state.h"
#include "source/menus/front_end.h"
#include "source/models/flight_model.h"
#include "source/sound/sound_effects.h"
#include "source/time_of_day.h"

namespace vrel {

int32_t quick_start_game_runs = 0;

namespace {

constexpr int32_t JOYSTICK_TIMEOUT_UNIT = 100;
constexpr int32_t KEY_TASK = 6;

// Holds a wide value at the nearest int32_t limit, because a plain cast would turn a large number
// into an unrelated one.
int32_t clamp_to_int32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// A lone "-" also counts as an option: its letter is then the terminator, which matches no option,
// and its value is never read.
bool is_option_word(const char* word) {
  if (word[0] == '-') return true;
  if (word[0] != '/') return false;
  // "/J5" is an option, while "/data/files" is a path because of its second slash. The cast is
  // needed because isalpha must not be given a negative char.
  return std::isalpha(static_cast<unsigned char>(word[1])) && !std::strchr(word + 1, '/');
}

void process_option(char letter, const char* value) {
  switch (std::toupper(static_cast<unsigned char>(letter))) {
    case OPTION_VIDEO_CARD:
      // Takes exactly one digit in range: "4", "12" or an empty value leaves the card unchanged.
      if (value[0] >= '0' && value[0] <= '0' + MAX_VIDEO_CARD && value[1] == '\0') {
        game_video_card = value[0] - '0';
      }
      break;
    case OPTION_JOYSTICK_TIMEOUT:
      // Multiplied in 64 bits and then clamped: 9 gives 900, and 2147483647 stays at that limit
      // instead of overflowing.
      max_ever_joystick_timeout =
          clamp_to_int32(int64_t{parse_option_integer(value)} * JOYSTICK_TIMEOUT_UNIT);
      break;
    case OPTION_THROTTLE_REVERSAL:
      // The remainder keeps the sign: -1 stays -1.
      set_throttle_reversed(parse_option_integer(value) % 2);
      break;
    default:
      break;
  }
}

void process_command_line_word(const char* word) {
  // Two blanks in a row make an empty word, which names nothing.
  if (!word || word[0] == '\0') return;
  if (is_option_word(word)) {
    process_option(word[1], word + 2);
  } else {
    register_read_only_path(word);
  }
}

// Ignores whether the key was found, since a missing key leaves the setting as it was.
void read_setting(const char* key, int32_t* setting) { get_preferences_int(key, setting); }

}  // namespace

int32_t parse_option_integer(const char* text) {
  if (!text) return 0;
  // strtoll reports an overlong number as its limit instead of overflowing.
  return clamp_to_int32(std::strtoll(text, nullptr, 10));
}

void process_command_line(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) process_command_line_word(argv[i]);
}

void process_environment_variable(const char* name) {
  if (!name) return;
  const char* text = std::getenv(name);
  if (!text) return;
  // The text belongs to the environment and must not be changed, so the words are cut in a copy.
  std::string copy = text;
  char* words[MAX_ENVIRONMENT_WORDS + 1] = {};  // entry 0 stands for the program
  int count = 0;
  char* next = copy.data();
  while (count < MAX_ENVIRONMENT_WORDS) {
    while (*next && std::isspace(static_cast<unsigned char>(*next))) ++next;
    if (!*next) break;
    // Counting before storing leaves entry 0 empty and makes 127 the highest index, the last of
    // the 128 entries.
    words[++count] = next;
    while (*next && !std::isspace(static_cast<unsigned char>(*next))) ++next;
    // Ends the word in place and steps past the blank. At the end of the text there is nothing to
    // step over, and the next turn stops the loop.
    if (*next) *next++ = '\0';
  }
  process_command_line(count + 1, words);
}

void process_preferences() {
  // These defaults must come before the reads below, which replace them only where a key is
  // present.
  animations_enabled = 1;
  sound_master_volume = 63;
  sound_card_type = 1;
  sound_address = -1;
  sound_irq = -1;
  sound_dma = -1;

  int value = 0;
  if (get_preferences_int("Quick Start Game Runs", &value)) set_quick_start_game_runs(value);
  // Cleared so that a missing detail key gives 0 and not the run count just read.
  value = 0;
  get_preferences_int("Visual Detail", &value);
  set_generic_game_detail(value);
  read_setting("Visual Resolution", &game_video_mode);
  read_setting("Model ID", &model_id);
  // The level picks a row of the enemy-strength table.
  if (get_preferences_int("Forces Type", &value) && value >= MIN_FORCES_TYPE &&
      value <= MAX_FORCES_TYPE) {
    forces_type = value;
  }
  read_setting("Mission Planner", &mission_planner_enabled);
  read_setting("Animations", &animations_enabled);
  if (get_preferences_int("Rotor direction", &value)) rotor_rotation_reversal = value;
  if (get_preferences_int("Throttle reversal", &value)) set_throttle_reversed(value);
  read_setting("Sound Speech", &sound_speech_enabled);
  read_setting("Sound Music", &sound_music_enabled);
  read_setting("Sound effects", &sound_effects_enabled);
  read_setting("Sound effects level", &sound_effects_minimal);
  read_setting("Sound Volume", &sound_master_volume);
  read_setting("Sound Card", &sound_card_type);
  read_setting("Sound Address", &sound_address);
  read_setting("Sound IRQ", &sound_irq);
  read_setting("Sound DMA", &sound_dma);
  read_setting("Collective control", &collective_control);
  read_setting("Cyclic control", &cyclic_control);
  read_setting("Tailrotor control", &tailrotor_control);
  read_setting("Control Deadband Size", &control_deadband_size);
  read_setting("Joystick Ax Min", &joy_minax);
  read_setting("Joystick Ax Mid", &joy_midax);
  read_setting("Joystick Ax Max", &joy_maxax);
  read_setting("Joystick Ay Min", &joy_minay);
  read_setting("Joystick Ay Mid", &joy_miday);
  read_setting("Joystick Ay Max", &joy_maxay);
  read_setting("Joystick Bx Min", &joy_minbx);
  read_setting("Joystick Bx Mid", &joy_midbx);
  read_setting("Joystick Bx Max", &joy_maxbx);
  read_setting("Joystick By Min", &joy_minby);
  read_setting("Joystick By Mid", &joy_midby);
  read_setting("Joystick By Max", &joy_maxby);
  set_preferences_int("Key Task", KEY_TASK);
}

int32_t get_quick_start_game_runs() { return quick_start_game_runs; }

void set_quick_start_game_runs(int32_t runs) { quick_start_game_runs = runs; }

void update_quick_start_game_runs() {
  // The count comes from the preferences file: it must not wrap.
  if (quick_start_game_runs < std::numeric_limits<int32_t>::max()) ++quick_start_game_runs;
  // Stored even when the count has stopped at its limit.
  set_preferences_int("Quick Start Game Runs", quick_start_game_runs);
}

}  // namespace vrel
