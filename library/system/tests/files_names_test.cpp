// Data names on this system: separators, case, the current directory before
// the read-only path, merged listings, names that would escape, and the
// search for the read-only path.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/debug/debug_log.h"
#include "library/system/data_path.h"
#include "library/system/files.h"
#include "library/system/memory.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

using test_support::path_exists;
using test_support::read_text_file;
using test_support::TemporaryTree;
using test_support::write_text_file;

// Drives the file layer with real files in a scratch tree and compares what it resolves, lists,
// writes and registers with what is on disk. FileNames registers the tree's rop directory while
// the process stands in its cwd directory, so a test chooses where a name is found by where it
// writes the file. DataRoots points VREL_DATA_ROOTS at three directories instead and lets each
// test register or search. The registered path is global, so both fixtures clear it in TearDown.
// Expected paths pass through realpath to match the resolved form; one that cannot be resolved is
// compared as given.
std::string real(const std::string& path) {
  char buffer[PATH_MAX];
  return realpath(path.c_str(), buffer) ? std::string(buffer) : path;
}

// The caller owns the loaded buffer, so its bytes are copied before VREL_FREE. The length comes
// from size, so the contents need no terminator.
std::string load_whole(const char* name) {
  std::size_t size = 0;
  void* data = VREL_LOAD_VARIABLE_LENGTH_FILE(name, &size);
  std::string text(static_cast<const char*>(data), size);
  VREL_FREE(data);
  return text;
}

// Keeps the order of the listing, which lets tests check that current directory entries precede
// the others. The head stays in first because entry is null once the walk ends, and the names are
// copied before the list is destroyed.
std::vector<std::string> list_names(const char* directory, const char* pattern) {
  std::vector<std::string> names;
  DirectoryEntry* first = get_directory_list(directory, pattern);
  for (DirectoryEntry* entry = first; entry; entry = get_next_file(entry)) {
    names.push_back(get_file_name(entry));
  }
  destroy_directory_list(first);
  return names;
}

class FileNames : public ::testing::Test {
 protected:
  void SetUp() override { register_read_only_path(tree.rop().c_str()); }
  void TearDown() override { register_read_only_path(nullptr); }
  // Built before SetUp and destroyed after TearDown, so the path is unregistered while its
  // directory still exists.
  TemporaryTree tree;
};

