/*
 * Builds and runs the screen on which a mission is picked from three parallel text lists: numbers,
 * titles and outcome marks. Showing the screen refills the lists from the filtered mission
 * records, and a line is turned back into a record by walking those records again in the same
 * order. Choosing a line sets the current mission, fills the description panel and plays a
 * narration, and the load step then hands the record to the map screen. Unless this side is the
 * wingman, the chosen line is also sent to the partner. The narration's file name is built from
 * the game flow, map, campaign level and mission number.
 */
#include "source/menus/mission_select.h"

#include <cstdio>
#include <string>

#include "library/debug/debug_log.h"
#include "library/graphics/display.h"
#include "library/system/files.h"
#include "library/graphics/mouse.h"
#include "library/system/input.h"
#include "library/system/memory.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "library/ui/ui_widgets.h"
#include "source/game_state.h"
#include "source/menus/game_flow.h"
#include "source/menus/map_screen.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/menu_screens.h"
#include "source/menus/front_end.h"
#include "source/menus/mission_writer.h"
#include "source/menus/missions.h"
#include "source/menus/pilot_log.h"
#include "source/sound/music.h"
#include "source/zknet/links.h"

namespace vrel {

// Shared by the whole screen: the current mission, the editing flag, and the number and file name
// of the speech. It starts zeroed, so no mission is selected.
MissionSelection mission_selection{};
// These objects stay null until initialise_mission_select_screen has run with a screen to build
// on, which is why the functions below test them before use.
UiObject* mission_select_background = nullptr;
UiObject* mission_selection_number_list = nullptr;
UiObject* mission_selection_list = nullptr;
UiObject* mission_selection_tick_list = nullptr;
UiObject* mission_selection_info_text = nullptr;
UiObject* mission_selection_load_button = nullptr;
UiObject* mission_selection_new_button = nullptr;
UiObject* mission_remote_controlled_box = nullptr;
UiObject* mission_exit_button = nullptr;
UiObject* mission_level_button[MISSION_LEVEL_BUTTONS] = {};

namespace {

constexpr int32_t LIST_TOP = 34, LIST_BOTTOM_MARGIN = 32;
// The glyph sheet's cells 1 to 3 hold the outcome marks.
constexpr char MARK_OUTSTANDING = 1, MARK_SUCCESS = 2, MARK_FAILURE = 3;

// The three lists share one top, bottom and font, so line n of each is drawn at the same height.
// Changing any of these for one list alone would put the numbers and marks beside the wrong
// titles.
UiObject* create_list(const char* name, int32_t x1, int32_t x2) {
  return create_object(UI_TEXT, mission_select_screen, name, TAG_POSITION, x1, LIST_TOP, x2,
                       video_screen_height - LIST_BOTTOM_MARGIN, TAG_FONT, &menu_11x18, TAG_FOREGROUND, 1,
                       TAG_INTERACTION, 0, TAG_TEXT, "", 0);
}

}  // namespace

void initialise_mission_select_screen() {
  if (!mission_select_screen) return;
  set_attr(mission_select_screen, TAG_NOTIFY, notify_mission_select_screen, 0);
  // The panel has to exist before the info text and the two push buttons, which are created as its
  // children. It starts hidden because no mission is chosen yet.
  mission_select_background = create_object(
      UI_PICTURE, mission_select_screen, "Mission Select Screen Background", TAG_POSITION, 350, 27, 632, 372,
      TAG_PICTURE_FILE, "menuscrn\\afghan_b.lbm", TAG_BACKGROUND, 1, TAG_INTERACTION, 0, TAG_DISPLAYABLE, 0, 0);
  mission_remote_controlled_box =
      create_object(UI_BUTTON, mission_select_screen, "Remote Controlled message", TAG_POSITION, 0, 0, 120, 20,
                    TAG_INTERACTION, 0, TAG_DISPLAYABLE, 0, TAG_FONT, &menu_11x15, TAG_TEXT, "Remote Controlled", 0);
  mission_selection_number_list = create_list("Mission Number", 0, 20);
  set_object_displayable(mission_selection_number_list, 0);
  mission_selection_list = create_list("Mission List", 24, 319);
  // Of the three lists only the titles take input, so the interaction that create_list turned off
  // is turned on again here. The handler is told of pointer moves as well as mouse buttons and has
  // to tell them apart itself. A selected line of -1 means none.
  set_attr(mission_selection_list, TAG_FOREGROUND, 0, TAG_INTERACTION, 1, TAG_SELECTABLE, 1, TAG_MOVE_RIGHT, 1,
           TAG_TEXT_SELECTED_LINE, -1, TAG_NOTIFY_ONLY, EVENT_POINTER_MOVE, TAG_NOTIFY_ALSO, EVENT_MOUSE_BUTTON,
           TAG_NOTIFY, notify_mission_selection_list, 0);
  mission_selection_tick_list = create_list("Mission Ticks", 307, 320);
  mission_selection_info_text =
      create_object(UI_TEXT, mission_select_background, "Missions Info Text", TAG_MOVE, 8, 8, TAG_SIZE, 249, 316,
                    TAG_FONT, &menu_11x15, TAG_TEXT_JUSTIFY, 1, TAG_TEXT, "", 0);
  mission_selection_load_button = create_object(
      UI_PUSH_BUTTON, mission_select_background, "Load Mission", TAG_POSITION, 183, 314, 262, 329, TAG_FOREGROUND, 1,
      TAG_FONT, &menu_11x15, TAG_TEXT, "Commit", TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY,
      notify_mission_selection_load, 0);
  mission_selection_new_button = create_object(
      UI_PUSH_BUTTON, mission_select_background, "New Mission", TAG_POSITION, 8, 314, 70, 329, TAG_FOREGROUND, 1,
      TAG_FONT, &menu_11x15, TAG_TEXT, "New", TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY, notify_mission_selection_new,
      0);
  static const char* const LEVEL_TEXTS[MISSION_LEVEL_BUTTONS] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"};
  // Buttons are 16 wide at a spacing of 18, so the first spans x 170 to 186 and the tenth 332 to
  // 348. The item holds the level itself, i + 1, which notify_mission_selection_level reads back.
  for (int32_t i = 0; i < MISSION_LEVEL_BUTTONS; ++i)
    mission_level_button[i] = create_object(
        UI_RADIO_BUTTON, mission_select_screen, "Mission Level", TAG_POSITION, 170 + 18 * i, 2, 186 + 18 * i, 20,
        TAG_ITEM, i + 1, TAG_FONT, &menu_11x15, TAG_TEXT, LEVEL_TEXTS[i], TAG_DISPLAYABLE, 0, TAG_NOTIFY_ONLY,
        EVENT_ACTION, TAG_NOTIFY, notify_mission_selection_level, 0);
  mission_exit_button = create_exit_button(mission_select_screen, "mission exit button", "Exit");
  set_attr(mission_exit_button, TAG_NOTIFY, notify_mission_select_exit_button, 0);
}

// Gives exactly one character for any outcome, so the marks text keeps one mark to a line. Values
// without a case of their own give a dot.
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
  const int32_t levels = are_mission_level_buttons_offered();
  for (UiObject* button : mission_level_button)
    if (button) set_object_displayable(button, levels);
  // Sorting has to come before the walk below. mission_on_line later counts through the records in
  // this order, so a sort after the lists were filled would make a click pick a different mission
  // from the one shown.
  sort_missions_on_number();
  const int32_t campaign = get_game_flow() == GAME_FLOW_CAMPAIGN ? 1 : 0;
  std::string numbers, titles, marks;
  for (const MissionRecord* m = get_first_mission(); m; m = get_next_mission(m)) {
    // The separator goes before each record but the first, so there is no empty last line. The
    // numbers are tested too because the first title may be missing, while a number always adds at
    // least three characters. Missions 1, 2 and 12 give "  1", "  2" and " 12" on three lines.
    if (!titles.empty() || !numbers.empty()) {
      numbers += '\n';
      titles += '\n';
      marks += '\n';
    }
    char number[16];
    std::snprintf(number, sizeof number, "%3d", static_cast<int>(m->number));
    numbers += number;
    // A mission without a title still takes up its line, left empty, so the three lists stay in
    // step.
    if (m->title) titles += m->title;
    const int32_t state = current_log ? get_log_mission_state(current_log, m->war_zone, campaign, m->number) : 0;
    marks += get_mission_outcome_mark(state);
  }
  set_object_text(mission_selection_number_list, numbers.c_str());
  set_object_text(mission_selection_list, titles.c_str());
  set_object_text(mission_selection_tick_list, marks.c_str());
}

