/*
 * Turns the mission now in the world, and a mission record's own texts, into tagged text and
 * stores it under the names that make_mission_file_name builds. The format functions fill a Writer
 * and return the whole string, so no file is touched until its text is complete. save_mission
 * decides which files a record gets: a new one also gets its flow and text files, a numbered one
 * just has its data file replaced. The data comes from shared world state (tasks, gameplay grid,
 * weapons, wind, counters), so the mission being saved must be the one loaded.
 */
#include "source/menus/mission_writer.h"

#include <cstdio>
#include <string_view>

#include "library/debug/debug_log.h"
#include "library/system/files.h"
#include "library/system/memory.h"
#include "source/drone/drone_tasks.h"
#include "source/drone/waypoints.h"
#include "source/game_state.h"
#include "source/menus/game_flow.h"
#include "source/menus/gameplay_grid.h"
#include "source/menus/mission_select.h"
#include "source/menus/missions.h"
#include "source/models/arcade_model.h"
#include "source/time_of_day.h"
#include "source/weapons/player_weapons.h"

namespace vrel {

namespace {

// A full turn is 2^32 angle units, so a degree is 11930464.7 of them, rounded up here. In
// format_mission_data the unsigned sum wraps past a full turn, so a wind less than half a degree
// short of 360 is written as 0.
constexpr uint32_t DEGREE_ANGLE = 11930465;
// What is left under a minute is dropped on saving: 9726000 ticks are 13 hours with 366000 over,
// which is 30 whole minutes, written as 13:30.
constexpr int32_t HOUR_TICKS = 720000;
constexpr int32_t MINUTE_TICKS = 12000;

struct Writer {
  std::string out;
  void line(std::string_view text) {
    out += text;
    out += '\n';
  }
  // Tag and number go on separate lines: ":Side" with 1 gives ":Side" and then "1".
  void value(std::string_view tag, int64_t v) {
    line(tag);
    line(std::to_string(v));
  }
  template <typename... Values>
  void format(const char* form, Values... values) {
    // A longer line would be cut at 255 characters. The longest form used here, the waypoint, has
    // 18 numbers of at most 11 characters and 17 commas, 215 in all.
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, form, values...);
    line(buffer);
  }
};

// Apart from the type, a field that is zero or null is left out. The kill and laser flags are bare
// tags, while the explode and unarmed flags carry a 1 on a line of their own.
void write_drone(Writer& w, const Drone* d) {
  w.line(":Drone");
  if (d->formation)
    w.value(":Formation Type", d->formation);
  else
    w.value(":Drone Type", d->instance.object_number);
  if (d->flags & DRONE_KILL_FAILURE) w.line(":Kill Failure");
  if (d->flags & DRONE_LASER_DESIGNATED) w.line(":Laser Designated");
  if (d->flags & DRONE_KILL_SUCCESS) w.line(":Kill Success");
  if (d->flags & DRONE_KILL_OUTSTANDING) w.line(":Kill Outstanding");
  if (d->start_waypoint) w.value(":Start Waypoint", d->start_waypoint);
  if (d->first_waypoint) {
    w.line(":Waypoint");
    // One line per waypoint in route order. The numbers carry no names in the file, so their order
    // is the format and must match what the reader expects.
    for (const Waypoint* p = d->first_waypoint; p; p = p->next) {
      const int32_t* a = p->attack_priorities;
      w.format("%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", p->type, p->x, p->y, p->z, p->arrival_time,
               p->speed, p->leg_time, p->leg_length, p->attack_radius, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7],
               p->delay);
    }
  }
  if (d->cargo_type) w.value(":Drone cargo", d->cargo_type);
  if (d->onboard_type) w.value(":Drone onboard", d->onboard_type);
  if (d->listened_event) w.value(":Drone notify", d->listened_event);
  if (d->flags & DRONE_EXPLODE_ON_LOAD) w.value(":Drone explode", 1);
  if (d->flags & DRONE_NOT_ALLOWED_TO_FIRE) w.value(":Drone unarmed", 1);
}

