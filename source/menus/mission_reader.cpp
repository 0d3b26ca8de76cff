// The mission files' tagged lines and the data file's world: tasks, drones,
// routes, weather, time of day, the player's weapons and the counters.
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "library/3dvisual/object_library.h"
#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/maths/vectors.h"
#include "library/system/files.h"
#include "library/system/memory.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"
#include "source/drone/carriers.h"
#include "source/drone/drone_headers.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/drone_weapons.h"
#include "source/drone/formation_table.h"
#include "source/drone/waypoints.h"
#include "source/game_state.h"
#include "source/menus/game_flow.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/map_screen.h"
#include "source/menus/map_task_box.h"
#include "source/menus/map_waypoints.h"
#include "source/menus/map_briefing.h"
#include "source/menus/map_screen.h"
#include "source/menus/missions.h"
#include "source/menus/payload_screen.h"
#include "source/models/arcade_model.h"
#include "source/time_of_day.h"
#include "source/weapons/player_weapons.h"
#include "source/weapons/weapon_rounds.h"
#include "source/weapons/weapon_table.h"

namespace vrel {

int32_t current_mission_number = 0;
MissionWorld mission_world{};

// The ids are the section numbers the readers switch on and compare as ranges, so they must agree
// with the TAG constants. The search ends at the negative id, which must stay last. No name
// carries 67.
const TagString tag_strings[] = {
    {0, "UNKNOWN"},
    {1, "EOF"},
    {2, "TITLE"},
    {3, "DESCRIPTION"},
    {4, "BRIEFING"},
    {5, "PARA"},
    {6, "HIT X"},
    {7, "HIT Y"},
    {8, "HIT Z"},
    {9, "MISS X"},
    {10, "MISS Y"},
    {11, "MISS Z"},
    {12, "HIT EXTRA"},
    {13, "HIT KEEP"},
    {14, "OUTSTANDING"},
    {15, "SUCCESS"},
    {16, "FAILURE"},
    {17, "GAME FLOW"},
    {18, "WAR ZONE"},
    {19, "CAMPAIGN LEVEL"},
    {20, "TASK"},
    {21, "USER TASK"},
    {22, "SIDE"},
    {23, "TASK TYPE"},
    {24, "BATTLE CELL"},
    {25, "DRONE"},
    {26, "DRONE TYPE"},
    {27, "FORMATION TYPE"},
    {28, "DRONE START"},
    {29, "KILL FAILURE"},
    {30, "KILL SUCCESS"},
    {31, "KILL OUTSTANDING"},
    {32, "WAYPOINT"},
    {33, "START WAYPOINT"},
    {34, "ALLIED CAP"},
    {35, "ENEMY CAP"},
    {36, "ALLIED AWACS"},
    {37, "ENEMY AWACS"},
    {38, "ALLIED GROUND"},
    {39, "ENEMY GROUND"},
    {40, "OBJECTS TO DESTROY"},
    {41, "TIME LIMIT"},
    {42, "GLOBAL TIME OUT"},
    {43, "ALLIED SKILL"},
    {44, "ENEMY SKILL"},
    {45, "WIND DIRECTION"},
    {46, "WIND SPEED"},
    {47, "WEATHER CONDITION"},
    {48, "NO COLLISIONS"},
    {49, "INFINITE WEAPONS"},
    {50, "INFINITE FUEL"},
    {51, "FIXED MIN WEIGHT"},
    {52, "NO FIRE"},
    {53, "LASER TIMEOUT"},
    {54, "TIME"},
    {55, "START AIRBORNE"},
    {56, "START AIRBORNE POSITION"},
    {57, "START AIRBORNE SPEED"},
    {58, "START AIRBORNE AUTOPILOT"},
    {59, "START AIRBORNE WAYPOINT"},
    {60, "START AIRBORNE AUTOTRACK"},
    {61, "START AIRBORNE AUTOTARGET"},
    {62, "WEAPON"},
    {63, "GUN"},
    {64, "END AIRBORNE"},
    {65, "END AIRBORNE AREA"},
    {66, "OBJECTS FOR X"},
    {68, "OBJECTS FOR Z"},
    {69, "EXTRA TARGETS"},
    {70, "OBJECTS NEVER DESTROYED"},
    {71, "OBJECTS ALSO DESTROYED"},
    {72, "GAMEPLAY"},
    {73, "GAMEPLAY SIDES"},
    {74, "GAMEPLAY AAA"},
    {75, "GAMEPLAY SAM"},
    {76, "GAMEPLAY TANKS"},
    {77, "GAMEPLAY APC"},
    {78, "GAMEPLAY RECON"},
    {79, "GAMEPLAY LASER"},
    {80, "GAMEPLAY KEEP"},
    {81, "GAMEPLAY EXTRA"},
    {82, "FAILURE COUNT"},
    {83, "SUCCESS COUNT"},
    {84, "OUTSTANDING COUNT"},
    {85, "DESTROY"},
    {86, "LASER DESIGNATED"},
    {87, "DRONE CARGO"},
    {88, "DRONE ONBOARD"},
    {89, "DRONE NOTIFY"},
    {90, "DRONE EXPLODE"},
    {91, "DRONE UNARMED"},
    {92, "HUMANS LOADED COUNT"},
    {93, "HUMANS DEPLOYED COUNT"},
    {-1, nullptr},
};

// Takes the text after the colon. Case and trailing blanks do not matter, but the rest must match
// whole: "war zone  " gives 18, while a blank before the name gives the unknown tag. An unknown
// tag is only logged here; what follows depends on the file's kind, since lines under it are fatal
// in text and flow files and ignored in data files.
int32_t find_mission_tag(const char* text) {
  std::string tag(text);
  for (char& c : tag) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  while (!tag.empty() && tag.back() == ' ') tag.pop_back();
  for (const TagString* t = tag_strings; t->id >= 0; ++t)
    if (tag == t->text) return t->id;
  debug_log("Unknown Tag <%s>", tag.c_str());
  return TAG_UNKNOWN;
}

namespace {

// 64 sectors a side, each 1 << 22 units: 268435456 in all, which still fits 32 signed bits.
constexpr int32_t THEATRE_UNITS = 64 << 22;  // the map's side in world units
constexpr int32_t MAX_PAYLOAD_CODE = 19;
constexpr int32_t MAX_WEATHER = 3;
constexpr int32_t MAX_SIDE = 3;  // neutral
constexpr int32_t MAX_BATTLE_CELL = 4;
constexpr int32_t MAX_NOTIFY = NOTIFY_MAX - 1;
constexpr int32_t WAYPOINT_VALUES = 19;
// A full turn is 2 to the 32nd, and a 360th of that is 11930464.7, rounded up.
constexpr int32_t DEGREE_ANGLE = 11930465;  // one degree as a BinaryAngle
// 60 minutes of 12000 ticks, so a second is 200 ticks.
constexpr int32_t HOUR_TICKS = 720000;
constexpr int32_t MINUTE_TICKS = 12000;

// The take-off's messages for a route it cannot start: given at the load,
// where the file can be named.
constexpr const char* TOO_FEW_WAYPOINTS =
    "OK, now then, all drones must have two, (thats 2, II) waypoints each, otherwise they will lose they're way "
    "won't they? So be a good girl and give that nice drone another waypoint.";
constexpr const char* SHORT_ROUTE = "Drone does not have enough waypoints for start waypoint number";

// One file's reading.
struct Reader {
  // Null while a data file is read, as its lines go into the world and not into a mission record.
  MissionRecord* record;
  const char* file_name;
  int32_t kind;
  // The tag last met; it governs the lines below it until another tag replaces it.
  int32_t section;
  // The task and drone that following lines fill. Both are null until their tags appear, and lines
  // that need a missing one are skipped.
  Task* task;
  Drone* drone;
};

// The value is 64 bits wide so that callers can pass a combined number without overflow.
[[noreturn]] void refuse(const Reader& r, const char* what, int64_t value) {
  VREL_FATAL("Mission file %s: %s %lld", r.file_name, what, static_cast<long long>(value));
  std::abort();  // the report ends the program; nothing reads on after it
}

// Signed decimal values separated by commas; text after a number is left.
// Returns how many were read, at most `count`.
int32_t read_values(const char* p, int32_t* values, int32_t count) {
  // Reading stops at the first thing that is not a number followed by a comma. "10, -20 feet, 5"
  // gives two values, because the word after -20 stands where a comma should be.
  int32_t n = 0;
  while (n < count) {
    while (*p == ' ') ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p))) break;
    int64_t v = 0;
    while (std::isdigit(static_cast<unsigned char>(*p))) {
      // Digits stop counting once the value reaches 2 to the 40th, so a very long number cannot
      // overflow 64 bits. What is left is still far beyond 32 bits and is turned away below.
      if (v < (int64_t{1} << 40)) v = v * 10 + (*p - '0');
      ++p;
    }
    if (negative) v = -v;
    // Beyond 32 bits a number is no number the files can mean.
    if (v > INT32_MAX || v < INT32_MIN) break;
    values[n++] = static_cast<int32_t>(v);
    while (*p == ' ') ++p;
    if (*p != ',') break;
    ++p;
  }
  return n;
}

