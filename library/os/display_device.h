// The display device: two 8-bit surfaces in memory (the visible primary and
// a back buffer) shown through a 256-entry palette in the main window,
// scaled with sharp pixels and letterboxed. A third, the overlay, holds the
// exclusive-or drawing laid over the visible frame: what is presented is
// primary XOR overlay, so rubber bands outlive every copy into the primary
// and XORing them again takes them off exactly. The desktop's own mode is never
// changed. Surfaces are shared with cooperative threads (the pointer) under
// one lock; everything else runs on the window thread.
#pragma once
#include <cstdint>
#include <vector>

namespace vrel {

// The overlay is made with every mode, cleared, and stays over whichever
// buffer a flip makes visible.
enum DisplaySurface : int32_t { DISPLAY_PRIMARY = 0, DISPLAY_BACK = 1, DISPLAY_OVERLAY = 2 };
constexpr int DISPLAY_SURFACES = 3;

enum DisplayResult : int32_t {
  DISPLAY_OK = 0,
  DISPLAY_INVALID_OBJECT,
  DISPLAY_SURFACE_LOST,
  DISPLAY_OUT_OF_MEMORY,
  DISPLAY_INVALID_PARAMS,
  DISPLAY_SURFACE_BUSY,
  DISPLAY_WAS_STILL_DRAWING,
  DISPLAY_OTHER_ERROR,
};

struct DisplaySize {
  int32_t width, height, bits_per_pixel;
};

// Window thread. Opens on the main window (or a window of its own when the
// shell made none); false when there is no video.
bool open_display();
void close_display();
bool display_is_open();
// The sizes the device offers; `capacity` bounds what is written, the
// result is the full count.
int32_t get_display_modes(DisplaySize* sizes, int32_t capacity);
// The size of the mode set last, in display pixels (320 by 240 before any):
// cursor and mouse positions are measured in it. Any thread; tests may set
// one of their own.
void get_display_extent(int32_t* width, int32_t* height);
void set_display_extent(int32_t width, int32_t height);
// Replaces the surfaces; the back buffer only when asked for.
bool set_display_mode(int32_t width, int32_t height, bool back_buffer);
void release_display_surfaces();
// Shows the back buffer and keeps the old visible frame as the new back.
void flip_display();
bool display_flip_done();
// Returns at the start of the next vertical blank (a steady 60 Hz).
void wait_for_vertical_blank();

// The palette object: made once, then ranges of 8-bit components in and out.
bool display_palette_exists();
void create_display_palette(const uint8_t* rgb768);
void set_display_palette(int32_t first, int32_t count, const uint8_t* rgb);
void get_display_palette(int32_t first, int32_t count, uint8_t* rgb);

// Shows the visible surface now (window thread).
void present_display();

// Any thread. The lock waits while another thread holds the surfaces.
bool display_surface_exists(DisplaySurface surface);
int32_t display_surface_pitch(DisplaySurface surface);
bool display_surface_lost(DisplaySurface surface);
bool restore_display_surface(DisplaySurface surface);
DisplayResult lock_display_surface(DisplaySurface surface, uint8_t** pixels, int32_t* pitch);
void unlock_display_surface(DisplaySurface surface);
// The visible surface changed outside a flip: the window thread shows it
// again soon, once for a burst of changes.
void request_display_redraw();

// Read-back of what was presented last (tests and tools, on the window
// thread like the presenting itself): the visible
// surface's pixels with the overlay XORed in and the palette it was shown with, and the colours that
// went to the window. The 8-bit copy is kept only while capture is on.
struct PresentedFrame {
  int32_t width = 0, height = 0;
  std::vector<uint8_t> pixels;   // width x height palette indices
  std::vector<uint8_t> palette;  // 768 bytes
  std::vector<uint32_t> argb;    // width x height, 0xAARRGGBB
  int32_t presents = 0;          // presents since the display opened
};
void capture_presented_frames(bool on);
bool read_presented_frame(PresentedFrame* frame);
// What the window itself holds, scaled and letterboxed, as 0xAARRGGBB
// (renderers that keep it between presents: SDL's software one).
bool read_window_pixels(std::vector<uint32_t>* argb, int32_t* width, int32_t* height);

// Test doubles for what a real device could do: a narrower mode list
// (count < 0 restores the default), surfaces that get lost and fail to come
// back `restore_failures` times, and locks that fail.
void set_display_driver_modes(const DisplaySize* sizes, int32_t count);
void inject_display_surface_lost(DisplaySurface surface, int32_t restore_failures);
void inject_display_lock_failure(DisplaySurface surface, DisplayResult result, int32_t times);

}  // namespace vrel
