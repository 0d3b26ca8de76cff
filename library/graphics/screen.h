// Screens: off-screen 8-bit frame buffers, the active screen and its globals.
#pragma once
#include <cstdint>

namespace vrel {

struct Screen {
  int32_t width;
  int32_t height;
  int32_t modulo;    // bytes after each row's last pixel; pitch = width + modulo
  int32_t video_x;   // display column of the screen's column 0
  int32_t video_y;   // display row of the screen's row 0
  uint8_t* pixels;
  uint32_t flags;    // SCREEN_OWNS_PIXELS, SCREEN_FULL_SIZE
};

constexpr uint32_t SCREEN_OWNS_PIXELS = 1u << 0;
constexpr uint32_t SCREEN_FULL_SIZE = 1u << 1;
constexpr int MAX_SCREENS = 100;
constexpr int MAX_SCREEN_ROWS = 600;

// Active-screen globals, read directly by every rasteriser.
extern Screen* active_screen;
extern int32_t screen_width, screen_height, screen_modulo;
extern int32_t screen_video_x_position, screen_video_y_position;
extern int32_t screen_y_inc;
extern int32_t screen_x_min, screen_y_min, screen_x_max, screen_y_max;  // inclusive clip
extern int32_t screen_x_centre, screen_y_centre;
extern uint8_t* screen_buffer;
extern int32_t full_size_screen;
extern uint8_t* screen_line_start[MAX_SCREEN_ROWS];

Screen* create_screen(int32_t width, int32_t height);
Screen* assign_screen(int32_t width, int32_t height, int32_t modulo, uint8_t* pixels);
void destroy_screen(Screen* screen);
void set_active_screen(Screen* screen);
Screen* get_active_screen();
void set_screen_extent(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void reset_screen_extent();

}  // namespace vrel
