// Switching back to the game window lets go of an Alt held when the user
// switched away, with no module having to plug anything in.
#include <gtest/gtest.h>

#include "library/os/application.h"
#include "library/os/window.h"
#include "library/system/input.h"
#include "library/system/keys.h"

namespace vrel {
namespace {

TEST(ActivationAlt, SwitchingBackPostsTheAltReleaseThroughTheKeyUpPath) {
  window_screen = 1;
  handle_application_activation(1);  // the first one only counts
  db_16bit.key_down[ALT_SCAN_CODE] = 1;
  handle_application_activation(0);
  InputEvent event{};
  EXPECT_EQ(get_event(&event), 0);
  EXPECT_EQ(db_16bit.key_down[ALT_SCAN_CODE].load(), 1);

  handle_application_activation(1);
  ASSERT_EQ(get_event(&event), 1);
  EXPECT_EQ(event.type, EVENT_KEY);
  EXPECT_EQ(event.z, ALT_SCAN_CODE | KEY_RELEASE);
  EXPECT_EQ(db_16bit.key_down[ALT_SCAN_CODE].load(), 0);
  EXPECT_EQ(get_event(&event), 0);
}

}  // namespace
}  // namespace vrel
