/*
 * Drives handle_application_activation through switching away and back, with hooks that append
 * their names to one shared string. The fixture resets that string, the activation globals and the
 * hooks before each case. Cases that switch away first make one activation, because the first only
 * raises the count and calls no hook.
 */
#include <gtest/gtest.h>

#include <string>

#include "library/os/application.h"
#include "library/os/window.h"

namespace vrel {
namespace {

// Hook names in call order, so a single comparison checks both which hooks ran and in what order.
std::string calls;

void resume_sound() { calls += "resume "; }
void pause_sound() { calls += "pause "; }
void repaint() { calls += "repaint "; }
void release_key(int32_t scan) { calls += "release" + std::to_string(scan) + " "; }

class Activation : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    application_active = 1;
    application_active_count = 0;
    window_screen = 0;
    set_sound_activation_hooks(resume_sound, pause_sound);
    set_repaint_activation_hook(repaint);
    set_key_release_activation_hook(release_key);
  }
};

TEST_F(Activation, FirstActivationOnlyCounts) {
  window_screen = 1;
  handle_application_activation(1);
  EXPECT_EQ(calls, "");
  EXPECT_EQ(application_active_count, 1);
  EXPECT_EQ(application_active, 1);
}

TEST_F(Activation, SwitchingBackToTheGameWindowResumesRepaintsAndReleasesAlt) {
  handle_application_activation(1);
  window_screen = 1;
  handle_application_activation(0);
  EXPECT_EQ(application_active, 0);
  handle_application_activation(1);
  // The pause comes from switching away, the other three from switching back; 56 is the scan code
  // passed to the release hook.
  EXPECT_EQ(calls, "pause resume repaint release56 ");
  EXPECT_EQ(application_active, 1);
}

TEST_F(Activation, BeforeTheGameWindowSwitchingBackOnlyPauses) {
  handle_application_activation(1);
  handle_application_activation(0);
  handle_application_activation(1);
  // With window_screen still 0 the return calls no hook, though application_active goes back to 1.
  EXPECT_EQ(calls, "pause ");
  EXPECT_EQ(application_active, 1);
}

TEST_F(Activation, MissingHooksAreSkipped) {
  set_sound_activation_hooks(nullptr, nullptr);
  set_repaint_activation_hook(nullptr);
  set_key_release_activation_hook(nullptr);
  window_screen = 1;
  handle_application_activation(1);
  handle_application_activation(0);
  handle_application_activation(1);
  EXPECT_EQ(calls, "");
  EXPECT_EQ(application_active, 1);
}

}  // namespace
}  // namespace vrel