void read_exactly(const Reader& r, const char* line, int32_t* values, int32_t count) {
  // Values beyond the wanted count are ignored; too few end the program with the tag's number in
  // the message.
  if (read_values(line, values, count) < count) refuse(r, "too few values under tag", r.section);
}

// Both bounds belong to the range. Callers that accept any number pass the limits of int32_t.
int32_t read_one(const Reader& r, const char* line, int32_t low, int32_t high) {
  int32_t v = 0;
  read_exactly(r, line, &v, 1);
  if (v < low || v > high) refuse(r, (std::string("value out of range under tag ") + std::to_string(r.section)).c_str(), v);
  return v;
}

// The upper bound is excluded: 268435455 is the last place on the map on either axis.
void check_on_map(const Reader& r, int32_t x, int32_t y) {
  if (x < 0 || x >= THEATRE_UNITS) refuse(r, "x off the map", x);
  if (y < 0 || y >= THEATRE_UNITS) refuse(r, "y off the map", y);
}

// Gives the address of the record's pointer, not the text, because adding a line may replace the
// string and the caller must store the new pointer. The cases are ids of tag_strings; null means
// the section holds no text.
char** text_field(MissionRecord* record, int32_t section) {
  switch (section) {
    case 2: return &record->title;
    case 3: return &record->description;
    case 4: return &record->briefing;
    case 6: return &record->hit_x;
    case 7: return &record->hit_y;
    case 8: return &record->hit_z;
    case 9: return &record->miss_x;
    case 10: return &record->miss_y;
    case 11: return &record->miss_z;
    case 12: return &record->hit_extra_targets;
    case 13: return &record->hit_keep_objects;
    case 14: return &record->outstanding;
    case 15: return &record->success;
    case 16: return &record->failure;
    default: return nullptr;
  }
}

