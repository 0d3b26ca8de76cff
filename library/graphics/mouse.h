// The mouse pointer. The desktop's cursor is hidden over the game; the
// program draws its own pointer straight onto the display (through the
// display's pointer routines), in one of ten shapes, while its show count is
// positive. Mouse messages become pointer events in the input ring; while an
// area is set, event positions are relative and held at its edges.
#pragma once
#include <cstdint>

#include "library/graphics/display.h"  // MousePointer, current_mouse_pointer
#include "library/os/mouse_device.h"   // MOUSE_BUTTON_LEFT, MOUSE_BUTTON_RIGHT

namespace vrel {

// The palette entries every shape draws with; a shape brings their colours.
constexpr int32_t MOUSE_COLOUR_FIRST = 253;
constexpr int32_t MOUSE_COLOUR_SECOND = 254;
constexpr int32_t MOUSE_PALETTE_BYTES = 6;  // R, G, B for each of the two

// The pointer picture and where the shapes lie in it.
inline constexpr const char* MOUSE_PICTURE_NAME = "uidata\\mouse.lbm";
constexpr int32_t MOUSE_PICTURE_WIDTH = 640;
constexpr int32_t MOUSE_PICTURE_HEIGHT = 480;

// The shapes; blank (all transparent) until install_mouse loads them.
extern const MousePointer* const mp_arrow;
extern const MousePointer* const mp_move;
extern const MousePointer* const mp_close;
extern const MousePointer* const mp_resize;
extern const MousePointer* const mp_zoom;
extern const MousePointer* const mp_waypoint;
extern const MousePointer* const mp_rotate;
extern const MousePointer* const mp_text;
extern const MousePointer* const mp_3d;
extern const MousePointer* const mp_wait;  // a clock face the "Wait Pointer" thread draws
extern const uint8_t mouse_wait_palette[MOUSE_PALETTE_BYTES];

// Show count: the pointer is drawn while it is positive; starts at 0.
extern int32_t mouse_on_count;
// 1 while the display holds the pointer with the background under it saved.
extern int32_t mouse_has_been_saved;
// While non-zero, showing or changing a shape leaves entries 253 and 254
// alone (the start-up sets it around its own palette work).
extern int32_t mouse_dont_change_palette;
// The area and the relative positions, shared with the window thread: read
// and change them only under the input block's lock (InputBlockLock).
extern int32_t mouse_clipped;  // 1 while an area smaller than the display is set
extern int32_t mouse_clipped_posx, mouse_clipped_posy;  // origin of relative positions
extern int32_t windows_mouse_pos_x, windows_mouse_pos_y;  // last cursor position

// Start-up (the shapes, the "Wait Pointer" thread, the mouse messages, the
// redraw during long file reads); registers remove_mouse on the exit list.
void install_mouse();
void remove_mouse();

// Raise or lower the show count and redraw.
void mouse_on();
void mouse_off();
// Makes the shape current and redraws; nothing when it already is.
void set_mouse_pointer(const MousePointer* shape);
const MousePointer* get_mouse_pointer();
// Redraws the pointer at the latest position if it moved since the last time.
void update_mouse_pointer();

// Inclusive, in display pixels. An area equal to the whole display is no
// area: positions are the cursor's own again.
void set_mouse_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void reset_mouse_area();
// Without an area the cursor moves there; with one, the positions read (x, y)
// from where the cursor is now.
void set_mouse_position(int32_t x, int32_t y);

// The mouse messages, on the window thread: wparam holds the buttons down
// after the message (1 left, 2 right; other bits are ignored), lparam the
// position in display pixels (x in the low 16 bits, y above). The position
// posted is the cursor's (get_relative_cursor_pos), as the message may be late.
void windows_mouse_move(uintptr_t wparam, intptr_t lparam);
void windows_mouse_click(uintptr_t wparam, intptr_t lparam);

// Copies a `width` by `height` shape from (x, y) of a picture (rows `pitch`
// bytes apart, with its 768-byte palette): colours 0 and 1 and every colour
// after the first two others become transparent (0); the first two others,
// met row by row from the top left, become 253 and 254 and give their RGB
// values to `palette`. Returns how many colours became 253 and 254 (0 to 2).
int32_t map_mouse_graphic(const uint8_t* picture, int32_t pitch, const uint8_t* picture_palette,
                          int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* pixels,
                          uint8_t* palette);

}  // namespace vrel
