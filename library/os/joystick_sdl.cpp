// Joystick 0 through SDL. SDL's joystick calls are not safe beside the
// window thread's event pump, so they all happen there: the device's values
// are cached from its events in the SDL event hook, and readers on other
// threads copy the cache under a lock.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "library/os/joystick_device.h"
#include "library/os/sdl_event_hooks.h"
#include "library/os/window_requests.h"

namespace vrel {

namespace {

// Bounds the axes array as well as the device axes a map entry may name, 0 to 15.
constexpr int MAX_DEVICE_AXES = 16;
// One bit each in a uint32_t, so a button number must stay below 32 for the shifts to be defined.
constexpr int DEVICE_BUTTONS = 32;

// What the open device last reported, in device order; under state_mutex.
struct DeviceValues {
  bool open = false;
  // Set when the device is opened; a mapped axis at or past it counts as absent.
  int32_t axis_count = 0;
  int32_t axes[MAX_DEVICE_AXES] = {};  // joystick_axis_reading form
  uint32_t buttons = 0;
  int32_t pov = JOYSTICK_POV_CENTRED;
  int32_t has_hat = 0;
};

// Guards values, axis_map and scripted. It is not recursive: take_up_device and let_go_of_device
// lock it themselves and must be called without it.
std::mutex state_mutex;
DeviceValues values;
int32_t axis_map[JOYSTICK_DEVICE_AXES] = {0, 1, 2, 3};
std::optional<JoystickReading> scripted;

// Window thread only.
SDL_Joystick* joystick = nullptr;
// SDL's id for the open device, which is not its device index. With no device open it is -1, and
// motion and button events match nothing.
SDL_JoystickID instance = -1;
// The environment is read at the first unscripted start only, so reopening does not undo a map set
// since.
bool environment_read = false;
std::atomic<bool> hook_installed{false};

JoystickReading nothing_read() {
  JoystickReading reading{};
  reading.pov = JOYSTICK_POV_CENTRED;
  return reading;
}

// "0,1,3,2": device axes for X, Y, rudder and throttle, -1 for none. The
// caller holds state_mutex.
void read_axis_map_from_environment() {
  const char* text = std::getenv("VREL_JOYSTICK_AXES");
  if (!text) return;
  // Filled apart from axis_map, so that a list failing at its third number does not leave half a
  // map behind.
  int32_t map[JOYSTICK_DEVICE_AXES];
  for (int i = 0; i < JOYSTICK_DEVICE_AXES; ++i) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    // A list that is too short ends here too: at the end of the text strtol moves nothing and end
    // equals text.
    if (end == text || value < -1 || value >= MAX_DEVICE_AXES) return;  // malformed: keep the default
    map[i] = static_cast<int32_t>(value);
    text = end;
    if (*text == ',') ++text;
  }
  std::copy(map, map + JOYSTICK_DEVICE_AXES, axis_map);
}

// Takes a device index, not an instance id. The present state is polled because events report
// changes only: a throttle left at rest would otherwise read 0 until moved.
void take_up_device(int index) {
  joystick = SDL_JoystickOpen(index);
  if (!joystick) return;
  instance = SDL_JoystickInstanceID(joystick);
  DeviceValues v;
  v.open = true;
  v.axis_count = std::clamp(SDL_JoystickNumAxes(joystick), 0, MAX_DEVICE_AXES);
  for (int i = 0; i < v.axis_count; ++i)
    v.axes[i] = joystick_axis_reading(SDL_JoystickGetAxis(joystick, i));
  const int buttons = std::min(SDL_JoystickNumButtons(joystick), DEVICE_BUTTONS);
  for (int i = 0; i < buttons; ++i)
    if (SDL_JoystickGetButton(joystick, i)) v.buttons |= 1u << i;
  v.has_hat = SDL_JoystickNumHats(joystick) > 0 ? 1 : 0;
  if (v.has_hat) v.pov = joystick_pov_reading(SDL_JoystickGetHat(joystick, 0));
  // Taken only once v is complete, so a reader sees either the old values or the whole new device.
  std::lock_guard lock(state_mutex);
  values = v;
}

void let_go_of_device() {
  if (joystick) SDL_JoystickClose(joystick);
  joystick = nullptr;
  instance = -1;
  std::lock_guard lock(state_mutex);
  // Clearing open makes readers report no device; the axis map survives for the next one.
  values = DeviceValues{};
}

void joystick_event_hook(const SDL_Event& event) {
  switch (event.type) {
    case SDL_JOYDEVICEADDED:
      // In this event which is a device index; in the others it is an instance id. Later devices
      // are ignored while one is open.
      if (!joystick) take_up_device(event.jdevice.which);
      return;
    case SDL_JOYDEVICEREMOVED:
      if (joystick && event.jdevice.which == instance) {
        let_go_of_device();
        // Falls back to whichever joystick now stands first.
        if (SDL_NumJoysticks() > 0) take_up_device(0);
      }
      return;
    case SDL_JOYAXISMOTION:
      if (event.jaxis.which == instance && event.jaxis.axis < MAX_DEVICE_AXES) {
        std::lock_guard lock(state_mutex);
        values.axes[event.jaxis.axis] = joystick_axis_reading(event.jaxis.value);
      }
      return;
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      if (event.jbutton.which == instance && event.jbutton.button < DEVICE_BUTTONS) {
        const uint32_t bit = 1u << event.jbutton.button;
        std::lock_guard lock(state_mutex);
        values.buttons = event.jbutton.state == SDL_PRESSED ? values.buttons | bit
                                                            : values.buttons & ~bit;
      }
      return;
    case SDL_JOYHATMOTION:
      if (event.jhat.which == instance && event.jhat.hat == 0) {
        std::lock_guard lock(state_mutex);
        values.pov = joystick_pov_reading(event.jhat.value);
      }
      return;
    default:
      return;
  }
}

bool is_scripted() {
  std::lock_guard lock(state_mutex);
  return scripted.has_value();
}

// Returns the number of joysticks, 1 under a script, or 0 if SDL's joystick part cannot start. A
// script returns before SDL is touched.
intptr_t start_joystick_service(int32_t, intptr_t) {
  if (is_scripted()) return 1;
  // Keep following the device while another window has the focus, so that
  // the cache is right the moment the game is back.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  if (!SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) return 0;
  if (!environment_read) {
    environment_read = true;
    std::lock_guard lock(state_mutex);
    read_axis_map_from_environment();
  }
  if (!joystick && SDL_NumJoysticks() > 0) take_up_device(0);
  // SDL_NumJoysticks is negative on an error, which callers see as no joystick.
  return std::max(SDL_NumJoysticks(), 0);
}

// Leaves SDL's joystick subsystem running; a later start finds it initialised.
intptr_t stop_joystick_service(int32_t, intptr_t) {
  let_go_of_device();
  return 0;
}

}  // namespace

