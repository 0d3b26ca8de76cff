/*
 * Keeps the cyclic, tail rotor and collective device settings legal, derives the flight controls'
 * flags from them, and lets the player change them through pop-up menus. A button opens a menu,
 * and the chosen code goes into the setting, the preferences and a screen refresh. While
 * calibration is on, a separate thread reads the joystick and moves, shows or hides the sprites of
 * a small diagram. That thread and the screen's code share calibration_rebirth and
 * calibration_display. The sprites must exist before a pass can draw anything, and stopping saves
 * limits just for the axes on which some pass saw a reading.
 */
#include "source/menus/control_devices.h"

#include <cmath>
#include <cstdio>

#include "library/config/preferences.h"
#include "library/graphics/mouse.h"
#include "library/graphics/picture.h"
#include "library/graphics/sprites.h"
#include "library/os/joystick_device.h"
#include "library/system/files.h"
#include "library/system/joystick.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_widgets.h"
#include "source/flight_controls.h"
#include "source/menus/front_end.h"
#include "source/menus/menu_fonts.h"
#include "source/menus/preferences_screen.h"

namespace vrel {

UiObject* preferences_collective_button = nullptr;
UiObject* preferences_tailrotor_button = nullptr;
UiObject* preferences_cyclic_button = nullptr;
UiObject* preferences_cyclic_sprite = nullptr;
int32_t calibration_rebirth = 0;
uint32_t calibration_thread_id = 0;

namespace {

// These values are both the menu codes and what the preferences store, so renumbering them would
// change the meaning of settings already saved. The pedals and the throttle go on with 5 and 6, so
// a non-zero code names one device across all three settings, while 0 is the keyboard in each.
enum CyclicDevice : int32_t {
  CYCLIC_KEYBOARD = 0,
  CYCLIC_JOYSTICK = 1,
  CYCLIC_ANALOGUE_HAT = 2,
  CYCLIC_BUTTON_MODE_1 = 3,
  CYCLIC_BUTTON_MODE_2 = 4,
};
constexpr int32_t TAILROTOR_PEDALS = 5;
constexpr int32_t COLLECTIVE_THROTTLE = 6;

struct DeviceName {
  int32_t code;
  const char* text;
};
// Each table feeds both the menu and the button's text, so a new entry shows up in both places.
// Its code must also be accepted by mend_one_setting, or setup_vrel_controls puts the setting back
// to 0.
constexpr DeviceName COLLECTIVE_DEVICES[] = {{0, "Keyboard"}, {COLLECTIVE_THROTTLE, "Throttle Stick"}};
constexpr DeviceName TAILROTOR_DEVICES[] = {{0, "Keyboard"}, {TAILROTOR_PEDALS, "Pedals"}};
constexpr DeviceName CYCLIC_DEVICES[] = {{CYCLIC_KEYBOARD, "Keyboard"},
                                         {CYCLIC_JOYSTICK, "Joystick"},
                                         {CYCLIC_ANALOGUE_HAT, "Thrustmaster FCS"},
                                         {CYCLIC_BUTTON_MODE_1, "Flightstick Pro"},
                                         {CYCLIC_BUTTON_MODE_2, "Virtual Pilot Pro"}};

// One illegal value at a time, as often as it takes.
bool mend_one_setting() {
  // The tests form one chain, so a call mends the first fault it finds and returns true, and the
  // caller repeats until nothing is left. Each mend writes 0, which passes that setting's own
  // test, so the repetition must end. The mended value is not written to the preferences here.
  if (cyclic_control < CYCLIC_KEYBOARD || cyclic_control > CYCLIC_BUTTON_MODE_2) {
    cyclic_control = 0;
  } else if (tailrotor_control != 0 && tailrotor_control != TAILROTOR_PEDALS) {
    tailrotor_control = 0;
  } else if (collective_control != 0 && collective_control != COLLECTIVE_THROTTLE) {
    collective_control = 0;
  } else if (collective_control == COLLECTIVE_THROTTLE && cyclic_control == CYCLIC_ANALOGUE_HAT) {
    // The throttle stick and the analogue hat cannot be used together, and the hat wins: cyclic 2
    // with collective 6 becomes cyclic 2 with collective 0. By this point each of the three values
    // is legal by itself.
    collective_control = 0;
  } else {
    return false;
  }
  return true;
}

// The diagram's pictures, read once into one area.
enum CalibrationSprite : int32_t {
  HAT_UP_SPRITE,
  HAT_DOWN_SPRITE,
  HAT_LEFT_SPRITE,
  HAT_RIGHT_SPRITE,
  HAT_CENTRE_SPRITE,
  PEDALS_SPRITE,
  THROTTLE_SPRITE,
  CALIBRATION_SPRITES
};
// The size as read sets how much of the shared area a picture takes; the drawn height sets how
// many of its rows the sprite shows. The 8 by 18 throttle picture takes 144 bytes but shows 11
// rows.
struct CalibrationPicture {
  const char* file;
  int32_t width, height;  // as read
  int32_t drawn_height;
};
constexpr CalibrationPicture CALIBRATION_PICTURES[CALIBRATION_SPRITES] = {
    {"menuscrn\\coolie-t.bbm", 16, 8, 8},  {"menuscrn\\coolie-b.bbm", 16, 8, 8},
    {"menuscrn\\coolie-l.bbm", 8, 16, 15}, {"menuscrn\\coolie-r.bbm", 8, 16, 15},
    {"menuscrn\\coolie-c.bbm", 8, 8, 7},   {"menuscrn\\throt-hz.bbm", 16, 8, 6},
    {"menuscrn\\throt-vt.bbm", 8, 18, 11},
};
// The total of width times height over the table must stay within this. The seven pictures take
// 128 + 128 + 128 + 128 + 64 + 128 + 144 = 848 bytes, and nothing checks the sum when a picture is
// added or enlarged.
constexpr std::size_t CALIBRATION_AREA_BYTES = 3840;

// Kept for the program: the diagram's pictures and objects.
struct CalibrationDisplay {
  uint8_t pictures[CALIBRATION_AREA_BYTES];
  Sprite sprites[CALIBRATION_SPRITES];
  UiObject* hat[5];  // up, down, left, right, centre
  UiObject* pedals;
  UiObject* throttle;
  // Per axis (X, Y, rudder, fourth): read since the screen was shown.
  bool axis_read[JOYSTICK_DEVICE_AXES];
};
CalibrationDisplay calibration_display;

// Packs the pictures one after another into the shared area and points one sprite record at each.
// The palette that comes with a picture is read into a local array and dropped.
void load_calibration_pictures() {
  CalibrationDisplay& d = calibration_display;
  uint8_t* at = d.pictures;
  uint8_t palette[768];
  for (int32_t i = 0; i < CALIBRATION_SPRITES; ++i) {
    const CalibrationPicture& p = CALIBRATION_PICTURES[i];
    // The loader gets the address of this copy, so whatever it does to the pointer, the running
    // position stays on the picture's first byte.
    uint8_t* buffer = at;
    // As the screens' own pictures: a missing one is not drawn, a broken one is fatal.
    const bool present = file_exists(p.file) != 0;
    if (present) load_lbm_graphics(p.file, &buffer, p.width, p.height, 0, palette, nullptr, nullptr);
    d.sprites[i] = Sprite{p.width, p.drawn_height, 0, 0, present ? at : nullptr};
    // The position moves on for a missing file too, so a picture's place in the area does not
    // depend on which files are present.
    at += p.width * p.height;
  }
}

// The object is given the address of a record in calibration_display, which lasts as long as the
// program. Sprites start hidden and take no input; update_calibration_display decides which of
// them appear.
UiObject* create_calibration_sprite(UiObject* area, const char* name, int32_t x1, int32_t y1,
                                    int32_t x2, int32_t y2, int32_t sprite) {
  return create_object(UI_SPRITE, area, name, TAG_POSITION, x1, y1, x2, y2, TAG_SPRITE,
                       &calibration_display.sprites[sprite], TAG_INTERACTION, 0, TAG_DISPLAYABLE, 0, 0);
}

// The text here is just a starting value, and update_preferences_control_buttons replaces it from
// the setting. Buttons are placed 18 pixels apart, at 3, 21 and 39, to line up with their titles.
UiObject* create_device_button(UiObject* area, const char* name, int32_t y,
                               UiNotifyRoutine callback) {
  return create_object(UI_PUSH_BUTTON, area, name, TAG_POSITION, 127, y, 287, y + 15, TAG_FONT,
                       &menu_11x15, TAG_TEXT, "Keyboard", TAG_UP_DOWN, 1, TAG_NOTIFY_ONLY,
                       EVENT_ACTION, TAG_NOTIFY, callback, 0);
}

template <std::size_t N>
void open_device_menu(UiObject* button, const DeviceName (&devices)[N], UiNotifyRoutine chosen) {
  // Three words for each device, two for the callback and one for the end tag. The five cyclic
  // devices need 5 * 3 + 3 = 18 words, which is what n reaches, so another tag in the list needs a
  // larger array.
  UiTagWord tags[N * 3 + 3];
  int32_t n = 0;
  for (const DeviceName& d : devices) {
    tags[n++] = TAG_ADD_MENU_TEXT;
    tags[n++] = d.code;
    tags[n++] = ui_tag_word(d.text);
  }
  tags[n++] = TAG_NOTIFY;
  tags[n++] = ui_tag_word(chosen);
  tags[n++] = TAG_END;
  create_menu_with_tags(button, windows_mouse_pos_x, windows_mouse_pos_y, tags, n);
}

void choose_device(UiObject* menu, InputEvent* event, int32_t* setting, const char* key) {
  // The chosen item's code arrives in z and is stored as the setting with no further check. The
  // setting changes before the joystick is reset and the screen refreshed, so both calls run with
  // the new device in place.
  if (!event || event->type != EVENT_ACTION || !menu || event->z < 0) return;
  *setting = event->z;
  set_preferences_int(key, *setting);
  reset_joystick();
  update_preferences_screen();
}

template <std::size_t N>
void show_device_text(UiObject* button, const DeviceName (&devices)[N], int32_t code) {
  if (!button) return;
  for (const DeviceName& d : devices)
    if (d.code == code) set_object_text(button, d.text);
}

void show(UiObject* object, bool on) {
  if (object) set_object_displayable(object, on ? 1 : 0);
}

void do_preferences_calibration() {
  set_priority(10);
  // The flag is looked at once a pass, so after it is cleared the pass in progress still finishes
  // and may still move sprites.
  while (calibration_rebirth) {
    update_calibration_display();
    sleep(10);
  }
}

}  // namespace

void setup_vrel_controls() {
  // Three bad values need three mending calls and a fourth that finds nothing. The flags below are
  // derived after this loop, so they rest on a legal combination.
  while (mend_one_setting()) {
  }
  control_has_rel_throttle = 0;
  control_has_wcs = 0;
  control_coolie_hat_type = 0;
  control_input_type = cyclic_control == CYCLIC_KEYBOARD ? CONTROL_INPUT_KEYBOARD : CONTROL_INPUT_JOYSTICK;
  control_has_analogue_coolie_hat = cyclic_control == CYCLIC_ANALOGUE_HAT;
  joystick_button_mode = cyclic_control == CYCLIC_BUTTON_MODE_1   ? JOYSTICK_BUTTONS_FLIGHTSTICK_PRO
                         : cyclic_control == CYCLIC_BUTTON_MODE_2 ? JOYSTICK_BUTTONS_VIRTUAL_PILOT_PRO
                                                                  : JOYSTICK_BUTTONS_GENERIC;
  // Both button modes report the hat through the button byte, so the hat type has to follow the
  // mode.
  if (joystick_button_mode != JOYSTICK_BUTTONS_GENERIC) joystick_coolie_hat_type = HAT_TYPE_BUTTONS;
  control_has_rudder = tailrotor_control == TAILROTOR_PEDALS;
  control_has_abs_throttle = collective_control == COLLECTIVE_THROTTLE;
}

void initialise_preferences_controls(UiObject* area) {
  const char* titles[] = {"Collective", "Tail Rotor", "Cyclic"};
  const char* names[] = {"collective title", "tailrotor title", "cyclic title"};
  for (int32_t i = 0; i < 3; ++i)
    create_object(UI_TEXT, area, names[i], TAG_MOVE, 73, 3 + 18 * i, TAG_FONT, &menu_11x15,
                  TAG_TEXT, titles[i], TAG_AUTO_SIZE, TAG_INTERACTION, 0, 0);
  preferences_collective_button =
      create_device_button(area, "Collective", 3, notify_preferences_collective_button);
  preferences_tailrotor_button =
      create_device_button(area, "Tailrotor", 21, notify_preferences_tailrotor_button);
  preferences_cyclic_button = create_device_button(area, "Cyclic", 39, notify_preferences_cyclic_button);

  // The pictures are loaded before the sprite objects are made, so the records the objects point
  // at are already filled in.
  load_calibration_pictures();
  CalibrationDisplay& d = calibration_display;
  d.hat[0] = create_calibration_sprite(area, "Coolie T sprite", 228, 60, 244, 68, HAT_UP_SPRITE);
  d.hat[1] = create_calibration_sprite(area, "Coolie B sprite", 228, 111, 244, 119, HAT_DOWN_SPRITE);
  d.hat[2] = create_calibration_sprite(area, "Coolie L sprite", 206, 82, 214, 98, HAT_LEFT_SPRITE);
  d.hat[3] = create_calibration_sprite(area, "Coolie R sprite", 257, 82, 265, 98, HAT_RIGHT_SPRITE);
  d.hat[4] = create_calibration_sprite(area, "Coolie C sprite", 232, 86, 240, 94, HAT_CENTRE_SPRITE);
  // The stick's marker shares its picture with the hat's centre. Its corner, 141 and 85, is the
  // centred position that update_calibration_display measures from, as are 49 and 111 for the
  // pedals and 13 and 84 for the throttle, so the numbers must change in both places.
  preferences_cyclic_sprite =
      create_calibration_sprite(area, "Cyclic sprite", 141, 85, 149, 93, HAT_CENTRE_SPRITE);
  d.pedals = create_calibration_sprite(area, "Throttle hz sprite", 49, 111, 65, 117, PEDALS_SPRITE);
  d.throttle = create_calibration_sprite(area, "Throttle vt sprite", 13, 84, 21, 95, THROTTLE_SPRITE);
}

void update_preferences_control_buttons() {
  show_device_text(preferences_collective_button, COLLECTIVE_DEVICES, collective_control);
  show_device_text(preferences_tailrotor_button, TAILROTOR_DEVICES, tailrotor_control);
  show_device_text(preferences_cyclic_button, CYCLIC_DEVICES, cyclic_control);
}

void notify_preferences_collective_button(UiObject* button, InputEvent* event) {
  if (event && event->type == EVENT_ACTION)
    open_device_menu(button, COLLECTIVE_DEVICES, notify_preferences_collective_menu);
}

void notify_preferences_tailrotor_button(UiObject* button, InputEvent* event) {
  if (event && event->type == EVENT_ACTION)
    open_device_menu(button, TAILROTOR_DEVICES, notify_preferences_tailrotor_menu);
}

void notify_preferences_cyclic_button(UiObject* button, InputEvent* event) {
  if (event && event->type == EVENT_ACTION)
    open_device_menu(button, CYCLIC_DEVICES, notify_preferences_cyclic_menu);
}

void notify_preferences_collective_menu(UiObject* menu, InputEvent* event) {
  choose_device(menu, event, &collective_control, "Collective control");
}

void notify_preferences_tailrotor_menu(UiObject* menu, InputEvent* event) {
  choose_device(menu, event, &tailrotor_control, "Tailrotor control");
}

void notify_preferences_cyclic_menu(UiObject* menu, InputEvent* event) {
  choose_device(menu, event, &cyclic_control, "Cyclic control");
}

void start_preferences_calibration() {
  // A thread still winding down from the last showing picks the flag up again.
  const bool running = calibration_rebirth != 0;
  // The flag is set before the thread is created, because the thread tests it first and would
  // otherwise end at once. A repeated call while the flag is set creates no second thread.
  calibration_rebirth = 1;
  if (!running) calibration_thread_id = create_thread("Joystick Calibration", do_preferences_calibration);
}

void stop_preferences_calibration() {
  struct Key {
    const char* name;
    const int32_t* value;
  };
  // The rows follow the axis order of axis_read: X, Y, rudder, fourth. The table holds addresses,
  // so the values saved are those current when each key is written.
  const Key axes[JOYSTICK_DEVICE_AXES][3] = {
      {{"Joystick Ax Min", &joy_minax}, {"Joystick Ax Mid", &joy_midax}, {"Joystick Ax Max", &joy_maxax}},
      {{"Joystick Ay Min", &joy_minay}, {"Joystick Ay Mid", &joy_miday}, {"Joystick Ay Max", &joy_maxay}},
      {{"Joystick Bx Min", &joy_minbx}, {"Joystick Bx Mid", &joy_midbx}, {"Joystick Bx Max", &joy_maxbx}},
      {{"Joystick By Min", &joy_minby}, {"Joystick By Mid", &joy_midby}, {"Joystick By Max", &joy_maxby}},
  };
  set_preferences_int("Control Deadband Size", control_deadband_size);
  // An axis that gave no reading while the screen was shown keeps what an
  // earlier stick left in its keys.
  for (int32_t axis = 0; axis < JOYSTICK_DEVICE_AXES; ++axis) {
    if (calibration_display.axis_read[axis])
      for (const Key& k : axes[axis]) set_preferences_int(k.name, *k.value);
    // Cleared for saved and skipped axes alike, so the next showing has to see a reading again
    // before it may overwrite that axis's keys.
    calibration_display.axis_read[axis] = false;
  }
  calibration_rebirth = 0;
}

int32_t calibration_offset(int32_t value, int32_t pixels) {
  // In this form the centre lies where the number wraps, at 0x7FFFFFFF and its negative, and the
  // ends of travel are 0 and -1. With 29 pixels, 0 gives 29, -1 gives -29 and 0x7FFFFFFF gives 0.
  // The sum is done in 64 bits because negating the lowest 32-bit value would overflow.
  const int64_t d = value >= 0 ? int64_t{0x7FFFFFFF} - value : -int64_t{value} - 0x7FFFFFFF;
  return static_cast<int32_t>(std::floor(static_cast<double>(d) * pixels / 2147483648.0 + 0.5));
}

int32_t get_coolie_position(int32_t raw) {
  // The reading is scaled to hundredths of 256 and cut into bands, rounding down: 33 gives 12,
  // which is up, and 34 gives 13, which is right. From 226 on, the result is 88 or more and counts
  // as centred. A reading of -1 becomes a huge unsigned number and is centred too.
  const uint32_t p = static_cast<uint32_t>(raw) * 100u / 256u;
  if (p <= 12) return HAT_UP;
  if (p <= 37) return HAT_RIGHT;
  if (p <= 62) return HAT_DOWN;
  if (p <= 87) return HAT_LEFT;
  return HAT_CENTRED;
}

int32_t get_button_coolie_position(int32_t fire) {
  // The hat uses the high four bits, so buttons held in the low four do not disturb it. A high
  // pattern that matches none of the four directions counts as centred.
  switch (fire & 0xF0) {
    case JOYSTICK_HAT_BITS_UP: return HAT_UP;
    case JOYSTICK_HAT_BITS_RIGHT: return HAT_RIGHT;
    case JOYSTICK_HAT_BITS_DOWN: return HAT_DOWN;
    case JOYSTICK_HAT_BITS_LEFT: return HAT_LEFT;
    default: return HAT_CENTRED;
  }
}

void update_calibration_display() {
  // Must come first, since the raw readings, the button byte and the limits used below are those
  // this call leaves behind.
  read_joystick_calibration();
  CalibrationDisplay& d = calibration_display;
  const int32_t raw[JOYSTICK_DEVICE_AXES] = {joy_rawax, joy_raway, joy_rawbx, joy_rawby};
  for (int32_t axis = 0; axis < JOYSTICK_DEVICE_AXES; ++axis)
    if (raw[axis] != JOYSTICK_NO_READING) d.axis_read[axis] = true;
  if (preferences_cyclic_sprite) {
    const bool keyboard = control_input_type == CONTROL_INPUT_KEYBOARD;
    // The marker is moved before it is shown, so it does not appear at an old place. It ranges 29
    // pixels either way across and 25 up and down: x from 112 to 170, y from 60 to 110.
    if (!keyboard) {
      move_object(preferences_cyclic_sprite,
                  141 - calibration_offset(get_joystick_value(JOYSTICK_FULL_ABOUT_CENTRE, JOYSTICK_AXIS_X), 29),
                  85 - calibration_offset(get_joystick_value(JOYSTICK_FULL_ABOUT_CENTRE, JOYSTICK_AXIS_Y), 25));
    }
    show(preferences_cyclic_sprite, !keyboard);
  }
  if (d.throttle) {
    if (control_has_abs_throttle)
      move_object(d.throttle, 13,
                  84 - calibration_offset(get_joystick_value(JOYSTICK_FULL_ABOUT_CENTRE, JOYSTICK_AXIS_THROTTLE), 29));
    show(d.throttle, control_has_abs_throttle != 0);
  }
  if (d.pedals) {
    if (control_has_rudder)
      move_object(d.pedals,
                  49 - calibration_offset(get_joystick_value(JOYSTICK_FULL_ABOUT_CENTRE, JOYSTICK_AXIS_RUDDER), 33),
                  111);
    show(d.pedals, control_has_rudder != 0);
  }
  // A value of -1 means the chosen device has no hat to show, and it hides all five sprites. It
  // also keeps the table below from being indexed with a negative number.
  int32_t hat = -1;
  if (cyclic_control == CYCLIC_ANALOGUE_HAT) {
    hat = get_coolie_position(joy_rawby);
  } else if (cyclic_control == CYCLIC_BUTTON_MODE_1 || cyclic_control == CYCLIC_BUTTON_MODE_2) {
    hat = get_button_coolie_position(joy_fire);
  }
  // Sprites in the order up, down, left, right, centre.
  constexpr int32_t SPRITE_OF_HAT[] = {4, 0, 3, 1, 2};
  // The hat value indexes the table and one sprite matches: value 0 shows sprite 4, the centre,
  // and value 1 shows sprite 0, up. The other four are hidden in the same pass, so an old
  // direction does not linger.
  for (int32_t i = 0; i < 5; ++i)
    show(d.hat[i], hat >= 0 && SPRITE_OF_HAT[hat] == i);
}

}  // namespace vrel
