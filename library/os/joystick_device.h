// Joystick 0 of the platform: four axes, four buttons and a point-of-view
// hat, read whole from any thread. The values follow the device through the
// window thread's events, so reading never touches the device itself.
#pragma once
#include <cstdint>

namespace vrel {

// The four axes in the order the game reads them.
constexpr int32_t JOYSTICK_DEVICE_AXES = 4;  // X, Y, rudder, throttle
// Axis readings run 1 .. 65535 with 32768 at rest; 0 means the device has
// no such axis.
constexpr int32_t JOYSTICK_READING_NONE = 0;
constexpr int32_t JOYSTICK_READING_MIN = 1;
constexpr int32_t JOYSTICK_READING_REST = 32768;
constexpr int32_t JOYSTICK_READING_MAX = 65535;
// The hat in hundredths of a degree clockwise from forward.
constexpr int32_t JOYSTICK_POV_CENTRED = 0xFFFF;

struct JoystickReading {
  int32_t axes[JOYSTICK_DEVICE_AXES];
  uint32_t buttons;  // bit 0 is button 1; 1 while pressed
  int32_t pov;       // JOYSTICK_POV_CENTRED while released or on a device without one
  int32_t has_hat;   // 1 when the device has a point-of-view hat
};

// Starts the platform's joystick service (on the window thread) and opens
// joystick 0 when there is one; later devices are taken up as they are
// plugged in. Returns the number of joystick devices.
int32_t open_joystick_device();
void close_joystick_device();
// False, with a reading of nothing (no axes, no buttons, hat centred), when
// no joystick is open.
bool read_joystick_device(JoystickReading* reading);

// Which device axis feeds X, Y, rudder and throttle; -1 leaves one out.
// Devices differ: the default is 0, 1, 2, 3, which the environment variable
// VREL_JOYSTICK_AXES ("0,1,3,2") replaces when the service starts.
void set_joystick_axis_map(const int32_t device_axes[JOYSTICK_DEVICE_AXES]);

// The platform's raw values in the forms above.
int32_t joystick_axis_reading(int32_t device_value);  // -32768 .. 32767
int32_t joystick_pov_reading(int32_t hat_bits);       // 1 up, 2 right, 4 down, 8 left

// A scripted device in place of the platform's, for tests and replays: reads
// give a copy of `reading` (null: back to the real device).
void script_joystick_device(const JoystickReading* reading);

}  // namespace vrel
