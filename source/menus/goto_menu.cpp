/*
 * Puts a GoTo button on the front end's screens and carries out what the player picks from its
 * menu. A click finds the screen the button sits on, gets the items that suit it and builds a menu
 * whose handler turns the chosen value into a pushed screen or a cut scene. The screens must exist
 * before initialise_options_button runs, because it reads their pointers then. Cut scenes are
 * drawn at random from three tables of films.
 */
#include "source/menus/goto_menu.h"

#include "library/animplay/animation_player.h"
#include "library/debug/debug_log.h"
#include "library/graphics/display.h"
#include "library/graphics/mouse.h"
#include "library/maths/random.h"
#include "library/system/files.h"
#include "library/system/input.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "library/ui/ui_widgets.h"
#include "source/game_state.h"
#include "source/menus/front_end.h"
#include "source/menus/map_screen.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/menu_screens.h"
#include "source/menus/modem_screen.h"
#include "source/sound/music.h"

namespace vrel {

const char* const vurav_campaign_animations[CAMPAIGN_ANIMATIONS] = {
    "anims\\kaz01.q3", "anims\\base.q3",  "anims\\night.q3",   "anims\\bunker.q3",
    "anims\\drop.q3",  "anims\\recon.q3", "anims\\kazcity.q3", "anims\\dump.q3",
};
const char* const afghan_campaign_animations[CAMPAIGN_ANIMATIONS] = {
    "anims\\cvoy.q3", "anims\\scram.q3", "anims\\mine.q3", "anims\\ammo.q3",
    "anims\\fly.q3",  "anims\\flyby.q3", "anims\\dead.q3", "anims\\afcity.q3",
};
const char* const korea_campaign_animations[CAMPAIGN_ANIMATIONS] = {
    "anims\\airport.q3", "anims\\zrnok.q3", "anims\\battle.q3", "anims\\field.q3",
    "anims\\radar.q3",   "anims\\river.q3", "anims\\tora.q3",   "anims\\water.q3",
};

namespace {

constexpr int32_t GOTO_MENU_RISE = 80;
constexpr int32_t BUTTON_WIDTH = 55, BUTTON_HEIGHT = 15;
constexpr int32_t GOTO_ABOVE_BOTTOM = 37;

bool on_main_road_page(const UiObject* screen) {
  // The null test comes first because a screen that has not been created is null too, and the two
  // must not match.
  return screen && (screen == map_screen || screen == situation_screen || screen == log_screen);
}

// The screen a button sits on: the child of the root above it.
const UiObject* screen_of(const UiObject* object) {
  while (object && object->parent && object->parent != root_object) object = object->parent;
  // Null gives null, and an object whose parents never meet the root gives its topmost ancestor;
  // neither is a special page, so the general list is used.
  return object;
}

}  // namespace

// The map, situation and log pages share a list with Main but without Logs, preferences offers
// Logs in place of itself, and the general list has no Main.
GoToItems get_options_menu_items(const UiObject* screen) {
  if (on_main_road_page(screen)) {
    // The open panel changes only the wording: both texts carry GOTO_EXIT and lead to the exit
    // screen.
    const bool panel_open = quick_start_options && get_object_displayable(quick_start_options);
    return {5,
            {{GOTO_PREFERENCES, "Preferences"},
             {GOTO_EXIT, panel_open ? "Exit" : "Quit"},
             {GOTO_RECOGNITION, "Recognition"},
             {GOTO_MAIN, "Main"},
             {GOTO_ANIMATIONS, "Animations"}}};
  }
  if (screen && screen == preferences_screen) {
    return {5,
            {{GOTO_LOGS, "Logs"},
             {GOTO_EXIT, "Quit"},
             {GOTO_RECOGNITION, "Recognition"},
             {GOTO_MAIN, "Main"},
             {GOTO_ANIMATIONS, "Animations"}}};
  }
  return {5,
          {{GOTO_PREFERENCES, "Preferences"},
           {GOTO_LOGS, "Logs"},
           {GOTO_EXIT, "Quit"},
           {GOTO_RECOGNITION, "Recognition"},
           {GOTO_ANIMATIONS, "Animations"}}};
}

UiObject* create_options_button(UiObject* screen) {
  // Takes the first empty entry, so the table needs room for every screen that gets a button.
  int32_t free_entry = 0;
  while (free_entry < MAX_OPTIONS_BUTTONS && options_buttons[free_entry]) ++free_entry;
  if (free_entry == MAX_OPTIONS_BUTTONS) {
    VREL_FATAL("too many option buttons");
    return nullptr;
  }
  // The closing 0 ends the tag list. The position is measured back from the right and bottom edges
  // of the video mode in force when the button is made.
  UiObject* button = create_object(
      UI_PUSH_BUTTON, screen, "Options Button", TAG_TEXT, "GoTo", TAG_FONT, &menu_11x15, TAG_SIZE,
      BUTTON_WIDTH - 1, BUTTON_HEIGHT - 1, TAG_MOVE, video_screen_x_max - BUTTON_WIDTH,
      video_screen_y_max - GOTO_ABOVE_BOTTOM, TAG_FIT_TO_PARENT, TAG_BACKGROUND, 1, TAG_DISPLAYABLE,
      1, TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY, notify_options_button, 0);
  options_buttons[free_entry] = button;
  return button;
}

void initialise_options_button() {
  UiObject* const screens[] = {flight_screen,  main_screen,      map_screen,
                               network_screen, modem_screen,     world_screen,
                               situation_screen, log_screen,     mission_select_screen,
                               preferences_screen};
  // A screen that is still null is passed over and gets no button from this call.
  for (UiObject* screen : screens)
    if (screen) create_options_button(screen);
}

void notify_options_button(UiObject* button, InputEvent* event) {
  if (!event || event->type != EVENT_ACTION) return;
  // The items are fetched at each click, so the wording follows the quick-start panel as it is
  // now.
  const GoToItems items = get_options_menu_items(screen_of(button));
  // Three words for each item and three to close the list: five items take 5 * 3 + 3 = 18.
  UiTagWord tags[MAX_GOTO_ITEMS * 3 + 3];
  int32_t n = 0;
  for (int32_t i = 0; i < items.count; ++i) {
    tags[n++] = TAG_ADD_MENU_TEXT;
    tags[n++] = items.items[i].value;
    tags[n++] = ui_tag_word(items.items[i].text);
  }
  tags[n++] = TAG_NOTIFY;
  tags[n++] = ui_tag_word(notify_options_button_choice);
  tags[n++] = TAG_END;
  create_menu_with_tags(button, video_screen_x_max, video_screen_y_max - GOTO_MENU_RISE, tags, n);
}

void notify_options_button_choice(UiObject* menu, InputEvent* event) {
  if (!chosen_for(menu, event)) return;
  // The event's z carries the value that was given with the chosen item's text.
  switch (event->z) {
    case GOTO_HELP:
      push_screen(help_screen);
      break;
    case GOTO_PREFERENCES:
      push_screen(preferences_screen);
      break;
    case GOTO_LOGS:
      push_screen(log_screen);
      break;
    case GOTO_EXIT:
      push_screen(exit_screen);
      break;
    case GOTO_RECOGNITION:
      push_screen(vehicle_recognition_screen);
      break;
    case GOTO_MAIN:
      // Hiding the panel also turns the menu's own wording back to Quit, in step with the button
      // text set below.
      if (quick_start_options) set_object_displayable(quick_start_options, 0);
      // Back to the title music where a speech held it.
      if (!playing_theme()) restore_music();
      if (exit_or_quit_btn) set_object_text(exit_or_quit_btn, "Quit");
      push_screen(main_screen);
      break;
    case GOTO_ANIMATIONS:
      play_cut_scene(choose_random_cut_scene());
      break;
    default:
      break;
  }
}

const char* choose_random_cut_scene() {
  static const char* const* const tables[] = {vurav_campaign_animations,
                                              afghan_campaign_animations,
                                              korea_campaign_animations};
  // One draw picks the theatre and a second the film; the tables share one length, so the same
  // range suits all three.
  const char* const* table = tables[get_runtime_random_number() % 3];
  return table[get_runtime_random_number() % CAMPAIGN_ANIMATIONS];
}

void play_cut_scene(const char* file_name) {
  // A missing film ends the call before the music, mouse or screen has been touched.
  if (!file_name || !file_exists(file_name)) return;
  save_and_stop_music();
  mouse_off();
  // The blank screen goes on top of the current page, so the pop_screen below brings that page
  // back.
  push_screen(blank_screen);
  anim_play(file_name);
  restore_music();
  // The 640 by 480 mode is set up again before anything is repainted after the film.
  if (!initialise_graphics_library(game_video_card, VIDEO_MODE_640_480)) {
    VREL_FATAL("Graphics mode not available\n");
    return;
  }
  // The blank screen is repainted while it is still on top, before the page beneath returns and
  // the mouse comes back.
  repaint_object(blank_screen, 1);
  yield();
  pop_screen();
  mouse_on();
}

}  // namespace vrel
