/*
 * Keeps the list of known missions, builds the names of their files and switches the theatre.
 * initialise_missions fills the list either from one block file or, when there is none, by probing
 * the possible names under "missdata". The add and set functions fill a record's fields. Screens
 * set the filters in the shared mission_list and then walk it with get_first_mission and
 * get_next_mission, which skip what the filters hide. New records go to the head of the list, so
 * its order is the reverse of loading until sort_missions_on_number is called.
 */
#include "source/menus/missions.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>

#include "library/3dvisual/frame_driver.h"
#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/graphics/mouse.h"
#include "library/install/install_lib.h"
#include "library/system/exit_list.h"
#include "library/system/files.h"
#include "library/system/memory.h"
#include "source/game_state.h"
#include "source/menus/game_flow.h"

namespace vrel {

MissionList mission_list{};

namespace {

// Stays MAP_NONE until set_map accepts a theatre.
int32_t current_map = MAP_NONE;

// Indexed by map minus FIRST_MAP, so the order must follow the map numbers, as in
// THEATRE_DIRECTORIES below.
constexpr const char* MAP_LETTERS[] = {"VURAV", "KOREA", "AFGHN", "SARAT"};
// Indexed by flow minus 1, one letter for each flow up to LAST_GAME_FLOW. Flows 5 and 6 share the
// M, so only the number tells their names apart.
constexpr char FLOW_LETTERS[] = "QTSCMMLV";
constexpr int32_t LAST_GAME_FLOW = 8;

// Flows whose missions have no number of their own: their name is the same
// whatever the number, so the scan takes them once.
bool is_unnumbered_flow(int32_t flow) {
  return flow == GAME_FLOW_QUICK_START || flow == GAME_FLOW_NETWORK_DEATHMATCH ||
         flow == GAME_FLOW_CAPTURE_THE_FLAG;
}

// The record must be out of the list first, or its neighbours keep pointing at freed memory. A
// text field added to the record has to be added here as well, or it leaks.
void free_record(MissionRecord* r) {
  for (char* text : {r->title, r->description, r->briefing, r->hit_x, r->hit_y, r->hit_z, r->miss_x, r->miss_y,
                     r->miss_z, r->hit_extra_targets, r->hit_keep_objects, r->outstanding, r->success, r->failure})
    if (text) VREL_FREE(text);
  VREL_FREE(r);
}

// Only for a record that is in the list: one without a previous is taken for the head, so
// unlinking a loose record would empty the list. The links are cleared so that the record can be
// linked in again.
void unlink_mission(MissionRecord* r) {
  if (r->previous)
    r->previous->next = r->next;
  else
    mission_list.first_mission = r->next;
  if (r->next) r->next->previous = r->previous;
  r->next = r->previous = nullptr;
}

bool is_listed(int32_t map, int32_t flow, int32_t number) {
  for (const MissionRecord* r = mission_list.first_mission; r; r = r->next)
    if (r->war_zone == map && r->game_flow == flow && r->number == number) return true;
  return false;
}

// A block file entry's int32 at `at`, when the block holds it.
bool read_block_int(std::size_t at, int32_t* value) {
  // The first test must come first: the sizes are unsigned, and with `at` past the end the
  // subtraction would wrap to a huge value and pass.
  if (at > mission_list.block_size || mission_list.block_size - at < 4) return false;
  // Put together byte by byte, lowest first, so neither alignment nor the machine's byte order
  // matters: 2A 01 00 00 gives 298.
  const uint8_t* p = mission_list.block + at;
  *value = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
  return true;
}

// Reads as far as the block reaches: an entry running past its end or with
// a negative length ends it.
void read_block_file() {
  std::size_t at = 0;
  for (;;) {
    // An entry is number, text size, text, flow size, flow text. With a text of 100 bytes and a
    // flow text of 20, an entry at 0 has its text at 8, the flow size at 108 and the flow text at
    // 112, and the next entry starts at 132.
    int32_t number, text_size, flow_size;
    // A number of -1 marks the end of the block.
    if (!read_block_int(at, &number) || number == -1) return;
    if (!read_block_int(at + 4, &text_size) || text_size < 0) return;
    const std::size_t text_at = at + 8;
    // The size just read ends at text_at, so text_at is within the block and the subtraction
    // cannot wrap. The same holds for flow_at below.
    if (static_cast<std::size_t>(text_size) > mission_list.block_size - text_at) return;
    const std::size_t flow_length_at = text_at + static_cast<std::size_t>(text_size);
    if (!read_block_int(flow_length_at, &flow_size) || flow_size < 0) return;
    const std::size_t flow_at = flow_length_at + 4;
    if (static_cast<std::size_t>(flow_size) > mission_list.block_size - flow_at) return;
    load_block_mission(number, reinterpret_cast<const char*>(mission_list.block + text_at),
                       static_cast<std::size_t>(text_size), reinterpret_cast<const char*>(mission_list.block + flow_at),
                       static_cast<std::size_t>(flow_size));
    at = flow_at + static_cast<std::size_t>(flow_size);
  }
}

// The mission texts "missdata" holds, in lower case: most of the numbers
// probed have no mission, and a miss alone would scan the directory for the
// name in another case, twice (here and under the read-only path).
std::string lower_case(std::string name) {
  // The cast to unsigned char is needed because tolower is undefined for negative values, which a
  // plain char above 127 may have.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

std::set<std::string> listed_mission_texts() {
  std::set<std::string> names;
  DirectoryEntry* list = get_directory_list("missdata", "*.txt");
  for (const DirectoryEntry* e = list; e; e = get_next_file(e)) names.insert(lower_case(get_file_name(e)));
  // The set holds copies of the names, so the directory list can go before the set is used.
  destroy_directory_list(list);
  return names;
}

// Compares the bare file name: "missdata\KOREAS05.txt" is looked up as "koreas05.txt".
bool is_listed(const std::set<std::string>& names, const char* path) {
  const char* slash = std::strrchr(path, '\\');
  return names.count(lower_case(slash ? slash + 1 : path)) != 0;
}

void scan_mission_files() {
  const std::set<std::string> texts = listed_mission_texts();
  for (int32_t map = FIRST_MAP; map <= LAST_MAP; ++map) {
    for (int32_t flow = GAME_FLOW_QUICK_START; flow <= LAST_GAME_FLOW; ++flow) {
      // An unnumbered flow is probed once, with 0; create_mission_name replaces that by the flow's
      // fixed number, but the record keeps the 0.
      const int32_t last = is_unnumbered_flow(flow) ? 0 : LAST_LISTED_MISSION_NUMBER;
      for (int32_t number = 0; number <= last; ++number) {
        char text[64], brief[64], data[64];
        make_mission_file_name(text, sizeof text, map, flow, number, "txt");
        make_mission_file_name(brief, sizeof brief, map, flow, number, "mis");
        make_mission_file_name(data, sizeof data, map, flow, number, "dta");
        if (!is_listed(texts, text)) continue;
        // All three files must be there before a record is made, so a mission whose data file was
        // deleted is not listed.
        if (!file_exists(text) || !file_exists(brief) || !file_exists(data)) continue;
        MissionRecord* record = create_mission();
        // The number comes from the file name being probed.
        record->number = number;
        load_mission_text(record, text);
        load_mission_brief(record, brief);
        // The files' name says where the mission belongs: a flow file that
        // says otherwise would list it where its data cannot be found.
        if (record->war_zone != map || record->game_flow != flow)
          VREL_FATAL("Mission flow file %s names war zone %d and game flow %d", brief, record->war_zone,
                     record->game_flow);
      }
      // One dot for each theatre and flow, as a sign of progress on the console.
      std::fputc('.', stdout);
    }
  }
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

// Returns 1 only when a theatre was loaded; the current map and a number out of range both give 0
// and change nothing.
int32_t set_map(int32_t map) {
  static const char* const THEATRE_DIRECTORIES[] = {"vurav.wz", "korea.wz", "afghan.wz", "saratov.wz"};
  if (map == current_map) return 0;
  // Only real theatres have a directory to load from.
  if (map < FIRST_MAP || map > LAST_MAP) return 0;
  current_map = map;
  // The directories must be in place before initialise_3d_visual, which is handed this structure.
  std::snprintf(game_visual_init.common_directory, sizeof game_visual_init.common_directory, "3DDATA\\");
  std::snprintf(game_visual_init.theatre_directory, sizeof game_visual_init.theatre_directory, "%s\\",
                THEATRE_DIRECTORIES[map - FIRST_MAP]);
  set_preferences_int("Set Map", map);
  set_mouse_pointer(mp_wait);
  // Bit 1 is set for this one load and taken back after it, while bit 0 stays cleared.
  game_visual_init.load_flags = (game_visual_init.load_flags & ~1u) | 2u;
  // A theatre that cannot be loaded is fatal, so a return means it is in.
  initialise_3d_visual(&game_visual_init);
  game_visual_init.load_flags &= ~2u;
  return 1;
}

int32_t get_map() { return current_map; }

void initialise_missions() {
  // Makes a second call start from an empty list instead of adding every mission twice.
  deinitialise_missions();
  const char* block_name = "missdata\\missions.blk";
  if (file_exists(block_name)) {
    mission_list.block = static_cast<uint8_t*>(VREL_LOAD_VARIABLE_LENGTH_FILE(block_name, &mission_list.block_size));
    if (mission_list.block) read_block_file();
  } else {
    scan_mission_files();
  }
  // The mark outlives deinitialise_missions, so however often the list is built again the exit
  // function is registered once.
  if (!mission_list.registered) {
    mission_list.registered = true;
    register_exit(deinitialise_missions);
  }
}

void deinitialise_missions() {
  // Takes the head off until none is left; unlink_mission moves first_mission on, which is what
  // ends the loop.
  while (MissionRecord* r = mission_list.first_mission) {
    unlink_mission(r);
    free_record(r);
  }
  if (mission_list.block) VREL_FREE(mission_list.block);
  mission_list.block = nullptr;
  mission_list.block_size = 0;
}

MissionRecord* create_mission() {
  // The allocated memory is overwritten with an empty record, so texts start as null, as
  // text_concatenate and free_record expect. The record is already linked in when it is returned.
  auto* r = static_cast<MissionRecord*>(VREL_MALLOC(sizeof(MissionRecord)));
  *r = MissionRecord{};
  r->next = mission_list.first_mission;
  if (r->next) r->next->previous = r;
  mission_list.first_mission = r;
  return r;
}

void delete_mission(MissionRecord* record) {
  if (!record) return;
  unlink_mission(record);
  // The record's own theatre: the current map may be another one's.
  char name[64];
  // A record with number 0 has no data file of its own to delete. Only the "dta" file goes; the
  // text file stays and so keeps the number taken for save_mission.
  if (record->number != 0 &&
      make_mission_file_name(name, sizeof name, record->war_zone, record->game_flow, record->number, "dta"))
    delete_file(name);
  free_record(record);
}

void swap_missions(MissionRecord* a, MissionRecord* b) {
  // a directly before b: b takes a's place.
  MissionRecord* before = a->previous;
  MissionRecord* after = b->next;
  if (before)
    before->next = b;
  else
    mission_list.first_mission = b;
  if (after) after->previous = a;
  b->previous = before;
  b->next = a;
  a->previous = b;
  a->next = after;
}

// A bubble sort over the whole list, filters ignored. Only a greater number is swapped past a
// smaller one, so equal numbers keep their order and the loop ends.
void sort_missions_on_number() {
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (MissionRecord* r = mission_list.first_mission; r && r->next;) {
      if (r->number > r->next->number) {
        // After the swap r has a new next, so it stays the one compared: 3, 1, 2 becomes 1, 3, 2
        // and then 1, 2, 3 in one pass, and a second pass finds nothing to swap.
        swap_missions(r, r->next);
        swapped = true;
      } else {
        r = r->next;
      }
    }
  }
}

// Zero means no filter. The campaign level is kept, as it counts only while the flow filter is the
// campaign.
void reset_mission_filter() {
  mission_list.warzone_filter = 0;
  mission_list.game_flow_filter = 0;
}
void filter_missions_on_warzone(int32_t map) { mission_list.warzone_filter = map; }
void filter_missions_on_training_missions() { mission_list.game_flow_filter = GAME_FLOW_TRAINING; }
void filter_missions_on_single_missions() { mission_list.game_flow_filter = GAME_FLOW_SINGLE_MISSIONS; }
void filter_missions_on_campaign_missions() { mission_list.game_flow_filter = GAME_FLOW_CAMPAIGN; }
void filter_missions_on_vrel_v_zarnok_missions() { mission_list.game_flow_filter = GAME_FLOW_VERSUS_ZARNOK; }
void filter_missions_on_campaign_level(int32_t level) { mission_list.campaign_level_filter = level; }
int32_t get_missions_warzone_filter() { return mission_list.warzone_filter; }
int32_t get_missions_game_flow_filter() { return mission_list.game_flow_filter; }
int32_t get_missions_campaign_level_filter() { return mission_list.campaign_level_filter; }

// Returns 1 for a mission the filters hide and 0 for one that is shown.
int32_t is_mission_filtered(const MissionRecord* r) {
  if (mission_list.warzone_filter != 0 && mission_list.warzone_filter != r->war_zone) return 1;
  switch (mission_list.game_flow_filter) {
    case 0:
      return 0;
    case GAME_FLOW_QUICK_START:
    case GAME_FLOW_TRAINING:
    case GAME_FLOW_SINGLE_MISSIONS:
    case GAME_FLOW_VERSUS_ZARNOK:
      return r->game_flow == mission_list.game_flow_filter ? 0 : 1;
    case GAME_FLOW_CAMPAIGN:
      return r->game_flow == GAME_FLOW_CAMPAIGN && r->campaign_level == mission_list.campaign_level_filter ? 0 : 1;
    // Any other flow in the filter hides every mission.
    default:
      return 1;
  }
}

MissionRecord* get_first_mission() {
  MissionRecord* r = mission_list.first_mission;
  while (r && is_mission_filtered(r)) r = r->next;
  return r;
}

// The given record need not pass the filters itself; the search just goes on from it. Null gives
// null.
MissionRecord* get_next_mission(const MissionRecord* record) {
  MissionRecord* r = record ? record->next : nullptr;
  while (r && is_mission_filtered(r)) r = r->next;
  return r;
}

int32_t is_training_mission(int32_t map) { return map == MAP_SARATOV ? 1 : 0; }

// Takes over old_text and frees it, so the caller must store the result in its place, as the add
// functions do. A null old_text gives a plain copy without a separator.
char* text_concatenate(char* old_text, const char* text, int32_t new_line) {
  if (!text) text = "";
  const std::size_t add = std::strlen(text);
  if (!old_text) {
    auto* copy = static_cast<char*>(VREL_MALLOC(add + 1));
    std::memcpy(copy, text, add + 1);
    return copy;
  }
  const std::size_t old_size = std::strlen(old_text);
  // With new_line set the break is added whatever the old text ends with. A description "A" then a
  // paragraph break gives "A\n", and adding "B" gives "A\nB", since a text ending in a line break
  // needs no space.
  const char* separator = "\n";
  if (!new_line) {
    // An empty text (a leading paragraph break) needs no separator either.
    const bool ends_open = old_size == 0 || old_text[old_size - 1] == ' ' || old_text[old_size - 1] == '\n';
    separator = ends_open ? "" : " ";
  }
  const std::size_t sep = std::strlen(separator);
  auto* joined = static_cast<char*>(VREL_MALLOC(old_size + sep + add + 1));
  std::memcpy(joined, old_text, old_size);
  std::memcpy(joined + old_size, separator, sep);
  std::memcpy(joined + old_size + sep, text, add + 1);
  // Freed last, because the joined text is copied from it.
  VREL_FREE(old_text);
  return joined;
}

void add_mission_title(MissionRecord* r, const char* text) { r->title = text_concatenate(r->title, text, 0); }
void add_mission_description(MissionRecord* r, const char* text) {
  // A paragraph break starts a new line.
  r->description = text ? text_concatenate(r->description, text, 0) : text_concatenate(r->description, "", 1);
}
// Each piece starts on a new line, unlike the title's, which are joined with a space.
void add_mission_briefing(MissionRecord* r, const char* text) { r->briefing = text_concatenate(r->briefing, text, 1); }
void set_mission_game_flow(MissionRecord* r, int32_t flow) { r->game_flow = flow; }
void set_mission_war_zone(MissionRecord* r, int32_t map) { r->war_zone = map; }
void set_mission_campaign_level(MissionRecord* r, int32_t level) { r->campaign_level = level; }

const char* get_map_code(int32_t map) {
  return map >= FIRST_MAP && map <= LAST_MAP ? MAP_LETTERS[map - FIRST_MAP] : nullptr;
}

// The caller frees the name with VREL_FREE; a map or flow out of range gives null. The second
// theatre, flow 3 and number 5 give "KOREAS05".
char* create_mission_name(int32_t map, int32_t game_flow, int32_t number) {
  if (map < FIRST_MAP || map > LAST_MAP || game_flow < 1 || game_flow > LAST_GAME_FLOW) return nullptr;
  // These flows ignore the number passed in, so the scan's 0 still finds their files.
  if (game_flow == GAME_FLOW_QUICK_START || game_flow == GAME_FLOW_NETWORK_DEATHMATCH) number = 1;
  if (game_flow == GAME_FLOW_CAPTURE_THE_FLAG) number = 2;
  char name[32];
  std::snprintf(name, sizeof name, "%s%c%02d", MAP_LETTERS[map - FIRST_MAP], FLOW_LETTERS[game_flow - 1],
                static_cast<int>(number));
  auto* copy = static_cast<char*>(VREL_MALLOC(std::strlen(name) + 1));
  std::memcpy(copy, name, std::strlen(name) + 1);
  return copy;
}

// On false the buffer is left unwritten, so a caller that cannot be sure of its map and flow must
// check the result before using the name.
bool make_mission_file_name(char* buffer, std::size_t size, int32_t map, int32_t game_flow, int32_t number,
                            const char* extension) {
  char* name = create_mission_name(map, game_flow, number);
  if (!name) return false;
  std::snprintf(buffer, size, "missdata\\%s.%s", name, extension);
  VREL_FREE(name);
  return true;
}

MissionRecord* load_block_mission(int32_t number, const char* text, std::size_t text_size, const char* flow,
                                  std::size_t flow_size) {
  // Theatre and flow are known only after both texts are read, so the record is made first and
  // checked for a double later.
  MissionRecord* record = create_mission();
  record->number = number;
  process_mission_file(record, text, text_size, "missdata\\missions.blk", MISSION_TEXT_FILE);
  process_mission_file(record, flow, flow_size, "missdata\\missions.blk", MISSION_FLOW_FILE);
  // An entry naming a mission the block listed already is left out.
  unlink_mission(record);
  // The record has to be out of the list here, or it would find itself and be dropped. Of two
  // entries with the same theatre, flow and number the earlier one stays.
  if (is_listed(record->war_zone, record->game_flow, record->number)) {
    free_record(record);
    return nullptr;
  }
  record->next = mission_list.first_mission;
  if (record->next) record->next->previous = record;
  mission_list.first_mission = record;
  return record;
}

}  // namespace vrel
