/*
 * Checks the mission list and mission loading against sample files: how a mission is named, read
 * from separate files or one block, filtered, sorted, deleted and loaded into the task, drone and
 * waypoint pools. The tests share global state, namely one mission list, one set of filters, the
 * current theatre and the pools. The list is seen through whatever filter is set, so a test resets
 * the filter before counting the whole list. A loading test writes its theatres and selects one
 * before it loads, and destroys the tasks afterwards.
 */
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <tuple>

#include "library/config/preferences.h"
#include "library/system/exit_list.h"
#include "library/system/files.h"
#include "library/system/memory.h"
#include "library/testkit/test_theatre.h"
#include "source/drone/waypoints.h"
#include "source/menus/game_flow.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/tests/missions_fixture.h"

namespace vrel {
namespace {

using Key = std::tuple<int32_t, int32_t, int32_t>;  // war zone, flow, number

// Walks the list through the current filter, so the result is what a player's menu would be
// offered, not the raw list. A multiset keeps a mission that is listed twice, but its keys come
// out sorted, so a check on list order has to walk the records itself.
std::multiset<Key> listed() {
  std::multiset<Key> keys;
  for (MissionRecord* r = get_first_mission(); r; r = get_next_mission(r))
    keys.insert({r->war_zone, r->game_flow, r->number});
  return keys;
}

// The name comes back as memory the caller must release with VREL_FREE, so it is copied before the
// free. A null result becomes the text "(null)", which lets refused arguments be compared like any
// other name.
std::string name_of(int32_t map, int32_t flow, int32_t number) {
  char* name = create_mission_name(map, flow, number);
  std::string s = name ? name : "(null)";
  if (name) VREL_FREE(name);
  return s;
}

// The letter after the theatre code stands for the flow. Quick starts and flows 5 and 6 ignore the
// number given: flow 1 with number 7 still ends in 01, and flows 5 and 6 share the letter M and
// differ as 01 and 02. Two digits are a minimum, so 100 is written whole. Maps 0 and 5 and flow 9
// lie outside the ranges and give null.
TEST_F(Missions, NamesComeFromMapFlowAndNumber) {
  EXPECT_EQ(name_of(1, 3, 5), "VURAVS05");
  EXPECT_EQ(name_of(4, 2, 12), "SARATT12");
  EXPECT_EQ(name_of(2, 1, 7), "KOREAQ01");
  EXPECT_EQ(name_of(3, 5, 0), "AFGHNM01");
  EXPECT_EQ(name_of(3, 6, 0), "AFGHNM02");
  EXPECT_EQ(name_of(1, 8, 3), "VURAVV03");
  EXPECT_EQ(name_of(1, 3, 100), "VURAVS100");
  EXPECT_EQ(name_of(0, 3, 1), "(null)");
  EXPECT_EQ(name_of(5, 3, 1), "(null)");
  EXPECT_EQ(name_of(1, 9, 1), "(null)");
}

// The sample tree's list: each mission once, where its files' name puts it.
void expect_sample_list() {
  std::multiset<Key> keys = listed();
  // A set drops repeats, so the two sizes agree only when no key occurs twice.
  EXPECT_EQ(std::set<Key>(keys.begin(), keys.end()).size(), keys.size()) << "a mission listed twice";
  std::map<std::pair<int32_t, int32_t>, int> per_map_flow;
  for (const Key& k : keys) ++per_map_flow[{std::get<0>(k), std::get<1>(k)}];
  // Over the four maps this accounts for 4 quick starts, 4 training, 5 + 6 + 5 single and 3 x 10
  // campaign missions, 54 in all. The other two of the 56 samples belong to flows not counted
  // here. Looking up an absent pair in the map gives 0, which is what the zero cases rely on.
  for (int32_t map = FIRST_MAP; map <= LAST_MAP; ++map) {
    EXPECT_EQ((per_map_flow[{map, GAME_FLOW_QUICK_START}]), 1) << map;
    const bool training = map == MAP_SARATOV;
    EXPECT_EQ((per_map_flow[{map, GAME_FLOW_TRAINING}]), training ? 4 : 0) << map;
    // Korea's carrier group gives it a sixth, flown from the deck.
    EXPECT_EQ((per_map_flow[{map, GAME_FLOW_SINGLE_MISSIONS}]), training ? 0 : map == MAP_KOREA ? 6 : 5) << map;
    EXPECT_EQ((per_map_flow[{map, GAME_FLOW_CAMPAIGN}]), training ? 0 : 10) << map;
  }
  // Each campaign level of a theatre has its mission, under that theatre:
  // the two below the first day too, where a failed first day takes it.
  filter_missions_on_campaign_missions();
  // The filters add up: the campaign filter set above stays in force while the war zone and level
  // change, so each pass sees one theatre's campaign at one level.
  for (int32_t map = MAP_VURAV; map <= MAP_AFGHAN; ++map) {
    filter_missions_on_warzone(map);
    for (int32_t level = MIN_CAMPAIGN_LEVEL; level <= MAX_CAMPAIGN_LEVEL; ++level) {
      filter_missions_on_campaign_level(level);
      const std::multiset<Key> at_level = listed();
      EXPECT_EQ(at_level.size(), 1u) << map << " " << level;
      for (const Key& k : at_level) EXPECT_EQ(std::get<0>(k), map);
    }
  }
  // Drops the campaign and war zone filters left by the loop before the training missions are
  // picked out.
  reset_mission_filter();
  filter_missions_on_warzone(MAP_SARATOV);
  filter_missions_on_training_missions();
  EXPECT_EQ(listed().size(), 4u);
  for (MissionRecord* r = get_first_mission(); r; r = get_next_mission(r)) {
    // Asserted rather than expected, because the next line builds a string from the title and must
    // not be given null.
    ASSERT_NE(r->title, nullptr);
    EXPECT_NE(std::string(r->title).find("Training"), std::string::npos);
    EXPECT_NE(r->description, nullptr);
    EXPECT_NE(r->briefing, nullptr);
    EXPECT_NE(r->success, nullptr);
    EXPECT_NE(r->failure, nullptr);
  }
  reset_mission_filter();
}

TEST_F(Missions, TheListHoldsEachSampleMissionOnce) {
  write_samples(sample_missions());
  initialise_missions();
  expect_sample_list();
}

// Packs the same samples into a single block file. Sharing the expectations with the test above
// keeps the two ways of reading in step.
TEST_F(Missions, TheBlockFileGivesTheSameList) {
  write_samples({data_builder::make_mission_block(sample_missions())});
  initialise_missions();
  expect_sample_list();
}

// A mission's files are found as any file is: in another case, and under
// the read-only path when the current directory has none.
TEST_F(Missions, MissionFilesAreFoundInAnyCaseAndUnderTheReadOnlyPath) {
  // Writes the three files that make up one mission. The flow and war zone come from the .mis
  // text, but the number is found only in the file name, so "vuravs02" must be listed as 2. The
  // war zone is fixed at 1, so the names passed in must be VURAV ones.
  const auto mission = [](const std::string& dir, const std::string& name, const char* txt, const char* mis,
                          const char* dta, int32_t flow) {
    test_support::make_directories(dir);
    test_support::write_text_file(dir + "/" + name + txt, ":TITLE\n" + name + "\n");
    test_support::write_text_file(dir + "/" + name + mis,
                                  ":GAME FLOW\n" + std::to_string(flow) + "\n:WAR ZONE\n1\n");
    test_support::write_text_file(dir + "/" + name + dta, "");
  };
  mission(tree_->in_cwd("MissData"), "vuravs02", ".TXT", ".Mis", ".dta", GAME_FLOW_SINGLE_MISSIONS);
  mission(tree_->in_rop("missdata"), "VURAVS03", ".txt", ".mis", ".dta", GAME_FLOW_SINGLE_MISSIONS);
  mission(tree_->in_rop("missdata"), "VURAVS04", ".txt", ".mis", ".dta", GAME_FLOW_SINGLE_MISSIONS);
  register_read_only_path(tree_->rop().c_str());
  std::remove(tree_->in_rop("missdata/VURAVS04.dta").c_str());  // no data file: not a mission
  initialise_missions();
  // The read-only path is global, so it is cleared once the list has been read.
  register_read_only_path(nullptr);
  EXPECT_EQ(listed(), (std::multiset<Key>{{1, GAME_FLOW_SINGLE_MISSIONS, 2}, {1, GAME_FLOW_SINGLE_MISSIONS, 3}}));
}

TEST_F(Missions, ABlockFileIsReadAsFarAsItsEntriesReach) {
  const data_builder::DataFile block = data_builder::make_mission_block(sample_missions());
  const std::vector<uint8_t>& whole = block.bytes;
  // Cut anywhere, the list holds the entries before the cut and no more.
  std::size_t previous = 0;
  // The cuts must stay in ascending order, because each count is compared with the one before.
  // Each pass overwrites the block and reads it again, and the list starts afresh each time
  // instead of growing. The last cut drops the final four bytes and still leaves all 56 missions.
  for (std::size_t cut : {std::size_t{0}, std::size_t{3}, std::size_t{9}, whole.size() / 3, whole.size() / 2,
                          whole.size() - 5, whole.size() - 4}) {
    write_samples({{block.name, std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut))}});
    initialise_missions();
    const std::size_t count = listed().size();
    EXPECT_GE(count, previous) << cut;
    previous = count;
  }
  EXPECT_EQ(previous, 56u);
  // A negative length ends the block: the first entry's text length.
  std::vector<uint8_t> bad = whole;
  // Four bytes of 0xff read as a signed 32-bit length of -1. As this is the first entry, nothing
  // at all may be listed, even though the rest of the block is intact.
  bad[4] = bad[5] = bad[6] = bad[7] = 0xff;
  write_samples({{block.name, bad}});
  initialise_missions();
  EXPECT_EQ(listed().size(), 0u);
}

