// The mission list, the mission files and the current theatre.
//
// A mission is three tagged-line text files under "missdata" sharing one
// name: ".txt" (title, description, briefing, debrief texts), ".mis" (game
// flow, war zone, campaign level) and ".dta" (tasks, drones, routes,
// weather, time of day, the player's weapons, counters, destroy markers).
// They come from outside: every number that indexes a table or picks a
// record is checked where it is read, and a bad mission is a fatal report
// naming its file.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vrel {

enum MapId : int32_t {
  MAP_NONE = 0,
  MAP_VURAV = 1,
  MAP_KOREA = 2,
  MAP_AFGHAN = 3,
  MAP_SARATOV = 4,  // the training area
};
constexpr int32_t FIRST_MAP = MAP_VURAV;
constexpr int32_t LAST_MAP = MAP_SARATOV;
constexpr int32_t DEFAULT_MAP = MAP_AFGHAN;

// Makes the theatre current, stores it as the preference "Set Map" and loads
// its data into the 3D engine; nothing happens (0) when it is current
// already. Returns the engine start's result.
int32_t set_map(int32_t map);
int32_t get_map();

enum MissionTag : int32_t {
  TAG_UNKNOWN = 0,
  TAG_EOF = 1,
  TAG_TITLE = 2,
  TAG_DESCRIPTION = 3,
  TAG_BRIEFING = 4,
  TAG_PARA = 5,
  TAG_HIT_X = 6,
  TAG_FAILURE = 16,
  TAG_GAME_FLOW = 17,
  TAG_WAR_ZONE = 18,
  TAG_CAMPAIGN_LEVEL = 19,
  TAG_TASK = 20,
  TAG_USER_TASK = 21,
  TAG_SIDE = 22,
  TAG_TASK_TYPE = 23,
  TAG_BATTLE_CELL = 24,
  TAG_DRONE = 25,
  TAG_DRONE_TYPE = 26,
  TAG_FORMATION_TYPE = 27,
  TAG_DRONE_START = 28,
  TAG_KILL_FAILURE = 29,
  TAG_KILL_SUCCESS = 30,
  TAG_KILL_OUTSTANDING = 31,
  TAG_WAYPOINT = 32,
  TAG_START_WAYPOINT = 33,
  TAG_WIND_DIRECTION = 45,
  TAG_WIND_SPEED = 46,
  TAG_WEATHER_CONDITION = 47,
  TAG_INFINITE_WEAPONS = 49,
  TAG_LASER_TIMEOUT = 53,
  TAG_TIME = 54,
  TAG_WEAPON = 62,
  TAG_GUN = 63,
  TAG_GAMEPLAY = 72,
  TAG_GAMEPLAY_SIDES = 73,
  TAG_GAMEPLAY_AAA = 74,
  TAG_GAMEPLAY_EXTRA = 81,
  TAG_FAILURE_COUNT = 82,
  TAG_SUCCESS_COUNT = 83,
  TAG_OUTSTANDING_COUNT = 84,
  TAG_DESTROY = 85,
  TAG_LASER_DESIGNATED = 86,
  TAG_DRONE_CARGO = 87,
  TAG_DRONE_ONBOARD = 88,
  TAG_DRONE_NOTIFY = 89,
  TAG_DRONE_EXPLODE = 90,
  TAG_DRONE_UNARMED = 91,
  TAG_HUMANS_LOADED_COUNT = 92,
  TAG_HUMANS_DEPLOYED_COUNT = 93,
  TAG_COUNT = 94,
};

struct TagString {
  int32_t id;  // -1 ends the table
  const char* text;
};
// Every tag the files know, by id (67 has none), ended by id -1.
extern const TagString tag_strings[];
// The tag of a tag line's text (after the colon): upper-cased, trailing
// blanks cut, TAG_UNKNOWN when the table has no such text.
int32_t find_mission_tag(const char* text);

struct MissionRecord {
  MissionRecord* next;
  MissionRecord* previous;
  int32_t number;  // 0: quick start, network, a new mission not yet saved
  // Owned strings, null until their section has a line.
  char* title;
  char* description;
  char* briefing;
  char* hit_x;
  char* hit_y;
  char* hit_z;
  char* miss_x;
  char* miss_y;
  char* miss_z;
  char* hit_extra_targets;
  char* hit_keep_objects;
  char* outstanding;
  char* success;
  char* failure;
  int32_t game_flow;     // GameFlow
  int32_t war_zone;      // MapId
  int32_t campaign_level;  // 1 to 10 for a campaign mission
};

inline constexpr int32_t MIN_CAMPAIGN_LEVEL = 1;
inline constexpr int32_t MAX_CAMPAIGN_LEVEL = 10;
inline constexpr int32_t MAX_DESTROY_MARKERS = 128;
inline constexpr int32_t MIDDAY_TICKS = 8640000;
// The start-up scan lists numbers 0 to this of a numbered flow.
inline constexpr int32_t LAST_LISTED_MISSION_NUMBER = 30;

