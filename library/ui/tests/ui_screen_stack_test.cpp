// The screen stack: one shown screen at a time, fades of exactly ten steps
// through black, and the pops the stack cannot serve.
#include <gtest/gtest.h>

#include <vector>

#include "library/graphics/palette.h"
#include "library/ui/tests/ui_test_support.h"

namespace vrel {
namespace {

// Builds a root with three screens and checks, after pushes and pops, which one is displayable and
// what the global stack holds. A recorder installed as the retrace hook stores the fade level at
// each call, so a fading switch leaves a list of levels and a dark one leaves the list empty. The
// stack outlives a test body, so each case relies on the fixture's restore to begin with an empty
// one.
std::vector<int32_t> fade_levels;
void record_fade_level() { fade_levels.push_back(fade_to_black->level); }

struct StackTree {
  UiObject* root = ui_test::make_root();
  UiObject* main = create_object(UI_AREA, root, "Main", TAG_PARENT_AREA, 0);
  UiObject* options = create_object(UI_AREA, root, "Options", TAG_PARENT_AREA, 0);
  UiObject* briefing = create_object(UI_AREA, root, "Briefing", TAG_PARENT_AREA, 0);
  StackTree() {
    fade_levels.clear();
    ui_vertical_retrace = record_fade_level;
  }
  std::vector<int32_t> shown() const {
    std::vector<int32_t> flags;
    for (const UiObject* s : {main, options, briefing}) flags.push_back(get_object_displayable(s));
    return flags;
  }
  std::vector<UiObject*> stack() const {
    return std::vector<UiObject*>(screen_stack, screen_stack + screen_stack_pointer);
  }
};

// The product needs 64 bits, since 9 * 0x7FFFFFFF does not fit in 32. The list runs 0, 214748364
// and so on up to 1932735282, so the full level itself is not recorded.
std::vector<int32_t> ten_step_fade() {
  std::vector<int32_t> levels;
  for (int64_t k = 0; k < 10; ++k) levels.push_back(static_cast<int32_t>(k * 0x7FFFFFFF / 10));
  return levels;
}

TEST(UiScreenStack, PushAndPopFadeThroughBlackInTenStepsAndShowOneScreen) {
  StackTree tree;
  push_screen(tree.main);
  EXPECT_EQ(fade_levels, ten_step_fade());
  EXPECT_EQ(fade_to_black->level, 0) << "faded in again at once";
  EXPECT_EQ(tree.shown(), (std::vector<int32_t>{1, 0, 0}));
  ASSERT_FALSE(ui_test::queued_areas().empty());
  // Edges are inclusive, so this rectangle is the whole 640 by 480 display, queued ahead of
  // anything else.
  EXPECT_EQ(ui_test::queued_areas().front(), (std::vector<int32_t>{0, 0, 639, 479}));

  fade_levels.clear();
  push_screen(tree.options);
  EXPECT_EQ(tree.shown(), (std::vector<int32_t>{0, 1, 0}));
  fade_levels.clear();
  pop_screen();
  EXPECT_EQ(fade_levels, ten_step_fade());
  EXPECT_EQ(fade_to_black->level, 0);
  EXPECT_EQ(tree.shown(), (std::vector<int32_t>{1, 0, 0}));
  EXPECT_EQ(tree.stack(), (std::vector<UiObject*>{tree.main}));
}

TEST(UiScreenStack, PushingAScreenAlreadyStackedCutsTheStackBackToIt) {
  StackTree tree;
  // The keyboard object is a screen other than the one pushed, yet the push must still clear it.
  keyboard_object = tree.options;
  push_screen_dark(tree.main);
  EXPECT_EQ(keyboard_object, nullptr);
  push_screen_dark(tree.options);
  push_screen_dark(tree.briefing);
  // Options already sits at index 1, so Briefing above it is dropped and no fourth entry appears.
  push_screen_dark(tree.options);
  EXPECT_EQ(tree.stack(), (std::vector<UiObject*>{tree.main, tree.options}));
  EXPECT_EQ(tree.shown(), (std::vector<int32_t>{0, 1, 0}));
  EXPECT_TRUE(fade_levels.empty()) << "the dark forms never fade";
  pop_screen_dark();
  EXPECT_EQ(tree.shown(), (std::vector<int32_t>{1, 0, 0}));
}

TEST(UiScreenStack, A33rdScreenIsShownWithoutBeingStackedAndALastPopKeepsTheScreen) {
  StackTree tree;
  std::vector<UiObject*> screens;
  for (int i = 0; i < SCREEN_STACK_SIZE; ++i) {
    screens.push_back(create_object(UI_AREA, tree.root, "S", TAG_PARENT_AREA, 0));
    push_screen_dark(screens.back());
  }
  push_screen_dark(tree.briefing);
  EXPECT_EQ(screen_stack_pointer, SCREEN_STACK_SIZE);
  EXPECT_EQ(screen_stack[SCREEN_STACK_SIZE - 1], screens.back());
  EXPECT_EQ(get_object_displayable(tree.briefing), 1);
  EXPECT_EQ(get_object_displayable(screens.back()), 0);

  // Only the pointer is reset, so Briefing is still displayable though it was never stacked.
  // Pushing Main must hide it all the same, as the check of shown() below requires.
  screen_stack_pointer = 0;
  push_screen_dark(tree.main);
  pop_screen();
  pop_screen_dark();
  EXPECT_EQ(tree.stack(), (std::vector<UiObject*>{tree.main}));
  EXPECT_EQ(tree.shown(), (std::vector<int32_t>{1, 0, 0}));
  EXPECT_TRUE(fade_levels.empty()) << "nothing to go back to: no fade";
  push_screen(nullptr);
  EXPECT_EQ(tree.stack(), (std::vector<UiObject*>{tree.main}));
}

}  // namespace
}  // namespace vrel
