// Pilot logs on disc: byte-exact files, refused files kept as they are, the
// Immortal default, promotions and medals, campaigns and the cheat setting.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "library/config/preferences.h"
#include "library/testkit/test_support.h"
#include "source/game_thread.h"
#include "source/menus/missions.h"
#include "source/menus/pilot_log.h"
#include "source/models/flight_model.h"

namespace vrel {
namespace {

using test_support::path_exists;
using test_support::read_bytes;
using test_support::read_text_file;
using test_support::TemporaryTree;
using test_support::write_bytes;
using test_support::write_text_file;

// An hour count well after 1970, and the clock the tests move.
constexpr int32_t NOW_HOURS = 480000;
// Seconds, while the log files store hours: 480000 * 3600 = 1728000000 seconds reads back as hour
// 480000. SetUp puts the value back before each test.
int64_t clock_seconds = int64_t{NOW_HOURS} * 3600;
int64_t test_clock() { return clock_seconds; }

// The notice hook is a plain function with no fixture to write into, so the list lives at file
// scope and SetUp has to empty it.
std::vector<std::string> notices;
// Copies the text into a string, so the caller's buffer may go away afterwards.
void record_notice(const char* text) { notices.emplace_back(text); }

// A log file written field by field.
struct LogBytes {
  // Grows with each call. The builders return *this, so a whole file can be written as one chained
  // expression that ends in .bytes.
  std::vector<uint8_t> bytes;
  // Writes the characters and a closing NUL with no length in front, so the integers after it
  // start at offset text.size() + 1 and need not be aligned.
  LogBytes& name(const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return *this;
  }
  // Four bytes per value, lowest byte first, whatever the byte order of the machine: 720000 is
  // 0x000AFC80 and becomes 80 FC 0A 00. The cast to unsigned keeps the shifts well defined for
  // negative values, so the end mark -1 becomes FF FF FF FF.
  LogBytes& ints(std::initializer_list<int32_t> values) {
    for (int32_t value : values) {
      const auto v = static_cast<uint32_t>(value);
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(v >> shift));
    }
    return *this;
  }
};

// rank, status, total time, combat time, status date, indestructable, medals
LogBytes header(const std::string& name, int32_t rank = 3, int32_t status = 2,
                int32_t indestructable = 0) {
  // Nine integers, fields 0 to 8. The status date lies five hours back, so a log that is loaded
  // and saved without a status change must keep that older date and not take the current hour.
  return LogBytes{}.name(name).ints(
      {rank, status, 720000, 360000, NOW_HOURS - 5, indestructable, 0, 0, 0});
}

// A campaign pilot: single, training and campaign missions (one single and
// one campaign mission share a number), campaigns on maps 1 and 3, map 2 won.
std::vector<uint8_t> campaign_pilot() {
  // After the header come mission triples of map, number and outcome up to a -1, then the current
  // campaign's map. Three campaign blocks follow for maps 1 to 3, each starting with its level and
  // ending its pairs of number and outcome with -1. The maps won close the file, again with -1.
  // That makes 44 integers and 7 name bytes, 183 bytes in all; the field numbers in
  // BadLogsAreRefusedAndKeptAsTheyAre depend on this order.
  return header("Kovacs")
      .ints({1, 5, 3, 4, 1, 3, 1, 12, 3, 1, 12, 2, 3, 14, 4, -1})
      .ints({1})
      .ints({5, 4, 77, 12, 2, -1})
      .ints({3, 0, 0, -1})
      .ints({4, 2, 1234, 14, 4, -1})
      .ints({2, -1})
      .bytes;
}

// Nothing but the fields: an empty name, no missions, fresh campaigns.
std::vector<uint8_t> blank_pilot() {
  // The first -1 ends an empty mission list and the 0 after it means no current campaign. Each
  // group 3, 0, 0, -1 is an unflown campaign at the start level, and the last -1 ends an empty
  // list of maps won.
  return header("").ints({-1, 0, 3, 0, 0, -1, 3, 0, 0, -1, 3, 0, 0, -1, -1}).bytes;
}

// googletest makes a new fixture object for each test, so each one starts with its own empty tree.
// The logs, the clock and the hooks are globals that outlive the object, which is why SetUp and
// TearDown reset them by hand.
class PilotLogs : public ::testing::Test {
 protected:
  // Logs left in the global list would be counted by count_logs and could be picked as the current
  // pilot, so they go first. The clock and the hook must be in place before a test loads or saves,
  // as both stamp dates or give notices.
  void SetUp() override {
    free_logs();
    notices.clear();
    clock_seconds = int64_t{NOW_HOURS} * 3600;
    set_log_clock(test_clock);
    set_log_notice_hook(record_notice);
  }
  // Passing nullptr takes the test's clock and notice hook out again, so code that runs later in
  // the same program does not call into this file.
  void TearDown() override {
    free_logs();
    set_log_clock(nullptr);
    set_log_notice_hook(nullptr);
  }

