/*
 * Turns held keys, joystick axes and joystick buttons into either flight inputs for the model or
 * scroll inputs for the view. Each update_controls call ramps the key values, picks between them
 * and the stick, lets the buttons post key events or force a scroll, and then routes the result.
 * The stages pass data through file-wide variables such as the key ramps, pitch_input, roll_input
 * and joystick_alt_key, so their order matters.
 */
#include "source/flight_controls.h"

#include <algorithm>

#include "library/debug/debug_log.h"
#include "library/system/input.h"
#include "library/system/joystick.h"
#include "source/avionics/views.h"
#include "source/game_state.h"
#include "source/menus/control_devices.h"
#include "source/menus/front_end.h"

namespace vrel {

// Signed ramps within plus or minus CONTROL_FULL: the increasing keys drive them above zero, the
// decreasing keys below, and zero means neither is pressed.
int32_t key_throttle = 0, key_heading = 0, key_pitch = 0, key_roll = 0, user_magnification = 0;
int32_t pitch_input = 0, roll_input = 0;
int32_t model_throttle_input = 0, model_heading_input = 0, model_pitch_input = 0,
        model_roll_input = 0;
int32_t external_throttle_input = 0, external_heading_input = 0, external_pitch_input = 0,
        external_roll_input = 0;
// Left and right carry the same signed roll value, up and down the same signed pitch value; the
// sign gives the direction.
int32_t cockpit_left_key = 0, cockpit_right_key = 0, cockpit_up_key = 0, cockpit_down_key = 0;

int32_t control_input_type = CONTROL_INPUT_KEYBOARD;
int32_t control_has_rudder = 0;
int32_t control_has_abs_throttle = 0;
int32_t control_has_rel_throttle = 0;
int32_t control_has_analogue_coolie_hat = 0;
int32_t control_has_wcs = 0;
int32_t control_coolie_hat_type = 0;
int32_t joystick_button_mode = JOYSTICK_BUTTONS_GENERIC;
int32_t control_deadband_size = 0;
int32_t joystick_alt_key = 0;
// The game_clock_time up to and including which further weapon-select presses are dropped.
int32_t damp_time = 0;

namespace {

struct KeyRamp {
  int32_t* value;
  KeyCode increasing[2];  // 0: none
  KeyCode decreasing[2];
};

enum RampIndex { RAMP_THROTTLE, RAMP_HEADING, RAMP_PITCH, RAMP_ROLL, RAMP_MAGNIFICATION, RAMPS };

// The rows must stay in RampIndex order, because update_key_ramps picks out the throttle by its
// index.
const KeyRamp ramps[RAMPS] = {
    {&key_throttle, {KEY_Q, KEY_KEYPAD_PLUS}, {KEY_A, KEY_KEYPAD_MINUS}},
    {&key_heading, {KEY_Z, KEY_KEYPAD_0}, {KEY_X, KEY_KEYPAD_PERIOD}},
    {&key_pitch, {KEY_DOWN, 0}, {KEY_UP, 0}},
    {&key_roll, {KEY_RIGHT, 0}, {KEY_LEFT, 0}},
    {&user_magnification, {KEY_PERIOD, 0}, {KEY_COMMA, 0}},
};

// The cyclic setting of the Thrustmaster FCS, whose hat scrolls the view.
constexpr int32_t CYCLIC_THRUSTMASTER_FCS = 2;

// Button bits of the generic mode, and the 4-bit code of the other modes.
constexpr int32_t BUTTON_FIRE = 0x10;
constexpr int32_t BUTTON_WEAPON_SELECT = 0x20;
constexpr int32_t BUTTON_BREAK_TRACK = 0x40;
constexpr int32_t BUTTON_GUNNER = 0x80;
constexpr int BUTTON_CODE_SHIFT = 4;
constexpr int32_t BUTTON_CODES = 16;

// Analogue hat: stick B's Y reading as a percentage.
constexpr int32_t HAT_CO_PILOT_VIEW_MAX = 5;
constexpr int32_t HAT_PILOT_VIEW_MIN = 30;  // exclusive
constexpr int32_t HAT_PILOT_VIEW_MAX = 55;

// What one button code does: up to two keys, and Alt with a scroll.
struct ButtonAction {
  KeyCode keys[2];  // 0: none; WEAPON_SELECT_KEY is damped
  bool alt;
  // A zero here still turns on the Alt effect but leaves the stick's own roll in place, as
  // scroll(0) does for code 5 of virtual_pilot_pro.
  int32_t roll;  // replaces roll_input when alt is set and it is non-zero
};

constexpr ButtonAction NOTHING = {{0, 0}, false, 0};
constexpr ButtonAction post(KeyCode key, KeyCode second = 0) { return {{key, second}, false, 0}; }
constexpr ButtonAction scroll(int32_t roll) { return {{0, 0}, true, roll}; }

const ButtonAction flightstick_pro[BUTTON_CODES] = {
    NOTHING, post(KEY_SPACE), post(KEY_BACKSPACE), scroll(-CONTROL_HALF_SCROLL),
    post(KEY_S), NOTHING, NOTHING, post(KEY_F2),
    post(WEAPON_SELECT_KEY), NOTHING, NOTHING, scroll(CONTROL_HALF_SCROLL),
    NOTHING, NOTHING, NOTHING, post(KEY_F3),
};
const ButtonAction virtual_pilot_pro[BUTTON_CODES] = {
    NOTHING, post(KEY_BACKSPACE), post(KEY_SPACE), scroll(-CONTROL_HALF_SCROLL),
    post(KEY_S), scroll(0), post(KEY_F7), post(KEY_F2),
    post(WEAPON_SELECT_KEY), post(KEY_C, KEY_F), post(KEY_F6), scroll(CONTROL_HALF_SCROLL),
    post(KEY_F8), NOTHING, post(KEY_F12), post(KEY_F3),
};

// Held time since the last step, read and cleared in one step so that the
// timer's increments are neither lost nor counted twice.
int32_t take_key_count(KeyCode scan_code) {
  // Zero marks an unused key slot, so it must not reach the counter array as an index.
  if (scan_code <= 0) return 0;
  return db_16bit.hold_counters[scan_code].exchange(0, std::memory_order_acq_rel);
}

bool key_held(const KeyCode (&keys)[2]) {
  return (keys[0] && check_key(keys[0])) || (keys[1] && check_key(keys[1]));
}

// Takes 64 bits so that a long hold count times the ramp step is clamped before it can overflow 32
// bits.
int32_t saturate(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, -CONTROL_FULL, CONTROL_FULL));
}

