#include "source/menus/control_devices.h"

#include "library/system/joystick.h"
#include "source/flight_controls.h"
#include "source/menus/front_end.h"

namespace vrel {

namespace {

enum CyclicDevice : int32_t {
  CYCLIC_KEYBOARD = 0,
  CYCLIC_JOYSTICK = 1,
  CYCLIC_ANALOGUE_HAT = 2,
  CYCLIC_BUTTON_MODE_1 = 3,
  CYCLIC_BUTTON_MODE_2 = 4,
};
constexpr int32_t TAILROTOR_PEDALS = 5;
constexpr int32_t COLLECTIVE_THROTTLE = 6;

// One illegal value at a time, as often as it takes.
bool mend_one_setting() {
  if (cyclic_control < CYCLIC_KEYBOARD || cyclic_control > CYCLIC_BUTTON_MODE_2) {
    cyclic_control = 0;
  } else if (tailrotor_control != 0 && tailrotor_control != TAILROTOR_PEDALS) {
    tailrotor_control = 0;
  } else if (collective_control != 0 && collective_control != COLLECTIVE_THROTTLE) {
    collective_control = 0;
  } else if (collective_control == COLLECTIVE_THROTTLE && cyclic_control == CYCLIC_ANALOGUE_HAT) {
    collective_control = 0;
  } else {
    return false;
  }
  return true;
}

}  // namespace

void setup_vrel_controls() {
  while (mend_one_setting()) {
  }
  control_input_type = cyclic_control == CYCLIC_KEYBOARD ? CONTROL_INPUT_KEYBOARD : CONTROL_INPUT_JOYSTICK;
  control_has_analogue_coolie_hat = cyclic_control == CYCLIC_ANALOGUE_HAT;
  joystick_button_mode = cyclic_control == CYCLIC_BUTTON_MODE_1   ? JOYSTICK_BUTTONS_FLIGHTSTICK_PRO
                         : cyclic_control == CYCLIC_BUTTON_MODE_2 ? JOYSTICK_BUTTONS_VIRTUAL_PILOT_PRO
                                                                  : JOYSTICK_BUTTONS_GENERIC;
  if (joystick_button_mode != JOYSTICK_BUTTONS_GENERIC) joystick_coolie_hat_type = HAT_TYPE_BUTTONS;
  control_has_rudder = tailrotor_control == TAILROTOR_PEDALS;
  control_has_abs_throttle = collective_control == COLLECTIVE_THROTTLE;
  control_has_rel_throttle = 0;
}

}  // namespace vrel
