// The quick-start table: what enters it and where, the pilot's name typed
// into the new row, and the rows kept in the preferences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/config/preferences.h"
#include "library/system/input.h"
#include "library/testkit/test_support.h"
#include "library/ui/ui_object.h"
#include "source/menus/menu_screens.h"
#include "source/menus/pilot_log.h"
#include "source/menus/tests/menu_test_support.h"
#include "source/menus/top_ten.h"
#include "tools/data_builder/data_builder.h"

namespace vrel {
namespace {

class TopTenTable : public ::testing::Test {
 protected:
  // The table and the current pilot are globals that outlive a test, so each test starts with
  // cleared rows and with -1, which means no row is being named.
  void SetUp() override {
    menu_test::build_menus_over_samples(tree_);
    current_log = nullptr;
    top_ten = TopTen{{}, -1};
  }
  // The current log may point at a local variable of the test that has just ended, and the
  // keyboard object at a menu object, so neither pointer is left for the next test.
  void TearDown() override {
    keyboard_object = nullptr;
    current_log = nullptr;
  }

  // Names each row after its starting place, which lets a test see where a row went after the
  // table has shifted. It takes at most as many scores as the table has rows.
  static void fill(std::initializer_list<int32_t> scores) {
    int32_t i = 0;
    for (int32_t s : scores) {
      top_ten.hi_score_table[i].score = s;
      std::snprintf(top_ten.hi_score_table[i].name, TOP_TEN_NAME_SIZE, "row %d", static_cast<int>(i + 1));
      ++i;
    }
  }
  static std::vector<int32_t> scores() {
    std::vector<int32_t> out;
    for (const TopTenEntry& e : top_ten.hi_score_table) out.push_back(e.score);
    return out;
  }
  // Sends the key to the row being named, so a score must have entered the table first: with -1
  // there is no such row to index.
  static void key(int32_t character) {
    InputEvent e{EVENT_KEY, 0, character, 0, 0};
    notify_topten_name_text(top_ten_names[top_ten.last_high_score], &e);
  }

