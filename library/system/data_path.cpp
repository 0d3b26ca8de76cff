/*
 * Turns data names, written with either separator and in any letter case, into paths that exist on
 * a case-sensitive file system. resolve_existing_path does the matching under a base directory;
 * find_file_path applies it to the current directory and then to read_only_path, while
 * resolve_path_for_writing builds a path below the current directory only. read_only_path is the
 * shared state, set from a directory or drive-style name by register_read_only_path, or by
 * find_read_only_path, which searches the data roots for a marker file. Drive letters are
 * positions in the list from get_data_roots, so the order of that list matters.
 */
#include "library/system/data_path.h"

#include <dirent.h>
#include <glob.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "library/debug/debug_log.h"
#include "library/system/files.h"
#include "library/system/memory.h"

namespace vrel {

// Null while no path is registered. Otherwise an owned heap string that ends in '/', so a name can
// be appended to it directly.
char* read_only_path = nullptr;

namespace {

// stat follows symbolic links, so a link counts as what it points to. Devices, pipes and sockets
// are neither kind and give false.
bool is_kind(const std::string& path, bool want_directory) {
  struct stat st;
  if (stat(path.empty() ? "." : path.c_str(), &st) != 0) return false;
  return want_directory ? S_ISDIR(st.st_mode) : S_ISREG(st.st_mode);
}

// The entry of `directory` spelled like `component` in another case; of
// several, the first in byte order, so the choice never depends on the order
// the directory happens to return.
bool find_entry_ignoring_case(const std::string& directory, const std::string& component,
                              bool want_directory, std::string* found) {
  DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return false;
  bool any = false;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, component.c_str()) != 0) continue;
    if (any && std::strcmp(entry->d_name, found->c_str()) >= 0) continue;
    // The entry name is appended directly, so `directory` must be empty or end in '/'. Checking
    // the kind here keeps a plain file "Data" from hiding a directory "DATA" when a directory is
    // wanted.
    if (!is_kind(directory + entry->d_name, want_directory)) continue;
    *found = entry->d_name;
    any = true;
  }
  closedir(dir);
  return any;
}

// Empty parts and "." are dropped, so "a//./b/" gives "a" and "b". A ".." is kept, because
// is_contained_file_name looks for it in this result.
std::vector<std::string> split_components(const std::string& native) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= native.size()) {
    std::size_t end = native.find('/', start);
    if (end == std::string::npos) end = native.size();
    std::string part = native.substr(start, end - start);
    if (!part.empty() && part != ".") components.push_back(part);
    start = end + 1;
  }
  return components;
}

std::string current_directory() {
  char buffer[PATH_MAX];
  if (!getcwd(buffer, sizeof buffer)) return ".";
  return buffer;
}

// An absolute form that later changes of the current directory leave alone.
std::string make_absolute(const std::string& path) {
  char buffer[PATH_MAX];
  // realpath succeeds only for a path that exists. A missing relative path is joined to the
  // current directory as written, with its "." and ".." parts left in.
  if (realpath(path.c_str(), buffer)) return buffer;
  if (!path.empty() && path[0] == '/') return path;
  return current_directory() + "/" + path;
}

// GLOB_ONLYDIR is only a hint to glob, so a match may be something else; get_data_roots checks the
// kind of each candidate again.
void add_existing_directories(const char* pattern, std::vector<std::string>* roots) {
  glob_t found;
  if (glob(pattern, GLOB_ONLYDIR, nullptr, &found) == 0) {
    for (std::size_t i = 0; i < found.gl_pathc; ++i) roots->push_back(found.gl_pathv[i]);
  }
  globfree(&found);
}

std::string with_separator(std::string directory) {
  if (directory.empty() || directory.back() != '/') directory += '/';
  return directory;
}

// Overwrites the pointer without releasing the old block, so the old path must be freed first, as
// register_read_only_path does on entry.
void store_read_only_path(const std::string& directory) {
  std::string stored = with_separator(make_absolute(directory));
  read_only_path = static_cast<char*>(VREL_QUICK_MALLOC(stored.size() + 1));
  std::memcpy(read_only_path, stored.c_str(), stored.size() + 1);
}

}  // namespace