// The list, kept for the program's run.
struct MissionList {
  MissionRecord* first_mission;
  int32_t warzone_filter;        // 0 any map
  int32_t game_flow_filter;      // 0 any flow
  int32_t campaign_level_filter;
  uint8_t* block;  // "missions.blk", read whole, null when there is none
  std::size_t block_size;
  bool registered;  // the exit list frees it
};
extern MissionList mission_list;

// What one mission's load sets, replaced as a whole by the next load.
struct MissionWorld {
  int32_t mission_failure_count;  // -1 while loading: the file gave none
  int32_t mission_success_count;
  int32_t mission_outstanding_count;
  int32_t mission_humans_loaded_count;
  int32_t mission_humans_deployed_count;
  int32_t mission_recon_target_count;
  int32_t destroy_x[MAX_DESTROY_MARKERS];
  int32_t destroy_y[MAX_DESTROY_MARKERS];
  int32_t destroy_count;
  // Whether the mission select screen must save the mission before flying.
  int32_t mission_requires_saving;
};
extern MissionWorld mission_world;

// The loaded mission's number (0 for quick start and network games).
extern int32_t current_mission_number;

// Builds the list once at start-up, after sound: from "missdata\missions.blk"
// when it exists, otherwise from the files of every map, flow and number.
void initialise_missions();
// Frees every record and string; the list is empty after it.
void deinitialise_missions();
// A zeroed record at the head of the list.
MissionRecord* create_mission();
// Unlinks and frees the record; a saved mission (number not 0) also loses
// its data file.
void delete_mission(MissionRecord* record);
// Ascending numbers; equal numbers keep their order.
void sort_missions_on_number();
void swap_missions(MissionRecord* a, MissionRecord* b);

void reset_mission_filter();
void filter_missions_on_warzone(int32_t map);
void filter_missions_on_training_missions();
void filter_missions_on_single_missions();
void filter_missions_on_campaign_missions();
void filter_missions_on_vrel_v_zarnok_missions();
void filter_missions_on_campaign_level(int32_t level);
int32_t get_missions_warzone_filter();
int32_t get_missions_game_flow_filter();
int32_t get_missions_campaign_level_filter();
int32_t is_mission_filtered(const MissionRecord* record);
MissionRecord* get_first_mission();
MissionRecord* get_next_mission(const MissionRecord* record);
int32_t is_training_mission(int32_t map);

// Each appends a line to one text of the record (null: a line break).
void add_mission_title(MissionRecord* record, const char* text);
void add_mission_description(MissionRecord* record, const char* text);
void add_mission_briefing(MissionRecord* record, const char* text);
void set_mission_game_flow(MissionRecord* record, int32_t flow);
void set_mission_war_zone(MissionRecord* record, int32_t map);
void set_mission_campaign_level(MissionRecord* record, int32_t level);
// The old text (freed), a separator and the text, in a new string: "\n"
// with the flag, else one blank unless the old text ends with one or a
// line feed. A null old text gives a copy.
char* text_concatenate(char* old_text, const char* text, int32_t new_line);

// The five-letter code that starts a map's mission and speech names; null
// outside maps 1 to 4.
const char* get_map_code(int32_t map);
// The eight-letter name of a mission: map, flow letter and two digits, in
// a new string (VREL_FREE it); null for a map or flow outside the tables.
char* create_mission_name(int32_t map, int32_t game_flow, int32_t number);
// "missdata\<name>.<extension>" into the buffer; false when there is no name.
bool make_mission_file_name(char* buffer, std::size_t size, int32_t map, int32_t game_flow,
                            int32_t number, const char* extension);

enum MissionFileKind : int32_t {
  MISSION_TEXT_FILE = 0,  // ".txt"
  MISSION_FLOW_FILE = 1,  // ".mis"
  MISSION_DATA_FILE = 2,  // ".dta"
};
// One file's bytes through its section processor, line by line, from
// section 0; `file_name` names the file in reports. The bytes are not
// changed. A flow file must name a game flow 1 to 8, a war zone 1 to 4 and,
// for a campaign mission, a level 1 to 10.
void process_mission_file(MissionRecord* record, const char* bytes, std::size_t size, const char* file_name,
                          int32_t kind);

// The text and flow files' lines into the record (the list scan and tests).
void load_mission_text(MissionRecord* record, const char* file_name);
void load_mission_brief(MissionRecord* record, const char* file_name);
// One block file entry's record from its text and flow bytes.
// Null when the block listed that mission already.
MissionRecord* load_block_mission(int32_t number, const char* text, std::size_t text_size, const char* flow,
                                  std::size_t flow_size);

// The record's data file into the world, the previous mission's cleared.
void load_mission_data(MissionRecord* record);
void load_quick_start_mission();
void load_multi_player_mission();
void clear_all_mission_data();
// As load_mission_data over bytes already in memory, named for reports.
void load_mission_data_from(const char* bytes, std::size_t size, const char* file_name);

void set_mission_requires_saving();
void set_mission_no_save_required();

void clear_destroy_markers();
void add_destroy_marker(int32_t x, int32_t y);
void remove_destroy_marker(int32_t x, int32_t y);
int32_t get_destroy_marker(int32_t index, int32_t* x, int32_t* y);
// At take-off: the ground object at each marker is destroyed already.
void remove_destroy_objects();

}  // namespace vrel
