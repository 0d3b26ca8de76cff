#include "source/menus/pilot_log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "library/config/preferences.h"
#include "library/install/install_lib.h"
#include "library/os/window.h"
#include "library/system/exit_list.h"
#include "library/system/files.h"
#include "library/system/memory.h"
#include "library/system/threads.h"
#include "source/game_thread.h"
#include "source/menus/missions.h"
#include "source/models/flight_model.h"

namespace vrel {

const char* const log_rank_strings[PILOT_RANKS] = {
    "Unknown", "Civilian", "Airman", "Sergeant", "Lieutenant", "Captain", "Major", "Colonel",
};

const char* const log_status_strings[PILOT_STATUSES] = {
    "Unknown",          "Immortal",        "Active",  "Retired",
    "Inactive",         "Missing In Action", "Prisoner Of War", "Injured",
    "Killed In Action", "Killed In Training", "Dismissed", "Dead",
};

PilotLogState pilot_logs{};
PilotLog* current_log = nullptr;
int32_t global_debug_cheat_flag = 0;
int32_t model_cheats_enabled = 0;

namespace {

// The largest file a log can be: the name, nine fields, every mission, the
// campaign map, three full campaigns and the won list.
constexpr std::size_t LOG_FILE_LIMIT = (LOG_NAME_LENGTH + 1) + 9 * 4 + LOG_MISSIONS * 12 + 4 + 4 +
                                       CAMPAIGN_MAPS * (3 * 4 + CAMPAIGN_MISSIONS * 8 + 4) +
                                       CAMPAIGN_MAPS * 4 + 4;
// "%d %s" of a user file, with room to spare for a name written too long.
constexpr std::size_t SMALL_FILE_LIMIT = 256;
constexpr int32_t END_OF_LIST = -1;

int64_t (*log_clock)() = nullptr;
void (*log_notice_hook)(const char*) = nullptr;

void tell_player(const char* text) {
  if (log_notice_hook) {
    log_notice_hook(text);
  } else if (already_exiting.load() != 0) {
    // No box while the program ends: the window may be gone already.
    std::fprintf(stderr, "Pilot Log: %s\n", text);
  } else {
    show_message_box(text, "Pilot Log");
  }
}

__attribute__((format(printf, 1, 2))) void tell_player_formatted(const char* format, ...) {
  char text[256];
  va_list arguments;
  va_start(arguments, format);
  std::vsnprintf(text, sizeof text, format, arguments);
  va_end(arguments);
  tell_player(text);
}

void log_file_name(char* buffer, std::size_t size, int32_t user, int32_t number) {
  std::snprintf(buffer, size, "log\\log%d.%d", user, number);
}

void user_file_name(char* buffer, std::size_t size, int32_t user) {
  std::snprintf(buffer, size, "log\\user.%d", user);
}

constexpr const char* CURRENT_LOG_FILE = "log\\current.log";

bool in_range(int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; }

bool is_training_map(int32_t map) { return map == MAP_SARATOV; }

void clear_slot(CampaignSlot* slot) {
  slot->level = CAMPAIGN_START_LEVEL;
  slot->lives = 0;
  slot->seed = 0;
  slot->mission_count = 0;
}

CampaignSlot* current_slot(PilotLog* log) { return &log->campaigns[log->current_campaign_map]; }
const CampaignSlot* current_slot(const PilotLog* log) {
  return &log->campaigns[log->current_campaign_map];
}

LogMissionRecord* find_mission(PilotLog* log, int32_t map, int32_t campaign, int32_t number) {
  for (int32_t i = 0; i < log->mission_count; ++i) {
    LogMissionRecord& record = log->missions[i];
    if (record.mission_number == number && record.map == map && record.campaign == campaign) {
      return &record;
    }
  }
  return nullptr;
}

const LogMissionRecord* find_mission(const PilotLog* log, int32_t map, int32_t campaign,
                                     int32_t number) {
  return find_mission(const_cast<PilotLog*>(log), map, campaign, number);
}

LogMissionRecord* find_campaign_mission(CampaignSlot* slot, int32_t number) {
  for (int32_t i = 0; i < slot->mission_count; ++i) {
    if (slot->missions[i].mission_number == number) return &slot->missions[i];
  }
  return nullptr;
}

LogMissionRecord* find_or_add_mission(PilotLog* log, int32_t map, int32_t campaign,
                                      int32_t number) {
  if (LogMissionRecord* found = find_mission(log, map, campaign, number)) return found;
  // A record the log file could not hold back would refuse the whole log.
  if (!in_range(number, 0, LAST_LOG_MISSION_NUMBER) || !in_range(map, MAP_NONE, LAST_MAP)) {
    tell_player_formatted("Mission %d of map %d cannot be entered in the pilot log.", number, map);
    return nullptr;
  }
  if (log->mission_count >= LOG_MISSIONS) {
    tell_player("Too many missions to log: this flight is not entered in the pilot log.");
    return nullptr;
  }
  LogMissionRecord* record = &log->missions[log->mission_count++];
  *record = LogMissionRecord{number, map, campaign, MISSION_NOT_FLOWN};
  return record;
}

// Campaign missions go under the campaign's own map, whichever theatre is
// loaded: counted once, and never as training.
int32_t campaign_map_of(const PilotLog* log) {
  return in_range(log->current_campaign_map, 1, CAMPAIGN_MAPS) ? log->current_campaign_map
                                                                : get_map();
}

LogMissionRecord* enter_campaign_mission(PilotLog* log, int32_t number) {
  LogMissionRecord* record = find_or_add_mission(log, campaign_map_of(log), 1, number);
  if (!record) return nullptr;
  CampaignSlot* slot = current_slot(log);
  if (find_campaign_mission(slot, number)) return record;
  if (slot->mission_count >= CAMPAIGN_MISSIONS) {
    tell_player(
        "Too many current campaign missions to log: this flight is not entered in the pilot "
        "log.");
    return nullptr;
  }
  slot->missions[slot->mission_count++] = LogMissionRecord{number, 0, 1, MISSION_NOT_FLOWN};
  return record;
}

int set_campaign_mission_state(PilotLog* log, int32_t number, int32_t outcome) {
  set_log_mission_state(log, campaign_map_of(log), number, 1, outcome);
  LogMissionRecord* record = find_campaign_mission(current_slot(log), number);
  if (!record) return 0;
  record->outcome = outcome;
  return 1;
}

// Reads int32 little-endian values; past the end it answers -1 (which ends
// every list) and remembers that the file was short.
struct LogReader {
  const uint8_t* data;
  std::size_t size;
  std::size_t position;
  bool short_file;

