#include "library/os/command_line.h"

#include <cstring>

namespace vrel {

int build_argument_vector(const char* command_line, ArgumentVector* arguments) {
  std::memset(arguments->slot, 0, sizeof arguments->slot);
  std::strcpy(arguments->slot[0], "application");
  int argc = 1;
  const char* p = command_line ? command_line : "";
  if (*p) {
    for (;;) {
      // Longer words are cut and words beyond the last slot dropped, so that
      // no command line can overrun the vector.
      int length = 0;
      for (; *p && *p != ' '; ++p) {
        if (argc < ARGUMENT_SLOTS && length < ARGUMENT_SIZE - 1) arguments->slot[argc][length++] = *p;
      }
      if (argc < ARGUMENT_SLOTS) ++argc;
      if (!*p) break;
      ++p;  // the blank
      if (!*p) break;
    }
  }
  for (int i = 0; i < argc; ++i) arguments->argv[i] = arguments->slot[i];
  for (int i = argc; i <= ARGUMENT_SLOTS; ++i) arguments->argv[i] = nullptr;
  return argc;
}

std::string join_command_line(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return line;
}

}  // namespace vrel