TEST_F(FileNames, ResolvesBackslashesAndCaseComponentByComponent) {
  write_text_file(tree.in_cwd("sound/theme.raw"), "theme");
  write_text_file(tree.in_cwd("3ddata/3DOBJS.BIN"), "objects");
  write_text_file(tree.in_rop("UIDATA/Mouse.lbm"), "pointer");
  struct Case {
    const char* name;
    const char* contents;
  };
  // Each component is matched on its own, whichever slash divides them: the fifth name drops its
  // leading dot and the doubled separator and still finds 3ddata/3DOBJS.BIN. The last is found
  // only under the read-only path, as UIDATA/Mouse.lbm.
  const Case cases[] = {
      {"sound\\theme.raw", "theme"},       {"SOUND\\Theme.RAW", "theme"},
      {"sound/THEME.raw", "theme"},        {"3DDATA\\3dobjs.bin", "objects"},
      {".\\3ddata\\\\3DOBJS.BIN", "objects"}, {"uidata\\mouse.lbm", "pointer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(file_exists(c.name), 1);
    EXPECT_EQ(get_file_name_size(c.name), static_cast<int64_t>(std::strlen(c.contents)));
    EXPECT_EQ(load_whole(c.name), c.contents);
  }
  // A name one character short or long must not match. The last two do exist, one in each place,
  // but as directories, which count as neither existing files nor a size.
  for (const char* missing : {"sound\\theme.ra", "sounds\\theme.raw", "sound", "uidata"}) {
    SCOPED_TRACE(missing);
    EXPECT_EQ(file_exists(missing), 0);
    EXPECT_EQ(get_file_name_size(missing), 0);
  }
}

TEST_F(FileNames, CurrentDirectoryComesFirstAndWritesStayThere) {
  write_text_file(tree.in_cwd("both.dat"), "local");
  write_text_file(tree.in_rop("BOTH.DAT"), "data path");
  write_text_file(tree.in_rop("maps/only.dat"), "only there");
  EXPECT_EQ(load_whole("both.dat"), "local");

  // With no maps directory in the current directory yet, the read falls through to the read-only
  // path. The handle then carries the full resolved name in the spelling on disk.
  FileHandle* handle = VREL_OPEN_FILE("MAPS\\ONLY.DAT", FILE_ACCESS_READ, FILE_MODE_EXISTING);
  ASSERT_NE(handle, nullptr);
  EXPECT_EQ(std::string(handle->name), real(tree.rop()) + "/maps/only.dat");
  // The text is exactly 10 characters, so the read fills the buffer and leaves no terminator; the
  // string below is built with an explicit length.
  char buffer[10];
  EXPECT_EQ(VREL_READ_FILE(handle, buffer, sizeof buffer), sizeof buffer);
  EXPECT_EQ(std::string(buffer, sizeof buffer), "only there");
  close_file(handle);

  // Until now maps exists only under the read-only path, and the write needs a directory of that
  // name here.
  test_support::make_directories(tree.in_cwd("maps"));
  handle = VREL_OPEN_FILE("maps\\only.dat", FILE_ACCESS_WRITE, FILE_MODE_CREATE);
  ASSERT_NE(handle, nullptr);
  // A new file opened for writing keeps the caller's relative name, backslash included, unlike the
  // resolved name of the read above.
  EXPECT_STREQ(handle->name, "maps\\only.dat");
  VREL_WRITE_STRING_FILE(handle, "mine");
  EXPECT_EQ(close_file(handle), 1);
  EXPECT_EQ(read_text_file(tree.in_cwd("maps/only.dat")), "mine");
  EXPECT_EQ(read_text_file(tree.in_rop("maps/only.dat")), "only there");
}

TEST_F(FileNames, WritingReusesTheSpellingOnDisk) {
  write_text_file(tree.in_cwd("LOG/User.1"), "old");
  EXPECT_EQ(VREL_SAVE_FILE("log\\user.1", "new", 3), 1);
  // Exactly one entry proves that the save replaced User.1 instead of putting a user.1 beside it.
  EXPECT_EQ(test_support::list_directory(tree.in_cwd("LOG")), std::vector<std::string>{"User.1"});
  EXPECT_EQ(read_text_file(tree.in_cwd("LOG/User.1")), "new");
  EXPECT_EQ(delete_file("LOG\\USER.1"), 1);
  EXPECT_FALSE(path_exists(tree.in_cwd("LOG/User.1")));
  EXPECT_EQ(delete_file("log\\user.1"), 1);  // already gone
}

TEST_F(FileNames, DirectoriesAreMadeOnceWithTheSpellingOnDisk) {
  test_support::make_directories(tree.in_cwd("LOG"));
  // An existing directory counts as success, whatever its case. The next call makes two missing
  // levels at once, beneath the LOG already there.
  EXPECT_EQ(create_directory("log"), 1);
  EXPECT_EQ(create_directory("log\\deeper\\still"), 1);
  EXPECT_TRUE(path_exists(tree.in_cwd("LOG/deeper/still")));
  // A second directory spelled log would show up here as another entry.
  EXPECT_EQ(test_support::list_directory(tree.cwd()), std::vector<std::string>{"LOG"});
  write_text_file(tree.in_cwd("plain"), "x");
  // A plain file already holding the name makes the call fail.
  EXPECT_EQ(create_directory("plain"), 0);
}

TEST_F(FileNames, NamesThatWouldLeaveTheDirectoryAreRefused) {
  write_text_file(tree.in_cwd("sub/keep.txt"), "keep");
  write_text_file(tree.root() + "/victim.txt", "victim");
  const std::string absolute = tree.root() + "/absolute.txt";
  // The victim lies one level above the current directory. The third name goes down one level and
  // up two, so it ends there as well; the drive letter, the absolute path and the empty name are
  // refused too.
  const char* escaping[] = {"..\\victim.txt", "../victim.txt", "sub\\..\\..\\victim.txt",
                            absolute.c_str(), "C:\\victim.txt", ""};
  for (const char* name : escaping) {
    SCOPED_TRACE(name);
    EXPECT_EQ(is_contained_file_name(name), 0);
    EXPECT_EQ(VREL_SAVE_FILE(name, "x", 1), 0);
    EXPECT_EQ(delete_file(name), 0);
    EXPECT_EQ(create_directory(name), 0);
  }
  EXPECT_EQ(read_text_file(tree.root() + "/victim.txt"), "victim");
  EXPECT_FALSE(path_exists(absolute));
  // Only a whole component of two dots climbs: dots within a longer component are ordinary
  // characters, and a single dot stays in place.
  for (const char* name : {"sub\\keep.txt", "a..b", "..hidden", "sub/./keep.txt"}) {
    EXPECT_EQ(is_contained_file_name(name), 1) << name;
  }
}

TEST_F(FileNames, OpeningAnEscapingNameForWritingIsFatal) {
  install_debug_log();
  // The open runs in a child process, so its exit with code 10 does not end the test run. The
  // pattern escapes the dots, the backslash and the parenthesis to match them literally.
  EXPECT_EXIT(VREL_OPEN_FILE("..\\victim.txt", FILE_ACCESS_WRITE, FILE_MODE_CREATE),
              ::testing::ExitedWithCode(10), "Cannot Open file \\.\\.\\\\victim\\.txt \\(");
}

TEST_F(FileNames, DirectoryListMergesBothPlacesOnce) {
  write_text_file(tree.in_cwd("manual/PAGE0001.LBM"), "");
  write_text_file(tree.in_cwd("manual/page0003.lbm"), "");
  write_text_file(tree.in_cwd("manual/notes.txt"), "");
  test_support::make_directories(tree.in_cwd("manual/page0009.lbm"));  // a directory: not listed
  write_text_file(tree.in_rop("MANUAL/page0001.lbm"), "");
  write_text_file(tree.in_rop("MANUAL/page0002.lbm"), "");
  write_text_file(tree.in_rop("page0004.lbm"), "");

  // Current directory matches come first, then those under MANUAL. Its page0001.lbm is left out
  // because PAGE0001.LBM already stands for that name, and page0004.lbm lies in the read-only
  // root, outside the listed directory.
  EXPECT_EQ(list_names("manual", "page*.lbm"),
            (std::vector<std::string>{"PAGE0001.LBM", "page0003.lbm", "page0002.lbm"}));
  // Three distinct pages and notes.txt make four; the duplicate page and the directory add
  // nothing.
  EXPECT_EQ(list_names("Manual", "*.*").size(), 4u);
  EXPECT_EQ(list_names("manual", "*.pcx"), std::vector<std::string>{});
  EXPECT_EQ(get_directory_list(nullptr, "*"), nullptr);
  // A directory missing under the read-only path lists nothing there, not its root.
  EXPECT_EQ(list_names("nothere", "page*.lbm"), std::vector<std::string>{});
}

TEST_F(FileNames, FileSpecIsCutToTheBuffer) {
  // Room for 12 characters and the terminator. The first result has 7 + 5 = 12 and just fits; the
  // second keeps 5 characters of its name and loses the rest.
  char buffer[13];
  EXPECT_STREQ(get_file_spec(buffer, sizeof buffer, "manual\\", "p.lbm"), "manual\\p.lbm");
  EXPECT_STREQ(get_file_spec(buffer, sizeof buffer, "manual\\", "page0001.lbm"), "manual\\page0");
}

class DataRoots : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"first", "second", "third"}) {
      test_support::make_directories(tree.root() + "/" + name);
    }
    // Roots are separated by colons, and their order decides both the marker search and the drive
    // letters.
    std::string roots = tree.root() + "/first:" + tree.root() + "/second:" + tree.root() +
                        "/third";
    setenv("VREL_DATA_ROOTS", roots.c_str(), 1);
  }
  void TearDown() override {
    register_read_only_path(nullptr);
    unsetenv("VREL_DATA_ROOTS");
  }
  std::string stored() const { return read_only_path ? read_only_path : "<none>"; }
  // Registered paths end in a slash, which realpath does not leave on a directory below the root.
  std::string root(const char* name) const { return real(tree.root() + "/" + name) + "/"; }
  TemporaryTree tree;
};

