// Every case of this program leaves the graphics library as a fresh program
// has it: the system services, no display open and no screens, the start-up
// display mode and no pointer shown, so that the program runs whole in one process too.
#include <cstring>

#include "library/graphics/display.h"
#include "library/graphics/mouse.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/os/display_device.h"
#include "library/os/window_requests.h"
#include "library/system/tests/system_services_restored.h"

namespace vrel {
namespace {

void restore_graphics() {
  send_window_request(WindowRequest::RELEASE_DISPLAY, 0);
  set_display_driver_modes(nullptr, -1);
  for (int i = 0; i < MAX_SCREENS; ++i) {
    if (screen_in_use[i]) destroy_screen(&screen_pool[i]);
  }
  set_active_screen(nullptr);
  video_mode = VIDEO_MODE_320_240;
  video_screen_width = 320;
  video_screen_height = 240;
  video_screen_x_min = video_screen_y_min = 0;
  video_screen_x_max = 319;
  video_screen_y_max = 239;
  half_video_screen_width = 160;
  half_video_screen_height = 120;
  remove_mouse();
  mouse_on_count = mouse_has_been_saved = mouse_dont_change_palette = 0;
  mouse_clipped = mouse_clipped_posx = mouse_clipped_posy = 0;
  current_mouse_pointer = nullptr;
  std::memset(original_rgb_values, 0, sizeof original_rgb_values);
  mouse_pointer_x = windows_mouse_pos_x = 160;
  mouse_pointer_y = windows_mouse_pos_y = 120;
}

const bool graphics_restored = test_support::restore_after_each_case(restore_graphics);

}  // namespace
}  // namespace vrel
