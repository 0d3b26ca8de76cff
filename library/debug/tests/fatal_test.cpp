#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "library/debug/debug_log.h"
#include "library/system/exit_list.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

// Only the children of the death tests end: the reports here stay early.
const bool reports_restored = test_support::restore_after_each_case(remove_debug_log);

std::string line_for(const std::string& message, const char* path = "library/x.cpp", int source_line = 12,
                     int32_t clock = 12345) {
  char line[DEBUG_LINE_SIZE];
  const size_t length = build_fatal_line(line, message.c_str(), path, source_line, clock);
  EXPECT_EQ(length, std::strlen(line));
  EXPECT_LT(length, DEBUG_LINE_SIZE);
  return line;
}

TEST(Fatal, LineCarriesMessageSourceAndClock) {
  EXPECT_EQ(line_for("Out of Threads"), "FATAL *** Out of Threads (library/x.cpp:12) @ 61.72");
  EXPECT_EQ(line_for("x", "p", 1, 0), "FATAL *** x (p:1) @ 0.00");
  EXPECT_EQ(line_for("x", "p", 1, 199), "FATAL *** x (p:1) @ 0.99");
}

TEST(Fatal, PiecesOnlyWhileTheLineStaysWithin1024) {
  // After "FATAL *** " and m characters of message, " (p:1)" adds 6 and
  // " @ 61.72" adds 8; each needs 2 to spare within 1024.
  const struct {
    size_t message;
    size_t path;
    bool source, clock;
  } cases[] = {
      {998, 1, true, true},     // 1008 + 6 + 2 = 1016, then 1014 + 8 + 2 = 1024
      {999, 1, true, false},    // the clock would need 1025
      {1006, 1, true, false},   // 1016 + 6 + 2 = 1024
      {1007, 1, false, false},  // 1025 for the source; the clock alone 1027
      {1013, 1, false, false},  // the longest message the line holds
      {500, 510, false, true},  // a source piece too long for the line, the clock still fits
  };
  for (const auto& c : cases) {
    const std::string message(c.message, 'm');
    const std::string path(c.path, 'p');
    const std::string line = line_for(message, path.c_str(), 1);
    EXPECT_EQ(line.rfind("FATAL *** " + message, 0), 0u) << c.message;
    EXPECT_EQ(line.find(" (" + path + ":1)") != std::string::npos, c.source) << c.message;
    EXPECT_EQ(line.ends_with(" @ 61.72"), c.clock) << c.message;
  }
}

TEST(Fatal, LongMessagesAreCutWithinTheLine) {
  const std::string line = line_for(std::string(5000, 'm'));
  EXPECT_EQ(line, "FATAL *** " + std::string(DEBUG_LINE_SIZE - 11, 'm'));
  // A cut never splits a character of several bytes.
  std::string accents;
  for (int i = 0; i < 1000; ++i) accents += "\xc3\xa9";
  const std::string cut = line_for(accents);
  EXPECT_EQ((cut.size() - 10) % 2, 0u);
  EXPECT_EQ(cut.substr(10), accents.substr(0, cut.size() - 10));
}

TEST(Fatal, ReportEndsTheProgramWithCode10) {
  install_debug_log();
  EXPECT_EXIT(VREL_FATAL("Cannot Open file %s", "prefs.cfg"), ::testing::ExitedWithCode(10),
              "Fatal Error: FATAL \\*\\*\\* Cannot Open file prefs.cfg \\(library/debug/tests/fatal_test.cpp:"
              "[0-9]+\\) @ [0-9]+\\.[0-9][0-9]\n");
}

void exit_callback() { std::fputs("exit list ran\n", stderr); }

TEST(Fatal, ReportRunsTheExitList) {
  install_debug_log();
  EXPECT_EXIT(
      {
        register_exit(exit_callback);
        VREL_FATAL("stop");
      },
      ::testing::ExitedWithCode(10), "FATAL \\*\\*\\* stop .*\nexit list ran");
}

TEST(Fatal, ReportBeforeTheDebugLogEndsWithCode255AndShowsTheLine) {
  EXPECT_EXIT(VREL_FATAL("too early"), ::testing::ExitedWithCode(255), "FATAL \\*\\*\\* too early \\(");
}

}  // namespace
}  // namespace vrel
