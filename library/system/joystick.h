// The joystick: four axes (X, Y, rudder, throttle), four buttons and a hat
// read from joystick 0, per-axis limits and centres for calibration, flags
// for axes that read nothing or far beyond their limits, two hardware styles
// of hat, and the value forms the flight controls and the calibration screen
// use. Cooperative threads only.
#pragma once
#include <cstdint>

namespace vrel {

enum HatDirection : int32_t {
  HAT_CENTRED = 0,
  HAT_UP = 1,
  HAT_RIGHT = 2,
  HAT_DOWN = 3,
  HAT_LEFT = 4,
};

enum JoystickAxis : int32_t {
  JOYSTICK_AXIS_X = 0,
  JOYSTICK_AXIS_Y = 1,
  JOYSTICK_AXIS_RUDDER = 2,
  JOYSTICK_AXIS_THROTTLE = 3,
  JOYSTICK_AXIS_HAT = 4,
};

enum JoystickValueForm : int32_t {
  JOYSTICK_FULL_ABOUT_CENTRE = 1,    // full range about the calibrated centre
  JOYSTICK_CURVE_ABOUT_CENTRE = 2,   // curve value about the calibrated centre
  JOYSTICK_FULL_ABOUT_MIDPOINT = 3,  // full range about the limits' mid-point
  JOYSTICK_CURVE_ABOUT_MIDPOINT = 4, // curve value about the limits' mid-point
};

// Hat styles of joystick_coolie_hat_type: 0 and 1 none, 2 the hat comes as
// button combinations, 3 the hat comes on the fourth axis.
constexpr int32_t HAT_TYPE_BUTTONS = 2;
constexpr int32_t HAT_TYPE_FOURTH_AXIS = 3;

// A raw value of an axis that gave no reading.
constexpr int32_t JOYSTICK_NO_READING = -1;
// The bits joy_fire always carries besides the buttons (bits 4 to 7).
constexpr int32_t JOYSTICK_FIRE_BASE = static_cast<int32_t>(0xFFFFFF0Bu);
// Hat bits a hat of type 2 adds to joy_fire, by direction.
constexpr int32_t JOYSTICK_HAT_BITS_UP = 0xF0;
constexpr int32_t JOYSTICK_HAT_BITS_RIGHT = 0xB0;
constexpr int32_t JOYSTICK_HAT_BITS_DOWN = 0x70;
constexpr int32_t JOYSTICK_HAT_BITS_LEFT = 0x30;
// What a hat of the other types reads as on the fourth axis.
constexpr int32_t JOYSTICK_HAT_CODE_UP = 8;
constexpr int32_t JOYSTICK_HAT_CODE_RIGHT = 32;
constexpr int32_t JOYSTICK_HAT_CODE_DOWN = 63;
constexpr int32_t JOYSTICK_HAT_CODE_LEFT = 95;
constexpr int32_t JOYSTICK_HAT_CODE_CENTRED = 122;

constexpr int32_t DEFAULT_MAX_JOYSTICK_TIMEOUT = 100000;
constexpr int32_t JOYSTICK_DEAD_ZONE = 5;
constexpr int32_t JOYSTICK_CURVE_ENTRIES = 256;
// Forms 1 and 3 at the calibrated centre (or with an axis without travel).
constexpr int32_t JOYSTICK_FULL_CENTRE = 0x7FFFFFFF;

// Raw readings (the platform's 1 .. 65535, or a hat code on the fourth
// axis); JOYSTICK_NO_READING where an axis gave none.
extern int32_t joy_rawax, joy_raway, joy_rawbx, joy_rawby;
// Buttons 1 to 4 in bits 4 to 7 (1 pressed) over JOYSTICK_FIRE_BASE.
extern int32_t joy_fire;
// Scaled 0 .. 255, 127 at the centre.
extern int32_t joy_ax, joy_ay, joy_bx, joy_by;
// Calibration: limits and centres per axis (a: X and Y, b: rudder and the
// fourth axis). The front end keeps them in the preferences.
extern int32_t joy_minax, joy_minay, joy_minbx, joy_minby;
extern int32_t joy_midax, joy_miday, joy_midbx, joy_midby;
extern int32_t joy_maxax, joy_maxay, joy_maxbx, joy_maxby;
extern int32_t joy_coolie_hat;  // HatDirection
extern int32_t joy_timeout;
extern int32_t max_ever_joystick_timeout;  // DEFAULT_MAX_JOYSTICK_TIMEOUT or the command line's
// Set when X or Y, the rudder or the fourth axis gave no reading or read far
// beyond its high limit; cleared only by reset_joystick.
extern int32_t joystick_has_bad_cyclic, joystick_has_bad_rudder, joystick_has_bad_coolie_hat;
extern int32_t throttle_reversed;
extern int32_t joystick_coolie_hat_type;  // HAT_TYPE_FOURTH_AXIS unless the control set-up says
extern int32_t joystick_curve_table[JOYSTICK_CURVE_ENTRIES];

// Start-up: opens the device, takes its readings as centres, builds the
// curve table; registers remove_joystick on the exit list.
void install_joystick();
void remove_joystick();
// Takes the current readings as centres and limits; clears the bad flags.
void reset_joystick();
// Reads, flags, clamps and scales; once per frame.
void read_joystick();
// Reads and widens the limits of each axis that gave a reading to take it
// in, then scales.
void read_joystick_calibration();
// The device's readings into the raw values, buttons and hat alone.
void read_windows_joystick();
// The axis in a JoystickValueForm. Forms 1 and 3, read as an unsigned
// fraction of 2^32, rise from 1 at the low limit through 0x7FFFFFFF at the
// centre to 0xFFFFFFFF at the high limit; forms 2 and 4 are curve-table
// values with a dead band about the centre. The hat axis gives
// joy_coolie_hat in every form; an unknown form or axis gives 0.
int32_t get_joystick_value(int32_t form, int32_t axis);
// Dead zone 0 .. 126 (others are brought into that range).
void reset_joystick_curve_table(int32_t dead_zone);
void set_throttle_reversed(int32_t reversed);
int32_t get_throttle_reversed();

}  // namespace vrel
