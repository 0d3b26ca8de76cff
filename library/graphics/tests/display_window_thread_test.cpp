// The display as the program runs it: the test's thread pumps the window
// events and performs the requests, another thread draws, copies and sets
// the palette, and the window thread shows the result without a flip.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/os/display_device.h"
#include "library/os/window.h"
#include "library/os/window_requests.h"

namespace vrel {
namespace {

// Runs on the window thread: the colour of the first pixel last presented.
intptr_t first_presented_colour(int32_t, intptr_t) {
  PresentedFrame frame;
  if (!read_presented_frame(&frame) || frame.argb.empty()) return 0;
  return frame.argb[0];
}

const uint8_t pointer_pixels[4] = {9, 9, 9, 9};
const MousePointer pointer{2, 2, 0, 0, nullptr, pointer_pixels};

// Waits, as a cooperative thread would, until the window thread has shown
// `argb` at the first pixel; false when it has not within the limit, which
// leaves a loaded machine ample time to present.
bool wait_for_first_pixel(uint32_t argb) {
  constexpr auto limit = std::chrono::seconds(20);
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (static_cast<uint32_t>(call_on_window_thread(first_presented_colour, 0, 0)) != argb) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(DisplayOnWindowThread, CopiesPaletteChangesAndThePointerReachTheWindow) {
  ASSERT_TRUE(initialise_window_events());
  install_display_requests();
  std::atomic<int> step{0};
  std::thread application([&step] {
    int32_t ok = 0;
    send_window_request(WindowRequest::START_DISPLAY, reinterpret_cast<intptr_t>(&ok));
    if (ok && initialise_graphics_library(0, VIDEO_MODE_640_480)) {
      step = 1;
      Screen* screen = create_screen(640, 480);
      set_active_screen(screen);
      clear_screen(0x05050505u);
      const uint8_t colour[3] = {1, 2, 3};
      set_palette_colours(colour, 5, 1, 0);
      down_load_screen();
      if (wait_for_first_pixel(0xFF010203u)) step = 2;
      const uint8_t other[3] = {4, 5, 6};
      set_palette_colours(other, 5, 1, 1);
      if (wait_for_first_pixel(0xFF040506u)) step = 3;
      current_mouse_pointer = &pointer;
      mouse_pointer_x = mouse_pointer_y = 0;
      set_palette_colours(colour, 9, 1, 1);
      store_mouse_pointer_background(1);
      draw_mouse_pointer(1);
      if (wait_for_first_pixel(0xFF010203u)) step = 4;
    }
    stop_message_loop();
  });
  run_message_loop();
  application.join();
  detach_window_thread();
  EXPECT_EQ(step.load(), 4);
}

}  // namespace
}  // namespace vrel