int32_t are_mission_level_buttons_offered() {
  // A pilot would otherwise move his own campaign to any level at will.
  return get_game_flow() == GAME_FLOW_CAMPAIGN && global_debug_cheat_flag != 0 ? 1 : 0;
}

void notify_mission_selection_level(UiObject* button, InputEvent* event) {
  // The offer is checked again here, so the handler does not depend on the buttons having been
  // hidden.
  if (!button || !event || event->type != EVENT_ACTION || !are_mission_level_buttons_offered()) return;
  const int32_t level = static_cast<int32_t>(get_object_item(button));
  if (level < MIN_CAMPAIGN_LEVEL || level > MAX_CAMPAIGN_LEVEL) return;
  if (current_log) set_log_current_campaign_level(current_log, level);
  // The filter must change before the lists are rebuilt, or they would still show the missions of
  // the old level. It is applied even when there is no log to store the level in.
  filter_missions_on_campaign_level(level);
  update_mission_select_screen();
}

void set_mission_select_pictures(const char* screen_picture, const char* panel_picture) {
  if (mission_select_screen) set_attr(mission_select_screen, TAG_PICTURE_FILE, screen_picture, 0);
  if (mission_select_background) {
    set_attr(mission_select_background, TAG_PICTURE_FILE, panel_picture, 0);
    set_object_displayable(mission_select_background, 0);
  }
}

