// The planned mission written back: every sample mission read, written and
// read again gives the same world; the file's own form where the reader's
// input may differ; a save that cannot finish leaves the old file whole.
#include <signal.h>
#include <sys/resource.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "library/config/preferences.h"
#include "library/testkit/test_theatre.h"
#include "source/drone/waypoints.h"
#include "source/game_state.h"
#include "source/menus/game_flow.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/mission_select.h"
#include "source/menus/mission_writer.h"
#include "source/menus/tests/missions_fixture.h"
#include "source/models/arcade_model.h"
#include "source/time_of_day.h"
#include "source/weapons/player_weapons.h"

namespace vrel {
namespace {

// The world a data file sets, field by field, straight from the records.
std::string snapshot() {
  // Worlds are compared as text, so a failed comparison prints both and shows the field that
  // differs. A new field of the data file has to be added here, or its loss in writing goes
  // unnoticed.
  std::ostringstream out;
  const auto task = [&](const Task* t) {
    out << "task " << t->side << ' ' << t->type << ' ' << t->battle_cell << '\n';
    for (const Drone* d = get_task_drone(t); d; d = d->next) {
      // Limits the comparison to these six flags; a difference in other bits does not count.
      constexpr uint32_t FILE_FLAGS = DRONE_KILL_FAILURE | DRONE_KILL_SUCCESS | DRONE_KILL_OUTSTANDING |
                                      DRONE_LASER_DESIGNATED | DRONE_EXPLODE_ON_LOAD | DRONE_NOT_ALLOWED_TO_FIRE;
      out << " drone " << d->instance.object_number << ' ' << d->formation << ' ' << (d->flags & FILE_FLAGS) << ' '
          << d->start_waypoint << ' ' << d->cargo_type << ' ' << d->onboard_type << ' ' << d->listened_event << ' '
          << get_drone_group_size(d) << '\n';
      for (const Waypoint* w = d->first_waypoint; w; w = w->next) {
        out << "  " << w->type << ' ' << w->x << ' ' << w->y << ' ' << w->z << ' ' << w->arrival_time << ' '
            << w->speed << ' ' << w->leg_time << ' ' << w->leg_length << ' ' << w->attack_radius << ' ' << w->delay;
        for (int32_t p : w->attack_priorities) out << ' ' << p;
        out << '\n';
      }
    }
  };
  // The player's task comes first and then the others in their order, so the text does not depend
  // on where the player's task stands in the list.
  if (const Task* user = get_user_task()) task(user);
  for (const Task* t = get_first_non_user_task(); t; t = get_next_non_user_task(t)) task(t);
  for (int32_t x = 0; x < GAMEPLAY_SECTORS; ++x)
    for (int32_t y = 0; y < GAMEPLAY_SECTORS; ++y) {
      GameplayCell& cell = gameplay_grid.gameplay_data[x][y];
      // Just the low three bits of the cell's flags take part in the comparison.
      out << (cell.flags & 7);
      // Empty slots are passed over, so the order of a cell's objects is compared but not the slot
      // numbers they sit in.
      for (int32_t type = GAMEPLAY_AAA; type <= LAST_GAMEPLAY_OBJECT_TYPE; ++type)
        for (const GameplayObject* o : get_gameplay_slots(cell, type))
          if (o) out << " [" << type << ' ' << o->x << ' ' << o->y << ']';
    }
  out << "\nweapons";
  for (const WeaponStation& station : vrel_weapons.stations) out << ' ' << station.type;
  out << "\ngun " << vrel_weapons.stations[TURRET_GUN_STATION].rounds << " laser " << global_laser_timeout << " wind " << wind_strength << ' '
      << wind_direction << " weather " << game_visual_config.clouds << " time " << mission_time_of_day << '\n';
  const MissionWorld& m = mission_world;
  out << "counts " << m.mission_failure_count << ' ' << m.mission_success_count << ' ' << m.mission_outstanding_count
      << ' ' << m.mission_humans_loaded_count << ' ' << m.mission_humans_deployed_count << " markers";
  // Entries from destroy_count on are not part of the world and may hold leftovers.
  for (int32_t i = 0; i < m.destroy_count; ++i) out << ' ' << m.destroy_x[i] << ',' << m.destroy_y[i];
  return out.str();
}

// Adds the theatres and object files to the fixture's directory, since a mission is loaded with
// the theatre of its map.
class MissionWriter : public Missions {
 protected:
  void SetUp() override {
    // Must come first: it creates the temporary directory that write_theatres writes into.
    Missions::SetUp();
    write_theatres();
  }
};

// Each mission is loaded, changed as a flight would change it, written and loaded again. The two
// snapshots show that the world survived.
TEST_F(MissionWriter, EverySampleMissionReadsBackAsItWasWritten) {
  int32_t missions = 0;
  for (const auto& file : sample_missions()) {
    // The samples also hold text and flow files, which have no world to compare.
    if (file.name.compare(file.name.size() - 4, 4, ".dta") != 0) continue;
    SCOPED_TRACE(file.name);
    ++missions;
    // The map is taken from the file's name: "missdata" and its separator fill the first nine
    // characters, and the five after them are the map's code, such as KOREA.
    for (int32_t map = FIRST_MAP; map <= LAST_MAP; ++map)
      if (file.name.compare(9, 5, get_map_code(map)) == 0) set_map(map);
    load_mission_data_from(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size(), file.name.c_str());
    // Flown once: the counts and a marker are what a saved flight carries.
    mission_world.mission_failure_count = 1;
    // These counts come back only because a failure count is written with them; a file without one
    // loads with its counts at zero.
    mission_world.mission_success_count = 2;
    mission_world.mission_outstanding_count = 3;
    mission_world.mission_humans_deployed_count = 4;
    add_destroy_marker(1 << 24, 3 << 24);
    // Taken before the second load, which replaces the world it describes.
    const std::string world = snapshot();
    const std::string written = format_mission_data();
    load_mission_data_from(written.data(), written.size(), "written.dta");
    EXPECT_EQ(snapshot(), world);
    // Writing the reloaded world must give the same bytes, so repeated saves do not drift.
    EXPECT_EQ(format_mission_data(), written);
  }
  // Guards against a loop that passes because no name ended in .dta.
  EXPECT_GE(missions, 40);
}

TEST_F(MissionWriter, TheFileKeepsItsOwnFormWhereTheReadersInputMayDiffer) {
  set_map(MAP_VURAV);
  const std::string route = ":WAYPOINT\n1,1000,2000,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n7,5000,6000,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0\n";
  // Uses forms that the reader takes but the writer does not give back: a minute with a leading
  // zero and a negative wind direction.
  const std::string text = ":TIME\n12:05\n:WIND DIRECTION\n-90\n:TASK\n:USER TASK\n:SIDE\n1\n:TASK TYPE\n5\n"
                           ":DRONE\n:DRONE TYPE\n607\n" + route +
                           ":TASK\n:SIDE\n2\n:TASK TYPE\n8\n:DRONE\n:DRONE TYPE\n244\n:FORMATION TYPE\n1\n" + route;
  load_mission_data_from(text.data(), text.size(), "form.dta");
  const std::string written = format_mission_data();
  const auto has = [&](const std::string& lines) { return written.find(lines) != std::string::npos; };
  EXPECT_TRUE(has("\n:Time\n12:5\n")) << "minutes without a leading zero";
  // -90 and 270 degrees are the same direction; the writer gives the positive one.
  EXPECT_TRUE(has("\n:Wind Direction\n270\n"));
  EXPECT_TRUE(has(":Task\n:Side\n2\n:Task Type\n8\n:Drone\n:Formation Type\n1\n:Waypoint\n"))
      << "a formation's drone is written without its object";
  // Searching backwards from position 0 can match only at the start, so this checks that the
  // player's task opens the file.
  EXPECT_EQ(written.rfind(":Task\n:User Task\n:Side\n1\n:Task Type\n5\n:Drone\n:Drone Type\n607\n", 0), 0u);
  EXPECT_TRUE(has(":Gameplay\n:Gameplay Sides\n:Gameplay AAA\n")) << "all neutral: no side lines";
  EXPECT_TRUE(has(":Gameplay Extra\n:Weapon\n")) << "every heading, empty or not";
  EXPECT_EQ(written.find(":EOF"), std::string::npos);
  // ":Destroy" and its line end make nine characters: the heading closes the file even with no
  // markers.
  EXPECT_EQ(written.substr(written.size() - 9), ":Destroy\n");
  EXPECT_EQ(written.find('\r'), std::string::npos);
  load_mission_data_from(written.data(), written.size(), "written.dta");
  // The written "12:5" must read as five minutes past twelve, not fifty: 8640000 + 60000.
  EXPECT_EQ(mission_time_of_day, 12 * 720000 + 5 * 12000);
  // The formation has to return although its drone was written without a :Drone Type line.
  const Drone* tanks = get_task_drone(get_first_non_user_task());
  ASSERT_NE(tanks, nullptr);
  EXPECT_EQ(tanks->formation, 1);
}

// Saved over a mission of the list, only its data file changes; a quick
// start is never written; a save cut short keeps the old file.
TEST_F(MissionWriter, ASaveReplacesTheDataFileWholeOrNotAtAll) {
  // The files must be on disc before the missions are initialised from them.
  write_samples(sample_missions());
  initialise_missions();
  set_map(MAP_KOREA);
  // The two filters and the sort leave the first single mission of Korea in front, which is the
  // one stored as KOREAS01.
  filter_missions_on_warzone(MAP_KOREA);
  filter_missions_on_single_missions();
  sort_missions_on_number();
  MissionRecord* single = get_first_mission();
  ASSERT_NE(single, nullptr);
  ASSERT_EQ(single->number, 1);
  load_mission_data(single);
  set_current_selected_mission(single);
  const std::string dta = tree_->in_cwd("missdata/KOREAS01.dta"), txt = tree_->in_cwd("missdata/KOREAS01.txt");
  const std::string old_text = test_support::read_text_file(txt);
  // Raised by hand so that the save has something to do; a finished save is expected to clear it
  // again.
  set_mission_requires_saving();
  save_current_mission();
  EXPECT_EQ(mission_world.mission_requires_saving, 0);
  EXPECT_EQ(test_support::read_text_file(dta), format_mission_data());
  EXPECT_EQ(test_support::read_text_file(txt), old_text) << "the texts are never written over";

  const std::string saved = test_support::read_text_file(dta);
  // Makes the world differ from the saved file, since otherwise a file wrongly replaced would look
  // the same as one that was kept.
  vrel_weapons.stations[0].type = vrel_weapons.stations[1].type = 17;
  // The disc fills a kilobyte into the new file (the report still fits).
  const auto save_on_a_full_disc = [&] {
    // With the signal ignored, a write beyond the limit fails with an error; by default the signal
    // would kill the process before the report.
    signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    // Holds for the child process that EXPECT_EXIT runs this in, so the test's own files are not
    // limited.
    setrlimit(RLIMIT_FSIZE, &limit);
    save_mission(single);
    // Reached only if the save returns; status 0 then fails the check for 255.
    std::exit(0);
  };
  // The dots match any character, so the separator in the path may be a slash or a backslash.
  EXPECT_EXIT(save_on_a_full_disc(), ::testing::ExitedWithCode(255), "Cannot write mission file missdata.KOREAS01.dta");
  EXPECT_EQ(test_support::read_text_file(dta), saved);
  // A failed save must also clear away the temporary file it was writing.
  for (const auto& entry : std::filesystem::directory_iterator(tree_->in_cwd("missdata")))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();

  MissionRecord* quick = create_mission();
  quick->game_flow = GAME_FLOW_QUICK_START;
  quick->war_zone = MAP_KOREA;
  const std::string quick_file = tree_->in_cwd("missdata/KOREAQ01.dta");
  const std::string quick_text = test_support::read_text_file(quick_file);
  save_mission(quick);
  // The record gets no number, and the quick start file on disc stays as it was.
  EXPECT_EQ(quick->number, 0);
  EXPECT_EQ(test_support::read_text_file(quick_file), quick_text);
  destroy_all_tasks();
}

// The numbers the scan lists all taken: no new mission can be saved.
TEST_F(MissionWriter, ANewMissionWithoutAFreeNumberIsFatal) {
  set_map(MAP_VURAV);
  // Text files alone are enough to take the numbers; no data or flow file is written here.
  for (int32_t n = 1; n <= LAST_LISTED_MISSION_NUMBER; ++n) {
    char name[64];
    ASSERT_TRUE(make_mission_file_name(name, sizeof name, MAP_VURAV, GAME_FLOW_TRAINING, n, "txt"));
    write(name, ":TITLE\nx\n");
  }
  MissionRecord* fresh = create_mission();
  fresh->game_flow = GAME_FLOW_TRAINING;
  EXPECT_EXIT(save_mission(fresh), ::testing::ExitedWithCode(255), "Too many missions - Cannot find a spare mission slot");
}

// A new mission's texts and flow read back as they were.
TEST_F(MissionWriter, ANewMissionsTextsAndFlowReadBack) {
  MissionRecord* r = create_mission();
  // A line starting with a single colon would be read as a tag. The writer therefore puts a blank
  // before it, and the title comes back as " :Colon first".
  add_mission_title(r, ":Colon first");
  add_mission_description(r, "One.");
  add_mission_description(r, nullptr);
  add_mission_description(r, "Two.");
  add_mission_briefing(r, "Climb.");
  add_mission_briefing(r, "Turn.");
  r->success = text_concatenate(nullptr, "Well done.", 0);
  r->game_flow = GAME_FLOW_CAMPAIGN;
  r->war_zone = MAP_AFGHAN;
  r->campaign_level = 7;
  const std::string text = format_mission_text(r), flow = format_mission_flow(r);
  MissionRecord* back = create_mission();
  // Both files fill the same record, one after the other. The kinds must match, because text
  // sections are refused in a flow file and flow sections in a text file.
  process_mission_file(back, text.data(), text.size(), "t.txt", MISSION_TEXT_FILE);
  process_mission_file(back, flow.data(), flow.size(), "t.mis", MISSION_FLOW_FILE);
  EXPECT_STREQ(back->title, " :Colon first");
  EXPECT_STREQ(back->description, r->description);
  EXPECT_STREQ(back->briefing, r->briefing);
  EXPECT_STREQ(back->success, "Well done.");
  // A text that was not set comes back as null, not as an empty string.
  EXPECT_EQ(back->failure, nullptr);
  EXPECT_EQ(back->game_flow, GAME_FLOW_CAMPAIGN);
  EXPECT_EQ(back->war_zone, MAP_AFGHAN);
  EXPECT_EQ(back->campaign_level, 7);
}

}  // namespace
}  // namespace vrel