  int32_t next() {
    if (size - position < 4) {
      short_file = true;
      position = size;
      return END_OF_LIST;
    }
    const uint8_t* p = data + position;
    position += 4;
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
  }
};

// The file's log in `log` (a fresh one); false when it is not exactly a log
// whose every value lies in its range.
bool parse_log_file(const uint8_t* data, std::size_t size, PilotLog* log) {
  const std::size_t name_room = std::min<std::size_t>(size, LOG_NAME_LENGTH + 1);
  const void* end_of_name = std::memchr(data, 0, name_room);
  if (!end_of_name) return false;
  const std::size_t name_length = static_cast<const uint8_t*>(end_of_name) - data;
  log->name.assign(reinterpret_cast<const char*>(data), name_length);
  LogReader in{data, size, name_length + 1, false};

  log->rank = in.next();
  log->status = in.next();
  log->total_time = in.next();
  log->combat_time = in.next();
  log->status_date = in.next();
  log->indestructable = in.next();
  for (int32_t& medal : log->medals) medal = in.next();
  // Times and dates are taken as they are: nothing indexes with them.
  bool sound = in_range(log->rank, 0, PILOT_RANKS - 1) &&
               in_range(log->status, 0, PILOT_STATUSES - 1) &&
               in_range(log->indestructable, 0, 1);
  for (int32_t medal : log->medals) sound = sound && in_range(medal, 0, 1);

  for (int32_t map = in.next(); sound && map != END_OF_LIST; map = in.next()) {
    const int32_t number = in.next();
    const int32_t outcome = in.next();
    sound = log->mission_count < LOG_MISSIONS && in_range(map, MAP_NONE, LAST_MAP) &&
            in_range(number, 0, LAST_LOG_MISSION_NUMBER) &&
            in_range(outcome, 0, LAST_MISSION_OUTCOME);
    // Each record stays one, so that a single and a campaign mission of the
    // same number both keep theirs.
    if (sound) log->missions[log->mission_count++] = LogMissionRecord{number, map, 0, outcome};
  }

  const int32_t campaign_map = in.next();
  sound = sound && in_range(campaign_map, 0, CAMPAIGN_MAPS);
  for (int32_t map = 1; sound && map <= CAMPAIGN_MAPS; ++map) {
    CampaignSlot* slot = &log->campaigns[map];
    slot->level = in.next();
    slot->lives = in.next();
    slot->seed = in.next();
    sound = in_range(slot->level, 0, CAMPAIGN_WON_LEVEL);
    for (int32_t number = in.next(); sound && number != END_OF_LIST; number = in.next()) {
      const int32_t outcome = in.next();
      sound = slot->mission_count < CAMPAIGN_MISSIONS &&
              in_range(number, 0, LAST_LOG_MISSION_NUMBER) &&
              in_range(outcome, 0, LAST_MISSION_OUTCOME);
      if (sound) slot->missions[slot->mission_count++] = LogMissionRecord{number, 0, 1, outcome};
    }
  }
  log->current_campaign_map = sound ? campaign_map : 0;

  for (int32_t map = in.next(); sound && map != END_OF_LIST; map = in.next()) {
    sound = in_range(map, 1, CAMPAIGN_MAPS);
    if (sound) log->won[map - 1] = 1;
  }
  return sound && !in.short_file && in.position == size;
}

// The log's own records of its campaigns' missions (saved without their
// flag) get the flag back; one missing is entered.
void mark_campaign_missions(PilotLog* log) {
  for (int32_t map = 1; map <= CAMPAIGN_MAPS; ++map) {
    const CampaignSlot& slot = log->campaigns[map];
    for (int32_t i = 0; i < slot.mission_count; ++i) {
      const LogMissionRecord& entry = slot.missions[i];
      LogMissionRecord* claimed = nullptr;
      for (int32_t pass = 0; pass < 2 && !claimed; ++pass) {
        for (int32_t r = 0; r < log->mission_count && !claimed; ++r) {
          LogMissionRecord& record = log->missions[r];
          if (record.map == map && record.mission_number == entry.mission_number &&
              record.campaign == 0 && (pass == 1 || record.outcome == entry.outcome)) {
            claimed = &record;
          }
        }
      }
      if (claimed) {
        claimed->campaign = 1;
      } else if (log->mission_count < LOG_MISSIONS) {
        log->missions[log->mission_count++] =
            LogMissionRecord{entry.mission_number, map, 1, entry.outcome};
      }
    }
  }
}

void expire_status(PilotLog* log) {
  int32_t hours = 0;
  switch (log->status) {
    case PILOT_STATUS_INACTIVE:
    case PILOT_STATUS_INJURED: hours = 24; break;
    case PILOT_STATUS_MISSING_IN_ACTION: hours = 48; break;
    case PILOT_STATUS_PRISONER_OF_WAR: hours = 96; break;
    default: return;
  }
  const int32_t now = get_current_date();
  if (int64_t{now} - log->status_date < hours) return;
  log->status_date = now;
  if (!log->indestructable) log->status = PILOT_STATUS_ACTIVE;
}

// Times taken from a file as they are may sit at the ends of the range.
void add_saturating(int32_t* total, int32_t amount) {
  const int64_t sum = int64_t{*total} + amount;
  *total = static_cast<int32_t>(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

void put_int(std::vector<uint8_t>* bytes, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) bytes->push_back(static_cast<uint8_t>(v >> shift));
}

std::vector<uint8_t> build_log_file(const PilotLog* log) {
  std::vector<uint8_t> bytes(log->name.begin(), log->name.end());
  bytes.push_back(0);
  for (int32_t value : {log->rank, log->status, log->total_time, log->combat_time,
                        log->status_date, log->indestructable}) {
    put_int(&bytes, value);
  }
  for (int32_t medal : log->medals) put_int(&bytes, medal);
  for (int32_t i = 0; i < log->mission_count; ++i) {
    put_int(&bytes, log->missions[i].map);
    put_int(&bytes, log->missions[i].mission_number);
    put_int(&bytes, log->missions[i].outcome);
  }
  put_int(&bytes, END_OF_LIST);
  put_int(&bytes, log->current_campaign_map);
  for (int32_t map = 1; map <= CAMPAIGN_MAPS; ++map) {
    const CampaignSlot& slot = log->campaigns[map];
    put_int(&bytes, slot.level);
    put_int(&bytes, slot.lives);
    put_int(&bytes, slot.seed);
    for (int32_t i = 0; i < slot.mission_count; ++i) {
      put_int(&bytes, slot.missions[i].mission_number);
      put_int(&bytes, slot.missions[i].outcome);
    }
    put_int(&bytes, END_OF_LIST);
  }
  for (int32_t map = 1; map <= CAMPAIGN_MAPS; ++map) {
    if (log->won[map - 1]) put_int(&bytes, map);
  }
  put_int(&bytes, END_OF_LIST);
  return bytes;
}

// A small text file as a string cut at its NUL; false when it is missing,
// unreadable or too long to be ours.
bool read_small_text_file(const char* name, std::string* text) {
  if (!file_exists(name) || get_file_name_size(name) > static_cast<int64_t>(SMALL_FILE_LIMIT)) {
    return false;
  }
  std::size_t size = 0;
  void* data = VREL_LOAD_LIMITED_FILE(name, &size, SMALL_FILE_LIMIT);
  if (!data) return false;
  const char* chars = static_cast<const char*>(data);
  text->assign(chars, strnlen(chars, size));
  VREL_FREE(data);
  return true;
}

// The leading decimal number of the text; false without one or out of range.
bool parse_number(const char* text, int32_t low, int32_t high, int32_t* value, char** rest) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || parsed < low || parsed > high) return false;
  *value = static_cast<int32_t>(parsed);
  if (rest) *rest = end;
  return true;
}

int save_text_file(const char* name, const std::string& text) {
  create_directory("log");
  if (VREL_SAVE_FILE(name, text.c_str(), text.size() + 1)) return 1;
  tell_player_formatted("Cannot save %s: the pilot log is not saved.", name);
  return 0;
}

int save_current_user_file() {
  if (!current_log) return 1;
  char name[32];
  user_file_name(name, sizeof name, pilot_logs.current_user_log);
  char text[64];
  std::snprintf(text, sizeof text, "%d %s", current_log->log_number,
                pilot_logs.log_user_name[pilot_logs.current_user_log]);
  return save_text_file(name, text);
}

// The number of the user's current log from "log\user.%d", and its name.
int32_t read_user_file(int32_t user, char* user_name) {
  char name[32];
  user_file_name(name, sizeof name, user);
  std::string text;
  int32_t number = 0;
  char* rest = nullptr;
  if (!read_small_text_file(name, &text) ||
      !parse_number(text.c_str(), 0, USER_LOGS, &number, &rest)) {
    return 0;
  }
  if (user_name) {
    // The name is the rest of the line after the blank that ends the
    // number: blanks inside it belong to it.
    if (*rest == ' ') ++rest;
    std::size_t length = 0;
    while (length < LOG_USER_NAME_LENGTH && rest[length] && rest[length] != '\n' &&
           rest[length] != '\r') {
      ++length;
    }
    std::snprintf(user_name, LOG_USER_NAME_LENGTH + 1, "%.*s", static_cast<int>(length), rest);
  }
  return number;
}

void unlink_log(PilotLog* log) {
  if (log->previous) log->previous->next = log->next;
  if (log->next) log->next->previous = log->previous;
  if (pilot_logs.first_log == log) pilot_logs.first_log = log->next;
  log->next = log->previous = nullptr;
}

// Dropped from the list without touching its file.
void discard_log(PilotLog* log) {
  if (current_log == log) current_log = nullptr;
  unlink_log(log);
  delete log;
}

void save_logs_at_exit() {
  // Nothing was loaded (a run that ended before the menus): nothing to keep.
  if (pilot_logs.first_log) save_logs();
}

}  // namespace

