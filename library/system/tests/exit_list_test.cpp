/*
 * Checks in what order exit callbacks run, how repeated registrations are treated, and what a
 * registration or a fatal report does during the run. The callbacks append words to one shared
 * string, so comparing it shows both their order and how often each ran. A run leaves
 * already_exiting set, and reopen_exit_list must clear it before the list is used afresh.
 */
#include "library/system/exit_list.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "library/debug/debug_log.h"

namespace vrel {
namespace {

std::string order;

void first() { order += "first "; }
void second() { order += "second "; }
void late() { order += "late "; }
void registers_late() {
  order += "registers ";
  // Called while the list is running: the new entry is now the newest, so `late` runs next, ahead
  // of the older `first`.
  register_exit(late);
}

TEST(ExitList, RunsNewestFirstOnceWithLateRegistrations) {
  order.clear();
  register_exit(first);
  register_exit(registers_late);
  register_exit(second);
  EXPECT_EQ(already_exiting, 0);
  do_registered_exits();
  EXPECT_EQ(order, "second registers first late ");
  EXPECT_EQ(already_exiting, 1);
  do_registered_exits();
  EXPECT_EQ(order, "second registers first late ");
}

TEST(ExitList, ACallbackRegisteredOnceRunsOnceAndAReopenedListTakesItAgain) {
  order.clear();
  register_exit_once(first);
  register_exit_once(second);
  // The repeat is ignored and `first` keeps its older place; had it moved to the front, the order
  // would be "first second ".
  register_exit_once(first);
  do_registered_exits();
  EXPECT_EQ(order, "second first ");
  reopen_exit_list();
  EXPECT_EQ(already_exiting, 0);
  register_exit_once(first);
  do_registered_exits();
  EXPECT_EQ(order, "second first first ");
  reopen_exit_list();
}

void report_exit() { std::fputs("callback ran\n", stderr); }

// The statement runs in a child process, so neither the exit nor the registration touches this
// one.
TEST(ExitList, TheRunTimeExitRunsTheList) {
  EXPECT_EXIT(
      {
        register_exit(report_exit);
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "callback ran");
}

void fatal_during_exit() {
  VREL_FATAL("ignored while exiting %d", 1);
  // Reached only if the fatal report returns; outside an exit run it would end the process.
  order += "returned ";
}

TEST(ExitList, FatalReportsDuringTheRunReturnToTheirCaller) {
  order.clear();
  install_debug_log();
  register_exit(first);
  register_exit(fatal_during_exit);
  do_registered_exits();
  EXPECT_EQ(order, "returned first ");
}

}  // namespace
}  // namespace vrel
