// The end signals: a program sent SIGTERM, SIGINT or SIGHUP runs its exit
// list as the exit keys do, so the preferences changed in the run are saved,
// and ends with 128 plus the signal's number.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/system/exit_list.h"
#include "library/system/threads.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

// The program in a child: changes a preference, says it is ready on `ready`
// and sleeps for good, every cooperative thread waiting.
[[noreturn]] void run_child(int ready) {
  install_debug_log();
  set_preferences_filename("prefs.cfg");
  set_preferences_int("Changed In The Run", 7);
  install_exit_signals(nullptr);
  create_system_thread();
  const char byte = 1;
  if (write(ready, &byte, 1) != 1) std::_Exit(1);
  for (;;) sleep(1000);
}

TEST(ExitSignals, EachEndsWithItsCodeAndTheChangedPreferencesSaved) {
  struct Case {
    int signal;
    int code;
  };
  for (const Case c : {Case{SIGTERM, 143}, Case{SIGINT, 130}, Case{SIGHUP, 129}}) {
    test_support::TemporaryTree tree;
    test_support::write_text_file(tree.in_cwd("prefs.cfg"), "Kept=1\n");
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) run_child(pipe_ends[1]);
    close(pipe_ends[1]);
    char byte = 0;
    ASSERT_EQ(read(pipe_ends[0], &byte, 1), 1) << "the child did not start";
    close(pipe_ends[0]);
    ASSERT_EQ(kill(child, c.signal), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << c.signal << " killed it outright";
    EXPECT_EQ(WEXITSTATUS(status), c.code) << "signal " << c.signal;
    const std::string saved = test_support::read_text_file(tree.in_cwd("prefs.cfg"));
    EXPECT_NE(saved.find("Changed In The Run=7"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Kept=1"), std::string::npos) << saved;
  }
}

}  // namespace
}  // namespace vrel