// Filling the lists is left to notify_mission_select_screen, which does it when the screen reports
// that it has become displayable.
void show_mission_select_list() {
  if (mission_select_background) set_object_displayable(mission_select_background, 0);
  push_screen(mission_select_screen);
}

namespace {

// The filtered list's mission on a line of the lists, or null.
MissionRecord* mission_on_line(int32_t line) {
  if (line < 0) return nullptr;
  MissionRecord* m = get_first_mission();
  for (int32_t i = 0; m && i < line; ++i) m = get_next_mission(m);
  return m;
}

int32_t count_listed_missions() {
  int32_t n = 0;
  for (const MissionRecord* m = get_first_mission(); m; m = get_next_mission(m)) ++n;
  return n;
}

// The mission's own number names its narration, whatever line it is on.
void play_selection_speech(const MissionRecord* mission) {
  // The number has to be stored before play_speech is called, because build_speech_filename reads
  // it from there. The mission must not be null; callers get here only after the info box has
  // reported a record.
  mission_selection.speech_mission_number = mission->number;
  switch (get_game_flow()) {
    case GAME_FLOW_TRAINING: play_speech(SPEECH_TRAINING_MISSION); break;
    case GAME_FLOW_SINGLE_MISSIONS: play_speech(SPEECH_SINGLE_MISSION); break;
    case GAME_FLOW_CAMPAIGN: play_speech(SPEECH_CAMPAIGN_MISSION); break;
    default: break;
  }
}

bool remote_controlled() { return rank_mode == RANK_WINGMAN; }

}  // namespace

