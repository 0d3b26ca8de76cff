/*
 * Checks how the program starts, ends and shows messages when no display is there. Cases that end
 * the process use EXPECT_EXIT, which runs the statement in a child process and compares its exit
 * code and standard error. The first case stays in the test process, since its main routine just
 * records the arguments and returns.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "library/os/window.h"
#include "library/os/window_requests.h"
#include "library/system/exit_list.h"

namespace vrel {
namespace {

std::vector<std::string> received;

int record_arguments(int argc, char** argv) {
  received.assign(argv, argv + argc);
  return 0;
}

// Reports failure through the result word that param points to, where 0 means the display did not
// start.
intptr_t fail_to_start(int32_t, intptr_t param) {
  *reinterpret_cast<int32_t*>(param) = 0;
  return 0;
}

void note_exit() { std::fputs("exit list ran\n", stderr); }

TEST(WindowApplication, TheMainRoutineGetsTheSplitCommandLine) {
  application_entry = {"Vrel Class", "Vrel for Win95", record_arguments};
  // Every single blank ends a word, so the two blanks here leave an empty argument between "-c2"
  // and "/cdrom".
  main_command_line = "-c2  /cdrom";
  start_application();
  EXPECT_EQ(received, (std::vector<std::string>{"application", "-c2", "", "/cdrom"}));
}

// Reaching the main routine would end the test with the wrong code.
int must_not_run(int, char**) { std::_Exit(1); }

TEST(WindowApplication, WithoutADisplayTheProgramEndsWithCode30) {
  application_entry = {"Vrel Class", "Vrel for Win95", must_not_run};
  // The pattern spans both lines, so the exit list has to run after the error message is written.
  EXPECT_EXIT(
      {
        set_window_request_handler(WindowRequest::START_DISPLAY, fail_to_start);
        register_exit(note_exit);
        start_application();
      },
      ::testing::ExitedWithCode(30), "Zarnok Error: Error - Direct draw not available\nexit list ran");
}

TEST(WindowApplication, AnyThreadEndsTheProcessThroughTheWindowThread) {
  EXPECT_EXIT(
      {
        if (!initialise_window_events()) std::_Exit(1);
        std::thread([] { end_process(7); }).detach();
        run_message_loop();
        std::_Exit(2);  // the loop never returns
      },
      ::testing::ExitedWithCode(7), "");
}

TEST(WindowApplication, MessageBoxesWithoutADisplayGoToStandardError) {
  EXPECT_EXIT(
      {
        show_message_box("the text", "The Caption");
        end_process(0);
      },
      ::testing::ExitedWithCode(0), "The Caption: the text");
}

}  // namespace
}  // namespace vrel