  // The user comes first in the file name and the log number is the extension: log_path(3, 2) is
  // log/log2.3. The notices spell the same path with a backslash.
  std::string log_path(int32_t number, int32_t user = 0) const {
    return tree.in_cwd("log/log" + std::to_string(user) + "." + std::to_string(number));
  }
  // Walks the list in memory, not the directory, so a refused file that stays on disc is not
  // counted.
  int32_t count_logs() const {
    int32_t n = 0;
    for (PilotLog* log = get_first_log(); log; log = get_next_log(log)) ++n;
    return n;
  }
  // Looks for a part of the text, so a test can name the file concerned without repeating the
  // whole message.
  bool any_notice_has(const std::string& text) const {
    for (const std::string& notice : notices) {
      if (notice.find(text) != std::string::npos) return true;
    }
    return false;
  }

  // Holds the working directory's files for one test. As a member it is destroyed after TearDown
  // has freed the logs.
  TemporaryTree tree;
};

TEST_F(PilotLogs, WithoutFilesTheImmortalIsSavedAsLogOneOfUserZero) {
  load_logs();
  ASSERT_NE(current_log, nullptr);
  EXPECT_EQ(count_logs(), 1);
  EXPECT_STREQ(get_log_long_name(current_log), "Sergeant Immortal");
  EXPECT_STREQ(get_log_status_string(current_log), "Active");
  EXPECT_EQ(get_log_indestructable(current_log), 1);
  EXPECT_EQ(current_log->log_number, 1);
  // Rank 3 and status 2 are the sergeant and the active status checked above, both flying times
  // are 0, the date is the test clock's hour and the 1 marks the pilot as indestructable. The rest
  // matches the tail of blank_pilot.
  const std::vector<uint8_t> expected =
      LogBytes{}
          .name("Immortal")
          .ints({3, 2, 0, 0, NOW_HOURS, 1, 0, 0, 0, -1, 0, 3, 0, 0, -1, 3, 0, 0, -1, 3, 0, 0, -1, -1})
          .bytes;
  // Compared before save_logs is called, so load_logs itself must have written the new pilot to
  // disc.
  EXPECT_EQ(read_bytes(log_path(1)), expected);
  EXPECT_TRUE(notices.empty());

  EXPECT_EQ(save_logs(), 1);
  // current.log holds the user's number as text with a NUL. user.0 holds the current log's number,
  // a space and the user's name, which is empty here, so the space is followed directly by the
  // NUL.
  EXPECT_EQ(read_bytes(tree.in_cwd("log/current.log")), (std::vector<uint8_t>{'0', 0}));
  EXPECT_EQ(read_bytes(tree.in_cwd("log/user.0")), (std::vector<uint8_t>{'1', ' ', 0}));
}

// Each file goes through load and save twice, so a value that shifts a little on every pass would
// show. The saved file overwrites the one that was read, which works because load_log gives the
// log number 3 and save_log goes back to that number.
TEST_F(PilotLogs, LogsComeBackByteForByte) {
  const std::vector<std::vector<uint8_t>> files = {campaign_pilot(), blank_pilot()};
  for (const std::vector<uint8_t>& file : files) {
    free_logs();
    write_bytes(log_path(3), file);
    PilotLog* log = create_log();
    ASSERT_EQ(load_log(log, 3), 1);
    ASSERT_EQ(save_log(log), 1);
    EXPECT_EQ(read_bytes(log_path(3)), file);
    // The first log is still in the list at this point. The new one is read from the file just
    // saved, so it depends on what reached the disc and not on what the first log held.
    PilotLog* again = create_log();
    ASSERT_EQ(load_log(again, 3), 1);
    ASSERT_EQ(save_log(again), 1);
    EXPECT_EQ(read_bytes(log_path(3)), file);
  }
  EXPECT_TRUE(notices.empty());
}

// Mission 12 on map 1 appears twice in the pilot's triples, once as a success and once as a
// failure. The campaign block for map 1 lists 12 with outcome 2, so the failure belongs to the
// campaign and the success stays a single mission.
TEST_F(PilotLogs, CampaignMissionsCountOnceUnderTheirOwnMap) {
  write_bytes(log_path(1), campaign_pilot());
  PilotLog* log = create_log();
  ASSERT_EQ(load_log(log, 1), 1);
  // The pilot's triples stay the records; the campaign takes its own back.
  EXPECT_EQ(log->mission_count, 5);
  // The third argument tells single missions (0) from campaign missions (1). Without it the two
  // records for mission 12 could not be told apart.
  EXPECT_EQ(get_log_mission_state(log, MAP_VURAV, 0, 12), MISSION_SUCCESS);
  EXPECT_EQ(get_log_mission_state(log, MAP_VURAV, 1, 12), MISSION_FAILURE);
  EXPECT_EQ(get_log_mission_state(log, MAP_AFGHAN, 1, 14), MISSION_OUTSTANDING);
  // Map 4 (training) does not count: 2 successes, 1 failure, 1 outstanding.
  EXPECT_EQ(get_log_total_missions(log), 4);
  // The successes are missions 5 and 12 on map 1. The failure is the campaign's mission 12, and
  // the outstanding one is mission 14 on map 3.
  EXPECT_EQ(get_log_success_missions(log), 2);
  EXPECT_EQ(get_log_failed_missions(log), 1);
  EXPECT_EQ(get_log_outstanding_missions(log), 1);
  EXPECT_EQ(get_log_current_campaign_warzone(log), MAP_VURAV);
  EXPECT_EQ(get_log_current_campaign_level(log), 5);
  EXPECT_EQ(get_log_current_campaign_mission_state(log, 12), MISSION_FAILURE);
  EXPECT_EQ(get_log_campaign_level(log, MAP_AFGHAN), 4);
  EXPECT_EQ(get_log_campaign_won(log, MAP_KOREA), 1);
  // Counted from the list of maps won, which holds just map 2 before its -1.
  EXPECT_EQ(log->campaigns_won, 1);
}

TEST_F(PilotLogs, BadLogsAreRefusedAndKeptAsTheyAre) {
  const std::vector<uint8_t> good = campaign_pilot();
  const std::size_t after_name = 7;  // "Kovacs" and its NUL
  // Changes one integer of the good file and leaves the rest alone, so the refusal can come from
  // that field alone. Field 9 starts at byte 7 + 9 * 4 = 43, the map of the first mission. A new
  // field in campaign_pilot moves the indices used below.
  auto with_int = [&](std::size_t field, int32_t value) {
    std::vector<uint8_t> file = good;
    const auto v = static_cast<uint32_t>(value);
    for (int b = 0; b < 4; ++b) file[after_name + field * 4 + b] = static_cast<uint8_t>(v >> (8 * b));
    return file;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
  };
  // The indices follow campaign_pilot: 0 to 8 are the header, 9 to 11 the first mission's map,
  // number and outcome, 25 the current campaign's map, 26 the level in the first campaign block
  // and 42 the first map won.
  std::vector<Case> cases = {
      {"a byte after the end", good},
      {"rank 8", with_int(0, 8)},
      {"status 12", with_int(1, 12)},
      {"indestructable 2", with_int(5, 2)},
      {"medal -1", with_int(8, -1)},
      {"map 5", with_int(9, 5)},
      {"mission number 1000", with_int(10, 1000)},
      {"outcome 5", with_int(11, 5)},
      {"campaign map 4", with_int(25, 4)},
      {"campaign level 12", with_int(26, 12)},
      {"won map 4", with_int(42, 4)},
      {"a name without its NUL", LogBytes{}.name(std::string(64, 'x')).bytes},
      {"empty", {}},
  };
  // The extra byte is added here because the list above can only copy the good file. Everything
  // before that byte is valid, so a loader that stops after the last field without checking for
  // the end would accept it.
  cases[0].file.push_back(0);
  LogBytes full = header("Full");
  // The mission numbers stay below the limit of 1000 and the outcomes are valid, so the count is
  // the one thing wrong with this file.
  for (int i = 0; i < LOG_MISSIONS + 1; ++i) full.ints({1, i % 900, 3});
  cases.push_back({"501 missions", full.ints({-1, 0, 3, 0, 0, -1, 3, 0, 0, -1, 3, 0, 0, -1, -1}).bytes});
  // The first -1 leaves the pilot without mission triples and the 1 picks map 1. Its block then
  // takes one pair more than CAMPAIGN_MISSIONS before its end mark.
  LogBytes crowded = header("Crowded").ints({-1, 1, 3, 0, 0});
  for (int i = 0; i < CAMPAIGN_MISSIONS + 1; ++i) crowded.ints({i, 3});
  cases.push_back({"65 campaign missions", crowded.ints({-1, 3, 0, 0, -1, 3, 0, 0, -1, -1}).bytes});
  // Steps of 3 against fields of 4 bytes make the cuts fall at each position inside an integer and
  // also between integers: 15 bytes are the name and exactly two fields. The file is 183 bytes
  // long, so the last cut is at 180 and the complete file is never among the cases.
  for (std::size_t cut = 0; cut < good.size(); cut += 3) {
    cases.push_back({"cut", std::vector<uint8_t>(good.begin(), good.begin() + cut)});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " at " + std::to_string(c.file.size()) + " bytes");
    // The tree is shared by all cases, so the logs and notices are cleared and log 1 is written
    // anew each time.
    free_logs();
    notices.clear();
    write_bytes(log_path(1), c.file);
    load_logs_files();
    // The refused file must not be rewritten, even though a new pilot is made in the same load.
    EXPECT_EQ(read_bytes(log_path(1)), c.file);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "Log Corrupt: log\\log0.1 is not loaded and is kept as it is.");
    // The player still has a pilot, under the next free number.
    ASSERT_EQ(count_logs(), 1);
    EXPECT_EQ(current_log->log_number, 2);
    EXPECT_EQ(get_log_name(current_log), std::string("Immortal"));
  }
}