void process_mission_text(Reader& r, const char* line, bool tag_line) {
  if (tag_line) {
    const int32_t tag = find_mission_tag(line + 1);
    // A paragraph tag leaves the section alone, so the text after it goes on in the same field.
    // Only inside a description does it do anything itself.
    if (tag != TAG_PARA)
      r.section = tag;
    else if (r.section == TAG_DESCRIPTION)
      add_mission_description(r.record, nullptr);
    return;
  }
  // Text before the first tag, or under a tag without a text field, finds no place here and is
  // fatal.
  char** field = text_field(r.record, r.section);
  if (!field) {
    VREL_FATAL("Tag Not Defined %d (%s)", r.section, r.file_name);
    std::abort();
  }
  *field = text_concatenate(*field, line, r.section == TAG_BRIEFING ? 1 : 0);
}

void process_mission_brief(Reader& r, const char* line, bool tag_line) {
  if (tag_line) {
    r.section = find_mission_tag(line + 1);
    return;
  }
  // Three sections take one number each. Unlike the data file, a line under any other tag ends the
  // program.
  switch (r.section) {
    case TAG_GAME_FLOW: set_mission_game_flow(r.record, read_one(r, line, 1, 8)); break;
    case TAG_WAR_ZONE: set_mission_war_zone(r.record, read_one(r, line, FIRST_MAP, LAST_MAP)); break;
    case TAG_CAMPAIGN_LEVEL:
      set_mission_campaign_level(r.record, read_one(r, line, MIN_CAMPAIGN_LEVEL, MAX_CAMPAIGN_LEVEL));
      break;
    default:
      VREL_FATAL("Tag Not Defined %d (%s)", r.section, r.file_name);
      std::abort();
  }
}

void data_tag_line(Reader& r, int32_t tag) {
  r.section = tag;
  // These tags act by merely appearing; the others only open a section whose lines carry the
  // values. A drone tag before any task, or a kill tag before any drone, changes nothing.
  switch (tag) {
    case TAG_TASK:
      r.task = create_task();
      // Forgets the previous task's drone, so that drone lines met before the next drone tag
      // cannot alter it.
      r.drone = nullptr;
      set_current_task(r.task);
      break;
    case TAG_USER_TASK:
      if (r.task) set_user_task(r.task);
      break;
    case TAG_DRONE:
      if (r.task) r.drone = create_drone(r.task);
      break;
    case TAG_KILL_FAILURE:
      if (r.drone) set_drone_kill_failure(r.drone, 1);
      break;
    case TAG_KILL_SUCCESS:
      if (r.drone) set_drone_kill_success(r.drone, 1);
      break;
    case TAG_KILL_OUTSTANDING:
      if (r.drone) set_drone_kill_outstanding(r.drone, 1);
      break;
    case TAG_LASER_DESIGNATED:
      if (r.drone) set_drone_laser_designated(r.drone, 1);
      break;
    default:
      break;
  }
}

bool is_drone_object(int32_t object) {
  // The order matters: the header is fetched only after the number is known to have one, and its
  // flag then separates drones from other objects.
  return is_drone_header_object(object) && (get_drone_header(object).flags & DRONE_HEADER_IS_DRONE) &&
         is_3d_object_number_valid(object);
}

