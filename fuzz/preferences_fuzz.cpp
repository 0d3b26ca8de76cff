// libFuzzer target for "prefs.cfg": any bytes are read without fault, every
// key found answers, and the file written back reads as the same lines (in
// the reverse order, as each reading turns them round).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "library/config/preferences.h"

namespace {

std::vector<std::pair<std::string, std::string>> lines() {
  std::vector<std::pair<std::string, std::string>> all;
  for (const vrel::PreferenceLine* line = vrel::first_preferences_line; line; line = line->next)
    all.emplace_back(line->key, line->value);
  return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  // The run's own directory (scripts/fuzz starts each target in one).
  std::FILE* file = std::fopen("prefs.cfg", "wb");
  if (!file) std::abort();
  if (size) std::fwrite(data, 1, size, file);
  std::fclose(file);
  vrel::set_preferences_filename("prefs.cfg");
  const auto first = lines();
  for (const auto& [key, value] : first) {
    // A key holding a NUL cannot be asked for by name.
    if (key.find('\0') != std::string::npos) continue;
    char buffer[16];
    int32_t number = 0;
    if (!vrel::get_preferences_string(key.c_str(), buffer, sizeof buffer)) std::abort();
    (void)vrel::get_preferences_int(key.c_str(), &number);
  }
  vrel::save_preferences_file();
  vrel::set_preferences_filename("prefs.cfg");
  auto again = lines();
  if (std::vector(again.rbegin(), again.rend()) != first) std::abort();
  return 0;
}
