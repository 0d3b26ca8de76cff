// Shared by every test program: a scratch directory tree per test, plain file
// helpers that do not go through the file layer under test, and pictures a
// person can look at.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vrel::test_support {

void make_directories(const std::string& path);
void write_text_file(const std::string& path, const std::string& text);
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
// "<missing>" when the file cannot be read.
std::string read_text_file(const std::string& path);
std::vector<uint8_t> read_bytes(const std::string& path);
bool path_exists(const std::string& path);
// Names in the directory, sorted, without "." and "..".
std::vector<std::string> list_directory(const std::string& path);

// A file of `size` bytes that takes no room on disc (a hole reads as zeros):
// for loaders that must refuse a file larger than its format holds.
void make_sparse_file(const std::string& path, uint64_t size);

// Makes `path` unreadable to the test while the object lives: mode 000, and
// when the test runs as root (who reads anything) the effective user becomes
// nobody, with the directories above `path` up to `tree_root` opened to it.
class UnreadableFile {
 public:
  UnreadableFile(const std::string& path, const std::string& tree_root);
  ~UnreadableFile();
  UnreadableFile(const UnreadableFile&) = delete;
  UnreadableFile& operator=(const UnreadableFile&) = delete;

 private:
  std::string path_;
  bool was_root_;
};

// A fresh directory under the system's temporary directory, made the current
// directory while the tree lives and removed with everything in it after:
// tests run side by side and must never meet each other's files.
// "<root>/cwd" is the current directory; "<root>/rop" stands ready as a
// read-only data path.
class TemporaryTree {
 public:
  TemporaryTree();
  ~TemporaryTree();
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

// Writes "<root>/fonts/11x15.lbm", a glyph sheet without a body: every
// glyph empty. Enough for a start-up that builds the menu fonts.
void write_empty_glyph_sheet(const std::string& root);

// Writes "<root>/3DDATA/<name>.ROT" for each name: a still two-frame
// movement file. Enough for a start-up that loads the soldiers' animations.
void write_still_movement_files(const std::string& root, const char* const* names, int count);

// When VREL_TEST_PICTURES names a directory, writes an 8-bit picture there as
// a binary PPM "<name>.ppm" (`palette_rgb`: 256 entries of 8-bit r, g, b; a
// null palette shows the bytes as greys). Off by default and never part of a
// test's verdict: returns whether a file was written.
bool write_test_picture(const std::string& name, const uint8_t* pixels, int32_t width,
                        int32_t height, int32_t pitch, const uint8_t* palette_rgb);

// FNV-1a of an 8-bit picture's pixels, row after row: what golden picture
// cases compare.
uint32_t picture_checksum(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch);

// "<Suite>.<Test>" of the running GoogleTest case plus "-<suffix>" when one
// is given, with characters unsafe in file names replaced: one file per
// golden case, named by its test.
std::string test_picture_name(const std::string& suffix = "");

// A program running many cases in one process (a test program alone, not
// one case a process as CTest runs them) must begin each case as a fresh
// program would: `restore` runs after every case of the program, in the
// order registered, once its fixture is gone. Registering the same routine
// again does nothing; returns true, for a registration at start-up.
bool restore_after_each_case(void (*restore)());

}  // namespace vrel::test_support