TEST_F(DataRoots, TheFirstRootHoldingTheMarkerWins) {
  // The marker is found regardless of case. Both second and third hold it, so the result shows
  // that the earlier root wins.
  write_text_file(tree.root() + "/second/VREL.ROP", "");
  write_text_file(tree.root() + "/third/vrel.rop", "");
  find_read_only_path("vrel.rop");
  EXPECT_EQ(stored(), root("second"));

  // A registered path that holds the marker is kept.
  register_read_only_path((tree.root() + "/third").c_str());
  // The search alone would choose second again, so getting third shows that the registered path is
  // tried first.
  find_read_only_path("vrel.rop");
  EXPECT_EQ(stored(), root("third"));
}

TEST_F(DataRoots, NoRootHoldingTheMarkerRegistersNone) {
  // A root with some other file in it does not count; only the marker's name does.
  write_text_file(tree.root() + "/second/other.rop", "");
  find_read_only_path("vrel.rop");
  EXPECT_EQ(read_only_path, nullptr);
}

TEST_F(DataRoots, TheDefaultRootsStartWithTheProgramsDataDirectory) {
  // SetUp has set the variable, which would replace the defaults under test.
  unsetenv("VREL_DATA_ROOTS");
  std::vector<std::string> roots = get_data_roots();
  ASSERT_FALSE(roots.empty());
  char here[PATH_MAX];
  ASSERT_NE(getcwd(here, sizeof here), nullptr);
  // The current directory must be among the defaults, at whatever position.
  EXPECT_NE(std::find(roots.begin(), roots.end(), real(here)), roots.end());
}

