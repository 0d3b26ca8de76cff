/*
 * Builds the two-player set-up screen and turns presses on it into settings, engine jobs and
 * network calls. Handlers write choices to modem.settings and two_player_setup, save some as
 * preferences and start jobs on the engine; refresh_modem_screen brings the engine's messages,
 * marks and link state back to the controls. A partner's option enters through
 * press_partner_option and runs the same handler as a local press, told apart by y being -1. The
 * screen has to be built before its controls are used, and each time it is shown do_preamble runs.
 * The text fields share keyboard_object, so one is open at a time.
 */
#include "source/menus/modem_screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/graphics/text.h"
#include "library/install/install_lib.h"
#include "library/network/net.h"
#include "library/os/byte_port.h"
#include "library/system/input.h"
#include "library/system/secure_link.h"
#include "library/system/serial_comms.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "library/ui/ui_widgets.h"
#include "source/drone/player_drone.h"
#include "source/game_loop.h"
#include "source/game_state.h"
#include "source/menus/front_end.h"
#include "source/menus/game_flow.h"
#include "source/menus/map_screen.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/menu_screens.h"
#include "source/menus/modem_control.h"
#include "source/menus/network_screen.h"
#include "source/models/arcade_model.h"
#include "source/zknet/links.h"
#include "source/zknet/net_messages.h"
#include "source/zknet/serial_link.h"

