/*
 * Keeps a software pointer on the display and turns mouse messages into input events. A message
 * stores the cursor position in db_16bit under InputBlockLock and posts an event;
 * update_mouse_pointer later takes that position under the same lock and redraws. redraw_pointer
 * puts back the saved background before it saves and draws anew, so mouse_has_been_saved must
 * match what the display holds. A separate thread animates the wait shape while it is current.
 * install_mouse prepares the shapes and that thread before it connects the device and the hooks.
 */
#include "library/graphics/mouse.h"

#include <cstring>
#include <vector>

#include "library/graphics/circles.h"
#include "library/graphics/lines.h"
#include "library/graphics/palette.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/maths/trig_tables.h"
#include "library/os/mouse_device.h"
#include "library/os/platform_hooks.h"
#include "library/os/window_requests.h"
#include "library/system/exit_list.h"
#include "library/system/files.h"
#include "library/system/input.h"
#include "library/system/threads.h"

namespace vrel {

namespace {

constexpr int SHAPE_COUNT = 10;
constexpr int LOADED_SHAPES = 9;  // all but the wait shape come from the picture
constexpr int WAIT_SHAPE = 9;
constexpr int32_t WAIT_SIZE = 32;
constexpr int32_t WAIT_CENTRE = 15;
constexpr int32_t WAIT_FACE_RADIUS = 8;
constexpr int32_t WAIT_HAND_LENGTH = 6;
constexpr BinaryAngle WAIT_HAND_STEP = 0x08000000;  // a 32nd of a turn
constexpr int32_t WAIT_STEPS = 12;                  // clock steps between frames
constexpr int32_t POINTER_PAGE = 1;                 // the visible surface
constexpr int32_t START_X = 160, START_Y = 120;

struct ShapePlace {
  int32_t width, height, hot_x, hot_y;
  int32_t picture_x, picture_y;
};

// By shape number: arrow, move, close, resize, zoom, waypoint, rotate, text,
// 3D, wait (drawn, not loaded).
constexpr ShapePlace shape_places[SHAPE_COUNT] = {
    {32, 32, 0, 0, 0, 0},     {32, 32, 15, 15, 32, 0},  {32, 32, 15, 15, 64, 0},
    {32, 32, 15, 15, 96, 0},  {32, 32, 15, 15, 128, 0}, {32, 32, 15, 15, 160, 0},
    {32, 32, 15, 15, 192, 0}, {32, 32, 15, 15, 224, 0}, {18, 12, 7, 4, 256, 0},
    {32, 32, 15, 15, 0, 0},
};

// The shapes live as long as the program: the Wait Pointer thread and the
// display may still touch them while the exit list runs.
uint8_t shape_pixels[SHAPE_COUNT][MOUSE_BACKGROUND_SIZE];
uint8_t shape_palettes[SHAPE_COUNT][MOUSE_PALETTE_BYTES];
// The values repeat shape_places, so the mp_ pointers describe usable shapes before install_mouse
// runs. A null palette makes load_pointer_colours leave the palette alone.
MousePointer shapes[SHAPE_COUNT] = {
    {32, 32, 0, 0, nullptr, shape_pixels[0]},  {32, 32, 15, 15, nullptr, shape_pixels[1]},
    {32, 32, 15, 15, nullptr, shape_pixels[2]}, {32, 32, 15, 15, nullptr, shape_pixels[3]},
    {32, 32, 15, 15, nullptr, shape_pixels[4]}, {32, 32, 15, 15, nullptr, shape_pixels[5]},
    {32, 32, 15, 15, nullptr, shape_pixels[6]}, {32, 32, 15, 15, nullptr, shape_pixels[7]},
    {18, 12, 7, 4, nullptr, shape_pixels[8]},   {32, 32, 15, 15, nullptr, shape_pixels[9]},
};

// The wait shape's pixels as a screen to draw into, and its hand.
Screen* wait_screen = nullptr;
BinaryAngle wait_hand_angle = 0;
bool mouse_installed = false;

// Leaves the shape transparent and without a palette, so one that later fails to load draws
// nothing and changes no colours.
void create_mouse_pointer(int index) {
  const ShapePlace& place = shape_places[index];
  MousePointer& shape = shapes[index];
  shape.width = place.width;
  shape.height = place.height;
  shape.hot_spot_x = place.hot_x;
  shape.hot_spot_y = place.hot_y;
  shape.palette = nullptr;
  std::memset(shape_pixels[index], 0, sizeof shape_pixels[index]);
}

void load_mouse_picture() {
  std::vector<uint8_t> picture(static_cast<std::size_t>(MOUSE_PICTURE_WIDTH) *
                               MOUSE_PICTURE_HEIGHT);
  uint8_t palette[PICTURE_PALETTE_BYTES] = {};
  if (!load_graphics(MOUSE_PICTURE_NAME, picture.data(), MOUSE_PICTURE_WIDTH,
                     MOUSE_PICTURE_HEIGHT, 0, palette))
    return;
  for (int i = 0; i < LOADED_SHAPES; ++i) {
    const ShapePlace& place = shape_places[i];
    // A cell with no colour above 1 returns 0, and its shape keeps the null palette instead of
    // bringing two black entries.
    if (map_mouse_graphic(picture.data(), MOUSE_PICTURE_WIDTH, palette, place.picture_x,
                          place.picture_y, place.width, place.height, shape_pixels[i],
                          shape_palettes[i]) > 0)
      shapes[i].palette = shape_palettes[i];
  }
}

void load_pointer_colours(const MousePointer* shape) {
  if (mouse_dont_change_palette || !shape || !shape->palette) return;
  set_palette_colours(shape->palette, MOUSE_COLOUR_FIRST, 2, 1);
}

// Takes the pointer off the display, with the shape it was drawn with.
void hide_pointer() {
  if (!mouse_has_been_saved) return;
  restore_mouse_pointer_background(POINTER_PAGE);
  mouse_has_been_saved = 0;
}

// The old pointer must be off the display before the background is saved, or its pixels would be
// saved as background and come back later. With a show count of zero or less it stops after the
// restore, which is how mouse_off hides the pointer.
void redraw_pointer() {
  if (display_screen_semaphore) return;
  hide_pointer();
  if (mouse_on_count <= 0) return;
  store_mouse_pointer_background(POINTER_PAGE);
  draw_mouse_pointer(POINTER_PAGE);
  mouse_has_been_saved = 1;
}

// round(length x a 1.31 fraction)
int32_t scale_fraction(int32_t length, int32_t fraction) {
  // Adding 2^30 before the shift rounds to nearest: 6 x 0x40000000 gives 3, and 6 x 0x7FFFFFFF
  // gives 6 where plain truncation would give 5.
  return static_cast<int32_t>((int64_t{length} * fraction + (int64_t{1} << 30)) >> 31);
}

// Endless thread body. It draws into shape_pixels[WAIT_SHAPE] through wait_screen, so the
// redraw_pointer call after it shows the new frame.
void draw_wait_pointer() {
  for (;;) {
    // While another shape is current only the sleep runs, and the hand later resumes from the
    // angle it stopped at.
    if (current_mouse_pointer == mp_wait) {
      set_active_screen(wait_screen);
      clear_screen(0);
      fill_circle(MOUSE_COLOUR_SECOND * 0x01010101u, WAIT_CENTRE, WAIT_CENTRE, WAIT_FACE_RADIUS);
      draw_circle(MOUSE_COLOUR_FIRST, WAIT_CENTRE, WAIT_CENTRE, WAIT_FACE_RADIUS);
      wait_hand_angle += WAIT_HAND_STEP;
      draw_line(MOUSE_COLOUR_FIRST,
                WAIT_CENTRE + scale_fraction(WAIT_HAND_LENGTH, get_cosine(wait_hand_angle)),
                WAIT_CENTRE + scale_fraction(WAIT_HAND_LENGTH, get_sine(wait_hand_angle)),
                WAIT_CENTRE, WAIT_CENTRE);
      redraw_pointer();
    }
    sleep(WAIT_STEPS);
  }
}

// A position relative to the area's origin, held at the area's edges: the
// origin follows a cursor beyond an edge, so that coming back moves at once.
int32_t hold_in_area(int32_t position, int32_t* origin, int32_t low, int32_t high) {
  // With the area 0 to 50 and the origin at 100, a cursor at 170 reads 70: the origin moves to 120
  // and 50 is returned. Back at 168 the result is 48 at once.
  const int32_t relative = position - *origin;
  if (relative < low) {
    *origin -= low - relative;
    return low;
  }
  if (relative > high) {
    *origin += relative - high;
    return high;
  }
  return relative;
}

// db_16bit gets the plain cursor position even while an area is set, since the drawn pointer
// follows the cursor; only the event carries the held, relative position.
void post_mouse_message(int32_t type, uintptr_t wparam) {
  int32_t x = 0, y = 0;
  get_relative_cursor_pos(&x, &y);
  InputEvent event{type, static_cast<int32_t>(wparam & (MOUSE_BUTTON_LEFT | MOUSE_BUTTON_RIGHT)),
                   x, y, db_16bit.tick_counter.load(std::memory_order_relaxed)};
  {
    InputBlockLock lock;
    windows_mouse_pos_x = x;
    windows_mouse_pos_y = y;
    db_16bit.pointer_x = static_cast<int16_t>(x);
    db_16bit.pointer_y = static_cast<int16_t>(y);
    db_16bit.pointer_buttons = static_cast<int16_t>(event.z);
    db_16bit.pointer_moved = 1;
    if (mouse_clipped) {
      event.x = hold_in_area(x, &mouse_clipped_posx, db_16bit.pointer_area_x1,
                             db_16bit.pointer_area_x2);
      event.y = hold_in_area(y, &mouse_clipped_posy, db_16bit.pointer_area_y1,
                             db_16bit.pointer_area_y2);
    }
  }
  intr_post_event(&event);
}

int32_t clamp_to(int32_t value, int32_t low, int32_t high) {
  return value < low ? low : value > high ? high : value;
}

}  // namespace

// The index ties each name to its row in shape_places. Shapes are told apart by address, as in
// draw_wait_pointer and set_mouse_pointer.
const MousePointer* const mp_arrow = &shapes[0];
const MousePointer* const mp_move = &shapes[1];
const MousePointer* const mp_close = &shapes[2];
const MousePointer* const mp_resize = &shapes[3];
const MousePointer* const mp_zoom = &shapes[4];
const MousePointer* const mp_waypoint = &shapes[5];
const MousePointer* const mp_rotate = &shapes[6];
const MousePointer* const mp_text = &shapes[7];
const MousePointer* const mp_3d = &shapes[8];
const MousePointer* const mp_wait = &shapes[WAIT_SHAPE];
const uint8_t mouse_wait_palette[MOUSE_PALETTE_BYTES] = {86, 86, 86, 224, 224, 224};

int32_t mouse_on_count = 0;
int32_t mouse_has_been_saved = 0;
int32_t mouse_dont_change_palette = 0;
int32_t mouse_clipped = 0;
int32_t mouse_clipped_posx = 0, mouse_clipped_posy = 0;
int32_t windows_mouse_pos_x = START_X, windows_mouse_pos_y = START_Y;

// Output rows are packed at `width` bytes, whatever the pitch of the picture. Pixels 0 5 5 9 7 9
// become 0 253 253 254 0 254: 5 and 9 take the two slots and 7 comes too late.
int32_t map_mouse_graphic(const uint8_t* picture, int32_t pitch, const uint8_t* picture_palette,
                          int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* pixels,
                          uint8_t* palette) {
  uint8_t colours[2] = {};
  int32_t found = 0;
  for (int32_t row = 0; row < height; ++row) {
    const uint8_t* source = picture + static_cast<std::ptrdiff_t>(y + row) * pitch + x;
    for (int32_t column = 0; column < width; ++column) {
      const uint8_t colour = source[column];
      uint8_t value = 0;
      if (colour > 1) {
        if (found > 0 && colour == colours[0]) {
          value = MOUSE_COLOUR_FIRST;
        } else if (found > 1 && colour == colours[1]) {
          value = MOUSE_COLOUR_SECOND;
        } else if (found < 2) {
          colours[found] = colour;
          value = static_cast<uint8_t>(MOUSE_COLOUR_FIRST + found);
          ++found;
        }
      }
      pixels[row * width + column] = value;
    }
  }
  for (int32_t i = 0; i < 2; ++i)
    for (int32_t c = 0; c < 3; ++c)
      palette[i * 3 + c] = i < found ? picture_palette[colours[i] * 3 + c] : 0;
  return found;
}

void install_mouse() {
  if (mouse_installed) return;
  mouse_installed = true;
  // Leaves entries 253 and 254 as they are while the shapes are switched below. The arrow's
  // colours are therefore loaded by a later mouse_on or shape change, not here.
  mouse_dont_change_palette = 1;
  for (int i = 0; i < SHAPE_COUNT; ++i) create_mouse_pointer(i);
  set_mouse_pointer(mp_arrow);
  set_mouse_pointer(mp_wait);
  shapes[WAIT_SHAPE].palette = mouse_wait_palette;

  // The thread finds the wait shape already current and may draw at once, so wait_screen must be
  // set before create_thread.
  wait_screen = assign_screen(WAIT_SIZE, WAIT_SIZE, 0, shape_pixels[WAIT_SHAPE]);
  create_thread("Wait Pointer", draw_wait_pointer);

  // load_lbm_graphics reports a missing file as fatal; testing first leaves the loaded shapes
  // blank instead.
  if (file_exists(MOUSE_PICTURE_NAME)) load_mouse_picture();

  set_mouse_pointer(mp_arrow);
  // The area is reset before the position is set, because while an area is in force
  // set_mouse_position shifts the origin and returns without moving the cursor.
  reset_mouse_area();
  set_mouse_position(START_X, START_Y);
  register_exit_once(remove_mouse);
  mouse_dont_change_palette = 0;
  send_window_request(WindowRequest::HIDE_CURSOR, 0);

  install_mouse_device();
  set_pointer_centre_hook(set_mouse_position);
  set_file_progress_hook(update_mouse_pointer);
}

void remove_mouse() {
  remove_mouse_device();
  set_file_progress_hook(nullptr);
  set_pointer_centre_hook(nullptr);
  // A program that installs it again (a test program's next case, its
  // threads closed) starts from blank shapes.
  mouse_installed = false;
}

void mouse_on() {
  load_pointer_colours(current_mouse_pointer);
  ++mouse_on_count;
  redraw_pointer();
}

// The count may go below zero: after two calls from 0, two calls of mouse_on only bring it back to
// 0, and a third shows the pointer.
void mouse_off() {
  --mouse_on_count;
  redraw_pointer();
}

void set_mouse_pointer(const MousePointer* shape) {
  if (shape == current_mouse_pointer) return;
  load_pointer_colours(shape);
  // The background goes back with the old shape's size, not the new one's.
  if (!display_screen_semaphore) hide_pointer();
  current_mouse_pointer = shape;
  redraw_pointer();
}

const MousePointer* get_mouse_pointer() { return current_mouse_pointer; }

void update_mouse_pointer() {
  {
    // Position and flag are taken together, so a move that arrives afterwards sets pointer_moved
    // again and is drawn by the next call. The redraw runs with the lock released.
    InputBlockLock lock;
    if (!db_16bit.pointer_moved) return;
    mouse_pointer_x = db_16bit.pointer_x;
    mouse_pointer_y = db_16bit.pointer_y;
    db_16bit.pointer_moved = 0;
  }
  redraw_pointer();
}

void set_mouse_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  InputBlockLock lock;
  db_16bit.pointer_area_x1 = static_cast<int16_t>(x1);
  db_16bit.pointer_area_y1 = static_cast<int16_t>(y1);
  db_16bit.pointer_area_x2 = static_cast<int16_t>(x2);
  db_16bit.pointer_area_y2 = static_cast<int16_t>(y2);
  if (x1 == video_screen_x_min && y1 == video_screen_y_min && x2 == video_screen_x_max &&
      y2 == video_screen_y_max) {
    mouse_clipped = 0;
  } else {
    // The origin starts at the last cursor position, so that place reads as (0, 0), or as the
    // nearest edge if the area does not contain (0, 0).
    mouse_clipped_posx = windows_mouse_pos_x;
    mouse_clipped_posy = windows_mouse_pos_y;
    mouse_clipped = 1;
  }
  // An area may be larger than the display (a drag in a scroll bar's own
  // units): the cursor then moves by relative motion alone.
  set_cursor_confined(mouse_clipped != 0);
}

