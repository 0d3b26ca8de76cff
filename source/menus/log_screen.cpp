/*
 * Runs the screen on which a user's pilots are listed, picked, created, renamed and deleted. The
 * event handlers change the pilot data through the log calls and then call update_log_screen,
 * which rebuilds the list, medals and details from current_log and pilot_logs, so the screen
 * objects are never the source of the data. One rename box serves both pilot and user names, and
 * the notify routine installed when it opens decides which of them Enter changes.
 * initialise_log_screen has to run first, as it creates the objects that the handlers work on.
 */
#include "source/menus/log_screen.h"

#include <cstdio>
#include <string>
#include <vector>

#include "library/graphics/picture.h"
#include "library/graphics/sprites.h"
#include "library/system/files.h"
#include "library/system/input.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "source/menus/campaign.h"
#include "source/menus/game_flow.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/menu_screens.h"
#include "source/menus/missions.h"
#include "source/menus/pilot_log.h"

namespace vrel {

// All of these are null until initialise_log_screen has run. update_log_screen takes a null
// log_entries to mean that the screen isn't built yet.
UiObject* log_screen_error_box = nullptr;
UiObject* log_screen_error_text = nullptr;
UiObject* log_screen_rename_box = nullptr;
UiObject* log_screen_rename_title = nullptr;
UiObject* log_screen_rename_text = nullptr;
UiObject* log_entries = nullptr;
UiObject* log_detail_heading = nullptr;
UiObject* log_detail = nullptr;
UiObject* log_create_button = nullptr;
UiObject* log_users[LOG_USERS] = {};
UiObject* log_medal_honor = nullptr;
UiObject* log_medal_cross = nullptr;
UiObject* log_medal_bstar = nullptr;

namespace {

// Counted in bytes without the terminator. edit_entry swallows further characters once the text is
// this long.
constexpr int32_t RENAME_TEXT_LIMIT = 30;
constexpr int32_t TICKS_PER_SECOND = 200;
// 200 ticks a second times 3600 seconds.
constexpr int32_t TICKS_PER_HOUR = 720000;

// The size fixes both the picture's share of the common pixel buffer and the size of its sprite,
// at one byte a pixel.
struct MedalPicture {
  const char* file;
  int32_t width, height;
};
// The order is honor, cross, bstar: load_medal_sprites pairs these rows with the sprites by index,
// and update_log_screen uses the same order for the medal numbers 0 to 2.
constexpr MedalPicture MEDAL_PICTURES[3] = {
    {"menuscrn\\med_red.bbm", 73, 76},
    {"menuscrn\\med_leni.bbm", 56, 85},
    {"menuscrn\\med_gold.bbm", 49, 85},
};

// Kept for the program: the medal pictures and the pilot a Delete press
// asked about (a second press on the same pilot deletes it).
struct LogScreenState {
  // Holds the pixels that the three sprites point into. Resizing it after loading would leave
  // their pointers dangling.
  std::vector<uint8_t> log_medals_area;
  Sprite medal_honor, medal_cross, medal_bstar;
  // Only compared with current_log, never followed. Null means that no question is open.
  const PilotLog* delete_asked;
};
LogScreenState log_screen_state;

// A null object is skipped, so callers needn't check whether the screen has been built.
void show(UiObject* object, int32_t displayable) {
  if (object) set_object_displayable(object, displayable);
}

bool is_action(const InputEvent* event) { return event && event->type == EVENT_ACTION; }

// Both steps belong together: the first stops keys from going to the rename text, the second
// updates the cursor to match.
void drop_focus() {
  keyboard_object = nullptr;
  update_keyboard_cursor(nullptr);
}

// Forgetting the asked pilot is part of closing the boxes: once the question is gone from the
// screen, the next Delete press has to ask again.
void hide_boxes() {
  show(log_screen_rename_box, 0);
  show(log_screen_error_box, 0);
  log_screen_state.delete_asked = nullptr;
}

// The two boxes share the same place on the screen, so the rename box is hidden before the error
// box appears. The focus goes first, as the rename text must not take keys while it is out of
// sight.
void show_error(const char* text) {
  drop_focus();
  show(log_screen_rename_box, 0);
  show(log_screen_error_box, 1);
  set_object_text(log_screen_error_text, text);
}

// Loads the three pictures into one buffer, one after the other. The sizes give 5548, 4760 and
// 4165 bytes, so the pictures start at 0, 5548 and 10308 in a buffer of 14473.
void load_medal_sprites() {
  std::size_t total = 0;
  for (const MedalPicture& m : MEDAL_PICTURES) total += static_cast<std::size_t>(m.width) * m.height;
  // The buffer gets its full size before any pointer into it is taken, because a later growth
  // could move it.
  log_screen_state.log_medals_area.assign(total, 0);
  Sprite* sprites[3] = {&log_screen_state.medal_honor, &log_screen_state.medal_cross,
                        &log_screen_state.medal_bstar};
  uint8_t* at = log_screen_state.log_medals_area.data();
  uint8_t palette[768];
  for (int32_t i = 0; i < 3; ++i) {
    const MedalPicture& m = MEDAL_PICTURES[i];
    // As the screens' own pictures: a missing one is not drawn, a broken
    // one is fatal.
    uint8_t* buffer = at;
    const bool present = file_exists(m.file) != 0;
    // The loader is given the address of a copy, so `at` still marks the start of this picture's
    // share whatever happens to the copy.
    if (present) load_lbm_graphics(m.file, &buffer, m.width, m.height, 0, palette, nullptr, nullptr);
    *sprites[i] = Sprite{m.width, m.height, 0, 0, present ? at : nullptr};
    // Moves on for a missing picture too, which keeps the places of the later ones fixed.
    at += static_cast<std::size_t>(m.width) * m.height;
  }
}

// Writes hours, minutes and seconds, dropping the odd ticks. 1000000 ticks are 1 hour with 280000
// left over, which is 1400 seconds, giving "01:23:20". Hours above 99 simply take more digits, and
// the largest int32_t still fits the callers' 16 bytes.
void format_ticks(char* buffer, std::size_t size, int32_t ticks) {
  const int32_t hours = ticks / TICKS_PER_HOUR;
  const int32_t seconds = (ticks % TICKS_PER_HOUR) / TICKS_PER_SECOND;
  std::snprintf(buffer, size, "%02d:%02d:%02d", hours, seconds / 60, seconds % 60);
}

// Level 0 and every value outside 1 to 3 read as "Active".
const char* campaign_state(const PilotLog* log, int32_t map) {
  switch (get_log_campaign_level(log, map)) {
    case 3: return "Inactive";
    case 2: return "Retreat";
    case 1: return "Facing Defeat";
    default: return "Active";
  }
}

// Builds the right-hand column, whose lines must match the headings set in update_log_screen one
// for one, including the empty line after the Vurav campaign. A change to either text needs the
// same change in the other.
std::string detail_text(const PilotLog* log) {
  if (!log) return "No Detail...";
  char total[16], combat[16];
  format_ticks(total, sizeof total, get_log_total_time(log));
  format_ticks(combat, sizeof combat, get_log_combat_time(log));
  const bool afghan = get_log_campaign_won(log, MAP_AFGHAN) != 0;
  const bool vurav = get_log_campaign_won(log, MAP_VURAV) != 0;
  // The comma appears only when both campaigns are won, giving "Afghan, Vurav". With neither won
  // the last line stays empty.
  const std::string won = std::string(afghan ? "Afghan" : "") + (afghan && vurav ? ", " : "") +
                          (vurav ? "Vurav" : "");
  char text[512];
  std::snprintf(text, sizeof text, "%s\n%s\n%s\n%d\n%d\n%d\n%d\n%s\n\n%s\n%s",
                get_log_status_string(log), total, combat, get_log_total_missions(log),
                get_log_outstanding_missions(log), get_log_success_missions(log),
                get_log_failed_missions(log), campaign_state(log, MAP_VURAV),
                campaign_state(log, MAP_AFGHAN), won.c_str());
  return text;
}

// Walks the whole list on each call, so the result is right straight after a pilot is created or
// destroyed.
int32_t log_count() {
  int32_t n = 0;
  for (PilotLog* log = get_first_log(); log; log = get_next_log(log)) ++n;
  return n;
}

// The rename box over the error box, taking the keys with the handler.
void open_rename_box(const char* title, const char* text, UiNotifyRoutine handler) {
  set_object_text(log_screen_rename_title, title);
  set_object_text(log_screen_rename_text, text);
  // The same text object is used for pilots and users, so the handler must be set on every
  // opening. Otherwise Enter would go to the one used last.
  set_object_notify(log_screen_rename_text, handler);
  keyboard_object = log_screen_rename_text;
  update_keyboard_cursor(log_screen_rename_text);
  show(log_screen_error_box, 0);
  show(log_screen_rename_box, 1);
  // Opening the rename box hides the delete question, so the question no longer counts as asked.
  log_screen_state.delete_asked = nullptr;
}

// Callers check first that there are fewer than USER_LOGS pilots. The new pilot is made current
// before the box opens, because the rename handler works on current_log. It is also saved at once,
// so Escape in the box keeps the pilot under the name it was created with.
void create_log_from_screen() {
  PilotLog* log = create_log();
  set_log_rank(log, PILOT_RANK_SERGEANT);
  set_log_status(log, PILOT_STATUS_ACTIVE);
  set_current_log(log);
  open_rename_box("Name Log", get_log_name(log), notify_log_screen_rename_text);
  save_log(log);
  update_log_screen();
}

// The character of a key press, or 0 for what the entry ignores.
int32_t entry_character(const InputEvent* event) {
  if (!event || event->type != EVENT_KEY) return 0;
  return event->x;
}

// Backspace and plain characters edit the text; 1 when the key was one of
// them.
bool edit_entry(UiObject* text, int32_t character) {
  // An object without text is edited as an empty string, since a std::string can't be built from
  // null.
  std::string s = get_object_text(text) ? get_object_text(text) : "";
  if (character == 8) {
    if (!s.empty()) s.pop_back();
  } else if (character == 10 || character == 27) {
    // Enter (10) and Escape (27) are left to the calling handler, which tells them apart. The text
    // is not touched, so the handler can still read what was typed.
    return false;
  } else if (static_cast<int32_t>(s.size()) < RENAME_TEXT_LIMIT) {
    s.push_back(static_cast<char>(character));
  }
  // Reached even when nothing changed, as with Backspace on an empty text or a 31st character.
  // Such keys still count as handled and don't close the box.
  set_object_text(text, s.c_str());
  update_keyboard_cursor(text);
  return true;
}

}  // namespace

// Creates parents before their children, as each object is attached to one that already exists.
// The screen starts hidden, and its contents are filled in by update_log_screen when it is shown.
void initialise_log_screen() {
  log_screen = create_object(UI_PICTURE, root, "Log Screen", TAG_PARENT_AREA, TAG_PICTURE_FILE,
                             "menuscrn\\log.lbm", TAG_DISPLAYABLE, 0, TAG_NOTIFY_ONLY,
                             EVENT_DISPLAYABLE_CHANGED, TAG_NOTIFY, notify_log_screen, 0);
  log_screen_error_box = create_object(UI_BOX, log_screen, "Log Screen Error Box", TAG_MOVE, 353,
                                       200, TAG_SIZE, 267, 50, TAG_CLOSE_BOX, TAG_MOVEABLE, 0,
                                       TAG_FOREGROUND, 1, TAG_DISPLAYABLE, 0, 0);
  log_screen_error_text = create_object(UI_TEXT, log_screen_error_box, "Log Screen Error Text",
                                        TAG_MOVE, 2, 20, TAG_SIZE, 300, 100, TAG_FONT,
                                        &menu_11x15, TAG_TEXT, "No Error", TAG_INTERACTION, 0, 0);
  UiObject* users_area = create_object(UI_AREA, log_screen, "Log Users area", TAG_POSITION, 350,
                                       43, 620, 118, TAG_CLEAR, 1, TAG_INTERACTION, 0, 0);
  UiObject* button_area = create_object(UI_AREA, log_screen, "Log log area", TAG_POSITION, 350,
                                        137, 531, 176, TAG_CLEAR, 1, TAG_INTERACTION, 0, 0);
  for (int32_t n = 0; n < LOG_USERS; ++n) {
    char text[16];
    std::snprintf(text, sizeof text, "User %d", n + 1);
    // Three columns 89 pixels apart and rows 18 apart: n = 4 lands at 92, 21. The tenth button
    // stands alone in the fourth row at y 57, which leaves room for "Rename user" on its right.
    // The item n is what notify_log_users reads back.
    log_users[n] = create_object(UI_RADIO_BUTTON, users_area, "Log user", TAG_MOVE,
                                 3 + 89 * (n % 3), 3 + 18 * (n / 3), TAG_SIZE, 86, 15, TAG_FONT,
                                 &menu_11x15, TAG_TEXT, text, TAG_ITEM, n, TAG_NOTIFY_ONLY,
                                 EVENT_ACTION, TAG_NOTIFY, notify_log_users, 0);
  }
  // Pointer moves are asked for besides button presses so that the selection can follow a drag.
  log_entries = create_object(UI_TEXT, log_screen, "Log Entries", TAG_MOVE, 25, 50, TAG_SIZE, 293,
                              225, TAG_FONT, &menu_11x18, TAG_TEXT, "No Logs...", TAG_BACKGROUND,
                              1, TAG_SELECTABLE, 1, TAG_NOTIFY_ONLY, EVENT_MOUSE_BUTTON,
                              TAG_NOTIFY_ALSO, EVENT_POINTER_MOVE, TAG_NOTIFY, notify_log_entries, 0);
  log_screen_rename_box = create_object(UI_BOX, log_screen, "Log Rename", TAG_MOVE, 353, 200,
                                        TAG_SIZE, 267, 50, TAG_MOVEABLE, 0, TAG_FOREGROUND, 1,
                                        TAG_DISPLAYABLE, 0, 0);
  log_screen_rename_title = create_object(UI_TEXT, log_screen_rename_box, "Log Rename Text",
                                          TAG_MOVE, 24, 4, TAG_SIZE, 200, 20, TAG_TEXT,
                                          "Rename Pilot", TAG_FONT, &menu_11x15, TAG_INTERACTION,
                                          0, 0);
  log_screen_rename_text = create_object(UI_TEXT, log_screen_rename_box, "Log Rename Text",
                                         TAG_MOVE, 4, 20, TAG_SIZE, 200, 20, TAG_TEXT,
                                         "Rename Text", TAG_FONT, &menu_11x15, TAG_NOTIFY_ONLY,
                                         EVENT_KEY, TAG_NOTIFY, notify_log_screen_rename_text, 0);
  log_detail_heading = create_object(UI_TEXT, log_screen, "Log Detail headings", TAG_MOVE, 28,
                                     276, TAG_SIZE, 162, 200, TAG_FONT, &menu_11x15, TAG_TEXT,
                                     "No Detail...", TAG_BACKGROUND, 1, 0);
  // A few pixels right of the headings' place: the longest heading in the
  // menu font reaches it.
  log_detail = create_object(UI_TEXT, log_screen, "Log Detail details", TAG_MOVE, 190, 276,
                             TAG_SIZE, 130, 200, TAG_FONT, &menu_11x15, TAG_TEXT, "No Detail...",
                             TAG_BACKGROUND, 1, 0);
  struct Button {
    UiObject* parent;
    const char* name;
    int32_t x1, y1, x2, y2;
    const char* text;
    UiNotifyRoutine callback;
  };
  const Button buttons[] = {
      {button_area, "Log Create", 3, 21, 89, 36, "Create", notify_log_create_button},
      {button_area, "Log Delete", 92, 21, 178, 36, "Delete", notify_log_delete_button},
      {button_area, "Log Rename", 3, 3, 178, 18, "Rename pilot", notify_log_rename_button},
      {users_area, "User Rename", 136, 57, 267, 72, "Rename user", notify_log_user_rename_button},
  };
  for (const Button& b : buttons) {
    UiObject* o = create_object(UI_PUSH_BUTTON, b.parent, b.name, TAG_POSITION, b.x1, b.y1, b.x2,
                                b.y2, TAG_FONT, &menu_11x15, TAG_TEXT, b.text, TAG_NOTIFY_ONLY,
                                EVENT_ACTION, TAG_NOTIFY, b.callback, 0);
    // This button alone is kept, because update_log_screen hides it while the list is full.
    if (b.callback == notify_log_create_button) log_create_button = o;
  }
  UiObject* exit = create_exit_button(log_screen, "Log Exit", "Exit");
  // Puts this screen's own check in place of the exit button's routine. notify_exit_log_screen
  // calls notify_exit_button itself when leaving is allowed.
  set_attr(exit, TAG_NOTIFY, notify_exit_log_screen, 0);
  load_medal_sprites();
  struct Medal {
    UiObject** object;
    int32_t x1, y1, x2, y2;
    Sprite* sprite;
  };
  // The objects are given the addresses of sprites in log_screen_state, which lasts as long as the
  // program. They start hidden until update_log_screen finds the medal in the current log.
  const Medal medals[] = {
      {&log_medal_honor, 491, 197, 564, 273, &log_screen_state.medal_honor},
      {&log_medal_cross, 436, 199, 492, 284, &log_screen_state.medal_cross},
      {&log_medal_bstar, 563, 195, 612, 280, &log_screen_state.medal_bstar},
  };
  for (const Medal& m : medals) {
    *m.object = create_object(UI_SPRITE, log_screen, "medal sprite", TAG_POSITION, m.x1, m.y1,
                              m.x2, m.y2, TAG_SPRITE, m.sprite, TAG_INTERACTION, 0,
                              TAG_DISPLAYABLE, 0, 0);
  }
  set_current_user_log(pilot_logs.current_user_log);
}

// Buttons not yet created are skipped. A number outside the range turns every button off.
void set_current_user_log(int32_t user) {
  for (int32_t n = 0; n < LOG_USERS; ++n)
    if (log_users[n]) set_object_on(log_users[n], n == user);
}

// Brings the whole screen in line with the pilot data, and is called after each change to it. It
// leaves the boxes and the keyboard focus alone, so create_log_from_screen can call it with the
// rename box open.
void update_log_screen() {
  if (!log_entries) return;
  set_object_text_selected_line(log_entries, -1);
  for (int32_t n = 0; n < LOG_USERS; ++n) set_object_text(log_users[n], pilot_logs.log_user_name[n]);
  set_current_user_log(pilot_logs.current_user_log);
  std::string lines;
  int32_t line = 0, selected = -1;
  // One line for each pilot in list order, with line breaks only between them. `selected` stays -1
  // when the current log isn't in the list.
  for (PilotLog* log = get_first_log(); log; log = get_next_log(log), ++line) {
    if (line) lines += '\n';
    lines += get_log_long_name(log);
    if (log == current_log) selected = line;
  }
  set_object_text(log_entries, lines.c_str());
  // Set only after the new text is in place, since the line number refers to that text.
  set_object_text_selected_line(log_entries, selected);
  UiObject* medals[3] = {log_medal_honor, log_medal_cross, log_medal_bstar};
  // Without a current pilot all three medals are hidden, and get_log_medal isn't called.
  for (int32_t i = 0; i < 3; ++i) show(medals[i], current_log && get_log_medal(current_log, i));
  // Comes before detail_text below, which reads its figures from the same log.
  if (current_log) update_log(current_log);
  show(log_create_button, log_count() < USER_LOGS);
  set_object_text(log_detail_heading,
                  "Status:\nTotal time:\nCombat time:\nTotal combat missions:\nOutstanding "
                  "missions:\nSuccessful missions:\nFailed missions:\nVurav Campaign:\n\nAfghan "
                  "Campaign:\nCampaigns Won:");
  set_object_text(log_detail, detail_text(current_log).c_str());
}

// A nonzero z means the screen has just been shown: its contents are refreshed and any box or
// focus from the last visit is cleared. Hiding it saves the logs.
void notify_log_screen(UiObject*, InputEvent* event) {
  if (!event || event->type != EVENT_DISPLAYABLE_CHANGED) return;
  if (event->z) {
    update_log_screen();
    if (current_log) save_campaign_data(current_log);
    drop_focus();
    hide_boxes();
  } else {
    save_logs();
  }
}

void notify_log_users(UiObject* button, InputEvent* event) {
  if (!is_action(event)) return;
  // The pilots listed now belong to another user, so an open question or rename box is closed
  // before the list is rebuilt.
  change_user_log(static_cast<int32_t>(get_object_item(button)));
  hide_boxes();
  update_log_screen();
}

// A press or a drag with the button held picks the pilot under the pointer. A press on a free line
// below the last pilot creates a new one, if there is room.
void notify_log_entries(UiObject* entries, InputEvent* event) {
  if (!event) return;
  const bool press = event->type == EVENT_MOUSE_BUTTON && event->z == 1;
  const bool drag = event->type == EVENT_POINTER_MOVE && (event->z & 1);
  if (!press && !drag) return;
  const int32_t height = entries->text.font ? entries->text.font->cell_height : 1;
  const int32_t line = get_object_relative_y(entries, event->y) / height + entries->text.start_line;
  set_object_text_selected_line(entries, line);
  if (PilotLog* log = select_log(line)) {
    // A drag sends many moves within the same line, and these would otherwise rebuild the screen
    // each time. A fresh press goes on, so it still closes the boxes.
    if (log == current_log && drag) return;
    set_current_log(log);
    drop_focus();
    hide_boxes();
    update_log_screen();
  } else if (line >= 0 && line < USER_LOGS && press && log_count() < USER_LOGS) {
    create_log_from_screen();
  }
}

void notify_log_create_button(UiObject*, InputEvent* event) {
  if (is_action(event) && log_count() < USER_LOGS) create_log_from_screen();
}

// Deletes only on the second press for the same pilot. If another pilot has become current in
// between, the pointers differ and the question is asked anew.
void notify_log_delete_button(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  if (!current_log) {
    show_error("No Current Log");
    return;
  }
  if (get_log_indestructable(current_log)) {
    show_error("Current Log Indestructable");
    return;
  }
  if (log_screen_state.delete_asked != current_log) {
    std::string ask = std::string("Delete ") + get_log_long_name(current_log) + "?\nPress Delete again";
    show_error(ask.c_str());
    log_screen_state.delete_asked = current_log;
    return;
  }
  // The hide_boxes call that follows also clears delete_asked, which would otherwise keep pointing
  // at the destroyed log.
  destroy_log(current_log);
  hide_boxes();
  update_log_screen();
}

// The null check must stay first, as the later tests read the current log.
void notify_log_rename_button(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  if (!current_log) {
    show_error("No Current Log");
  } else if (get_log_status(current_log) != PILOT_STATUS_ACTIVE) {
    show_error("Current Log Not Active");
  } else if (get_log_indestructable(current_log)) {
    show_error("Cannot Rename Pilot");
  } else {
    open_rename_box("Rename Log", get_log_name(current_log), notify_log_screen_rename_text);
  }
}

void notify_log_user_rename_button(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  open_rename_box("Rename User", pilot_logs.log_user_name[pilot_logs.current_user_log],
                  notify_log_screen_rename_user_text);
}

void notify_log_screen_rename_text(UiObject* text, InputEvent* event) {
  const int32_t character = entry_character(event);
  // Ignored events and edited text end here, so only Enter and Escape get further.
  if (character == 0 || edit_entry(text, character)) return;
  drop_focus();
  show(log_screen_rename_box, 0);
  if (character == 27 || !current_log) return;
  const char* name = get_object_text(text);
  // A pilot is never left without a name: an empty entry becomes "de Fault".
  set_log_name(current_log, name && *name ? name : "de Fault");
  save_log(current_log);
  set_current_log(current_log);
  update_log_screen();
}

void notify_log_screen_rename_user_text(UiObject* text, InputEvent* event) {
  const int32_t character = entry_character(event);
  if (character == 0 || edit_entry(text, character)) return;
  drop_focus();
  show(log_screen_rename_box, 0);
  if (character == 27) return;
  const char* name = get_object_text(text);
  // The size includes the terminator, so a longer name is cut to LOG_USER_NAME_LENGTH characters.
  // An empty name is accepted here, unlike for pilots.
  std::snprintf(pilot_logs.log_user_name[pilot_logs.current_user_log], LOG_USER_NAME_LENGTH + 1,
                "%s", name ? name : "");
  save_logs();
  update_log_screen();
}

// A result of 0 has two meanings: leaving was refused and an error is showing, or, in the campaign
// flow, this function has already left the screen itself.
int can_exit_log_screen() {
  if (current_log && get_log_status(current_log) == PILOT_STATUS_ACTIVE) {
    hide_boxes();
    if (get_game_flow() != GAME_FLOW_CAMPAIGN) return 1;
    // The pilot's campaign data is restored before the missions start, and the screen is popped
    // first. Returning 0 then keeps notify_exit_log_screen from passing the press on to the exit
    // button as well.
    restore_campaign_data(current_log);
    pop_screen();
    do_campaign_missions();
    return 0;
  }
  show_error(current_log ? "Log Not Active" : "No Current Log");
  return 0;
}

void notify_exit_log_screen(UiObject* button, InputEvent* event) {
  // Only a press is checked; other events go straight to the common exit handler.
  if (is_action(event) && !can_exit_log_screen()) return;
  notify_exit_button(button, event);
}

}  // namespace vrel
