// Keyboard input from SDL: each key event becomes the key message of the PC
// keyboard it stands for (set-1 scan code, extended-key flag).
#pragma once

union SDL_Event;

namespace vrel {

struct PcScanCode {
  int scan_code;  // 1..127; 0 for keys the PC keyboard does not have
  int extended;   // 1 for the keys that come after the 224 prefix
};

// By SDL scancode (the physical key, whatever the layout).
PcScanCode map_sdl_scancode(int sdl_scancode);

// Turns SDL key events into windows_keydown / windows_keyup on the window
// thread; every other event is ignored. Auto-repeats post further presses.
void handle_sdl_keyboard_event(const SDL_Event& event);

// Hooks handle_sdl_keyboard_event into the window thread's event loop.
void install_sdl_keyboard();
void remove_sdl_keyboard();

}  // namespace vrel