void read_waypoint(Reader& r, const char* line) {
  // Cleared to zero, so values the line leaves out count as 0. The order is type, x, y, height,
  // arrival time, speed, leg time, leg length, attack radius, the attack priorities from index 9
  // and the delay at index 17.
  int32_t v[WAYPOINT_VALUES] = {};
  // Type and position at least; the rest as far as the line gives them.
  if (read_values(line, v, WAYPOINT_VALUES) < 4) refuse(r, "too few values under tag", r.section);
  if (v[0] < 0 || v[0] >= WAYPOINT_TYPE_COUNT) refuse(r, "unknown waypoint type", v[0]);
  check_on_map(r, v[1], v[2]);
  for (int32_t i = 0; i < ATTACK_PRIORITIES; ++i)
    if (v[9 + i] < 0 || v[9 + i] >= TARGET_CATEGORY_COUNT) refuse(r, "unknown target category", v[9 + i]);
  // Appended only after type, position and priorities have passed, so the route never holds a
  // half-checked waypoint. Null means the drone's route is full.
  Waypoint* w = append_waypoint(r.drone);
  if (!w) refuse(r, "too many waypoints for drone", r.drone->number);
  set_waypoint_type(w, v[0]);
  set_waypoint_position(w, v[1], v[2], v[3]);
  w->arrival_time = v[4];
  set_waypoint_speed(w, v[5]);
  w->leg_time = v[6];
  w->leg_length = v[7];
  w->attack_radius = v[8];
  for (int32_t i = 0; i < ATTACK_PRIORITIES; ++i) w->attack_priorities[i] = v[9 + i];
  w->delay = v[17];
  // Each waypoint read becomes the current one; load_mission_data_from later moves the selection
  // to the start of the player's route.
  set_current_waypoint(w);
}

