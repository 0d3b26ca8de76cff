// The GoTo button every major screen carries, and its pop-up menu of the
// other front-end pages.
#pragma once
#include <cstdint>

namespace vrel {

struct UiObject;
struct InputEvent;

// What the menu's items do, by their value.
enum GoToChoice : int32_t {
  GOTO_HELP = 1,  // no menu offers it
  GOTO_PREFERENCES = 2,
  GOTO_LOGS = 3,
  GOTO_EXIT = 4,  // "Quit", or "Exit" while the quick-start options are open
  GOTO_RECOGNITION = 5,
  GOTO_MAIN = 6,
  GOTO_ANIMATIONS = 7,
};

// The menu's items for the screen a GoTo button sits on.
constexpr int32_t MAX_GOTO_ITEMS = 5;
struct GoToItem {
  int32_t value;
  const char* text;
};
struct GoToItems {
  int32_t count;
  GoToItem items[MAX_GOTO_ITEMS];
};
GoToItems get_options_menu_items(const UiObject* screen);

// Adds a GoTo button to the screen just above its Exit button; a 21st is
// fatal ("too many option buttons").
UiObject* create_options_button(UiObject* screen);
// One on each screen that has one, in their fixed order.
void initialise_options_button();

void notify_options_button(UiObject* button, InputEvent* event);
void notify_options_button_choice(UiObject* menu, InputEvent* event);

// The campaign cut-scene tables: entry n for campaign level n + 3.
constexpr int32_t CAMPAIGN_ANIMATIONS = 8;
extern const char* const vurav_campaign_animations[CAMPAIGN_ANIMATIONS];
extern const char* const afghan_campaign_animations[CAMPAIGN_ANIMATIONS];
extern const char* const korea_campaign_animations[CAMPAIGN_ANIMATIONS];
// "Animations": one table by a draw mod 3 (0 Vurav, 1 Afghan, 2 Korea), then
// one of its entries by a draw mod 8, from the run-time generator.
const char* choose_random_cut_scene();
// Plays an animation file as a cut-scene over the blank screen, the music
// held meanwhile; a missing file plays nothing.
void play_cut_scene(const char* file_name);

}  // namespace vrel