// Sends the line to the partner, then shows it here. The wingman's side does not send, so a line
// it has received is not echoed back. Returns 1 when the line holds a mission, otherwise 0.
int32_t update_mission_select_info_box(int32_t line) {
  if (!remote_controlled()) {
    InputEvent mirrored{EVENT_ACTION, 0, line, 0, 0};
    general_send_menu_selection(MENU_SELECTION_MISSION_LINE, &mirrored);
  }
  return show_mission_select_info(line);
}

// Sets the current mission as well as the panel, so a line of -1 or one past the end also clears
// the selection. A result of 1 guarantees that get_current_selected_mission is not null.
int32_t show_mission_select_info(int32_t line) {
  MissionRecord* mission = mission_on_line(line);
  set_current_selected_mission(mission);
  if (!mission) {
    if (mission_select_background) set_object_displayable(mission_select_background, 0);
    if (mission_selection_info_text) set_object_text(mission_selection_info_text, "");
    return 0;
  }
  if (mission_select_background) set_object_displayable(mission_select_background, 1);
  if (mission_selection_info_text) {
    set_object_text(mission_selection_info_text, mission->description ? mission->description : "");
    set_object_text_justify(mission_selection_info_text, 1);
  }
  return 1;
}

void notify_mission_selection_list(UiObject* list, InputEvent* event) {
  if (!list || !event) return;
  // The partner's line is one of ours only when our list has it.
  if (remote_controlled() && event->x >= 0 && event->x < count_listed_missions()) {
    set_object_text_selected_line(list, event->x);
    if (update_mission_select_info_box(event->x)) play_selection_speech(get_current_selected_mission());
  }
  // Pointer moves end here; only a mouse button event with a z of 1 goes on to choose a line.
  if (event->type != EVENT_MOUSE_BUTTON || event->z != 1) return;
  const int32_t line_height = list->text.font ? list->text.font->cell_height : 1;
  const int32_t line = get_object_relative_y(list, event->y) / line_height + list->text.start_line;
  // A click on the line already selected takes the selection back: the panel is hidden and the
  // current mission becomes null.
  if (line == list->text.selected_line) {
    set_object_text_selected_line(list, -1);
    update_mission_select_info_box(-1);
    return;
  }
  if (mission_selection_load_button) set_object_displayable(mission_selection_load_button, 0);
  set_object_text_selected_line(list, line);
  if (update_mission_select_info_box(line)) {
    play_selection_speech(get_current_selected_mission());
    if (mission_selection_load_button) set_object_displayable(mission_selection_load_button, 1);
  }
}

void notify_mission_selection_load(UiObject*, InputEvent* event) {
  if (!event || event->type != EVENT_ACTION) return;
  general_send_menu_selection(MENU_SELECTION_LOAD_MISSION, event);
  // The wingman takes the line from the event, the other side from its own list. Without a list
  // the line is -1, for which mission_on_line gives null, and nothing is loaded.
  const int32_t line = remote_controlled() ? event->x : mission_selection_list ? mission_selection_list->text.selected_line : -1;
  if (MissionRecord* mission = mission_on_line(line)) load_selected_mission(mission);
}

void load_selected_mission(MissionRecord* mission) {
  set_mouse_pointer(mp_wait);
  set_display_screen_inactive();
  // The debrief takes the mission's outstanding, success and failure texts
  // from the record when its screen comes.
  mission_selection.editing_mission = 1;
  // The load marks a mission without its counts as one to save.
  set_mission_no_save_required();
  // This has to follow the reset of the save mark above. The other way round, a mark set by the
  // load would be wiped before notify_exiting_map_screen could read it.
  load_mission_data(mission);
  // Set before the map is shown, so that leaving the map goes through notify_exiting_map_screen.
  set_special_exit_button(notify_exiting_map_screen);
  quick_yield();
  set_map_to_fit();
  quick_yield();
  set_briefing_subtitles(mission->title ? mission->title : "", mission->description ? mission->description : "");
  quick_yield();
  do_briefing(mission->briefing);
  show_map_screen();
}

