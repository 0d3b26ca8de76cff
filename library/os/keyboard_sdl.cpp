/*
 * Translates SDL key events into posted key messages through a table indexed by SDL scancode. The
 * table is written as a list of pairs and spread into a full array at compile time, so a lookup at
 * run time is one bounds check and one array read. The event handler takes the scan code and
 * extended flag from that lookup, packs them into lparam with the repeat and release bits, and
 * posts a press or a release. Nothing is remembered between events: the previous-state bit comes
 * from SDL's own repeat flag.
 */
#include "library/os/keyboard_sdl.h"

#include <SDL.h>

#include <cstdint>

#include "library/os/platform_hooks.h"
#include "library/os/sdl_event_hooks.h"

namespace vrel {

namespace {

// A scan code alone does not name a key: {28, 0} is Return and {28, 1} is keypad Enter, so both
// fields of pc matter. Two SDL keys may share one pc value, as the two with 43 do. The order of
// entries is free unless an SDL scancode is listed twice, when the later entry wins.
struct ScancodeEntry {
  SDL_Scancode sdl;
  PcScanCode pc;
};

// The physical key positions of a PC keyboard. Keys outside the table have
// no set-1 code and are not posted.
constexpr ScancodeEntry SCANCODE_TABLE[] = {
    {SDL_SCANCODE_ESCAPE, {1, 0}},
    {SDL_SCANCODE_1, {2, 0}},
    {SDL_SCANCODE_2, {3, 0}},
    {SDL_SCANCODE_3, {4, 0}},
    {SDL_SCANCODE_4, {5, 0}},
    {SDL_SCANCODE_5, {6, 0}},
    {SDL_SCANCODE_6, {7, 0}},
    {SDL_SCANCODE_7, {8, 0}},
    {SDL_SCANCODE_8, {9, 0}},
    {SDL_SCANCODE_9, {10, 0}},
    {SDL_SCANCODE_0, {11, 0}},
    {SDL_SCANCODE_MINUS, {12, 0}},
    {SDL_SCANCODE_EQUALS, {13, 0}},
    {SDL_SCANCODE_BACKSPACE, {14, 0}},
    {SDL_SCANCODE_TAB, {15, 0}},
    {SDL_SCANCODE_Q, {16, 0}},
    {SDL_SCANCODE_W, {17, 0}},
    {SDL_SCANCODE_E, {18, 0}},
    {SDL_SCANCODE_R, {19, 0}},
    {SDL_SCANCODE_T, {20, 0}},
    {SDL_SCANCODE_Y, {21, 0}},
    {SDL_SCANCODE_U, {22, 0}},
    {SDL_SCANCODE_I, {23, 0}},
    {SDL_SCANCODE_O, {24, 0}},
    {SDL_SCANCODE_P, {25, 0}},
    {SDL_SCANCODE_LEFTBRACKET, {26, 0}},
    {SDL_SCANCODE_RIGHTBRACKET, {27, 0}},
    {SDL_SCANCODE_RETURN, {28, 0}},
    {SDL_SCANCODE_LCTRL, {29, 0}},
    {SDL_SCANCODE_A, {30, 0}},
    {SDL_SCANCODE_S, {31, 0}},
    {SDL_SCANCODE_D, {32, 0}},
    {SDL_SCANCODE_F, {33, 0}},
    {SDL_SCANCODE_G, {34, 0}},
    {SDL_SCANCODE_H, {35, 0}},
    {SDL_SCANCODE_J, {36, 0}},
    {SDL_SCANCODE_K, {37, 0}},
    {SDL_SCANCODE_L, {38, 0}},
    {SDL_SCANCODE_SEMICOLON, {39, 0}},
    {SDL_SCANCODE_APOSTROPHE, {40, 0}},
    {SDL_SCANCODE_GRAVE, {41, 0}},
    {SDL_SCANCODE_LSHIFT, {42, 0}},
    {SDL_SCANCODE_BACKSLASH, {43, 0}},
    {SDL_SCANCODE_NONUSHASH, {43, 0}},
    {SDL_SCANCODE_Z, {44, 0}},
    {SDL_SCANCODE_X, {45, 0}},
    {SDL_SCANCODE_C, {46, 0}},
    {SDL_SCANCODE_V, {47, 0}},
    {SDL_SCANCODE_B, {48, 0}},
    {SDL_SCANCODE_N, {49, 0}},
    {SDL_SCANCODE_M, {50, 0}},
    {SDL_SCANCODE_COMMA, {51, 0}},
    {SDL_SCANCODE_PERIOD, {52, 0}},
    {SDL_SCANCODE_SLASH, {53, 0}},
    {SDL_SCANCODE_RSHIFT, {54, 0}},
    {SDL_SCANCODE_KP_MULTIPLY, {55, 0}},
    {SDL_SCANCODE_LALT, {56, 0}},
    {SDL_SCANCODE_SPACE, {57, 0}},
    {SDL_SCANCODE_CAPSLOCK, {58, 0}},
    {SDL_SCANCODE_F1, {59, 0}},
    {SDL_SCANCODE_F2, {60, 0}},
    {SDL_SCANCODE_F3, {61, 0}},
    {SDL_SCANCODE_F4, {62, 0}},
    {SDL_SCANCODE_F5, {63, 0}},
    {SDL_SCANCODE_F6, {64, 0}},
    {SDL_SCANCODE_F7, {65, 0}},
    {SDL_SCANCODE_F8, {66, 0}},
    {SDL_SCANCODE_F9, {67, 0}},
    {SDL_SCANCODE_F10, {68, 0}},
    {SDL_SCANCODE_PAUSE, {69, 0}},
    {SDL_SCANCODE_NUMLOCKCLEAR, {69, 1}},
    {SDL_SCANCODE_SCROLLLOCK, {70, 0}},
    {SDL_SCANCODE_KP_7, {71, 0}},
    {SDL_SCANCODE_KP_8, {72, 0}},
    {SDL_SCANCODE_KP_9, {73, 0}},
    {SDL_SCANCODE_KP_MINUS, {74, 0}},
    {SDL_SCANCODE_KP_4, {75, 0}},
    {SDL_SCANCODE_KP_5, {76, 0}},
    {SDL_SCANCODE_KP_6, {77, 0}},
    {SDL_SCANCODE_KP_PLUS, {78, 0}},
    {SDL_SCANCODE_KP_1, {79, 0}},
    {SDL_SCANCODE_KP_2, {80, 0}},
    {SDL_SCANCODE_KP_3, {81, 0}},
    {SDL_SCANCODE_KP_0, {82, 0}},
    {SDL_SCANCODE_KP_PERIOD, {83, 0}},
    {SDL_SCANCODE_NONUSBACKSLASH, {86, 0}},
    {SDL_SCANCODE_F11, {87, 0}},
    {SDL_SCANCODE_F12, {88, 0}},
    {SDL_SCANCODE_KP_ENTER, {28, 1}},
    {SDL_SCANCODE_RCTRL, {29, 1}},
    {SDL_SCANCODE_KP_DIVIDE, {53, 1}},
    {SDL_SCANCODE_PRINTSCREEN, {55, 1}},
    {SDL_SCANCODE_RALT, {56, 1}},
    {SDL_SCANCODE_HOME, {71, 1}},
    {SDL_SCANCODE_UP, {72, 1}},
    {SDL_SCANCODE_PAGEUP, {73, 1}},
    {SDL_SCANCODE_LEFT, {75, 1}},
    {SDL_SCANCODE_RIGHT, {77, 1}},
    {SDL_SCANCODE_END, {79, 1}},
    {SDL_SCANCODE_DOWN, {80, 1}},
    {SDL_SCANCODE_PAGEDOWN, {81, 1}},
    {SDL_SCANCODE_INSERT, {82, 1}},
    {SDL_SCANCODE_DELETE, {83, 1}},
    {SDL_SCANCODE_LGUI, {91, 1}},
    {SDL_SCANCODE_RGUI, {92, 1}},
    {SDL_SCANCODE_APPLICATION, {93, 1}},
};

struct ScancodeLookup {
  // Indexed directly by SDL scancode; a slot of {0, 0} marks a key without a PC code.
  PcScanCode by_sdl[SDL_NUM_SCANCODES];
};

constexpr ScancodeLookup make_lookup() {
  // The zero fill is what marks the keys missing from SCANCODE_TABLE, and
  // handle_sdl_keyboard_event relies on it to drop them.
  ScancodeLookup lookup{};
  for (const ScancodeEntry& entry : SCANCODE_TABLE) lookup.by_sdl[entry.sdl] = entry.pc;
  return lookup;
}

// Being constexpr, it is ready before any code runs, and an entry outside the array would stop the
// build.
constexpr ScancodeLookup SCANCODE_LOOKUP = make_lookup();

}  // namespace

PcScanCode map_sdl_scancode(int sdl_scancode) {
  // Keeps the index inside by_sdl; a number out of range looks just like an unlisted key.
  if (sdl_scancode < 0 || sdl_scancode >= SDL_NUM_SCANCODES) return {0, 0};
  return SCANCODE_LOOKUP.by_sdl[sdl_scancode];
}

void handle_sdl_keyboard_event(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return;
  PcScanCode key = map_sdl_scancode(event.key.keysym.scancode);
  if (key.scan_code == 0) return;
  // The key message's lParam: repeat count 1, scan code, extended flag,
  // previous state (bit 30) and transition (bit 31).
  intptr_t lparam = 1 | (static_cast<intptr_t>(key.scan_code) << 16) |
                    (static_cast<intptr_t>(key.extended) << 24);
  // The key code follows the keyboard layout while the scan code follows the key's position. It is
  // SDL's own code, passed on unchanged, so receivers must compare it with SDL key codes.
  auto wparam = static_cast<uintptr_t>(event.key.keysym.sym);
  if (event.type == SDL_KEYDOWN) {
    // The up arrow, {72, 1}, posts 0x01480001 when first pressed and 0x41480001 while it repeats.
    if (event.key.repeat) lparam |= intptr_t{1} << 30;
    post_key_down_message(wparam, lparam);
  } else {
    // A key being released was down before, so both bits are set: the up arrow's release is
    // 0xC1480001. The shift is done in intptr_t, which keeps bit 31 clear of the sign where that
    // type has 64 bits.
    lparam |= (intptr_t{1} << 30) | (intptr_t{1} << 31);
    post_key_up_message(wparam, lparam);
  }
}

// Keeps no note of being installed, so pair each call with one of remove_sdl_keyboard.
void install_sdl_keyboard() { add_sdl_event_hook(handle_sdl_keyboard_event); }

void remove_sdl_keyboard() { remove_sdl_event_hook(handle_sdl_keyboard_event); }

}  // namespace vrel
