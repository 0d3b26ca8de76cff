// The front end's settings, screens and start-up services.
#pragma once
#include <cstdint>

namespace vrel {

struct UiObject;

// Settings of the preferences screen, loaded from the preferences at
// start-up: 0 off, non-zero on. The control settings name the device:
// collective 0 keyboard, 6 throttle; cyclic 0 keyboard, 1 joystick, 2 to 4
// joystick types; tail rotor 0 keyboard, 5 pedals.
extern int32_t mission_planner_enabled;
extern int32_t animations_enabled;
extern int32_t collective_control;
extern int32_t cyclic_control;
extern int32_t tailrotor_control;
extern int32_t sound_speech_enabled;
extern int32_t sound_music_enabled;
extern int32_t sound_effects_enabled;
extern int32_t sound_effects_minimal;

// Top-level screens (null until setup_menus builds them) and the option
// buttons shown or hidden as a group: at most MAX_OPTIONS_BUTTONS, ended by
// the first null.
constexpr int MAX_OPTIONS_BUTTONS = 20;
extern UiObject* main_screen;
extern UiObject* preferences_screen;
extern UiObject* top_ten_screen;
extern UiObject* options_buttons[MAX_OPTIONS_BUTTONS + 1];
void set_options_buttons_displayable(int32_t displayable);

// Once at start-up, after the intro: every menu screen, the pilot logs and
// the debrief tables.
void setup_menus();

// Visual detail level 0 to 9: the flight's 3D detail (scan radius, depth,
// terrain and object drawing, sky band, shadows) and the rounds' smoke
// trails; any other level changes nothing. The detail slider then shows
// level * 10.
constexpr int32_t MAX_GAME_DETAIL_LEVEL = 9;
extern int32_t game_detail_slider;
void set_generic_game_detail(int32_t level);

}  // namespace vrel
