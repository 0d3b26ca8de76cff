// The whole-file loaders of the 3D data refuse a file larger than its format
// can hold, a directory and an unreadable file, each report naming the file.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/object_library.h"
#include "library/3dvisual/object_library_format.h"
#include "library/3dvisual/sky.h"
#include "library/3dvisual/view_core.h"
#include "library/debug/debug_log.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

using test_support::make_directories;
using test_support::make_sparse_file;
using test_support::TemporaryTree;
using test_support::UnreadableFile;
using test_support::write_text_file;

TEST(TheatreBadInput, LoadersRefuseOversizedDirectoryAndUnreadableFilesNamingThem) {
  struct Loader {
    const char* file;     // under the tree, as the default directories place it
    const char* pattern;  // the name as the report gives it
    uint64_t limit;
    std::function<void()> load;
  };
  const Loader loaders[] = {
      {"3DDATA/3DOBJS.BIN", "3DDATA.3DOBJS\\.BIN", OBJECT_LIBRARY_FILE_LIMIT,
       [] { initialise_3d_objects(); }},
      {"GNDOBJS.BIN", "GNDOBJS\\.BIN", GROUND_OBJECT_FILE_LIMIT, [] { initialise_ground_objects(); }},
      {"VURAV.WZ/STARMAP.BIN", "VURAV\\.WZ.STARMAP\\.BIN", STAR_MAP_FILE_LIMIT,
       [] { initialise_star_map(); }},
  };
  ASSERT_EQ(visual_initialisation, nullptr);
  install_debug_log();
  for (const Loader& l : loaders) {
    const std::string oversized = std::string("File ") + l.pattern + " is larger than its format can hold";
    const std::string unopened = std::string("Cannot open : Load Variable Length File ") + l.pattern;
    {
      TemporaryTree tree;
      make_sparse_file(tree.in_cwd(l.file), l.limit + 1);
      EXPECT_EXIT(l.load(), ::testing::ExitedWithCode(10), oversized) << l.file;
    }
    {
      TemporaryTree tree;
      make_directories(tree.in_cwd(l.file));
      EXPECT_EXIT(l.load(), ::testing::ExitedWithCode(10), unopened) << l.file << " a directory";
    }
    {
      TemporaryTree tree;
      write_text_file(tree.in_cwd(l.file), "data");
      UnreadableFile locked(tree.in_cwd(l.file), tree.root());
      EXPECT_EXIT(l.load(), ::testing::ExitedWithCode(10), unopened) << l.file << " unreadable";
    }
  }
}

}  // namespace
}  // namespace vrel
