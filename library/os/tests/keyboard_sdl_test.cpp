// SDL key events become the PC keyboard's set-1 key messages.
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "library/os/keyboard_sdl.h"
#include "library/system/input.h"
#include "library/system/keys.h"

namespace vrel {
namespace {

// The extended flag tells apart keys that share a scan code, such as left and right Ctrl, or Enter
// and the keypad's Enter. A scan code of 0 means that the key has no mapping, as for F13.
TEST(KeyboardSdl, TheKeysTheGameBindsMapToTheirSet1Codes) {
  struct Case {
    SDL_Scancode sdl;
    int scan;
    int extended;
  };
  const Case cases[] = {
      {SDL_SCANCODE_A, KEY_A, 0},           {SDL_SCANCODE_Z, KEY_Z, 0},
      {SDL_SCANCODE_Q, KEY_Q, 0},           {SDL_SCANCODE_M, KEY_M, 0},
      {SDL_SCANCODE_X, KEY_X, 0},           {SDL_SCANCODE_1, KEY_1, 0},
      {SDL_SCANCODE_0, KEY_0, 0},           {SDL_SCANCODE_F1, KEY_F1, 0},
      {SDL_SCANCODE_F10, KEY_F10, 0},       {SDL_SCANCODE_F11, KEY_F11, 0},
      {SDL_SCANCODE_F12, KEY_F12, 0},       {SDL_SCANCODE_ESCAPE, KEY_ESCAPE, 0},
      {SDL_SCANCODE_SPACE, KEY_SPACE, 0},   {SDL_SCANCODE_RETURN, KEY_ENTER, 0},
      {SDL_SCANCODE_BACKSPACE, KEY_BACKSPACE, 0}, {SDL_SCANCODE_TAB, KEY_TAB, 0},
      {SDL_SCANCODE_LSHIFT, KEY_LEFT_SHIFT, 0}, {SDL_SCANCODE_RSHIFT, KEY_RIGHT_SHIFT, 0},
      {SDL_SCANCODE_LCTRL, KEY_CTRL, 0},    {SDL_SCANCODE_RCTRL, KEY_CTRL, 1},
      {SDL_SCANCODE_LALT, KEY_ALT, 0},      {SDL_SCANCODE_RALT, KEY_ALT, 1},
      {SDL_SCANCODE_UP, KEY_UP, 1},         {SDL_SCANCODE_DOWN, KEY_DOWN, 1},
      {SDL_SCANCODE_LEFT, KEY_LEFT, 1},     {SDL_SCANCODE_RIGHT, KEY_RIGHT, 1},
      {SDL_SCANCODE_INSERT, KEY_INSERT, 1}, {SDL_SCANCODE_DELETE, KEY_DELETE, 1},
      {SDL_SCANCODE_HOME, KEY_HOME, 1},     {SDL_SCANCODE_END, KEY_END, 1},
      {SDL_SCANCODE_PAGEUP, KEY_PAGE_UP, 1}, {SDL_SCANCODE_PAGEDOWN, KEY_PAGE_DOWN, 1},
      {SDL_SCANCODE_KP_8, KEY_KEYPAD_8, 0}, {SDL_SCANCODE_KP_5, KEY_KEYPAD_5, 0},
      {SDL_SCANCODE_KP_0, KEY_KEYPAD_0, 0}, {SDL_SCANCODE_KP_PERIOD, KEY_KEYPAD_PERIOD, 0},
      {SDL_SCANCODE_KP_PLUS, KEY_KEYPAD_PLUS, 0}, {SDL_SCANCODE_KP_MINUS, KEY_KEYPAD_MINUS, 0},
      {SDL_SCANCODE_KP_MULTIPLY, KEY_KEYPAD_MULTIPLY, 0},
      {SDL_SCANCODE_KP_ENTER, KEY_ENTER, 1}, {SDL_SCANCODE_KP_DIVIDE, KEY_SLASH, 1},
      {SDL_SCANCODE_MINUS, KEY_MINUS, 0},   {SDL_SCANCODE_EQUALS, KEY_EQUALS, 0},
      {SDL_SCANCODE_LEFTBRACKET, KEY_LEFT_BRACKET, 0},
      {SDL_SCANCODE_RIGHTBRACKET, KEY_RIGHT_BRACKET, 0},
      {SDL_SCANCODE_COMMA, KEY_COMMA, 0},   {SDL_SCANCODE_PERIOD, KEY_PERIOD, 0},
      {SDL_SCANCODE_NONUSBACKSLASH, KEY_102ND, 0},
      {SDL_SCANCODE_F13, 0, 0},             {SDL_SCANCODE_UNKNOWN, 0, 0},
  };
  for (const Case& c : cases) {
    PcScanCode pc = map_sdl_scancode(c.sdl);
    EXPECT_EQ(pc.scan_code, c.scan) << SDL_GetScancodeName(c.sdl);
    EXPECT_EQ(pc.extended, c.extended) << SDL_GetScancodeName(c.sdl);
  }
  // Values just outside SDL's range at either end must count as unmapped and not index past the
  // table's ends.
  EXPECT_EQ(map_sdl_scancode(-1).scan_code, 0);
  EXPECT_EQ(map_sdl_scancode(SDL_NUM_SCANCODES).scan_code, 0);
}

// Two keys with the same code and flag could not be told apart later, so each pair may be taken by
// one SDL key only, with one exception.
TEST(KeyboardSdl, EveryMappedKeyHasItsOwnCodeWithin1To127) {
  std::map<std::pair<int, int>, int> seen;
  for (int sdl = 0; sdl < SDL_NUM_SCANCODES; ++sdl) {
    PcScanCode pc = map_sdl_scancode(sdl);
    // Unmapped keys all share code 0 and would look like duplicates.
    if (pc.scan_code == 0) continue;
    EXPECT_GE(pc.scan_code, 1);
    EXPECT_LE(pc.scan_code, 127);
    EXPECT_TRUE(pc.extended == 0 || pc.extended == 1);
    // emplace keeps the first key that took the pair, so place->second names the earlier owner.
    // The loop meets SDL_SCANCODE_BACKSLASH before SDL_SCANCODE_NONUSHASH, which is why the
    // exception is tested in that direction only.
    auto [place, fresh] = seen.emplace(std::make_pair(pc.scan_code, pc.extended), sdl);
    // The two backslash positions of US and ISO boards are one key.
    bool alias = sdl == SDL_SCANCODE_NONUSHASH && place->second == SDL_SCANCODE_BACKSLASH;
    EXPECT_TRUE(fresh || alias) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sdl));
  }
  // Keeps the test from passing on a nearly empty mapping, where hardly any pair could collide.
  EXPECT_GE(seen.size(), 100u);
}