std::string to_native_separators(const char* name) {
  std::string native = name ? name : "";
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

// Any ".." component is refused, even where the name would come back inside, as in "a/../b";
// "a..b" passes because the whole component is compared.
int is_contained_file_name(const char* name) {
  std::string native = to_native_separators(name);
  if (native.empty() || native[0] == '/') return 0;
  if (native.size() >= 2 && native[1] == ':') return 0;
  for (const std::string& component : split_components(native)) {
    if (component == "..") return 0;
  }
  return 1;
}

int resolve_existing_path(const std::string& base, const char* name, bool want_directory,
                          std::string* path) {
  std::string native = to_native_separators(name);
  const bool absolute = !native.empty() && native[0] == '/';
  std::string current = absolute ? std::string(1, '/') : base;
  std::vector<std::string> components = split_components(native);
  // A name made only of separators and dots, such as "/" or ".", has no components and is not
  // found, even when a directory is wanted. Callers that accept such names handle them themselves.
  if (components.empty()) return 0;

  // Names usually match as written; only a miss pays for directory scans.
  std::string joined = current;
  for (std::size_t i = 0; i < components.size(); ++i) {
    joined += components[i];
    if (i + 1 < components.size()) joined += '/';
  }
  if (is_kind(joined, want_directory)) {
    *path = joined;
    return 1;
  }

  for (std::size_t i = 0; i < components.size(); ++i) {
    bool last = i + 1 == components.size();
    bool want = last ? want_directory : true;
    std::string spelled = components[i];
    // With data/map.bin on disk, "DATA\Map.bin" misses as a whole; the scan then turns "DATA" into
    // "data", and "Map.bin" is looked up under "data/" and becomes "map.bin".
    if (!is_kind(current + spelled, want) &&
        !find_entry_ignoring_case(current, components[i], want, &spelled)) {
      return 0;
    }
    current += spelled;
    if (!last) current += '/';
  }
  *path = current;
  return 1;
}

int find_file_path(const char* name, std::string* path) {
  if (resolve_existing_path("", name, false, path)) return 1;
  std::string native = to_native_separators(name);
  if (read_only_path && !native.empty() && native[0] != '/') {
    return resolve_existing_path(read_only_path, name, false, path);
  }
  return 0;
}

int resolve_path_for_writing(const char* name, std::string* path) {
  if (!is_contained_file_name(name)) return 0;
  std::vector<std::string> components = split_components(to_native_separators(name));
  std::string current;
  for (std::size_t i = 0; i < components.size(); ++i) {
    bool last = i + 1 == components.size();
    std::string spelled = components[i];
    struct stat st;
    // lstat does not follow links, so a link whose target is missing still counts as existing and
    // keeps its spelling as written.
    bool exists = lstat((current + spelled).c_str(), &st) == 0;
    // A missing directory stays as written, so the open fails and says so.
    if (!exists) find_entry_ignoring_case(current, components[i], !last, &spelled);
    current += spelled;
    if (!last) current += '/';
  }
  *path = current;
  return 1;
}

std::vector<std::string> get_data_roots() {
  std::vector<std::string> roots;
  const char* setting = std::getenv("VREL_DATA_ROOTS");
  if (setting && *setting) {
    // Kept even when missing, so that each drive letter keeps its meaning.
    std::string list = setting;
    std::size_t start = 0;
    while (start <= list.size()) {
      std::size_t end = list.find(':', start);
      if (end == std::string::npos) end = list.size();
      // Empty parts are skipped and take no letter: "/a::/b" gives two roots, so /b is D:.
      if (end > start) roots.push_back(make_absolute(list.substr(start, end - start)));
      start = end + 1;
    }
    return roots;
  }

  std::vector<std::string> candidates;
  char program[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length. For
  // /opt/app/bin/prog the candidate is /opt/app/bin/../../data, which make_absolute reduces to
  // /opt/data if it exists.
  ssize_t length = readlink("/proc/self/exe", program, sizeof program - 1);
  if (length > 0) {
    std::string exe(program, static_cast<std::size_t>(length));
    candidates.push_back(exe.substr(0, exe.rfind('/') + 1) + "../../data");
  }
  candidates.push_back(current_directory());
  add_existing_directories("/media/*", &candidates);
  add_existing_directories("/media/*/*", &candidates);
  add_existing_directories("/mnt/*", &candidates);
  for (const std::string& candidate : candidates) {
    if (!is_kind(candidate, true)) continue;
    std::string root = make_absolute(candidate);
    // Comparing the absolute forms gives a directory reached by two routes a single letter, at its
    // first place in the order.
    if (std::find(roots.begin(), roots.end(), root) == roots.end()) roots.push_back(root);
  }
  return roots;
}

// The old path is released before the new one is looked at, so null just clears it and a rejected
// path leaves none registered. `path` must therefore not point into read_only_path.
void register_read_only_path(const char* path) {
  if (read_only_path) {
    VREL_FREE(read_only_path);
    read_only_path = nullptr;
  }
  if (!path) return;
  std::size_t length = std::strlen(path);
  if (length == 0) {
    VREL_FATAL("CD Rom Path Too Short");
    return;
  }
  if (length < 2 || path[1] != ':') {
    // Any directory of this system.
    std::string native = to_native_separators(path);
    std::string found;
    // A missing directory, or a name without components such as "/", is not resolved and is stored
    // as written.
    store_read_only_path(resolve_existing_path("", path, true, &found) ? found : native);
    return;
  }
  if (length < 3 || (path[2] != '\\' && path[2] != '/')) {
    VREL_FATAL("CD Rom Path has no directory separator after drive component");
    return;
  }
  // A drive letter names one of the data roots: C: the first.
  std::vector<std::string> roots = get_data_roots();
  // 'C' or 'c' gives 0 and 'D' gives 1, while 'A' and 'B' give -2 and -1 and are refused. The
  // isalpha test stops characters beyond 'Z', such as '[', from counting as a drive.
  int drive = std::toupper(static_cast<unsigned char>(path[0])) - 'C';
  if (!std::isalpha(static_cast<unsigned char>(path[0])) || drive < 0 ||
      drive >= static_cast<int>(roots.size())) {
    VREL_FATAL("CD Rom Path has no drive specified");
    return;
  }
  std::string root = with_separator(roots[static_cast<std::size_t>(drive)]);
  std::string found;
  if (path[3] == '\0') {
    store_read_only_path(root);
  } else if (resolve_existing_path(root, path + 3, true, &found)) {
    store_read_only_path(found);
  } else {
    store_read_only_path(root + to_native_separators(path + 3));
  }
}

// A registered path that already holds the marker is kept. Otherwise the first data root holding
// it wins, and when none does the registered path stays as it was.
void find_read_only_path(const char* marker) {
  std::string found;
  if (read_only_path && resolve_existing_path(read_only_path, marker, false, &found)) return;
  for (const std::string& root : get_data_roots()) {
    if (resolve_existing_path(with_separator(root), marker, false, &found)) {
      register_read_only_path(nullptr);
      store_read_only_path(root);
      return;
    }
  }
}

}  // namespace vrel
