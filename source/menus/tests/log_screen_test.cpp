// The pilot log screen over a fixture of users: pilots created, named,
// renamed and deleted with the files each action leaves, users renamed
// (blanks kept through a restart) and switched, the detail column, and
// leaving only with an active pilot.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/config/preferences.h"
#include "library/graphics/screen.h"
#include "library/system/input.h"
#include "library/system/keys.h"
#include "library/testkit/test_support.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/menus/game_flow.h"
#include "source/menus/log_screen.h"
#include "source/menus/menu_screens.h"
#include "source/menus/pilot_log.h"
#include "source/menus/tests/menu_test_support.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

using test_support::path_exists;
using test_support::read_text_file;
using test_support::TemporaryTree;
using test_support::write_text_file;

// A null object, and one with no text set, both read as "", so a missing text shows up as a failed
// comparison instead of a crash.
std::string text_of(const UiObject* o) { return o && o->text.text ? o->text.text : ""; }

// The rename box shares its name with the Rename button: look for buttons.
UiObject* find_button(UiObject* o, const std::string& name) {
  // The object is tested before its children, so the search runs depth first and the first push
  // button of that name in tree order wins.
  if (name == o->name && o->kind == UI_PUSH_BUTTON) return o;
  for (UiObject* c = o->first_child; c; c = c->next_sibling)
    if (UiObject* found = find_button(c, name)) return found;
  return nullptr;
}

// Sends the action straight to the button's handler, shown or hidden, so a test can press a button
// the player could not reach. The fatal assertion leaves just this helper; the calling test
// carries on after it.
void press(const char* name) {
  UiObject* button = find_button(log_screen, name);
  ASSERT_NE(button, nullptr) << name;
  InputEvent e{EVENT_ACTION, 0, 0, 0, 0};
  notify(button, &e);
}

// Each character typed on the keyboard (Shift for capitals) and routed as
// the toolkit routes what the input ring gives, releases included.
void type(const std::string& keys) {
  // The rename box must already hold the keyboard, so a press or click that opens it comes first.
  ASSERT_EQ(keyboard_object, log_screen_rename_text);
  for (char k : keys) {
    const auto c = static_cast<uint8_t>(k);
    int32_t scan = 0, shifted = 0;
    // Scan code 0 doubles as "not found", hence the start at 1. The plain table is tried before
    // the shifted one: 'I' is found in shift_table and sets shifted, while 'v' needs no Shift.
    for (int32_t i = 1; i < 128 && !scan; ++i) {
      if (normal_table[i] == c) scan = i;
      else if (shift_table[i] == c) scan = i, shifted = 1;
    }
    ASSERT_NE(scan, 0) << k;
    // Shift has to go down before the key and come up after its release, or the capital would
    // arrive as a small letter.
    if (shifted) windows_key_int(KEY_LEFT_SHIFT);
    windows_key_int(scan);
    windows_key_int(scan | KEY_RELEASE);
    if (shifted) windows_key_int(KEY_LEFT_SHIFT | KEY_RELEASE);
  }
  // Events are drained once the whole string is queued, so the ring must have room for it: 40
  // letters and a newline make 82 key codes.
  InputEvent e{};
  while (get_event(&e)) route_event(&e);
}

void click_line(int32_t line) {
  InputEvent e{EVENT_MOUSE_BUTTON, 1, log_entries->x1 + 5,
               log_entries->y1 + line * log_entries->text.font->cell_height + 2, 0};
  notify_log_entries(log_entries, &e);
}

bool shown(const UiObject* o) { return get_object_displayable(o) != 0; }

// Each test starts with a newly loaded set of logs in a tree of its own, where user 3 has a name
// and nobody has a pilot file yet.
class LogScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    // The logs are global and outlive a test, so whatever is still loaded goes before the new tree
    // is read.
    free_logs();
    std::vector<data_builder::DataFile> files;
    data_builder::add_toolkit_files(files);
    data_builder::add_menu_screen_files(files);
    menu_test::write_data_files(tree_, files);
    set_preferences_filename("prefs.cfg");
    test_support::make_directories(tree_.in_cwd("log"));
    // Written before load_logs, which picks up the user names. The name follows the "1 ", and the
    // closing zero byte is added by hand because std::string drops the literal's own.
    write_text_file(tree_.in_cwd("log/user.3"), std::string("1 Red Squadron") + '\0');
    menu_test::use_menu_display();
    create_menu_objects();
    load_logs();
    set_game_flow(GAME_FLOW_NONE);
    open();
  }
  void TearDown() override { free_logs(); }

  void open() {
    InputEvent e{EVENT_DISPLAYABLE_CHANGED, 1, 0, 0, 0};
    notify_log_screen(log_screen, &e);
  }
  // User first, then pilot number: log_file(0, 2) is log/log0.2.
  std::string log_file(int32_t user, int32_t number) const {
    return tree_.in_cwd("log/log" + std::to_string(user) + "." + std::to_string(number));
  }
  static int32_t count_logs() {
    int32_t n = 0;
    for (PilotLog* log = get_first_log(); log; log = get_next_log(log)) ++n;
    return n;
  }

  TemporaryTree tree_;
};