// Files 1 and 4 hold the same Immortal. The one with the lower number is loaded, and the other is
// left on disc with a notice.
TEST_F(PilotLogs, ASecondImmortalIsNotLoadedButKept) {
  const std::vector<uint8_t> immortal = header("Immortal", 3, 2, 1)
                                            .ints({-1, 0, 3, 0, 0, -1, 3, 0, 0, -1, 3, 0, 0, -1, -1})
                                            .bytes;
  write_bytes(log_path(1), immortal);
  write_bytes(log_path(2), campaign_pilot());
  write_bytes(log_path(4), immortal);
  // The 2 names the pilot to make current. It is followed here, as an Immortal is already among
  // the logs and none has to be made.
  write_text_file(tree.in_cwd("log/user.0"), std::string("2 Anna") + '\0');
  load_logs_files();
  EXPECT_EQ(count_logs(), 2);
  EXPECT_EQ(current_log->log_number, 2);
  EXPECT_TRUE(path_exists(log_path(4)));
  EXPECT_TRUE(any_notice_has("log\\log0.4 holds a second Immortal pilot"));
  // A new pilot takes a number no file holds.
  PilotLog* fresh = create_log();
  ASSERT_EQ(save_log(fresh), 1);
  // Numbers 1 and 2 are loaded and 4 is held by the file that was not loaded, so the first free
  // number is 3.
  EXPECT_EQ(fresh->log_number, 3);
}