int32_t joystick_axis_reading(int32_t device_value) {
  // Shifts the signed range to 0..65535: -32768 gives 0, 0 gives 32768 and 32767 gives 65535. The
  // low end is then raised to JOYSTICK_READING_MIN.
  const int32_t value = std::clamp(device_value, -32768, 32767) + 32768;
  return std::max(value, JOYSTICK_READING_MIN);
}

// Hundredths of a degree clockwise from up, so right and down together give 13500. Combinations
// without a direction read as centred.
int32_t joystick_pov_reading(int32_t hat_bits) {
  switch (hat_bits) {
    case SDL_HAT_UP: return 0;
    case SDL_HAT_RIGHTUP: return 4500;
    case SDL_HAT_RIGHT: return 9000;
    case SDL_HAT_RIGHTDOWN: return 13500;
    case SDL_HAT_DOWN: return 18000;
    case SDL_HAT_LEFTDOWN: return 22500;
    case SDL_HAT_LEFT: return 27000;
    case SDL_HAT_LEFTUP: return 31500;
    default: return JOYSTICK_POV_CENTRED;
  }
}

int32_t open_joystick_device() {
  // The exchange lets repeated opens add a single hook. It goes in before the service starts, so
  // that changes after the first poll find it in place.
  if (!hook_installed.exchange(true)) add_sdl_event_hook(joystick_event_hook);
  return static_cast<int32_t>(call_on_window_thread(start_joystick_service, 0, 0));
}

void close_joystick_device() {
  // The hook comes out before the device is closed, so that a device event does not open a
  // joystick again afterwards.
  if (hook_installed.exchange(false)) remove_sdl_event_hook(joystick_event_hook);
  call_on_window_thread(stop_joystick_service, 0, 0);
}

bool read_joystick_device(JoystickReading* reading) {
  std::lock_guard lock(state_mutex);
  // A script wins over the device, even with none open.
  if (scripted) {
    *reading = *scripted;
    return true;
  }
  *reading = nothing_read();
  if (!values.open) return false;
  for (int i = 0; i < JOYSTICK_DEVICE_AXES; ++i) {
    const int32_t axis = axis_map[i];
    // Axes mapped to -1 or to one the device lacks keep the value from nothing_read.
    if (axis >= 0 && axis < values.axis_count) reading->axes[i] = values.axes[axis];
  }
  reading->buttons = values.buttons;
  reading->pov = values.pov;
  reading->has_hat = values.has_hat;
  return true;
}

// Out-of-range entries are clamped, not refused as in the environment's list: 20 becomes 15 and -5
// becomes -1.
void set_joystick_axis_map(const int32_t device_axes[JOYSTICK_DEVICE_AXES]) {
  std::lock_guard lock(state_mutex);
  for (int i = 0; i < JOYSTICK_DEVICE_AXES; ++i)
    axis_map[i] = std::clamp(device_axes[i], -1, MAX_DEVICE_AXES - 1);
}

// Keeps a copy of the reading, so the caller's record need not outlive the call; null hands
// reading back to the device cache.
void script_joystick_device(const JoystickReading* reading) {
  std::lock_guard lock(state_mutex);
  if (reading)
    scripted = *reading;
  else
    scripted.reset();
}

}  // namespace vrel