// A count without a held key is a tap that ended before this step, and it still moves the value. A
// held key with a zero count keeps the value as it is. Reversing starts from zero: from -300, an
// up count of 2 gives twice CONTROL_RAMP_STEP, with no unwinding of the -300. If both directions
// are pressed, up wins.
void move_ramp(int32_t& value, bool up_held, int32_t up_count, bool down_held, int32_t down_count) {
  if (up_held || up_count) {
    if (value < 0) value = 0;
    value = saturate(int64_t{value} + int64_t{up_count} * CONTROL_RAMP_STEP);
  } else if (down_held || down_count) {
    if (value > 0) value = 0;
    value = saturate(int64_t{value} - int64_t{down_count} * CONTROL_RAMP_STEP);
  } else {
    value = 0;
  }
}

void update_key_ramps() {
  int32_t up_counts[RAMPS], down_counts[RAMPS];
  for (int i = 0; i < RAMPS; ++i) {
    const KeyRamp& ramp = ramps[i];
    // The larger of the two counts is used, so holding both keys of a pair ramps no faster than
    // one. The counts are taken for every ramp, even a frozen throttle, or the time held under
    // Ctrl would pile up and arrive as a jump on release.
    up_counts[i] = std::max(take_key_count(ramp.increasing[0]), take_key_count(ramp.increasing[1]));
    down_counts[i] = std::max(take_key_count(ramp.decreasing[0]), take_key_count(ramp.decreasing[1]));
  }
  // Ctrl freezes key_throttle at its value, which also keeps it from dropping to zero when the
  // throttle key is let go.
  const bool throttle_held_still = check_key(KEY_CTRL);
  for (int i = 0; i < RAMPS; ++i) {
    if (i == RAMP_THROTTLE && throttle_held_still) continue;
    move_ramp(*ramps[i].value, key_held(ramps[i].increasing), up_counts[i],
              key_held(ramps[i].decreasing), down_counts[i]);
  }
}