void set_log_clock(int64_t (*seconds_since_1970)()) { log_clock = seconds_since_1970; }
void set_log_notice_hook(void (*hook)(const char* text)) { log_notice_hook = hook; }

int32_t get_current_date() {
  const int64_t seconds = log_clock ? log_clock() : static_cast<int64_t>(std::time(nullptr));
  return static_cast<int32_t>(seconds / 3600);
}

void load_logs() {
  std::string text;
  int32_t user = 0;
  if (!read_small_text_file(CURRENT_LOG_FILE, &text) ||
      !parse_number(text.c_str(), 0, LOG_USERS - 1, &user, nullptr)) {
    user = 0;
  }
  pilot_logs.current_user_log = user;
  for (int32_t u = 0; u < LOG_USERS; ++u) {
    pilot_logs.log_user_name[u][0] = '\0';
    read_user_file(u, pilot_logs.log_user_name[u]);
  }
  load_logs_files();
  static bool registered = false;
  if (!registered) register_exit(save_logs_at_exit);
  registered = true;
}

void load_logs_files() {
  const int32_t current_number = read_user_file(pilot_logs.current_user_log, nullptr);
  bool kept_indestructable = false;
  for (int32_t number = 1; number <= USER_LOGS; ++number) {
    char name[32];
    log_file_name(name, sizeof name, pilot_logs.current_user_log, number);
    if (!file_exists(name)) continue;
    PilotLog* log = create_log();
    if (!load_log(log, number)) {
      discard_log(log);
      continue;
    }
    if (log->indestructable) {
      if (kept_indestructable) {
        // Kept on disc (it is the player's file), but one Immortal is enough.
        tell_player_formatted("%s holds a second Immortal pilot: it is not loaded and is kept "
                              "as it is.",
                              name);
        discard_log(log);
        continue;
      }
      kept_indestructable = true;
    }
    if (number == current_number) set_current_log(log);
  }
  if (!kept_indestructable) {
    PilotLog* log = create_log();
    set_log_group_captain_default(log);
    save_log(log);
    set_current_log(log);
  }
  if (!current_log) set_current_log(pilot_logs.first_log);
}

