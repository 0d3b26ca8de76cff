// The preferences file: reading (broken files included), queries, changes,
// and writing back at exit.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/system/exit_list.h"
#include "library/system/files.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

using test_support::path_exists;
using test_support::read_text_file;
using test_support::TemporaryTree;
using test_support::write_text_file;

// Each case runs the exit list in its own tree; the next one starts afresh.
const bool exit_list_reopened = test_support::restore_after_each_case(reopen_exit_list);

class Preferences : public ::testing::Test {
 protected:
  void SetUp() override { install_debug_log(); }
  // The exit list saves the file by its relative name: run here, it writes
  // into this test's tree, not into the directory all the tests share.
  void TearDown() override { do_registered_exits(); }
  // Reads `text` as prefs.cfg and writes it straight back.
  std::string round_trip(const std::string& text) {
    write_text_file(tree.in_cwd("prefs.cfg"), text);
    set_preferences_filename("prefs.cfg");
    save_preferences_file();
    return read_text_file(tree.in_cwd("prefs.cfg"));
  }
  std::string value_of(const char* key) {
    char buffer[256];
    return get_preferences_string(key, buffer, sizeof buffer) ? buffer : "<absent>";
  }
  TemporaryTree tree;
};

TEST_F(Preferences, FilesReadAndSavedUnchangedComeBackReversed) {
  std::string binary("bin=\x01\x02\xff", 7);
  binary += '\0';
  binary += "z";
  struct Case {
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"a=1\r\nb=2\r\n", "b=2\r\na=1\r\n"},
      {"a=1\nb=2\r\r\n\n", "b=2\r\na=1\r\n"},          // any run of CR and LF ends a line
      {"d=\r\n", "d=\r\n"},                             // an empty value
      {"d=", "<missing>"},                              // '=' as the last character: dropped
      {"e=5", "e=5\r\n"},                               // the last value may lack its line end
      {"a=b=c\r\n", "a=b=c\r\n"},                       // the first '=' ends the key
      {"=5\r\n", "=5\r\n"},                             // an empty key is kept
      {"junk\r\nc=3\r\n", "c=3\r\n"},                   // a line without '=' is skipped
      {"junk", "<missing>"},
      {"\r\n\r\nfirst=1\r\n", "first=1\r\n"},           // blank lines before the first key
      {"k=1\r\nx=5\r\nK=2\r\n", "K=2\r\nx=5\r\n"},      // a key given twice keeps its later line
      {binary + "\r\nok=1\r\n", "ok=1\r\n" + binary + "\r\n"},  // bytes are kept as they are
      {"long=" + std::string(100000, 'v') + "\r\n", "long=" + std::string(100000, 'v') + "\r\n"},
      {"", "<missing>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in.substr(0, 40));
    EXPECT_EQ(round_trip(c.in), c.out);
  }
}

TEST_F(Preferences, AHugeFileLoadsItsFirstMegabyte) {
  std::string text;
  for (int i = 0; text.size() < (3u << 20); ++i) text += "key" + std::to_string(i) + "=value\r\n";
  write_text_file(tree.in_cwd("prefs.cfg"), text);
  set_preferences_filename("prefs.cfg");
  EXPECT_EQ(value_of("KEY0"), "value");
  EXPECT_EQ(value_of("key1000"), "value");
  EXPECT_EQ(value_of("key300000"), "<absent>");
}

TEST_F(Preferences, QueriesFollowTheValueText) {
  write_text_file(tree.in_cwd("prefs.cfg"),
                  "Sound=abcdef\r\nNumber=12abc\r\nWord=abc\r\nBig=99999999999\r\n"
                  "Small=-99999999999\r\nNegative= -7\r\n");
  set_preferences_filename("prefs.cfg");
  struct Case {
    const char* key;
    int found;
    int value;
  };
  const Case cases[] = {{"number", 1, 12},   {"WORD", 1, 0},        {"Big", 1, INT_MAX},
                        {"small", 1, INT_MIN}, {"Negative", 1, -7}, {"Missing", 0, 42}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    int value = 42;
    EXPECT_EQ(get_preferences_int(c.key, &value), c.found);
    EXPECT_EQ(value, c.value);
  }
  char small[4];
  EXPECT_EQ(get_preferences_string("SOUND", small, sizeof small), 1);
  EXPECT_STREQ(small, "abc");
  std::strcpy(small, "xy");
  EXPECT_EQ(get_preferences_string("Volume", small, sizeof small), 0);
  EXPECT_STREQ(small, "xy");
}

