// Display modes, presenting screens and the pointer drawn on the display.
#pragma once
#include <cstdint>

namespace vrel {

enum VideoMode : int32_t {
  VIDEO_MODE_320_240 = 0,  // page-flipped
  VIDEO_MODE_640_480 = 1,
  VIDEO_MODE_800_600 = 2,
  VIDEO_MODE_320_200 = 3,  // page-flipped (animations)
};

constexpr int DISPLAY_MAX_ROWS = 600;
constexpr int MOUSE_BACKGROUND_SIZE = 1024;  // a pointer shape holds at most 32 x 32

// A pointer shape: not a Sprite, it brings its own two colours for palette
// entries 253 and 254 (six bytes R, G, B, R, G, B, or null).
struct MousePointer {
  int32_t width;
  int32_t height;
  int32_t hot_spot_x;
  int32_t hot_spot_y;
  const uint8_t* palette;
  const uint8_t* pixels;  // width x height bytes, 0 transparent
};

// Display globals; before the first mode change they describe 320 by 240.
extern int32_t video_card;
extern int32_t video_mode;
extern int32_t video_double_buffer;
extern int32_t video_screen_width, video_screen_height;
extern int32_t video_screen_x_min, video_screen_y_min;  // inclusive display extent
extern int32_t video_screen_x_max, video_screen_y_max;
extern int32_t half_video_screen_width, half_video_screen_height;
extern int32_t vesa_double_buffer;  // 1 while the mode uses a flip chain

// Mode availability, read from the driver's mode list when the display starts.
extern int32_t windows_320_200, windows_320_240, windows_640_480, windows_800_600;

// Valid only while the window thread holds the display locked for an
// exclusive-or line: the overlay's first pixel and pitch, the overlay lying
// over the visible frame (display
// pixel (x, y) is at windows_primary_buffer + y * windows_primary_buffer_pitch
// + x). windows_buffer_steps holds one byte offset per row of the surface
// drawn into, set with the mode: the back buffer in the page-flipped modes,
// whose pitch need not be the visible surface's.
extern uint8_t* windows_primary_buffer;
extern int32_t windows_primary_buffer_pitch;
extern int32_t windows_buffer_steps[DISPLAY_MAX_ROWS];

// Raised while the toolkit's display pass copies a screen; the pointer code
// leaves the display alone meanwhile.
extern int32_t display_screen_semaphore;

// Set by the animation player while it loads a frame's palette: palette
// loads then wait for the next vertical blank so that they do not tear.
extern int32_t animation_playing;

// Pointer on the display. Page 1 is the visible surface; page 0 is the back
// buffer in the page-flipped modes and the visible surface otherwise.
extern int32_t mouse_pointer_x, mouse_pointer_y;  // 160, 120 at start
extern const MousePointer* current_mouse_pointer;
extern uint8_t mouse_pointer_background[2][MOUSE_BACKGROUND_SIZE];
extern int32_t last_mouse_pointer_x[2], last_mouse_pointer_y[2];

// Operands and results of the display's block requests. Wider than the
// shell's blocks: colour data and run lists travel as addresses.
struct DisplayRequestBlock {
  intptr_t p[4];
};

// Modes.
int32_t initialise_graphics_library(int32_t card, int32_t mode);
void set_video_card(int32_t card);
// 1 on success; 0 without a display or when mode 0 or 3 is not offered.
int32_t set_video_mode(int32_t mode);
int32_t set_bios_video_mode(int32_t mode);
void wait_for_vertical_retrace();

// Called after every successful mode change with the display's centre; the
// mouse module installs its own position setter here. By default the
// pointer position alone is moved.
using PointerCentreHook = void (*)(int32_t x, int32_t y);
void set_pointer_centre_hook(PointerCentreHook hook);

// Presentation of the active screen.
void down_load_screen();     // copy, present, update the palette
void display_screen();       // the copy alone
void display_video_screen(); // present, update the palette
// The copy, retried once a second while the display is lost. It waits as
// long as the program is switched away; while the program is active it gives
// up after DISPLAY_LOST_RETRIES tries, and at once while the program ends,
// with the report of a lost surface (0 when that report returns).
int32_t down_load_windows_screen();
constexpr int32_t DISPLAY_LOST_RETRIES = 30;
// Tests shorten the second between tries (milliseconds).
void set_display_retry_wait(int32_t milliseconds);
void display_windows_screen();
void wait_for_windows_vertical_retrace();

// Exclusive-or lines onto the overlay over the visible frame (display
// coordinates): they stay over every copy of a screen until drawn again.
void draw_windows_xored_video_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void draw_windows_textured_xored_video_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2);

// Pointer on the display; called from cooperative threads, never the window
// thread.
void store_mouse_pointer_background(int32_t page);
void restore_mouse_pointer_background(int32_t page);
void draw_mouse_pointer(int32_t page);

// Registers the display's window requests (4 to 13, 17, 19, 21); called once
// before the window thread starts.
void install_display_requests();

}  // namespace vrel