void process_mission_data(Reader& r, const char* line, bool tag_line) {
  if (line[0] == '#') return;
  if (tag_line) {
    data_tag_line(r, find_mission_tag(line + 1));
    return;
  }
  const int32_t s = r.section;
  // These tags take no values, so a stray line beneath them is logged and dropped. Relies on the
  // numbering: the ids up to the user task's and the three kill tags' are compared as ranges.
  if (s <= TAG_USER_TASK || s == TAG_DRONE || (s >= TAG_KILL_FAILURE && s <= TAG_KILL_OUTSTANDING) ||
      s == TAG_LASER_DESIGNATED) {
    debug_log("Tag Not Defined %d", s);
    return;
  }
  if (s == TAG_GAMEPLAY) {
    VREL_FATAL("Gameplay should have no data (%s)", r.file_name);
    std::abort();
  }
  // Seven is the longest line read through this array, the drone start; waypoints use their own.
  int32_t v[7] = {};
  switch (s) {
    case TAG_SIDE:
      if (r.task) set_task_side(r.task, read_one(r, line, SIDE_ALLIED, MAX_SIDE));
      return;
    case TAG_TASK_TYPE:
      if (r.task) set_task_type(r.task, read_one(r, line, 0, TASK_TYPE_COUNT - 1));
      return;
    case TAG_BATTLE_CELL:
      if (r.task) set_task_battle_cell(r.task, read_one(r, line, 0, MAX_BATTLE_CELL));
      return;
    case TAG_DRONE_TYPE: {
      if (!r.drone) return;
      read_exactly(r, line, v, 1);
      if (!is_drone_object(v[0])) refuse(r, "not a drone object", v[0]);
      set_drone_object_number(r.drone, v[0]);
      // Choosing the object puts the formation back to 0, so a formation line takes effect only if
      // it comes after the drone type.
      set_drone_formation_type(r.drone, 0);
      return;
    }
    case TAG_FORMATION_TYPE:
      if (r.drone) {
        const int32_t f = read_one(r, line, 0, FORMATION_COUNT - 1);
        // A row's leader and members must be drones the world can build.
        if (const Formation* layout = get_formation(f))
          for (int32_t i = 0; i < layout->member_count; ++i)
            if (!is_3d_object_number_valid(layout->members[i].object_number)) refuse(r, "formation without its objects", f);
        set_drone_formation_type(r.drone, f);
      }
      return;
    case TAG_DRONE_START:
      if (!r.drone) return;
      read_exactly(r, line, v, 7);
      // Only x and y are held to the map; the height goes through as read.
      check_on_map(r, v[0], v[1]);
      set_drone_position(r.drone, v[0], v[1], v[2]);
      // These angles are already in BinaryAngle units, unlike the wind direction, which the file
      // gives in degrees.
      set_drone_attitude(r.drone, static_cast<BinaryAngle>(v[3]), static_cast<BinaryAngle>(v[4]),
                         static_cast<BinaryAngle>(v[5]));
      set_drone_speed(r.drone, v[6]);
      return;
    case TAG_WAYPOINT:
      if (r.drone) read_waypoint(r, line);
      return;
    case TAG_START_WAYPOINT:
      // Limited here only by what a route can hold, since its waypoints may still follow in the
      // file. check_routes compares it with the real count at the end.
      if (r.drone) set_drone_start_waypoint(r.drone, read_one(r, line, 0, MAX_APPENDED_WAYPOINTS - 1));
      return;
    case TAG_WIND_DIRECTION:
      // Any number of degrees: the angle wraps.
      wind_direction = static_cast<BinaryAngle>(static_cast<uint32_t>(read_one(r, line, INT32_MIN, INT32_MAX)) *
                                                static_cast<uint32_t>(DEGREE_ANGLE));
      return;
    case TAG_WIND_SPEED: wind_strength = read_one(r, line, INT32_MIN, INT32_MAX); return;
    case TAG_WEATHER_CONDITION: game_visual_config.clouds = read_one(r, line, 0, MAX_WEATHER); return;
    case TAG_INFINITE_WEAPONS: infinite_weapons = read_one(r, line, INT32_MIN, INT32_MAX); return;
    case TAG_LASER_TIMEOUT: global_laser_timeout = read_one(r, line, INT32_MIN, INT32_MAX); return;
    case TAG_TIME: {
      int32_t hours = 0, minutes = 0;
      const char* colon = std::strchr(line, ':');
      // The first reading stops by itself at the colon, which is not a comma; the second starts
      // just after it.
      if (read_values(line, &hours, 1) < 1 || !colon || read_values(colon + 1, &minutes, 1) < 1)
        refuse(r, "time without hours and minutes under tag", s);
      // The reported value packs both numbers: 25:10 is shown as 2510.
      if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59) refuse(r, "time out of the day", hours * 100 + minutes);
      // For 14:30 this is 14 * 720000 + 30 * 12000 = 10440000 ticks.
      mission_time_of_day = hours * HOUR_TICKS + minutes * MINUTE_TICKS;
      return;
    }
    case TAG_WEAPON:
      read_exactly(r, line, v, 2);
      // A station number outside the array skips the line without a report, before it can be used
      // as an index; a bad payload code ends the program.
      if (v[0] < 0 || v[0] >= VREL_WEAPON_STATIONS) return;
      if (v[1] < 0 || v[1] > MAX_PAYLOAD_CODE) refuse(r, "unknown payload code", v[1]);
      // The payload screen names what a pylon holds: nothing else goes on one.
      if (v[0] < VREL_PYLONS && !is_payload_screen_code(v[1])) refuse(r, "payload code not for a pylon", v[1]);
      // The general range, the pylon rule and the station's own rule are tested in turn, and the
      // type is stored only when all three hold.
      if (!is_payload_code_valid(v[0], v[1])) refuse(r, "payload code the station cannot carry", v[1]);
      vrel_weapons.stations[v[0]].type = v[1];
      return;
    case TAG_GUN: vrel_weapons.stations[TURRET_GUN_STATION].rounds = read_one(r, line, 0, INT32_MAX); return;
    // Its presence also marks the file as a saved flight. The lower limit of 0 keeps a file from
    // giving the -1 that load_mission_data_from uses for "not given".
    case TAG_FAILURE_COUNT: mission_world.mission_failure_count = read_one(r, line, 0, INT32_MAX); return;
    case TAG_SUCCESS_COUNT: mission_world.mission_success_count = read_one(r, line, 0, INT32_MAX); return;
    case TAG_OUTSTANDING_COUNT: mission_world.mission_outstanding_count = read_one(r, line, 0, INT32_MAX); return;
    case TAG_HUMANS_LOADED_COUNT: mission_world.mission_humans_loaded_count = read_one(r, line, 0, INT32_MAX); return;
    case TAG_HUMANS_DEPLOYED_COUNT:
      mission_world.mission_humans_deployed_count = read_one(r, line, 0, INT32_MAX);
      return;
    case TAG_DESTROY:
      read_exactly(r, line, v, 2);
      check_on_map(r, v[0], v[1]);
      // Only the place is kept; remove_destroy_objects later looks up the object nearest to it.
      add_destroy_marker(v[0], v[1]);
      return;
    case TAG_GAMEPLAY_SIDES: {
      // "x,y side": the sector's indices are checked before they are shifted.
      read_exactly(r, line, v, 2);
      // Reading stopped at the blank before the side, so this finds the comma again and steps over
      // y. For "12,34 1" the pointer ends just after 34, and the side read is 1.
      const char* p = std::strchr(line, ',');
      while (p && *++p == ' ') {}
      while (p && std::isdigit(static_cast<unsigned char>(*p))) ++p;
      // The message joins both indices as x * 64 + y, worked out in 64 bits because they are not
      // yet known to be small: 64,3 is reported as 4099.
      if (v[0] < 0 || v[0] >= 64 || v[1] < 0 || v[1] >= 64) refuse(r, "gameplay sector off the map", int64_t{v[0]} * 64 + v[1]);
      if (!p || read_values(p, &v[2], 1) < 1 || v[2] < SIDE_ALLIED || v[2] > MAX_SIDE)
        refuse(r, "gameplay side out of range", v[2]);
      // The shift turns sector indices into the world place of the sector's low corner: 12,34
      // becomes 50331648, 142606336.
      set_gameplay_side(v[2], v[0] << 22, v[1] << 22);
      return;
    }
    case TAG_DRONE_CARGO:
      if (r.drone) set_drone_cargo_type(r.drone, read_one(r, line, 0, CARGO_MAX - 1));
      return;
    case TAG_DRONE_ONBOARD:
      if (r.drone) set_drone_onboard(r.drone, read_one(r, line, 0, CARGO_MAX - 1));
      return;
    case TAG_DRONE_NOTIFY:
      if (r.drone) set_drone_notify(r.drone, read_one(r, line, 0, MAX_NOTIFY));
      return;
    case TAG_DRONE_EXPLODE:
      if (r.drone) set_drone_explode_on_load(r.drone, read_one(r, line, 0, 1));
      return;
    case TAG_DRONE_UNARMED:
      if (r.drone) set_drone_not_allowed_to_fire(r.drone, read_one(r, line, 0, 1));
      return;
    default:
      if (s >= TAG_GAMEPLAY_AAA && s <= TAG_GAMEPLAY_EXTRA) {
        read_exactly(r, line, v, 2);
        check_on_map(r, v[0], v[1]);
        // The tag's distance from the AAA tag is added to the first gameplay kind, so tags and
        // kinds must run in the same order. The SAM tag, 75 against 74, gives the kind one after
        // AAA.
        add_gameplay_object(GAMEPLAY_AAA + (s - TAG_GAMEPLAY_AAA), v[0], v[1]);
      }
      // Every other section is accepted and its lines have no effect.
      return;
  }
}

