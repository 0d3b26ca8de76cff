// The preferences screen's flight: the first run's flight started from it.
#pragma once
#include <cstdint>

namespace vrel {

struct UiObject;
struct InputEvent;

// Set while the very first run's flight, started by leaving the preferences
// screen, is under way.
extern int32_t first_run_flight_pending;

// Builds the screen under the root: every control writes its key at once,
// the preferences file is saved when the screen is left.
void initialise_preferences_screen();
// The preview of the current theatre at the current detail: drawn into its
// picture, which is then shown (the "Preferences Visual" thread's frame).
void draw_preferences_visual();
void notify_preferences_visual_button(UiObject* button, InputEvent* event);
// The controls from the settings in memory.
void update_preferences_screen();
void notify_preferences_screen(UiObject* screen, InputEvent* event);
void notify_preferences_visual_detail_bar(UiObject* bar, InputEvent* event);
void notify_preferences_forces_bar(UiObject* bar, InputEvent* event);
void notify_preferences_volume_bar(UiObject* bar, InputEvent* event);
// Sound switched on starts the driver (and the samples) when needed; sound
// that cannot start leaves the setting off.
void notify_preferences_sound_speech_button(UiObject* button, InputEvent* event);
void notify_preferences_sound_music_button(UiObject* button, InputEvent* event);
void notify_preferences_sound_effects_off_button(UiObject* button, InputEvent* event);
void notify_preferences_sound_effects_min_button(UiObject* button, InputEvent* event);
void notify_preferences_sound_effects_full_button(UiObject* button, InputEvent* event);
// Exit: on the very first run an invulnerable quick start in the current
// theatre instead of closing the screen; afterwards an ordinary Exit.
void notify_preferences_exit(UiObject* button, InputEvent* event);

}  // namespace vrel
