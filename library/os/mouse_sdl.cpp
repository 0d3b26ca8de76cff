// Mouse events of the SDL window become the mouse messages of the window
// thread. Once the display has given the renderer a logical size, SDL
// reports mouse positions in that logical area (the scaling and the bars
// beside the picture already taken out); what is left is the logical area's
// own stretch, as 320 by 200 is shown 4:3.
#include <SDL.h>

#include <algorithm>
#include <atomic>

#include "library/os/display_device.h"
#include "library/os/mouse_device.h"
#include "library/os/platform_hooks.h"
#include "library/os/sdl_event_hooks.h"

namespace vrel {

namespace {

std::atomic<int32_t> cursor_x{160}, cursor_y{120};
std::atomic<bool> hook_installed{false};
// Window thread only: left (1) and right (2) as the messages carry them.
uintptr_t buttons_down = 0;
std::atomic<bool> confinement_wanted{false};
bool relative_mode_on = false;  // window thread only

uintptr_t buttons_of_state(uint32_t state) {
  return ((state & SDL_BUTTON_LMASK) ? MOUSE_BUTTON_LEFT : 0) |
         ((state & SDL_BUTTON_RMASK) ? MOUSE_BUTTON_RIGHT : 0);
}

uintptr_t button_bit(uint8_t button) {
  switch (button) {
    case SDL_BUTTON_LEFT: return MOUSE_BUTTON_LEFT;
    case SDL_BUTTON_RIGHT: return MOUSE_BUTTON_RIGHT;
    default: return 0;  // the messages know left and right only
  }
}

bool from_main_window(uint32_t window_id) {
  return !main_window || window_id == SDL_GetWindowID(main_window);
}

// Records the event's position and gives it as a message's lparam.
intptr_t take_position(int32_t logical_x, int32_t logical_y) {
  int logical_width = 0, logical_height = 0;
  if (main_renderer) SDL_RenderGetLogicalSize(main_renderer, &logical_width, &logical_height);
  int32_t x = 0, y = 0, display_width = 0, display_height = 0;
  get_display_extent(&display_width, &display_height);
  map_logical_to_display(logical_x, logical_y, logical_width, logical_height, display_width,
                         display_height, &x, &y);
  set_relative_cursor_pos(x, y);
  return static_cast<intptr_t>((static_cast<uint32_t>(y) & 0xFFFF) << 16 |
                               (static_cast<uint32_t>(x) & 0xFFFF));
}

void follow_confinement() {
  const bool wanted = confinement_wanted.load(std::memory_order_relaxed);
  if (wanted == relative_mode_on) return;
  relative_mode_on = wanted;
  if (main_window) SDL_SetRelativeMouseMode(wanted ? SDL_TRUE : SDL_FALSE);
}

// The virtual cursor moved by the event's relative motion, in display
// pixels (the logical area's 4:3 stretch taken out).
intptr_t take_motion(int32_t logical_dx, int32_t logical_dy) {
  int logical_width = 0, logical_height = 0;
  if (main_renderer) SDL_RenderGetLogicalSize(main_renderer, &logical_width, &logical_height);
  int32_t display_width = 0, display_height = 0;
  get_display_extent(&display_width, &display_height);
  int64_t dy = logical_dy;
  if (logical_height > 0) dy = dy * display_height / logical_height;
  const int32_t x = cursor_x.load(std::memory_order_relaxed) + logical_dx;
  const int32_t y = cursor_y.load(std::memory_order_relaxed) + static_cast<int32_t>(dy);
  set_relative_cursor_pos(x, y);
  return static_cast<intptr_t>((static_cast<uint32_t>(y) & 0xFFFF) << 16 |
                               (static_cast<uint32_t>(x) & 0xFFFF));
}

void mouse_event_hook(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEMOTION: {
      if (!from_main_window(event.motion.windowID)) return;
      follow_confinement();
      buttons_down = buttons_of_state(event.motion.state);
      const intptr_t lparam = relative_mode_on
                                  ? take_motion(event.motion.xrel, event.motion.yrel)
                                  : take_position(event.motion.x, event.motion.y);
      post_mouse_move_message(buttons_down, lparam);
      return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (!from_main_window(event.button.windowID)) return;
      follow_confinement();
      const uintptr_t bit = button_bit(event.button.button);
      if (!bit) return;
      buttons_down = event.type == SDL_MOUSEBUTTONDOWN ? buttons_down | bit : buttons_down & ~bit;
      const intptr_t lparam =
          relative_mode_on ? take_motion(0, 0) : take_position(event.button.x, event.button.y);
      post_mouse_click_message(buttons_down, lparam);
      return;
    }
    default:
      return;
  }
}

}  // namespace

void get_relative_cursor_pos(int32_t* x, int32_t* y) {
  *x = cursor_x.load(std::memory_order_relaxed);
  *y = cursor_y.load(std::memory_order_relaxed);
}

void set_relative_cursor_pos(int32_t x, int32_t y) {
  cursor_x.store(x, std::memory_order_relaxed);
  cursor_y.store(y, std::memory_order_relaxed);
}

void set_cursor_confined(bool confined) {
  if (!confined) {
    int32_t display_width = 0, display_height = 0;
    get_display_extent(&display_width, &display_height);
    const int32_t x = std::clamp(cursor_x.load(), 0, std::max(display_width - 1, 0));
    const int32_t y = std::clamp(cursor_y.load(), 0, std::max(display_height - 1, 0));
    set_relative_cursor_pos(x, y);
  }
  confinement_wanted.store(confined, std::memory_order_relaxed);
}

void install_mouse_device() {
  if (!hook_installed.exchange(true)) add_sdl_event_hook(mouse_event_hook);
}

void remove_mouse_device() {
  if (hook_installed.exchange(false)) remove_sdl_event_hook(mouse_event_hook);
}

void map_logical_to_display(int32_t logical_x, int32_t logical_y, int32_t logical_width,
                            int32_t logical_height, int32_t display_width,
                            int32_t display_height, int32_t* x, int32_t* y) {
  int64_t dx = logical_x, dy = logical_y;
  if (logical_width > 0 && logical_height > 0) {
    dx = dx * display_width / logical_width;
    dy = dy * display_height / logical_height;
  }
  *x = static_cast<int32_t>(std::clamp<int64_t>(dx, 0, std::max(display_width - 1, 0)));
  *y = static_cast<int32_t>(std::clamp<int64_t>(dy, 0, std::max(display_height - 1, 0)));
}

}  // namespace vrel
