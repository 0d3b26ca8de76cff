// The flight controls: key ramps and their limits, the joystick and the keys
// that override it, where the inputs go while the player looks around, the
// buttons turned into keys, and the device set from the preferences.
#include <gtest/gtest.h>

#include <vector>

#include "library/os/timer.h"
#include "library/system/input.h"
#include "library/system/joystick.h"
#include "source/avionics/views.h"
#include "source/flight_controls.h"
#include "source/game_state.h"
#include "source/menus/control_devices.h"
#include "source/menus/front_end.h"

namespace vrel {
namespace {

// Drives the flight controls from simulated keys, joystick readings and preference values, and
// checks the globals they end up in. Key presses enter through the keyboard handler, virtual time
// gives them a duration, and one update step turns that duration into ramps and then into model or
// view inputs. Joystick buttons go the other way: they are turned into key events, which the tests
// read from the event queue. Nearly all of this state is global, so the fixture resets it and the
// queue is drained between steps.
void press(KeyCode scan_code) { windows_key_int(scan_code); }
// A release is the same scan code with the release bit added, sent through the same entry as a
// press.
void release(KeyCode scan_code) { windows_key_int(scan_code | KEY_RELEASE); }

// Empties the queue, returning the keys in the order they were posted and dropping other kinds of
// event. It therefore also serves to flush the queue when the result is ignored.
std::vector<KeyCode> posted_keys() {
  std::vector<KeyCode> keys;
  InputEvent event;
  while (get_event(&event)) {
    if (event.type == EVENT_KEY) keys.push_back(event.z);
  }
  return keys;
}

class FlightControls : public ::testing::Test {
 protected:
  void SetUp() override {
    set_timer_virtual(true);
    // No key held, no time counted, nothing waiting from a test before.
    for (KeyCode key = 1; key < 128; ++key) {
      // Only keys still reported as down are released. Their counts are cleared afterwards, so
      // that time held in an earlier test cannot feed a ramp in this one.
      if (check_key(key)) release(key);
      clear_key_count(key);
    }
    // Comes after the loop because the releases above may themselves have queued events.
    posted_keys();
    key_throttle = key_heading = key_pitch = key_roll = user_magnification = 0;
    control_has_abs_throttle = control_has_rel_throttle = control_has_rudder = 0;
    control_has_analogue_coolie_hat = 0;
    cyclic_control = collective_control = tailrotor_control = 0;
    control_input_type = CONTROL_INPUT_KEYBOARD;
    joystick_button_mode = JOYSTICK_BUTTONS_GENERIC;
    // The base value carries no button; the tests add button codes in bits 4 to 7.
    joy_fire = JOYSTICK_FIRE_BASE;
    view_mode = VIEW_PILOT;
    view_moves = 1;
  }
  // Holds the keys for `ticks` of 10 ms, then runs one step.
  static void hold_for(int ticks) {
    // Time has to pass before the step, since a ramp grows by the time its key was held. Draining
    // the queue last keeps these keys out of later checks.
    advance_virtual_ticks(ticks);
    update_controls();
    posted_keys();
  }
};

TEST_F(FlightControls, HeldKeysRampUpToFullAndReleaseRecentres) {
  press(KEY_Q);
  hold_for(32);
  // 32 ticks reach 0x40000000, so one tick is worth 0x2000000.
  EXPECT_EQ(key_throttle, 0x40000000);
  EXPECT_EQ(model_throttle_input, 0x40000000);
  // 72 ticks in all would come to 0x90000000, beyond a signed 32-bit value, so the ramp has to
  // stop at full and not wrap round to negative.
  hold_for(40);
  EXPECT_EQ(key_throttle, CONTROL_FULL);
  // Reversing starts from zero.
  release(KEY_Q);
  press(KEY_A);
  hold_for(2);
  // Had the ramp carried on from full, it would still be well above zero after two ticks.
  EXPECT_EQ(key_throttle, -2 * CONTROL_RAMP_STEP);
  hold_for(100);
  EXPECT_EQ(key_throttle, -CONTROL_FULL);
  release(KEY_A);
  // A single step without a key is enough to recentre; there is no gradual return.
  hold_for(1);
  EXPECT_EQ(key_throttle, 0);
  // The keypad keys and the arrows drive their ramps the same way.
  press(KEY_KEYPAD_MINUS);
  press(KEY_DOWN);
  press(KEY_LEFT);
  press(KEY_KEYPAD_0);
  press(KEY_PERIOD);
  // All five ramps run in the same step without disturbing one another. Down gives positive pitch
  // and Left negative roll.
  hold_for(4);
  EXPECT_EQ(key_throttle, -4 * CONTROL_RAMP_STEP);
  EXPECT_EQ(key_pitch, 4 * CONTROL_RAMP_STEP);
  EXPECT_EQ(key_roll, -4 * CONTROL_RAMP_STEP);
  EXPECT_EQ(key_heading, 4 * CONTROL_RAMP_STEP);
  EXPECT_EQ(user_magnification, 4 * CONTROL_RAMP_STEP);
  // With the keyboard as input device the model receives the ramp values unchanged.
  EXPECT_EQ(model_pitch_input, key_pitch);
  EXPECT_EQ(model_roll_input, key_roll);
  EXPECT_EQ(model_heading_input, key_heading);
}

TEST_F(FlightControls, CtrlHoldsTheThrottleWhereItIs) {
  press(KEY_Q);
  hold_for(10);
  press(KEY_CTRL);
  press(KEY_UP);
  // Ctrl freezes the throttle alone: it stays at its ten ticks while the pitch ramp, started at
  // the same moment, runs on for twenty.
  hold_for(20);
  EXPECT_EQ(key_throttle, 10 * CONTROL_RAMP_STEP);
  EXPECT_EQ(key_pitch, -20 * CONTROL_RAMP_STEP);
  release(KEY_Q);
  hold_for(5);
  EXPECT_EQ(key_throttle, 10 * CONTROL_RAMP_STEP);  // not even recentred
  release(KEY_CTRL);
  // Once Ctrl is up, the Q key released earlier takes effect and the throttle recentres.
  hold_for(1);
  EXPECT_EQ(key_throttle, 0);
}

// A stick at the high end of every axis.
void deflect_stick() {
  // The raw reading of 60000 lies about 83 percent of the way from the midpoint to the maximum,
  // (60000 - 32768) / (65535 - 32768).
  joy_minax = joy_minay = joy_minbx = joy_minby = 1;
  joy_midax = joy_miday = joy_midbx = joy_midby = 32768;
  joy_maxax = joy_maxay = joy_maxbx = joy_maxby = 65535;
  joy_rawax = joy_raway = joy_rawbx = joy_rawby = 60000;
  reset_joystick_curve_table(JOYSTICK_DEAD_ZONE);
}

TEST_F(FlightControls, TheStickGivesPitchAndRollUntilAKeyOverridesIt) {
  deflect_stick();
  control_input_type = CONTROL_INPUT_JOYSTICK;
  const int32_t stick_y = get_joystick_value(JOYSTICK_CURVE_ABOUT_CENTRE, JOYSTICK_AXIS_Y);
  const int32_t stick_x = get_joystick_value(JOYSTICK_CURVE_ABOUT_CENTRE, JOYSTICK_AXIS_X);
  // A reading of zero would look the same as a recentred key and prove nothing below.
  ASSERT_GT(stick_y, 0);
  hold_for(1);
  EXPECT_EQ(pitch_input, stick_y);
  EXPECT_EQ(roll_input, stick_x);
  press(KEY_UP);
  hold_for(3);
  // The override works axis by axis: Up replaces the pitch, while the roll still comes from the
  // stick.
  EXPECT_EQ(model_pitch_input, -3 * CONTROL_RAMP_STEP);
  EXPECT_EQ(model_roll_input, stick_x);
  release(KEY_UP);
  hold_for(1);
  // The stick takes over again in the first step after the release.
  EXPECT_EQ(model_pitch_input, stick_y);
}

TEST_F(FlightControls, ALeverAndPedalsDriveOnlyWhenTheirPreferenceSaysSo) {
  deflect_stick();
  control_input_type = CONTROL_INPUT_JOYSTICK;
  control_has_abs_throttle = 1;
  control_has_rudder = 1;
  // The expected values are read through the same curves as the controls use, so the test fixes
  // the sign and the routing, not the shape of the curve.
  const int32_t lever = get_joystick_value(JOYSTICK_FULL_ABOUT_MIDPOINT, JOYSTICK_AXIS_THROTTLE);
  const int32_t pedals = get_joystick_value(JOYSTICK_CURVE_ABOUT_CENTRE, JOYSTICK_AXIS_RUDDER);
  struct Case {
    int32_t collective, tailrotor;
    int32_t throttle, heading;
  };
  // Both device flags stay set in all four rows; a preference of 0 alone silences its axis. The
  // lever is negated in unsigned arithmetic because negating the lowest 32-bit value as a signed
  // number would overflow.
  const Case cases[] = {
      {6, 5, static_cast<int32_t>(0u - static_cast<uint32_t>(lever)), -pedals},
      {0, 5, 0, -pedals},
      {6, 0, static_cast<int32_t>(0u - static_cast<uint32_t>(lever)), 0},
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    collective_control = c.collective;
    tailrotor_control = c.tailrotor;
    hold_for(1);
    EXPECT_EQ(model_throttle_input, c.throttle) << c.collective;
    EXPECT_EQ(model_heading_input, c.heading) << c.tailrotor;
  }
}

TEST_F(FlightControls, LookingAroundScrollsTheViewInsteadOfFlying) {
  press(KEY_RIGHT);
  press(KEY_DOWN);
  press(KEY_Q);
  press(KEY_ALT);
  struct Case {
    int32_t view, moves, abs_throttle;
    bool cockpit, external;
  };
  // With Alt held, the cockpit views and the outside views each have their own scroll inputs. The
  // crash view, whose view_moves is 0, is the row where the same keys still fly.
  const Case cases[] = {
      {VIEW_PILOT, 1, 0, true, false},    {VIEW_CO_PILOT, 1, 1, true, false},
      {VIEW_TURRET, 1, 0, true, false},   {VIEW_OPTICS, 1, 0, true, false},
      {VIEW_EXTERNAL, 1, 0, false, true}, {VIEW_SPECTATOR, 1, 1, false, true},
      {VIEW_CRASH, 0, 0, false, false},
  };
  // The keys stay down through all the rows, so the ramps keep growing by two ticks a row. That is
  // why the expectations name the ramps and not fixed numbers.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    view_mode = c.view;
    view_moves = c.moves;
    control_has_abs_throttle = c.abs_throttle;
    // A marker value: it survives a step only if the throttle was left alone, as it must be with a
    // lever while scrolling. Without a lever, scrolling sets the throttle to 0.
    model_throttle_input = 1234;
    // Cleared for each row, so that a value left by the row before cannot pass for one written in
    // this step.
    cockpit_left_key = cockpit_right_key = cockpit_up_key = cockpit_down_key = 0;
    external_pitch_input = external_roll_input = 0;
    hold_for(2);
    const bool scrolling = c.cockpit || c.external;
    EXPECT_EQ(cockpit_left_key, c.cockpit ? key_roll : 0);
    EXPECT_EQ(cockpit_right_key, cockpit_left_key);
    EXPECT_EQ(cockpit_up_key, c.cockpit ? key_pitch : 0);
    EXPECT_EQ(external_roll_input, c.external ? key_roll : 0);
    EXPECT_EQ(external_pitch_input, c.external ? key_pitch : 0);
    EXPECT_EQ(model_roll_input, scrolling ? 0 : key_roll);
    EXPECT_EQ(model_pitch_input, scrolling ? 0 : key_pitch);
    // A lever stays where the hand left it.
    EXPECT_EQ(model_throttle_input, !scrolling ? key_throttle : c.abs_throttle ? 1234 : 0);
  }
  int32_t left, right, up, down;
  view_mode = VIEW_PILOT;
  view_moves = 1;
  hold_for(1);
  // Left and right both return the signed roll, and up and down both the signed pitch.
  get_user_scroll_values(&left, &right, &up, &down);
  EXPECT_EQ(left, key_roll);
  EXPECT_EQ(right, key_roll);
  EXPECT_EQ(up, key_pitch);
  EXPECT_EQ(down, key_pitch);
}

TEST_F(FlightControls, ButtonsPostTheirKeysByButtonMode) {
  struct Case {
    int32_t mode, code;
    std::vector<KeyCode> keys;
    int32_t alt_key, roll;
  };
  const int32_t half = CONTROL_HALF_SCROLL;
  // Mode 0 treats the four buttons as separate bits, so code 0xF posts four keys. Modes 1 and 2
  // read the code as one number: 3 posts nothing but sets the Alt state and half a scroll to the
  // left, and 11 does the same to the right.
  const std::vector<Case> cases = {
      {0, 0x1, {KEY_SPACE}, 0, 0},  // bit 0x10
      {0, 0x2, {WEAPON_SELECT_KEY}, 0, 0},
      {0, 0x4, {KEY_BACKSPACE}, 0, 0},
      {0, 0x8, {KEY_S}, 0, 0},
      {0, 0xF, {KEY_SPACE, WEAPON_SELECT_KEY, KEY_BACKSPACE, KEY_S}, 0, 0},
      {1, 1, {KEY_SPACE}, 0, 0},     {1, 2, {KEY_BACKSPACE}, 0, 0},
      {1, 3, {}, 1, -half},          {1, 4, {KEY_S}, 0, 0},
      {1, 5, {}, 0, 0},              {1, 6, {}, 0, 0},
      {1, 7, {KEY_F2}, 0, 0},        {1, 8, {WEAPON_SELECT_KEY}, 0, 0},
      {1, 9, {}, 0, 0},              {1, 10, {}, 0, 0},
      {1, 11, {}, 1, half},          {1, 12, {}, 0, 0},
      {1, 13, {}, 0, 0},             {1, 14, {}, 0, 0},
      {1, 15, {KEY_F3}, 0, 0},       {1, 0, {}, 0, 0},
      {2, 1, {KEY_BACKSPACE}, 0, 0}, {2, 2, {KEY_SPACE}, 0, 0},
      {2, 3, {}, 1, -half},          {2, 4, {KEY_S}, 0, 0},
      {2, 5, {}, 1, 0},              {2, 6, {KEY_F7}, 0, 0},
      {2, 7, {KEY_F2}, 0, 0},        {2, 8, {WEAPON_SELECT_KEY}, 0, 0},
      {2, 9, {KEY_C, KEY_F}, 0, 0},  {2, 10, {KEY_F6}, 0, 0},
      {2, 11, {}, 1, half},          {2, 12, {KEY_F8}, 0, 0},
      {2, 13, {}, 0, 0},             {2, 14, {KEY_F12}, 0, 0},
      {2, 15, {KEY_F3}, 0, 0},       {2, 0, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << c.mode << " code " << c.code);
    joystick_button_mode = c.mode;
    joy_fire = JOYSTICK_FIRE_BASE | (c.code << 4);
    // Puts the last weapon selection far in the past, so the limit on repeats cannot swallow the
    // key in this row.
    damp_time = -1000;
    game_clock_time = 0;
    roll_input = 0;
    process_joystick_buttons();
    EXPECT_EQ(posted_keys(), c.keys);
    EXPECT_EQ(joystick_alt_key, c.alt_key);
    EXPECT_EQ(roll_input, c.roll);
  }
  // The Thrustmaster FCS's hat scrolls at half rate.
  joystick_button_mode = JOYSTICK_BUTTONS_GENERIC;
  // No button is down and the mode is the generic one, so what follows comes from the hat alone.
  joy_fire = JOYSTICK_FIRE_BASE;
  cyclic_control = 2;
  // Up comes last on purpose for the Alt state: it was 1 after Left and has to be 0 again, so each
  // call must work it out afresh.
  for (int32_t hat : {HAT_RIGHT, HAT_LEFT, HAT_UP}) {
    joy_coolie_hat = hat;
    roll_input = 0;
    process_joystick_buttons();
    EXPECT_EQ(joystick_alt_key, hat == HAT_UP ? 0 : 1);
    EXPECT_EQ(roll_input, hat == HAT_RIGHT ? half : hat == HAT_LEFT ? -half : 0);
  }
}

TEST_F(FlightControls, AHeldWeaponSelectButtonSelectsAtMostOnceInThreeTenths) {
  // 0x20 is button code 2 shifted up by four bits, the weapon select button.
  joy_fire = JOYSTICK_FIRE_BASE | 0x20;
  damp_time = 0;
  std::vector<int32_t> selected_at;
  for (int32_t clock = 1; clock <= 200; ++clock) {
    game_clock_time = clock;
    process_joystick_buttons();
    if (!posted_keys().empty()) selected_at.push_back(clock);
  }
  // After the selection at 1 the button is ignored up to 61 and taken at 62, a spacing of 61 clock
  // steps. The next would fall at 245, past the end of the loop.
  EXPECT_EQ(selected_at, (std::vector<int32_t>{1, 62, 123, 184}));
}

TEST_F(FlightControls, TheAnalogueHatPicksThePilotOrCoPilotView) {
  control_has_analogue_coolie_hat = 1;
  struct Case {
    int32_t reading;  // stick B's Y, 0 to 255
    std::vector<KeyCode> keys;
  };
  // Readings from 0 to 13 give F3 and from 80 to 143 give F2; the gap between them and everything
  // tried from 144 up post nothing. Two readings in a row from the same band both post their key,
  // so the hat is not held back between calls.
  const Case cases[] = {{0, {KEY_F3}},   {13, {KEY_F3}}, {16, {}},      {77, {}},
                        {80, {KEY_F2}},  {143, {KEY_F2}}, {144, {}},    {255, {}}};
  for (const Case& c : cases) {
    joy_by = c.reading;
    process_joystick_buttons();
    EXPECT_EQ(posted_keys(), c.keys) << c.reading;
  }
}

TEST_F(FlightControls, AnUnknownButtonModeIsFatal) {
  // The modes in use are 0 to 2, so 3 is the first value out of range.
  joystick_button_mode = 3;
  // The call runs in a child process, so its exit does not end the test program.
  EXPECT_EXIT(process_joystick_buttons(), ::testing::ExitedWithCode(255),
              "Unknown joystick button mode.");
}

TEST_F(FlightControls, CtrlJSwapsKeyboardAndJoystickAndAltJRecentres) {
  // Binds the control keys; the dispatches below depend on it.
  initialise_controls();
  EXPECT_EQ(dispatch_key(CONTROL_MODE_CHANGE_KEY), 1);
  EXPECT_EQ(control_input_type, CONTROL_INPUT_JOYSTICK);
  dispatch_key(CONTROL_MODE_CHANGE_KEY);
  EXPECT_EQ(control_input_type, CONTROL_INPUT_KEYBOARD);
  // A value planted in all four midpoints, which recentring has to replace with the raw reading of
  // each axis.
  joy_midax = joy_miday = joy_midbx = joy_midby = 12345;
  EXPECT_EQ(dispatch_key(CONTROL_RECALIBRATE_KEY), 1);
  EXPECT_EQ(joy_midax, joy_rawax);
  EXPECT_EQ(joy_miday, joy_raway);
  EXPECT_EQ(joy_midbx, joy_rawbx);
  EXPECT_EQ(joy_midby, joy_rawby);
}

TEST_F(FlightControls, TheDeviceSetComesFromThePreferencesWithIllegalValuesMended) {
  struct Case {
    int32_t cyclic, collective, tailrotor;
    int32_t type, analogue_hat, button_mode, rudder, lever;
    int32_t mended_cyclic, mended_collective, mended_tailrotor;
  };
  // Each preference is mended by itself: 9, 3 and 7 all become 0, while a cyclic of -1 becomes 0
  // and leaves the legal 6 and 5 beside it alone. The pedals and the lever do not depend on the
  // cyclic, as that last row shows.
  const Case cases[] = {
      {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0},  {1, 6, 5, 2, 0, 0, 1, 1, 1, 6, 5},
      {2, 0, 0, 2, 1, 0, 0, 0, 2, 0, 0},  {2, 6, 0, 2, 1, 0, 0, 0, 2, 0, 0},
      {3, 0, 0, 2, 0, 1, 0, 0, 3, 0, 0},  {4, 6, 5, 2, 0, 2, 1, 1, 4, 6, 5},
      {9, 3, 7, 1, 0, 0, 0, 0, 0, 0, 0},  {-1, 6, 5, 1, 0, 0, 1, 1, 0, 6, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cyclic << " " << c.collective << " " << c.tailrotor);
    cyclic_control = c.cyclic;
    collective_control = c.collective;
    tailrotor_control = c.tailrotor;
    // Starts at 1 so that the set-up has to clear it.
    control_has_rel_throttle = 1;
    joystick_coolie_hat_type = HAT_TYPE_FOURTH_AXIS;
    setup_vrel_controls();
    EXPECT_EQ(control_input_type, c.type);
    EXPECT_EQ(control_has_analogue_coolie_hat, c.analogue_hat);
    EXPECT_EQ(joystick_button_mode, c.button_mode);
    EXPECT_EQ(control_has_rudder, c.rudder);
    EXPECT_EQ(control_has_abs_throttle, c.lever);
    EXPECT_EQ(control_has_rel_throttle, 0);
    // The hat type moves to buttons only for the cyclic settings with a button mode of their own,
    // 3 and 4; otherwise the value planted above stays.
    EXPECT_EQ(joystick_coolie_hat_type, c.button_mode ? HAT_TYPE_BUTTONS : HAT_TYPE_FOURTH_AXIS);
    EXPECT_EQ(cyclic_control, c.mended_cyclic);
    EXPECT_EQ(collective_control, c.mended_collective);
    EXPECT_EQ(tailrotor_control, c.mended_tailrotor);
  }
}

}  // namespace
}  // namespace vrel