TEST_F(Missions, FiltersAndTheSortKeepTheirRules) {
  struct Made {
    int32_t number, flow, zone, level;
  } const made[] = {{3, 4, 1, 3}, {1, 4, 1, 4}, {2, 3, 1, 0}, {1, 5, 2, 0}, {2, 4, 2, 3}, {1, 3, 2, 0}, {0, 2, 4, 0}};
  // The table's columns run number, flow, zone, level, while a Key runs zone, flow, number. A new
  // record goes to the head of the list, so the last row is listed first.
  for (const Made& m : made) {
    MissionRecord* r = create_mission();
    r->number = m.number, r->game_flow = m.flow, r->war_zone = m.zone, r->campaign_level = m.level;
  }
  filter_missions_on_warzone(1);
  filter_missions_on_campaign_missions();
  filter_missions_on_campaign_level(3);
  // Of the four campaign rows' candidates, number 1 in zone 1 falls out on level 4 and number 2 in
  // zone 2 on its zone, leaving number 3.
  EXPECT_EQ(listed(), (std::multiset<Key>{{1, 4, 3}}));
  reset_mission_filter();
  EXPECT_EQ(get_missions_campaign_level_filter(), 3);  // kept by the reset
  // The level filter still stands at 3, yet both single missions with level 0 are listed, so the
  // level does not hold back single missions. Both zones appearing shows that the war zone filter
  // was reset.
  filter_missions_on_single_missions();
  EXPECT_EQ(listed(), (std::multiset<Key>{{1, 3, 2}, {2, 3, 1}}));
  for (void (*filter)() : {filter_missions_on_training_missions, filter_missions_on_single_missions,
                           filter_missions_on_campaign_missions, filter_missions_on_vrel_v_zarnok_missions}) {
    // The row with flow 5 must stay hidden under each of these filters; it shows when no filter is
    // set, as the full count below confirms.
    filter();
    for (MissionRecord* r = get_first_mission(); r; r = get_next_mission(r)) EXPECT_NE(r->game_flow, 5);
  }
  reset_mission_filter();
  EXPECT_EQ(listed().size(), std::size(made));

  sort_missions_on_number();
  // A vector keeps the order of the walk, which listed() would lose. Number 1, for example, occurs
  // in zone 2 flow 3, zone 2 flow 5 and zone 1 flow 4, and those three must keep that order after
  // the sort.
  std::vector<Key> order;
  for (MissionRecord* r = get_first_mission(); r; r = get_next_mission(r))
    order.push_back({r->war_zone, r->game_flow, r->number});
  // Ascending; equal numbers in the order they had (newest first).
  const std::vector<Key> expected = {{4, 2, 0}, {2, 3, 1}, {2, 5, 1}, {1, 4, 1}, {2, 4, 2}, {1, 3, 2}, {1, 4, 3}};
  EXPECT_EQ(order, expected);
  // Follows the raw links, past any filter, to check that the sort mended the backward links as
  // well as the forward ones.
  for (MissionRecord* r = mission_list.first_mission; r && r->next; r = r->next) EXPECT_EQ(r->next->previous, r);
  EXPECT_EQ(is_training_mission(MAP_SARATOV), 1);
  EXPECT_EQ(is_training_mission(MAP_KOREA), 0);
}

