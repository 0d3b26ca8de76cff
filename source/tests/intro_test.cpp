// The intro's order and its skips, on a virtual clock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "library/animplay/animation_player.h"
#include "library/graphics/display.h"
#include "library/graphics/picture.h"
#include "library/maths/random.h"
#include "library/os/timer.h"
#include "library/os/window_requests.h"
#include "library/system/clock.h"
#include "library/system/input.h"
#include "library/install/install_lib.h"
#include "library/system/keys.h"
#include "library/testkit/test_support.h"
#include "library/ui/ui_repaint.h"
#include "source/intro.h"
#include "source/menus/front_end.h"

namespace vrel {
namespace {

using Bytes = std::vector<uint8_t>;

// Low byte first, and bits above the sixteenth are dropped, so a 32-bit value takes two calls, low
// half and then high half.
void put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

// Two frames of 8 by 8 fills.
Bytes small_animation() {
  Bytes b = {'A', 'N', 'I', 'M'};
  put16(b, 2);
  put16(b, 320);
  put16(b, 200);
  put16(b, 0);
  for (int f = 0; f < 2; ++f) {
    Bytes image;
    // One two-byte pair for each 8 by 8 cell of a 320 by 200 picture: 40 * 25 = 1000 pairs, 2000
    // bytes. The second byte is 1 in the first frame and 2 in the second, so the frames differ.
    for (int i = 0; i < 40 * 25; ++i) image.insert(image.end(), {0, static_cast<uint8_t>(f + 1)});
    // Counts the palette and the image but not the type byte or the length itself: 768 + 2000 =
    // 2768, stored as D0 0A 00 00.
    const uint32_t length = static_cast<uint32_t>(768 + image.size());
    b.push_back(ANIM_BLOCKS);
    put16(b, length & 0xFFFF);
    put16(b, length >> 16);
    b.insert(b.end(), 768, 20);
    b.insert(b.end(), image.begin(), image.end());
  }
  return b;
}

void post_key(KeyCode key) {
  InputEvent event{EVENT_KEY, key, 0, 0, 0};
  post_event(&event);
}

// Each retrace the intro waits for moves the clock two ticks, so timed holds run out without real
// time passing.
void retrace_on_the_virtual_clock() { advance_virtual_ticks(2); }
void tick() { advance_virtual_ticks(1); }

class Intro : public ::testing::Test {
 protected:
  void SetUp() override {
    install_display_requests();
    int32_t ok = 0;
    // The result comes back through the pointer. It starts at 0, so a request that writes nothing
    // counts as no display.
    send_window_request(WindowRequest::START_DISPLAY, reinterpret_cast<intptr_t>(&ok));
    has_display_ = ok != 0;
    set_timer_virtual(true);
    ui_vertical_retrace = retrace_on_the_virtual_clock;
    // Set again for each test, so a hook that one test installs does not carry over to the next.
    anim_wait = tick;
    test_support::make_directories(tree_.in_cwd("anims"));
    test_support::make_directories(tree_.in_cwd("menuscrn"));
    for (const char* name : {"anims/vq.q3", "anims/tesmir.q3", "anims/intro.q3", "anims/intro2.q3"}) {
      test_support::write_bytes(tree_.in_cwd(name), small_animation());
    }
    std::vector<uint8_t> pixels(16 * 16, 40), palette(768, 30);
    const Bytes picture = encode_picture({pixels.data(), 16, 16, 16, palette.data(), 1, 0});
    test_support::write_bytes(tree_.in_cwd("menuscrn/vq.lbm"), picture);
    test_support::write_bytes(tree_.in_cwd("menuscrn/title.lbm"), picture);
    set_startup_tracing(true);
  }
  std::vector<std::string> run() {
    const int32_t start = fast_clock();
    intro_sequence();
    elapsed_ = fast_clock() - start;
    return std::vector<std::string>(get_startup_trace().begin(), get_startup_trace().end());
  }
  test_support::TemporaryTree tree_;
  bool has_display_ = false;
  int32_t elapsed_ = 0;
};

TEST_F(Intro, WithoutInteractionEverythingPlaysAndTheTitleHoldsFourSeconds) {
  if (!has_display_) GTEST_SKIP() << "no video";
  const std::uint32_t seed_before = random_number_seed;
  EXPECT_EQ(run(), (std::vector<std::string>{"anims\\vq.q3", "anims\\tesmir.q3", "anims\\intro.q3",
                                             "menuscrn\\vq.lbm", "menuscrn\\title.lbm"}));
  EXPECT_EQ(intro_skipped, 0);
  // The factor 2 is the ticks each retrace adds.
  EXPECT_GE(elapsed_, 2 * INTRO_HOLD_STEPS);
  EXPECT_NE(random_number_seed, seed_before) << "the intro's passes step the shared generator";
  EXPECT_EQ(video_mode, VIDEO_MODE_640_480);
}

// A press alone is enough here, with no release, unlike in check_user_interaction(), which the
// next test expects to ignore a press of the same key.
TEST_F(Intro, AKeyPressDuringTheLogoSkipsTheOtherAnimationsAndTheMakersPicture) {
  if (!has_display_) GTEST_SKIP() << "no video";
  // Pending events are dropped at the start: the press comes during the logo.
  anim_wait = [] {
    advance_virtual_ticks(1);
    // The hook runs on every wait; the flag makes it post the key on the first one only.
    static bool pressed = false;
    if (!pressed) {
      pressed = true;
      post_key(KEY_SPACE);
    }
  };
  EXPECT_EQ(run(), (std::vector<std::string>{"anims\\vq.q3", "menuscrn\\title.lbm"}));
  EXPECT_EQ(intro_skipped, 1);
}

TEST_F(Intro, OnlyASpaceReleaseOrAButtonCutsThePicturesShort) {
  if (!has_display_) GTEST_SKIP() << "no video";
  animations_enabled = 0;
  struct Case {
    std::vector<InputEvent> events;
    int32_t interaction;
  };
  // The space release must match exactly: a shift bit with it, or another key's release, gives 0.
  const std::vector<Case> cases = {
      {{{EVENT_KEY, KEY_SPACE | KEY_RELEASE, 0, 0, 0}}, 1},
      {{{EVENT_MOUSE_BUTTON, 1, 0, 0, 0}}, 1},
      {{{EVENT_KEY, KEY_SPACE, 0, 0, 0}}, 0},
      {{{EVENT_KEY, KEY_SPACE | KEY_RELEASE | KEY_SHIFT_BIT, 0, 0, 0}}, 0},
      {{{EVENT_KEY, KEY_A | KEY_RELEASE, 0, 0, 0}, {EVENT_POINTER_MOVE, 0, 5, 5, 0}}, 0},
  };
  for (const Case& c : cases) {
    for (const InputEvent& e : c.events) post_event(&e);
    EXPECT_EQ(check_user_interaction(), c.interaction);
    // An event left in the queue would be counted in the next case.
    InputEvent left{};
    EXPECT_EQ(get_event(&left), 0) << "every pending event is taken";
  }
  EXPECT_EQ(run(), (std::vector<std::string>{"menuscrn\\vq.lbm", "menuscrn\\title.lbm"}))
      << "no animations, the pictures still show";
}

}  // namespace
}  // namespace vrel