// Every lead drone can start its route: two waypoints at least, and one
// after its start waypoint.
void check_routes(const Reader& r) {
  // Run once the whole file is read, when each drone's waypoint count is final.
  for (Task* t = get_first_task(); t; t = get_next_task(t))
    for (Drone* d = get_task_drone(t); d; d = d->next) {
      if (d->waypoint_count < 2) {
        VREL_FATAL("%s (%s, task %d drone %d)", TOO_FEW_WAYPOINTS, r.file_name, t->number, d->number);
        std::abort();
      }
      // Waypoints count from 0. With four of them a start at 2 passes, since 3 follows it, while a
      // start at 3 has nowhere to go and is refused.
      if (d->start_waypoint >= d->waypoint_count - 1) {
        VREL_FATAL("%s (%s, task %d drone %d)", SHORT_ROUTE, r.file_name, t->number, d->number);
        std::abort();
      }
    }
}

// not_found is a format that must hold exactly one string place, for the file name.
void read_mission_file(const char* file_name, int32_t kind, MissionRecord* record, const char* not_found) {
  std::size_t size = 0;
  char* bytes = static_cast<char*>(VREL_LOAD_VARIABLE_LENGTH_FILE(file_name, &size));
  if (!bytes) {
    VREL_FATAL(not_found, file_name);
    return;
  }
  process_mission_file(record, bytes, size, file_name, kind);
  // The buffer can go now because process_mission_file copies each line into a string of its own
  // before handing it on.
  VREL_FREE(bytes);
}

void reset_mission_world() {
  // Midday holds unless the file has a time line.
  mission_time_of_day = MIDDAY_TICKS;
  destroy_all_tasks();
  initialise_aircraft_carriers();
  // The tasks are gone by now and their routes with them, so the selection must not go on pointing
  // at one of their waypoints.
  set_current_waypoint(nullptr);
  destroy_all_gameplay_data();
  clear_destroy_markers();
  initialise_weapons();
  // The yields between the steps give other threads a turn during a long load.
  quick_yield();
  clear_dynamic_ground_objects();
  quick_yield();
  initialise_weapon_data();
  initialise_vrel_weapons();
}

}  // namespace

void process_mission_file(MissionRecord* record, const char* bytes, std::size_t size, const char* file_name,
                          int32_t kind) {
  // The section starts as unknown, so a file has to open with a tag before its lines can mean
  // anything.
  Reader r{record, file_name, kind, TAG_UNKNOWN, nullptr, nullptr};
  std::string line;
  std::size_t at = 0;
  while (at < size) {
    // The buffer needs no closing zero or final newline: the search is bounded by size, and a last
    // line without a newline ends there.
    std::size_t end = at;
    while (end < size && bytes[end] != '\n') ++end;
    line.assign(bytes + at, end - at);
    at = end + 1;
    // Cuts the line at the carriage return, so files with either kind of line ending read the
    // same.
    const std::size_t cr = line.find('\r');
    if (cr != std::string::npos) line.resize(cr);
    // A zero byte ends the text as it would a string.
    const std::size_t zero = line.find('\0');
    if (zero != std::string::npos) line.resize(zero);
    for (char& c : line)
      if (c == '\t') c = ' ';
    if (line.empty()) continue;
    // Once the end tag is met the remaining lines are still stepped through but have no effect.
    if (r.section != TAG_EOF) {
      // One leading colon makes a tag. Two make an ordinary line, passed on with both colons, so
      // text can begin with one.
      const bool tag_line = line[0] == ':' && (line.size() < 2 || line[1] != ':');
      if (kind == MISSION_TEXT_FILE)
        process_mission_text(r, line.c_str(), tag_line);
      else if (kind == MISSION_FLOW_FILE)
        process_mission_brief(r, line.c_str(), tag_line);
      else
        process_mission_data(r, line.c_str(), tag_line && line[0] != '#');
    }
    quick_yield();
  }
  if (kind == MISSION_FLOW_FILE) {
    // Tested after the last line, because a tag missing from the file shows only in what the
    // record still holds.
    if (record->game_flow < 1 || record->game_flow > 8) refuse(r, "no game flow: game flow", record->game_flow);
    if (record->war_zone < FIRST_MAP || record->war_zone > LAST_MAP) refuse(r, "no war zone: war zone", record->war_zone);
    // Other flows may leave the level out.
    if (record->game_flow == GAME_FLOW_CAMPAIGN && record->campaign_level < MIN_CAMPAIGN_LEVEL)
      refuse(r, "a campaign mission without its level: level", record->campaign_level);
  }
  if (kind == MISSION_DATA_FILE) check_routes(r);
  // A briefing the map could not show is refused with its mission.
  char command[BRIEFING_COMMAND_SIZE];
  if (kind == MISSION_TEXT_FILE && record && !check_briefing_script(record->briefing, command))
    VREL_FATAL("Add Unknown Briefing Command %s (mission \"%s\", %s)", command, record->title ? record->title : "",
               r.file_name);
}

