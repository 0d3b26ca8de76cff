// Flight controls: keys and joystick turned, once per simulation step, into
// the flight model's four inputs, or into the view scroll and the external
// camera while the player looks around.
#pragma once
#include <cstdint>

#include "library/system/keys.h"

namespace vrel {

// Full deflection of every input.
constexpr int32_t CONTROL_FULL = 0x7FFFFFFF;
// Added per 10 ms tick a key is held: full deflection after 0.64 s.
constexpr int32_t CONTROL_RAMP_STEP = 0x2000000;
// The view scrolls at half rate from the hat or a view button.
constexpr int32_t CONTROL_HALF_SCROLL = 0x40000000;
// The joystick's weapon select repeats at most every 0.3 s (clock ticks).
constexpr int32_t WEAPON_SELECT_DAMP_TICKS = 60;

enum ControlInputType : int32_t {
  CONTROL_INPUT_KEYBOARD = 1,
  CONTROL_INPUT_JOYSTICK = 2,
};

enum JoystickButtonMode : int32_t {
  JOYSTICK_BUTTONS_GENERIC = 0,  // also the Thrustmaster FCS
  JOYSTICK_BUTTONS_FLIGHTSTICK_PRO = 1,
  JOYSTICK_BUTTONS_VIRTUAL_PILOT_PRO = 2,
};

// Key values the joystick's buttons post.
constexpr KeyCode WEAPON_SELECT_KEY = KEY_ANY_MODIFIERS | KEY_ENTER;
constexpr KeyCode CONTROL_MODE_CHANGE_KEY = KEY_CTRL_BIT | KEY_J;
constexpr KeyCode CONTROL_RECALIBRATE_KEY = KEY_ALT_BIT | KEY_J;

// Key ramps.
extern int32_t key_throttle, key_heading, key_pitch, key_roll, user_magnification;
// The stick's values of the step.
extern int32_t pitch_input, roll_input;
extern int32_t model_throttle_input, model_heading_input, model_pitch_input, model_roll_input;
extern int32_t external_throttle_input, external_heading_input, external_pitch_input,
    external_roll_input;
extern int32_t cockpit_left_key, cockpit_right_key, cockpit_up_key, cockpit_down_key;

// The device set (derived by setup_vrel_controls from the preferences).
extern int32_t control_input_type;  // ControlInputType
extern int32_t control_has_rudder;
extern int32_t control_has_abs_throttle;
extern int32_t control_has_rel_throttle;
extern int32_t control_has_analogue_coolie_hat;
// Set by the control set-up and read by nothing: a weapons-control
// throttle and a second hat encoding that no device offers.
extern int32_t control_has_wcs;
extern int32_t control_coolie_hat_type;
extern int32_t joystick_button_mode;  // JoystickButtonMode
// Kept for the preferences screen ("Control Deadband Size"); the flight
// applies no dead band.
extern int32_t control_deadband_size;

// The hat or a view button acts as Alt this step.
extern int32_t joystick_alt_key;
// Game clock time before which the joystick selects no further weapon.
extern int32_t damp_time;

void initialise_controls();
void update_controls();
void clear_control_inputs();
void get_user_scroll_values(int32_t* left, int32_t* right, int32_t* up, int32_t* down);
int do_control_mode_change(KeyCode key, KeyBinding* binding);
int do_control_recalibrate(KeyCode key, KeyBinding* binding);
void process_joystick_buttons();
// A joystick drives some input: the stick, the pedals or a throttle.
bool joystick_in_use();

}  // namespace vrel