// Removes itself as the exit handler first, so it serves one visit to the map and the next load
// must set it again. Returns 0 when a mission is being edited and needs saving, otherwise 1.
int32_t notify_exiting_map_screen() {
  set_special_exit_button(nullptr);
  return mission_selection.editing_mission && mission_world.mission_requires_saving ? 0 : 1;
}

void notify_mission_select_exit_button(UiObject*, InputEvent* event) {
  // No partner leaves this screen for the player (a replayed press has y -1).
  if (!event || event->type != EVENT_ACTION || event->y == -1) return;
  stop_speech_and_restart_the_music_if_it_was_playing_in_the_first_place_as_it_is_very_rude_to_interupt_someone_whilst_they_are_playing();
  pop_screen();
}

// Runs when the screen appears, with a nonzero z, and when it goes away, with zero. The highlight,
// panel and text are reset both times, but the current mission is cleared and the lists are
// rebuilt only on appearing.
void notify_mission_select_screen(UiObject*, InputEvent* event) {
  if (!event || event->type != EVENT_DISPLAYABLE_CHANGED) return;
  // The mission chosen stays while the map shows it: its save, its debrief
  // texts and its retry need it.
  if (event->z) set_current_selected_mission(nullptr);
  if (mission_selection_list) set_object_text_selected_line(mission_selection_list, -1);
  if (event->z) update_mission_select_screen();
  if (mission_select_background) set_object_displayable(mission_select_background, 0);
  if (mission_selection_info_text) set_object_text(mission_selection_info_text, "");
  // The two training options are set afresh on each change, so they do not linger after a switch
  // from training to another game flow.
  const int32_t training = get_game_flow() == GAME_FLOW_TRAINING ? 1 : 0;
  if (training_infinite_weapons_button) set_object_displayable(training_infinite_weapons_button, training);
  if (training_no_crashes_button) set_object_displayable(training_no_crashes_button, training);
}

MissionRecord* get_current_selected_mission() { return mission_selection.current_selected_mission; }
void set_current_selected_mission(MissionRecord* mission) { mission_selection.current_selected_mission = mission; }

// The selection is cleared before the record is deleted, so get_current_selected_mission cannot
// hand out a pointer to a deleted mission.
void delete_saved_mission() {
  MissionRecord* mission = mission_selection.current_selected_mission;
  mission_selection.current_selected_mission = nullptr;
  delete_mission(mission);
}

// Gives the new record its own copy of each text, so either record can free or replace its texts
// without touching the other. The mission number is not copied and stays as create_mission set it.
MissionRecord* copy_mission_record(const MissionRecord* record) {
  MissionRecord* copy = create_mission();
  // A text field added to the record must be added here as well, or copies will come out without
  // it.
  char* MissionRecord::*const texts[] = {
      &MissionRecord::title,   &MissionRecord::description,       &MissionRecord::briefing,
      &MissionRecord::hit_x,   &MissionRecord::hit_y,             &MissionRecord::hit_z,
      &MissionRecord::miss_x,  &MissionRecord::miss_y,            &MissionRecord::miss_z,
      &MissionRecord::hit_extra_targets, &MissionRecord::hit_keep_objects, &MissionRecord::outstanding,
      &MissionRecord::success, &MissionRecord::failure};
  for (char* MissionRecord::*text : texts)
    if (record->*text) copy->*text = text_concatenate(nullptr, record->*text, 0);
  copy->game_flow = record->game_flow;
  copy->war_zone = record->war_zone;
  copy->campaign_level = record->campaign_level;
  return copy;
}

