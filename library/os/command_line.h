// The argument vector the game's main routine receives: the command line cut
// at single blanks into 32 slots of 64 characters, slot 0 "application".
#pragma once
#include <string>

namespace vrel {

constexpr int ARGUMENT_SLOTS = 32;
constexpr int ARGUMENT_SIZE = 64;

struct ArgumentVector {
  char slot[ARGUMENT_SLOTS][ARGUMENT_SIZE];
  char* argv[ARGUMENT_SLOTS + 1];  // null after the last
};

// Each word ends at a blank or at the end of the line; after a blank a new
// word starts unless the line ends there, so two blanks give an empty word.
// Words are cut to 63 characters; words beyond the 31st are dropped.
// Returns argc.
int build_argument_vector(const char* command_line, ArgumentVector* arguments);

// The process's own arguments after the program name, joined by single blanks.
std::string join_command_line(int argc, char** argv);

}  // namespace vrel
