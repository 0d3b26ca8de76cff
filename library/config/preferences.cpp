#include "library/config/preferences.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>
#include <vector>

#include "library/system/exit_list.h"
#include "library/system/files.h"

namespace vrel {

PreferenceLine* first_preferences_line = nullptr;
std::string preferences_filename;

namespace {

// Preferences are a few hundred bytes; a file beyond this is not one.
constexpr int64_t PREFERENCES_READ_LIMIT = 1 << 20;


std::string fold_case(const std::string& text) {
  std::string folded = text;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

bool same_key(const std::string& line_key, const char* key) {
  std::size_t length = std::strlen(key);
  if (line_key.size() != length) return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (std::tolower(static_cast<unsigned char>(line_key[i])) !=
        std::tolower(static_cast<unsigned char>(key[i]))) {
      return false;
    }
  }
  return true;
}

PreferenceLine* find_line(const char* key) {
  if (!key) return nullptr;
  for (PreferenceLine* line = first_preferences_line; line; line = line->next) {
    if (same_key(line->key, key)) return line;
  }
  return nullptr;
}

void free_preferences_list() {
  while (PreferenceLine* line = first_preferences_line) {
    first_preferences_line = line->next;
    delete line;
  }
}

void add_line_in_front(std::string key, std::string value) {
  first_preferences_line = new PreferenceLine{first_preferences_line, std::move(key),
                                              std::move(value)};
}

std::string read_preferences_text(const char* name) {
  std::string text;
  if (!file_exists(name)) return text;
  FileHandle* handle = VREL_OPEN_FILE(name, FILE_ACCESS_READ, FILE_MODE_EXISTING);
  if (!handle) return text;
  int64_t size = std::min(get_file_size(handle), PREFERENCES_READ_LIMIT);
  if (size > 0) {
    text.resize(static_cast<std::size_t>(size));
    text.resize(VREL_READ_FILE(handle, text.data(), text.size()));
  }
  close_file(handle);
  return text;
}

// Lines of key '=' value. A line without '=' is skipped (it used to swallow
// the key of the line after it), as is a '=' that ends the text.
std::vector<std::pair<std::string, std::string>> cut_into_lines(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> lines;
  std::size_t n = text.size();
  std::size_t pos = 0;
  auto skip_line_ends = [&] {
    while (pos < n && (text[pos] == '\r' || text[pos] == '\n')) ++pos;
  };
  skip_line_ends();
  while (pos < n) {
    std::size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = n;
    auto equals = std::find(text.begin() + static_cast<std::ptrdiff_t>(pos),
                            text.begin() + static_cast<std::ptrdiff_t>(end), '=');
    std::size_t eq = static_cast<std::size_t>(equals - text.begin());
    if (eq < end && eq + 1 < n) {
      lines.emplace_back(text.substr(pos, eq - pos), text.substr(eq + 1, end - eq - 1));
    }
    pos = end;
    skip_line_ends();
  }
  return lines;
}

}  // namespace

void set_preferences_filename(const char* name) {
  free_preferences_list();
  preferences_filename = name ? name : "";

  std::vector<std::pair<std::string, std::string>> lines =
      cut_into_lines(read_preferences_text(preferences_filename.c_str()));
  // Each line goes in front, so the list runs opposite to the file. A key
  // given twice keeps only its later line: with both kept, a changed value
  // would land in one and the next start would read the other.
  std::unordered_map<std::string, std::size_t> last_line;
  for (std::size_t i = 0; i < lines.size(); ++i) last_line[fold_case(lines[i].first)] = i;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (last_line[fold_case(lines[i].first)] != i) continue;
    add_line_in_front(std::move(lines[i].first), std::move(lines[i].second));
  }

  register_exit_once(do_save_preferences_file);
}

int get_preferences_int(const char* key, int* value) {
  PreferenceLine* line = find_line(key);
  if (!line) return 0;
  long long number = std::strtoll(line->value.c_str(), nullptr, 10);
  if (value) *value = static_cast<int>(std::clamp<long long>(number, INT_MIN, INT_MAX));
  return 1;
}

int get_preferences_string(const char* key, char* buffer, int size) {
  PreferenceLine* line = find_line(key);
  if (!line) return 0;
  if (buffer && size > 0) {
    std::size_t length = std::min(line->value.size(), static_cast<std::size_t>(size - 1));
    std::memcpy(buffer, line->value.data(), length);
    buffer[length] = '\0';
  }
  return 1;
}

void set_preferences_int(const char* key, int value) {
  set_preferences_string(key, std::to_string(value).c_str());
}

void set_preferences_string(const char* key, const char* text) {
  if (!key) return;
  const char* value = text ? text : "";
  if (PreferenceLine* line = find_line(key)) {
    if (line->value != value) line->value = value;
    return;
  }
  add_line_in_front(key, value);
}

int save_preferences_file() {
  if (preferences_filename.empty()) return 0;
  const char* name = preferences_filename.c_str();
  if (!first_preferences_line) return delete_file(name);
  std::string text;
  for (PreferenceLine* line = first_preferences_line; line; line = line->next) {
    text += line->key;
    text += '=';
    text += line->value;
    text += "\r\n";
  }
  // Outside the exit list an unwritable file is fatal; inside it the report
  // returns and nothing may be written through the handle that did not open.
  FileHandle* handle = VREL_OPEN_FILE(name, FILE_ACCESS_WRITE, FILE_MODE_CREATE);
  int saved = 0;
  if (handle) {
    VREL_WRITE_FILE(handle, text.data(), text.size());
    saved = close_file(handle);
  }
  if (!saved) std::fprintf(stderr, "Preferences not saved: %s\n", name);
  return saved;
}

void do_save_preferences_file() {
  save_preferences_file();
  free_preferences_list();
  preferences_filename.clear();
}

}  // namespace vrel
