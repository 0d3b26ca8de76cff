// File handles, whole-file loads and saves, the 8 KB read pieces, the fatal
// reports, and writes that replace a file only once all of it is on disk.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "library/debug/debug_log.h"
#include "library/system/exit_list.h"
#include "library/system/files.h"
#include "library/system/memory.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

using test_support::list_directory;
using test_support::read_text_file;
using test_support::TemporaryTree;
using test_support::write_text_file;

// Writes past `bytes` fail as on a full disk (the hard limit stays, so the
// fixture can lift the limit again).
void limit_file_size(rlim_t bytes) {
  // By default this signal kills a process that writes past its limit; ignored, it lets the write
  // fail with an error the library can report.
  signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

// The file size limit and the signal's handling belong to the whole process, so both are put back
// after each test; otherwise a lowered limit would make later tests fail to write.
class FileHandles : public ::testing::Test {
 protected:
  void SetUp() override {
    install_debug_log();
    getrlimit(RLIMIT_FSIZE, &file_size_limit_);
  }
  void TearDown() override {
    setrlimit(RLIMIT_FSIZE, &file_size_limit_);
    signal(SIGXFSZ, SIG_DFL);
  }
  TemporaryTree tree;

 private:
  rlimit file_size_limit_{};
};

// Follows one file: "abcdef" is written, "XY" goes over the bytes at 2 and 3 to make "abXYef", and
// the reads that follow check the position after each step.
TEST_F(FileHandles, PositionIsKeptAcrossReadsWritesAndSeeks) {
  FileHandle* out = VREL_OPEN_FILE("data.bin", FILE_ACCESS_WRITE, FILE_MODE_CREATE);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(VREL_WRITE_STRING_FILE(out, "abcdef"), 6u);
  EXPECT_EQ(get_file_position(out), 6);
  seek_file(out, 2);
  EXPECT_EQ(VREL_WRITE_FILE(out, "XY", 2), 2u);
  // Writing inside the file does not lengthen it: the position is now 4, the size still 6.
  EXPECT_EQ(get_file_size(out), 6);
  EXPECT_EQ(close_file(out), 1);
  EXPECT_EQ(read_text_file(tree.in_cwd("data.bin")), "abXYef");

  FileHandle* in = VREL_OPEN_FILE("data.bin", FILE_ACCESS_READ, FILE_MODE_EXISTING);
  ASSERT_NE(in, nullptr);
  char buffer[8] = {};
  EXPECT_EQ(VREL_READ_FILE(in, buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "abX");
  // From 3 back to 1, so the next two bytes are "bX" and the position is 3 again.
  seek_file_relative(in, -2);
  EXPECT_EQ(VREL_READ_FILE(in, buffer, 2), 2u);
  EXPECT_EQ(std::string(buffer, 2), "bX");
  EXPECT_EQ(get_file_size(in), 6);
  EXPECT_EQ(get_file_position(in), 3);
  // A short read leaves the position where it was.
  EXPECT_EQ(VREL_READ_FILE(in, buffer, 8), 3u);
  EXPECT_EQ(get_file_position(in), 3);
  // Since the short read did not move the position, asking for exactly what is left gives the same
  // three bytes.
  EXPECT_EQ(VREL_READ_FILE(in, buffer, 3), 3u);
  EXPECT_EQ(std::string(buffer, 3), "Yef");
  close_file(in);

  // Mode 1 starts at the end: a read straight after opening gets nothing.
  in = VREL_OPEN_FILE("data.bin", FILE_ACCESS_READ, FILE_MODE_EXISTING_END);
  EXPECT_EQ(get_file_position(in), 6);
  EXPECT_EQ(VREL_READ_FILE(in, buffer, 1), 0u);
  close_file(in);

  // Existing files open for writing in place.
  FileHandle* edit = VREL_OPEN_FILE("data.bin", FILE_ACCESS_WRITE, FILE_MODE_EXISTING_END);
  // Opened at its end, the file grows from six bytes to seven instead of losing its first byte.
  VREL_WRITE_STRING_FILE(edit, "!");
  EXPECT_EQ(close_file(edit), 1);
  EXPECT_EQ(read_text_file(tree.in_cwd("data.bin")), "abXYef!");
}

TEST_F(FileHandles, WholeFileLoadsReportShortFilesWithoutStopping) {
  write_text_file(tree.in_cwd("five.bin"), "12345");
  char buffer[8] = {};
  EXPECT_EQ(VREL_LOAD_FILE("five.bin", buffer, 5), 1);
  EXPECT_EQ(std::string(buffer, 5), "12345");
  // One byte more than the file holds gives 0, not a fatal report; a missing file, tested further
  // down, is fatal.
  EXPECT_EQ(VREL_LOAD_FILE("five.bin", buffer, 6), 0);

  write_text_file(tree.in_cwd("empty.bin"), "");
  // Starts at a wrong value so that the 0 expected below must have been written by the load.
  std::size_t size = 99;
  void* block = VREL_LOAD_VARIABLE_LENGTH_FILE("empty.bin", &size);
  EXPECT_EQ(size, 0u);
  // Even an empty file gives a block, holding just the closing zero, and the caller has to free
  // it.
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(*static_cast<char*>(block), '\0');
  VREL_FREE(block);
  // A text reads as a string: the block ends in a zero past the file's bytes.
  block = VREL_LOAD_VARIABLE_LENGTH_FILE("FIVE.BIN", &size);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(size, 5u);
  EXPECT_STREQ(static_cast<char*>(block), "12345");
  VREL_FREE(block);
}

// Outside the test because the hook is a lambda without captures, which can still reach a variable
// of static lifetime.
int progress_calls = 0;

// 20000 bytes are read as 8192 + 8192 + 3616, so the hook runs three times. A read of exactly 8192
// runs it once, with no empty piece after it.
TEST_F(FileHandles, ReadsComeInPiecesOf8KWithTheProgressHookAfterEach) {
  write_text_file(tree.in_cwd("big.bin"), std::string(20000, 'x'));
  set_file_progress_hook([] { ++progress_calls; });
  std::vector<char> buffer(20000);
  EXPECT_EQ(VREL_LOAD_FILE("big.bin", buffer.data(), 20000), 1);
  EXPECT_EQ(progress_calls, 3);
  progress_calls = 0;
  FileHandle* in = VREL_OPEN_FILE("big.bin", FILE_ACCESS_READ, FILE_MODE_EXISTING);
  EXPECT_EQ(VREL_READ_FILE(in, buffer.data(), 8192), 8192u);
  EXPECT_EQ(progress_calls, 1);
  close_file(in);
  // The hook is shared by all file reads, so it is taken out before other tests load files.
  set_file_progress_hook(nullptr);
}

// Each case ends its process with code 10 and so runs in a child. The first pattern also checks
// that the report names the calling source file; its line number is matched loosely so that this
// test can be edited.
TEST_F(FileHandles, MisuseAndMissingFilesAreFatalWithTheCallersPlace) {
  write_text_file(tree.in_cwd("five.bin"), "12345");
  // Made beforehand because the last case opens it as an existing file.
  write_text_file(tree.in_cwd("out.bin"), "");
  char buffer[8];
  EXPECT_EXIT(VREL_OPEN_FILE("absent.bin", FILE_ACCESS_READ, FILE_MODE_EXISTING),
              ::testing::ExitedWithCode(10),
              "FATAL \\*\\*\\* Cannot Open file absent.bin \\(library/system/tests/"
              "files_handles_test.cpp:[0-9]+\\) \\(");
  EXPECT_EXIT(VREL_LOAD_FILE("absent.bin", buffer, 1), ::testing::ExitedWithCode(10),
              "Cannot open : Load File absent.bin");
  EXPECT_EXIT(VREL_LOAD_VARIABLE_LENGTH_FILE("absent.bin", nullptr),
              ::testing::ExitedWithCode(10), "Cannot open : Load Variable Length File absent.bin");
  EXPECT_EXIT(
      {
        FileHandle* out = VREL_OPEN_FILE("out.bin", FILE_ACCESS_WRITE, FILE_MODE_CREATE);
        VREL_READ_FILE(out, buffer, 1);
      },
      ::testing::ExitedWithCode(10), "Read file on Write Only file out.bin");
  EXPECT_EXIT(
      {
        FileHandle* in = VREL_OPEN_FILE("five.bin", FILE_ACCESS_READ, FILE_MODE_EXISTING);
        VREL_WRITE_FILE(in, "x", 1);
      },
      ::testing::ExitedWithCode(10), "Write file on Read Only File five.bin");
  // set_file_complete turns a short read into a fatal one: six bytes are asked of a file of five,
  // which would otherwise just return a lower count.
  EXPECT_EXIT(
      {
        FileHandle* in = VREL_OPEN_FILE("five.bin", FILE_ACCESS_READ, FILE_MODE_EXISTING);
        set_file_complete(in);
        VREL_READ_FILE(in, buffer, 6);
      },
      ::testing::ExitedWithCode(10), "Read failed on file five.bin");
  // The 10000 bytes pass the limit of 4096, and set_file_complete makes the failed write fatal.
  // The limit is lowered in the child alone.
  EXPECT_EXIT(
      {
        // Above the size of the captured report, below the write.
        limit_file_size(4096);
        FileHandle* out = VREL_OPEN_FILE("out.bin", FILE_ACCESS_WRITE, FILE_MODE_EXISTING);
        set_file_complete(out);
        std::string big(10000, 'w');
        VREL_WRITE_FILE(out, big.data(), big.size());
      },
      ::testing::ExitedWithCode(10), "Write failed on file out.bin");
}

// With already_exiting set by hand, the fatal report returns and the open gives null. Writing to
// and closing that null handle must then do nothing but return 0, so that exit callbacks can save
// without checking each step.
TEST_F(FileHandles, WhileTheExitListRunsAFailedOpenReturnsNull) {
  already_exiting = 1;
  FileHandle* out = VREL_OPEN_FILE("no\\such\\dir.bin", FILE_ACCESS_WRITE, FILE_MODE_CREATE);
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(VREL_WRITE_STRING_FILE(out, "lost"), 0u);
  EXPECT_EQ(close_file(out), 0);
  // Put back, or fatal reports in later tests would return instead of ending the process.
  already_exiting = 0;
}

TEST_F(FileHandles, AFailedSaveKeepsTheOldFile) {
  write_text_file(tree.in_cwd("pilot.log"), "old contents");
  // Room for the 12 bytes already there but not for the 100 to be written, so both ways of
  // replacing the file run out of space.
  limit_file_size(16);
  std::string big(100, 'n');
  EXPECT_EQ(VREL_SAVE_FILE("pilot.log", big.data(), big.size()), 0);
  EXPECT_EQ(read_text_file(tree.in_cwd("pilot.log")), "old contents");

  FileHandle* out = VREL_OPEN_FILE("pilot.log", FILE_ACCESS_WRITE, FILE_MODE_CREATE);
  ASSERT_NE(out, nullptr);
  // Without set_file_complete the failed write is not fatal; the failure shows in the result of
  // close_file, which then leaves the old file in place.
  VREL_WRITE_FILE(out, big.data(), big.size());
  EXPECT_EQ(close_file(out), 0);
  EXPECT_EQ(read_text_file(tree.in_cwd("pilot.log")), "old contents");
  // Neither failed attempt may leave its temporary behind.
  EXPECT_EQ(list_directory(tree.cwd()), std::vector<std::string>{"pilot.log"});
}

TEST_F(FileHandles, ANewFileReplacesTheOldOneOnlyWhenClosed) {
  write_text_file(tree.in_cwd("mission.dta"), "old");
  FileHandle* out = VREL_OPEN_FILE("MISSION.DTA", FILE_ACCESS_WRITE, FILE_MODE_CREATE);
  ASSERT_NE(out, nullptr);
  VREL_WRITE_STRING_FILE(out, "new mission");
  // Until the close, the new bytes are kept apart from the file, so a reader still sees the old
  // contents whole.
  EXPECT_EQ(read_text_file(tree.in_cwd("mission.dta")), "old");
  EXPECT_EQ(close_file(out), 1);
  EXPECT_EQ(read_text_file(tree.in_cwd("mission.dta")), "new mission");
  EXPECT_EQ(VREL_SAVE_FILE("mission.dta", "saved", 5), 1);
  EXPECT_EQ(read_text_file(tree.in_cwd("mission.dta")), "saved");
  EXPECT_EQ(list_directory(tree.cwd()), std::vector<std::string>{"mission.dta"});
  // This one is given the full path, and the file need not exist beforehand.
  EXPECT_EQ(write_file_atomically(tree.in_cwd("built.bin").c_str(), "b", 1), 1);
  EXPECT_EQ(read_text_file(tree.in_cwd("built.bin")), "b");
}

TEST_F(FileHandles, AReplacedFileKeepsItsModeAndAReadOnlyOneIsLeftAlone) {
  const std::string name = tree.in_cwd("prefs.cfg");
  write_text_file(name, "old");
  // A mode that a newly created file would not normally get, so finding it after the save shows it
  // was carried over.
  chmod(name.c_str(), 0600);
  EXPECT_EQ(VREL_SAVE_FILE("prefs.cfg", "new", 3), 1);
  struct stat after;
  ASSERT_EQ(stat(name.c_str(), &after), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  EXPECT_EQ(read_text_file(name), "new");

  // Replacing a file by renaming needs write permission on its directory, not on the file, so the
  // mode alone would not stop it: the library has to look at the mode itself.
  chmod(name.c_str(), 0444);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(VREL_SAVE_FILE("prefs.cfg", "newer", 5), 0);
  // Opening still succeeds; the refusal comes at close_file, which returns 0.
  FileHandle* out = VREL_OPEN_FILE("prefs.cfg", FILE_ACCESS_WRITE, FILE_MODE_CREATE);
  ASSERT_NE(out, nullptr);
  VREL_WRITE_STRING_FILE(out, "newest");
  EXPECT_EQ(close_file(out), 0);
  const std::string said = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("prefs.cfg is read-only; left as it is"), std::string::npos) << said;
  EXPECT_EQ(read_text_file(name), "new");
  ASSERT_EQ(stat(name.c_str(), &after), 0);
  EXPECT_EQ(after.st_mode & 07777, 0444u);
  EXPECT_EQ(list_directory(tree.cwd()), std::vector<std::string>{"prefs.cfg"});
}

}  // namespace
}  // namespace vrel