int save_logs() {
  char text[16];
  std::snprintf(text, sizeof text, "%d", pilot_logs.current_user_log);
  int saved = save_text_file(CURRENT_LOG_FILE, text);
  for (PilotLog* log = pilot_logs.first_log; log; log = log->next) saved &= save_log(log);
  saved &= save_current_user_file();
  return saved;
}

int load_log(PilotLog* log, int32_t number) {
  char name[32];
  log_file_name(name, sizeof name, pilot_logs.current_user_log, number);
  auto parsed = std::make_unique<PilotLog>();
  bool sound = false;
  if (file_exists(name) &&
      get_file_name_size(name) <= static_cast<int64_t>(LOG_FILE_LIMIT)) {
    std::size_t size = 0;
    void* data = VREL_LOAD_LIMITED_FILE(name, &size, LOG_FILE_LIMIT);
    quick_yield();
    if (data) {
      for (int32_t map = 1; map <= CAMPAIGN_MAPS; ++map) clear_slot(&parsed->campaigns[map]);
      sound = parse_log_file(static_cast<const uint8_t*>(data), size, parsed.get());
      VREL_FREE(data);
    }
  }
  if (!sound) {
    tell_player_formatted("Log Corrupt: %s is not loaded and is kept as it is.", name);
    return 0;
  }
  mark_campaign_missions(parsed.get());
  parsed->log_number = number;
  parsed->next = log->next;
  parsed->previous = log->previous;
  *log = *parsed;
  expire_status(log);
  update_log(log);
  return 1;
}

