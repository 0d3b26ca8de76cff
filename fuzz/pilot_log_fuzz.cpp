// libFuzzer target for the pilot log files "log\log%d.%d": any bytes are
// either refused, leaving the file as it was, or taken as a log that saves
// to a file the reader takes again.
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "source/menus/pilot_log.h"

namespace {

constexpr const char* LOG_FILE = "log/log0.1";

void ignore(const char*) {}
int64_t fixed_clock() { return int64_t{480000} * 3600; }

std::vector<uint8_t> read_all() {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(LOG_FILE, "rb");
  if (!file) std::abort();
  for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) bytes.push_back(static_cast<uint8_t>(c));
  std::fclose(file);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The run's own directory (scripts/fuzz starts each target in one).
  mkdir("log", 0755);
  vrel::set_log_notice_hook(ignore);
  vrel::set_log_clock(fixed_clock);
  std::FILE* file = std::fopen(LOG_FILE, "wb");
  if (!file) std::abort();
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);

  vrel::free_logs();
  if (!vrel::load_log(vrel::create_log(), 1)) {
    if (read_all() != std::vector<uint8_t>(data, data + size)) std::abort();
    return 0;
  }
  if (!vrel::save_log(vrel::get_first_log())) std::abort();
  vrel::free_logs();
  if (!vrel::load_log(vrel::create_log(), 1)) std::abort();
  vrel::free_logs();
  return 0;
}
