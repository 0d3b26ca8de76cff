// The preferences screen's flight: the first run's flight started from it.
#pragma once
#include <cstdint>

namespace vrel {

struct UiObject;
struct InputEvent;

// Set while the very first run's flight, started by leaving the preferences
// screen, is under way.
extern int32_t first_run_flight_pending;

// The controls from the settings in memory.
void update_preferences_screen();
// Exit: on the very first run an invulnerable quick start in the current
// theatre instead of closing the screen; afterwards an ordinary Exit.
void notify_preferences_exit(UiObject* button, InputEvent* event);

}  // namespace vrel