void notify_mission_selection_new(UiObject*, InputEvent* event) {
  // New missions are made neither by the wingman nor from a quick start mission.
  if (!event || event->type != EVENT_ACTION || remote_controlled()) return;
  MissionRecord* chosen = get_current_selected_mission();
  if (!chosen || chosen->game_flow == GAME_FLOW_QUICK_START) return;
  set_mouse_pointer(mp_wait);
  // The chosen mission's data is loaded first and the copy is made current afterwards, so the save
  // below runs with the copy as the current mission, not the one it was made from.
  load_mission_data(chosen);
  MissionRecord* copy = copy_mission_record(chosen);
  // A mission titled "Raid" becomes "Raid (new)", and one without a title becomes "Mission (new)".
  const std::string title = std::string(chosen->title ? chosen->title : "Mission") + " (new)";
  // The title taken over by the copy is freed before the pointer is overwritten, or it would leak.
  if (copy->title) VREL_FREE(copy->title);
  copy->title = text_concatenate(nullptr, title.c_str(), 0);
  set_current_selected_mission(copy);
  save_current_mission();
  // The selection is dropped before the rebuild, because the added record and the new sort can
  // move missions to other lines, and the old line could then stand for a different one.
  if (mission_selection_list) set_object_text_selected_line(mission_selection_list, -1);
  update_mission_select_info_box(-1);
  update_mission_select_screen();
  set_mouse_pointer(mp_arrow);
}

// Leaves the buffer empty when no file name applies, which play_speech takes as nothing to play.
// Numbers are padded to at least two digits.
void build_speech_filename(int32_t kind, char* buffer, std::size_t size) {
  if (size == 0) return;
  buffer[0] = '\0';
  if (kind == 0) {
    VREL_FATAL("speech ??");
    return;
  }
  const int32_t number = mission_selection.speech_mission_number;
  // Training names use neither the map nor the level, so they are built before the map is checked.
  // Mission 7 gives SARATT07.raw.
  if (kind == SPEECH_TRAINING_MISSION) {
    std::snprintf(buffer, size, "speech\\SARATT%02d.raw", static_cast<int>(number));
    return;
  }
  const int32_t map = get_map();
  if (map < MAP_VURAV || map > MAP_AFGHAN) return;
  // Without a log the level counts as 0.
  const int32_t level = current_log ? get_log_current_campaign_level(current_log) : 0;
  char letter = 0;
  int32_t digits = 0;
  switch (kind) {
    case SPEECH_CAMPAIGN_SITUATION: letter = 'L', digits = level; break;
    case SPEECH_CAMPAIGN_START: letter = 'L', digits = 0; break;
    case SPEECH_CAMPAIGN_MISSION: letter = 'C', digits = number; break;
    // The failed speech is numbered one above the current level, so level 3 gives D04, while the
    // won speech at the same level gives E03.
    case SPEECH_CAMPAIGN_FAILED: letter = 'D', digits = level + 1; break;
    case SPEECH_CAMPAIGN_WON: letter = 'E', digits = level; break;
    case SPEECH_SINGLE_MISSION: letter = 'S', digits = number; break;
    default: return;
  }
  std::snprintf(buffer, size, "speech\\%s%c%02d.raw", get_map_code(map), letter, static_cast<int>(digits));
}

// Does nothing when speech is turned off, when no name could be built or when the file does not
// exist, so a mission without a narration is simply silent. The name is kept in mission_selection
// and so outlasts this call.
void play_speech(int32_t kind) {
  if (!sound_speech_enabled) return;
  char* name = mission_selection.current_speech_file;
  build_speech_filename(kind, name, sizeof mission_selection.current_speech_file);
  if (name[0] && file_exists(name)) stream_sample(name, 1, SPEECH_RATE, 0, 0);
}

void stop_speech_and_restart_the_music_if_it_was_playing_in_the_first_place_as_it_is_very_rude_to_interupt_someone_whilst_they_are_playing() {
  // The restore is skipped only when music is enabled and the theme is already playing, so a
  // running theme is not disturbed.
  if (!(sound_music_enabled && playing_theme())) restore_music();
}

}  // namespace vrel
