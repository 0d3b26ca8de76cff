// The front end's screens: built once at start-up as picture objects under
// one root, then only shown and hidden through the toolkit's screen stack.
#pragma once
#include <cstdint>

namespace vrel {

struct UiObject;

extern UiObject* root;

// The screens of the way from the main menu to a flight.
extern UiObject* exit_screen;
extern UiObject* world_screen;
extern UiObject* flight_screen;
extern UiObject* situation_screen;
extern UiObject* promotion_screen;
extern UiObject* medal_1_screen;
extern UiObject* medal_2_screen;
extern UiObject* medal_3_screen;
// The empty backdrop a cut-scene plays over.
extern UiObject* blank_screen;

// Their objects that the game flow reaches.
constexpr int32_t TOP_TEN_ROWS = 10;
extern UiObject* quick_start_options;
extern UiObject* exit_or_quit_btn;
extern UiObject* world_screen_vurav_button;
extern UiObject* world_screen_afghan_button;
extern UiObject* world_remote_controlled_box;
extern UiObject* world_exit_button;
extern UiObject* top_ten_names[TOP_TEN_ROWS];
extern UiObject* top_ten_scores[TOP_TEN_ROWS];
extern UiObject* situation_text;
extern UiObject* situation_scroll_bar;
extern UiObject* situation_ok_button;
extern UiObject* situation_exit_button;
extern UiObject* training_infinite_weapons_button;
extern UiObject* training_no_crashes_button;

// Screens of pages still to come, kept as their picture with Exit and GoTo
// so that a player who opens one can come back.
extern UiObject* mission_select_screen;
extern UiObject* log_screen;
extern UiObject* help_screen;
extern UiObject* vehicle_recognition_screen;
extern UiObject* network_screen;

// Builds the fonts, the root and every screen in their fixed order, leaves
// the exit screen as the bottom of the screen stack and adds the GoTo
// buttons.
void create_menu_objects();

// The standard Exit button: 55 by 15 in the parent's bottom-right corner,
// text in menu_11x15, calling notify_exit_button.
UiObject* create_exit_button(UiObject* parent, const char* name, const char* text);

// A button whose pressed look is a picture over the screen's own drawing.
struct PictureButton {
  const char* name;
  int32_t x1, y1, x2, y2;  // relative to the parent, inclusive
  const char* picture;
  void (*callback)(struct UiObject* button, struct InputEvent* event);
};
UiObject* create_picture_button(UiObject* parent, const PictureButton& button);

// An area of clear background with its title in the menu font.
struct AreaPlace {
  int32_t x1, y1, x2, y2;  // relative to the parent, inclusive
};
UiObject* create_titled_area(UiObject* parent, const char* name, const AreaPlace& at, const char* title,
                             int32_t title_y = 3);
// A button of text in the menu font, told of its action.
struct SmallButton {
  int32_t kind;
  const char* text;
  int32_t x1, y1, x2, y2;
  void (*callback)(struct UiObject* button, struct InputEvent* event);
  intptr_t item;
};
UiObject* create_small_button(UiObject* area, const SmallButton& button);

// The top-ten screen's own Exit: back to the screen below.
void notify_top_ten_exit_button(UiObject* button, struct InputEvent* event);

}  // namespace vrel
