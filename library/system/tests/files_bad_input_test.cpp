// Files that are not what a loader expects (too large for their format, a
// directory, unreadable), leftovers of saves that were killed, and caches
// that cannot be read or written.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "library/debug/debug_log.h"
#include "library/system/files.h"
#include "library/system/memory.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

using test_support::list_directory;
using test_support::make_directories;
using test_support::make_sparse_file;
using test_support::read_text_file;
using test_support::TemporaryTree;
using test_support::UnreadableFile;
using test_support::write_text_file;

// Each test has its own temporary tree: files are made through tree.in_cwd and then given to the
// library by their bare names.
class FilesBadInput : public ::testing::Test {
 protected:
  void SetUp() override { install_debug_log(); }
  TemporaryTree tree;
};

TEST_F(FilesBadInput, ABoundedLoadRefusesWhatItsFormatCannotHoldNamingTheFile) {
  // A sparse file has the size without filling the disc. 3 << 30 is 3221225472 bytes, beyond a
  // signed 32-bit integer, so the size check and its message have to work in 64 bits.
  make_sparse_file(tree.in_cwd("huge.bin"), uint64_t{3} << 30);
  write_text_file(tree.in_cwd("ten.bin"), "0123456789");
  make_directories(tree.in_cwd("folder.bin"));
  write_text_file(tree.in_cwd("locked.bin"), "secret");
  struct Case {
    const char* what;
    const char* name;
    uint64_t limit;
    const char* message;
  };
  // The messages are regular expressions, hence the escaped brackets in the first.
  const Case cases[] = {
      {"3 GiB", "huge.bin", uint64_t{1} << 31,
       "File huge.bin is larger than its format can hold \\(3221225472 bytes, at most 2147483648\\)"},
      {"one byte over", "ten.bin", 9, "File ten.bin is larger than its format can hold"},
      {"a directory", "folder.bin", 100, "Cannot open : Load Variable Length File folder.bin"},
      {"missing", "absent.bin", 100, "Cannot open : Load Variable Length File absent.bin"},
  };
  for (const Case& c : cases) {
    // A refused load ends the process with code 10, so each case runs in a child and the loop goes
    // on here.
    EXPECT_EXIT(VREL_LOAD_LIMITED_FILE(c.name, nullptr, c.limit), ::testing::ExitedWithCode(10),
                c.message)
        << c.what;
  }
  {
    UnreadableFile locked(tree.in_cwd("locked.bin"), tree.root());
    EXPECT_EXIT(VREL_LOAD_LIMITED_FILE("locked.bin", nullptr, 100),
                ::testing::ExitedWithCode(10), "Cannot open : Load Variable Length File locked.bin");
  }
  // At the limit the file loads, whole.
  std::size_t size = 0;
  // The limit itself is allowed: these ten bytes load with a limit of 10, while the case above
  // refuses them with 9.
  void* block = VREL_LOAD_LIMITED_FILE("ten.bin", &size, 10);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(std::string(static_cast<char*>(block), size), "0123456789");
  VREL_FREE(block);
}

// The pid of a process that has ended.
pid_t dead_pid() {
  const pid_t child = fork();
  if (child == 0) _exit(0);
  // Until it is waited for, an ended child remains as a zombie and its pid still counts as
  // existing; reaping it makes the pid a dead one.
  waitpid(child, nullptr, 0);
  return child;
}

// A temporary is named after its target, then ".tmp" and the pid of the process writing it. Only
// those of the same target whose process has ended may go, since another could still be in use.
TEST_F(FilesBadInput, ASaveRemovesTheTemporariesOfDeadProcessesOnly) {
  const std::string dead = "sound.blk.tmp" + std::to_string(dead_pid());
  // The parent process serves as a live writer that is not this process.
  const std::string live = "sound.blk.tmp" + std::to_string(getppid());
  // Three names that must survive: one with no number after "tmp", one with the dead pid but for
  // another file (substr(13) skips "sound.blk.tmp"), and one with 0, which is no process's own
  // pid.
  const std::vector<std::string> others = {"sound.blk.tmpx1", "other.blk.tmp" + dead.substr(13),
                                           "sound.blk.tmp0"};
  for (const std::string& name : others) write_text_file(tree.in_cwd(name), "keep");
  write_text_file(tree.in_cwd(dead), "left by a kill");
  write_text_file(tree.in_cwd(live), "being written");
  ASSERT_EQ(VREL_SAVE_FILE("sound.blk", "bank", 4), 1);
  EXPECT_FALSE(test_support::path_exists(tree.in_cwd(dead)));
  EXPECT_EQ(read_text_file(tree.in_cwd(live)), "being written");
  for (const std::string& name : others) EXPECT_EQ(read_text_file(tree.in_cwd(name)), "keep");
  EXPECT_EQ(read_text_file(tree.in_cwd("sound.blk")), "bank");

  // A handle writing a whole new file clears them too, in a subdirectory.
  make_directories(tree.in_cwd("sound"));
  const std::string deeper = "sound/maximal.blk.tmp" + std::to_string(dead_pid());
  write_text_file(tree.in_cwd(deeper), "left by a kill");
  // The name is given in capitals with a backslash, yet the leftover beside the lower-case file is
  // found. It is gone once the file is open, before anything is closed.
  FileHandle* out = VREL_OPEN_FILE("SOUND\\maximal.blk", FILE_ACCESS_WRITE, FILE_MODE_CREATE);
  ASSERT_NE(out, nullptr);
  EXPECT_FALSE(test_support::path_exists(tree.in_cwd(deeper)));
  close_file(out);
  // The handle's own temporary must be gone after the close too, leaving just the finished file.
  EXPECT_EQ(list_directory(tree.in_cwd("sound")), std::vector<std::string>{"maximal.blk"});
}

TEST_F(FilesBadInput, AnUnreadableCacheIsMissingAndAnUnwritableOneIsSaidOnce) {
  write_text_file(tree.in_cwd("tables.bin"), "cached");
  // The file on disk is in lower case: the lookup ignores the case of the name.
  EXPECT_EQ(cache_file_readable("TABLES.BIN"), 1);
  EXPECT_EQ(cache_file_readable("absent.bin"), 0);
  make_directories(tree.in_cwd("folder.bin"));
  EXPECT_EQ(cache_file_readable("folder.bin"), 0);
  {
    // The inner scope ends this object's life before tables.bin is written again below.
    UnreadableFile locked(tree.in_cwd("tables.bin"), tree.root());
    EXPECT_EQ(cache_file_readable("tables.bin"), 0);
  }

  // A directory in the way stands for a full disc: the save fails.
  make_directories(tree.in_cwd("cache.bin"));
  // With a file inside, the directory cannot be removed as if it were empty.
  write_text_file(tree.in_cwd("cache.bin/inside"), "");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(save_cache_file("cache.bin", "data", 4), 0);
  EXPECT_EQ(save_cache_file("cache.bin", "data", 4), 0);
  EXPECT_EQ(save_cache_file("tables.bin", "new", 3), 1);
  const std::string said = ::testing::internal::GetCapturedStderr();
  // Comparing the whole output shows that two failures gave one line and that the successful save
  // of tables.bin gave none.
  EXPECT_EQ(said, "vrel: cannot write the cache cache.bin; it is built again at the next start\n");
  EXPECT_EQ(read_text_file(tree.in_cwd("tables.bin")), "new");
  // The failed saves must leave no temporaries behind either.
  EXPECT_EQ(list_directory(tree.cwd()),
            (std::vector<std::string>{"cache.bin", "folder.bin", "tables.bin"}));
}

}  // namespace
}  // namespace vrel
