// The wingman's orders and their radio replies, heard and shown.
#include <gtest/gtest.h>

#include <string>

#include "source/avionics/comms_panel.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/player_drone.h"
#include "source/sound/tests/effects_test_support.h"

namespace vrel {
namespace {

class WingmanKeys : public test_support::SoundGameTest {
 protected:
  void SetUp() override {
    test_support::SoundGameTest::SetUp();
    // Rows 67 to 74 are the effects the eight replies play; they are written first, so the data is
    // in place when initialise_sound_data() runs.
    for (int32_t row = 67; row <= 74; ++row) write_row(row, test_support::Bytes(4000, 0x90));
    initialise_sound_data();
    user_drone = nullptr;
  }
  void TearDown() override {
    stop_game_sounds();
    test_support::SoundGameTest::TearDown();
  }
};

// With no wingman at all every order is still answered.
TEST_F(WingmanKeys, EachOrderIsAnsweredOnTheRadioAndTheCommsPanel) {
  register_wingman_control_keys();
  // The low byte of a key, 2 to 5, picks the order, and the two sets run in parallel: each GRP
  // effect is its WM counterpart plus 4, as in 69 and 73.
  const struct {
    KeyCode key;
    int32_t effect;
    const char* reply;
  } cases[] = {
      {0x2002, 69, "WM: Going Home"}, {0x2003, 67, "WM: Follow you"},  {0x2004, 68, "WM: Attack Tgt"},
      {0x2005, 70, "WM: Resume Pth"}, {0x4002, 73, "GRP:Going Home"},  {0x4003, 71, "GRP:Follow you"},
      {0x4004, 72, "GRP:Attack Tgt"}, {0x4005, 74, "GRP:Resume Path"},
  };
  for (const auto& c : cases) {
    // Stopping the sounds and resetting the panel for each key ensures that the reply on the radio
    // channel and in entry 0 comes from this order.
    stop_game_sounds();
    initialise_comms_panel();
    EXPECT_EQ(dispatch_key(c.key), 1);
    EXPECT_EQ(sample_on(sound_effects.radio_channel), c.effect) << c.reply;
    EXPECT_EQ(std::string(comms.comms_panel[0].text), c.reply);
    EXPECT_EQ(comms.comms_panel[0].priority, 2);
    EXPECT_EQ(comms.comms_panel[0].time_left, 1000);
  }
  // 0x2006 is one past the last order of the first set and 0x4001 one before the first of the
  // second; both end the program with code 255.
  EXPECT_EXIT(send_wingman_message(0x2006, nullptr), ::testing::ExitedWithCode(255),
              "attempting to pass UNKNOWN message to wingman!");
  EXPECT_EXIT(send_wingman_message(0x4001, nullptr), ::testing::ExitedWithCode(255),
              "attempting to pass UNKNOWN message to wingman!");
}

}  // namespace
}  // namespace vrel