void load_mission_text(MissionRecord* record, const char* file_name) {
  read_mission_file(file_name, MISSION_TEXT_FILE, record, "Couldn't find mission text file %s");
}

void load_mission_brief(MissionRecord* record, const char* file_name) {
  read_mission_file(file_name, MISSION_FLOW_FILE, record, "Couldn't find mission briefing file %s");
}

void load_mission_data_from(const char* bytes, std::size_t size, const char* file_name) {
  // Must come first: the file's lines add tasks, markers and gameplay data to what is already
  // there.
  reset_mission_world();
  // -1 stands for "not given", a value the file's own count cannot take. If it survives the
  // reading, the mission is a fresh one.
  mission_world.mission_failure_count = -1;
  mission_world.mission_success_count = 0;
  mission_world.mission_outstanding_count = 0;
  mission_world.mission_humans_loaded_count = 0;
  mission_world.mission_humans_deployed_count = 0;
  process_mission_file(nullptr, bytes, size, file_name, MISSION_DATA_FILE);
  if (mission_world.mission_failure_count == -1) {
    // Without a failure count none of the counts is from a saved flight.
    mission_world.mission_failure_count = 0;
    mission_world.mission_success_count = 0;
    mission_world.mission_outstanding_count = 0;
    mission_world.mission_humans_loaded_count = 0;
    mission_world.mission_humans_deployed_count = 0;
    set_mission_requires_saving();
  } else {
    // The world was just read from a saved flight, so there is nothing new to save yet.
    set_mission_no_save_required();
  }
  // Reading left the last task and waypoint of the file selected. This moves the selection to the
  // user task, its first drone and that drone's first waypoint; without a user task it stays where
  // it was.
  if (Task* user = get_user_task()) {
    set_current_task(user);
    if (Drone* d = get_task_drone(user)) {
      set_current_drone(d);
      if (d->first_waypoint) set_current_waypoint(d->first_waypoint);
    }
  }
  // The steps from here on work from the finished world, so they cannot move ahead of the reading.
  update_waypoints();
  quick_yield();
  initialise_front_distances();
  quick_yield();
  place_dynamic_gameplay_objects();
  quick_yield();
  initialise_static_objects();
  quick_yield();
  // Comes after the weapon and gun lines have been read into the stations.
  reinitialise_vrel_weapons();
  set_up_wingmen_weapons();
  // The planning map shows the new routes.
  if (map_screen) {
    // The display list is rebuilt before the boxes are refreshed, and after the selection above,
    // on which it depends.
    update_waypoint_path();
    quick_yield();
    update_waypoint_letters();
    update_waypoints();
    quick_yield();
    update_waypoint_tool_box();
    update_waypoint_information_box();
    update_map_task_box(0);
  }
}

void load_mission_data(MissionRecord* record) {
  // These two flows have one data file each, found by a fixed number, so the record's own number
  // is overwritten.
  if (record->game_flow == GAME_FLOW_NETWORK_DEATHMATCH) record->number = 1;
  if (record->game_flow == GAME_FLOW_CAPTURE_THE_FLAG) record->number = 2;
  // Flows without numbered missions report 0 here, although the record keeps the 1 or 2 that names
  // its file.
  current_mission_number = record->game_flow == GAME_FLOW_QUICK_START ||
                                   record->game_flow == GAME_FLOW_NETWORK_DEATHMATCH ||
                                   record->game_flow == GAME_FLOW_CAPTURE_THE_FLAG
                               ? 0
                               : record->number;
  char name[64];
  // The name is made from the map now in force and not from the record's war zone, so the map must
  // be chosen before this is called.
  if (!make_mission_file_name(name, sizeof name, get_map(), record->game_flow, record->number, "dta")) {
    VREL_FATAL("Couldn't find mission data file for map %d game flow %d", get_map(), record->game_flow);
    return;
  }
  std::size_t size = 0;
  char* bytes = static_cast<char*>(VREL_LOAD_VARIABLE_LENGTH_FILE(name, &size));
  if (!bytes) {
    VREL_FATAL("Couldn't find mission data file %s", name);
    return;
  }
  // The name goes along only for messages about bad lines.
  load_mission_data_from(bytes, size, name);
  VREL_FREE(bytes);
}