int save_log(PilotLog* log) {
  if (!log) return 0;
  char name[32];
  if (log->log_number == 0) {
    for (int32_t number = 1; number <= USER_LOGS && log->log_number == 0; ++number) {
      log_file_name(name, sizeof name, pilot_logs.current_user_log, number);
      bool taken = file_exists(name);
      for (PilotLog* other = pilot_logs.first_log; other && !taken; other = other->next) {
        taken = other->log_number == number;
      }
      if (!taken) log->log_number = number;
    }
    if (log->log_number == 0) {
      tell_player("Too Many Logs: this pilot is not saved.");
      return 0;
    }
  }
  log_file_name(name, sizeof name, pilot_logs.current_user_log, log->log_number);
  const std::vector<uint8_t> bytes = build_log_file(log);
  create_directory("log");
  if (VREL_SAVE_FILE(name, bytes.data(), bytes.size())) return 1;
  tell_player_formatted("Cannot save %s: the pilot log is not saved.", name);
  return 0;
}

PilotLog* create_log() {
  auto* log = new PilotLog{};
  for (CampaignSlot& slot : log->campaigns) clear_slot(&slot);
  PilotLog** link = &pilot_logs.first_log;
  PilotLog* previous = nullptr;
  while (*link) {
    previous = *link;
    link = &(*link)->next;
  }
  *link = log;
  log->previous = previous;
  return log;
}