TEST_F(DataRoots, DriveLettersNameTheRootsInOrder) {
  test_support::make_directories(tree.root() + "/third/Data");
  register_read_only_path("e:/data");
  // C, D and E stand for first, second and third. The rest of the path takes the spelling on disk,
  // so data becomes Data.
  EXPECT_EQ(stored(), root("third") + "Data/");
  register_read_only_path("C:\\");
  EXPECT_EQ(stored(), root("first"));
  register_read_only_path("d:\\missing\\dir");
  // A directory that does not exist is still registered, with its separators turned into slashes
  // and one added at the end.
  EXPECT_EQ(stored(), root("second") + "missing/dir/");
  register_read_only_path((tree.root() + "/second").c_str());
  EXPECT_EQ(stored(), root("second"));
}

TEST_F(DataRoots, BadPathsAreFatal) {
  install_debug_log();
  struct Case {
    const char* path;
    const char* message;
  };
  // Three roots cover only C to E, so Q lies past the last and A before the first. A drive without
  // a slash or backslash straight after the colon fails earlier, with its own message.
  const Case cases[] = {
      {"", "CD Rom Path Too Short"},
      {"e:", "CD Rom Path has no directory separator after drive component"},
      {"e:data", "CD Rom Path has no directory separator after drive component"},
      {"q:\\", "CD Rom Path has no drive specified"},
      {"a:\\", "CD Rom Path has no drive specified"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EXIT(register_read_only_path(c.path), ::testing::ExitedWithCode(10), c.message);
  }
}

}  // namespace
}  // namespace vrel
