// The comms panel's slots: which messages are shown, how long they stay,
// texts that do not fit, changing messages and a full panel; the lines with
// nothing to show; the panel drawn in each seat.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "library/3dvisual/ground_objects.h"
#include "library/3dvisual/tests/object_image_test_support.h"
#include "library/debug/debug_log.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/testkit/test_support.h"
#include "source/avionics/comms_panel.h"
#include "source/avionics/views.h"
#include "source/game_state.h"
#include "source/menus/game_flow.h"
#include "source/menus/top_ten.h"
#include "source/weapons/silicon_gunner.h"

namespace vrel {
namespace {

class CommsPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    initialise_comms_panel();
    initialise_silicon_gunner();
    frame_time = 0.05;  // 10 ticks a step
  }
  void TearDown() override {
    set_game_flow(GAME_FLOW_NONE);
    quick_start_score = 0;
    initialise_silicon_gunner();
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

// Posts made before the given step's update; for each, the step whose lines
// first hold it (0: never; -1: dropped, it took no slot) and the step after
// which its slot is free (0: never within the case's steps).
TEST_F(CommsPanel, PrioritiesAndExpiryAsATable) {
  struct Post {
    int step;
    const char* text;
    int32_t priority, duration;
    int shown_at, gone_at;
  };
  struct Case {
    const char* what;
    int32_t ticks_a_step;
    int steps;
    std::vector<Post> posts;
  };
  std::vector<Case> cases = {
      {"400 ticks are 2 s at 200 steps a second", 1, 500, {{1, "a", 1, 400, 1, 400}}},
      {"and 2 s at 12.5 accelerated steps a second", 16, 50, {{1, "a", 1, 400, 1, 25}}},
      {"a step of 29 ticks counts all 29", 29, 20, {{1, "a", 1, 290, 1, 10}}},
      {"a step of no time still counts one", 0, 10, {{1, "a", 1, 3, 1, 3}}},
      {"priorities 1, 3, 2: the lowest waits unaged",
       10,
       10,
       {{1, "low", 1, 20, 3, 4}, {1, "high", 3, 20, 1, 2}, {1, "middle", 2, 40, 1, 4}}},
      {"equal priorities in slot order",
       10,
       10,
       {{1, "first", 2, 20, 1, 2}, {1, "second", 2, 20, 1, 2}, {1, "third", 2, 20, 3, 4}}},
      {"shown once, then displaced, it ages on",
       10,
       200,
       {{1, "old", 1, 50, 1, 5}, {2, "hi 1", 3, 1000, 2, 101}, {2, "hi 2", 3, 1000, 2, 101}}},
      {"a freed slot is taken again, a full panel drops",
       10,
       150,
       {{1, "gone first", 5, 10, 1, 1}, {2, "taken again", 1, 10, 0, 0}}},
  };
  // Sixteen more at step 2, over "taken again" in the freed slot 0: fifteen
  // fill the panel, two at a time on the lines for 100 steps each; the last
  // is dropped.
  static std::string names[COMMS_PANEL_SLOTS];
  for (int i = 0; i < COMMS_PANEL_SLOTS; ++i) {
    names[i] = "filler " + std::to_string(i);
    const int shown = i < 2 ? 2 : i < 4 ? 102 : i < COMMS_PANEL_SLOTS - 1 ? 0 : -1;
    cases.back().posts.push_back({2, names[i].c_str(), 9, 1000, shown, i < 2 ? 101 : 0});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    initialise_comms_panel();
    frame_time = c.ticks_a_step * 0.005;  // as the game loop makes it
    std::vector<int> shown_at(c.posts.size(), 0), gone_at(c.posts.size(), 0);
    std::vector<bool> posted(c.posts.size(), false);
    auto live = [](const char* text) {
      for (const CommsMessage& m : comms.comms_panel)
        if (m.time_left > 0 && std::string(m.text) == text) return true;
      return false;
    };
    for (int step = 1; step <= c.steps; ++step) {
      for (std::size_t i = 0; i < c.posts.size(); ++i) {
        const Post& p = c.posts[i];
        if (p.step != step) continue;
        add_comms_panel_message(p.text, p.priority, p.duration);
        posted[i] = live(p.text);
        if (!posted[i]) shown_at[i] = -1;
      }
      update_comms_panel();
      for (std::size_t i = 0; i < c.posts.size(); ++i) {
        const std::string text = c.posts[i].text;
        if (!shown_at[i] && (text == comms.comms_panel_string1 || text == comms.comms_panel_string2))
          shown_at[i] = step;
        if (posted[i] && !gone_at[i] && !live(c.posts[i].text)) gone_at[i] = step;
      }
    }
    for (std::size_t i = 0; i < c.posts.size(); ++i) {
      EXPECT_EQ(shown_at[i], c.posts[i].shown_at) << c.posts[i].text << " first shown";
      EXPECT_EQ(gone_at[i], c.posts[i].gone_at) << c.posts[i].text << " freed";
    }
  }
}

// With no message the first line names the target; quick start shows the
// score beneath it, any other game keeps the last second-line message.
TEST_F(CommsPanel, WithNothingToShowTheTargetAndTheScore) {
  std::vector<test::TestObject> objects = {{.number = 54}, {.number = 222}};
  test::install_images(test::object_image(objects, 223), test::texture_image(1));
  std::snprintf(object_3d_headers[54]->short_name, 16, "BMP2(APC)");
  std::snprintf(object_3d_headers[222]->short_name, 16, "KR17 Vrel");
  GroundObjectRecord ground{};
  ground.object_number = 54;
  Object3dInstance mobile{};
  mobile.object_number = 222;
  quick_start_score = 1234;
  struct Case {
    int32_t flow, kind;
    void* object;
    const char *line1, *line2;
  };
  const Case cases[] = {
      {GAME_FLOW_QUICK_START, TARGET_NONE, nullptr, "No Target", "SCORE : 1234"},
      {GAME_FLOW_QUICK_START, TARGET_GROUND_OBJECT, &ground, "BMP2(APC)", "SCORE : 1234"},
      {GAME_FLOW_QUICK_START, TARGET_FIXED_POINT, nullptr, "No Target", "SCORE : 1234"},
      {GAME_FLOW_SINGLE_MISSIONS, TARGET_MOBILE_OBJECT, &mobile, "KR17 Vrel", "second"},
      {GAME_FLOW_CAMPAIGN, TARGET_NONE, nullptr, "No Target", "second"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line1 + std::string(" / ") + c.line2);
    initialise_comms_panel();
    set_game_flow(c.flow);
    add_comms_panel_message("first", 2, 10);
    add_comms_panel_message("second", 1, 10);
    update_comms_panel();  // both shown and gone
    silicon_gunner.current_target = {};
    silicon_gunner.current_target.kind = c.kind;
    silicon_gunner.current_target.object = c.object;
    update_comms_panel();
    EXPECT_EQ(line1(), c.line1);
    EXPECT_EQ(line2(), c.line2);
  }
  release_3d_object_library();
}

// What the panel copies is bounded: a timed message's text to its field, a
// changing message's buffer to the line. Neither buffer below ends in a
// terminator, so a read past the bound is caught by the address checks.
TEST_F(CommsPanel, CopiedTextsStopAtTheirBounds) {
  const auto timed = std::make_unique<char[]>(COMMS_TEXT_SIZE - 1);
  std::fill_n(timed.get(), COMMS_TEXT_SIZE - 1, 't');
  add_comms_panel_message(timed.get(), 1, 100);
  EXPECT_EQ(std::string(comms.comms_panel[0].text), std::string(COMMS_TEXT_SIZE - 1, 't'));

  const auto changing = std::make_unique<char[]>(COMMS_LINE_SIZE - 1);
  std::fill_n(changing.get(), COMMS_LINE_SIZE - 1, 'c');
  add_comms_panel_changing_message(changing.get(), 2);
  update_comms_panel();
  EXPECT_EQ(line1(), std::string(COMMS_LINE_SIZE - 1, 'c'));
  EXPECT_EQ(line2(), std::string(COMMS_TEXT_SIZE - 1, 't'));
}

// The panel on a seat's panoramic picture, which starts as plain metal.
class CommsPanelDrawing : public CommsPanel {
 protected:
  static constexpr int32_t WIDTH = 1920, HEIGHT = 480;
  static constexpr uint8_t METAL = 238;
  void SetUp() override {
    CommsPanel::SetUp();
    initialise_solid_colours();
    pixels_.assign(WIDTH * HEIGHT, METAL);
    screen_ = assign_screen(WIDTH, HEIGHT, 0, pixels_.data());
    set_active_screen(screen_);
  }
  void TearDown() override {
    destroy_screen(screen_);
    view_mode = VIEW_NONE;
    CommsPanel::TearDown();
  }
  uint8_t at(int32_t x, int32_t y) const { return pixels_[y * WIDTH + x]; }
  // The block with a margin of metal round it.
  struct Around {
    int32_t x, y, width, height;
  };
  static Around around(int32_t x, int32_t y) {
    return {x - 4, y - 3, COMMS_PANEL_WIDTH + 8, COMMS_PANEL_HEIGHT + 6};
  }
  uint32_t checksum(const Around& a) const {
    return test_support::picture_checksum(&pixels_[a.y * WIDTH + a.x], a.width, a.height, WIDTH);
  }
  // For looking at only: grey metal, the panel's dark glass and pale green
  // ink as the sample palettes have them.
  void picture(const Around& a, const std::string& suffix) const {
    uint8_t palette[256 * 3];
    for (int i = 0; i < 256; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = 120;
    const uint8_t background[3] = {10, 10, 10}, ink[3] = {166, 189, 162};
    std::copy_n(background, 3, palette + 3 * COMMS_PANEL_BACKGROUND);
    std::copy_n(ink, 3, palette + 3 * COMMS_PANEL_INK);
    test_support::write_test_picture(test_support::test_picture_name(suffix),
                                     &pixels_[a.y * WIDTH + a.x], a.width, a.height, WIDTH, palette);
  }
  std::vector<uint8_t> pixels_;
  Screen* screen_ = nullptr;
};

TEST_F(CommsPanelDrawing, BothSeatsShowTwoUpperCaseLinesClippedToTheBlock) {
  static char warning[] = "Pull up pull up";
  struct Seat {
    int32_t view, x, y;
    uint32_t checksum;
  };
  // The same picture in either seat, in its own place.
  const Seat seats[] = {{VIEW_PILOT, PILOTS_COMMS_PANEL_X, PILOTS_COMMS_PANEL_Y, 0x70537fba},
                        {VIEW_CO_PILOT, GUNNERS_COMMS_PANEL_X, GUNNERS_COMMS_PANEL_Y, 0x70537fba}};
  for (const Seat& seat : seats) {
    SCOPED_TRACE(seat.view);
    initialise_comms_panel();
    std::fill(pixels_.begin(), pixels_.end(), METAL);
    add_comms_panel_changing_message(warning, 3);
    // Too long for the block: the drawing stops at its right edge.
    add_comms_panel_message("wingman: engaging all targets", 2, 400);
    add_comms_panel_message("Gear Down", 1, 400);  // waits below the two
    view_mode = seat.view;
    draw_comms_panel();
    EXPECT_STREQ(comms.comms_panel_string1, "PULL UP PULL UP");
    EXPECT_STREQ(comms.comms_panel_string2, "WINGMAN: ENGAGING ALL TARGETS");
    EXPECT_STREQ(warning, "Pull up pull up");  // the caller's buffer is its own
    EXPECT_EQ(comms.comms_panel[2].shown, 0);

    // Only the block changes: its background, and ink on the rows of each
    // line, out to the last column.
    int32_t ink_rows[2] = {0, 0};
    bool ink_in_last_column = false;
    for (int32_t y = 0; y < HEIGHT; ++y) {
      for (int32_t x = 0; x < WIDTH; ++x) {
        const bool inside = x >= seat.x && x < seat.x + COMMS_PANEL_WIDTH && y >= seat.y &&
                            y < seat.y + COMMS_PANEL_HEIGHT;
        const uint8_t p = at(x, y);
        if (!inside) {
          ASSERT_EQ(p, METAL) << x << ", " << y;
          continue;
        }
        ASSERT_TRUE(p == COMMS_PANEL_BACKGROUND || p == COMMS_PANEL_INK) << x << ", " << y;
        if (p != COMMS_PANEL_INK) continue;
        ink_in_last_column |= x == seat.x + COMMS_PANEL_WIDTH - 1;
        const int32_t row = y - seat.y;
        if (row >= 2 && row < 11) ++ink_rows[0];
        if (row >= 10 && row < 19) ++ink_rows[1];
      }
    }
    EXPECT_GT(ink_rows[0], 0);
    EXPECT_GT(ink_rows[1], 0);
    EXPECT_TRUE(ink_in_last_column);
    EXPECT_EQ(screen_x_min, 0);
    EXPECT_EQ(screen_y_min, 0);
    EXPECT_EQ(screen_x_max, WIDTH - 1);
    EXPECT_EQ(screen_y_max, HEIGHT - 1);
    const Around a = around(seat.x, seat.y);
    EXPECT_EQ(checksum(a), seat.checksum) << std::hex << checksum(a);
    picture(a, seat.view == VIEW_PILOT ? "pilot" : "gunner");
  }
}

TEST_F(CommsPanelDrawing, TheTargetLineWithNoMessageAndNoOtherView) {
  set_game_flow(GAME_FLOW_QUICK_START);
  quick_start_score = 2500;
  view_mode = VIEW_PILOT;
  draw_comms_panel();
  EXPECT_STREQ(comms.comms_panel_string1, "NO TARGET");
  EXPECT_STREQ(comms.comms_panel_string2, "SCORE : 2500");
  const Around a = around(PILOTS_COMMS_PANEL_X, PILOTS_COMMS_PANEL_Y);
  EXPECT_EQ(checksum(a), 0x5b717f57u) << std::hex << checksum(a);
  picture(a, "");

  install_debug_log();
  for (int32_t view : {VIEW_EXTERNAL, VIEW_TURRET, VIEW_OPTICS, VIEW_NONE}) {
    view_mode = view;
    EXPECT_EXIT(draw_comms_panel(), ::testing::ExitedWithCode(10), "Unknown view mode\\.");
  }
}

}  // namespace
}  // namespace vrel