// Flow 3, zone 2 and number 4 give the name KOREAS04, so that data file must go. The VURAV file
// has the same flow letter and number and must stay, which shows that the record's own war zone
// picks the file. The record without a number assigned here is deleted too, leaving the list
// empty.
TEST_F(Missions, DeletingASavedMissionTakesItsOwnTheatresDataFile) {
  write("missdata\\KOREAS04.dta", "x");
  write("missdata\\VURAVS04.dta", "x");
  MissionRecord* unsaved = create_mission();
  unsaved->game_flow = 3, unsaved->war_zone = 2;
  MissionRecord* saved = create_mission();
  saved->game_flow = 3, saved->war_zone = 2, saved->number = 4;
  delete_mission(saved);
  delete_mission(unsaved);
  EXPECT_EQ(mission_list.first_mission, nullptr);
  EXPECT_FALSE(test_support::path_exists(tree_->in_cwd("missdata/KOREAS04.dta")));
  EXPECT_TRUE(test_support::path_exists(tree_->in_cwd("missdata/VURAVS04.dta")));
}

// The name says VURAV, war zone 1, while the .mis text says 2. Reading it ends the program with a
// message naming the file, so the call runs in a child process where the exit can be observed.
TEST_F(Missions, AFlowFileNamingAnotherTheatreIsRefused) {
  write("missdata\\VURAVS01.txt", ":TITLE\nx\n");
  write("missdata\\VURAVS01.mis", ":GAME FLOW\n3\n:WAR ZONE\n2\n");
  write("missdata\\VURAVS01.dta", "");
  EXPECT_EXIT(initialise_missions(), ::testing::ExitedWithCode(255), "VURAVS01.mis");
}