TEST_F(PilotLogs, UsersAndTheCurrentLogComeFromTheirFiles) {
  // Selects user 2, so the two logs written below as log2.1 and log2.2 are the ones loaded. The
  // names of the other users are read as well.
  write_text_file(tree.in_cwd("log/current.log"), std::string("2") + '\0');
  write_text_file(tree.in_cwd("log/user.0"), std::string("1 Zero") + '\0');
  write_text_file(tree.in_cwd("log/user.2"), std::string("2 Second") + '\0');
  write_text_file(tree.in_cwd("log/user.5"), std::string("7 AnameMuchTooLongForTheBox") + '\0');
  write_bytes(log_path(1, 2), campaign_pilot());
  write_bytes(log_path(2, 2), blank_pilot());
  load_logs();
  EXPECT_EQ(pilot_logs.current_user_log, 2);
  EXPECT_STREQ(pilot_logs.log_user_name[0], "Zero");
  EXPECT_STREQ(pilot_logs.log_user_name[2], "Second");
  // Cut to 15 characters. The 7 in that file names a log that does not exist, which does no harm
  // while user 5 is not selected.
  EXPECT_STREQ(pilot_logs.log_user_name[5], "AnameMuchTooLon");
  EXPECT_STREQ(pilot_logs.log_user_name[1], "");
  ASSERT_NE(current_log, nullptr);
  // Without an Immortal one is made, and it becomes the current pilot.
  EXPECT_EQ(count_logs(), 3);
  EXPECT_EQ(current_log->log_number, 3);
  // select_log counts from 0 through the list, so index 1 is the second log and not log number 1.
  EXPECT_EQ(select_log(1)->log_number, 2);

  // The user being left is saved first: user.2 now names log 3, the Immortal that became current.
  // User 0 has no log files, so the single log counted afterwards is a new Immortal.
  change_user_log(0);
  EXPECT_EQ(pilot_logs.current_user_log, 0);
  EXPECT_EQ(read_text_file(tree.in_cwd("log/user.2")), std::string("3 Second") + '\0');
  EXPECT_EQ(count_logs(), 1);
  EXPECT_TRUE(path_exists(log_path(3, 2)));

  // A number out of range, a negative one, a letter and an empty text all fall back to user 0. The
  // file is written again in each round, so no round depends on what the one before left there.
  for (const char* bad : {"12", "-1", "x", ""}) {
    SCOPED_TRACE(bad);
    free_logs();
    write_text_file(tree.in_cwd("log/current.log"), std::string(bad) + '\0');
    load_logs();
    EXPECT_EQ(pilot_logs.current_user_log, 0);
  }
}

TEST_F(PilotLogs, FailedWritesAreReported) {
  // A plain file takes the directory's name, so nothing below log can be created and each write
  // fails.
  write_text_file(tree.in_cwd("log"), "a file where the directory should be");
  PilotLog* log = create_log();
  set_log_name(log, "Nowhere");
  set_current_log(log);
  EXPECT_EQ(save_logs(), 0);
  // All three files are reported, so a failed write does not stop save_logs from trying the next
  // one. Its result is still 0.
  EXPECT_TRUE(any_notice_has("Cannot save log\\current.log"));
  EXPECT_TRUE(any_notice_has("Cannot save log\\log0.1"));
  EXPECT_TRUE(any_notice_has("Cannot save log\\user.0"));
}

