// Screens: off-screen 8-bit frame buffers, the active screen and its globals.
#pragma once
#include <cstdint>

#include "library/graphics/palette.h"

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

// The pool of screens, lowest free slot first.
extern Screen screen_pool[MAX_SCREENS];
extern uint8_t screen_in_use[MAX_SCREENS];

// Full size when width and height equal the display mode's now.
Screen* create_screen(int32_t width, int32_t height);
// Around caller memory: not owned, never full size.
Screen* assign_screen(int32_t width, int32_t height, int32_t modulo, uint8_t* pixels);
// Destroying the active screen leaves no screen active and points the drawing
// globals at a harmless 1 by 1 sink, never at the freed pixels.
void destroy_screen(Screen* screen);
// None (null) only forgets the active screen: the globals keep their values.
void set_active_screen(Screen* screen);
Screen* get_active_screen();
void set_screen_video_position(int32_t x, int32_t y);
// Inclusive; not checked.
void set_screen_extent(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void reset_screen_extent();
// The whole active screen, whatever the extent.
void clear_screen(FillPattern pattern);

// The globals' target after the active screen was destroyed: every row
// pointer aims into it, and it is wide enough for any clipped draw.
constexpr int SCREEN_SINK_SIZE = 4096;
extern uint8_t screen_sink[SCREEN_SINK_SIZE];

}  // namespace vrel