// The drones follow their task's own lines in list order; their place in the file is what ties
// them to the task.
void write_task(Writer& w, const Task* t, bool user) {
  w.line(":Task");
  if (user) w.line(":User Task");
  w.value(":Side", get_task_side(t));
  w.value(":Task Type", get_task_type(t));
  if (get_task_battle_cell(t)) w.value(":Battle Cell", get_task_battle_cell(t));
  for (const Drone* d = get_task_drone(t); d; d = d->next) write_drone(w, d);
}

void write_gameplay(Writer& w) {
  w.line(":Gameplay");
  w.line(":Gameplay Sides");
  // Neutral sectors are skipped to keep the list short. The shift by 22 turns a sector index into
  // a world position: sector 3 starts at 12582912.
  for (int32_t y = 0; y < GAMEPLAY_SECTORS; ++y)
    for (int32_t x = 0; x < GAMEPLAY_SECTORS; ++x) {
      const int32_t side = get_gameplay_side(x << 22, y << 22);
      if (side != GAMEPLAY_SIDE_NEUTRAL) w.format("%d,%d %d", x, y, side);
    }
  // Indexed by object type from GAMEPLAY_AAA on, so the order must follow the type numbers and
  // there must be a heading for each type up to the last.
  static const char* const HEADINGS[] = {":Gameplay AAA",   ":Gameplay SAM",   ":Gameplay Tanks", ":Gameplay APC",
                                         ":Gameplay Recon", ":Gameplay Laser", ":Gameplay Keep",  ":Gameplay Extra"};
  for (int32_t type = GAMEPLAY_AAA; type <= LAST_GAMEPLAY_OBJECT_TYPE; ++type) {
    w.line(HEADINGS[type - GAMEPLAY_AAA]);
    // The slot count of sector 0,0 is used for the whole grid. The slot is the outer loop, so the
    // first slot of every sector is written before any second one.
    const std::size_t slots = get_gameplay_slots(gameplay_grid.gameplay_data[0][0], type).size();
    for (std::size_t slot = 0; slot < slots; ++slot)
      for (int32_t y = 0; y < GAMEPLAY_SECTORS; ++y)
        for (int32_t x = 0; x < GAMEPLAY_SECTORS; ++x)
          if (const GameplayObject* o = get_gameplay_slots(gameplay_grid.gameplay_data[x][y], type)[slot])
            w.format("%d,%d", o->x, o->y);
  }
}

// A text line the reader would take for a tag keeps its first colon as data.
void write_text_lines(Writer& w, const char* tag, const char* text) {
  if (!text) return;
  // A null text leaves out the tag too, while an empty one still writes it.
  w.line(tag);
  std::string_view rest(text);
  // For a description, "A\nB" becomes "A", ":Para", "B". A line break at the very end adds no
  // ":Para", because nothing is left after it.
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    if (!line.empty() && line[0] == ':' && (line.size() < 2 || line[1] != ':')) w.out += ' ';
    if (!line.empty()) w.line(line);
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
    // A description's paragraphs are its line breaks; a briefing keeps
    // every line as it is.
    if (std::string_view(tag) == ":Description" && !rest.empty()) w.line(":Para");
  }
}

bool save_or_report(const char* path, const std::string& text) {
  if (VREL_SAVE_FILE(path, text.data(), text.size())) return true;
  VREL_FATAL("Cannot write mission file %s", path);
  return false;
}

}  // namespace

std::string format_mission_data() {
  Writer w;
  const Task* user = get_user_task();
  if (user) write_task(w, user, true);
  for (const Task* t = get_first_non_user_task(); t; t = get_next_non_user_task(t)) write_task(w, t, false);
  write_gameplay(w);
  w.line(":Weapon");
  // Empty stations are skipped but the index is written, so gaps survive: types 0, 7, 0, 9 give
  // "1,7" and "3,9".
  for (int32_t station = 0; station < VREL_WEAPON_STATIONS; ++station)
    if (vrel_weapons.stations[station].type) w.format("%d,%d", station, vrel_weapons.stations[station].type);
  w.value(":Gun", vrel_weapons.stations[TURRET_GUN_STATION].rounds);
  w.value(":Laser Timeout", global_laser_timeout);
  w.value(":Wind Speed", wind_strength);
  // The nearest whole degree, 0 to 359: cut toward zero, a degree is a hair
  // more than the angle's step, and every save beyond 180 would turn the
  // wind one degree further.
  const uint32_t degrees = (static_cast<uint32_t>(wind_direction) + DEGREE_ANGLE / 2) / DEGREE_ANGLE % 360;
  w.value(":Wind Direction", degrees);
  w.value(":Weather Condition", game_visual_config.clouds);
  w.line(":Time");
  w.format("%d:%d", mission_time_of_day / HOUR_TICKS, mission_time_of_day % HOUR_TICKS / MINUTE_TICKS);
  w.value(":Failure Count", mission_world.mission_failure_count);
  w.value(":Success Count", mission_world.mission_success_count);
  w.value(":Outstanding Count", mission_world.mission_outstanding_count);
  w.value(":Humans loaded count", mission_world.mission_humans_loaded_count);
  w.value(":Humans deployed count", mission_world.mission_humans_deployed_count);
  w.line(":Destroy");
  int32_t x = 0, y = 0;
  // The markers have no count; the first index that get_destroy_marker refuses ends the list.
  for (int32_t i = 0; get_destroy_marker(i, &x, &y); ++i) w.format("%d,%d", x, y);
  return w.out;
}