void destroy_log(PilotLog* log) {
  if (!log) return;
  if (current_log == log) set_current_log(log->next ? log->next : log->previous);
  unlink_log(log);
  if (log->log_number != 0) {
    char name[32];
    log_file_name(name, sizeof name, pilot_logs.current_user_log, log->log_number);
    delete_file(name);
  }
  delete log;
}

void free_logs() {
  while (pilot_logs.first_log) discard_log(pilot_logs.first_log);
  current_log = nullptr;
  pilot_logs = PilotLogState{};
}

PilotLog* select_log(int32_t n) {
  PilotLog* log = pilot_logs.first_log;
  for (int32_t i = 0; log && i < n; ++i) log = log->next;
  return n < 0 ? nullptr : log;
}

PilotLog* get_first_log() { return pilot_logs.first_log; }
PilotLog* get_next_log(const PilotLog* log) { return log ? log->next : nullptr; }

void set_current_log(PilotLog* log) {
  current_log = log;
  int level = 0;
  get_preferences_int(CHEAT_LEVEL_PREFERENCE, &level);
  set_cheat_modes(log, level);
}

void change_user_log(int32_t user) {
  if (user == pilot_logs.current_user_log || !in_range(user, 0, LOG_USERS - 1)) return;
  save_logs();
  while (pilot_logs.first_log) discard_log(pilot_logs.first_log);
  current_log = nullptr;
  pilot_logs.current_user_log = user;
  load_logs_files();
}

void set_log_group_captain_default(PilotLog* log) {
  set_log_name(log, "Immortal");
  if (!log->indestructable) {
    log->rank = PILOT_RANK_SERGEANT;
    set_log_status(log, PILOT_STATUS_ACTIVE);
  }
  log->indestructable = 1;
}

void set_log_name(PilotLog* log, const char* text) {
  log->name = text ? std::string(text, strnlen(text, LOG_NAME_LENGTH)) : std::string();
}

const char* get_log_name(const PilotLog* log) { return log ? log->name.c_str() : ""; }

void set_log_rank(PilotLog* log, int32_t rank) {
  if (!log->indestructable && in_range(rank, 0, PILOT_RANKS - 1)) log->rank = rank;
}

void set_log_status(PilotLog* log, int32_t status) {
  if (log->indestructable || !in_range(status, 0, PILOT_STATUSES - 1)) return;
  if (status != log->status) log->status_date = get_current_date();
  log->status = status;
}

int32_t get_log_rank(const PilotLog* log) { return log->rank; }
int32_t get_log_status(const PilotLog* log) { return log->status; }
const char* get_log_status_string(const PilotLog* log) {
  return log_status_strings[in_range(log->status, 0, PILOT_STATUSES - 1) ? log->status : 0];
}

void add_log_total_time(PilotLog* log, int32_t ticks) { add_saturating(&log->total_time, ticks); }
void add_log_combat_time(PilotLog* log, int32_t ticks) {
  add_saturating(&log->combat_time, ticks);
}
void add_log_total_missions(PilotLog* log, int32_t n) { add_saturating(&log->total_missions, n); }
void add_log_success_missions(PilotLog* log, int32_t n) {
  add_saturating(&log->successful_missions, n);
}
void add_log_failed_missions(PilotLog* log, int32_t n) { add_saturating(&log->failed_missions, n); }
void add_log_outstanding_missions(PilotLog* log, int32_t n) {
  add_saturating(&log->outstanding_missions, n);
}
int32_t get_log_total_time(const PilotLog* log) { return log->total_time; }
int32_t get_log_combat_time(const PilotLog* log) { return log->combat_time; }
int32_t get_log_total_missions(const PilotLog* log) { return log->total_missions; }
int32_t get_log_success_missions(const PilotLog* log) { return log->successful_missions; }
int32_t get_log_failed_missions(const PilotLog* log) { return log->failed_missions; }
int32_t get_log_outstanding_missions(const PilotLog* log) { return log->outstanding_missions; }
int32_t get_log_medal(const PilotLog* log, int32_t index) {
  return in_range(index, 0, 2) ? log->medals[index] : 0;
}
int32_t get_log_indestructable(const PilotLog* log) { return log->indestructable; }
int32_t get_log_to_do_bitmap(const PilotLog* log) { return log->to_do_bits; }

