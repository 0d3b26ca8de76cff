#include "library/debug/debug_log.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace vrel {

namespace {
bool debug_installed = false;
}

void install_debug_log() { debug_installed = true; }

void debug_log_fatal_long(const char* format, const char* path, int line, ...) {
  char message[1024];
  va_list args;
  va_start(args, line);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  std::fprintf(stderr, "FATAL *** %s (%s:%d)\n", message, path, line);
  std::exit(debug_installed ? 10 : 255);
}

void debug_log(const char*, ...) {}

}  // namespace vrel