TEST_F(LogScreen, PilotsAreCreatedNamedAndDeletedWithTheirOwnFilesOnly) {
  ASSERT_EQ(count_logs(), 1);  // the Immortal, log 1
  EXPECT_EQ(text_of(log_entries), get_log_long_name(current_log));
  EXPECT_STREQ(text_of(log_users[3]).c_str(), "Red Squadron");

  press("Log Create");
  ASSERT_EQ(count_logs(), 2);
  EXPECT_EQ(get_log_rank(current_log), PILOT_RANK_SERGEANT);
  EXPECT_EQ(get_log_status(current_log), PILOT_STATUS_ACTIVE);
  EXPECT_TRUE(shown(log_screen_rename_box));
  EXPECT_EQ(text_of(log_screen_rename_title), "Name Log");
  // The file is there before a name has been typed.
  EXPECT_TRUE(path_exists(log_file(0, 2)));
  // The backspace takes back the x, leaving "Ivan"; the newline accepts the name, closes the box
  // and gives up the keyboard.
  type("Ix\bvan\n");
  EXPECT_STREQ(get_log_name(current_log), "Ivan");
  EXPECT_FALSE(shown(log_screen_rename_box));
  EXPECT_EQ(keyboard_object, nullptr);
  EXPECT_EQ(log_entries->text.selected_line, 1);
  EXPECT_NE(text_of(log_entries).find("Ivan"), std::string::npos);

  // An empty name is "de Fault"; Escape leaves the name as it was; a name
  // stops at 30 characters.
  press("Log Create");
  type("\n");
  EXPECT_STREQ(get_log_name(current_log), "de Fault");
  PilotLog* third = current_log;
  press("Log Rename");
  EXPECT_EQ(text_of(log_screen_rename_title), "Rename Log");
  type("\b\b\b\bXYZ\x1b");
  EXPECT_STREQ(get_log_name(third), "de Fault");
  press("Log Rename");
  type(std::string(40, 'k') + "\n");
  // The box opens on the old name and typing appends to it: the 8 characters of "de Fault" and 22
  // of the 40 typed make 30.
  EXPECT_EQ(std::string(get_log_name(third)), std::string("de Fault") + std::string(22, 'k'));

  // Delete asks first; the second press removes that pilot's file alone.
  click_line(1);
  ASSERT_STREQ(get_log_name(current_log), "Ivan");
  press("Log Delete");
  EXPECT_TRUE(shown(log_screen_error_box));
  EXPECT_EQ(count_logs(), 3);
  EXPECT_TRUE(path_exists(log_file(0, 2)));
  press("Log Delete");
  EXPECT_EQ(count_logs(), 2);
  EXPECT_FALSE(path_exists(log_file(0, 2)));
  EXPECT_TRUE(path_exists(log_file(0, 1)));
  // Deleting number 2 does not renumber the pilots after it.
  EXPECT_TRUE(path_exists(log_file(0, 3)));
  EXPECT_FALSE(shown(log_screen_error_box));

  // A question is not an answer for another pilot.
  click_line(1);
  press("Log Delete");
  click_line(0);
  press("Log Delete");
  EXPECT_EQ(text_of(log_screen_error_text), "Current Log Indestructable");
  press("Log Rename");
  EXPECT_EQ(text_of(log_screen_error_text), "Cannot Rename Pilot");
  EXPECT_EQ(count_logs(), 2);
  EXPECT_TRUE(path_exists(log_file(0, 1)));
  EXPECT_TRUE(path_exists(log_file(0, 3)));
}

TEST_F(LogScreen, EmptyLinesCreateUntilTheListHoldsTen) {
  click_line(5);
  EXPECT_EQ(count_logs(), 2);
  type("\n");
  // n is the number of pilots so far: the Immortal and the one the click made. Each newline closes
  // the name box before the next is created.
  for (int32_t n = 2; n < USER_LOGS; ++n) {
    press("Log Create");
    type("\n");
  }
  EXPECT_EQ(count_logs(), USER_LOGS);
  EXPECT_FALSE(shown(log_create_button));
  // The button is hidden but press still reaches its handler, which must itself refuse an eleventh
  // pilot, as must a click below the last line.
  press("Log Create");
  click_line(12);
  EXPECT_EQ(count_logs(), USER_LOGS);
  for (int32_t n = 1; n <= USER_LOGS; ++n) EXPECT_TRUE(path_exists(log_file(0, n))) << n;
}