void reset_mouse_area() {
  set_mouse_area(video_screen_x_min, video_screen_y_min, video_screen_x_max, video_screen_y_max);
}

void set_mouse_position(int32_t x, int32_t y) {
  {
    InputBlockLock lock;
    // With an area only the origin moves: if cursor and origin are both at 300, an x of 40 makes
    // the origin 260, and the position reads 300 - 260 = 40.
    if (mouse_clipped) {
      mouse_clipped_posx -= x;
      mouse_clipped_posy -= y;
      return;
    }
  }
  x = clamp_to(x, video_screen_x_min, video_screen_x_max);
  y = clamp_to(y, video_screen_y_min, video_screen_y_max);
  // The request goes out with the lock released, since the window thread takes the same lock when
  // it handles a mouse message.
  WindowRequestBlock block{{x, y, 0, 0}};
  send_window_request(WindowRequest::MOVE_CURSOR, reinterpret_cast<intptr_t>(&block));
  // Where the platform cannot move the cursor, or tells of it late, the
  // pointer is there all the same.
  set_relative_cursor_pos(x, y);
  InputBlockLock lock;
  windows_mouse_pos_x = x;
  windows_mouse_pos_y = y;
  db_16bit.pointer_x = static_cast<int16_t>(x);
  db_16bit.pointer_y = static_cast<int16_t>(y);
  db_16bit.pointer_moved = 1;
}

void windows_mouse_move(uintptr_t wparam, intptr_t) { post_mouse_message(EVENT_POINTER_MOVE, wparam); }

void windows_mouse_click(uintptr_t wparam, intptr_t) {
  post_mouse_message(EVENT_MOUSE_BUTTON, wparam);
}

namespace {
// Evaluated for its side effect during static initialisation: the comma expression registers the
// handlers and yields true. install_mouse does not register them.
[[maybe_unused]] const bool mouse_hooked =
    (set_mouse_message_handlers(windows_mouse_move, windows_mouse_click), true);
}  // namespace

}  // namespace vrel