  test_support::TemporaryTree tree_;
};

TEST_F(TopTenTable, AScoreEntersBelowEveryRowItDoesNotBeat) {
  struct Case {
    int32_t score;
    int32_t row;  // -1: not entered
    std::vector<int32_t> after;
  } const cases[] = {
      {0, -1, {100, 90, 80, 70, 60, 50, 40, 30, 20, 10}},
      {10, -1, {100, 90, 80, 70, 60, 50, 40, 30, 20, 10}},   // equal to the tenth
      {11, 9, {100, 90, 80, 70, 60, 50, 40, 30, 20, 11}},
      {80, 3, {100, 90, 80, 80, 70, 60, 50, 40, 30, 20}},    // below the equal score
      {500, 0, {500, 100, 90, 80, 70, 60, 50, 40, 30, 20}},  // the tenth drops out
  };
  // The table is filled again for each case because an entered score shifts the rows below it.
  for (const Case& c : cases) {
    fill({100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
    record_quick_start_score(c.score);
    EXPECT_EQ(top_ten.last_high_score, c.row) << c.score;
    EXPECT_EQ(scores(), c.after) << c.score;
    // For 80, which lands at index 3, index 2 must still hold "row 3" and index 4 must hold "row
    // 4", moved down with its name. Row 0 has no neighbour above and row 9 none below.
    if (c.row > 0) {
      EXPECT_EQ(std::string(top_ten.hi_score_table[c.row - 1].name), "row " + std::to_string(c.row));
      if (c.row < 9) {
        EXPECT_EQ(std::string(top_ten.hi_score_table[c.row + 1].name), "row " + std::to_string(c.row + 1));
      }
    }
  }
  fill({7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
  record_quick_start_score(7);
  EXPECT_EQ(top_ten.last_high_score, -1) << "ten equal scores keep out an eleventh";
}

TEST_F(TopTenTable, TheNewRowIsNamedAfterThePilotAndTypedUpToThirtyCharacters) {
  // A pilot's name longer than the row's field is cut to what it holds.
  PilotLog log{};
  current_log = &log;
  set_log_name(&log, "Colonel Aleksandr Ivanovich Pokryshkin-Kozhedub");
  fill({100, 90, 80, 70, 60, 50, 40, 30, 20, 10});
  record_quick_start_score(1000);
  ASSERT_EQ(top_ten.last_high_score, 0);
  EXPECT_EQ(std::string(top_ten.hi_score_table[0].name), "Colonel Aleksandr Ivanovich Po");
  EXPECT_EQ(keyboard_object, top_ten_names[0]);
  // Copies the new name from the table into its text object. The key handler edits the object's
  // text, so this has to come before the first key.
  do_top_ten();
  EXPECT_EQ(get_object_text_selected_line(top_ten_names[0]), 0) << "the new row is highlighted";
  EXPECT_EQ(get_object_text_selected_line(top_ten_names[1]), -1);
  EXPECT_EQ(cursor_flag, 1);

  // Escape empties the name but does not end the entry, so the keys below still count.
  key(27);
  EXPECT_EQ(std::string(top_ten.hi_score_table[0].name), "");
  key(8);
  EXPECT_EQ(std::string(top_ten.hi_score_table[0].name), "") << "backspace on nothing";
  // The letters run from a to z and then a to e. The thirty-first key, the second e, finds the
  // field full and is dropped.
  for (int i = 0; i < 31; ++i) key('a' + i % 26);
  EXPECT_EQ(std::string(top_ten.hi_score_table[0].name), "abcdefghijklmnopqrstuvwxyzabcd");
  // Backspace takes the final d, leaving 29 characters, and the two keys after it change nothing.
  key(8);
  key(0x80 | 'x');  // neither of these is a character
  key(0);
  EXPECT_EQ(std::string(top_ten.hi_score_table[0].name), "abcdefghijklmnopqrstuvwxyzabc");
  int score = 0;
  char saved[64] = "";
  ASSERT_TRUE(get_preferences_string("Quick Start Name 1", saved, sizeof saved));
  EXPECT_STREQ(saved, "abcdefghijklmnopqrstuvwxyzabc") << "each key saves the table";
  // The keys are numbered from 1, so the second score is the old leader of 100, pushed down by the
  // 1000.
  ASSERT_TRUE(get_preferences_int("Quick Start Score 2", &score));
  EXPECT_EQ(score, 100);
  // Return gives up the keyboard and parks the cursor at -100, 100 with its flag at 0. The redraw
  // that follows must keep that position.
  key(10);
  EXPECT_EQ(keyboard_object, nullptr);
  EXPECT_EQ(cursor_x, -100);
  EXPECT_EQ(cursor_y, 100);
  EXPECT_EQ(cursor_flag, 0);
  EXPECT_EQ(get_object_text_selected_line(top_ten_names[0]), 0) << "the row stays highlighted";

  // Without a pilot the name starts empty.
  current_log = nullptr;
  // 2000 beats the 1000 on top, so row 0 is the new row once more and its old name moves down with
  // its score.
  record_quick_start_score(2000);
  EXPECT_EQ(std::string(top_ten.hi_score_table[0].name), "");
}

TEST_F(TopTenTable, TheRowsComeFromThePreferencesWithBlankForAMissingName) {
  // These scores exist only in memory, so a 5 that survives the loading shows that its key was
  // missing.
  for (int i = 0; i < TOP_TEN_ROWS; ++i) top_ten.hi_score_table[i].score = 5;
  set_preferences_int("Quick Start Score 1", 900);
  set_preferences_string("Quick Start Name 1", "A name of forty characters for the table");
  set_preferences_string("Quick Start Name 3", "Short");
  // Any value but 0 would do; it shows that loading the table also resets the running score.
  quick_start_score = 77;
  initialise_top_ten();
  EXPECT_EQ(quick_start_score, 0);
  EXPECT_EQ(top_ten.hi_score_table[0].score, 900);
  EXPECT_EQ(top_ten.hi_score_table[1].score, 5) << "a missing score key leaves the row's score";
  EXPECT_EQ(std::string(top_ten.hi_score_table[0].name), "A name of forty characters for");
  EXPECT_EQ(std::string(top_ten.hi_score_table[1].name), "Blank");
  EXPECT_EQ(std::string(top_ten.hi_score_table[2].name), "Short");
  // Shown, the scores stand right-aligned on one edge.
  do_top_ten();
  // A score of three digits and one of a single digit start at different places and must end at
  // the same one.
  EXPECT_EQ(get_object_right(top_ten_scores[0]), get_object_right(top_ten_scores[1]));
  EXPECT_STREQ(get_object_text(top_ten_scores[0]), "900");
}

}  // namespace
}  // namespace vrel
