// The mission select screen's state that the game flow reaches: the chosen
// mission, and the narrated speech of missions and campaigns.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vrel {

struct MissionRecord;
struct UiObject;
struct InputEvent;

// What the player (or the campaign) chose, and the number speech files are
// named by (the mission's own number, so the narration is the mission's).
struct MissionSelection {
  MissionRecord* current_selected_mission;
  int32_t speech_mission_number;
  int32_t editing_mission;  // the map screen shows a chosen mission
  char current_speech_file[64];
};
extern MissionSelection mission_selection;

// The screen's lists and info panel (the screen itself is made with the
// other screens).
extern UiObject* mission_select_background;
extern UiObject* mission_selection_number_list;
extern UiObject* mission_selection_list;
extern UiObject* mission_selection_tick_list;
extern UiObject* mission_selection_info_text;
extern UiObject* mission_selection_load_button;
// Saves the chosen mission as a new one of the list's flow and theatre.
extern UiObject* mission_selection_new_button;
// "Remote Controlled", shown to the wingman while the leader chooses.
extern UiObject* mission_remote_controlled_box;
extern UiObject* mission_exit_button;
constexpr int32_t MISSION_LEVEL_BUTTONS = 10;
extern UiObject* mission_level_button[MISSION_LEVEL_BUTTONS];
void initialise_mission_select_screen();
// The filtered missions into the number, title and outcome-mark lists.
void update_mission_select_screen();
// The campaign-level buttons list a level's missions and set the pilot's
// level: offered in a campaign flow to a pilot with a cheat level only.
int32_t are_mission_level_buttons_offered();
void notify_mission_selection_level(UiObject* button, InputEvent* event);
// One line's outcome mark from the pilot log's state of the mission.
char get_mission_outcome_mark(int32_t outcome);
// The theatre's picture for the screen and for its info panel (hidden).
void set_mission_select_pictures(const char* screen_picture, const char* panel_picture);
// The road's filtered list on the mission select screen.
void show_mission_select_list();
void notify_mission_select_screen(UiObject* screen, InputEvent* event);
// A press on a line selects it and shows its mission in the info panel with
// "Commit"; a press on the selected line clears both.
void notify_mission_selection_list(UiObject* list, InputEvent* event);
// The line's mission into the info panel (1), or the panel hidden (0),
// mirrored to a linked partner; show_mission_select_info without the mirror.
int32_t update_mission_select_info_box(int32_t line);
int32_t show_mission_select_info(int32_t line);
void notify_mission_selection_load(UiObject* button, InputEvent* event);
// "New": the chosen mission's world saved under the first free number of
// its flow and theatre, with texts of its own, and listed.
void notify_mission_selection_new(UiObject* button, InputEvent* event);
// A copy of the record's texts, flow, theatre and level as a new record
// (number 0) at the head of the list.
MissionRecord* copy_mission_record(const MissionRecord* record);
// The mission onto the planning map with its briefing.
void load_selected_mission(MissionRecord* mission);
// The map screen's Exit while a chosen mission shows: kept once while the
// mission needs saving, then left.
int32_t notify_exiting_map_screen();
void notify_mission_select_exit_button(UiObject* button, InputEvent* event);

MissionRecord* get_current_selected_mission();
void set_current_selected_mission(MissionRecord* mission);
// The selected mission out of the list, its data file deleted.
void delete_saved_mission();

enum SpeechKind : int32_t {
  SPEECH_CAMPAIGN_SITUATION = 1,
  SPEECH_CAMPAIGN_START = 2,
  SPEECH_CAMPAIGN_MISSION = 3,
  SPEECH_CAMPAIGN_FAILED = 4,  // a failed mission or a lost campaign
  SPEECH_CAMPAIGN_WON = 5,
  SPEECH_SINGLE_MISSION = 6,
  SPEECH_TRAINING_MISSION = 10,
};
// "speech\<name>.raw" of the kind into the buffer, from the current map and
// the log's campaign level; an empty name for a map without speech. Kind 0
// is fatal; any other unknown kind gives an empty name.
void build_speech_filename(int32_t kind, char* buffer, std::size_t size);
// Streams the kind's file once over the music, when "Sound Speech" is on and
// the file exists.
void play_speech(int32_t kind);
// The title music comes back unless it is playing already.
void stop_speech_and_restart_the_music_if_it_was_playing_in_the_first_place_as_it_is_very_rude_to_interupt_someone_whilst_they_are_playing();

}  // namespace vrel
