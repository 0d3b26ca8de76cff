/*
 * Builds the front end's objects under one root and keeps pointers to those that other code shows,
 * hides or changes. Small builders each make one screen: a hidden picture from build_screen, then
 * its buttons and text, whose events go to the notify routines named in the tag lists.
 * create_menu_objects runs these builders between the setup calls of other modules; since a parent
 * must exist before its children, that order matters. The shared button and area helpers stand
 * outside the unnamed namespace for use by other screens.
 */
#include "source/menus/menu_screens.h"
#include "source/menus/manual_screen.h"
#include "source/menus/recognition_screen.h"

#include <initializer_list>

#include "library/graphics/display.h"
#include "library/system/input.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/menus/front_end.h"
#include "source/menus/debrief.h"
#include "source/menus/game_flow.h"
#include "source/menus/goto_menu.h"
#include "source/menus/log_screen.h"
#include "source/menus/map_screen.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/mission_select.h"
#include "source/menus/network_screen.h"
#include "source/menus/preferences_screen.h"
#include "source/menus/modem_screen.h"
#include "source/menus/top_ten.h"

namespace vrel {

UiObject* root = nullptr;
UiObject* exit_screen = nullptr;
UiObject* world_screen = nullptr;
UiObject* flight_screen = nullptr;
UiObject* situation_screen = nullptr;
UiObject* promotion_screen = nullptr;
UiObject* medal_1_screen = nullptr;
UiObject* medal_2_screen = nullptr;
UiObject* medal_3_screen = nullptr;
UiObject* blank_screen = nullptr;

UiObject* quick_start_options = nullptr;
UiObject* exit_or_quit_btn = nullptr;
UiObject* world_screen_vurav_button = nullptr;
UiObject* world_screen_afghan_button = nullptr;
UiObject* world_remote_controlled_box = nullptr;
UiObject* world_exit_button = nullptr;
UiObject* top_ten_names[TOP_TEN_ROWS] = {};
UiObject* top_ten_scores[TOP_TEN_ROWS] = {};
UiObject* situation_text = nullptr;
UiObject* situation_scroll_bar = nullptr;
UiObject* situation_ok_button = nullptr;
UiObject* situation_exit_button = nullptr;
UiObject* training_infinite_weapons_button = nullptr;
UiObject* training_no_crashes_button = nullptr;

UiObject* mission_select_screen = nullptr;
UiObject* log_screen = nullptr;
UiObject* help_screen = nullptr;
UiObject* vehicle_recognition_screen = nullptr;
UiObject* network_screen = nullptr;

namespace {

// Whole pixel counts. create_exit_button passes each less one as the size, because positions are
// inclusive: a size of 54 by 14 covers 55 by 15 pixels.
constexpr int32_t EXIT_BUTTON_WIDTH = 55, EXIT_BUTTON_HEIGHT = 15;
constexpr int32_t TOP_TEN_ROW_HEIGHT = 20;

// A screen: a hidden picture covering the root.
UiObject* build_screen(const char* name, const char* picture, UiNotifyRoutine callback = nullptr) {
  // The tag list is read in order and ends at the 0. The callback hears only of the screen being
  // shown or hidden, so a screen built without one simply passes null here.
  return create_object(UI_PICTURE, root, name, TAG_PARENT_AREA, TAG_PICTURE_FILE, picture,
                       TAG_DISPLAYABLE, 0, TAG_NOTIFY_ONLY, EVENT_DISPLAYABLE_CHANGED, TAG_NOTIFY,
                       callback, 0);
}

void create_picture_buttons(UiObject* parent, std::initializer_list<PictureButton> buttons) {
  for (const PictureButton& b : buttons) create_picture_button(parent, b);
}

void create_exit_screen() {
  exit_screen = build_screen("Exit Screen", "menuscrn\\exit.lbm");
  create_object(UI_PUSH_BUTTON, exit_screen, "Quit Game", TAG_MOVE, 267, 429, TAG_SIZE, 100, 43,
                TAG_PICTURE_FILE, "menuscrn\\yes.bbm", TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY,
                notify_quit_game_button, 0);
  create_object(UI_PUSH_BUTTON, exit_screen, "Don't Quit Game", TAG_MOVE, 370, 429, TAG_SIZE, 103,
                43, TAG_PICTURE_FILE, "menuscrn\\no.bbm", TAG_NOTIFY_ONLY, EVENT_ACTION,
                TAG_NOTIFY, notify_cancel_quit_game, 0);
}

void create_main_screen() {
  main_screen = build_screen("Main Screen", "menuscrn\\main.lbm", notify_main_screen);
  create_picture_buttons(
      main_screen,
      {{"Quick Button", 416, 43, 622, 86, "menuscrn\\quick.bbm", notify_quick_start_button},
       {"Flight Button", 416, 101, 622, 144, "menuscrn\\flight.bbm", notify_flight_button},
       {"Preferences Button", 416, 160, 622, 202, "menuscrn\\prefs.bbm", notify_preferences_button},
       {"Log Button", 416, 218, 622, 261, "menuscrn\\log.bbm", notify_select_log_button}});
  // The panel is a hidden child of the main screen that lies over the main buttons once shown; its
  // foreground tag keeps it above them.
  quick_start_options =
      create_object(UI_PICTURE, main_screen, "Quick Start Options", TAG_POSITION, 399, 0, 624, 321,
                    TAG_PICTURE_FILE, "menuscrn\\quick_op.bbm", TAG_DISPLAYABLE, 0,
                    TAG_FOREGROUND, 1, 0);
  // These places count from the panel's corner at 399, 0. Arcade Mode at x 18 therefore starts at
  // screen x 417, on the row of Quick Button, and the next two fall on the rows of Flight and
  // Preferences. Moving the panel moves them with it.
  create_picture_buttons(
      quick_start_options,
      {{"Arcade Mode", 18, 43, 225, 86, "menuscrn\\arcade.bbm", notify_quick_start_arcade_button},
       {"Invinsible Mode", 18, 101, 225, 144, "menuscrn\\invin.bbm", notify_quick_start_invin_button},
       {"Top Ten Button", 18, 160, 224, 203, "menuscrn\\topten.bbm", notify_quick_start_topten_button}});
  exit_or_quit_btn = create_exit_button(main_screen, "Main Exit", "Quit");
}

void create_top_ten_screen() {
  top_ten_screen = build_screen("Top Ten Screen", "menuscrn\\topten.lbm", notify_top_ten_screen);
  for (int32_t i = 0; i < TOP_TEN_ROWS; ++i) {
    // Row i starts at y 140 + 20 * i, so the ten rows run from 140 to 320. The size is one less
    // than the pitch, which keeps a row from touching the next. Key events alone reach the
    // callback, for typing a name.
    top_ten_names[i] = create_object(
        UI_TEXT, top_ten_screen, "List of Top Ten names", TAG_MOVE, 170,
        140 + TOP_TEN_ROW_HEIGHT * i, TAG_SIZE, 296, TOP_TEN_ROW_HEIGHT - 1, TAG_FONT, &menu_11x18,
        TAG_TEXT_START_LINE, 0, TAG_BACKGROUND, 1, TAG_SELECTABLE, 1, TAG_MOVE_RIGHT, 1,
        TAG_NOTIFY_ONLY, EVENT_KEY, TAG_NOTIFY, notify_topten_name_text, 0);
    // On the row of its name.
    top_ten_scores[i] = create_object(
        UI_TEXT, top_ten_screen, "List of Top Ten scores", TAG_MOVE, 410,
        140 + TOP_TEN_ROW_HEIGHT * i, TAG_SIZE, 59, TOP_TEN_ROW_HEIGHT - 1, TAG_FONT, &menu_11x18,
        TAG_TEXT_START_LINE, 0, TAG_FOREGROUND, 1, TAG_INTERACTION, 0, 0);
  }
  // create_exit_button hides nothing but wires the standard callback, so the next line swaps in
  // this screen's own, which returns to the screen below.
  UiObject* exit = create_exit_button(top_ten_screen, "Top ten exit button", "Exit");
  set_attr(exit, TAG_NOTIFY, notify_top_ten_exit_button, TAG_DISPLAYABLE, 1, 0);
}

void create_world_screen() {
  world_screen = build_screen("Game Screen", "menuscrn\\world.lbm");
  world_screen_vurav_button = create_picture_button(
      world_screen,
      {"vurav Map", 415, 42, 622, 86, "menuscrn\\w_vurav.bbm", notify_map_vurav_button});
  world_screen_afghan_button = create_picture_button(
      world_screen,
      {"Afghan Map", 415, 159, 622, 203, "menuscrn\\w_afghan.bbm", notify_map_afghan_button});
  // Stays hidden and takes no input: it is a notice that other code switches on through the global
  // pointer.
  world_remote_controlled_box = create_object(
      UI_BUTTON, world_screen, "Remote Controlled message", TAG_POSITION, 0, 0, 120, 20,
      TAG_INTERACTION, 0, TAG_DISPLAYABLE, 0, TAG_FONT, &menu_11x15, TAG_TEXT,
      "Remote Controlled", 0);
  world_exit_button = create_exit_button(world_screen, "Game Exit", "Exit");
}

void create_flight_screen() {
  flight_screen = build_screen("Flight Screen", "menuscrn\\flight.lbm", notify_flight_screen);
  // The link screens are offered here, below the three roads.
  create_picture_buttons(
      flight_screen,
      {{"Training Button", 416, 43, 622, 85, "menuscrn\\training.bbm", notify_training_button},
       {"Single Missions Button", 416, 101, 622, 144, "menuscrn\\single.bbm", notify_single_button},
       {"Campaign Button", 416, 160, 622, 203, "menuscrn\\campaign.bbm", notify_campaign_button},
       {"Two Player Button", 416, 218, 622, 261, "menuscrn\\2player.bbm",
        notify_flight_2_player_button},
       {"Network Button", 416, 276, 622, 319, "menuscrn\\netplay.bbm", notify_flight_network_button}});
  create_exit_button(flight_screen, "Flight Exit", "Exit");
}

void create_situation_screen() {
  situation_screen = build_screen("Situation Screen", "menuscrn\\c_afghan.lbm");
  situation_text = create_object(UI_TEXT, situation_screen, "Situation Text", TAG_POSITION, 10,
                                 312, 590, 456, TAG_FONT, &menu_11x15, TAG_TEXT_JUSTIFY, 1,
                                 TAG_TEXT_SELECTED_LINE, 0, 0);
  // Told of drags as well as of the finished action, so the text can follow the slider while it is
  // still held.
  situation_scroll_bar = create_object(
      UI_VERTICAL_SCROLL_BAR, situation_screen, "Text Scrollbar", TAG_POSITION, 610, 312, 622, 435,
      TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY_ALSO, EVENT_SLIDER_DRAGGED, TAG_NOTIFY,
      notify_situation_scrollbar, 0);
  situation_ok_button = create_object(
      UI_PUSH_BUTTON, situation_screen, "Situation Ok", TAG_POSITION, 0, 464, 40, 479,
      TAG_FOREGROUND, 1, TAG_FONT, &menu_11x15, TAG_TEXT, "Ok", TAG_NOTIFY_ONLY, EVENT_ACTION,
      TAG_NOTIFY, notify_situation_ok_button, 0);
  // The standard button is made first and its callback then replaced, which keeps size, font and
  // corner the same as on other screens.
  situation_exit_button = create_exit_button(situation_screen, "Situation exit button", "Exit");
  set_attr(situation_exit_button, TAG_NOTIFY, notify_situation_exit_button, 0);
}

UiObject* create_training_toggle(const char* name, int32_t x1, int32_t x2, const char* text,
                                 UiNotifyRoutine callback) {
  // A child of the mission selection screen, which must therefore exist before this is called.
  // Both toggles share the row from y 375 to 390 and start hidden; only x, the label and the
  // callback differ.
  return create_object(UI_BUTTON, mission_select_screen, name, TAG_POSITION, x1, 375, x2, 390,
                       TAG_DISPLAYABLE, 0, TAG_FONT, &menu_11x15, TAG_TEXT, text, TAG_NOTIFY_ONLY,
                       EVENT_ACTION, TAG_NOTIFY, callback, 0);
}

UiObject* create_award_screen(const char* name, const char* picture, int32_t item) {
  UiObject* screen = build_screen(name, picture);
  UiObject* exit = create_exit_button(screen, "Exit", "Exit");
  // The four award screens share one callback. The item number, 1 to 4, is stored on the button so
  // that the callback can tell which screen is being left.
  set_attr(exit, TAG_ITEM, item, TAG_NOTIFY, notify_promotion_exit_button, 0);
  return screen;
}

}  // namespace

UiObject* create_picture_button(UiObject* parent, const PictureButton& b) {
  // The place is given by two inclusive corners, unlike the exit button's move and size. The
  // callback is told of completed actions only, not of the other events of a press.
  return create_object(UI_PUSH_BUTTON, parent, b.name, TAG_POSITION, b.x1, b.y1, b.x2, b.y2,
                       TAG_CLEAR, 1, TAG_PICTURE_FILE, b.picture, TAG_NOTIFY_ONLY, EVENT_ACTION,
                       TAG_NOTIFY, b.callback, 0);
}

UiObject* create_exit_button(UiObject* parent, const char* name, const char* text) {
  // The button is sized, sent to the far corner of the video screen and then fitted back into the
  // parent. That order puts it in the bottom-right corner of a parent of any size without the
  // caller giving a position.
  return create_object(UI_PUSH_BUTTON, parent, name, TAG_FONT, &menu_11x15, TAG_TEXT, text,
                       TAG_SIZE, EXIT_BUTTON_WIDTH - 1, EXIT_BUTTON_HEIGHT - 1, TAG_MOVE,
                       video_screen_x_max, video_screen_y_max, TAG_FIT_TO_PARENT, TAG_BACKGROUND,
                       1, TAG_DEFAULT_MENU, 0, TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY,
                       notify_exit_button, 0);
}

UiObject* create_titled_area(UiObject* parent, const char* name, const AreaPlace& at, const char* title,
                             int32_t title_y) {
  // The area itself takes no input, and neither does its title, so clicks matter only to the
  // controls that callers add to the returned area.
  UiObject* area = create_object(UI_AREA, parent, name, TAG_POSITION, at.x1, at.y1, at.x2, at.y2,
                                 TAG_CLEAR, 1, TAG_INTERACTION, 0, 0);
  create_object(UI_TEXT, area, title, TAG_MOVE, 8, title_y, TAG_FONT, &menu_11x15, TAG_TEXT, title,
                TAG_AUTO_SIZE, TAG_INTERACTION, 0, 0);
  return area;
}

UiObject* create_small_button(UiObject* area, const SmallButton& b) {
  // The label doubles as the object's name, and the item travels with the button so that several
  // buttons can share one callback. The kind chooses which sort of toolkit object is made.
  return create_object(b.kind, area, b.text, TAG_POSITION, b.x1, b.y1, b.x2, b.y2, TAG_FONT, &menu_11x15,
                       TAG_TEXT, b.text, TAG_ITEM, b.item, TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY,
                       b.callback, 0);
}

void notify_top_ten_exit_button(UiObject*, InputEvent* event) {
  // The event may be null, hence the test before its type is read. Other event types leave the
  // screen stack as it is.
  if (event && event->type == EVENT_ACTION) pop_screen();
}

void create_menu_objects() {
  // The fonts are filled before any object that writes in them is made.
  create_menu_fonts();
  // The root has no parent and covers the whole video screen. It must come before the first
  // build_screen call, which takes it as the parent.
  root = create_object(UI_AREA, nullptr, "Root Object", TAG_POSITION, video_screen_x_min,
                       video_screen_y_min, video_screen_x_max, video_screen_y_max, 0);
  create_exit_screen();
  create_main_screen();
  create_top_ten_screen();
  create_world_screen();
  create_flight_screen();
  // Made here and not in a builder of its own, because the training toggles below are added to it
  // after its own initialiser has run.
  mission_select_screen = build_screen("Missions Select Screen", "menuscrn\\afghan.lbm");
  initialise_mission_select_screen();
  initialise_map_screen();
  create_situation_screen();
  training_infinite_weapons_button =
      create_training_toggle("Training weapons button", 353, 484, "Infinite weapons",
                             notify_training_infinite_weapons);
  training_no_crashes_button = create_training_toggle(
      "training crashes button", 487, 618, "No crashes", notify_training_no_crashes);
  initialise_preferences_screen();
  initialise_log_screen();
  initialise_help_screen();
  // Items 1 to 4 tie each award screen to its Exit button; a new award needs a number of its own
  // that the shared callback knows.
  promotion_screen = create_award_screen("Promo Screen", "menuscrn\\prm_lt.lbm", 1);
  medal_1_screen = create_award_screen("Medal 1 Screen", "menuscrn\\med_red.lbm", 2);
  medal_2_screen = create_award_screen("Medal 2 Screen", "menuscrn\\med_leni.lbm", 3);
  medal_3_screen = create_award_screen("Medal 3 Screen", "menuscrn\\med_gold.lbm", 4);
  initialise_network_preferences_screen();
  blank_screen = create_object(UI_PICTURE, root, nullptr, TAG_PARENT_AREA, TAG_PICTURE_FILE, "",
                               TAG_DISPLAYABLE, 0, TAG_NOTIFY_ONLY, EVENT_DISPLAYABLE_CHANGED, 0);
  initialise_modem_preferences_screen();
  // With the exit screen at the bottom of the stack, leaving the last of the other screens leads
  // to the question whether to quit.
  push_screen_dark(exit_screen);
  initialise_options_button();
  initialise_vehicle_recognition_screen();
}

}  // namespace vrel
