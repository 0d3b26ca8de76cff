// The comms panel's slots: which messages are shown, how long they stay,
// texts that do not fit, changing messages and a full panel.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "source/avionics/comms_panel.h"
#include "source/game_state.h"

namespace vrel {
namespace {

class CommsPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    initialise_comms_panel();
    frame_time = 0.05;  // 10 ticks a step
  }
  static std::string line1() { return comms.comms_panel_string1; }
  static std::string line2() { return comms.comms_panel_string2; }
};

TEST_F(CommsPanel, TheTwoHighestPrioritiesShowAndOnlyShownMessagesAge) {
  add_comms_panel_message("low", 1, 20);
  add_comms_panel_message("high", 3, 20);
  add_comms_panel_message("middle", 2, 40);
  update_comms_panel();
  EXPECT_EQ(line1(), "high");
  EXPECT_EQ(line2(), "middle");
  update_comms_panel();  // "high" has had its 20 ticks
  EXPECT_EQ(comms.number_comms_messages, 2);
  update_comms_panel();
  EXPECT_EQ(line1(), "middle");
  EXPECT_EQ(line2(), "low");
  // "low" waited unshown and has aged one step since it appeared.
  EXPECT_EQ(comms.comms_panel[0].time_left, 10);
  update_comms_panel();
  EXPECT_EQ(comms.number_comms_messages, 0);
  // Equal priorities keep the order they were posted in.
  add_comms_panel_message("first", 2, 100);
  add_comms_panel_message("second", 2, 100);
  update_comms_panel();
  EXPECT_EQ(line1(), "first");
  EXPECT_EQ(line2(), "second");
}

TEST_F(CommsPanel, AMessageLastsItsTicksAndAnEmptyFrameStillCountsOne) {
  add_comms_panel_message("RHS ENG FAILED", 3, 1000);
  int steps = 0;
  while (comms.number_comms_messages > 0 && steps < 1000) {
    update_comms_panel();
    ++steps;
  }
  EXPECT_EQ(steps, 100);
  frame_time = 0;
  add_comms_panel_message("Gear Up", 2, 3);
  update_comms_panel();
  update_comms_panel();
  EXPECT_EQ(comms.number_comms_messages, 1);
  update_comms_panel();
  EXPECT_EQ(comms.number_comms_messages, 0);
  // The lines are set up before the messages age: the next step shows none.
  EXPECT_EQ(line1(), "Gear Up");
  update_comms_panel();
  EXPECT_EQ(line1(), "No Target");
}

TEST_F(CommsPanel, AFullPanelDropsNewMessagesAndLongTextsAreCut) {
  for (int i = 0; i < COMMS_PANEL_SLOTS; ++i) add_comms_panel_message("busy", 1, 1000);
  add_comms_panel_message("dropped", 9, 1000);
  add_comms_panel_changing_message("dropped too", 9);
  EXPECT_EQ(comms.number_comms_messages, COMMS_PANEL_SLOTS);
  update_comms_panel();
  EXPECT_EQ(line1(), "busy");

  // A message of no time takes no slot for good.
  initialise_comms_panel();
  add_comms_panel_message("never shown", 1, 0);
  add_comms_panel_message("never shown", 1, -5);
  EXPECT_EQ(comms.number_comms_messages, 0);
  update_comms_panel();
  EXPECT_EQ(line1(), "No Target");

  initialise_comms_panel();
  const std::string long_text(200, 'x');
  add_comms_panel_message(long_text.c_str(), 1, 100);
  EXPECT_EQ(std::string(comms.comms_panel[0].text), std::string(COMMS_TEXT_SIZE - 1, 'x'));
  update_comms_panel();
  EXPECT_EQ(line1().size(), static_cast<size_t>(COMMS_TEXT_SIZE - 1));
}

TEST_F(CommsPanel, AChangingMessageFollowsItsBufferUntilRemoved) {
  static char warning[32] = "PULL UP PULL UP";
  add_comms_panel_changing_message(warning, 3);
  add_comms_panel_message("Doors Open", 2, 20);
  for (int i = 0; i < 5; ++i) update_comms_panel();
  EXPECT_EQ(line1(), "PULL UP PULL UP");  // it never counts down
  std::strcpy(warning, "ENGINE OVRTORQ");
  update_comms_panel();
  EXPECT_EQ(line1(), "ENGINE OVRTORQ");
  remove_comms_panel_changing_message("another buffer");
  EXPECT_EQ(comms.number_comms_messages, 1);
  remove_comms_panel_changing_message(warning);
  EXPECT_EQ(comms.number_comms_messages, 0);
  // A new flight forgets every buffer: one freed since is never read.
  auto buffer = std::make_unique<char[]>(32);
  std::strcpy(buffer.get(), "gone");
  add_comms_panel_changing_message(buffer.get(), 3);
  initialise_comms_panel();
  buffer.reset();
  update_comms_panel();
  EXPECT_EQ(line1(), "No Target");
}

}  // namespace
}  // namespace vrel
