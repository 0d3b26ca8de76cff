// Window requests: work that must run on the window thread (display, palette,
// presentation, sound buffers, the system cursor), asked for synchronously by
// any other thread.
#pragma once
#include <cstdint>

namespace vrel {

enum class WindowRequest : int32_t {
  HIDE_CURSOR = 0,           // ignored parameter
  NOTHING = 1,
  CONFINE_CURSOR = 2,        // rectangle x1, y1, x2, y2 (x2, y2 exclusive) or null; returns 1 on success
  MOVE_CURSOR = 3,           // block: p0, p1 display pixels
  SET_DISPLAY_MODE = 4,      // the mode number itself
  SET_PALETTE = 5,           // block: p0 colour data (8-bit components), p1 first entry, p2 count
  SET_PALETTE_6BIT = 6,      // as 5 with 6-bit components
  SET_PALETTE_RUNS = 7,      // block: p0 run list; p0 receives the position after it
  READ_PALETTE = 8,          // block: p0 destination, p1 first entry, p2 count
  TRANSFER_SCREEN = 9,       // block: p0 receives the result
  PRESENT_DISPLAY = 10,
  WAIT_FOR_RETRACE = 11,
  DRAW_XOR_LINE = 12,        // block: (p0, p1) to (p2, p3)
  DRAW_PATTERNED_XOR_LINE = 13,
  CREATE_SOUND_BUFFER = 14,  // block: p0 bytes, p1 rate, p3 format; p2 receives the buffer
  DUPLICATE_SOUND_BUFFER = 15,  // block: p2 in and out
  RELEASE_SOUND_BUFFER = 16,    // the buffer itself
  START_DISPLAY = 17,        // pointer to a result word (non-zero on success) or null
  START_SOUND = 18,          // as 17
  RELEASE_DISPLAY = 19,
  RELEASE_SOUND = 20,
  SET_COOPERATIVE_LEVEL = 21,  // as 17
  SET_CURSOR = 22,           // block: p0 CursorId
};
constexpr int32_t WINDOW_REQUEST_COUNT = 23;

// The four operands of a block request; results come back in place.
struct WindowRequestBlock {
  int32_t p[4];
};

// CursorId of request 22; any value outside 2..10 means the arrow.
enum CursorId : int32_t {
  CURSOR_ARROW = 1,
  CURSOR_MOVE = 2,
  CURSOR_CLOSE = 3,
  CURSOR_RESIZE = 4,
  CURSOR_WAIT = 5,
  CURSOR_ZOOM = 6,
  CURSOR_WAYPOINT = 7,
  CURSOR_ROTATE = 8,
  CURSOR_TEXT = 9,
  CURSOR_3D = 10,
};

// Performs the request on the window thread and returns its result once it
// is done. On the window thread itself, or while no window thread runs, it is
// performed at once on the caller. Codes outside 0..22 do nothing and give 0.
intptr_t send_window_request(WindowRequest code, intptr_t param);

// The module that owns a request plugs in here (the display owns 4 to 13,
// 17, 19 and 21, the sound 14 to 16, 18 and 20); null restores the default.
// Without a handler, 17 and 18 start SDL's video or audio and store the
// outcome in the result word; the other unowned codes do nothing.
using WindowRequestHandler = intptr_t (*)(int32_t code, intptr_t param);
void set_window_request_handler(int32_t code, WindowRequestHandler handler);
inline void set_window_request_handler(WindowRequest code, WindowRequestHandler handler) {
  set_window_request_handler(static_cast<int32_t>(code), handler);
}

// Runs `function(code, param)` on the window thread as a request does; the
// shell uses it for its own work (message boxes, the full-screen switch).
intptr_t call_on_window_thread(WindowRequestHandler function, int32_t code, intptr_t param);

// The message loop's side of the channel.
void attach_window_thread();   // the caller becomes the window thread
void detach_window_thread();   // performs what waits, then requests run inline again
bool on_window_thread();
bool window_thread_running();
void perform_waiting_window_request();
// Wakes wait_for_window_signal, which returns early when woken or when a
// request waits; for event queues that SDL cannot wake from another thread.
void signal_window_thread();
void wait_for_window_signal(int milliseconds);

// The shell's own requests (0 to 3, 22) and the defaults of 17 and 18.
intptr_t perform_default_window_request(int32_t code, intptr_t param);

}  // namespace vrel
