// Where no video driver starts, the program must end with the display
// message and code 30, not quietly.
#include <gtest/gtest.h>

#include <cstdlib>

#include "library/graphics/display.h"
#include "library/os/window.h"

namespace vrel {
namespace {

// Reaching the main routine would end the test with the wrong code.
int must_not_run(int, char**) { std::_Exit(1); }

void run_without_video() {
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  install_display_requests();
  char name[] = "vrel";
  char* argv[] = {name, nullptr};
  const ApplicationEntry entry{"Vrel Class", "Vrel for Win95", must_not_run};
  windows_main(1, argv, entry);
  std::_Exit(2);  // the message loop never returns
}

TEST(WindowNoVideo, WithoutVideoTheDisplayMessageEndsTheProgramWithCode30) {
  EXPECT_EXIT(run_without_video(), ::testing::ExitedWithCode(30),
              "Zarnok Error: Error - Direct draw not available");
}

}  // namespace
}  // namespace vrel