TEST_F(LogScreen, UsersAreRenamedWholeAndSwitched) {
  press("User Rename");
  EXPECT_EQ(text_of(log_screen_rename_title), "Rename User");
  // A user name stops at 15 characters, so the last two of these 17 are lost.
  type("Night Owls Flight\n");
  EXPECT_STREQ(pilot_logs.log_user_name[0], "Night Owls Flig");
  EXPECT_EQ(read_text_file(tree_.in_cwd("log/user.0")), std::string("1 Night Owls Flig") + '\0');
  EXPECT_EQ(text_of(log_users[0]), "Night Owls Flig");

  // Switching saves the user left and loads the other's pilots.
  InputEvent go{EVENT_ACTION, 0, 0, 0, 0};
  notify(log_users[3], &go);
  EXPECT_EQ(pilot_logs.current_user_log, 3);
  EXPECT_TRUE(get_object_on(log_users[3]));
  EXPECT_FALSE(get_object_on(log_users[0]));
  // User 3 had a name but no pilots; switching to him gives him a first pilot with a file.
  EXPECT_TRUE(path_exists(log_file(3, 1)));
  press("Log Create");
  type("Olga\n");
  InputEvent hidden{EVENT_DISPLAYABLE_CHANGED, 0, 0, 0, 0};
  // Hiding the screen records the current user, which the restart below depends on.
  notify_log_screen(log_screen, &hidden);
  EXPECT_EQ(read_text_file(tree_.in_cwd("log/current.log")), std::string("3") + '\0');

  // A restart reads both names back with their blanks and the user's pilot.
  free_logs();
  load_logs();
  EXPECT_STREQ(pilot_logs.log_user_name[0], "Night Owls Flig");
  EXPECT_STREQ(pilot_logs.log_user_name[3], "Red Squadron");
  EXPECT_EQ(pilot_logs.current_user_log, 3);
  ASSERT_NE(current_log, nullptr);
  EXPECT_STREQ(get_log_name(current_log), "Olga");
}

TEST_F(LogScreen, TheDetailShowsTimesMissionsAndCampaigns) {
  press("Log Create");
  type("Pavel\n");
  // Times count 200 ticks to the second, 720000 to the hour: two hours and 125 seconds read
  // 02:02:05. The combat time is one tick short of a minute and is rounded down to 00:00:59.
  add_log_total_time(current_log, 2 * 720000 + 200 * 125);
  add_log_combat_time(current_log, 200 * 59 + 199);
  struct Case {
    int32_t vurav_level, afghan_level, won_vurav, won_afghan;
    const char* vurav, *afghan, *won;
  };
  // Levels 0 and 11 read Active, 1 Facing Defeat, 2 Retreat and 3 Inactive. The order of the rows
  // matters, since a campaign once won stays won for the rows after it.
  const Case cases[] = {
      {3, 0, 0, 0, "Inactive", "Active", ""},
      {2, 1, 1, 0, "Retreat", "Facing Defeat", "Vurav"},
      {11, 3, 1, 1, "Active", "Inactive", "Afghan, Vurav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.won);
    for (int32_t map : {1, 3}) {
      // The level goes to the current warzone, so the warzone is chosen first.
      set_log_current_campaign_warzone(current_log, map);
      set_log_current_campaign_level(current_log, map == 1 ? c.vurav_level : c.afghan_level);
    }
    if (c.won_vurav) set_log_campaign_won(current_log, 1);
    if (c.won_afghan) set_log_campaign_won(current_log, 3);
    update_log_screen();
    const std::string expected = std::string(get_log_status_string(current_log)) +
                                 "\n02:02:05\n00:00:59\n0\n0\n0\n0\n" + c.vurav + "\n\n" +
                                 c.afghan + "\n" + c.won;
    EXPECT_EQ(text_of(log_detail), expected);
  }
  EXPECT_NE(text_of(log_detail_heading).find("Campaigns Won:"), std::string::npos);

  // The screen as a player sees it, with all three medals, for VREL_TEST_PICTURES.
  for (int32_t& medal : current_log->medals) medal = 1;
  update_log_screen();
  push_screen(log_screen);
  while (repaint_head) update_screen();
  uint8_t palette[768];
  data_builder::make_menu_palette(palette);
  // Rows in the screen's memory are width + modulo apart, which need not equal the 640 pixels
  // drawn.
  test_support::write_test_picture(test_support::test_picture_name(), menu_screen->pixels, 640,
                                   480, menu_screen->width + menu_screen->modulo, palette);
}

TEST_F(LogScreen, OnlyAnActivePilotLeavesTheScreen) {
  press("Log Create");
  type("Yuri\n");
  EXPECT_EQ(can_exit_log_screen(), 1);
  // The screen is not updated after this, so the exit check has to look at the pilot's status
  // itself.
  set_log_status(current_log, PILOT_STATUS_KILLED_IN_ACTION);
  // A refusal also puts up the error box with its reason.
  EXPECT_EQ(can_exit_log_screen(), 0);
  EXPECT_EQ(text_of(log_screen_error_text), "Log Not Active");
  press("Log Rename");
  EXPECT_EQ(text_of(log_screen_error_text), "Current Log Not Active");
  // Choosing the Immortal, who is active, opens the way out again, and the old error is gone.
  click_line(0);
  EXPECT_EQ(can_exit_log_screen(), 1);
  EXPECT_FALSE(shown(log_screen_error_box));
}

}  // namespace
}  // namespace vrel