TEST_F(PilotLogs, TenTakenNumbersMeanTooManyLogsNotAnEnd) {
  // One byte is no valid log, yet the numbers count as taken: what matters is that a file exists,
  // not that it can be loaded. Otherwise a refused file would be overwritten by the next new
  // pilot.
  for (int32_t number = 1; number <= USER_LOGS; ++number) write_bytes(log_path(number), {1});
  PilotLog* log = create_log();
  EXPECT_EQ(save_log(log), 0);
  // The log keeps number 0, the value of a log that has no file yet.
  EXPECT_EQ(log->log_number, 0);
  EXPECT_EQ(notices, std::vector<std::string>{"Too Many Logs: this pilot is not saved."});
}

TEST_F(PilotLogs, StatusesExpireAfterTheirHours) {
  struct Case {
    int32_t status, hours_ago, indestructable, status_after, date_after;
  };
  // Pairs on both sides of a limit show that it is reached at exactly that many hours: 23 keeps an
  // injury and 24 ends it, while 48 and 96 do the same for missing pilots and prisoners. Killed
  // pilots stay so even after 9000 hours. The last row is an indestructable pilot, whose status
  // stays while the date moves to the current hour.
  const Case cases[] = {
      {PILOT_STATUS_INJURED, 24, 0, PILOT_STATUS_ACTIVE, NOW_HOURS},
      {PILOT_STATUS_INJURED, 23, 0, PILOT_STATUS_INJURED, NOW_HOURS - 23},
      {PILOT_STATUS_INACTIVE, 24, 0, PILOT_STATUS_ACTIVE, NOW_HOURS},
      {PILOT_STATUS_MISSING_IN_ACTION, 47, 0, PILOT_STATUS_MISSING_IN_ACTION, NOW_HOURS - 47},
      {PILOT_STATUS_MISSING_IN_ACTION, 48, 0, PILOT_STATUS_ACTIVE, NOW_HOURS},
      {PILOT_STATUS_PRISONER_OF_WAR, 95, 0, PILOT_STATUS_PRISONER_OF_WAR, NOW_HOURS - 95},
      {PILOT_STATUS_PRISONER_OF_WAR, 96, 0, PILOT_STATUS_ACTIVE, NOW_HOURS},
      {PILOT_STATUS_KILLED_IN_ACTION, 9000, 0, PILOT_STATUS_KILLED_IN_ACTION, NOW_HOURS - 9000},
      {PILOT_STATUS_INJURED, 24, 1, PILOT_STATUS_INJURED, NOW_HOURS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " after " + std::to_string(c.hours_ago) + " h");
    write_bytes(log_path(1), LogBytes{}
                                 .name("Pilot")
                                 .ints({3, c.status, 0, 0, NOW_HOURS - c.hours_ago, c.indestructable,
                                        0, 0, 0, -1, 0, 3, 0, 0, -1, 3, 0, 0, -1, 3, 0, 0, -1, -1})
                                 .bytes);
    PilotLog* log = create_log();
    // The expiry takes place while loading. A status date of 479976 is 24 hours before 480000, so
    // that injured pilot comes out of load_log active and dated 480000.
    ASSERT_EQ(load_log(log, 1), 1);
    EXPECT_EQ(get_log_status(log), c.status_after);
    EXPECT_EQ(log->status_date, c.date_after);
    destroy_log(log);
  }
}

// A log with `successes` successful, `outstanding` outstanding missions and
// as many successful training missions.
PilotLog* pilot_with(int32_t successes, int32_t outstanding, int32_t rank, int32_t training = 0) {
  // The caller owns the log and destroys it, or leaves it for TearDown to free. The rank is set
  // directly in the field, and no promotion is looked at until update_log runs.
  PilotLog* log = create_log();
  log->rank = rank;
  // Runs on through all three loops, so no mission number is used twice, whatever its map.
  int32_t number = 0;
  for (int32_t i = 0; i < successes; ++i) {
    add_log_mission(log, MAP_KOREA, 0, number);
    // A mission has to be added before its state can be set, as setting an unknown one returns 0.
    // Mind the order of the arguments: add_log_mission takes the campaign flag before the number,
    // set_log_mission_state the number before the flag.
    set_log_mission_state(log, MAP_KOREA, number++, 0, MISSION_SUCCESS);
  }
  for (int32_t i = 0; i < outstanding; ++i) {
    add_log_mission(log, MAP_VURAV, 0, number);
    set_log_mission_state(log, MAP_VURAV, number++, 0, MISSION_OUTSTANDING);
  }
  for (int32_t i = 0; i < training; ++i) {
    add_log_mission(log, MAP_SARATOV, 0, number);
    set_log_mission_state(log, MAP_SARATOV, number++, 0, MISSION_SUCCESS);
  }
  return log;
}