namespace {
// The theatre's listed mission of the flow without a number of its own, or
// a new one: flying it again does not list it again.
MissionRecord* unnumbered_mission(int32_t flow) {
  // Map and flow must both match, so each theatre has an entry of its own for the same flow.
  for (MissionRecord* r = mission_list.first_mission; r; r = r->next)
    if (r->war_zone == get_map() && r->game_flow == flow) return r;
  MissionRecord* record = create_mission();
  record->game_flow = flow;
  record->war_zone = get_map();
  return record;
}
}  // namespace

void load_quick_start_mission() { load_mission_data(unnumbered_mission(GAME_FLOW_QUICK_START)); }

// Takes the flow in force, which must therefore be set before the call.
void load_multi_player_mission() { load_mission_data(unnumbered_mission(get_game_flow())); }

void clear_all_mission_data() { reset_mission_world(); }

// The map's Save tool shows whether there is anything to save.
void set_mission_requires_saving() {
  mission_world.mission_requires_saving = 1;
  // The button may not exist yet, as missions can be loaded without the map; the flag is set
  // either way and only the colour is skipped.
  if (map_objects.map_tool_save_button) set_object_colour(map_objects.map_tool_save_button, 0xF7F7F7F7);
}
void set_mission_no_save_required() {
  mission_world.mission_requires_saving = 0;
  if (map_objects.map_tool_save_button) set_object_colour(map_objects.map_tool_save_button, 0xF9F9F9F9);
}

// Resetting the count is enough: old places past it are not read and are overwritten by the next
// markers.
void clear_destroy_markers() { mission_world.destroy_count = 0; }

void add_destroy_marker(int32_t x, int32_t y) {
  // A full list drops further markers silently.
  if (mission_world.destroy_count >= MAX_DESTROY_MARKERS) return;
  mission_world.destroy_x[mission_world.destroy_count] = x;
  mission_world.destroy_y[mission_world.destroy_count] = y;
  ++mission_world.destroy_count;
}

// Takes away the marker nearest to the point, however far off it is. With markers at 100,0 and
// 400,0, the point 300,0 is 200 and 100 away, so the second goes. Equal distances remove the
// earlier one.
void remove_destroy_marker(int32_t x, int32_t y) {
  MissionWorld& m = mission_world;
  if (m.destroy_count == 0) return;
  int32_t best = 0;
  uint32_t best_distance = UINT32_MAX;
  for (int32_t i = 0; i < m.destroy_count; ++i) {
    // Widened before subtracting and squaring: differences can reach about 2 to the 28th, whose
    // square does not fit 32 bits.
    const int64_t dx = static_cast<int64_t>(m.destroy_x[i]) - x, dy = static_cast<int64_t>(m.destroy_y[i]) - y;
    const uint32_t d = isqrt64(static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy));
    if (d < best_distance) best = i, best_distance = d;
  }
  // Later markers move down one place, which closes the gap and keeps their order.
  for (int32_t i = best; i + 1 < m.destroy_count; ++i) {
    m.destroy_x[i] = m.destroy_x[i + 1];
    m.destroy_y[i] = m.destroy_y[i + 1];
  }
  --m.destroy_count;
}

int32_t get_destroy_marker(int32_t index, int32_t* x, int32_t* y) {
  // Leaves x and y untouched and returns 0, so a caller can count the index up from 0 until that
  // happens.
  if (index < 0 || index >= mission_world.destroy_count) return 0;
  *x = mission_world.destroy_x[index];
  *y = mission_world.destroy_y[index];
  return 1;
}

void remove_destroy_objects() {
  trace_startup_step("remove_destroy_objects");
  // These two have wrecks of their own in the library; every other object
  // is cratered.
  constexpr uint16_t WRECKS[][2] = {{680, 710}, {712, 720}};
  for (int32_t i = 0; i < mission_world.destroy_count; ++i) {
    // The marker holds a place, not an object, so the object is found again by nearness in the
    // freshly set up world. A marker with nothing near it is passed over.
    GroundObjectRecord* record = get_nearest_target_object(mission_world.destroy_x[i], mission_world.destroy_y[i]);
    if (!record) continue;
    record->flags |= GROUND_OBJECT_DESTROYED;
    bool replaced = false;
    // An object is changed at most once: 680 becomes 710, which is not the 712 that the second
    // pair looks for.
    for (const auto& wreck : WRECKS)
      if (record->object_number == wreck[0]) record->object_number = wreck[1], replaced = true;
    if (!replaced) craterise_ground_object(record);
  }
}

}  // namespace vrel