// Forms 1 and 3 read as unsigned fractions; negating them wraps as on the
// machine instead of overflowing.
int32_t negated(int32_t value) {
  return static_cast<int32_t>(0u - static_cast<uint32_t>(value));
}

struct StickValues {
  int32_t throttle, heading;
};

// Stores pitch and roll in the shared inputs, where a button may still overwrite the roll, and
// returns throttle and heading. In joystick mode a non-zero key ramp beats the stick for pitch and
// roll, while a fitted throttle or rudder that is switched on replaces the keys outright.
StickValues read_stick_values() {
  if (control_input_type == CONTROL_INPUT_KEYBOARD) {
    pitch_input = key_pitch;
    roll_input = key_roll;
    return {key_throttle, key_heading};
  }
  pitch_input = key_pitch ? key_pitch
                          : get_joystick_value(JOYSTICK_CURVE_ABOUT_CENTRE, JOYSTICK_AXIS_Y);
  roll_input = key_roll ? key_roll
                        : get_joystick_value(JOYSTICK_CURVE_ABOUT_CENTRE, JOYSTICK_AXIS_X);
  StickValues values{key_throttle, key_heading};
  if (collective_control != 0) {
    if (control_has_abs_throttle) {
      values.throttle =
          negated(get_joystick_value(JOYSTICK_FULL_ABOUT_MIDPOINT, JOYSTICK_AXIS_THROTTLE));
    } else if (control_has_rel_throttle) {
      values.throttle = get_joystick_value(JOYSTICK_CURVE_ABOUT_CENTRE, JOYSTICK_AXIS_THROTTLE);
    }
  }
  if (control_has_rudder && tailrotor_control != 0) {
    values.heading = negated(get_joystick_value(JOYSTICK_CURVE_ABOUT_CENTRE, JOYSTICK_AXIS_RUDDER));
  }
  return values;
}

void post_key(KeyCode key) {
  if (key == WEAPON_SELECT_KEY) {
    // Without this a held button, seen again at every step, would race through the weapons. A
    // press accepted at clock 1000 blocks others through 1000 + WEAPON_SELECT_DAMP_TICKS.
    if (damp_time >= game_clock_time) return;
    damp_time = game_clock_time + WEAPON_SELECT_DAMP_TICKS;
  }
  InputEvent event{EVENT_KEY, key, 0, 0, 0};
  post_event(&event);
}

void apply_button_action(const ButtonAction& action) {
  for (KeyCode key : action.keys) {
    if (key) post_key(key);
  }
  if (action.alt) {
    joystick_alt_key = 1;
    if (action.roll) roll_input = action.roll;
  }
}

// Each button has its own bit here, so several can act in one step, unlike the coded modes where
// the four bits together name one action.
void process_generic_buttons() {
  if (joy_fire & BUTTON_FIRE) post_key(KEY_SPACE);
  if (joy_fire & BUTTON_WEAPON_SELECT) post_key(WEAPON_SELECT_KEY);
  if (joy_fire & BUTTON_BREAK_TRACK) post_key(KEY_BACKSPACE);
  if (joy_fire & BUTTON_GUNNER) post_key(KEY_S);
  if (cyclic_control != CYCLIC_THRUSTMASTER_FCS) return;
  if (joy_coolie_hat == HAT_RIGHT) apply_button_action(scroll(CONTROL_HALF_SCROLL));
  if (joy_coolie_hat == HAT_LEFT) apply_button_action(scroll(-CONTROL_HALF_SCROLL));
}

void process_analogue_hat() {
  // The division truncates: readings 0 to 15 give at most 5 and post F3, 80 to 143 give 31 to 55
  // and post F2, and anything else posts nothing.
  const uint32_t reading = static_cast<uint32_t>(joy_by) * 100u / 256u;
  if (reading <= HAT_CO_PILOT_VIEW_MAX) {
    post_key(KEY_F3);
  } else if (reading > HAT_PILOT_VIEW_MIN && reading <= HAT_PILOT_VIEW_MAX) {
    post_key(KEY_F2);
  }
}

bool view_scrolls_cockpit(int32_t mode) {
  return mode == VIEW_PILOT || mode == VIEW_CO_PILOT || mode == VIEW_TURRET || mode == VIEW_OPTICS;
}

