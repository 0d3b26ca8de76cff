// The wingman's orders and their radio replies.
#include <gtest/gtest.h>

#include <string>

#include "source/avionics/comms_panel.h"
#include "source/drone/player_drone.h"

namespace vrel {
namespace {

TEST(WingmanKeys, EachOrderIsAnsweredOnTheCommsPanel) {
  register_wingman_control_keys();
  const struct {
    KeyCode key;
    const char* reply;
  } cases[] = {
      {0x2002, "WM: Going Home"},  {0x2003, "WM: Follow you"},  {0x2004, "WM: Attack Tgt"},
      {0x2005, "WM: Resume Pth"},  {0x4002, "GRP:Going Home"},  {0x4003, "GRP:Follow you"},
      {0x4004, "GRP:Attack Tgt"},  {0x4005, "GRP:Resume Path"},
  };
  for (const auto& c : cases) {
    initialise_comms_panel();
    EXPECT_EQ(dispatch_key(c.key), 1);
    EXPECT_EQ(std::string(comms.comms_panel[0].text), c.reply);
    EXPECT_EQ(comms.comms_panel[0].priority, 2);
    EXPECT_EQ(comms.comms_panel[0].time_left, 1000);
  }
  EXPECT_EXIT(send_wingman_message(0x2006, nullptr), ::testing::ExitedWithCode(255),
              "attempting to pass UNKNOWN message to wingman!");
}

}  // namespace
}  // namespace vrel
