// The pilot log screen: the user's pilots with the current one's details and
// medals; users and pilots chosen, created, renamed and deleted. It can only
// be left with an active current pilot.
#pragma once
#include <cstdint>

namespace vrel {

struct UiObject;
struct InputEvent;

// The objects other screens and the tests reach.
extern UiObject* log_screen_error_box;
extern UiObject* log_screen_error_text;
extern UiObject* log_screen_rename_box;
extern UiObject* log_screen_rename_title;
extern UiObject* log_screen_rename_text;
extern UiObject* log_entries;
extern UiObject* log_detail_heading;
extern UiObject* log_detail;
extern UiObject* log_create_button;
extern UiObject* log_users[10];
extern UiObject* log_medal_honor;
extern UiObject* log_medal_cross;
extern UiObject* log_medal_bstar;

// Builds the screen under the root (the menus' start-up).
void initialise_log_screen();
void update_log_screen();
// The user's radio button on, the others off.
void set_current_user_log(int32_t user);
// 1 lets the screen close.
int can_exit_log_screen();

void notify_log_screen(UiObject* screen, InputEvent* event);
void notify_log_users(UiObject* button, InputEvent* event);
void notify_log_entries(UiObject* entries, InputEvent* event);
void notify_log_create_button(UiObject* button, InputEvent* event);
// Asks first: the first press names the pilot, a second one deletes it.
void notify_log_delete_button(UiObject* button, InputEvent* event);
void notify_log_rename_button(UiObject* button, InputEvent* event);
void notify_log_user_rename_button(UiObject* button, InputEvent* event);
void notify_log_screen_rename_text(UiObject* text, InputEvent* event);
void notify_log_screen_rename_user_text(UiObject* text, InputEvent* event);
void notify_exit_log_screen(UiObject* button, InputEvent* event);

}  // namespace vrel