namespace vrel {

UiObject* modem_screen = nullptr;
UiObject* start_game_button = nullptr;
ModemScreenState modem_screen_state;
ModemScreenControls modem_controls;

namespace {

constexpr int32_t ENTRY_TEXT_LIMIT = 50;
// The pixel limits are the inner widths of the fields: the phone and command fields span x 72 to
// 285, which is 214 pixels, and the phone book's name field spans 72 to 158, which is 87.
constexpr int32_t ENTRY_PIXEL_LIMIT = 214;
constexpr int32_t NAME_TEXT_LIMIT = 20;
constexpr int32_t NAME_PIXEL_LIMIT = 87;
constexpr int32_t KEY_BACKSPACE = 8, KEY_ENTER = 13, KEY_ESCAPE = 27;
constexpr const char* PHONE_CHARACTERS = "%*+,-0123456789\\";
// These are indexes into BAUD_NAMES and the baud buttons, not rates; modem.settings.baud_rate and
// the BAUD_RATE preference hold the same index.
constexpr int32_t BAUD_9600 = 1, BAUD_14400 = 2, BAUD_19200 = 3, BAUD_28800 = 4;

ModemScreenControls& c = modem_controls;

// A null event counts as no action, so handlers that begin with this test, or with local_action,
// may read the event's fields afterwards.
bool is_action(const InputEvent* e) { return e && e->type == EVENT_ACTION; }
// The partner's press, replayed here: never sent back.
bool from_partner(const InputEvent* e) { return e && e->y == -1; }
// What only this machine's player may press.
bool local_action(const InputEvent* e) { return is_action(e) && !from_partner(e); }

// Null objects are passed over here and in on(), so a group can be switched even where one of its
// controls was not created.
void show(UiObject* o, int32_t on) {
  if (o) set_object_displayable(o, on);
}
void on(UiObject* o, int32_t value) {
  if (o) set_object_on(o, value);
}
bool is_on(const UiObject* o) { return o && get_object_on(o); }
// Gives an empty string for a missing object or text, which lets callers test the first character
// with [0] without a null check.
const char* text_of(const UiObject* o) {
  const char* t = o ? get_object_text(o) : nullptr;
  return t ? t : "";
}

// The index of the group's button that is on, or -1.
template <typename Group>
int32_t on_index(const Group& group) {
  // The position in the group is itself the setting: the third weather button gives 2. Should more
  // than one button be on, the first one counts.
  int32_t i = 0;
  for (const UiObject* b : group) {
    if (is_on(b)) return i;
    ++i;
  }
  return -1;
}
// Turns on the button at the chosen index and turns all the others off. An index outside the
// group, such as -1, clears the whole group, which is how the channels and the phone book are left
// without a choice.
template <typename Group>
void choose(const Group& group, int32_t chosen) {
  int32_t i = 0;
  for (UiObject* b : group) on(b, i++ == chosen);
}
// Frozen, a group shows only its choice.
template <typename Group>
void freeze(const Group& group) {
  // Visibility follows the on state at this moment, so the choice has to be set before freezing; a
  // group with nothing on disappears entirely. enable() brings the buttons back without changing
  // which one is on.
  for (UiObject* b : group) show(b, is_on(b));
}
template <typename Group>
void enable(const Group& group) {
  for (UiObject* b : group) show(b, 1);
}

// Callers give a width and height while TAG_POSITION takes inclusive corners, hence the minus one:
// x 19 with width 290 ends at 308. A caller that has to change the title later passes title_object
// to keep the text object, as the command box does.
UiObject* create_area(const char* name, int32_t x, int32_t y, int32_t width, int32_t height,
                      const char* title, UiObject** title_object = nullptr) {
  UiObject* area = create_object(UI_AREA, modem_screen, name, TAG_POSITION, x, y, x + width - 1,
                                 y + height - 1, TAG_CLEAR, 1, TAG_INTERACTION, 0, 0);
  if (title) {
    UiObject* t = create_object(UI_TEXT, area, title, TAG_MOVE, 3, 3, TAG_FONT, &menu_11x15,
                                TAG_TEXT, title, TAG_AUTO_SIZE, TAG_INTERACTION, 0, 0);
    if (title_object) *title_object = t;
  }
  return area;
}

// Controls report EVENT_ACTION only, so the handlers get presses and no other events. The item is
// a value the handler can read back from the button, as the connection types are.
UiObject* create_control(int32_t kind, UiObject* area, const char* name, const char* text,
                         int32_t x1, int32_t y1, int32_t x2, int32_t y2, UiNotifyRoutine callback,
                         intptr_t item = 0) {
  return create_object(kind, area, name, TAG_POSITION, x1, y1, x2, y2, TAG_FONT, &menu_11x15,
                       TAG_TEXT, text, TAG_ITEM, item, TAG_NOTIFY_ONLY, EVENT_ACTION, TAG_NOTIFY,
                       callback, 0);
}

// Fields start hidden and report keys rather than presses. Each one lies over a button that shows
// the finished text, and it becomes visible only while that text is being edited.
UiObject* create_field(UiObject* area, const char* name, int32_t x1, int32_t y1, int32_t x2,
                       int32_t y2, UiNotifyRoutine callback) {
  return create_object(UI_TEXT, area, name, TAG_POSITION, x1, y1, x2, y2, TAG_FONT, &menu_11x15,
                       TAG_TEXT, "", TAG_BACKGROUND, 1, TAG_DISPLAYABLE, 0, TAG_NOTIFY_ONLY,
                       EVENT_KEY, TAG_NOTIFY, callback, 0);
}

// The global keyboard_object is the only record of an open field. field_open() tests that pointer,
// so whatever holds the keyboard blocks a second field from opening.
void take_keyboard(UiObject* field) {
  keyboard_object = field;
  update_keyboard_cursor(field);
}
void release_keyboard() {
  keyboard_object = nullptr;
  update_keyboard_cursor(nullptr);
}
bool field_open() { return keyboard_object != nullptr; }
bool modem_job_running() { return modem.modem_message_type != MODEM_JOB_NONE; }

void save_setting(const char* key, int32_t value) { set_preferences_int(key, value); }

// --- the baud rates ------------------------------------------------------------

constexpr const char* BAUD_NAMES[8] = {"2400",  "9600",  "14400", "19200",
                                       "28800", "38400", "57600", "115200"};

// Six rates in two rows of three for the modems that cannot take 14400 and
// 28800; else all eight in two rows of four.
void apply_baud_layout() {
  ModemScreenState& s = modem_screen_state;
  int32_t& baud = modem.settings.baud_rate;
  if (s.us_robotics == 1) {
    // A rate that is about to be hidden is replaced by the next lower one: index 2 (14400) becomes
    // 1 (9600), and index 4 (28800) becomes 3 (19200). This has to come before choose() below, or
    // the group would have its choice on a hidden button. Only the setting in memory changes, not
    // the saved preference.
    if (baud == BAUD_14400) baud = BAUD_9600;
    if (baud == BAUD_28800) baud = BAUD_19200;
    struct Place { int32_t rate, x, width, y; };
    constexpr Place SIX[] = {{0, 70, 70, 3},  {1, 143, 71, 3},  {3, 217, 70, 3},
                             {5, 70, 70, 21}, {6, 143, 71, 21}, {7, 217, 70, 21}};
    // Table entries name the rate's index, so the buttons keep their place in c.baud_rate and
    // on_index still returns the right rate, although 2 and 4 are skipped on the screen.
    for (const Place& p : SIX) {
      set_object_position(c.baud_rate[p.rate], p.x, p.y, p.x + p.width - 1, p.y + 14);
      show(c.baud_rate[p.rate], 1);
    }
    show(c.baud_rate[BAUD_14400], 0);
    show(c.baud_rate[BAUD_28800], 0);
  } else {
    for (int32_t n = 0; n < 8; ++n) {
      // Four columns 55 pixels apart: index 5 (38400) falls in column 1 of the second row, at x
      // 125 and y 21.
      const int32_t x = 70 + 55 * (n % 4), y = n < 4 ? 3 : 21;
      set_object_position(c.baud_rate[n], x, y, x + 51, y + 14);
      show(c.baud_rate[n], 1);
    }
  }
  choose(c.baud_rate, baud);
}

// --- groups ---------------------------------------------------------------------

void initialise_modem_user_interface(int32_t shown) {
  for (UiObject* o : {c.graphic1, c.graphic2, c.phone_number_box, c.dial_type_box, c.answer_box,
                      c.command_box, c.dial_box, c.phone_book_box})
    show(o, shown);
}

// Always hides the second background and sets the first one by its argument, while
// initialise_modem_user_interface switches both. The order of the two calls therefore matters: to
// show the modem's controls call that routine after this one, and to leave the modem call it with
// 0 before this one, otherwise a background ends up wrong.
void initialise_serial_or_network_user_interface(int32_t serial) {
  show(c.graphic1, serial);
  for (UiObject* o : {c.com_port_box, c.port_interrupt_box, c.baud_rate_box, c.modem_type_box})
    show(o, serial);
  show(c.channel_box, !serial);
  show(c.graphic2, 0);
}

std::array<UiObject*, 3> connection_buttons() { return {c.direct, c.modem, c.network}; }

// Converts an IRQ number into the index of its button, the form in which port_interrupt is kept:
// IRQ 3 is index 1 and IRQ 4 is index 2. For another number no button stays on and the setting is
// left as it was.
void initialise_port_interrupt_number(int32_t irq) {
  int32_t chosen = -1;
  if (irq == 3) chosen = 1;
  if (irq == 4) chosen = 2;
  choose(c.port_irq, chosen);
  if (chosen >= 0) modem.settings.port_interrupt = chosen;
}

void set_connection_button(int32_t type) {
  on(c.direct, type == TWO_PLAYER_CABLE);
  on(c.modem, type == TWO_PLAYER_MODEM);
  on(c.network, type == TWO_PLAYER_NETWORK);
}

bool network_installed() { return network_transport().network != NETWORK_NONE; }

// Sets the transport's network to NETWORK_NONE after the removal, so network_installed() turns
// false and a second call does nothing.
void remove_installed_network() {
  if (!network_installed()) return;
  remove_network();
  network_transport().network = NETWORK_NONE;
}

// The port's device as the preferences map it, so that a player sees what
// "Com n" opens here.
void show_port_device(int32_t port) {
  char line[MODEM_MESSAGE_LINE_SIZE];
  std::snprintf(line, sizeof line, "Com %d: %s", port + 1, get_serial_port_name(port));
  add_modem_message_line(line);
}

// What the other program is to open: a new pseudo-terminal's path, or the
// TCP port a "listen:" port takes calls on (the one it picked for port 0).
void show_partners_port() {
  // Without an open device there is nothing to tell the partner, so no line is written. A peer
  // name is preferred; the port number is shown only when it is above 0 and the port's name begins
  // with the seven characters of "listen:".
  if (!serial_comms.device) return;
  char line[MODEM_MESSAGE_LINE_SIZE];
  const char* peer = byte_port_peer_name(serial_comms.device);
  if (peer && peer[0]) {
    std::snprintf(line, sizeof line, "Partner's port: %s", peer);
  } else if (const int32_t port = byte_port_local_port(serial_comms.device);
             port > 0 && std::strncmp(get_serial_port_name(serial_comms.port), "listen:", 7) == 0) {
    std::snprintf(line, sizeof line, "Taking calls on port %d", port);
  } else {
    return;
  }
  add_modem_message_line(line);
}

// --- settings from the preferences ------------------------------------------------

void read_setting(const char* key, int32_t* value, int32_t limit) {
  int v = 0;
  // A missing or out-of-range preference leaves the value alone, so the caller's default has to be
  // in place first. The limit itself is excluded: with 6 interrupt buttons, a stored 6 is ignored
  // and 5 is accepted.
  if (get_preferences_int(key, &v) && v >= 0 && v < limit) *value = v;
}

void set_com_port() {
  read_setting("COM_PORT", &modem.settings.com_port, SERIAL_PORT_COUNT);
  choose(c.com_port, modem.settings.com_port);
}
void set_irq_number() {
  read_setting("IRQ_NUMBER", &modem.settings.port_interrupt, 6);
  choose(c.port_irq, modem.settings.port_interrupt);
}
void set_baud_rate() {
  read_setting("BAUD_RATE", &modem.settings.baud_rate, SERIAL_BAUD_RATES);
  choose(c.baud_rate, modem.settings.baud_rate);
}
void set_phone_type() {
  read_setting("PHONE_TYPE", &modem.settings.tone_pulse, 2);
  on(c.tone, modem.settings.tone_pulse == 0);
  on(c.pulse, modem.settings.tone_pulse == 1);
}

// The type list from the loaded command sets: the sets that exist, in rows.
void fill_modem_type_list() {
  // The row counts only the sets that exist, while n stays the set's own number, so
  // on_index(c.modem_types) still gives the command set. With sets 0 and 3 present, their buttons
  // stand at y 3 and 19 and the list is given a height of 54.
  int32_t row = 0;
  for (int32_t n = 0; n < MODEM_COMMAND_SETS; ++n) {
    const bool exists = modem.modem_type_visible[n] != 0;
    show(c.modem_types[n], exists);
    if (!exists) continue;
    set_object_text(c.modem_types[n], modem.modem_type_names[n]);
    set_object_position(c.modem_types[n], 3, 3 + 16 * row, 217, 18 + 16 * row);
    ++row;
  }
  resize_object(c.modem_type_list, 220, 22 + 16 * row);
  choose(c.modem_types, modem.settings.modem_type);
  // modem_type indexes the table of names directly, so it has to be a valid set number by the time
  // this runs.
  set_object_text(c.modem_type_button, modem.modem_type_names[modem.settings.modem_type]);
  // Types 0 to 2 are kept as they are and higher ones become 0. apply_baud_layout tests for 1
  // alone, so only type 1 gets the six-rate layout. It has to run after this assignment, and it
  // also corrects a baud rate that the new type does not offer.
  modem_screen_state.us_robotics = modem.settings.modem_type <= 2 ? modem.settings.modem_type : 0;
  apply_baud_layout();
}

void fill_phone_book() {
  for (int32_t n = 0; n < PHONE_BOOK_ENTRIES; ++n) {
    const char* name = modem.phone_book_names[n];
    // The dash marks an entry without a name. notify_two_player_phone_book_access looks for the
    // same text and opens such an entry as an empty field, so both places have to use the same
    // mark.
    set_object_text(c.phone_book[n], name[0] ? name : "-");
    on(c.phone_book[n], 0);
  }
}

// --- text fields -------------------------------------------------------------------

// A key into the field: 1 when it was Enter.
bool edit_field(UiObject* field, const InputEvent* e, int32_t text_limit, int32_t pixel_limit,
                const char* allowed) {
  if (!e || e->type != EVENT_KEY) return false;
  const int32_t ch = e->x;
  // Zero has to be refused before the strchr test below, because strchr finds the terminator of
  // the allowed characters and would let it through. Codes with bit 0x80 set are refused too.
  if (ch <= 0 || (ch & 0x80)) return false;
  std::string s = text_of(field);
  // Enter leaves the text untouched and is the one key that returns true; the callers then close
  // the field and store its text. Escape empties the field but keeps it open.
  if (ch == KEY_ENTER || ch == '\n') return true;
  if (ch == KEY_BACKSPACE) {
    if (!s.empty()) s.pop_back();
  } else if (ch == KEY_ESCAPE) {
    s.clear();
  } else {
    if (allowed && !std::strchr(allowed, ch)) return false;
    if (static_cast<int32_t>(s.size()) >= text_limit) return false;
    std::string longer = s + static_cast<char>(ch);
    // The font is chosen before measuring so that the width is that of the font the field is drawn
    // in. A character that would bring the text to the pixel limit is dropped, even when the
    // character count still allows it.
    set_text_font(&menu_11x15);
    if (get_text_string_width(longer.c_str()) >= pixel_limit) return false;
    s = longer;
  }
  set_object_text(field, s.c_str());
  update_keyboard_cursor(field);
  return false;
}

// The phone number and command buttons open their field switched on.
void open_or_close_field(UiObject* button, UiObject* field, InputEvent* e) {
  // Here z tells whether the button was switched on or off. While another field has the keyboard,
  // the button is switched off again and nothing opens, which keeps the text being typed
  // elsewhere.
  if (e->z) {
    if (field_open()) {
      on(button, 0);
      return;
    }
    // The text moves into the field and the button is blanked beneath it. Until the field is
    // closed the button's text is empty, and code that reads the button, such as the dial handler,
    // sees no number.
    set_object_text(field, text_of(button));
    set_object_text(button, "");
    show(field, 1);
    object_top(field);
    take_keyboard(field);
  } else {
    release_keyboard();
    show(field, 0);
    set_object_text(button, text_of(field));
  }
}

// The way out through Enter: the button was left on when the field opened, so it is switched off
// here as well as given the text.
void close_field(UiObject* button, UiObject* field) {
  on(button, 0);
  set_object_text(button, text_of(field));
  show(field, 0);
  release_keyboard();
}

// --- the game's options --------------------------------------------------------

// Cut to each field, terminated.
void copy_name(char* field, std::size_t size, const char* name) {
  // The size has to be at least 1, since size - 1 is unsigned and would wrap at 0. A field of 8
  // bytes takes at most 7 characters and the terminator.
  const std::size_t n = std::min(std::strlen(name), size - 1);
  std::memcpy(field, name, n);
  field[n] = '\0';
}

// The name is kept in two places, the network game's and the two-player set-up's, and both are
// written here so that they agree.
void set_player_name(const char* name) {
  copy_name(net_game.my_current_zknet_name, sizeof net_game.my_current_zknet_name, name);
  copy_name(two_player_setup.player_name, sizeof two_player_setup.player_name, name);
}

// Reads the position and mode from two_player_setup, so both have to be set before the call. The
// Zarnok mode also switches the game flow; modes without a case of their own give the default name
// whatever the position.
void name_player_by_position() {
  const int32_t p = two_player_setup.position;
  switch (two_player_setup.player_game_mode) {
    case GAME_MODE_COMBAT:
    case GAME_MODE_COOPERATIVE:
      set_player_name(p == 0 ? "Player 1" : "Player 2");
      break;
    case GAME_MODE_ZARNOK_COOPERATIVE:
      set_player_name(p == 0 ? "PlayerV 1" : "PlayerZ 2");
      set_game_flow(GAME_FLOW_VERSUS_ZARNOK);
      break;
    default:
      set_player_name("Alpha-95");
      break;
  }
}

void mirror(int32_t code, const InputEvent* e) { general_send_menu_selection(code, e); }

// Weather, start time and difficulty are shown for combat only. In the other modes a picture takes
// their place and the start box moves up from y 365 to 272, the row where the weather box stands.
// Only the display changes here; the caller sets the mode itself.
void show_mode(int32_t mode) {
  const bool combat = mode == GAME_MODE_COMBAT;
  const char* p1 = "Player 1";
  const char* p2 = "Player 2";
  if (mode == GAME_MODE_PILOT_GUNNER) p1 = "Pilot", p2 = "WSO";
  if (mode == GAME_MODE_ZARNOK_COOPERATIVE) p1 = "PlayerV 1", p2 = "PlayerZ 2";
  set_object_text(c.player_1, p1);
  set_object_text(c.player_2, p2);
  for (UiObject* o : {c.weather_box, c.start_time_box, c.difficulty_box}) show(o, combat);
  show(c.graphic3, !combat);
  move_object(c.start_game_box, 330, combat ? 365 : 272);
  // The mode is checked against the table's size before it is used as an index, and a missing name
  // gives an empty button.
  const char* name = mode >= 0 && mode < GAME_MODE_NAMES ? game_mode_names[mode] : nullptr;
  set_object_text(c.game_mode_button, name ? name : "");
}

// --- the start -------------------------------------------------------------------

void start_over_network(InputEvent* e) {
  if (my_connection_number == -1) {
    add_modem_message_line("Not Connected to Network. Try another channel");
    return;
  }
  // Each slot that has a valid connection or an entry in the player list must pass two tests: the
  // connection has a name, and that name equals the one in the list. The first slot to fail ends
  // the start with a message, before anything has been changed or sent.
  for (int32_t n = 0; n < MAX_CONNECTIONS; ++n) {
    if (!is_connection_valid(n) && multi_player_list[n].connection_number < 0) continue;
    if (!does_connection_have_name(n)) {
      add_modem_message_line("You must have another player");
      return;
    }
    if (std::strncmp(get_connection_name(n), multi_player_list[n].name, PLAYER_NAME_LENGTH) != 0) {
      add_modem_message_line("Not logged in properly. Try another channel");
      return;
    }
  }
  // Only the machine where the button was pressed sends its preferences; a start that came from
  // the partner must not send them back.
  if (!from_partner(e)) send_modem_prefs();
  if (two_player_setup.player_game_mode == GAME_MODE_COMBAT ||
      two_player_setup.player_game_mode == GAME_MODE_COOPERATIVE)
    name_player_by_position();
  on(start_game_button, 0);
  modem.modem_message_type = MODEM_JOB_NONE;
  add_modem_message_line("Taking off");
  // The map is taken off the screen stack first when it is showing, so that it does not stay on
  // top when the take-off begins.
  if (map_screen && get_object_displayable(map_screen)) pop_screen();
  do_multi_player_takeoff();
}

void install_channel(int32_t channel) {
  ModemScreenState& s = modem_screen_state;
  network_active = 1;
  s.network_channel_number = channel;
  // Noted before the removal, since it decides what is cleared after installing. Changing the
  // channel of an installed network keeps the player list and the kill record, while a first
  // installation starts both afresh.
  const bool installed_before = network_installed();
  if (installed_before) remove_network();
  set_network_channel(channel);
  if (install_network()) {
    if (!installed_before) {
      initialise_multi_player_data();
      initialise_multi_player_kill_record();
    }
    // These steps run only after a successful installation and in this order: the network game is
    // set up, then the connection, and only then are other players looked for.
    initialise_zknet();
    general_initialise_connection();
    broadcast_find_connections();
  }
  char line[MODEM_MESSAGE_LINE_SIZE];
  if (network_installed()) {
    std::snprintf(line, sizeof line, "Network installed on channel %d", channel);
    add_modem_message_line(line);
  } else {
    add_modem_message_line("No Network");
  }
}

void show_goto_buttons(int32_t shown) {
  // The list ends at the first null entry or at MAX_OPTIONS_BUTTONS, and the count is tested first
  // so that a full array is not read past its end.
  for (int32_t i = 0; i < MAX_OPTIONS_BUTTONS && options_buttons[i]; ++i) show(options_buttons[i], shown);
}

// What the screen last showed of the engine, so that a refresh touches only what moved.
struct ShownMarks {
  char lines[MODEM_MESSAGE_LINES][MODEM_MESSAGE_LINE_SIZE];
  ModemScreenMarks marks;
  uint8_t link_up;
  // While false, the next refresh rewrites all lines and marks whatever the copies above contain.
  // It starts out false and is cleared again whenever the screen is built, because new controls
  // show none of the remembered state.
  bool valid;
};
ShownMarks shown_marks;

}  // namespace

// ---------------------------------------------------------------- building

void initialise_modem_preferences_screen() {
  // Created hidden, as the parent of what follows. Its notification fires when its visibility
  // changes, which is how modem_page_display_preamble gets to run each time the screen comes up.
  modem_screen = create_object(UI_PICTURE, root, "Preferences Screen", TAG_PARENT_AREA,
                               TAG_PICTURE_FILE, "menuscrn\\2p_1.lbm", TAG_DISPLAYABLE, 0,
                               TAG_NOTIFY_ONLY, EVENT_DISPLAYABLE_CHANGED, TAG_NOTIFY,
                               modem_page_display_preamble, 0);
  auto picture = [](const char* name, int32_t x1, int32_t y1, int32_t x2, int32_t y2, const char* file) {
    return create_object(UI_PICTURE, modem_screen, name, TAG_POSITION, x1, y1, x2, y2,
                         TAG_PICTURE_FILE, file, TAG_INTERACTION, 0, 0);
  };
  c.graphic1 = picture("Modem background1", 0, 82, 319, 183, "menuscrn\\2p_2.lbm");
  c.graphic2 = picture("Modem background2", 0, 209, 324, 467, "menuscrn\\2p_3.lbm");
  c.graphic3 = picture("Modem background3", 328, 303, 637, 402, "menuscrn\\2p_4.lbm");

  c.connect_type_box = create_area("Connect Type", 19, 20, 290, 21, "Connection");
  c.direct = create_control(UI_RADIO_BUTTON, c.connect_type_box, "Direct", "Direct", 70, 3, 140, 18,
                            notify_two_player_connection_type, TWO_PLAYER_CABLE);
  c.modem = create_control(UI_RADIO_BUTTON, c.connect_type_box, "Modem", "Modem", 143, 3, 214, 18,
                           notify_two_player_connection_type, TWO_PLAYER_MODEM);
  c.network = create_control(UI_RADIO_BUTTON, c.connect_type_box, "Network", "Network", 217, 3, 287,
                             18, notify_two_player_connection_type, TWO_PLAYER_NETWORK);
  on(c.direct, 1);

  c.com_port_box = create_area("Com Port", 19, 51, 290, 21, "Serial Port");
  for (int32_t n = 0; n < 4; ++n) {
    char name[8];
    std::snprintf(name, sizeof name, "Com %d", n + 1);
    c.com_port[n] = create_control(UI_RADIO_BUTTON, c.com_port_box, name, name, 70 + 55 * n, 3,
                                   70 + 55 * n + 51, 18, notify_two_player_com_port_number, n);
  }
  c.port_interrupt_box = create_area("Port Interrupt Box", 19, 82, 290, 21, "Port IRQ");
  constexpr const char* IRQ_NAMES[6] = {"2", "3", "4", "5", "7", "9"};
  constexpr int32_t IRQ_X[6] = {70, 107, 144, 181, 217, 253};
  for (int32_t n = 0; n < 6; ++n)
    c.port_irq[n] = create_control(UI_RADIO_BUTTON, c.port_interrupt_box, IRQ_NAMES[n], IRQ_NAMES[n],
                                   IRQ_X[n], 3, IRQ_X[n] + (n < 3 ? 33 : 32), 18,
                                   notify_two_player_com_port_interrupt, n);
  c.baud_rate_box = create_area("Baud Rate", 19, 113, 290, 39, "Baud Rate");
  // All eight buttons are created in the same place. They get their real positions when
  // fill_modem_type_list, further down, runs apply_baud_layout.
  for (int32_t n = 0; n < 8; ++n)
    c.baud_rate[n] = create_control(UI_RADIO_BUTTON, c.baud_rate_box, BAUD_NAMES[n], BAUD_NAMES[n],
                                    70, 3, 121, 17, notify_two_player_com_port_baud_rate, n);
  c.modem_type_box = create_area("Modem Type Box", 19, 162, 290, 21, "Modem Type");
  c.modem_type_button = create_control(UI_BUTTON, c.modem_type_box, "Modem Normal Type",
                                       "Hayes Compatable", 70, 3, 287, 18, notify_modem_type);
  // The list hangs from the screen instead of the 21-pixel type box, because it drops down below
  // that box. Its left edge at 89 is the box's 19 plus the button's 70.
  c.modem_type_list = create_object(UI_AREA, modem_screen, "Modem Type Box", TAG_POSITION, 89, 184,
                                    308, 349, TAG_BACKGROUND, 1, TAG_DISPLAYABLE, 0, 0);
  for (int32_t n = 0; n < MODEM_COMMAND_SETS; ++n)
    c.modem_types[n] = create_control(UI_RADIO_BUTTON, c.modem_type_list, "Set", "Set", 3,
                                      3 + 16 * n, 217, 18 + 16 * n, notify_modem_selection, n);
  on(c.modem_types[0], 1);

  c.phone_number_box = create_area("Phone Number Box", 19, 210, 290, 21, "Phone No");
  c.phone_number_button = create_control(UI_BUTTON, c.phone_number_box, "Modem Phone Number", "",
                                         70, 3, 287, 18, notify_two_player_phone_number_entry);
  c.phone_number_text = create_field(c.phone_number_box, "Modem Phone Number Text", 72, 4, 285, 17,
                                     notify_two_player_phone_number_entry_text);
  c.dial_type_box = create_area("Phonne Dial Type Box", 19, 241, 290, 21, "Phone Type");
  c.tone = create_control(UI_RADIO_BUTTON, c.dial_type_box, "Tone", "Tone", 70, 3, 177, 18,
                          notify_two_player_phone_type, 0);
  c.pulse = create_control(UI_RADIO_BUTTON, c.dial_type_box, "Pulse", "Pulse", 180, 3, 287, 18,
                           notify_two_player_phone_type, 1);
  on(c.tone, 1);
  c.answer_box = create_area("Modem Answer Box", 19, 272, 290, 21, "Modem");
  c.auto_answer = create_control(UI_RADIO_BUTTON, c.answer_box, "Automatic Answer", "Automatic Answer",
                                 70, 3, 177, 18, notify_two_player_modem_answer_mode, 1);
  c.manual_answer = create_control(UI_RADIO_BUTTON, c.answer_box, "Manual Answer", "Manual Answer", 180, 3,
                                   287, 18, notify_two_player_modem_answer_mode, 2);
  c.command_box = create_area("Modem Command Box", 19, 303, 290, 21, "Command", &c.command_label);
  c.command_button = create_control(UI_BUTTON, c.command_box, "Modem Command", "", 70, 3, 287, 18,
                                    notify_two_player_modem_command_entry);
  c.command_text = create_field(c.command_box, "Modem Command Text", 72, 4, 285, 17,
                                notify_two_player_modem_command_entry_text);
  c.dial_box = create_area("Modem Dial Number Box", 19, 334, 290, 21, "Modem");
  c.dial = create_control(UI_BUTTON, c.dial_box, "Dial Number", "Dial Number", 70, 3, 177, 18,
                          notify_two_player_modem_dial_number);
  c.hangup = create_control(UI_BUTTON, c.dial_box, "Hangup Modem", "Hangup Modem", 180, 3, 287, 18,
                            notify_two_player_modem_hangup);
  c.phone_book_box = create_area("Phone Number Box", 19, 396, 290, 57, "Phone Book");
  c.phone_book_set = create_control(UI_BUTTON, c.phone_book_box, "Set", "Set", 256, 3, 287, 54,
                                    notify_two_player_phone_book_set);
  // Entries fill two columns row by row: entry 3 is in the right column of the second row, at x
  // 163 and y 21.
  for (int32_t n = 0; n < PHONE_BOOK_ENTRIES; ++n) {
    const int32_t x = n % 2 == 0 ? 70 : 163, y = 3 + 18 * (n / 2);
    c.phone_book[n] = create_control(UI_RADIO_BUTTON, c.phone_book_box, "Phone Book Entry", "-", x, y,
                                     x + 89, y + 14, notify_two_player_phone_book_access, n);
  }
  c.phone_book_name_text = create_field(c.phone_book_box, "Phone Book Name Entry Text", 72, 2, 158,
                                        16, notify_two_player_phone_book_name_entry_text);

  c.message_box = create_area("Modem Messages", 330, 20, 290, 163, nullptr);
  // Each line reaches 2 rows into the next, whose glyphs leave their top
  // rows blank, so that descenders show.
  for (int32_t n = 0; n < MODEM_MESSAGE_LINES; ++n)
    c.message_lines[n] = create_object(UI_TEXT, c.message_box, "Modem Message Line", TAG_POSITION, 3,
                                       3 + 11 * n, 286, 15 + 11 * n, TAG_FONT, &menu_11x15, TAG_TEXT,
                                       "", TAG_INTERACTION, 0, 0);

  c.game_mode_box = create_area("Game Mode Box", 330, 210, 290, 21, "Game Mode");
  c.game_mode_button = create_control(UI_BUTTON, c.game_mode_box, "Game Type Button", "Combat", 70,
                                      3, 287, 18, notify_two_player_game_mode);
  c.position_box = create_area("Player position Box", 330, 241, 290, 21, "Position");
  c.player_1 = create_control(UI_RADIO_BUTTON, c.position_box, "Player 1", "Player 1", 70, 3, 177,
                              18, notify_two_player_position, 0);
  c.player_2 = create_control(UI_RADIO_BUTTON, c.position_box, "Player 2", "Player 2", 180, 3, 287,
                              18, notify_two_player_position, 1);
  on(c.player_1, 1);
  c.weather_box = create_area("Weather Box", 330, 272, 290, 21, "Weather");
  for (int32_t n = 0; n < 4; ++n)
    c.weather[n] = create_control(UI_RADIO_BUTTON, c.weather_box, weather_conditions[n],
                                  weather_conditions[n], 70 + 55 * n, 3, 70 + 55 * n + 51, 18,
                                  notify_two_player_weather, n);
  on(c.weather[two_player_setup.weather], 1);
  c.start_time_box = create_area("Start Time Box", 330, 303, 290, 21, "Start Time");
  c.day = create_control(UI_RADIO_BUTTON, c.start_time_box, "Day", "Day", 70, 3, 177, 18,
                         notify_two_player_start_time, 0);
  c.night = create_control(UI_RADIO_BUTTON, c.start_time_box, "Night", "Night", 180, 3, 287, 18,
                           notify_two_player_start_time, 1);
  on(c.day, 1);
  c.difficulty_box = create_area("Difficulty Box", 330, 334, 290, 21, "Difficulty");
  c.no_crashing = create_control(UI_RADIO_BUTTON, c.difficulty_box, "No Crashing", "No Crashing", 70,
                                 3, 177, 18, notify_two_player_difficulty, 0);
  c.crashing = create_control(UI_RADIO_BUTTON, c.difficulty_box, "Crash", "Crash", 180, 3, 287, 18,
                              notify_two_player_difficulty, 1);
  on(c.no_crashing, 1);
  c.start_game_box = create_area("Start Game Box", 330, 365, 290, 21, "Action!");
  start_game_button = create_control(UI_BUTTON, c.start_game_box, "Start Game", "Start Game", 70, 3,
                                     287, 18, notify_two_player_start_mission);
  // The channel box occupies the same place as the serial port box, so only one of them may be
  // visible; initialise_serial_or_network_user_interface always switches them in opposite
  // directions.
  c.channel_box = create_area("Network Channel Number Box", 19, 51, 290, 21, "Channel");
  for (int32_t n = 1; n <= NETWORK_CHANNELS; ++n) {
    char name[4];
    std::snprintf(name, sizeof name, "%d", n);
    // Channels count from 1 while the array counts from 0: channel 3 is channels[2] and stands at
    // x 114. The handler adds the one back.
    const int32_t x = 70 + 22 * (n - 1);
    c.channels[n - 1] = create_control(UI_RADIO_BUTTON, c.channel_box, name, name, x, 3, x + 18, 18,
                                       notify_network_channel, n);
  }
  show(c.channel_box, 0);
  c.exit = create_exit_button(modem_screen, "Modem exit button", "Exit");
  set_attr(c.exit, TAG_NOTIFY, notify_modem_exit_button, 0);

  // A mode or connection type of 0 means that none has been set, and it is replaced before
  // show_mode and the handlers rely on it.
  if (two_player_setup.player_game_mode == 0) two_player_setup.player_game_mode = GAME_MODE_COMBAT;
  if (two_player_setup.connection_type == 0) two_player_setup.connection_type = TWO_PLAYER_CABLE;
  // Defaults as button indexes: Com 2, IRQ 3 and 38400. They have to be set before the set_ calls
  // below, because read_setting keeps them when a preference is missing or out of range.
  modem.settings.com_port = 1;
  modem.settings.port_interrupt = 1;
  modem.settings.baud_rate = 5;
  initialise_modem_user_interface(0);
  initialise_serial_or_network_user_interface(1);
  std::memset(modem.modem_setup_commands, 0, sizeof modem.modem_setup_commands);
  // What Com 1 to Com 4 open here.
  load_serial_port_names();
  set_com_port();
  set_irq_number();
  set_baud_rate();
  set_phone_type();
  // The command sets are loaded before the list is filled from them, and the list is filled after
  // set_baud_rate, since laying out the rates may still lower the one just read. The phone book
  // follows the same pattern of loading first and showing afterwards.
  load_modem_commands(1);
  fill_modem_type_list();
  load_phone_book();
  fill_phone_book();
  show_mode(two_player_setup.player_game_mode);
  shown_marks.valid = false;
}

// ---------------------------------------------------------------- entering and leaving

void notify_flight_2_player_button(UiObject*, InputEvent* event) {
  if (!local_action(event)) return;
  rank_mode = two_player_setup.position == 1 ? RANK_WINGMAN : RANK_LEADER;
  // Deathmatch and capture the flag give way to combat when this screen is entered.
  if (game_mode == GAME_MODE_DEATHMATCH || game_mode == GAME_MODE_CAPTURE_THE_FLAG) game_mode = GAME_MODE_COMBAT;
  // The two-player game renames the player, for instance to "Player 1", so the present name is put
  // aside here and notify_modem_exit_button restores it.
  std::snprintf(modem_screen_state.temp_my_current_zknet_name,
                sizeof modem_screen_state.temp_my_current_zknet_name, "%s", net_game.my_current_zknet_name);
  push_screen(modem_screen);
  set_object_interaction(start_game_button, 1);
}

// Called when the screen is hidden as well as when it is shown; z is 0 for hiding, and nothing is
// done then.
void modem_page_display_preamble(UiObject*, InputEvent* event) {
  if (!event || !event->z) return;
  // Made when the screen is first shown: a player who never links runs no modem thread.
  if (!modem.message_thread) create_modem_message_thread();
  do_preamble();
  show_goto_buttons(0);
}

// Besides setting the time limits, this deals with what the last game left behind: a die_flag of a
// failed link is reported in the message box and the phone is hung up. Messages are written before
// the refresh, so they appear at once.
void do_preamble() {
  trace_startup_step("do_preamble");
  set_game_timeouts();
  // The mode button has no step that leaves the Zarnok mode, so coming back to this screen turns
  // it into plain cooperative, from which the button can cycle again.
  if (two_player_setup.player_game_mode == GAME_MODE_ZARNOK_COOPERATIVE)
    two_player_setup.player_game_mode = GAME_MODE_COOPERATIVE;
  if (die_flag == DIE_LINK_FAILED || die_flag == DIE_LINK_FAILED_2) {
    add_modem_message_line(" ");
    add_modem_message_line("No connection - Aborting");
    hang_up_the_phone();
  } else if (die_flag == DIE_LINK_FAILED_3) {
    add_modem_message_line("NO CARRIER");
    add_modem_message_line("No connection - Aborting");
    hang_up_the_phone();
  }
  if (modem_screen) {
    show_mode(two_player_setup.player_game_mode);
    refresh_modem_screen();
  }
}

void notify_modem_exit_button(UiObject*, InputEvent* event) {
  if (!local_action(event)) return;
  ModemScreenState& s = modem_screen_state;
  exit_vrel_hang_up_modem();
  game_mode = GAME_MODE_SINGLE;
  // Tested before connection_mode is cleared below, since it is what tells that a network game has
  // to be taken down.
  if (connection_mode == CONNECTION_NETWORK) {
    initialise_multi_player_data();
    remove_installed_network();
  }
  // An empty saved name means that none was put aside, and the current one is kept.
  if (s.temp_my_current_zknet_name[0]) set_player_name(s.temp_my_current_zknet_name);
  connection_mode = CONNECTION_NONE;
  network_active = 0;
  rank_mode = RANK_LEADER;
  client_server = 0;
  control_mode = CONTROL_BOTH;
  serial_link_connected = 0;
  modem.modem_message_type = MODEM_JOB_NONE;
  s.two_player_modem_mode = 0;
  initialise_modem_user_interface(0);
  // The type has to be cable before reset_modem_or_start_game_status(1) is called, because with a
  // flag of 1 that routine unlocks the port controls only for a cable connection.
  two_player_setup.connection_type = TWO_PLAYER_CABLE;
  show(start_game_button, 1);
  on(start_game_button, 0);
  set_object_text(start_game_button, "Start Game");
  reset_modem_or_start_game_status(1);
  initialise_serial_or_network_user_interface(1);
  set_connection_button(TWO_PLAYER_CABLE);
  initialise_modem_message_box();
  refresh_modem_screen();
  show_goto_buttons(1);
  pop_screen();
}

// ---------------------------------------------------------------- groups

void freeze_port_control_buttons() {
  if (serial_link_connected) freeze(connection_buttons());
  // With a network the port controls are not on show, and freezing them would make the chosen ones
  // visible again over the channel box.
  if (two_player_setup.connection_type == TWO_PLAYER_NETWORK) return;
  show(c.modem_type_button, two_player_setup.connection_type == TWO_PLAYER_MODEM);
  on(c.modem_type_button, 0);
  show(c.modem_type_list, 0);
  // These three groups keep only their chosen button in view while the port is in use.
  // reset_modem_or_start_game_status is what shows the rest again.
  freeze(c.com_port);
  freeze(c.port_irq);
  freeze(c.baud_rate);
}

// Only buttons that are on stay visible, so the on states have to match two_player_setup first;
// refresh_modem_screen sees to that by calling update_player_menu_buttons beforehand. The game
// mode button is not part of this.
void freeze_player_menu_buttons() {
  freeze(c.weather);
  for (UiObject* b : {c.player_1, c.player_2, c.day, c.night, c.no_crashing, c.crashing}) show(b, is_on(b));
}

void enable_transmission_type() {
  for (UiObject* b : connection_buttons()) show(b, 1);
}

void enable_player_menu_buttons() {
  trace_startup_step("enable_player_menu_buttons");
  // May be called before the screen has been built, in which case there is nothing to enable.
  if (!modem_screen) return;
  enable(c.weather);
  for (UiObject* b : {c.player_1, c.player_2, c.day, c.night, c.no_crashing, c.crashing}) show(b, 1);
}

// Copies the options from two_player_setup to the buttons without running their handlers, so
// nothing is mirrored to the partner. Options that arrive by the hand-shake become visible this
// way. The position buttons are not touched.
void update_player_menu_buttons() {
  const TwoPlayerSetup& s = two_player_setup;
  choose(c.weather, s.weather);
  on(c.day, s.start_time == 0);
  on(c.night, s.start_time == 1);
  on(c.no_crashing, s.difficulty == 0);
  on(c.crashing, s.difficulty == 1);
}

// The flag works together with the connection type. Flag 0 hides the start button unless the type
// is cable. The link flag is cleared and the port controls are unlocked for flag 1 with a cable or
// flag 0 with a modem. Other pairs, such as flag 1 with a modem, only reset the start button and
// show the game's options again.
void reset_modem_or_start_game_status(int32_t flag) {
  const int32_t type = two_player_setup.connection_type;
  on(start_game_button, 0);
  set_object_text(start_game_button, "Start Game");
  if (flag == 0 && type != TWO_PLAYER_CABLE) show(start_game_button, 0);
  if ((flag == 1 && type == TWO_PLAYER_CABLE) || (flag == 0 && type == TWO_PLAYER_MODEM)) {
    serial_link_connected = 0;
    enable_transmission_type();
    show(c.modem_type_button, 1);
    enable(c.com_port);
    enable(c.port_irq);
    // Used instead of enable(), which would also show 14400 and 28800 for a modem type that does
    // not offer them.
    apply_baud_layout();
  }
  enable_player_menu_buttons();
}

void refresh_modem_screen() {
  if (!modem_screen) return;
  ShownMarks& shown = shown_marks;
  for (int32_t n = 0; n < MODEM_MESSAGE_LINES; ++n) {
    // Comparing each line with its copy leaves unchanged text objects alone, so calling this often
    // costs little.
    if (shown.valid && std::strcmp(shown.lines[n], modem.message_lines[n]) == 0) continue;
    // The whole fixed-size line is copied and then terminated by force, so the copy is a proper
    // string whatever the last byte held.
    std::memcpy(shown.lines[n], modem.message_lines[n], MODEM_MESSAGE_LINE_SIZE);
    shown.lines[n][MODEM_MESSAGE_LINE_SIZE - 1] = 0;
    set_object_text(c.message_lines[n], shown.lines[n]);
  }
  update_player_menu_buttons();
  const ModemScreenMarks& m = modem.marks;
  if (!shown.valid || shown.link_up != serial_link_connected) {
    // Linked, the connection type shows only its choice.
    if (serial_link_connected) freeze(connection_buttons());
    else enable_transmission_type();
    shown.link_up = serial_link_connected;
  }
  // The marks are compared as bytes, which works because the struct consists of int32_t fields
  // alone. A field of another size could bring in padding and make equal marks look different.
  const bool changed = !shown.valid || std::memcmp(&shown.marks, &m, sizeof m) != 0;
  // The copy and the valid flag are stored before the early return, but after changed has been
  // worked out from their old values. Setting valid any earlier would hide the first refresh.
  shown.marks = m;
  shown.valid = true;
  if (!changed) return;
  set_object_text(c.command_label, m.chat_on ? "Message" : "Command");
  on(c.auto_answer, m.auto_answer_button);
  on(c.manual_answer, m.manual_answer_button);
  on(c.dial, m.dial_button);
  on(c.hangup, m.hang_up_button);
  // The start button was hidden when the modem was chosen and comes back only when the engine
  // allows it and the link is up. Because of the early return above, this is looked at only in a
  // refresh where some mark has changed.
  if (m.start_button_enabled && two_player_setup.connection_type == TWO_PLAYER_MODEM && serial_link_connected)
    show(start_game_button, 1);
  if (m.connection_choice_enabled) enable_transmission_type();
  if (m.options_frozen) freeze_player_menu_buttons();
}

// ---------------------------------------------------------------- the connection

void notify_two_player_connection_type(UiObject* button, InputEvent* event) {
  if (!local_action(event)) return;
  const int32_t wanted = static_cast<int32_t>(get_object_item(button));
  int32_t& type = two_player_setup.connection_type;
  // An installed network is removed whichever type is pressed, including the network button
  // itself, so a channel has to be chosen again afterwards.
  remove_installed_network();
  if (wanted == TWO_PLAYER_MODEM) {
    type = TWO_PLAYER_MODEM;
    initialise_serial_or_network_user_interface(1);
    // The box is cleared before initialise_modem, which writes there why a port could not be
    // opened; the other way round the reason would be lost.
    initialise_modem_message_box();
    initialise_modem_user_interface(1);
    initialise_modem();
    // The type has been set to modem by now, which this call needs in order to keep the modem type
    // button visible. The start button is then hidden until a link exists.
    freeze_port_control_buttons();
    show(start_game_button, 0);
    refresh_modem_screen();
    return;
  }
  if (wanted == TWO_PLAYER_NETWORK) choose(c.channels, -1);
  // While a job runs or a text field is open the change is refused, and the buttons go back to the
  // type still in force.
  if (modem_job_running() || field_open()) {
    set_connection_button(type);
    return;
  }
  if (wanted == TWO_PLAYER_NETWORK) add_modem_message_line("Select network channel number");
  // type still holds the old connection here. Leaving the modem hangs up first and hides its
  // controls, before the call below chooses the backgrounds and boxes for the new type.
  if (type == TWO_PLAYER_MODEM) {
    hang_up_phone(1, 1, 0);
    initialise_modem_user_interface(0);
  }
  type = wanted;
  initialise_serial_or_network_user_interface(wanted == TWO_PLAYER_CABLE);
  show(start_game_button, 1);
  if (wanted == TWO_PLAYER_CABLE) reset_modem_or_start_game_status(1);
  refresh_modem_screen();
}

void notify_two_player_com_port_number(UiObject*, InputEvent* event) {
  if (!local_action(event)) return;
  const int32_t port = on_index(c.com_port);
  if (port < 0) return;
  modem.settings.com_port = port;
  // Each port brings its customary interrupt: index 0 and 2 (Com 1 and Com 3) take IRQ 4, index 1
  // and 3 (Com 2 and Com 4) take IRQ 3. What is saved next is the button's index, so Com 1 stores
  // 2 for IRQ 4.
  initialise_port_interrupt_number(port % 2 == 0 ? 4 : 3);
  save_setting("IRQ_NUMBER", modem.settings.port_interrupt);
  save_setting("COM_PORT", port);
  show_port_device(port);
  refresh_modem_screen();
}

void notify_two_player_com_port_interrupt(UiObject*, InputEvent* event) {
  if (!local_action(event)) return;
  const int32_t irq = on_index(c.port_irq);
  if (irq < 0) return;
  modem.settings.port_interrupt = irq;
  save_setting("IRQ_NUMBER", irq);
}

void notify_two_player_com_port_baud_rate(UiObject*, InputEvent* event) {
  if (!local_action(event)) return;
  const int32_t baud = on_index(c.baud_rate);
  if (baud < 0) return;
  modem.settings.baud_rate = baud;
  save_setting("BAUD_RATE", baud);
}

void notify_two_player_phone_type(UiObject* button, InputEvent* event) {
  if (!local_action(event)) return;
  modem.settings.tone_pulse = button == c.pulse ? 1 : 0;
  save_setting("PHONE_TYPE", modem.settings.tone_pulse);
}

void notify_modem_type(UiObject*, InputEvent* event) {
  if (!local_action(event)) return;
  // Switching the button off closes the list without changing the type.
  if (!event->z) {
    show(c.modem_type_list, 0);
  } else if (two_player_setup.connection_type == TWO_PLAYER_MODEM) {
    on(c.modem_type_button, 0);  // not while the modem is in use
  } else {
    show(c.modem_type_list, 1);
    object_top(c.modem_type_list);
  }
}

void notify_modem_selection(UiObject*, InputEvent* event) {
  if (!local_action(event)) return;
  show(c.modem_type_list, 0);
  on(c.modem_type_button, 0);
  const int32_t type = on_index(c.modem_types);
  if (type < 0 || !modem.modem_type_visible[type]) return;
  modem.settings.modem_type = type;
  save_setting("MODEM_TYPE", type);
  // Filling the list again also updates the name on the type button and the baud layout, both of
  // which depend on the type just chosen.
  fill_modem_type_list();
}

// ---------------------------------------------------------------- text fields

void notify_two_player_phone_number_entry(UiObject* button, InputEvent* event) {
  if (!local_action(event)) return;
  open_or_close_field(button, c.phone_number_text, event);
  // After opening, the button is blank, so the stored number is empty while the field is being
  // edited; closing the field puts the text back and this line stores it.
  std::snprintf(modem.settings.phone_number, sizeof modem.settings.phone_number, "%s", text_of(button));
}

// Runs for each key, but goes past the first line only for Enter. Characters outside
// PHONE_CHARACTERS never reach the field.
void notify_two_player_phone_number_entry_text(UiObject* field, InputEvent* event) {
  if (!edit_field(field, event, ENTRY_TEXT_LIMIT, ENTRY_PIXEL_LIMIT, PHONE_CHARACTERS)) return;
  close_field(c.phone_number_button, field);
  std::snprintf(modem.settings.phone_number, sizeof modem.settings.phone_number, "%s", text_of(field));
}

void notify_two_player_modem_command_entry(UiObject* button, InputEvent* event) {
  if (!local_action(event)) return;
  open_or_close_field(button, c.command_text, event);
}

void notify_two_player_modem_command_entry_text(UiObject* field, InputEvent* event) {
  if (!edit_field(field, event, ENTRY_TEXT_LIMIT, ENTRY_PIXEL_LIMIT, nullptr)) return;
  close_field(c.command_button, field);
  // The text is stored before the job is started or the byte queued, because neither carries it:
  // the job number and MENU_BYTE_CHAT only say that command_text is to be used.
  std::snprintf(modem.settings.command_text, sizeof modem.settings.command_text, "%s", text_of(field));
  // The same field serves two purposes. With chat off the text is a command for the modem; with
  // chat on it goes to the partner, and an empty message is not sent.
  if (!modem.marks.chat_on) {
    add_modem_message_line("Sending modem command");
    start_modem_job(MODEM_JOB_USER_COMMAND);
  } else if (modem.settings.command_text[0]) {
    send_a_menu_byte(MENU_BYTE_CHAT);
  }
  refresh_modem_screen();
}

// ---------------------------------------------------------------- the modem

namespace {

// Answering and dialling are refused during these two jobs, so that neither is replaced halfway
// through by a new one.
bool set_up_or_hanging_up() {
  return modem.modem_message_type == MODEM_JOB_SET_UP || modem.modem_message_type == MODEM_JOB_HANG_UP;
}

// Answer and dial: what was in force is hung up first, then the job runs.
void start_modem_mode(int32_t mode, int32_t job) {
  ModemScreenState& s = modem_screen_state;
  // The job begins at step 1 when no mode was in force and at step 0 when one had to be hung up
  // first. Modes are 0 for none, 1 for automatic answer, 2 for manual answer and 3 for dialling.
  modem.modem_command_sequencer = 1;
  if (s.two_player_modem_mode != 0) {
    hang_up_phone(1, 0, mode);
    modem.modem_command_sequencer = 0;
  }
  freeze(connection_buttons());
  s.two_player_modem_mode = mode;
  // The step is kept across start_modem_job and put back, so the job begins at the step chosen
  // above even if that call sets its own.
  const int32_t sequencer = modem.modem_command_sequencer;
  start_modem_job(job);
  modem.modem_command_sequencer = sequencer;
}

}  // namespace

void notify_two_player_modem_answer_mode(UiObject* button, InputEvent* event) {
  if (!local_action(event)) return;
  if (set_up_or_hanging_up()) {
    on(c.auto_answer, 0);
    on(c.manual_answer, 0);
    return;
  }
  // Only a button that has been switched on starts a job. Pressing the mode already in force is
  // also ignored, which leaves the running job undisturbed.
  if (!is_on(button)) return;
  const int32_t wanted = button == c.auto_answer ? 1 : 2;
  if (wanted == modem_screen_state.two_player_modem_mode) return;
  start_modem_mode(wanted, wanted == 1 ? MODEM_JOB_AUTO_ANSWER : MODEM_JOB_MANUAL_ANSWER);
  refresh_modem_screen();
}

void notify_two_player_modem_dial_number(UiObject* button, InputEvent* event) {
  if (!local_action(event)) return;
  // Dialling needs a number on the button, and that is empty while the phone field is open.
  // Without one, or during set-up or hang-up, the press is undone.
  if (!text_of(c.phone_number_button)[0] || set_up_or_hanging_up()) {
    on(button, 0);
    return;
  }
  on(button, 1);
  // Mode 3 means that dialling is already in force, so a second press keeps the button on without
  // dialling again.
  if (modem_screen_state.two_player_modem_mode == 3) return;
  std::snprintf(modem.settings.phone_number, sizeof modem.settings.phone_number, "%s",
                text_of(c.phone_number_button));
  start_modem_mode(3, MODEM_JOB_DIAL);
  refresh_modem_screen();
}

void notify_two_player_modem_hangup(UiObject* button, InputEvent* event) {
  if (!local_action(event)) return;
  if (modem.modem_message_type == MODEM_JOB_SET_UP) {
    on(button, 0);
    return;
  }
  // Answering and dialling froze the connection type; hanging up makes all three choices visible
  // again, even when a hang-up is already running.
  enable_transmission_type();
  if (modem.modem_message_type == MODEM_JOB_HANG_UP) {
    on(button, 1);
    return;
  }
  // With the mode back at 0, the next answer or dial starts directly without hanging up first. If
  // the link is up, the hang-up is only requested through the countdown instead of being started
  // here.
  modem_screen_state.two_player_modem_mode = 0;
  if (!serial_link_connected) hang_up_phone(1, 1, 0);
  else modem.settings.hangup_countdown = 2;
  refresh_modem_screen();
}

// ---------------------------------------------------------------- the phone book

void notify_two_player_phone_book_set(UiObject* button, InputEvent* event) {
  if (!local_action(event)) return;
  if (event->z) {
    // An entry stores the number now on the phone button, so without a number, or with a field in
    // use, Set does not stay on. Otherwise the choice is cleared, and the next entry pressed is
    // the one to be named.
    if (!text_of(c.phone_number_button)[0] || field_open()) {
      on(button, 0);
      return;
    }
    choose(c.phone_book, -1);
    return;
  }
  release_keyboard();
  // Switching Set off in the middle of typing abandons the name: the entry gets back the text
  // saved when its field was opened, and nothing is stored.
  if (get_object_displayable(c.phone_book_name_text))
    set_object_text(c.phone_book[modem_screen_state.active_phone_book_number],
                    modem_screen_state.copy_of_phone_number_name_string);
  show(c.phone_book_name_text, 0);
  choose(c.phone_book, -1);
}

void notify_two_player_phone_book_access(UiObject*, InputEvent* event) {
  if (!local_action(event)) return;
  ModemScreenState& s = modem_screen_state;
  // While a name is being typed the other entries cannot be chosen; the choice returns to the
  // entry being named and its field is brought to the front.
  if (get_object_displayable(c.phone_book_name_text)) {
    choose(c.phone_book, s.active_phone_book_number);
    object_top(c.phone_book_name_text);
    return;
  }
  const int32_t entry = on_index(c.phone_book);
  if (entry < 0) return;
  s.active_phone_book_number = entry;
  UiObject* button = c.phone_book[entry];
  // With Set on, a press opens the name field over the entry; with Set off, it recalls the entry's
  // number.
  if (is_on(c.phone_book_set)) {
    if (field_open()) {
      on(button, 0);
      return;
    }
    // Each place is the entry's button moved 2 right and 1 up: entry 3 at 163, 21 puts the field
    // at 165, 20. A change to the button grid has to be repeated here.
    constexpr int32_t FIELD_AT[6][2] = {{72, 2}, {165, 2}, {72, 20}, {165, 20}, {72, 38}, {165, 38}};
    move_object(c.phone_book_name_text, FIELD_AT[entry][0], FIELD_AT[entry][1]);
    // Saved before the button is blanked, since this copy is what notify_two_player_phone_book_set
    // restores when the naming is abandoned.
    std::snprintf(s.copy_of_phone_number_name_string, sizeof s.copy_of_phone_number_name_string, "%s",
                  text_of(button));
    const bool unnamed = std::strcmp(text_of(button), "-") == 0;
    set_object_text(c.phone_book_name_text, unnamed ? "" : text_of(button));
    set_object_text(button, "");
    show(c.phone_book_name_text, 1);
    object_top(c.phone_book_name_text);
    take_keyboard(c.phone_book_name_text);
    return;
  }
  const char* number = get_phone_book_number(entry);
  set_object_text(c.phone_number_text, number);
  // When the phone button is on, its field is open and takes the recalled number, while the button
  // stays blank beneath it. The setting is then read from the button, so it gets the number only
  // when the field is closed.
  if (!is_on(c.phone_number_button)) set_object_text(c.phone_number_button, number);
  std::snprintf(modem.settings.phone_number, sizeof modem.settings.phone_number, "%s",
                text_of(c.phone_number_button));
}

// Enter completes the naming: the entry takes the typed name and the number now on the phone
// button, Set is switched off and both values are saved. Entries are numbered from 0 in the
// preference keys, so the first name is PHONE_BOOK_NAME0.
void notify_two_player_phone_book_name_entry_text(UiObject* field, InputEvent* event) {
  if (!edit_field(field, event, NAME_TEXT_LIMIT, NAME_PIXEL_LIMIT, nullptr)) return;
  const int32_t entry = modem_screen_state.active_phone_book_number;
  UiObject* button = c.phone_book[entry];
  set_object_text(button, text_of(field)[0] ? text_of(field) : "-");
  show(field, 0);
  on(c.phone_book_set, 0);
  on(button, 0);
  release_keyboard();
  std::snprintf(modem.phone_book_numbers[entry], sizeof modem.phone_book_numbers[entry], "%s",
                text_of(c.phone_number_button));
  std::snprintf(modem.phone_book_names[entry], sizeof modem.phone_book_names[entry], "%s",
                text_of(field));
  char key[32];
  std::snprintf(key, sizeof key, "PHONE_BOOK_NAME%d", entry);
  // The button's text is saved here, so an entry left without a name is stored as a dash, while
  // phone_book_names holds an empty string for it.
  set_preferences_string(key, text_of(button));
  std::snprintf(key, sizeof key, "PHONE_BOOK_NUMBER%d", entry);
  set_preferences_string(key, modem.phone_book_numbers[entry]);
}

// ---------------------------------------------------------------- the game's options

void notify_two_player_game_mode(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  int32_t& mode = two_player_setup.player_game_mode;
  if (from_partner(event)) {
    // x carries the mode the partner had before the press. Starting from it makes both machines
    // step to the same result: with Combat here and Cooperative there, a press gives Combat on
    // both.
    mode = event->x;
  } else {
    // The mode is put in a copy of the event, so the caller's event stays unchanged, and it is
    // sent before the switch below moves it on.
    InputEvent marked = *event;
    marked.x = mode;
    mirror(MENU_SELECTION_GAME_MODE, &marked);
  }
  // Presses cycle from combat to pilot and gunner, to cooperative and back to combat. Deathmatch
  // and capture the flag join the cycle at cooperative, while the Zarnok mode stays as it is and
  // only sets the game flow again.
  switch (mode) {
    case GAME_MODE_COMBAT: mode = GAME_MODE_PILOT_GUNNER; break;
    case GAME_MODE_COOPERATIVE: mode = GAME_MODE_COMBAT; break;
    case GAME_MODE_PILOT_GUNNER:
    case GAME_MODE_DEATHMATCH:
    case GAME_MODE_CAPTURE_THE_FLAG: mode = GAME_MODE_COOPERATIVE; break;
    case GAME_MODE_ZARNOK_COOPERATIVE: set_game_flow(GAME_FLOW_VERSUS_ZARNOK); break;
    default: VREL_FATAL("Illegal 2 player game mode"); return;
  }
  on(c.game_mode_button, 0);
  show_mode(mode);
}

void notify_two_player_position(UiObject* button, InputEvent* event) {
  if (!is_action(event)) return;
  if (from_partner(event)) do_radio_button_push(button);
  const int32_t position = button == c.player_2 ? 1 : 0;
  two_player_setup.position = position;
  rank_mode = position == 0 ? RANK_LEADER : RANK_WINGMAN;
  mirror(position == 0 ? MENU_SELECTION_BLUE_LEADER : MENU_SELECTION_RED_LEADER, event);
  // Comes last because the name is derived from the position stored above.
  name_player_by_position();
}

void notify_two_player_weather(UiObject* button, InputEvent* event) {
  if (!is_action(event)) return;
  // A partner's press arrives as an event alone, without the button having been pushed here. The
  // push has to come before on_index, which would otherwise return the old weather.
  if (from_partner(event)) do_radio_button_push(button);
  const int32_t weather = on_index(c.weather);
  if (weather < 0) return;
  two_player_setup.weather = weather;
  // The code is the first weather code plus the index; press_partner_option subtracts the same
  // base to find the button again, so the weather codes have to stay consecutive.
  mirror(MENU_SELECTION_WEATHER_FIRST + weather, event);
}

void notify_two_player_start_time(UiObject* button, InputEvent* event) {
  if (!is_action(event)) return;
  if (from_partner(event)) do_radio_button_push(button);
  two_player_setup.start_time = button == c.night ? 1 : 0;
  mirror(button == c.night ? MENU_SELECTION_DAY_AND_NIGHT : MENU_SELECTION_DAY_ONLY, event);
}

void notify_two_player_difficulty(UiObject* button, InputEvent* event) {
  if (!is_action(event)) return;
  if (from_partner(event)) do_radio_button_push(button);
  two_player_setup.difficulty = button == c.crashing ? 1 : 0;
  mirror(button == c.crashing ? MENU_SELECTION_CRASHING : MENU_SELECTION_NO_CRASHING, event);
}

// Turns a selection code from the partner into a press of the matching button, and returns false
// when the screen is not built or the code has no button here; the position codes have no case. x
// matters only for the game mode, where it is the partner's mode before the press.
bool press_partner_option(int32_t code, int32_t x) {
  if (!modem_screen) return false;
  UiObject* button = nullptr;
  if (code == MENU_SELECTION_GAME_MODE) button = c.game_mode_button;
  if (code >= MENU_SELECTION_WEATHER_FIRST && code <= MENU_SELECTION_WEATHER_LAST)
    button = c.weather[code - MENU_SELECTION_WEATHER_FIRST];
  if (code == MENU_SELECTION_DAY_ONLY) button = c.day;
  if (code == MENU_SELECTION_DAY_AND_NIGHT) button = c.night;
  if (code == MENU_SELECTION_NO_CRASHING) button = c.no_crashing;
  if (code == MENU_SELECTION_CRASHING) button = c.crashing;
  if (!button) return false;
  // The -1 is the y that from_partner looks for. With it the handler pushes the radio button
  // itself, and handlers meant for the local player alone ignore the event.
  InputEvent event{EVENT_ACTION, 1, x, -1, 0};
  notify(button, &event);
  return true;
}

// ---------------------------------------------------------------- the start

void notify_two_player_start_mission(UiObject*, InputEvent* event) {
  if (!is_action(event)) return;
  switch (two_player_setup.connection_type) {
    case TWO_PLAYER_CABLE:
    case TWO_PLAYER_MODEM:
      if (serial_link_connected) {
        // The idle step sends the byte, then both machines agree again from the start.
        if (from_partner(event) || modem.dont_send_start_button) modem.handshake_step = HANDSHAKE_PRODUCT;
        else send_a_menu_byte(MENU_BYTE_START_GAME);
      } else if (!from_partner(event) && modem.modem_message_type != MODEM_JOB_HANDSHAKE) {
        // Has to come before show_partners_port, which reads the device that is open. Whether it
        // worked is told by the job: if that is not the hand-shake afterwards, the port controls
        // stay usable.
        init_send_game_menu_data();
        show_partners_port();
        // A port that would not open (the box says why) leaves the choice
        // of another one.
        if (modem.modem_message_type != MODEM_JOB_HANDSHAKE) {
          on(start_game_button, 0);
          break;
        }
      }
      // Reached when the link is up or the hand-shake is running, so the port settings are fixed
      // from here on. The failed opening above leaves the switch before this point.
      on(start_game_button, 0);
      freeze_port_control_buttons();
      break;
    case TWO_PLAYER_NETWORK:
      start_over_network(event);
      break;
    default:
      break;
  }
  refresh_modem_screen();
}

// Any channel pressed is installed at once, including the one already in use, which is then
// removed and installed again.
void notify_network_channel(UiObject*, InputEvent* event) {
  if (!local_action(event)) return;
  const int32_t chosen = on_index(c.channels);
  if (chosen < 0) return;
  install_channel(chosen + 1);
  refresh_modem_screen();
}

// The game thread's choice of the channel again after a network game.
void notify_network_channel(int32_t, int32_t) {
  trace_startup_step("notify_network_channel");
  if (!modem_screen || two_player_setup.connection_type != TWO_PLAYER_NETWORK) return;
  // Uses the number that install_channel stored when the player chose it. The channel buttons are
  // not read, so the result does not depend on what the screen shows at the time.
  install_channel(modem_screen_state.network_channel_number);
  refresh_modem_screen();
}

}  // namespace vrel
