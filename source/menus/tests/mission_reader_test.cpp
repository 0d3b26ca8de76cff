/*
 * Feeds mission texts to the reader from memory and checks the records, the world and the fatal
 * reports that come of them. Text and flow input goes through text_record into a MissionRecord,
 * while data input goes through load_data_text into shared globals such as mission_world, the task
 * list and vrel_weapons. A refused input ends the process with status 255, so those cases run in a
 * child, through EXPECT_EXIT or a plain fork. The fixture clears missions and tasks between tests;
 * the wind, the time and the destroy markers are reset by the tests that need them clean.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "source/drone/waypoints.h"
#include "source/game_state.h"
#include "source/menus/tests/missions_fixture.h"
#include "source/models/arcade_model.h"
#include "source/time_of_day.h"
#include "source/weapons/player_weapons.h"

namespace vrel {
namespace {

// Two waypoints are the least a drone may have: with fewer the load is refused with "must have
// two". The leading :WAYPOINT tag lets the string follow a drone's lines directly.
const std::string ROUTE =
    ":WAYPOINT\n"
    "1,1000,2000,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
    "7,5000,6000,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n";
// Ends with the player's task and drone current and a full route, so lines appended after it act
// on that drone. It is built from ROUTE, which must stay above it because globals of one source
// file are initialised in order.
const std::string PLAYER = ":TASK\n:USER TASK\n:SIDE\n1\n:TASK TYPE\n5\n:DRONE\n:DRONE TYPE\n607\n" + ROUTE;

// Reads the text into a new record under the name "test.txt", also when the kind is a flow file,
// so that is the name to expect in reports. The record is not freed here; the fixture's TearDown
// takes the missions down.
MissionRecord* text_record(const std::string& text, int32_t kind = MISSION_TEXT_FILE) {
  MissionRecord* r = create_mission();
  process_mission_file(r, text.data(), text.size(), "test.txt", kind);
  return r;
}

// Shows a null text as "(null)", so that a section that was not read can be told from one read as
// empty, and no std::string is built from a null pointer.
std::string field(const char* text) { return text ? text : "(null)"; }

TEST_F(Missions, LinesAndTagsFollowTheFileForm) {
  struct Case {
    const char* text;
    const char* title;
    const char* description;
  } const cases[] = {
      {":title  \nA\n", "A", "(null)"},                       // lower case, trailing blanks
      {":TITLE\n::x\n", "::x", "(null)"},                     // a double colon is data
      {":TITLE\r\nA\r\n:DESCRIPTION\r\nB", "A", "B"},         // CR cut, last line without LF
      {":TITLE\n\tA\tB\n", " A B", "(null)"},                 // tabs are blanks
      {":TITLE\nA\n:EOF\n:DESCRIPTION\nB\n", "A", "(null)"},  // nothing after EOF
      {":TITLE\n# not a comment\n", "# not a comment", "(null)"},
      {":TITLE\n\n\nA\n\n", "A", "(null)"},                   // empty lines skipped
  };
  // The text is printed on a failure, since the cases share these two checks.
  for (const Case& c : cases) {
    MissionRecord* r = text_record(c.text);
    EXPECT_EQ(field(r->title), c.title) << c.text;
    EXPECT_EQ(field(r->description), c.description) << c.text;
  }
  // The look-up takes the tag without its colon; small letters and a trailing blank do not matter.
  EXPECT_EQ(find_mission_tag("gameplay sides "), TAG_GAMEPLAY_SIDES);
  EXPECT_EQ(find_mission_tag("NO SUCH TAG"), TAG_UNKNOWN);
  // Every id has its text once; 67 has none.
  for (int32_t id = 0; id < TAG_COUNT; ++id) {
    int found = 0;
    // An entry with a negative id ends the table, so the scan carries no count.
    for (const TagString* t = tag_strings; t->id >= 0; ++t)
      if (t->id == id) {
        ++found;
        // The text must also lead back to its id, which fails if two ids share a text and the
        // look-up finds the other one.
        EXPECT_EQ(find_mission_tag(t->text), id);
      }
    // Counting instead of stopping at the first hit catches a tag entered twice as well as one
    // left out.
    EXPECT_EQ(found, id == 67 ? 0 : 1) << id;
  }
}

// A description runs its lines together with one blank, and :PARA puts a line break in place of
// that blank; a briefing keeps its line breaks as they are. A :PARA with no text before it adds no
// break, but it does turn the description from null into an empty string.
TEST_F(Missions, TextsJoinAsTheirSectionsSay) {
  struct Case {
    const char* text;
    const char* description;
    const char* briefing;
  } const cases[] = {
      {":DESCRIPTION\na\nb\n", "a b", "(null)"},
      {":DESCRIPTION\na \nb\n", "a b", "(null)"},
      {":DESCRIPTION\na\n:PARA\nb\n", "a\nb", "(null)"},
      {":DESCRIPTION\n:PARA\n", "", "(null)"},
      {":DESCRIPTION\n:PARA\nb\n", "b", "(null)"},
      {":BRIEFING\na\nb\n", "(null)", "a\nb"},
      {":BRIEFING\na\n:PARA\nb\n", "(null)", "a\nb"},  // PARA keeps the section
  };
  for (const Case& c : cases) {
    MissionRecord* r = text_record(c.text);
    EXPECT_EQ(field(r->description), c.description) << c.text;
    EXPECT_EQ(field(r->briefing), c.briefing) << c.text;
  }
  // These five sections each fill a field of their own, so one text with all of them also shows
  // that a new tag ends the section before it.
  MissionRecord* r = text_record(":SUCCESS\nwon\n:FAILURE\nlost\n:OUTSTANDING\nleft\n:HIT KEEP\nk\n:MISS Z\nz\n");
  EXPECT_EQ(field(r->success), "won");
  EXPECT_EQ(field(r->failure), "lost");
  EXPECT_EQ(field(r->outstanding), "left");
  EXPECT_EQ(field(r->hit_keep_objects), "k");
  EXPECT_EQ(field(r->miss_z), "z");
}

// The number in the report belongs to the section the line stood in, with 0 for a line before the
// first tag. The file's kind decides which sections may hold data: :GAME FLOW is refused in a text
// file and :TITLE in a flow file. The brackets are escaped because the expected message is a
// regular expression.
TEST_F(Missions, TextAndFlowLinesOutsideTheirSectionsAreFatal) {
  EXPECT_EXIT(text_record("before any tag\n"), ::testing::ExitedWithCode(255), "Tag Not Defined 0 \\(test.txt\\)");
  EXPECT_EXIT(text_record(":GAME FLOW\n3\n"), ::testing::ExitedWithCode(255), "Tag Not Defined 17");
  EXPECT_EXIT(text_record(":TITLE\nx\n", MISSION_FLOW_FILE), ::testing::ExitedWithCode(255), "Tag Not Defined 2");
}

// A flow file is judged by its values together, not just line by line. Flow 3 without a war zone
// is refused, and so is flow 4 without a campaign level or with level 0 or 11, while flow 4 with
// zone 2 and level 7 is accepted.
TEST_F(Missions, FlowFilesAreCheckedWhole) {
  MissionRecord* r = text_record(":GAME FLOW\n4\n:WAR ZONE\n2\n:CAMPAIGN LEVEL\n7\n", MISSION_FLOW_FILE);
  EXPECT_EQ(r->game_flow, 4);
  EXPECT_EQ(r->war_zone, 2);
  EXPECT_EQ(r->campaign_level, 7);
  for (const char* bad : {":GAME FLOW\n9\n:WAR ZONE\n1\n", ":GAME FLOW\n0\n:WAR ZONE\n1\n", ":GAME FLOW\n3\n:WAR ZONE\n5\n",
                          ":GAME FLOW\n3\n", ":GAME FLOW\n4\n:WAR ZONE\n1\n", ":GAME FLOW\n4\n:WAR ZONE\n1\n:CAMPAIGN LEVEL\n11\n",
                          ":GAME FLOW\n4\n:WAR ZONE\n1\n:CAMPAIGN LEVEL\n0\n", ":GAME FLOW\nthree\n:WAR ZONE\n1\n"})
    EXPECT_EXIT(text_record(bad, MISSION_FLOW_FILE), ::testing::ExitedWithCode(255), "Mission file test.txt") << bad;
}

TEST_F(Missions, DataLinesSetTheWorld) {
  // Cleared first, so that a value left by an earlier test in the same process cannot satisfy the
  // checks below.
  wind_direction = 0;
  mission_time_of_day = 0;
  load_data_text(
      "# a comment\n"
      ":# commented tag\n"
      ":TIME\n6:30\n:WIND DIRECTION\n90\n:WIND SPEED\n12\n:WEATHER CONDITION\n2\n:LASER TIMEOUT\n4000\n"
      ":INFINITE WEAPONS\n1\n:WEAPON\n0,18\n11,5\n8,19\n9,7\n7,0\n:GUN\n1200\n"
      ":SUCCESS COUNT\n3\n:OUTSTANDING COUNT\n2\n:FAILURE COUNT\n1\n:HUMANS LOADED COUNT\n4\n"
      ":HUMANS DEPLOYED COUNT\n5\n:DESTROY\n100,200\n:ALLIED SKILL\n3\n:UNHEARD OF\n7\n"
      ":TASK\n:USER TASK\n:SIDE\n1\n:TASK TYPE\n5\n:BATTLE CELL\n2\n:DRONE\n:DRONE TYPE\n607\n"
      ":DRONE START\n1000,2000,300,16384,5,6,4320\n:KILL FAILURE\n:LASER DESIGNATED\n:DRONE CARGO\n5\n"
      ":DRONE NOTIFY\n3\n:DRONE EXPLODE\n1\n:DRONE UNARMED\n1\n"
      ":WAYPOINT\n4,3000,4000,0,10,43200,20,30,512,5,2,0,0,0,0,0,0,77,99\n1,1000,2000,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n"
      ":START WAYPOINT\n0\n"
      ":TASK\n:SIDE\n2\n:TASK TYPE\n8\n:DRONE\n:DRONE TYPE\n244\n:FORMATION TYPE\n1\n" +
      ROUTE + ":EOF\n:TASK\n");
  // An hour is 60 times the 12000 units of a minute, so 6:30 gives 4320000 + 360000 = 4680000.
  EXPECT_EQ(mission_time_of_day, 6 * 720000 + 30 * 12000);
  // A full turn is 2 to the 32nd, so a degree is about 11930465 units and 90 degrees give
  // 1073741850. The comparison is unsigned because angles from 180 degrees up no longer fit a
  // positive int32_t.
  EXPECT_EQ(static_cast<uint32_t>(wind_direction), 90u * 11930465u);
  EXPECT_EQ(wind_strength, 12);
  EXPECT_EQ(game_visual_config.clouds, 2);
  EXPECT_EQ(global_laser_timeout, 4000);
  EXPECT_EQ(infinite_weapons, 1);
  EXPECT_EQ(vrel_weapons.stations[0].type, 18);
  EXPECT_EQ(vrel_weapons.stations[8].type, 19);
  EXPECT_EQ(vrel_weapons.stations[9].type, 7);  // the dispensers are no pylons
  EXPECT_EQ(vrel_weapons.stations[5].type, 0);  // station 11 is no station
  // The load is rebuilt after the data: the turret gun is filled up.
  EXPECT_EQ(vrel_weapons.stations[8].rounds, TURRET_GUN_ROUNDS);
  // The failure count stands after the success and outstanding counts in the text, yet all of them
  // are kept, so its presence is judged over the file and not at the line where a count is read.
  EXPECT_EQ(mission_world.mission_failure_count, 1);
  EXPECT_EQ(mission_world.mission_success_count, 3);
  EXPECT_EQ(mission_world.mission_outstanding_count, 2);
  EXPECT_EQ(mission_world.mission_humans_loaded_count, 4);
  EXPECT_EQ(mission_world.mission_humans_deployed_count, 5);
  EXPECT_EQ(mission_world.mission_requires_saving, 0);
  int32_t x = 0, y = 0;
  // The call returns 1 when the marker exists and fills in x and y; the test stops here otherwise,
  // as the zeros set above would be compared instead.
  ASSERT_EQ(get_destroy_marker(0, &x, &y), 1);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);

  Task* user = get_user_task();
  ASSERT_NE(user, nullptr);
  // The enemy's task was read last, so the load has to make the player's task, drone and waypoint
  // current again when it ends.
  EXPECT_EQ(get_current_task(), user);
  EXPECT_EQ(user->side, 1);
  EXPECT_EQ(user->type, 5);
  EXPECT_EQ(user->battle_cell, 2);
  Drone* d = get_task_drone(user);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(get_current_drone(), d);
  EXPECT_EQ(d->instance.object_number, 607);
  EXPECT_EQ(d->viewpoint.x, 1000);
  EXPECT_EQ(d->viewpoint.y, 2000);
  EXPECT_EQ(d->viewpoint.z, 300);
  EXPECT_EQ(d->heading, 16384u);
  EXPECT_EQ(d->pitch, 5u);
  EXPECT_EQ(d->roll, 6u);
  EXPECT_EQ(d->speed, 4320);
  EXPECT_EQ(d->cargo_type, 5);
  EXPECT_EQ(d->listened_event, 3);
  // Each of the four flags has a line of its own in the text; :DRONE UNARMED with 1 is the one
  // that sets DRONE_NOT_ALLOWED_TO_FIRE.
  for (uint32_t flag : {DRONE_KILL_FAILURE, DRONE_LASER_DESIGNATED, DRONE_EXPLODE_ON_LOAD, DRONE_NOT_ALLOWED_TO_FIRE})
    EXPECT_NE(d->flags & flag, 0u) << flag;
  ASSERT_EQ(d->waypoint_count, 2);
  const Waypoint* w = d->first_waypoint;
  EXPECT_EQ(get_current_waypoint(), w);
  // Position in the line decides the field: the sixth value is the speed, the ninth the attack
  // radius, the tenth starts the attack priorities and the eighteenth is the delay, here 77.
  EXPECT_EQ(w->type, 4);
  EXPECT_EQ(w->x, 3000);
  EXPECT_EQ(w->y, 4000);
  EXPECT_EQ(w->speed, 43200);
  EXPECT_EQ(w->attack_radius, 512);
  EXPECT_EQ(w->attack_priorities[0], 5);
  EXPECT_EQ(w->attack_priorities[1], 2);
  EXPECT_EQ(w->delay, 77);

  // The enemy's tanks: the formation's leader and its members.
  Task* enemy = get_next_task(user);
  ASSERT_NE(enemy, nullptr);
  EXPECT_EQ(enemy->side, 2);
  EXPECT_EQ(get_task_drone(enemy)->formation, 1);
  // The text gives this task a single :DRONE, so the further members come from its formation type.
  EXPECT_GT(get_drone_group_size(get_task_drone(enemy)), 1);
  EXPECT_EQ(get_next_task(enemy), nullptr);  // the task after EOF is not made
}

// The failure count decides whether the file's counts are believed. The text gives 3 successes and
// 2 humans loaded, but without a failure count both come out as 0 and the mission is marked for
// saving.
TEST_F(Missions, WithoutAFailureCountEveryCountIsZeroAndTheMissionWantsSaving) {
  load_data_text(":SUCCESS COUNT\n3\n:HUMANS LOADED COUNT\n2\n" + PLAYER);
  EXPECT_EQ(mission_world.mission_success_count, 0);
  EXPECT_EQ(mission_world.mission_humans_loaded_count, 0);
  EXPECT_EQ(mission_world.mission_failure_count, 0);
  EXPECT_EQ(mission_world.mission_requires_saving, 1);
}

TEST_F(Missions, LinesWithoutTheirTaskOrDroneAreLeftAndANewLoadStartsAfresh) {
  // The lines before the first :TASK have no task to act on, and :DRONE START then meets a task
  // without a drone; both are skipped without a report. That leaves the bare task and the one from
  // PLAYER.
  load_data_text(":SIDE\n2\n:DRONE\n:DRONE TYPE\n607\n:WAYPOINT\n1,0,0,0\n:TASK\n:DRONE START\n1,2,3,4,5,6,7\n" +
                 PLAYER);
  int tasks = 0;
  for (Task* t = get_first_task(); t; t = get_next_task(t)) ++tasks;
  EXPECT_EQ(tasks, 2);
  EXPECT_EQ(get_task_drone(get_first_task()), nullptr);
  // A load replaces the tasks of the one before it, so the count is 1 and not 3.
  load_data_text(PLAYER);
  tasks = 0;
  for (Task* t = get_first_task(); t; t = get_next_task(t)) ++tasks;
  EXPECT_EQ(tasks, 1);
}

// Each case is added to PLAYER, so a valid task, drone and two-point route stand before the bad
// line and the report can come from that line alone.
TEST_F(Missions, BadValuesAreRefusedNamingTheFile) {
  struct Case {
    const char* lines;  // after the player's task, its drone current
    const char* message;
  } const cases[] = {
      {":SIDE\n0\n", "value out of range"},
      {":SIDE\n4\n", "value out of range"},
      {":TASK TYPE\n23\n", "value out of range"},
      {":BATTLE CELL\n5\n", "value out of range"},
      {":BATTLE CELL\n-1\n", "value out of range"},
      {":DRONE TYPE\n1019\n", "not a drone object"},
      {":DRONE TYPE\n-1\n", "not a drone object"},
      {":DRONE TYPE\n13\n", "not a drone object"},  // trees are no drones
      {":FORMATION TYPE\n142\n", "value out of range"},
      {":DRONE START\n1,2,3\n", "too few values"},
      {":DRONE START\n268435456,0,0,0,0,0,0\n", "x off the map"},
      {":WAYPOINT\n18,1,1,0\n", "unknown waypoint type"},
      {":WAYPOINT\n1,1,1,0,0,0,0,0,0,17\n", "unknown target category"},
      {":WAYPOINT\n1,1,-1,0\n", "y off the map"},
      {":WAYPOINT\n1,1\n", "too few values"},
      {":START WAYPOINT\n39\n", "value out of range"},
      {":START WAYPOINT\n1\n", "enough waypoints for start waypoint"},
      {":WEAPON\n0,20\n", "unknown payload code"},
      {":WEAPON\n6,7\n", "payload code not for a pylon"},  // a flare on a pylon
      {":WEAPON\n2,19\n", "payload code not for a pylon"},
      {":WEAPON\n0,1\n", "payload code not for a pylon"},
      {":WEAPON\n8,18\n", "payload code the station cannot carry"},
      {":WEATHER CONDITION\n4\n", "value out of range"},
      {":TIME\n24:00\n", "time out of the day"},
      {":TIME\n12\n", "time without hours"},
      {":GAMEPLAY SIDES\n64,0 1\n", "gameplay sector off the map"},
      {":GAMEPLAY SIDES\n1024,0 1\n", "gameplay sector off the map"},
      {":GAMEPLAY SIDES\n88835454,0 1\n", "gameplay sector off the map"},  // the report's index overflowed
      {":GAMEPLAY SIDES\n1,1 4\n", "gameplay side"},
      {":GAMEPLAY SAM\n-5,5\n", "x off the map"},
      {":DESTROY\n5\n", "too few values"},
      {":DRONE CARGO\n6\n", "value out of range"},
      {":DRONE NOTIFY\n8\n", "value out of range"},
      {":DRONE EXPLODE\n2\n", "value out of range"},
      {":FAILURE COUNT\n-1\n", "value out of range"},
      {":GAMEPLAY\n1\n", "Gameplay should have no data"},
      {":DRONE\n", "must have two"},  // a drone without a route
      {":DRONE\n:WAYPOINT\n1,1,1,0\n", "must have two"},
      {":WAYPOINT\n99999999999,1,1,0\n", "too few values"},
  };
  // The pattern has two halves, so the file's name may stand before or after the message. Each
  // load runs in a child process, so no case sees what the one before it set.
  for (const Case& c : cases)
    EXPECT_EXIT(load_data_text(PLAYER + c.lines), ::testing::ExitedWithCode(255),
                std::string(".*") + c.message + ".*test.dta|.*test.dta.*" + c.message)
        << c.lines;
  // The 40th waypoint of a route.
  std::string long_route = PLAYER + ":WAYPOINT\n";
  // With the two waypoints of PLAYER these 38 make 40, one more than a route takes.
  for (int i = 0; i < 38; ++i) long_route += "2,1,1,0\n";
  EXPECT_EXIT(load_data_text(long_route), ::testing::ExitedWithCode(255), "too many waypoints.*test.dta|test.dta.*too many");
}

// Every cut of a data file either loads or is refused with a report that
// names the file; nothing crashes.
TEST_F(Missions, ADataFileCutAnywhereLoadsOrIsRefusedByName) {
  // Mixes lines with one value, several values, two tasks, a formation and grid lines, so that the
  // cuts fall inside tags, inside numbers and between a tag and its data.
  const std::string file = ":TIME\n6:30\n:WEAPON\n0,18\n" + PLAYER +
                           ":DRONE START\n1000,2000,0,0,0,0,0\n:TASK\n:SIDE\n2\n:TASK TYPE\n8\n:DRONE\n:DRONE TYPE\n244\n"
                           ":FORMATION TYPE\n1\n" + ROUTE + ":GAMEPLAY SIDES\n3,4 2\n:DESTROY\n100,200\n";
  int loaded = 0, refused = 0;
  // Runs from 0 to the full size inclusive, so the empty file and the whole one are tried too.
  for (std::size_t cut = 0; cut <= file.size(); ++cut) {
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const pid_t child = fork();
    // The child loads just the first cut bytes. The rest of the text still follows in memory, so
    // the length is the one thing that tells the reader where to stop.
    if (child == 0) {
      // The report goes to stderr, so stderr is turned into the pipe before the load starts.
      dup2(pipe_ends[1], 2);
      close(pipe_ends[0]);
      load_mission_data_from(file.data(), cut, "cut.dta");
      // Leaves without running exit handlers or flushing the output buffers copied from the parent
      // by fork.
      _exit(0);
    }
    // The parent's copy of the write end must be closed, or the read below would not see the end
    // of the data after the child is gone.
    close(pipe_ends[1]);
    std::string said;
    char buffer[512];
    // The pipe is emptied before waitpid: a child blocked on a full pipe would not exit, and the
    // parent would wait for it without end.
    for (ssize_t n; (n = read(pipe_ends[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<std::size_t>(n));
    close(pipe_ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // False when a signal ended the child, which is how a crash shows.
    ASSERT_TRUE(WIFEXITED(status)) << "cut at " << cut;
    if (WEXITSTATUS(status) == 0) {
      ++loaded;
    } else {
      ++refused;
      EXPECT_NE(said.find("cut.dta"), std::string::npos) << "cut at " << cut << ": " << said;
    }
  }
  // Both outcomes must occur; otherwise the loop could pass with a reader that refuses or accepts
  // whatever it is given.
  EXPECT_GT(loaded, 0);
  EXPECT_GT(refused, 0);
}

TEST_F(Missions, DestroyMarkersKeepTheirOrderAndTheNearestGoesFirst) {
  clear_destroy_markers();
  // One marker more than the limit is added, and the index MAX_DESTROY_MARKERS asks for that extra
  // one.
  for (int32_t i = 0; i < MAX_DESTROY_MARKERS + 1; ++i) add_destroy_marker(i * 1000, 7);
  int32_t x = 0, y = 0;
  EXPECT_EQ(get_destroy_marker(MAX_DESTROY_MARKERS, &x, &y), 0);  // the 129th is ignored
  EXPECT_EQ(get_destroy_marker(-1, &x, &y), 0);
  clear_destroy_markers();
  add_destroy_marker(0, 0);
  add_destroy_marker(100, 0);
  add_destroy_marker(100, 0);
  add_destroy_marker(300, 0);
  // The distances from 120 are 120, 20, 20 and 180. One of the two markers at 100 goes and the
  // rest close up in order to 0, 100, 300.
  remove_destroy_marker(120, 0);  // the first of the two nearest
  ASSERT_EQ(get_destroy_marker(1, &x, &y), 1);
  EXPECT_EQ(x, 100);
  ASSERT_EQ(get_destroy_marker(2, &x, &y), 1);
  EXPECT_EQ(x, 300);
  EXPECT_EQ(get_destroy_marker(3, &x, &y), 0);
  clear_destroy_markers();
  remove_destroy_marker(0, 0);  // none: nothing happens
  EXPECT_EQ(get_destroy_marker(0, &x, &y), 0);
}

}  // namespace
}  // namespace vrel