// Through the current theatre: a quick start flown twice is listed once and
// has no number; a single mission keeps its own.
TEST_F(Missions, MissionsLoadByTheirNameInTheCurrentTheatre) {
  // The theatre goes first because it brings an empty object library, which the sample objects
  // written afterwards must replace.
  test_support::write_test_theatre(tree_->cwd(), "korea.wz");
  std::vector<data_builder::DataFile> files = sample_missions();
  // The sample objects over the test theatre's empty library.
  data_builder::add_3d_object_files(files);
  write_samples(files);
  set_preferences_filename("prefs.cfg");
  initialise_missions();
  ASSERT_EQ(set_map(MAP_KOREA), 1);
  const std::size_t count = listed().size();
  // No tasks are destroyed here between the two flights, so the second load begins with the first
  // mission's tasks still present. The count taken beforehand shows whether a flight added a list
  // entry.
  for (int flight = 0; flight < 2; ++flight) {
    load_quick_start_mission();
    EXPECT_EQ(current_mission_number, 0);
    ASSERT_NE(get_user_task(), nullptr);
    EXPECT_EQ(get_task_drone(get_user_task())->instance.object_number, VREL_HELICOPTER_OBJECT);
  }
  EXPECT_EQ(listed().size(), count);
  filter_missions_on_warzone(MAP_KOREA);
  filter_missions_on_single_missions();
  MissionRecord* single = get_first_mission();
  ASSERT_NE(single, nullptr);
  load_mission_data(single);
  EXPECT_EQ(current_mission_number, single->number);
  EXPECT_NE(current_mission_number, 0);
  destroy_all_tasks();
  do_registered_exits();
}

