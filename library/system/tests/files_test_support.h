// A scratch directory tree per test, and plain file helpers that do not go
// through the file layer under test.
#pragma once
#include <dirent.h>
#include <ftw.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace vrel::testing {

inline void make_directories(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0755);
  }
  mkdir(path.c_str(), 0755);
}

inline void write_text_file(const std::string& path, const std::string& text) {
  std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) make_directories(path.substr(0, slash));
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

inline std::string read_text_file(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return "<missing>";
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

inline bool path_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

inline std::vector<std::string> list_directory(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// "<root>/cwd" is the current directory while the tree lives; "<root>/rop"
// stands ready as a read-only data path.
class TemporaryTree {
 public:
  // Without a tree of its own the test fails and nothing is removed: tests
  // run side by side in one directory, and must never meet each other's files.
  TemporaryTree() {
    char pattern[] = "/tmp/vrel_files_XXXXXX";
    char* made = mkdtemp(pattern);
    if (!made) throw std::runtime_error("no scratch directory");
    root_ = made;
    char here[PATH_MAX];
    previous_ = getcwd(here, sizeof here) ? here : "/";
    make_directories(cwd());
    make_directories(rop());
    if (chdir(cwd().c_str()) != 0) {
      rmdir(rop().c_str());
      rmdir(cwd().c_str());
      rmdir(root_.c_str());
      throw std::runtime_error("cannot enter the scratch directory");
    }
  }
  ~TemporaryTree() {
    if (chdir(previous_.c_str()) != 0) return;
    nftw(
        root_.c_str(),
        [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  TemporaryTree(const TemporaryTree&) = delete;
  TemporaryTree& operator=(const TemporaryTree&) = delete;

  const std::string& root() const { return root_; }
  std::string cwd() const { return root_ + "/cwd"; }
  std::string rop() const { return root_ + "/rop"; }
  std::string in_cwd(const std::string& relative) const { return cwd() + "/" + relative; }
  std::string in_rop(const std::string& relative) const { return rop() + "/" + relative; }

 private:
  std::string root_;
  std::string previous_;
};

}  // namespace vrel::testing