const char* get_log_long_name(const PilotLog* log) {
  char* buffer = pilot_logs.long_name;
  const char* rank = log_rank_strings[in_range(log->rank, 0, PILOT_RANKS - 1) ? log->rank : 0];
  if (log->name.empty()) {
    std::snprintf(buffer, sizeof pilot_logs.long_name, "%s", rank);
  } else {
    std::snprintf(buffer, sizeof pilot_logs.long_name, "%s %s", rank, log->name.c_str());
  }
  return buffer;
}

LogMissionRecord* add_log_mission(PilotLog* log, int32_t map, int32_t campaign,
                                  int32_t mission_number) {
  trace_startup_step(campaign ? "add_log_mission(campaign)" : "add_log_mission");
  if (!log) return nullptr;
  return find_or_add_mission(log, map, campaign, mission_number);
}

int set_log_mission_state(PilotLog* log, int32_t map, int32_t mission_number, int32_t campaign,
                          int32_t outcome) {
  if (!log || !in_range(outcome, 0, LAST_MISSION_OUTCOME)) return 0;
  LogMissionRecord* record = find_mission(log, map, campaign, mission_number);
  if (!record) return 0;
  record->outcome = outcome;
  return 1;
}

int32_t get_log_mission_state(const PilotLog* log, int32_t map, int32_t campaign,
                              int32_t mission_number) {
  if (!log) return MISSION_NOT_FLOWN;
  const LogMissionRecord* record = find_mission(log, map, campaign, mission_number);
  return record ? record->outcome : MISSION_NOT_FLOWN;
}

void set_log_current_campaign_warzone(PilotLog* log, int32_t map) {
  if (in_range(map, 0, CAMPAIGN_MAPS)) log->current_campaign_map = map;
}
void set_log_current_campaign_level(PilotLog* log, int32_t level) {
  if (in_range(level, 0, CAMPAIGN_WON_LEVEL)) current_slot(log)->level = level;
}
void set_log_current_campaign_lives(PilotLog* log, int32_t lives) {
  current_slot(log)->lives = lives;
}
void set_log_current_campaign_seed(PilotLog* log, int32_t seed) { current_slot(log)->seed = seed; }
int32_t get_log_current_campaign_warzone(const PilotLog* log) {
  return log->current_campaign_map;
}
int32_t get_log_current_campaign_level(const PilotLog* log) { return current_slot(log)->level; }
int32_t get_log_current_campaign_lives(const PilotLog* log) { return current_slot(log)->lives; }
int32_t get_log_current_campaign_seed(const PilotLog* log) { return current_slot(log)->seed; }

int32_t get_log_campaign_level(const PilotLog* log, int32_t map) {
  return in_range(map, 0, CAMPAIGN_MAPS) ? log->campaigns[map].level : 0;
}

int is_new_log_campaign(const PilotLog* log, int32_t map) {
  if (!in_range(map, 1, CAMPAIGN_MAPS)) return 0;
  const CampaignSlot& slot = log->campaigns[map];
  return slot.level == CAMPAIGN_START_LEVEL && slot.mission_count == 0;
}

void clear_log_current_campaign(PilotLog* log) {
  clear_slot(current_slot(log));
  log->current_campaign_map = 0;
}

void clear_log_campaigns(PilotLog* log) {
  for (int32_t map = 1; map <= CAMPAIGN_MAPS; ++map) clear_slot(&log->campaigns[map]);
}

LogMissionRecord* add_log_current_campaign_mission(PilotLog* log, int32_t mission_number) {
  trace_startup_step("add_log_current_campaign_mission");
  if (!log) return nullptr;
  return enter_campaign_mission(log, mission_number);
}

int set_log_current_campaign_mission_state(PilotLog* log, int32_t mission_number,
                                           int32_t outcome) {
  if (!log || !in_range(outcome, 0, LAST_MISSION_OUTCOME)) return 0;
  return set_campaign_mission_state(log, mission_number, outcome);
}

int32_t get_log_current_campaign_mission_state(const PilotLog* log, int32_t mission_number) {
  if (!log) return MISSION_NOT_FLOWN;
  auto* slot = const_cast<CampaignSlot*>(current_slot(log));
  const LogMissionRecord* record = find_campaign_mission(slot, mission_number);
  return record ? record->outcome : MISSION_NOT_FLOWN;
}

void set_log_current_campaign_mission_success(PilotLog* log, int32_t success) {
  CampaignSlot* slot = current_slot(log);
  // Never past won: a level the file cannot hold would refuse the log.
  slot->level = success ? std::min(slot->level + 1, CAMPAIGN_WON_LEVEL)
                        : std::max(slot->level - 1, 0);
}