// Sends the inputs to the helicopter or to the view, not both, so that looking around with Alt
// does not also steer.
void send_inputs(const StickValues& stick) {
  const bool looking_around = view_moves && (check_key(KEY_ALT) || joystick_alt_key);
  if (!looking_around) {
    model_throttle_input = stick.throttle;
    model_heading_input = stick.heading;
    model_pitch_input = pitch_input;
    model_roll_input = roll_input;
    external_throttle_input = external_heading_input = 0;
    external_pitch_input = external_roll_input = 0;
    return;
  }
  if (view_scrolls_cockpit(view_mode)) {
    const bool keyboard = control_input_type == CONTROL_INPUT_KEYBOARD;
    cockpit_left_key = cockpit_right_key = keyboard ? key_roll : roll_input;
    cockpit_up_key = cockpit_down_key = keyboard ? key_pitch : pitch_input;
  } else {
    external_pitch_input = pitch_input;
    external_throttle_input = stick.throttle;
    external_roll_input = roll_input;
    external_heading_input = stick.heading;
  }
  // A throttle lever stays where the hand left it.
  if (!control_has_abs_throttle) model_throttle_input = 0;
  model_heading_input = model_pitch_input = model_roll_input = 0;
}

}  // namespace

void initialise_controls() {
  // A value left over from a later clock would block weapon selection until the clock passed it.
  damp_time = 0;
  key_throttle = key_heading = key_pitch = key_roll = 0;
  joystick_alt_key = 0;
  setup_vrel_controls();
  register_key(CONTROL_MODE_CHANGE_KEY, do_control_mode_change);
  register_key(CONTROL_RECALIBRATE_KEY, do_control_recalibrate);
}

void update_controls() {
  update_key_ramps();
  const StickValues stick = read_stick_values();
  // Must come after the stick is read, since a scroll button overwrites roll_input, and before
  // send_inputs, which tests joystick_alt_key.
  process_joystick_buttons();
  send_inputs(stick);
}

// Zeroes the ramps as well as the model inputs; otherwise a frozen throttle ramp would bring the
// old value back at the next update.
void clear_control_inputs() {
  key_throttle = key_heading = key_pitch = key_roll = 0;
  model_throttle_input = model_heading_input = model_pitch_input = model_roll_input = 0;
}

void get_user_scroll_values(int32_t* left, int32_t* right, int32_t* up, int32_t* down) {
  *left = cockpit_left_key;
  *right = cockpit_right_key;
  *up = cockpit_up_key;
  *down = cockpit_down_key;
}

int do_control_mode_change(KeyCode, KeyBinding*) {
  control_input_type =
      control_input_type == CONTROL_INPUT_KEYBOARD ? CONTROL_INPUT_JOYSTICK : CONTROL_INPUT_KEYBOARD;
  return 1;
}

// Takes the stick's present raw position as the new midpoint of all four axes, so it has to be at
// rest when the key is pressed.
int do_control_recalibrate(KeyCode, KeyBinding*) {
  read_windows_joystick();
  joy_midax = joy_rawax;
  joy_miday = joy_raway;
  joy_midbx = joy_rawbx;
  joy_midby = joy_rawby;
  return 1;
}

void process_joystick_buttons() {
  // Cleared at each step so that the Alt effect lasts only while a button or hat asks for it.
  joystick_alt_key = 0;
  // Bits 4 to 7 form the code: joy_fire 0x30 gives 3, which in both tables scrolls by
  // -CONTROL_HALF_SCROLL.
  const int32_t code = (joy_fire >> BUTTON_CODE_SHIFT) & (BUTTON_CODES - 1);
  switch (joystick_button_mode) {
    case JOYSTICK_BUTTONS_GENERIC:
      process_generic_buttons();
      break;
    case JOYSTICK_BUTTONS_FLIGHTSTICK_PRO:
      apply_button_action(flightstick_pro[code]);
      break;
    case JOYSTICK_BUTTONS_VIRTUAL_PILOT_PRO:
      apply_button_action(virtual_pilot_pro[code]);
      break;
    default:
      VREL_FATAL("Unknown joystick button mode.");
  }
  if (control_has_analogue_coolie_hat) process_analogue_hat();
}

// A fitted rudder or throttle counts as a joystick even while the keyboard is the selected input.
bool joystick_in_use() {
  return control_input_type != CONTROL_INPUT_KEYBOARD || control_has_rudder ||
         control_has_abs_throttle || control_has_rel_throttle;
}

}  // namespace vrel
