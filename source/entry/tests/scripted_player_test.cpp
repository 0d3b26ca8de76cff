// The scripted player against the real program: through the intro to the
// main menu, a screen and back by the pointer, a control that is not shown,
// and the exit key in a process of its own.
#include "source/tests/scripted_player.h"

#include <gtest/gtest.h>

#include "library/ui/ui_repaint.h"
#include "source/menus/front_end.h"
#include "source/menus/menu_screens.h"

namespace vrel {
namespace {

using scripted_player::PlayerProcess;
using scripted_player::ProcessEnd;
using scripted_player::ScriptedPlayer;

TEST(ScriptedPlayer, PressesThroughTheIntroAndWorksTheMenusByThePointer) {
  ScriptedPlayer player;
  ASSERT_TRUE(player.started());
  EXPECT_GE(player.intro_checksums().size(), 2u) << "Space cut the film and then the title short";
  ASSERT_GT(screen_stack_pointer, 0);
  EXPECT_EQ(screen_stack[screen_stack_pointer - 1], main_screen);

  player.move_pointer(10, 10);
  ASSERT_TRUE(player.settle());
  const uint32_t main_menu = player.screen_checksum();
  EXPECT_NE(main_menu, 0u);

  ASSERT_TRUE(player.click("menuscrn\\flight.bbm"));
  EXPECT_EQ(screen_stack[screen_stack_pointer - 1], flight_screen);
  EXPECT_TRUE(player.find("menuscrn\\single.bbm"));
  EXPECT_FALSE(player.find("menuscrn\\flight.bbm")) << "the main screen's buttons are hidden";
  EXPECT_NE(player.screen_checksum(), main_menu);

  const ::testing::AssertionResult missing = player.click("No Such Button");
  EXPECT_FALSE(missing);
  EXPECT_NE(std::string(missing.message()).find("menuscrn\\single.bbm"), std::string::npos)
      << "the failure names what shows: " << missing.message();

  ASSERT_TRUE(player.click("Exit"));
  EXPECT_EQ(screen_stack[screen_stack_pointer - 1], main_screen);
  player.move_pointer(10, 10);
  ASSERT_TRUE(player.settle());
  EXPECT_EQ(player.screen_checksum(), main_menu) << "the same screen, the pointer in the same place";
}

TEST(ScriptedPlayer, AltXInAForkedProgramEndsItWithTheKeysCodeAndSavesThePreferences) {
  // The program's exit leaves its directory behind: the parent's, to look at.
  test_support::TemporaryTree tree;
  ASSERT_GT(data_builder::build_data_tree(tree.rop()), 0);
  PlayerProcess process(
      [](ScriptedPlayer& player) {
        EXPECT_TRUE(player.find("menuscrn\\quick.bbm"));
        player.key(EXIT_KEY_ALT_X);
        ADD_FAILURE() << "Alt+X did not end the program";
      },
      tree.rop(), scripted_player::PLAYED_BEFORE_PREFERENCES, tree.cwd());
  const ProcessEnd end = process.wait(120);
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.exit_code, EXIT_KEY_ALT_X & 0xff);
  EXPECT_TRUE(end.script_passed);
  EXPECT_NE(test_support::read_text_file(tree.in_cwd("prefs.cfg")).find("Quick Start Game Runs=2"), std::string::npos)
      << "the run counted and saved on the way out";
}

}  // namespace
}  // namespace vrel