TEST_F(PilotLogs, PromotionsClimbOneRankAnUpdate) {
  struct Case {
    int32_t successes, outstanding, training, rank, indestructable;
    int32_t rank_after, to_do;
  };
  // Outstanding missions count like successes, so 4 + 1 reaches the 5 a sergeant needs while 4
  // alone does not, even with 40 training missions. 14 + 1 is enough for captain, 30 for major
  // where 29 is not, and 50 for colonel, the last rank. The indestructable sergeant of the last
  // row stays a sergeant but still gets the promotion bit.
  const Case cases[] = {
      {4, 1, 0, PILOT_RANK_SERGEANT, 0, PILOT_RANK_LIEUTENANT, LOG_TO_DO_PROMOTION},
      {4, 0, 0, PILOT_RANK_SERGEANT, 0, PILOT_RANK_SERGEANT, 0},
      {4, 0, 40, PILOT_RANK_SERGEANT, 0, PILOT_RANK_SERGEANT, 0},
      {14, 1, 0, PILOT_RANK_LIEUTENANT, 0, PILOT_RANK_CAPTAIN, LOG_TO_DO_PROMOTION},
      {29, 0, 0, PILOT_RANK_CAPTAIN, 0, PILOT_RANK_CAPTAIN, 0},
      {30, 0, 0, PILOT_RANK_CAPTAIN, 0, PILOT_RANK_MAJOR, LOG_TO_DO_PROMOTION},
      {50, 0, 0, PILOT_RANK_MAJOR, 0, PILOT_RANK_COLONEL, LOG_TO_DO_PROMOTION},
      {80, 0, 0, PILOT_RANK_COLONEL, 0, PILOT_RANK_COLONEL, 0},
      {5, 0, 0, PILOT_RANK_SERGEANT, 1, PILOT_RANK_SERGEANT, LOG_TO_DO_PROMOTION},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.successes) + "+" + std::to_string(c.outstanding) + " rank " +
                 std::to_string(c.rank));
    PilotLog* log = pilot_with(c.successes, c.outstanding, c.rank, c.training);
    log->indestructable = c.indestructable;
    update_log(log);
    EXPECT_EQ(get_log_rank(log), c.rank_after);
    EXPECT_EQ(get_log_to_do_bitmap(log), c.to_do);
    destroy_log(log);
  }

  // Twenty successes are enough for lieutenant and captain, but climbing takes two updates. The
  // third finds fewer than 30 and leaves the captain as he is, with the promotion bit cleared
  // again.
  PilotLog* log = pilot_with(20, 0, PILOT_RANK_SERGEANT);
  const int32_t ranks[] = {PILOT_RANK_LIEUTENANT, PILOT_RANK_CAPTAIN, PILOT_RANK_CAPTAIN};
  for (int32_t expected : ranks) {
    update_log(log);
    EXPECT_EQ(get_log_rank(log), expected);
  }
  EXPECT_EQ(get_log_to_do_bitmap(log), 0);
}

TEST_F(PilotLogs, MedalsGoWithCampaignsWonAndMissions) {
  struct Case {
    int32_t won, successes;
    int32_t medals[3];
  };
  // Medal n, counted from 0, needs n + 1 campaigns won and 10 * (n + 1) successes, or n + 2
  // campaigns won with no regard to missions. Two campaigns won and 19 successes therefore give
  // the first medal, and the twentieth success adds the second. With three campaigns there is no
  // fourth to win, so the third medal needs its 30.
  const Case cases[] = {
      {0, 60, {0, 0, 0}}, {1, 9, {0, 0, 0}},  {1, 10, {1, 0, 0}}, {2, 0, {1, 0, 0}},
      {2, 19, {1, 0, 0}}, {2, 20, {1, 1, 0}}, {3, 0, {1, 1, 0}},  {3, 29, {1, 1, 0}},
      {3, 30, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.won) + " won, " + std::to_string(c.successes));
    // A colonel cannot be promoted, so the bits checked below come from medals alone.
    PilotLog* log = pilot_with(c.successes, 0, PILOT_RANK_COLONEL);
    for (int32_t map = 1; map <= c.won; ++map) set_log_campaign_won(log, map);
    update_log(log);
    int32_t to_do = 0;
    for (int32_t medal = 0; medal < 3; ++medal) {
      EXPECT_EQ(get_log_medal(log, medal), c.medals[medal]) << "medal " << medal;
      // The medal bits lie next to each other, so medal 2 is the first bit shifted left by two.
      if (c.medals[medal]) to_do |= LOG_TO_DO_FIRST_MEDAL << medal;
    }
    EXPECT_EQ(get_log_to_do_bitmap(log), to_do);
    update_log(log);  // held medals are not awarded again
    EXPECT_EQ(get_log_to_do_bitmap(log), 0);
    destroy_log(log);
  }

  // A campaign at level 11 is won at the next update.
  PilotLog* log = pilot_with(10, 0, PILOT_RANK_COLONEL);
  set_log_current_campaign_warzone(log, MAP_AFGHAN);
  set_log_current_campaign_level(log, 10);
  set_log_current_campaign_mission_success(log, 1);
  // The first success lifts level 10 to 11, and the second leaves it there instead of going beyond
  // the level that stands for a won campaign.
  set_log_current_campaign_mission_success(log, 1);
  EXPECT_EQ(get_log_current_campaign_level(log), CAMPAIGN_WON_LEVEL);
  update_log(log);
  EXPECT_EQ(get_log_campaign_won(log, MAP_AFGHAN), 1);
  EXPECT_EQ(get_log_medal(log, 0), 1);
}

