// A display opened under SDL's dummy driver with no window thread: every
// window request runs at once on the test's own thread.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "library/debug/debug_log.h"
#include "library/graphics/display.h"
#include "library/os/display_device.h"
#include "library/os/window_requests.h"

namespace vrel::test_support {

// Opens the display as the shell does at start-up; false without video.
inline bool start_test_display() {
  install_display_requests();
  int32_t ok = 0;
  send_window_request(WindowRequest::START_DISPLAY, reinterpret_cast<intptr_t>(&ok));
  return ok != 0;
}

// One surface's pixels, row after row, without its pitch padding.
inline std::vector<uint8_t> read_surface(DisplaySurface surface) {
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  std::vector<uint8_t> out;
  if (lock_display_surface(surface, &pixels, &pitch) != DISPLAY_OK) return out;
  out.resize(static_cast<std::size_t>(video_screen_width) * video_screen_height);
  for (int32_t y = 0; y < video_screen_height; ++y)
    for (int32_t x = 0; x < video_screen_width; ++x)
      out[static_cast<std::size_t>(y) * video_screen_width + x] = pixels[y * pitch + x];
  unlock_display_surface(surface);
  return out;
}

// Writes a pattern of (x + 3y) into a whole surface so that every pixel a
// copy leaves alone can be told apart.
inline uint8_t surface_marker(int32_t x, int32_t y) { return static_cast<uint8_t>(x + 3 * y); }

inline void mark_surface(DisplaySurface surface) {
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  ASSERT_EQ(lock_display_surface(surface, &pixels, &pitch), DISPLAY_OK);
  for (int32_t y = 0; y < video_screen_height; ++y)
    for (int32_t x = 0; x < video_screen_width; ++x) pixels[y * pitch + x] = surface_marker(x, y);
  unlock_display_surface(surface);
}

// The display open at 640 by 480 with the visible surface marked.
class MarkedDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    install_debug_log();
    ASSERT_TRUE(start_test_display());
    ASSERT_EQ(set_video_mode(VIDEO_MODE_640_480), 1);
    mark_surface(DISPLAY_PRIMARY);
  }
};

}  // namespace vrel::test_support
