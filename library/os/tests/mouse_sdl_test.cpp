// SDL mouse events reach the input ring as pointer events in display
// pixels, through the window's scaling, its bars and the 4:3 stretch.
#include <SDL.h>
#include <gtest/gtest.h>

#include "library/graphics/mouse.h"
#include "library/os/display_device.h"
#include "library/os/mouse_device.h"
#include "library/os/platform_hooks.h"
#include "library/os/sdl_event_hooks.h"
#include "library/system/input.h"

namespace vrel {
namespace {

TEST(MouseSdl, LogicalPointsMapToDisplayPixelsInsideTheDisplay) {
  struct Case {
    int32_t logical_x, logical_y, logical_width, logical_height, width, height, x, y;
  };
  const Case cases[] = {
      {320, 240, 640, 480, 640, 480, 320, 240},
      {639, 479, 640, 480, 640, 480, 639, 479},
      // 320 by 200 is shown stretched to 4:3.
      {160, 120, 320, 240, 320, 200, 160, 100},
      {319, 239, 320, 240, 320, 200, 319, 199},
      // The bars beside the picture, and beyond the window's edge.
      {-30, 500, 640, 480, 640, 480, 0, 479},
      {700, -1, 640, 480, 640, 480, 639, 0},
      // No logical size yet: the point is already in display pixels.
      {50, 60, 0, 0, 320, 240, 50, 60},
      {400, 300, 0, 0, 320, 240, 319, 239},
  };
  for (const Case& c : cases) {
    int32_t x = -1, y = -1;
    map_logical_to_display(c.logical_x, c.logical_y, c.logical_width, c.logical_height, c.width,
                           c.height, &x, &y);
    EXPECT_EQ(x, c.x) << c.logical_x << "," << c.logical_y;
    EXPECT_EQ(y, c.y) << c.logical_x << "," << c.logical_y;
  }
}

// A hidden window with a renderer whose logical size the display would set.
class MouseSdlWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("", 0, 0, 1600, 960, SDL_WINDOW_HIDDEN);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer_, nullptr) << SDL_GetError();
    main_window = window_;
    main_renderer = renderer_;
    // The pointer module takes the messages, as in the program.
    set_mouse_message_handlers(windows_mouse_move, windows_mouse_click);
    install_mouse_device();
  }
  void TearDown() override {
    remove_mouse_device();
    main_window = nullptr;
    main_renderer = nullptr;
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  void show_mode(int32_t width, int32_t height, int32_t logical_height) {
    set_display_extent(width, height);
    SDL_RenderSetLogicalSize(renderer_, width, logical_height);
  }

  // Pushes an event as the window would, in window pixels, and lets the
  // window thread's hooks see everything queued.
  void push(SDL_Event event) {
    SDL_PushEvent(&event);
    SDL_Event queued;
    while (SDL_PollEvent(&queued)) call_sdl_event_hooks(queued);
  }
  void move(int32_t x, int32_t y, uint32_t state = 0) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(window_);
    event.motion.x = x;
    event.motion.y = y;
    event.motion.state = state;
    push(event);
  }
  void button(uint32_t type, uint8_t which, int32_t x, int32_t y) {
    SDL_Event event{};
    event.type = type;
    event.button.windowID = SDL_GetWindowID(window_);
    event.button.button = which;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    push(event);
  }
  static InputEvent take() {
    InputEvent event{};
    EXPECT_EQ(get_event(&event), 1);
    return event;
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
};

TEST_F(MouseSdlWindow, MovesArriveInDisplayPixels) {
  // 640 by 480 twice over in a 1600 by 960 window: 160-pixel bars each side.
  show_mode(640, 480, 480);
  move(160 + 2 * 100, 2 * 50);
  InputEvent event = take();
  EXPECT_EQ(event.type, EVENT_POINTER_MOVE);
  EXPECT_EQ(event.x, 100);
  EXPECT_EQ(event.y, 50);
  move(20, 959);  // in the left bar
  event = take();
  EXPECT_EQ(event.x, 0);
  EXPECT_EQ(event.y, 479);

  // 320 by 200 shown as 320 by 240, four times over.
  show_mode(320, 200, 240);
  move(160 + 4 * 160, 4 * 120);
  event = take();
  EXPECT_EQ(event.x, 160);
  EXPECT_EQ(event.y, 100);
}

TEST_F(MouseSdlWindow, LeftAndRightButtonsArePostedAsTheyChange) {
  show_mode(640, 480, 480);
  struct Step {
    uint32_t type;
    uint8_t button;
    int32_t z;  // -1: nothing posted
  };
  const Step steps[] = {
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1},   {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 3},
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, -1}, {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2},
      {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, -1},  {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 0},
  };
  for (const Step& s : steps) {
    button(s.type, s.button, 160 + 2 * 10, 2 * 20);
    InputEvent event{};
    if (s.z < 0) {
      EXPECT_EQ(get_event(&event), 0);
      continue;
    }
    ASSERT_EQ(get_event(&event), 1);
    EXPECT_EQ(event.type, EVENT_MOUSE_BUTTON);
    EXPECT_EQ(event.z, s.z);
    EXPECT_EQ(event.x, 10);
    EXPECT_EQ(event.y, 20);
  }
  // A move carries the buttons held, left and right only.
  move(160, 0, SDL_BUTTON_LMASK | SDL_BUTTON_MMASK);
  EXPECT_EQ(take().z, 1);
}

}  // namespace
}  // namespace vrel

namespace vrel {
namespace {

TEST(MouseSdlConfined, TheVirtualCursorFollowsRelativeMotionPastTheDisplayAndComesBackInside) {
  ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
  install_mouse_device();
  set_display_extent(640, 480);
  set_relative_cursor_pos(100, 400);
  set_cursor_confined(true);
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = 5;
  event.motion.y = 5;
  event.motion.xrel = 30;
  event.motion.yrel = 300;
  call_sdl_event_hooks(event);
  int32_t x = 0, y = 0;
  get_relative_cursor_pos(&x, &y);
  EXPECT_EQ(x, 130);
  EXPECT_EQ(y, 700) << "no display edge holds the virtual cursor";
  InputEvent posted{};
  ASSERT_EQ(get_event(&posted), 1);
  EXPECT_EQ(posted.y, 700);
  set_cursor_confined(false);
  get_relative_cursor_pos(&x, &y);
  EXPECT_EQ(x, 130);
  EXPECT_EQ(y, 479);
  event.motion.x = 50;
  event.motion.y = 60;
  call_sdl_event_hooks(event);
  get_relative_cursor_pos(&x, &y);
  EXPECT_EQ(x, 50) << "absolute positions again";
  EXPECT_EQ(y, 60);
  remove_mouse_device();
  SDL_Quit();
}

}  // namespace
}  // namespace vrel