TEST_F(PilotLogs, CampaignsKeepTheirLevelsAndLimits) {
  PilotLog* log = create_log();
  set_log_current_campaign_warzone(log, MAP_KOREA);
  EXPECT_EQ(is_new_log_campaign(log, MAP_KOREA), 1);
  ASSERT_NE(add_log_current_campaign_mission(log, 7), nullptr);
  set_log_current_campaign_mission_state(log, 7, MISSION_SUCCESS);
  // One success takes the level from 3 to 4 and one failure takes it back to 3.
  set_log_current_campaign_mission_success(log, 1);
  set_log_current_campaign_mission_success(log, 0);
  // Back at level 3 after flying: not a new campaign for a theatre switch.
  EXPECT_EQ(get_log_current_campaign_level(log), CAMPAIGN_START_LEVEL);
  EXPECT_EQ(is_new_log_campaign(log, MAP_KOREA), 0);
  // Five failures from level 3 would reach -2, but the level stops at 0.
  for (int i = 0; i < 5; ++i) set_log_current_campaign_mission_success(log, 0);
  EXPECT_EQ(get_log_current_campaign_level(log), 0);
  EXPECT_EQ(get_log_mission_state(log, MAP_KOREA, 1, 7), MISSION_SUCCESS);

  // The 65th campaign mission and the 501st mission go unlogged, told.
  for (int32_t n = 8; n < 8 + CAMPAIGN_MISSIONS - 1; ++n) {
    ASSERT_NE(add_log_current_campaign_mission(log, n), nullptr);
  }
  EXPECT_TRUE(notices.empty());
  EXPECT_EQ(add_log_current_campaign_mission(log, 200), nullptr);
  EXPECT_TRUE(any_notice_has("Too many current campaign missions to log"));
  EXPECT_EQ(set_log_current_campaign_mission_state(log, 300, MISSION_SUCCESS), 0);
  // Using the count as the number gives a new mission each time, so the count grows until the loop
  // ends. The numbers stay below 500, and 900 is still unused and valid when it is refused for
  // lack of room.
  while (log->mission_count < LOG_MISSIONS) {
    add_log_mission(log, MAP_VURAV, 0, log->mission_count);
  }
  notices.clear();
  EXPECT_EQ(add_log_mission(log, MAP_VURAV, 0, 900), nullptr);
  EXPECT_TRUE(any_notice_has("Too many missions to log"));
  EXPECT_EQ(set_log_mission_state(log, MAP_VURAV, 900, 0, MISSION_SUCCESS), 0);
  EXPECT_EQ(add_log_mission(nullptr, MAP_VURAV, 0, 1), nullptr);
  // Nor is a mission whose number or map the file could not hold.
  PilotLog* other = create_log();
  // A current campaign is needed for add_log_current_campaign_mission. With one set, the -1 below
  // is refused for its number.
  set_log_current_campaign_warzone(other, MAP_VURAV);
  EXPECT_EQ(add_log_mission(other, MAP_VURAV, 0, 1000), nullptr);
  EXPECT_EQ(add_log_mission(other, 5, 0, 1), nullptr);
  EXPECT_EQ(add_log_current_campaign_mission(other, -1), nullptr);
  EXPECT_EQ(other->mission_count + other->campaigns[MAP_VURAV].mission_count, 0);
  destroy_log(other);
  // What the log keeps is still a log it can load.
  ASSERT_EQ(save_log(log), 1);
  PilotLog* again = create_log();
  EXPECT_EQ(load_log(again, log->log_number), 1);
  EXPECT_EQ(again->mission_count, LOG_MISSIONS);
}

