#include "source/menus/mission_select.h"

#include <cstdio>
#include <string>

#include "library/debug/debug_log.h"
#include "library/graphics/display.h"
#include "library/system/files.h"
#include "library/system/input.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "library/ui/ui_widgets.h"
#include "source/menus/game_flow.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/menu_screens.h"
#include "source/menus/front_end.h"
#include "source/menus/missions.h"
#include "source/menus/pilot_log.h"
#include "source/sound/music.h"

namespace vrel {

MissionSelection mission_selection{};
UiObject* mission_select_background = nullptr;
UiObject* mission_selection_number_list = nullptr;
UiObject* mission_selection_list = nullptr;
UiObject* mission_selection_tick_list = nullptr;
UiObject* mission_selection_info_text = nullptr;

namespace {

constexpr int32_t LIST_TOP = 34, LIST_BOTTOM_MARGIN = 32;
// The glyph sheet's cells 1 to 3 hold the outcome marks.
constexpr char MARK_OUTSTANDING = 1, MARK_SUCCESS = 2, MARK_FAILURE = 3;

UiObject* create_list(const char* name, int32_t x1, int32_t x2) {
  return create_object(UI_TEXT, mission_select_screen, name, TAG_POSITION, x1, LIST_TOP, x2,
                       video_screen_height - LIST_BOTTOM_MARGIN, TAG_FONT, &menu_11x18, TAG_FOREGROUND, 1,
                       TAG_INTERACTION, 0, TAG_TEXT, "", 0);
}

}  // namespace

void initialise_mission_select_screen() {
  if (!mission_select_screen) return;
  set_attr(mission_select_screen, TAG_NOTIFY, notify_mission_select_screen, 0);
  mission_select_background = create_object(
      UI_PICTURE, mission_select_screen, "Mission Select Screen Background", TAG_POSITION, 350, 27, 632, 372,
      TAG_PICTURE_FILE, "menuscrn\\afghan_b.lbm", TAG_BACKGROUND, 1, TAG_INTERACTION, 0, TAG_DISPLAYABLE, 0, 0);
  mission_selection_number_list = create_list("Mission Number", 0, 20);
  set_object_displayable(mission_selection_number_list, 0);
  mission_selection_list = create_list("Mission List", 24, 319);
  mission_selection_tick_list = create_list("Mission Ticks", 307, 320);
  mission_selection_info_text =
      create_object(UI_TEXT, mission_select_background, "Missions Info Text", TAG_MOVE, 8, 8, TAG_SIZE, 249, 316,
                    TAG_FONT, &menu_11x15, TAG_TEXT_JUSTIFY, 1, TAG_TEXT, "", 0);
}

char get_mission_outcome_mark(int32_t outcome) {
  switch (outcome) {
    case 1: return '-';
    case MISSION_FAILURE: return MARK_FAILURE;
    case MISSION_SUCCESS: return MARK_SUCCESS;
    case MISSION_OUTSTANDING: return MARK_OUTSTANDING;
    default: return '.';
  }
}

void update_mission_select_screen() {
  if (!mission_selection_list) return;
  set_object_text(mission_selection_number_list, "");
  set_object_text(mission_selection_tick_list, "");
  set_object_text(mission_selection_list, "Compiling Mission List ...\n");
  sort_missions_on_number();
  const int32_t campaign = get_game_flow() == GAME_FLOW_CAMPAIGN ? 1 : 0;
  std::string numbers, titles, marks;
  for (const MissionRecord* m = get_first_mission(); m; m = get_next_mission(m)) {
    if (!titles.empty() || !numbers.empty()) {
      numbers += '\n';
      titles += '\n';
      marks += '\n';
    }
    char number[16];
    std::snprintf(number, sizeof number, "%3d", static_cast<int>(m->number));
    numbers += number;
    if (m->title) titles += m->title;
    const int32_t state = current_log ? get_log_mission_state(current_log, m->war_zone, campaign, m->number) : 0;
    marks += get_mission_outcome_mark(state);
  }
  set_object_text(mission_selection_number_list, numbers.c_str());
  set_object_text(mission_selection_list, titles.c_str());
  set_object_text(mission_selection_tick_list, marks.c_str());
}

void set_mission_select_pictures(const char* screen_picture, const char* panel_picture) {
  if (mission_select_screen) set_attr(mission_select_screen, TAG_PICTURE_FILE, screen_picture, 0);
  if (mission_select_background) {
    set_attr(mission_select_background, TAG_PICTURE_FILE, panel_picture, 0);
    set_object_displayable(mission_select_background, 0);
  }
}

void show_mission_select_list() {
  if (mission_select_background) set_object_displayable(mission_select_background, 0);
  push_screen(mission_select_screen);
}

void notify_mission_select_screen(UiObject*, InputEvent* event) {
  if (!event || event->type != EVENT_DISPLAYABLE_CHANGED) return;
  set_current_selected_mission(nullptr);
  if (event->z) update_mission_select_screen();
  if (mission_select_background) set_object_displayable(mission_select_background, 0);
  if (mission_selection_info_text) set_object_text(mission_selection_info_text, "");
  const int32_t training = get_game_flow() == GAME_FLOW_TRAINING ? 1 : 0;
  if (training_infinite_weapons_button) set_object_displayable(training_infinite_weapons_button, training);
  if (training_no_crashes_button) set_object_displayable(training_no_crashes_button, training);
}

MissionRecord* get_current_selected_mission() { return mission_selection.current_selected_mission; }
void set_current_selected_mission(MissionRecord* mission) { mission_selection.current_selected_mission = mission; }

void build_speech_filename(int32_t kind, char* buffer, std::size_t size) {
  if (size == 0) return;
  buffer[0] = '\0';
  if (kind == 0) {
    VREL_FATAL("speech ??");
    return;
  }
  const int32_t number = mission_selection.speech_mission_number;
  if (kind == SPEECH_TRAINING_MISSION) {
    std::snprintf(buffer, size, "speech\\SARATT%02d.raw", static_cast<int>(number));
    return;
  }
  const int32_t map = get_map();
  if (map < MAP_VURAV || map > MAP_AFGHAN) return;
  const int32_t level = current_log ? get_log_current_campaign_level(current_log) : 0;
  char letter = 0;
  int32_t digits = 0;
  switch (kind) {
    case SPEECH_CAMPAIGN_SITUATION: letter = 'L', digits = level; break;
    case SPEECH_CAMPAIGN_START: letter = 'L', digits = 0; break;
    case SPEECH_CAMPAIGN_MISSION: letter = 'C', digits = number; break;
    case SPEECH_CAMPAIGN_FAILED: letter = 'D', digits = level + 1; break;
    case SPEECH_CAMPAIGN_WON: letter = 'E', digits = level; break;
    case SPEECH_SINGLE_MISSION: letter = 'S', digits = number; break;
    default: return;
  }
  std::snprintf(buffer, size, "speech\\%s%c%02d.raw", get_map_code(map), letter, static_cast<int>(digits));
}

void play_speech(int32_t kind) {
  if (!sound_speech_enabled) return;
  char* name = mission_selection.current_speech_file;
  build_speech_filename(kind, name, sizeof mission_selection.current_speech_file);
  if (name[0] && file_exists(name)) stream_sample(name, 1, SPEECH_RATE, 0, 0);
}

void stop_speech_and_restart_the_music_if_it_was_playing_in_the_first_place_as_it_is_very_rude_to_interupt_someone_whilst_they_are_playing() {
  if (!(sound_music_enabled && playing_theme())) restore_music();
}

}  // namespace vrel