TEST_F(Preferences, ChangesKeepTheFirstSpellingAndNewKeysGoInFront) {
  write_text_file(tree.in_cwd("prefs.cfg"), "Sound=1\r\nMusic=0\r\n");
  set_preferences_filename("prefs.cfg");
  set_preferences_int("SOUND", 5);
  set_preferences_string("Pilot", nullptr);
  set_preferences_int("Run Count", -3);
  save_preferences_file();
  EXPECT_EQ(read_text_file(tree.in_cwd("prefs.cfg")),
            "Run Count=-3\r\nPilot=\r\nMusic=0\r\nSound=5\r\n");
}

TEST_F(Preferences, AValueSetIsTheOneReadAtTheNextStart) {
  write_text_file(tree.in_cwd("prefs.cfg"), "Set Map=1\r\nset map=2\r\n");
  for (int run = 0; run < 3; ++run) {
    set_preferences_filename("prefs.cfg");
    int value = 0;
    EXPECT_EQ(get_preferences_int("Set Map", &value), 1);
    EXPECT_EQ(value, run == 0 ? 2 : 10 + run);
    set_preferences_int("SET MAP", 11 + run);
    save_preferences_file();
  }
}

TEST_F(Preferences, ReadFromTheDataPathWrittenHere) {
  write_text_file(tree.in_rop("PREFS.CFG"), "Visual Detail=7\r\n");
  register_read_only_path(tree.rop().c_str());
  set_preferences_filename("prefs.cfg");
  EXPECT_EQ(value_of("visual detail"), "7");
  save_preferences_file();
  EXPECT_EQ(read_text_file(tree.in_cwd("prefs.cfg")), "Visual Detail=7\r\n");
  EXPECT_EQ(read_text_file(tree.in_rop("PREFS.CFG")), "Visual Detail=7\r\n");
  register_read_only_path(nullptr);
}

TEST_F(Preferences, TheExitListSavesOnce) {
  write_text_file(tree.in_cwd("prefs.cfg"), "a=1\r\n");
  set_preferences_filename("prefs.cfg");
  set_preferences_filename("prefs.cfg");  // read again: still one save at exit
  set_preferences_int("b", 2);
  do_registered_exits();
  EXPECT_EQ(read_text_file(tree.in_cwd("prefs.cfg")), "b=2\r\na=1\r\n");
  EXPECT_EQ(first_preferences_line, nullptr);
}

TEST_F(Preferences, AnEmptyListDeletesTheFile) {
  write_text_file(tree.in_cwd("prefs.cfg"), "junk\r\n");
  set_preferences_filename("prefs.cfg");
  do_save_preferences_file();
  EXPECT_FALSE(path_exists(tree.in_cwd("prefs.cfg")));
}

TEST_F(Preferences, AnUnwritableFileIsReportedAndTheExitGoesOn) {
  set_preferences_filename("no\\such\\dir\\prefs.cfg");
  set_preferences_int("a", 1);
  ::testing::internal::CaptureStderr();
  do_registered_exits();
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("Preferences not saved"),
            std::string::npos);
  EXPECT_FALSE(path_exists(tree.in_cwd("no")));
}

TEST_F(Preferences, AnUnwritableFileIsFatalOutsideTheExitList) {
  set_preferences_filename("no\\such\\dir\\prefs.cfg");
  set_preferences_int("a", 1);
  EXPECT_EXIT(save_preferences_file(), ::testing::ExitedWithCode(10),
              "Cannot Open file no.such.dir.prefs.cfg");
}

}  // namespace
}  // namespace vrel