// Every sample mission loads into the pools: the player's helicopter with
// its route, forces on both sides, every record counted; and its unload
// gives every record back.
TEST_F(Missions, EverySampleMissionFillsThePoolsAndGivesThemBack) {
  // Each mission in its own theatre: the sites' vehicles depend on it.
  write_theatres();
  int missions = 0;
  for (const auto& file : sample_missions()) {
    // Only the .dta files hold mission data to load. The length test comes first so that size() -
    // 4 cannot wrap round on a short name.
    if (file.name.size() < 4 || file.name.compare(file.name.size() - 4, 4, ".dta") != 0) continue;
    ++missions;
    SCOPED_TRACE(file.name);
    // The names begin with "missdata\", nine characters, so the theatre code fills positions 9 to
    // 13 and the flow letter is at 14. In "missdata\KOREAS04.dta" those are KOREA and S.
    for (int32_t map = FIRST_MAP; map <= LAST_MAP; ++map)
      if (file.name.compare(9, 5, get_map_code(map)) == 0) set_map(map);
    load_mission_data_from(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size(), file.name.c_str());
    Task* user = get_user_task();
    ASSERT_NE(user, nullptr);
    ASSERT_NE(get_task_drone(user), nullptr);
    EXPECT_EQ(get_task_drone(user)->instance.object_number, VREL_HELICOPTER_OBJECT);
    if (file.name[14] == 'M') {
      // A network game's: a helicopter for every connection number, and nobody else.
      std::vector<int32_t> numbers;
      for (Drone* d = get_task_drone(user); d; d = d->next) {
        EXPECT_EQ(d->instance.object_number, VREL_HELICOPTER_OBJECT);
        numbers.push_back(d->number);
      }
      EXPECT_EQ(numbers.size(), 16u);
      // The drones must be linked in number order, 0 to 15, since each is compared with its
      // position in the walk.
      for (size_t i = 0; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], static_cast<int32_t>(i));
      EXPECT_EQ(get_next_task(get_first_task()), nullptr);
      destroy_all_tasks();
      // Cleared along with the tasks so that the current waypoint does not outlast the route it
      // belonged to.
      set_current_waypoint(nullptr);
      continue;
    }
    EXPECT_GE(get_task_drone(user)->waypoint_count, 4);
    std::set<int32_t> sides;
    int32_t drones = 0, waypoints = 0;
    for (Task* t = get_first_task(); t; t = get_next_task(t)) {
      sides.insert(t->side);
      for (Drone* d = get_task_drone(t); d; d = d->next) {
        EXPECT_EQ(d->task, t);
        // One entry in a task's list can stand for a whole group, so its group size is added
        // instead of one. The pool holds a record for each member, and the two totals are compared
        // below.
        drones += get_drone_group_size(d);
        int32_t route = 0;
        for (Waypoint* w = d->first_waypoint; w; w = w->next) {
          ++route;
          EXPECT_EQ(w->drone, d);
        }
        // The stored count must agree with the links, and each waypoint must point back to the
        // drone whose route it is on.
        EXPECT_EQ(route, d->waypoint_count);
        EXPECT_GE(route, 2);
        waypoints += route;
      }
    }
    EXPECT_EQ(sides, (std::set<int32_t>{1, 2}));
    int32_t used_drones = 0, used_waypoints = 0;
    // Counts the records marked as used in the pools themselves. A record taken but not reachable
    // from any task would make this total larger than the one from the walk.
    for (int32_t used : drone_forces.drone_used) used_drones += used ? 1 : 0;
    for (int32_t used : waypoint_pool.waypoint_used) used_waypoints += used ? 1 : 0;
    EXPECT_EQ(used_drones, drones);
    EXPECT_EQ(used_waypoints, waypoints);
    EXPECT_EQ(mission_world.mission_requires_saving, 1);  // the samples carry no counts
    // The front runs between the sides and the enemy's air defence stands
    // in the grid with its gun and target record.
    int32_t sites = 0;
    for (const GameplayObject& o : gameplay_grid.gameplay_objects) sites += o.type == GAMEPLAY_AAA ? 1 : 0;
    EXPECT_GE(sites, 1);
    EXPECT_GE(count_gameplay_site_targets(), 1);
    EXPECT_NE(gameplay_grid.front_distances[0][0], NO_FRONT_DISTANCE);
    destroy_all_tasks();
    set_current_waypoint(nullptr);
    // Asserted so that the test stops at the first record still held; a leftover would upset the
    // totals of the missions that follow.
    for (int32_t used : drone_forces.drone_used) ASSERT_EQ(used, 0);
    for (int32_t used : waypoint_pool.waypoint_used) ASSERT_EQ(used, 0);
  }
  // Guards against the loop passing because it skipped files: 56 is also the number of missions
  // read from the whole block.
  EXPECT_EQ(missions, 56);
}

}  // namespace
}  // namespace vrel
