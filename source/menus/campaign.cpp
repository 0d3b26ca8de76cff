/*
 * Decides what the campaign shows next and fills the situation screen for it. do_campaign_missions
 * is the entry: it starts a campaign or asks get_next_campaign_mission for the outcome, then puts
 * the matching text, button and speech on the screen. load_campaign_mission later takes a mission
 * on to its cut-scene, briefing and map. Progress is read from the pilot log, while
 * campaign_choice carries the last result and the chosen mission between calls. The mission filter
 * is shared state, reset and rebuilt before each search.
 */
#include "source/menus/campaign.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "library/debug/debug_log.h"
#include "library/graphics/mouse.h"
#include "library/maths/random.h"
#include "library/system/files.h"
#include "library/system/memory.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "library/ui/ui_widgets.h"
#include "source/menus/front_end.h"
#include "source/menus/game_flow.h"
#include "source/menus/goto_menu.h"
#include "source/menus/map_screen.h"
#include "source/menus/menu_screens.h"
#include "source/menus/mission_select.h"
#include "source/menus/missions.h"
#include "source/menus/pilot_log.h"

namespace vrel {

CampaignChoice campaign_choice{};

namespace {

constexpr int32_t NEW_CAMPAIGN_LIVES = 4;
constexpr int32_t FIRST_ANIMATED_LEVEL = 3;
constexpr const char* NO_MISSION_TEXT = "No mission of this stage of the campaign is ready to fly.";

void show(UiObject* object, int32_t displayable) {
  if (object) set_object_displayable(object, displayable);
}

// Goes back to the first line, since the object may still be scrolled down from an earlier, longer
// text. Without the text object nothing happens; without the scroll bar the text is still set.
void show_situation_text(const char* text) {
  if (!situation_text) return;
  set_object_text(situation_text, text);
  set_object_text_start_line(situation_text, 0);
  if (situation_scroll_bar) scroll_object(situation_text, situation_scroll_bar);
}

// A campaign of the map from its first level, its missions forgotten.
void begin_campaign(PilotLog* log, int32_t map) {
  clear_log_current_campaign(log);
  set_log_current_campaign_warzone(log, map);
  set_log_current_campaign_lives(log, NEW_CAMPAIGN_LIVES);
  // Drawn once per campaign. get_next_campaign_mission only reads it, which keeps the offer the
  // same until the log changes.
  set_log_current_campaign_seed(log, get_runtime_random_number());
  set_log_current_campaign_level(log, CAMPAIGN_START_LEVEL);
  campaign_choice.last_campaign_mission_result = 0;
  campaign_choice.current_campaign_mission = nullptr;
}

// Compares without regard to case, and only at the start of the line. With ":Failure" as the
// section, ":failure" and ":Failure 2" match but ":Failures" does not. The casts to unsigned char
// matter because toupper and isalnum are undefined for negative values.
bool is_section_line(const char* p, const char* end, const char* section, std::size_t length) {
  if (static_cast<std::size_t>(end - p) < length) return false;
  for (std::size_t i = 0; i < length; ++i)
    if (std::toupper(static_cast<unsigned char>(p[i])) != std::toupper(static_cast<unsigned char>(section[i])))
      return false;
  // The whole name, not the start of a longer one.
  return p + length == end || !std::isalnum(static_cast<unsigned char>(p[length]));
}

}  // namespace

// The value stays until the next report or until begin_campaign zeroes it. do_campaign_missions
// uses it to choose both the text and the speech.
void set_last_campaign_mission_result(int32_t outcome) { campaign_choice.last_campaign_mission_result = outcome; }

int32_t pick_campaign_candidate(int32_t seed, int32_t count) {
  if (count <= 0) return 0;
  const uint32_t next = step_random_seed(static_cast<uint32_t>(seed));
  // Takes 15 bits from the stepped seed, so the value is 0 to 32767 and the remainder cannot be
  // negative. If those bits hold 5 and there are 3 candidates, the index is 2.
  return static_cast<int32_t>((next >> 16) & 0x7FFF) % count;
}

int32_t get_next_campaign_mission(MissionRecord** out) {
  *out = nullptr;
  const PilotLog* log = current_log;
  if (!log || log->current_campaign_map == 0) return CAMPAIGN_NO_MAP;
  const int32_t level = get_log_current_campaign_level(log);
  // Lost is tested before won, so a log without lives counts as lost whatever its level.
  if (level == 0 || get_log_current_campaign_lives(log) == 0) return CAMPAIGN_LOST;
  if (level >= CAMPAIGN_WON_LEVEL) return CAMPAIGN_WON;

  reset_mission_filter();
  filter_missions_on_warzone(log->current_campaign_map);
  filter_missions_on_campaign_missions();
  filter_missions_on_campaign_level(level);
  MissionRecord* candidates[MAX_CAMPAIGN_CANDIDATES];
  int32_t states[MAX_CAMPAIGN_CANDIDATES];
  int32_t count = 0;
  for (MissionRecord* m = get_first_mission(); m && count < MAX_CAMPAIGN_CANDIDATES; m = get_next_mission(m)) {
    candidates[count] = m;
    states[count] = get_log_current_campaign_mission_state(log, m->number);
    ++count;
  }
  if (count == 0) return CAMPAIGN_NO_MISSION;

  // 0 untried, 1 failed, 2 done: the lowest class present is chosen from.
  const auto rank = [](int32_t state) { return state == MISSION_NOT_FLOWN ? 0 : state == 1 || state == MISSION_FAILURE ? 1 : 2; };
  // Starts at the highest rank, so with at least one candidate some mission always matches. States
  // of failed, not flown and done rank 1, 0 and 2; best becomes 0 and only the second mission is
  // offered.
  int32_t best = 2;
  for (int32_t i = 0; i < count; ++i) best = std::min(best, rank(states[i]));
  MissionRecord* offered[MAX_CAMPAIGN_CANDIDATES];
  int32_t offered_count = 0;
  for (int32_t i = 0; i < count; ++i)
    if (rank(states[i]) == best) offered[offered_count++] = candidates[i];

  MissionRecord* chosen = offered[pick_campaign_candidate(get_log_current_campaign_seed(log), offered_count)];
  *out = chosen;
  // A side effect beyond the return value: the choice also becomes the selected mission. The early
  // returns leave the selection alone.
  set_current_selected_mission(chosen);
  return chosen->number;
}

void do_campaign_missions() {
  const int32_t map = get_map();
  PilotLog* log = current_log;
  // No theatre chosen in this run (the log screen's way back): nothing to show.
  if (!log || map < MAP_VURAV || map > MAP_AFGHAN) return;
  reset_mission_filter();
  filter_missions_on_warzone(map);
  filter_missions_on_campaign_missions();

  if (get_log_current_campaign_warzone(log) != map) {
    set_log_current_campaign_warzone(log, map);
    // A campaign that fell back to its first level keeps what it has flown.
    if (is_new_log_campaign(log, map)) {
      // Text and button are changed between forbid and permit. Each branch here calls permit
      // before it pushes the screen, and a new branch must keep that pairing.
      forbid();
      begin_campaign(log, map);
      set_situation_text(map, 0, 0);
      // The endings below hide this button, so a new campaign has to bring it back.
      show(situation_ok_button, 1);
      permit();
      push_screen(situation_screen);
      play_speech(SPEECH_CAMPAIGN_START);
      return;
    }
  }
  set_log_current_campaign_warzone(log, map);
  MissionRecord* next = nullptr;
  const int32_t result = get_next_campaign_mission(&next);
  // Null for every outcome but a real mission, so no mission from an earlier visit survives a lost
  // or won campaign.
  campaign_choice.current_campaign_mission = next;
  switch (result) {
    case CAMPAIGN_LOST:
      forbid();
      // Level 0 selects the campaign's own file, here its closing text for a loss, not the text of
      // a single level.
      set_situation_text(map, 0, MISSION_FAILURE);
      show(situation_ok_button, 0);
      clear_log_current_campaign(log);
      permit();
      push_screen(situation_screen);
      play_speech(SPEECH_CAMPAIGN_FAILED);
      return;
    case CAMPAIGN_WON:
      forbid();
      set_situation_text(map, 0, MISSION_SUCCESS);
      show(situation_ok_button, 0);
      // The win is recorded before the running campaign is cleared from the log.
      set_log_campaign_won(log, map);
      clear_log_current_campaign(log);
      permit();
      push_screen(situation_screen);
      play_speech(SPEECH_CAMPAIGN_WON);
      return;
    case CAMPAIGN_NO_MISSION:
      // The mission list has nothing at this level: say so, offer no flight.
      forbid();
      show_situation_text(NO_MISSION_TEXT);
      show(situation_ok_button, 0);
      permit();
      push_screen(situation_screen);
      return;
    default:
      break;
  }
  forbid();
  // The result of the last flight decides the section: after a failure the player reads about that
  // failure, otherwise about the situation at the present level.
  set_situation_text(map, get_log_current_campaign_level(log), campaign_choice.last_campaign_mission_result);
  permit();
  push_screen(situation_screen);
  play_speech(campaign_choice.last_campaign_mission_result == MISSION_FAILURE ? SPEECH_CAMPAIGN_FAILED
                                                                             : SPEECH_CAMPAIGN_SITUATION);
}

// A null mission leaves everything as it was. The mission's data is loaded first, then the
// cut-scene runs, and only after it are the briefing and the map set up and shown.
void load_campaign_mission(MissionRecord* mission) {
  if (!mission) return;
  set_mouse_pointer(mp_wait);
  yield();
  set_special_exit_button(nullptr);
  set_mission_no_save_required();
  load_mission_data(mission);
  play_campaign_animation(mission);
  set_briefing_subtitles("", mission->description);
  set_map_to_fit();
  do_briefing(mission->briefing);
  show_map_screen();
  mission_selection.speech_mission_number = mission->number;
  play_speech(SPEECH_CAMPAIGN_MISSION);
}

const char* get_campaign_animation(int32_t map, int32_t level) {
  // Keeps the table index in range: level 3 is entry 0 and level 5 is entry 2, while levels 1 and
  // 2 have no film.
  if (level < FIRST_ANIMATED_LEVEL || level >= FIRST_ANIMATED_LEVEL + CAMPAIGN_ANIMATIONS) return nullptr;
  const int32_t entry = level - FIRST_ANIMATED_LEVEL;
  switch (map) {
    case MAP_VURAV: return vurav_campaign_animations[entry];
    case MAP_KOREA: return korea_campaign_animations[entry];
    case MAP_AFGHAN: return afghan_campaign_animations[entry];
    default: return nullptr;
  }
}

void play_campaign_animation(const MissionRecord* mission) {
  if (!mission || !animations_enabled) return;
  // play_cut_scene skips a file that is not there.
  if (const char* file = get_campaign_animation(mission->war_zone, mission->campaign_level)) play_cut_scene(file);
}

// Walks the buffer line by line within size, so the bytes need no terminating zero. The output
// string is left untouched when the section is missing. A section name on the very last line
// counts as found and gives an empty text.
bool find_situation_section(const char* bytes, std::size_t size, const char* section, std::string* text) {
  const char* p = bytes;
  const char* end = bytes + size;
  const std::size_t length = std::strlen(section);
  const char* found = nullptr;
  while (p < end) {
    const char* line_end = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!line_end) line_end = end;
    // Leaves the carriage return of a CR LF line end out of the comparison.
    const char* stop = line_end > p && line_end[-1] == '\r' ? line_end - 1 : line_end;
    if (is_section_line(p, stop, section, length)) {
      found = line_end;
      break;
    }
    p = line_end + 1;
  }
  if (!found) return false;
  while (found < end && (*found == '\r' || *found == '\n')) ++found;
  text->clear();
  // Copies up to a single colon, a zero byte or the end. From "Note::fly low:Success" the result
  // is "Note: fly low"; the extra step over the second colon keeps it from ending the text.
  for (const char* q = found; q < end; ++q) {
    if (*q == '\0') break;
    if (*q == ':') {
      if (q + 1 < end && q[1] == ':') {
        *text += ": ";
        ++q;
        continue;
      }
      break;
    }
    *text += *q;
  }
  return true;
}

