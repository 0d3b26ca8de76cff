// The control device set chosen on the preferences screen, its buttons and
// the joystick calibration diagram beside them.
#pragma once
#include <cstdint>

namespace vrel {

struct UiObject;
struct InputEvent;

extern UiObject* preferences_collective_button;
extern UiObject* preferences_tailrotor_button;
extern UiObject* preferences_cyclic_button;
extern UiObject* preferences_cyclic_sprite;
// While set the calibration thread goes on; cleared, it ends on its next pass.
extern int32_t calibration_rebirth;
extern uint32_t calibration_thread_id;

// The flight controls' device set from the preferences "Cyclic control",
// "Collective control" and "Tailrotor control", illegal values mended to 0.
void setup_vrel_controls();

// The device buttons and the calibration sprites, in the controls area.
void initialise_preferences_controls(UiObject* area);
// The device buttons' texts from the settings; a code no device stands for
// leaves the text.
void update_preferences_control_buttons();
// Each opens its control's device menu at the pointer.
void notify_preferences_collective_button(UiObject* button, InputEvent* event);
void notify_preferences_tailrotor_button(UiObject* button, InputEvent* event);
void notify_preferences_cyclic_button(UiObject* button, InputEvent* event);
// A device chosen: stored, written, the joystick re-centred, the screen
// refreshed. No choice (a negative value) changes nothing.
void notify_preferences_collective_menu(UiObject* menu, InputEvent* event);
void notify_preferences_tailrotor_menu(UiObject* menu, InputEvent* event);
void notify_preferences_cyclic_menu(UiObject* menu, InputEvent* event);

// The screen shown: the "Joystick Calibration" thread starts.
void start_preferences_calibration();
// The screen hidden: the dead band and the limits of each axis that gave a
// reading meanwhile written, the thread told to end.
void stop_preferences_calibration();
// One pass of the thread: the limits widened, the diagram's sprites placed.
void update_calibration_display();

// Pixels of displacement for an axis value of the full-range form, k pixels
// at full travel, to the nearest pixel.
int32_t calibration_offset(int32_t value, int32_t pixels);
// The hat of an analogue hat on the fourth axis, from its raw reading.
int32_t get_coolie_position(int32_t raw);
// The hat of a hat coming as button combinations, from the button byte.
int32_t get_button_coolie_position(int32_t fire);

}  // namespace vrel
