// Playing files on a display: the ends it reports, skips on a press and not
// a release, and frames at least 16 clock steps apart.
#include <gtest/gtest.h>

#include <string>

#include "library/animplay/tests/animation_test_support.h"
#include "library/graphics/display.h"
#include "library/os/timer.h"
#include "library/os/window_requests.h"
#include "library/system/clock.h"
#include "library/system/input.h"
#include "library/system/keys.h"
#include "library/system/threads.h"
#include "library/testkit/test_support.h"

namespace vrel {
namespace {

using anim_test::Bytes;

// The answer comes back through the address of `ok`, which starts at 0, so a request that writes
// nothing reads as no video and the test is skipped.
bool start_display() {
  install_display_requests();
  int32_t ok = 0;
  send_window_request(WindowRequest::START_DISPLAY, reinterpret_cast<intptr_t>(&ok));
  return ok != 0;
}

// Given to anim_wait, so that waiting for a frame moves the virtual clock instead of taking real
// time.
void one_virtual_tick() { advance_virtual_ticks(1); }

Bytes five_frames() {
  Bytes file = anim_test::header(5);
  for (int i = 0; i < 5; ++i) {
    Bytes image;
    // One fill block for each 8 by 8 square of 320 by 200, so the whole of frame i has colour i.
    for (int b = 0; b < 40 * 25; ++b) image.insert(image.end(), {0, static_cast<uint8_t>(i)});
    const Bytes f = anim_test::frame(ANIM_BLOCKS, image);
    file.insert(file.end(), f.begin(), f.end());
  }
  return file;
}

class AnimationPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    set_timer_virtual(true);
    anim_wait = one_virtual_tick;
    test_support::write_bytes(tree_.in_cwd("five.q3"), five_frames());
    // Starts with the right four letters, so a later check must refuse it: the width bytes 'I' and
    // 'O' read as 20297.
    test_support::write_text_file(tree_.in_cwd("text.q3"), "ANIMATION? no, text");
  }
  test_support::TemporaryTree tree_;
};

TEST_F(AnimationPlay, EndsAsTheFileAndTheDisplaySay) {
  if (!start_display()) GTEST_SKIP() << "no video";
  EXPECT_FALSE(anim_play("missing.q3"));
  EXPECT_FALSE(anim_play("text.q3"));
  EXPECT_EQ(tasking_count, 0) << "permitted again on every return";
  const int32_t start = fast_clock();
  EXPECT_FALSE(anim_play("five.q3")) << "played to its end";
  // Five frames have four gaps of 16 steps, so at least 64 pass.
  EXPECT_GE(fast_clock() - start, 4 * (ANIMATION_FRAME_STEPS + 1));
  EXPECT_EQ(video_mode, VIDEO_MODE_320_200) << "the display stays in the animation's mode";
  EXPECT_EQ(tasking_count, 0);
  EXPECT_EQ(anim_screen, nullptr);
  EXPECT_EQ(preread_buffer_data, nullptr) << "freed without the keep flag";
  // Comes last, as the plays above need the mode.
  windows_320_200 = 0;
  EXPECT_TRUE(anim_play("five.q3")) << "no 320 by 200 mode reads as skipped";
}

TEST_F(AnimationPlay, AKeyPressSkipsAndAReleaseDoesNot) {
  if (!start_display()) GTEST_SKIP() << "no video";
  animation_playing_routine_flag_for_signalling_whether_to_free_the_buffer_memory_after_playing_or_failing_to_play_an_animation_file = 1;
  InputEvent release{EVENT_KEY, KEY_SPACE | KEY_RELEASE, 0, 0, 0};
  post_event(&release);
  EXPECT_FALSE(anim_play("five.q3"));
  EXPECT_NE(preread_buffer_data, nullptr) << "kept for the next animation";
  InputEvent press{EVENT_KEY, KEY_SPACE, 0, 0, 0};
  post_event(&press);
  const int32_t start = fast_clock();
  EXPECT_TRUE(anim_play("five.q3"));
  // Two gaps are 32 steps, against at least 64 for a full play, so the limit tells a skip from
  // playing on.
  EXPECT_LT(fast_clock() - start, 2 * (ANIMATION_FRAME_STEPS + 1)) << "ended after the first frame";
  InputEvent click{EVENT_MOUSE_BUTTON, 1, 0, 0, 0};
  post_event(&click);
  EXPECT_TRUE(anim_play("five.q3"));
  InputEvent leftover{};
  // The release, the press and the click must all have left the queue; one left over could end the
  // next animation.
  EXPECT_EQ(get_event(&leftover), 0);
}

}  // namespace
}  // namespace vrel
