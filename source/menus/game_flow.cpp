/*
 * Takes the player from the menu buttons to a mission list, the campaign or a flight. Most roads
 * store their flow in game_flow and open the theatre choice; the map buttons then set the map and
 * branch on the stored flow. Training has a fixed theatre, so it skips that choice and opens its
 * list directly. The exit button is shared between screens: it pops the current one unless the
 * routine in special_exit_button holds it back.
 */
#include "source/menus/game_flow.h"

#include "library/debug/debug_log.h"
#include "library/install/install_lib.h"
#include "library/system/input.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "library/ui/ui_widgets.h"
#include "source/application_main.h"
#include "source/game_thread.h"
#include "source/intro.h"
#include "library/system/threads.h"
#include "source/drone/drone_headers.h"
#include "source/menus/campaign.h"
#include "source/menus/front_end.h"
#include "source/menus/map_screen.h"
#include "source/menus/menu_screens.h"
#include "source/menus/mission_select.h"
#include "source/menus/missions.h"
#include "source/menus/modem_screen.h"
#include "source/menus/preferences_screen.h"
#include "source/menus/top_ten.h"
#include "source/startup_options.h"
#include "source/zknet/links.h"
#include "source/zknet/serial_link.h"

namespace vrel {

// Change it through set_game_flow, which also swaps the drone set when the versus game is entered
// or left.
int32_t game_flow = GAME_FLOW_NONE;
SpecialExitRoutine special_exit_button = nullptr;

namespace {

bool is_action(const InputEvent* event) { return event && event->type == EVENT_ACTION; }

// Accepts a null object, so callers need not check that the screen has been built.
void show(UiObject* object, int32_t displayable) {
  if (object) set_object_displayable(object, displayable);
}

constexpr int32_t QUICK_START_SETTLE_TICKS = 200;

// Every road to a flight starts as a game of this machine alone (the
// network's own flags come with the network game).
void clear_links() {
  // Also wipes the quick start flags, so a flag left by an earlier arcade start cannot reach a
  // single mission or campaign.
  serial_link_connected = 0;
  quick_start_flags_required = 0;
}

// The road's flow, then the theatre choice.
void choose_theatre_for(int32_t flow, int32_t quick_start_flags = 0) {
  // Must come before the flags are stored, because clear_links sets them to 0. An arcade start
  // therefore ends with QUICK_START_ARCADE, while a single mission keeps the default 0.
  clear_links();
  set_game_flow(flow);
  quick_start_flags_required = quick_start_flags;
  push_screen(world_screen);
}

// Second half of the road begun by choose_theatre_for: the flow stored there decides what the
// chosen map leads to. The map has to be set before the switch, since the mission lists filter on
// get_map(). A flow without a case here, such as training or none, is reported as fatal.
void choose_map(int32_t map, int32_t selection, InputEvent* event, const char* select_picture,
                const char* panel_picture, const char* situation_picture, const char* unknown_flow_report) {
  general_send_menu_selection(selection, event);
  set_mission_select_pictures(select_picture, panel_picture);
  if (situation_screen) set_attr(situation_screen, TAG_PICTURE_FILE, situation_picture, 0);
  set_map(map);
  switch (get_game_flow()) {
    case GAME_FLOW_QUICK_START:
      start_quick_start_flight();
      show(quick_start_options, 0);
      break;
    case GAME_FLOW_SINGLE_MISSIONS:
      do_single_missions();
      break;
    case GAME_FLOW_CAMPAIGN:
      do_campaign_missions();
      break;
    case GAME_FLOW_VERSUS_ZARNOK:
      do_vrel_v_zarnok_missions();
      break;
    default:
      VREL_FATAL(unknown_flow_report, get_game_flow());
  }
}

}  // namespace

uint32_t take_off_from_mission() {
  // The flight model is set up from the start values before the flight's
  // own exchange takes them from the route: without this a flight would
  // start where the one before it did.
  do_dataxchg();
  return do_takeoff();
}

int32_t get_game_flow() { return game_flow; }

void set_game_flow(int32_t flow) {
  // The versus game flies another drone set; it is swapped only on a change.
  if (flow == GAME_FLOW_VERSUS_ZARNOK && game_flow != GAME_FLOW_VERSUS_ZARNOK) initialise_drones_for_zarnok();
  if (flow != GAME_FLOW_VERSUS_ZARNOK && game_flow == GAME_FLOW_VERSUS_ZARNOK) initialise_drones_for_vrel();
  // Stored last, because both tests above compare the new flow with the old one. Going from quick
  // start to versus swaps the drones once, and choosing versus again swaps nothing.
  game_flow = flow;
}

// There is one slot, so a new routine replaces the one before it; null makes the exit button a
// plain pop.
void set_special_exit_button(SpecialExitRoutine routine) { special_exit_button = routine; }

void notify_exit_button(UiObject* object, InputEvent* event) {
  if (object == exit_or_quit_btn && quick_start_options && get_object_displayable(quick_start_options))
    set_object_text(object, "Quit");
  if (!is_action(event)) return;
  // A result of 0 means the routine has dealt with the press itself and the screen stays. Any
  // other result lets the pop go ahead.
  if (special_exit_button && special_exit_button() == 0) return;
  pop_screen();
}

// Installs check_main_exit while the main screen is displayed and removes it when the screen goes,
// so that the exit button on other screens does not run the main screen's check. Here event->z is
// the new displayable state.
void notify_main_screen(UiObject*, InputEvent* event) {
  if (!event || event->type != EVENT_DISPLAYABLE_CHANGED) return;
  if (event->z && exit_or_quit_btn && !(quick_start_options && get_object_displayable(quick_start_options)))
    set_object_text(exit_or_quit_btn, "Quit");
  set_special_exit_button(event->z ? check_main_exit : nullptr);
}

// With the quick start options open, the first press only closes them and returns 0, so the main
// screen stays. The next press finds them closed, returns 1 and lets notify_exit_button pop the
// screen.
int32_t check_main_exit() {
  if (quick_start_options && get_object_displayable(quick_start_options)) {
    show(quick_start_options, 0);
    if (exit_or_quit_btn) set_object_text(exit_or_quit_btn, "Quit");
    return 0;
  }
  return 1;
}

void notify_quick_start_button(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  // While the options are open the button closes them instead of leaving the main screen, so its
  // label changes; check_main_exit puts "Quit" back.
  if (exit_or_quit_btn) set_object_text(exit_or_quit_btn, "Exit");
  show(quick_start_options, 1);
}

void notify_flight_button(UiObject*, InputEvent* event) {
  if (is_action(event)) push_screen(flight_screen);
}

void notify_preferences_button(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  update_preferences_screen();
  push_screen(preferences_screen);
}

void notify_select_log_button(UiObject*, InputEvent* event) {
  if (is_action(event)) push_screen(log_screen);
}

void notify_quick_start_arcade_button(UiObject*, InputEvent* event) {
  if (is_action(event)) choose_theatre_for(GAME_FLOW_QUICK_START, QUICK_START_ARCADE);
}

void notify_quick_start_invin_button(UiObject*, InputEvent* event) {
  if (is_action(event)) choose_theatre_for(GAME_FLOW_QUICK_START, QUICK_START_INVULNERABLE);
}

void notify_quick_start_topten_button(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  do_top_ten();
  push_screen(top_ten_screen);
  // With the options closed, notify_main_screen sets the label to "Quit" when the main screen is
  // next displayed.
  show(quick_start_options, 0);
}

// Coming back to this screen drops the flow chosen before. Because that goes through
// set_game_flow, leaving a versus game also brings the usual drone set back.
void notify_flight_screen(UiObject*, InputEvent* event) {
  if (event && event->type == EVENT_DISPLAYABLE_CHANGED && event->z) set_game_flow(GAME_FLOW_NONE);
}

// Does by itself what choose_map does for the other roads, pictures and map included, because the
// theatre is always Saratov.
void notify_training_button(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  clear_links();
  set_mission_select_pictures("menuscrn\\saratov.lbm", "menuscrn\\sara_p.lbm");
  set_map(MAP_SARATOV);
  set_game_flow(GAME_FLOW_TRAINING);
  set_map_sides(0);
  do_training_missions();
}

void notify_single_button(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  set_map_sides(1);
  choose_theatre_for(GAME_FLOW_SINGLE_MISSIONS);
}

void notify_campaign_button(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  set_map_sides(1);
  choose_theatre_for(GAME_FLOW_CAMPAIGN);
}

void notify_map_vurav_button(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  choose_map(MAP_VURAV, MENU_SELECTION_VURAV, event, "menuscrn\\vurav.lbm", "menuscrn\\vurav_p.lbm", "menuscrn\\c_vurav.lbm",
             "Unknown GameFlow on Map Selection (%d)");
}

void notify_map_afghan_button(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  choose_map(MAP_AFGHAN, MENU_SELECTION_AFGHAN, event, "menuscrn\\afghan.lbm", "menuscrn\\afghan_p.lbm", "menuscrn\\c_afghan.lbm",
             "Unknown GameFlow on Map Selection");
}

// Serves two cases. With a current campaign mission, OK loads it and leaves the speech and the
// screen stack alone here. Without one, the situation is only a step in the campaign, and
// do_campaign_missions moves on to what follows.
void notify_situation_ok_button(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  if (campaign_choice.current_campaign_mission) {
    load_campaign_mission(campaign_choice.current_campaign_mission);
    return;
  }
  stop_speech_and_restart_the_music_if_it_was_playing_in_the_first_place_as_it_is_very_rude_to_interupt_someone_whilst_they_are_playing();
  // The campaign's first situation is on the stack already: the next one
  // takes its place.
  pop_screen();
  do_campaign_missions();
}

void notify_situation_scrollbar(UiObject* bar, InputEvent* event) {
  if (!event || !situation_text) return;
  // Drag events count as well as the final action, so the text follows the bar while it is being
  // moved.
  if (event->type != EVENT_ACTION && event->type != EVENT_SLIDER_DRAGGED) return;
  // The bar's value is a line of the laid-out text: never before its first
  // or past its last.
  const int32_t last_line = situation_text->text.line_count > 0 ? situation_text->text.line_count - 1 : 0;
  const int32_t line = event->x < 0 ? 0 : event->x > last_line ? last_line : event->x;
  set_attr(situation_text, TAG_TEXT_START_LINE, line, TAG_SCROLL, bar, 0);
}

void notify_situation_exit_button(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  stop_speech_and_restart_the_music_if_it_was_playing_in_the_first_place_as_it_is_very_rude_to_interupt_someone_whilst_they_are_playing();
  pop_screen();
}

void notify_quit_game_button(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  goodbye_sequence();
  vrel_exit(1);
}

// Puts the main screen back on the stack, which undoes the pop that the exit button made.
void notify_cancel_quit_game(UiObject*, InputEvent* event) {
  if (is_action(event)) push_screen(main_screen);
}

// The toggles change state by themselves; mission select reads them.
void notify_training_infinite_weapons(UiObject*, InputEvent*) {}
void notify_training_no_crashes(UiObject*, InputEvent*) {}

// The mission lists share one filter, so each begins with a reset, then sets the theatre and the
// kind before showing the list. Training names Saratov outright instead of asking get_map().
void do_training_missions() {
  reset_mission_filter();
  filter_missions_on_warzone(MAP_SARATOV);
  filter_missions_on_training_missions();
  show_mission_select_list();
}

// Relies on choose_map having set the map already, as does the versus list below.
void do_single_missions() {
  reset_mission_filter();
  filter_missions_on_warzone(get_map());
  filter_missions_on_single_missions();
  show_mission_select_list();
}

void do_vrel_v_zarnok_missions() {
  reset_mission_filter();
  filter_missions_on_warzone(get_map());
  filter_missions_on_vrel_v_zarnok_missions();
  show_mission_select_list();
}

// The mission has to be loaded before take-off, because take_off_from_mission takes its start
// values from it. The sleep holds up the caller, so choose_map hides the options only after it.
void start_quick_start_flight() {
  load_quick_start_mission();
  update_quick_start_game_runs();
  take_off_from_mission();
  // The game thread takes over the display before the options are hidden.
  sleep(QUICK_START_SETTLE_TICKS);
}

}  // namespace vrel