TEST_F(PilotLogs, TheKeptCampaignComesBack) {
  PilotLog* log = create_log();
  set_log_current_campaign_warzone(log, MAP_VURAV);
  set_log_current_campaign_lives(log, 2);
  set_log_current_campaign_seed(log, 99);
  add_log_current_campaign_mission(log, 4);
  set_log_current_campaign_mission_state(log, 4, MISSION_OUTSTANDING);
  // Keeps a copy of the campaign state. Everything done between here and restore_campaign_data
  // must disappear again.
  save_campaign_data(log);
  clear_log_current_campaign(log);
  set_log_current_campaign_warzone(log, MAP_AFGHAN);
  set_log_current_campaign_level(log, 9);
  restore_campaign_data(log);
  EXPECT_EQ(get_log_current_campaign_warzone(log), MAP_VURAV);
  EXPECT_EQ(get_log_current_campaign_lives(log), 2);
  EXPECT_EQ(get_log_current_campaign_seed(log), 99);
  EXPECT_EQ(get_log_current_campaign_mission_state(log, 4), MISSION_OUTSTANDING);
  // The level 9 set after the copy is gone too, so the restore covers the other campaigns and not
  // just the current one.
  EXPECT_EQ(get_log_campaign_level(log, MAP_AFGHAN), CAMPAIGN_START_LEVEL);
  // The mission is neither lost nor entered a second time by the restore.
  EXPECT_EQ(log->mission_count, 1);
}

TEST_F(PilotLogs, CheatsComeFromTheSettingNotTheName) {
  struct Case {
    int32_t level, model_before, model, pause, autopilot, flag;
  };
  // Level 0 and the values outside 1 to 8 switch everything off. Levels 2 and 3 expect the model
  // cheats to end as they began, once on and once off. Pause belongs to levels 5 and 8, the
  // autopilot to level 7.
  const Case cases[] = {
      {0, 1, 0, 0, 0, 0}, {1, 0, 1, 0, 0, 1}, {2, 1, 1, 0, 0, 2}, {3, 0, 0, 0, 0, 3},
      {4, 0, 1, 0, 0, 4}, {5, 0, 1, 1, 0, 5}, {6, 0, 1, 0, 0, 6}, {7, 0, 1, 0, 1, 7},
      {8, 0, 1, 1, 0, 8}, {9, 1, 0, 0, 0, 0}, {-3, 1, 0, 0, 0, 0},
  };
  PilotLog* log = create_log();
  // The name stays the same through all the rows, so the differences between them can only come
  // from the preference.
  set_log_name(log, "Immortal");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    model_cheats_enabled = c.model_before;
    // Both start switched on, so a level without them has to clear them and not merely leave them
    // alone.
    pause_cheat = auto_pilot_enabled = 1;
    set_preferences_int(CHEAT_LEVEL_PREFERENCE, c.level);
    // The preference takes effect when a pilot becomes current; writing the key alone is not
    // enough.
    set_current_log(log);
    EXPECT_EQ(global_debug_cheat_flag, c.flag);
    EXPECT_EQ(model_cheats_enabled, c.model);
    EXPECT_EQ(pause_cheat, c.pause);
    EXPECT_EQ(auto_pilot_enabled, c.autopilot);
  }
  // Also leaves these globals off for the tests that run afterwards.
  set_preferences_int(CHEAT_LEVEL_PREFERENCE, 0);
  set_current_log(log);
  EXPECT_EQ(global_debug_cheat_flag, 0);
  EXPECT_EQ(model_cheats_enabled, 0);
}

TEST_F(PilotLogs, NamesAndStatusesFollowTheirRules) {
  PilotLog* log = create_log();
  set_log_name(log, std::string(80, 'n').c_str());
  // The 80 characters are cut to 63. A null name is accepted as well and gives "Unknown", shown
  // without a rank.
  EXPECT_EQ(std::string(get_log_name(log)).size(), 63u);
  set_log_name(log, nullptr);
  EXPECT_STREQ(get_log_long_name(log), "Unknown");
  set_log_status(log, PILOT_STATUS_INJURED);
  EXPECT_EQ(log->status_date, NOW_HOURS);
  // Turns the pilot into the Immortal. The rank and the death set next must not stick: he stays an
  // active sergeant.
  set_log_group_captain_default(log);
  set_log_rank(log, PILOT_RANK_COLONEL);
  set_log_status(log, PILOT_STATUS_KILLED_IN_ACTION);
  EXPECT_STREQ(get_log_long_name(log), "Sergeant Immortal");
  EXPECT_EQ(get_log_status(log), PILOT_STATUS_ACTIVE);
  PilotLog* second = create_log();
  set_current_log(log);
  // Destroying the current pilot moves current_log to the one that is left, so it never points at
  // freed memory. Index 1 is then past the end of the list and gives null.
  destroy_log(log);
  EXPECT_EQ(current_log, second);
  EXPECT_EQ(select_log(0), second);
  EXPECT_EQ(select_log(1), nullptr);
}

}  // namespace
}  // namespace vrel