void set_situation_text(int32_t map, int32_t level, int32_t result) {
  const char* section = nullptr;
  int32_t file = level;
  if (level == 0) {
    switch (result) {
      case 0: section = ":Description"; break;
      case MISSION_FAILURE: section = ":Failure"; break;
      case MISSION_SUCCESS: section = ":Success"; break;
      default: VREL_FATAL("Unknown Campaign Result"); return;
    }
  } else if (result == MISSION_FAILURE) {
    // The level the failed mission was flown at, before the debrief lowered it.
    section = ":Failure";
    // With the campaign now at level 4 after a failure, the text comes from file 5, section
    // ":Failure".
    file = level + 1;
  } else {
    section = ":Situation";
  }
  char name[64] = "";
  std::size_t size = 0;
  void* bytes = nullptr;
  if (make_mission_file_name(name, sizeof name, map, SITUATION_TEXT_FLOW, file, "txt") && file_exists(name))
    bytes = VREL_LOAD_VARIABLE_LENGTH_FILE(name, &size);
  // A name that could not be built, an absent file and a failed load all leave bytes null and end
  // here.
  if (!bytes) {
    VREL_FATAL("couldn't find mission text warzone %d, level %d, name %s, result %d", map, level, name, result);
    return;
  }
  std::string text;
  const bool found = find_situation_section(static_cast<const char*>(bytes), size, section, &text);
  // The text is already copied into the string, so the file can be freed before the result is
  // tested, which covers both ways out.
  VREL_FREE(bytes);
  if (!found) {
    VREL_FATAL("Cannot find find in ptr");
    return;
  }
  show_situation_text(text.c_str());
}

}  // namespace vrel
