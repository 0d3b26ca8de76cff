/*
 * Formats a fatal report into one bounded line, shows it and ends the process. Platform reports
 * enter through the handler registered during static initialisation and then take the same path as
 * direct calls. The clock and the thread stopper are optional hooks, so a report also works before
 * either is set. While the exit list runs, a report returns and its caller must carry on.
 */
#include "library/debug/debug_log.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "library/os/platform_hooks.h"
#include "library/os/window.h"

namespace vrel {

namespace {

std::atomic<int> debug_installed{0};
std::atomic<int> debug_lines_begun{0};

// Appends a piece only when it leaves room for two more characters.
void append_piece(char* line, std::size_t& length, const char* piece) {
  const std::size_t piece_length = std::strlen(piece);
  if (length + piece_length + 2 > DEBUG_LINE_SIZE) return;
  std::memcpy(line + length, piece, piece_length + 1);
  length += piece_length;
}

// Never ends the line inside a UTF-8 sequence.
std::size_t cut_cleanly(const char* text, std::size_t length, std::size_t room) {
  if (length <= room) return length;
  // text[cut] is the first byte dropped; a continuation byte there means a split character, so the
  // cut moves back to its lead byte. Two-byte characters with room 1013 are cut at 1012.
  std::size_t cut = room;
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xc0) == 0x80) --cut;
  return cut;
}

std::atomic<int32_t (*)()> clock_hook{nullptr};
std::atomic<void (*)()> stop_threads_hook{nullptr};

void report_for_platform(const char* message, const char* path, int line) {
  // The "%s" keeps percent signs in the message from being read as conversions.
  debug_log_fatal_long("%s", path, line, message);
}
[[maybe_unused]] const bool platform_hooked =
    (set_platform_fatal_handler(report_for_platform), true);

}  // namespace

void set_fatal_clock_hook(int32_t (*read_clock)()) { clock_hook.store(read_clock); }
void set_fatal_stop_threads_hook(void (*stop_threads)()) { stop_threads_hook.store(stop_threads); }

void install_debug_log() { debug_installed = 1; }
void remove_debug_log() { debug_installed = 0; }

std::size_t build_fatal_line(char* line, const char* message, const char* path,
                             int source_line, int32_t clock) {
  std::size_t length = 0;
  line[0] = '\0';
  append_piece(line, length, "FATAL *** ");

  const std::size_t message_length =
      cut_cleanly(message, std::strlen(message), DEBUG_LINE_SIZE - 1 - length);
  std::memcpy(line + length, message, message_length);
  length += message_length;
  line[length] = '\0';

  char piece[DEBUG_LINE_SIZE];
  std::snprintf(piece, sizeof piece, " (%s:%d)", path ? path : "", source_line);
  append_piece(line, length, piece);
  // The clock counts 200 to the second: 12345 gives 61, and 145 * 100 / 200 gives 72, printed as
  // 61.72.
  std::snprintf(piece, sizeof piece, " @ %d.%02d", clock / 200, (clock % 200) * 100 / 200);
  append_piece(line, length, piece);
  return length;
}

void debug_log_fatal_long(const char* format, const char* path, int line, ...) {
  ++debug_lines_begun;
  char message[DEBUG_LINE_SIZE];
  va_list args;
  va_start(args, line);
  std::vsnprintf(message, sizeof message, format, args);
  va_end(args);
  char debug_line[DEBUG_LINE_SIZE];
  const auto read_clock = clock_hook.load();
  build_fatal_line(debug_line, message, path, line, read_clock ? read_clock() : 0);

  // Going on from here would start the exit list again from inside one of its own callbacks.
  if (exit_list_running()) return;
  // No other cooperative thread runs while the box is open.
  if (const auto stop_threads = stop_threads_hook.load()) stop_threads();
  show_message_box(debug_line, "Fatal Error");
  run_exit_list();
  end_process(debug_installed ? 10 : 255);
}

void debug_log(const char*, ...) {}

}  // namespace vrel
