/*
 * Gives tests scratch files, a temporary working directory, pictures to look at, checksums and
 * clean-up between cases. The file helpers build on write_bytes, which makes the parent
 * directories and gives up silently when the file cannot be opened. Setup that a test cannot go on
 * without throws std::runtime_error instead. TemporaryTree and UnreadableFile change state of the
 * whole process, the working directory and the effective user, and their destructors put it back.
 */
#include "library/testkit/test_support.h"

#include <dirent.h>
#include <ftw.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstddef>
#include <cstdlib>
#include <stdexcept>

namespace vrel::test_support {

// Makes each prefix in turn: "/a/b/c" gives "/a", "/a/b", then the whole path. The search starts
// at 1 so that a leading slash yields no empty prefix. mkdir results are ignored, since a
// directory that already exists is no error here.
void make_directories(const std::string& path) {
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    mkdir(path.substr(0, slash).c_str(), 0755);
  }
  mkdir(path.c_str(), 0755);
}

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) make_directories(path.substr(0, slash));
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

void write_text_file(const std::string& path, const std::string& text) {
  write_bytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

// A file that cannot be opened gives the same empty result as an empty one; read_text_file tests
// path_exists first to tell a missing file apart.
std::vector<uint8_t> read_bytes(const std::string& path) {
  std::vector<uint8_t> bytes;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return bytes;
  uint8_t buffer[8192];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  std::fclose(file);
  return bytes;
}

std::string read_text_file(const std::string& path) {
  if (!path_exists(path)) return "<missing>";
  const std::vector<uint8_t> bytes = read_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

bool path_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

std::vector<std::string> list_directory(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(path.c_str())) {
    while (dirent* entry = readdir(dir)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(dir);
  }
  // readdir promises no order, so sorting keeps comparisons repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

void make_sparse_file(const std::string& path, uint64_t size) {
  // truncate needs an existing file; emptying it first makes the whole length read as zeros.
  write_bytes(path, {});
  if (truncate(path.c_str(), static_cast<off_t>(size)) != 0)
    throw std::runtime_error("cannot size " + path);
}

// Mode 0 does not stop root from reading, so a test run as root also gives up its effective user
// until the destructor.
UnreadableFile::UnreadableFile(const std::string& path, const std::string& tree_root)
    : path_(path), was_root_(geteuid() == 0) {
  chmod(path.c_str(), 0);
  if (!was_root_) return;
  // The other user must be able to search every directory down to the file, and mkdtemp makes its
  // directory private. With root "/t/r" and file "/t/r/a/f" this opens "/t/r/a", then "/t/r", and
  // stops at the slash before "r". It has to happen while still root.
  for (std::size_t slash = path.rfind('/'); slash != std::string::npos && slash >= tree_root.size();
       slash = slash ? path.rfind('/', slash - 1) : std::string::npos) {
    chmod(path.substr(0, slash).c_str(), 0755);
  }
  constexpr uid_t NOBODY = 65534;
  if (seteuid(NOBODY) != 0) throw std::runtime_error("cannot become another user");
}

UnreadableFile::~UnreadableFile() {
  // Root comes back before the chmod, which the other user may not do; going on as the wrong user
  // would spoil later tests.
  if (was_root_ && seteuid(0) != 0) std::abort();
  chmod(path_.c_str(), 0644);
}

TemporaryTree::TemporaryTree() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/vrel_test_XXXXXX";
  if (!mkdtemp(pattern.data())) throw std::runtime_error("no scratch directory");
  root_ = pattern;
  char here[PATH_MAX];
  previous_ = getcwd(here, sizeof here) ? here : "/";
  make_directories(cwd());
  make_directories(rop());
  // The destructor does not run when a constructor throws, so the directories are removed here,
  // the root last because rmdir takes only empty ones.
  if (chdir(cwd().c_str()) != 0) {
    rmdir(rop().c_str());
    rmdir(cwd().c_str());
    rmdir(root_.c_str());
    throw std::runtime_error("cannot enter the scratch directory");
  }
}

TemporaryTree::~TemporaryTree() {
  // Only a tree we made and could leave is removed; nothing outside it.
  if (chdir(previous_.c_str()) != 0) return;
  // FTW_DEPTH visits contents before their directory, so remove finds it empty; FTW_PHYS keeps the
  // walk from following links out of the tree.
  nftw(
      root_.c_str(),
      [](const char* path, const struct stat*, int, struct FTW*) { return remove(path); }, 16,
      FTW_DEPTH | FTW_PHYS);
}

bool write_test_picture(const std::string& name, const uint8_t* pixels, int32_t width,
                        int32_t height, int32_t pitch, const uint8_t* palette_rgb) {
  const char* directory = std::getenv("VREL_TEST_PICTURES");
  if (!directory || !*directory || !pixels || width <= 0 || height <= 0 || pitch < width)
    return false;
  make_directories(directory);
  std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  std::vector<uint8_t> bytes(header.begin(), header.end());
  bytes.reserve(bytes.size() + std::size_t(width) * height * 3);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = pixels + std::size_t(y) * pitch;
    for (int32_t x = 0; x < width; ++x) {
      const uint8_t c = row[x];
      // Colour 2 takes palette bytes 6 to 8; without a palette the index itself becomes a grey
      // level.
      for (int k = 0; k < 3; ++k) bytes.push_back(palette_rgb ? palette_rgb[c * 3 + k] : c);
    }
  }
  const std::string path = std::string(directory) + "/" + name + ".ppm";
  write_bytes(path, bytes);
  return path_exists(path);
}

// 32-bit FNV-1a over the visible pixels: bytes between width and pitch do not count, and neither
// do the dimensions themselves.
uint32_t picture_checksum(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch) {
  uint32_t h = 2166136261u;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
    for (int32_t x = 0; x < width; ++x) h = (h ^ row[x]) * 16777619u;
  }
  return h;
}