std::string format_mission_text(const MissionRecord* r) {
  Writer w;
  write_text_lines(w, ":Title", r->title);
  write_text_lines(w, ":Description", r->description);
  write_text_lines(w, ":Briefing", r->briefing);
  const struct {
    const char* tag;
    const char* text;
  } others[] = {{":Hit X", r->hit_x},       {":Hit Y", r->hit_y},       {":Hit Z", r->hit_z},
                {":Miss X", r->miss_x},     {":Miss Y", r->miss_y},     {":Miss Z", r->miss_z},
                {":Hit Extra", r->hit_extra_targets}, {":Hit Keep", r->hit_keep_objects},
                {":Outstanding", r->outstanding}, {":Success", r->success}, {":Failure", r->failure}};
  for (const auto& o : others) write_text_lines(w, o.tag, o.text);
  return w.out;
}

std::string format_mission_flow(const MissionRecord* r) {
  Writer w;
  w.value(":Game Flow", r->game_flow);
  w.value(":War Zone", r->war_zone);
  if (r->game_flow == GAME_FLOW_CAMPAIGN) w.value(":Campaign Level", r->campaign_level);
  return w.out;
}

void save_mission_data(const char* path) { save_or_report(path, format_mission_data()); }

void save_mission(MissionRecord* record) {
  if (!record) return;
  const int32_t map = get_map();
  char name[64];
  // Worked out before a number is assigned, because afterwards a new record could no longer be
  // told from a listed one.
  const bool is_new = record->number == 0 && record->game_flow != GAME_FLOW_QUICK_START;
  if (is_new) {
    // Only numbers the start-up scan reaches: a mission saved beyond them
    // would never be listed again.
    int32_t number = 0;
    // The loop stops at the first number whose text file does not exist, so a gap between saved
    // missions is filled before the end is extended.
    for (int32_t n = 1; n <= LAST_LISTED_MISSION_NUMBER && !number; ++n)
      if (make_mission_file_name(name, sizeof name, map, record->game_flow, n, "txt") && !file_exists(name)) number = n;
    if (!number) {
      VREL_FATAL("Too many missions - Cannot find a spare mission slot");
      return;
    }
    record->number = number;
    record->war_zone = map;
  }
  if (record->game_flow == GAME_FLOW_QUICK_START) return;
  // The name uses the current map, since the data written is that of the loaded world.
  if (!make_mission_file_name(name, sizeof name, map, record->game_flow, record->number, "dta")) return;
  save_mission_data(name);
  if (!is_new) return;
  // The text file last: it is what marks the number as taken.
  if (make_mission_file_name(name, sizeof name, map, record->game_flow, record->number, "mis"))
    save_or_report(name, format_mission_flow(record));
  if (make_mission_file_name(name, sizeof name, map, record->game_flow, record->number, "txt"))
    save_or_report(name, format_mission_text(record));
}

void save_current_mission() {
  MissionRecord* record = get_current_selected_mission();
  debug_log("Saving Current Mission %08x", static_cast<unsigned>(reinterpret_cast<uintptr_t>(record)));
  // With no mission selected nothing is written and the save mark is left as it was.
  if (!record) return;
  save_mission(record);
  set_mission_no_save_required();
}

}  // namespace vrel
