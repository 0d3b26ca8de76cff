// Key codes and the layered list of key bindings.
//
// A KeyCode is the PC keyboard's set-1 scan code (bits 0..6), KEY_RELEASE on
// key up, and the modifier bits of Alt, Ctrl and Shift held at the time.
// Posted keys never carry bits 8..11 or 15. In a binding only,
// KEY_ANY_MODIFIERS matches the low byte and ignores the modifiers, and
// KEY_HELD makes it a held-key binding served once per frame from the hold
// counter.
#pragma once
#include <cstdint>

#include "library/system/input.h"

namespace vrel {

using KeyCode = int32_t;

inline constexpr KeyCode KEY_RELEASE = 0x80;
inline constexpr KeyCode KEY_ALT_BIT = 0x1000;
inline constexpr KeyCode KEY_CTRL_BIT = 0x2000;
inline constexpr KeyCode KEY_SHIFT_BIT = 0x4000;
inline constexpr KeyCode KEY_ANY_MODIFIERS = 0x10000;
inline constexpr KeyCode KEY_HELD = 0x20000;
// Posted on its own before the key of an extended key (reads as the release of scan 96).
inline constexpr KeyCode KEY_EXTENDED_PREFIX = 0xe0;

// Scan codes. Extended keys share the scan code of their keypad twin and
// come after KEY_EXTENDED_PREFIX.
inline constexpr KeyCode KEY_ESCAPE = 1;
inline constexpr KeyCode KEY_1 = 2;
inline constexpr KeyCode KEY_2 = 3;
inline constexpr KeyCode KEY_3 = 4;
inline constexpr KeyCode KEY_4 = 5;
inline constexpr KeyCode KEY_5 = 6;
inline constexpr KeyCode KEY_6 = 7;
inline constexpr KeyCode KEY_7 = 8;
inline constexpr KeyCode KEY_8 = 9;
inline constexpr KeyCode KEY_9 = 10;
inline constexpr KeyCode KEY_0 = 11;
inline constexpr KeyCode KEY_MINUS = 12;
inline constexpr KeyCode KEY_EQUALS = 13;
inline constexpr KeyCode KEY_BACKSPACE = 14;
inline constexpr KeyCode KEY_TAB = 15;
inline constexpr KeyCode KEY_Q = 16;
inline constexpr KeyCode KEY_W = 17;
inline constexpr KeyCode KEY_E = 18;
inline constexpr KeyCode KEY_R = 19;
inline constexpr KeyCode KEY_T = 20;
inline constexpr KeyCode KEY_Y = 21;
inline constexpr KeyCode KEY_U = 22;
inline constexpr KeyCode KEY_I = 23;
inline constexpr KeyCode KEY_O = 24;
inline constexpr KeyCode KEY_P = 25;
inline constexpr KeyCode KEY_LEFT_BRACKET = 26;
inline constexpr KeyCode KEY_RIGHT_BRACKET = 27;
inline constexpr KeyCode KEY_ENTER = 28;  // extended: keypad Enter
inline constexpr KeyCode KEY_CTRL = 29;   // extended: right Ctrl
inline constexpr KeyCode KEY_A = 30;
inline constexpr KeyCode KEY_S = 31;
inline constexpr KeyCode KEY_D = 32;
inline constexpr KeyCode KEY_F = 33;
inline constexpr KeyCode KEY_G = 34;
inline constexpr KeyCode KEY_H = 35;
inline constexpr KeyCode KEY_J = 36;
inline constexpr KeyCode KEY_K = 37;
inline constexpr KeyCode KEY_L = 38;
inline constexpr KeyCode KEY_SEMICOLON = 39;
inline constexpr KeyCode KEY_APOSTROPHE = 40;
inline constexpr KeyCode KEY_GRAVE = 41;
inline constexpr KeyCode KEY_LEFT_SHIFT = 42;
inline constexpr KeyCode KEY_BACKSLASH = 43;
inline constexpr KeyCode KEY_Z = 44;
inline constexpr KeyCode KEY_X = 45;
inline constexpr KeyCode KEY_C = 46;
inline constexpr KeyCode KEY_V = 47;
inline constexpr KeyCode KEY_B = 48;
inline constexpr KeyCode KEY_N = 49;
inline constexpr KeyCode KEY_M = 50;
inline constexpr KeyCode KEY_COMMA = 51;
inline constexpr KeyCode KEY_PERIOD = 52;
inline constexpr KeyCode KEY_SLASH = 53;  // extended: keypad '/'
inline constexpr KeyCode KEY_RIGHT_SHIFT = 54;
inline constexpr KeyCode KEY_KEYPAD_MULTIPLY = 55;  // extended: Print Screen
inline constexpr KeyCode KEY_ALT = 56;              // extended: right Alt
inline constexpr KeyCode KEY_SPACE = 57;
inline constexpr KeyCode KEY_CAPS_LOCK = 58;
inline constexpr KeyCode KEY_F1 = 59;
inline constexpr KeyCode KEY_F2 = 60;
inline constexpr KeyCode KEY_F3 = 61;
inline constexpr KeyCode KEY_F4 = 62;
inline constexpr KeyCode KEY_F5 = 63;
inline constexpr KeyCode KEY_F6 = 64;
inline constexpr KeyCode KEY_F7 = 65;
inline constexpr KeyCode KEY_F8 = 66;
inline constexpr KeyCode KEY_F9 = 67;
inline constexpr KeyCode KEY_F10 = 68;
inline constexpr KeyCode KEY_NUM_LOCK = 69;  // Pause shares it, not extended
inline constexpr KeyCode KEY_SCROLL_LOCK = 70;
inline constexpr KeyCode KEY_KEYPAD_7 = 71;  // extended: Home
inline constexpr KeyCode KEY_KEYPAD_8 = 72;  // extended: Up
inline constexpr KeyCode KEY_KEYPAD_9 = 73;  // extended: Page Up
inline constexpr KeyCode KEY_KEYPAD_MINUS = 74;
inline constexpr KeyCode KEY_KEYPAD_4 = 75;  // extended: Left
inline constexpr KeyCode KEY_KEYPAD_5 = 76;
inline constexpr KeyCode KEY_KEYPAD_6 = 77;  // extended: Right
inline constexpr KeyCode KEY_KEYPAD_PLUS = 78;
inline constexpr KeyCode KEY_KEYPAD_1 = 79;  // extended: End
inline constexpr KeyCode KEY_KEYPAD_2 = 80;  // extended: Down
inline constexpr KeyCode KEY_KEYPAD_3 = 81;  // extended: Page Down
inline constexpr KeyCode KEY_KEYPAD_0 = 82;  // extended: Insert
inline constexpr KeyCode KEY_KEYPAD_PERIOD = 83;  // extended: Delete
inline constexpr KeyCode KEY_102ND = 86;  // the extra key left of Z on 102-key boards
inline constexpr KeyCode KEY_F11 = 87;
inline constexpr KeyCode KEY_F12 = 88;
inline constexpr KeyCode KEY_LEFT_WINDOWS = 91;   // extended
inline constexpr KeyCode KEY_RIGHT_WINDOWS = 92;  // extended
inline constexpr KeyCode KEY_MENU = 93;           // extended

// The extended keys by their usual names (the same scan codes).
inline constexpr KeyCode KEY_HOME = KEY_KEYPAD_7;
inline constexpr KeyCode KEY_UP = KEY_KEYPAD_8;
inline constexpr KeyCode KEY_PAGE_UP = KEY_KEYPAD_9;
inline constexpr KeyCode KEY_LEFT = KEY_KEYPAD_4;
inline constexpr KeyCode KEY_RIGHT = KEY_KEYPAD_6;
inline constexpr KeyCode KEY_END = KEY_KEYPAD_1;
inline constexpr KeyCode KEY_DOWN = KEY_KEYPAD_2;
inline constexpr KeyCode KEY_PAGE_DOWN = KEY_KEYPAD_3;
inline constexpr KeyCode KEY_INSERT = KEY_KEYPAD_0;
inline constexpr KeyCode KEY_DELETE = KEY_KEYPAD_PERIOD;

struct KeyBinding;
// Non-zero when the callback handled the key.
using KeyCallback = int (*)(KeyCode key, KeyBinding* binding);

// A layer marker has key -1 and no callback.
inline constexpr KeyCode KEY_LAYER_MARKER = -1;

struct KeyBinding {
  KeyCode key;
  KeyCallback callback;
  KeyBinding* next;
};

// Newest first.
extern KeyBinding* first_key_map;

// Puts a new binding in front, with destroy_key_mappings waiting in the exit
// list.
void register_key(KeyCode key, KeyCallback callback);
// Starts a new layer: older bindings are out of reach until the matching
// pop. Zeroes the hold counters of scan codes 0..126.
void push_keyboard();
// Removes the newest layer down to and including its marker, and zeroes the
// hold counters 0..126. A pop without a pushed layer keeps the bottom layer:
// the bindings made at start-up (the exit keys among them) are never removed.
void pop_keyboard();
// Frees every binding.
void destroy_key_mappings();

// Calls the first binding of the top layer that matches the key (held-key
// bindings aside) and returns its result; 0 when none matches.
int dispatch_key(KeyCode key);
// The first look at a key event: modifier presses and releases, the debug
// monitor keys (Ctrl+F11, Ctrl+Alt+F11, Ctrl+F12, Ctrl+Alt+F12) and key 0 are
// swallowed (1); anything else goes to dispatch_key.
int do_key_event(const InputEvent* event);
// Serves the held-key bindings of the top layer: the first whose key's hold
// counter is non-zero and whose modifiers are down is called; the counters
// of the bindings passed on the way are zeroed. Once per frame.
int dispatch_down_keys();

}  // namespace vrel