namespace {

class CaseRestorer : public ::testing::EmptyTestEventListener {
 public:
  std::vector<void (*)()> routines;
  void OnTestEnd(const ::testing::TestInfo&) override {
    for (void (*restore)() : routines) restore();
  }
};

}  // namespace

bool restore_after_each_case(void (*restore)()) {
  // Owned by GoogleTest once appended.
  static CaseRestorer* const restorer = [] {
    auto* listener = new CaseRestorer;
    ::testing::UnitTest::GetInstance()->listeners().Append(listener);
    return listener;
  }();
  // Registering a routine twice still runs it once per case.
  for (void (*known)() : restorer->routines)
    if (known == restore) return true;
  restorer->routines.push_back(restore);
  return true;
}

std::string test_picture_name(const std::string& suffix) {
  std::string name = "picture";
  if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
    name = std::string(info->test_suite_name()) + "." + info->name();
  if (!suffix.empty()) name += "-" + suffix;
  // Parameterised tests have slashes in their names: "Sizes/Draw.Wide/0" becomes
  // "Sizes_Draw.Wide_0", a single file name.
  for (char& c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_')) c = '_';
  return name;
}

void write_empty_glyph_sheet(const std::string& root) {
  // FORM, PBM and a BMHD of 640 by 480, big-endian, no CMAP and no BODY.
  std::vector<uint8_t> file = {'F', 'O', 'R', 'M', 0, 0, 0, 32, 'P', 'B', 'M', ' ',
                               'B', 'M', 'H', 'D', 0, 0, 0, 20, 0x02, 0x80, 0x01, 0xE0};
  // The FORM length 32 is 4 for the type, 8 for the chunk header and 20 for BMHD; the 8 bytes
  // before it are not counted.
  file.resize(8 + 32, 0);
  file[24 + 4] = 8;  // planes
  make_directories(root + "/fonts");
  write_bytes(root + "/fonts/11x15.lbm", file);
}

// Both frames are the same line, "0 800" and eleven zeros, so nothing moves between them.
void write_still_movement_files(const std::string& root, const char* const* names, int count) {
  make_directories(root + "/3DDATA");
  std::string frame = "0 800";
  for (int joint = 0; joint < 11; ++joint) frame += " 0";
  const std::string text = "L\n2 1000 1000 1\n" + frame + "\n" + frame + "\n";
  for (int i = 0; i < count; ++i) write_text_file(root + "/3DDATA/" + names[i] + ".ROT", text);
}

}  // namespace vrel::test_support
