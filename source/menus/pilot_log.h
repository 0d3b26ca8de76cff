// Pilot logs: up to ten users, each with up to ten pilots' career records
// (rank, status, times, medals, every mission flown and, per theatre, the
// state of a campaign), kept under "log\" and saved as they change.
//
// Log files are outside input: a file that does not hold a log exactly is
// refused ("Log Corrupt"), left on disc as it is and the player is told.
#pragma once
#include <cstdint>
#include <string>

namespace vrel {

enum PilotRank : int32_t {
  PILOT_RANK_UNKNOWN = 0,
  PILOT_RANK_CIVILIAN = 1,
  PILOT_RANK_AIRMAN = 2,
  PILOT_RANK_SERGEANT = 3,
  PILOT_RANK_LIEUTENANT = 4,
  PILOT_RANK_CAPTAIN = 5,
  PILOT_RANK_MAJOR = 6,
  PILOT_RANK_COLONEL = 7,
};
constexpr int32_t PILOT_RANKS = 8;

enum PilotStatus : int32_t {
  PILOT_STATUS_UNKNOWN = 0,
  PILOT_STATUS_IMMORTAL = 1,
  PILOT_STATUS_ACTIVE = 2,
  PILOT_STATUS_RETIRED = 3,
  PILOT_STATUS_INACTIVE = 4,
  PILOT_STATUS_MISSING_IN_ACTION = 5,
  PILOT_STATUS_PRISONER_OF_WAR = 6,
  PILOT_STATUS_INJURED = 7,
  PILOT_STATUS_KILLED_IN_ACTION = 8,
  PILOT_STATUS_KILLED_IN_TRAINING = 9,
  PILOT_STATUS_DISMISSED = 10,
  PILOT_STATUS_DEAD = 11,
};
constexpr int32_t PILOT_STATUSES = 12;

extern const char* const log_rank_strings[PILOT_RANKS];
extern const char* const log_status_strings[PILOT_STATUSES];

enum MissionOutcome : int32_t {
  MISSION_NOT_FLOWN = 0,
  MISSION_FAILURE = 2,
  MISSION_SUCCESS = 3,
  MISSION_OUTSTANDING = 4,
};
constexpr int32_t LAST_MISSION_OUTCOME = MISSION_OUTSTANDING;

constexpr int32_t LOG_USERS = 10;
constexpr int32_t USER_LOGS = 10;  // log numbers 1 to 10
constexpr int32_t LOG_NAME_LENGTH = 63;
constexpr int32_t LOG_USER_NAME_LENGTH = 15;
constexpr int32_t LOG_MISSIONS = 500;
constexpr int32_t CAMPAIGN_MISSIONS = 64;
constexpr int32_t CAMPAIGN_MAPS = 3;          // maps 1 to 3 have campaigns
constexpr int32_t CAMPAIGN_START_LEVEL = 3;   // a new (or cleared) campaign
constexpr int32_t CAMPAIGN_WON_LEVEL = 11;
// Mission numbers a log holds; the mission names never go beyond three digits.
constexpr int32_t LAST_LOG_MISSION_NUMBER = 999;

struct LogMissionRecord {
  int32_t mission_number;
  int32_t map;       // MapId
  int32_t campaign;  // 1 when entered by a campaign
  int32_t outcome;   // MissionOutcome
};

struct CampaignSlot {
  int32_t level;  // 0 lost, 3 new, 11 won
  int32_t lives;
  int32_t seed;
  int32_t mission_count;
  LogMissionRecord missions[CAMPAIGN_MISSIONS];  // number and outcome only
};

struct PilotLog {
  int32_t log_number;  // 1 to 10; 0 until first saved
  std::string name;
  int32_t rank;    // PilotRank
  int32_t status;  // PilotStatus
  int32_t total_time, combat_time;  // clock ticks
  int32_t total_missions, successful_missions, failed_missions, outstanding_missions;
  int32_t medals[3];
  int32_t status_date;  // hours since 1970-01-01
  int32_t indestructable;
  int32_t mission_count;
  LogMissionRecord missions[LOG_MISSIONS];
  int32_t current_campaign_map;  // 0 none, 1 to 3
  int32_t campaigns_won;
  int32_t won[CAMPAIGN_MAPS];
  int32_t to_do_bits;  // LOG_TO_DO_*, awarded by the last update_log
  CampaignSlot campaigns[CAMPAIGN_MAPS + 1];  // by map; slot 0 unused
  PilotLog* next;
  PilotLog* previous;
};

constexpr int32_t LOG_TO_DO_PROMOTION = 1 << 0;
constexpr int32_t LOG_TO_DO_FIRST_MEDAL = 1 << 1;
constexpr int32_t LOG_TO_DO_SECOND_MEDAL = 1 << 2;
constexpr int32_t LOG_TO_DO_THIRD_MEDAL = 1 << 3;

// The campaign the log screen keeps while the player looks at other pilots.
struct KeptCampaign {
  int32_t map, level, lives, seed;
  int32_t mission_count;
  LogMissionRecord missions[CAMPAIGN_MISSIONS];
};

// Kept for the program: the current user's logs and the users.
struct PilotLogState {
  PilotLog* first_log;
  char log_user_name[LOG_USERS][LOG_USER_NAME_LENGTH + 1];
  int32_t current_user_log;  // 0 to 9
  KeptCampaign kept_campaign;
  char long_name[LOG_NAME_LENGTH + 16];  // get_log_long_name's shared buffer
};
extern PilotLogState pilot_logs;
// The selected log: take-off enters its mission here, the debrief its result.
extern PilotLog* current_log;

// Start-up: the current user, the user names and that user's logs; the logs
// are saved at exit.
void load_logs();
void load_logs_files();
// 1 when every file was written; each one that was not is reported.
int save_logs();
// 1 when the file held a log and the log took it; 0 when it was refused.
int load_log(PilotLog* log, int32_t number);
// 1 when written; a failure (or no free number) is reported.
int save_log(PilotLog* log);
PilotLog* create_log();
void destroy_log(PilotLog* log);
// Frees every log and forgets the users (the program's end and tests).
void free_logs();
PilotLog* select_log(int32_t n);
PilotLog* get_first_log();
PilotLog* get_next_log(const PilotLog* log);
void set_current_log(PilotLog* log);
void change_user_log(int32_t user);
void set_log_group_captain_default(PilotLog* log);

void set_log_name(PilotLog* log, const char* text);
const char* get_log_name(const PilotLog* log);
void set_log_rank(PilotLog* log, int32_t rank);
void set_log_status(PilotLog* log, int32_t status);
int32_t get_log_rank(const PilotLog* log);
int32_t get_log_status(const PilotLog* log);
const char* get_log_status_string(const PilotLog* log);
void add_log_total_time(PilotLog* log, int32_t ticks);
void add_log_combat_time(PilotLog* log, int32_t ticks);
void add_log_total_missions(PilotLog* log, int32_t n);
void add_log_success_missions(PilotLog* log, int32_t n);
void add_log_failed_missions(PilotLog* log, int32_t n);
void add_log_outstanding_missions(PilotLog* log, int32_t n);
int32_t get_log_total_time(const PilotLog* log);
int32_t get_log_combat_time(const PilotLog* log);
int32_t get_log_total_missions(const PilotLog* log);
int32_t get_log_success_missions(const PilotLog* log);
int32_t get_log_failed_missions(const PilotLog* log);
int32_t get_log_outstanding_missions(const PilotLog* log);
int32_t get_log_medal(const PilotLog* log, int32_t index);
int32_t get_log_indestructable(const PilotLog* log);
// The rank, then a blank and the name when there is one; one shared buffer.
const char* get_log_long_name(const PilotLog* log);
int32_t get_log_to_do_bitmap(const PilotLog* log);
int32_t get_current_date();
// Tests set the clock the status dates read (seconds since 1970); null is the
// system's.
void set_log_clock(int64_t (*seconds_since_1970)());

// The record of the mission, found or added with outcome 0. A full list
// (or a null log) gives null: the flight goes unlogged and, when the list is
// full, the player is told.
LogMissionRecord* add_log_mission(PilotLog* log, int32_t map, int32_t campaign,
                                  int32_t mission_number);
// 0 when there is no record (a flight that went unlogged).
int set_log_mission_state(PilotLog* log, int32_t map, int32_t mission_number, int32_t campaign,
                          int32_t outcome);
int32_t get_log_mission_state(const PilotLog* log, int32_t map, int32_t campaign,
                              int32_t mission_number);

// The campaign calls work on the slot of the log's current campaign map.
void set_log_current_campaign_warzone(PilotLog* log, int32_t map);
void set_log_current_campaign_level(PilotLog* log, int32_t level);
void set_log_current_campaign_lives(PilotLog* log, int32_t lives);
void set_log_current_campaign_seed(PilotLog* log, int32_t seed);
int32_t get_log_current_campaign_warzone(const PilotLog* log);
int32_t get_log_current_campaign_level(const PilotLog* log);
int32_t get_log_current_campaign_lives(const PilotLog* log);
int32_t get_log_current_campaign_seed(const PilotLog* log);
int32_t get_log_campaign_level(const PilotLog* log, int32_t map);
// 1 while the map's campaign is as a clear leaves it (level 3, nothing
// flown): a campaign that fell back to level 3 is not new.
int is_new_log_campaign(const PilotLog* log, int32_t map);
void clear_log_current_campaign(PilotLog* log);
void clear_log_campaigns(PilotLog* log);
// Enters the mission in the log under the campaign's own map and in the
// campaign; null (unlogged, the player told) when either is full.
LogMissionRecord* add_log_current_campaign_mission(PilotLog* log, int32_t mission_number);
int set_log_current_campaign_mission_state(PilotLog* log, int32_t mission_number,
                                           int32_t outcome);
int32_t get_log_current_campaign_mission_state(const PilotLog* log, int32_t mission_number);
void set_log_current_campaign_mission_success(PilotLog* log, int32_t success);
void set_log_campaign_won(PilotLog* log, int32_t map);
int32_t get_log_campaign_won(const PilotLog* log, int32_t map);
void save_campaign_data(const PilotLog* log);
void restore_campaign_data(PilotLog* log);

// Recounts the missions and awards promotions and medals (the to-do bits).
void update_log(PilotLog* log);

// The cheat level comes from the preference "Cheat Level" (0 to 8, default
// 0), never from a pilot's name: set_current_log applies it.
constexpr const char* CHEAT_LEVEL_PREFERENCE = "Cheat Level";
constexpr int32_t LAST_CHEAT_LEVEL = 8;
void set_cheat_modes(PilotLog* log, int32_t level);

// What the player is told of logs refused or not saved; tests catch it. Null
// restores the message box.
void set_log_notice_hook(void (*tell_player)(const char* text));

// The pilot's cheat level, 0 to 8, and whether flight-model cheats are allowed.
extern int32_t global_debug_cheat_flag;
extern int32_t model_cheats_enabled;

}  // namespace vrel