void set_log_campaign_won(PilotLog* log, int32_t map) {
  if (in_range(map, 1, CAMPAIGN_MAPS)) log->won[map - 1] = 1;
}

int32_t get_log_campaign_won(const PilotLog* log, int32_t map) {
  return in_range(map, 1, CAMPAIGN_MAPS) ? log->won[map - 1] : 0;
}

void save_campaign_data(const PilotLog* log) {
  KeptCampaign& kept = pilot_logs.kept_campaign;
  const CampaignSlot& slot = *current_slot(log);
  kept.map = log->current_campaign_map;
  kept.level = slot.level;
  kept.lives = slot.lives;
  kept.seed = slot.seed;
  kept.mission_count = slot.mission_count;
  std::copy(slot.missions, slot.missions + slot.mission_count, kept.missions);
}

void restore_campaign_data(PilotLog* log) {
  const KeptCampaign& kept = pilot_logs.kept_campaign;
  clear_log_campaigns(log);
  log->current_campaign_map = kept.map;
  CampaignSlot* slot = current_slot(log);
  slot->level = kept.level;
  slot->lives = kept.lives;
  slot->seed = kept.seed;
  for (int32_t i = 0; i < kept.mission_count; ++i) {
    if (enter_campaign_mission(log, kept.missions[i].mission_number)) {
      set_campaign_mission_state(log, kept.missions[i].mission_number, kept.missions[i].outcome);
    }
  }
}

void update_log(PilotLog* log) {
  log->total_missions = log->successful_missions = 0;
  log->failed_missions = log->outstanding_missions = 0;
  log->to_do_bits = 0;
  for (int32_t i = 0; i < log->mission_count; ++i) {
    const LogMissionRecord& record = log->missions[i];
    if (is_training_map(record.map)) continue;
    switch (record.outcome) {
      case MISSION_FAILURE: ++log->failed_missions; break;
      case MISSION_SUCCESS: ++log->successful_missions; break;
      case MISSION_OUTSTANDING: ++log->outstanding_missions; break;
      default: continue;
    }
    ++log->total_missions;
  }

  const int32_t map = log->current_campaign_map;
  if (in_range(map, 1, CAMPAIGN_MAPS) && log->campaigns[map].level == CAMPAIGN_WON_LEVEL) {
    log->won[map - 1] = 1;
  }
  log->campaigns_won = log->won[0] + log->won[1] + log->won[2];

  const int32_t p = log->successful_missions + log->outstanding_missions;
  struct Promotion {
    int32_t missions, rank;
  };
  static constexpr Promotion promotions[] = {{5, PILOT_RANK_LIEUTENANT},
                                             {15, PILOT_RANK_CAPTAIN},
                                             {30, PILOT_RANK_MAJOR},
                                             {50, PILOT_RANK_COLONEL}};
  for (const Promotion& promotion : promotions) {
    if (p >= promotion.missions && log->rank < promotion.rank) {
      log->to_do_bits |= LOG_TO_DO_PROMOTION;
      if (!log->indestructable) ++log->rank;
      break;
    }
  }

  const int32_t won = log->campaigns_won;
  const bool earned[3] = {won >= 2 || (won >= 1 && p >= 10), won >= 3 || (won >= 2 && p >= 20),
                          won >= 4 || (won >= 3 && p >= 30)};
  for (int32_t medal = 0; medal < 3; ++medal) {
    if (!log->medals[medal] && earned[medal]) {
      log->medals[medal] = 1;
      log->to_do_bits |= LOG_TO_DO_FIRST_MEDAL << medal;
    }
  }
}

void set_cheat_modes(PilotLog*, int32_t level) {
  if (!in_range(level, 0, LAST_CHEAT_LEVEL)) level = 0;
  global_debug_cheat_flag = level;
  pause_cheat = 0;
  auto_pilot_enabled = 0;
  switch (level) {
    case 1:
    case 4:
    case 6: model_cheats_enabled = 1; break;
    case 2:
    case 3: break;
    case 5:
    case 8:
      model_cheats_enabled = 1;
      pause_cheat = 1;
      break;
    case 7:
      model_cheats_enabled = 1;
      auto_pilot_enabled = 1;
      break;
    default: model_cheats_enabled = 0; break;
  }
}

}  // namespace vrel