// Fills in the scancode but leaves the key symbol zero, so the results can only come from the
// key's position and not from the keyboard layout.
SDL_Event key_event(Uint32 type, SDL_Scancode scancode, int repeat) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.scancode = scancode;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = static_cast<Uint8>(repeat);
  return event;
}

// Empties the input queue and keeps the z of each event, where a key message carries its code and
// modifier bits.
std::vector<int32_t> taken_key_codes() {
  std::vector<int32_t> codes;
  InputEvent event;
  while (get_event(&event)) codes.push_back(event.z);
  return codes;
}

TEST(KeyboardSdl, EventsPostKeyMessagesAndRepeatsPostFurtherPresses) {
  // Right Ctrl is an extended key, so the prefix 224 is posted before its code. The prefix goes
  // out before Ctrl counts as held and lacks the Ctrl bit; the key's own press already has it.
  handle_sdl_keyboard_event(key_event(SDL_KEYDOWN, SDL_SCANCODE_RCTRL, 0));
  handle_sdl_keyboard_event(key_event(SDL_KEYDOWN, SDL_SCANCODE_UP, 0));
  // A repeat posts the same prefix and press as the first one, with no release between them.
  handle_sdl_keyboard_event(key_event(SDL_KEYDOWN, SDL_SCANCODE_UP, 1));
  handle_sdl_keyboard_event(key_event(SDL_KEYUP, SDL_SCANCODE_UP, 0));
  // The other way round at the release: the prefix still has the Ctrl bit, but the release code
  // does not.
  handle_sdl_keyboard_event(key_event(SDL_KEYUP, SDL_SCANCODE_RCTRL, 0));
  // Neither an unmapped key nor a mouse event may post anything. The ten codes expected below are
  // the two from each of the five events before.
  handle_sdl_keyboard_event(key_event(SDL_KEYDOWN, SDL_SCANCODE_F13, 0));
  SDL_Event other{};
  other.type = SDL_MOUSEMOTION;
  handle_sdl_keyboard_event(other);
  const int32_t ctrl = KEY_CTRL_BIT;
  EXPECT_EQ(taken_key_codes(),
            (std::vector<int32_t>{224, ctrl | KEY_CTRL, ctrl | 224, ctrl | KEY_UP, ctrl | 224,
                                  ctrl | KEY_UP, ctrl | 224, ctrl | KEY_UP | KEY_RELEASE, ctrl | 224,
                                  KEY_CTRL | KEY_RELEASE}));
  // The key states must follow the messages: after the releases neither key may still count as
  // held.
  EXPECT_EQ(check_key(KEY_CTRL), 0);
  EXPECT_EQ(check_key(KEY_UP), 0);
}

}  // namespace
}  // namespace vrel
