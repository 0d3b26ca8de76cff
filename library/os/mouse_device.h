// The desktop mouse under the game window: its events reach the pointer
// module as the mouse messages of the window thread, in display pixels.
#pragma once
#include <cstdint>

namespace vrel {

// Buttons in the mouse messages' wparam and a pointer event's z.
constexpr int32_t MOUSE_BUTTON_LEFT = 1;
constexpr int32_t MOUSE_BUTTON_RIGHT = 2;

// Where the cursor is, in display pixels, as the last mouse event left it
// (inside the display extent). Recorded by the event hook; tests may record
// a position of their own.
void get_relative_cursor_pos(int32_t* x, int32_t* y);
void set_relative_cursor_pos(int32_t x, int32_t y);

// While confined, the cursor is a virtual one moved by the mouse's relative
// motion (the desktop cursor held in place), free of the display's edges,
// so that a drag can range over more than the display's pixels; ending the
// confinement brings it back inside the display. Any thread; the window
// thread switches the mode at its next mouse event.
void set_cursor_confined(bool confined);

// Hooks the mouse events of the window thread's event loop; each becomes
// windows_mouse_move or windows_mouse_click. Any thread; acts once.
void install_mouse_device();
void remove_mouse_device();

// A point of the renderer's logical area (what SDL reports once the display
// has set its logical size: 0 .. logical_width - 1 across the picture, less
// or more in the bars beside it) in display pixels of a mode `display_width`
// by `display_height`, held inside the display. A logical size of 0 means
// none is set: the point is taken as display pixels.
void map_logical_to_display(int32_t logical_x, int32_t logical_y, int32_t logical_width,
                            int32_t logical_height, int32_t display_width,
                            int32_t display_height, int32_t* x, int32_t* y);

}  // namespace vrel
