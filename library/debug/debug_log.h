// Fatal reports: one line, a message box, and the end of the program.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vrel {

// Enables full fatal reports (exit code 10); before it, a fatal report ends
// the program with code 255.
void install_debug_log();
// Back to the reports before install_debug_log, for a program that starts
// more than once in one process (a test program running its cases).
void remove_debug_log();

// Builds "FATAL *** <message> (<path>:<line>) @ <s>.<hh>", shows it and ends
// the program with code 10. Returns to the caller only while the exit list
// runs.
void debug_log_fatal_long(const char* format, const char* path, int line, ...)
    __attribute__((format(printf, 1, 4)));

// What a report takes from the modules above: the clock it is stamped with
// and how to stop the other cooperative threads. Each plugs its own in.
void set_fatal_clock_hook(int32_t (*read_clock)());
void set_fatal_stop_threads_hook(void (*stop_threads)());

// Non-fatal debug messages are formatted and discarded.
void debug_log(const char* format, ...) __attribute__((format(printf, 1, 2)));

constexpr std::size_t DEBUG_LINE_SIZE = 1024;
// The report line: each piece after the message only while the line's
// length plus the piece's plus 2 stays within DEBUG_LINE_SIZE; the message
// itself is cut to what the line holds. Returns the line's length.
std::size_t build_fatal_line(char* line, const char* message, const char* path,
                             int source_line, int32_t clock);

}  // namespace vrel

// The report names the calling source file and line.
#define VREL_FATAL(format, ...) \
  ::vrel::debug_log_fatal_long(format, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
