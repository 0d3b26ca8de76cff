// The command line and the environment variable "VUDUZA": option words,
// their values, data-path words and which word wins.
#include <gtest/gtest.h>

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "library/system/files.h"
#include "library/system/joystick.h"
#include "source/game_state.h"
#include "source/startup_options.h"

namespace vrel {
namespace {

// The settings a command line can change here, copied out of the globals so that a table row can
// hold the expected result.
struct Outcome {
  int32_t video_card;
  int32_t joystick_timeout;
  int32_t throttle_reversed;
  std::string path;  // "" for none
};

// The parsed options live in globals that outlast a case, so they are put back before each parse;
// otherwise a row that expects an untouched value would see the previous row's.
void reset_options() {
  game_video_card = 0;
  max_ever_joystick_timeout = DEFAULT_MAX_JOYSTICK_TIMEOUT;
  set_throttle_reversed(0);
  register_read_only_path(nullptr);
}

// A null path becomes "", which lets the path be compared as a string whether or not one was
// registered.
Outcome current_outcome() {
  return {game_video_card, max_ever_joystick_timeout, get_throttle_reversed(),
          read_only_path ? read_only_path : ""};
}

// Takes the words by value because argv needs writable char pointers. They point into this copy,
// which lives until the parse has returned. The first entry stands for the program name.
void parse(std::vector<std::string> words) {
  std::vector<char*> argv{const_cast<char*>("application")};
  for (std::string& word : words) argv.push_back(word.data());
  process_command_line(static_cast<int>(argv.size()), argv.data());
}

// Relative data paths are expected to come back with this in front. If getcwd fails the result is
// "".
std::string current_directory() {
  char here[PATH_MAX];
  return getcwd(here, sizeof here) ? here : "";
}

TEST(StartupOptions, OptionWordsAndPathWords) {
  const int32_t untouched = DEFAULT_MAX_JOYSTICK_TIMEOUT;
  const std::string here = current_directory();
  struct Case {
    std::vector<std::string> words;
    Outcome expected;
  };
  // The -J value is multiplied by 100 and held at the 32-bit limits: 50 gives 5000. The -Q value
  // is reduced to its remainder by 2, so 3 gives 1 and 2 gives 0; the huge one is first held at
  // INT32_MAX, which is odd, and gives 1. Paths gain a closing slash, and the last path word wins.
  const Case cases[] = {
      {{"/C2"}, {2, untouched, 0, ""}},
      {{"-c3"}, {3, untouched, 0, ""}},
      {{"-C7"}, {0, untouched, 0, ""}},
      {{"-C23"}, {0, untouched, 0, ""}},  // one digit, nothing after it
      {{"-C"}, {0, untouched, 0, ""}},
      {{"-j5"}, {0, 500, 0, ""}},
      {{"-J50"}, {0, 5000, 0, ""}},
      {{"-J"}, {0, 0, 0, ""}},          // no digits: 0, as atoi gives
      {{"-Jfast"}, {0, 0, 0, ""}},
      {{"-J12abc"}, {0, 1200, 0, ""}},  // digits up to the first other character
      {{"-J30000000"}, {0, INT32_MAX, 0, ""}},  // times 100 does not fit
      {{"-J99999999999999999999999999"}, {0, INT32_MAX, 0, ""}},
      {{"-J-99999999999999999999999999"}, {0, INT32_MIN, 0, ""}},
      {{"-q3"}, {0, untouched, 1, ""}},
      {{"-Q2"}, {0, untouched, 0, ""}},
      {{"-Q-1"}, {0, untouched, -1, ""}},  // the remainder keeps the sign
      {{"-Q99999999999999999999999999"}, {0, untouched, 1, ""}},
      {{"-x5", "-V2", "-%", "-", "-7", ""}, {0, untouched, 0, ""}},
      {{"/data/vrel"}, {0, untouched, 0, "/data/vrel/"}},
      {{"/Cdrom/vrel"}, {0, untouched, 0, "/Cdrom/vrel/"}},  // a path, not option C
      {{"/"}, {0, untouched, 0, "/"}},
      {{"games/vrel"}, {0, untouched, 0, here + "/games/vrel/"}},
      {{"/first", "/data/one", "-C1", "games/two"}, {1, untouched, 0, here + "/games/two/"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.empty() ? std::string() : c.words.front());
    reset_options();
    parse(c.words);
    const Outcome got = current_outcome();
    EXPECT_EQ(got.video_card, c.expected.video_card);
    EXPECT_EQ(got.joystick_timeout, c.expected.joystick_timeout);
    EXPECT_EQ(got.throttle_reversed, c.expected.throttle_reversed);
    EXPECT_EQ(got.path, c.expected.path);
  }
}

TEST(StartupOptions, EnvironmentWordsSplitAtWhiteSpaceUpTo127) {
  reset_options();
  std::string text = " \t";
  // Odd words are followed by a space, a newline and a space, even ones by a tab, so runs of mixed
  // white space must count as one gap. The number in the word tells which one was parsed last:
  // -J127 leaves 12700.
  for (int i = 1; i <= 200; ++i) text += "-J" + std::to_string(i) + (i % 2 ? " \n " : "\t");
  setenv("VUDUZA", text.c_str(), 1);
  process_environment_variable("VUDUZA");
  // The 127th word was the last one parsed.
  EXPECT_EQ(max_ever_joystick_timeout, 12700);

  reset_options();
  setenv("VUDUZA", "  -c2  ", 1);
  process_environment_variable("VUDUZA");
  EXPECT_EQ(game_video_card, 2);

  // Neither an unset variable nor a null name may change a setting.
  reset_options();
  unsetenv("VUDUZA");
  process_environment_variable("VUDUZA");
  process_environment_variable(nullptr);
  EXPECT_EQ(game_video_card, 0);
  EXPECT_EQ(max_ever_joystick_timeout, DEFAULT_MAX_JOYSTICK_TIMEOUT);
}

// Values past either 32-bit limit are held at that limit, and null or text without leading digits
// gives 0.
TEST(StartupOptions, OptionIntegersReadLikeAtoiWithoutOverflow) {
  struct Case {
    const char* text;
    int32_t value;
  };
  const Case cases[] = {
      {"42", 42},       {"  -17x", -17}, {"+8", 8},          {"", 0},
      {"x1", 0},        {nullptr, 0},    {"2147483647", INT32_MAX},
      {"2147483648", INT32_MAX},         {"-2147483649", INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_option_integer(c.text), c.value) << (c.text ? c.text : "null");
  }
}

}  // namespace
}  // namespace vrel
