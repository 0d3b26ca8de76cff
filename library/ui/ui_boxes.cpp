// Boxes (windows that drag and raise), close boxes and resize boxes.
#include "library/graphics/sprites.h"
#include "library/system/clock.h"
#include "library/graphics/mouse.h"
#include "library/system/threads.h"
#include "library/ui/ui_clipped_drawing.h"
#include "library/ui/ui_kinds.h"
#include "library/ui/ui_repaint.h"
#include "library/ui/ui_widgets.h"

namespace vrel {

// One record serves boxes, close boxes, resize boxes and buttons alike. Handlers compare
// captured_object with themselves before they act on a move or release, so one widget does not act
// on values left by another's press.
WidgetPress widget_press{};

namespace {

// Given to the menu entries in notify_box and read back from event->z in box_menu_chosen, so both
// places must agree.
constexpr int32_t MENU_TO_TOP = 1, MENU_TO_BACK = 2, MENU_CLOSE = 3;

// Confines the pointer to a rectangle of display pixels, positions going on
// from where the pointer is.
void confine_pointer(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x, int32_t y) {
  set_mouse_area(x1, y1, x2, y2);
  set_mouse_position(x, y);
}

void free_pointer(int32_t x, int32_t y) {
  // The confinement is lifted before the position is set, so the pointer carries on from the
  // release point under the full area.
  reset_mouse_area();
  set_mouse_position(x, y);
}

void box_menu_chosen(UiObject* menu, InputEvent* event) {
  UiObject* box = chosen_for(menu, event);
  if (!box) return;
  if (event->z == MENU_TO_TOP) object_top(box);
  if (event->z == MENU_TO_BACK) object_back(box);
  // Close only hides the box; the object is not destroyed here.
  if (event->z == MENU_CLOSE) set_object_displayable(box, 0);
}

// Also sets the parent's TAG_LOW_PRIORITY attribute to 0. A close box without a parent closes
// nothing.
void close_parent(UiObject* close_box) {
  if (UiObject* parent = close_box->parent) {
    set_object_displayable(parent, 0);
    set_attr(parent, TAG_LOW_PRIORITY, 0);
  }
}

void close_menu_chosen(UiObject* menu, InputEvent* event) {
  UiObject* close_box = chosen_for(menu, event);
  if (!close_box) return;
  // The yield lets other threads run while the box is on. Without it the lit state would be set
  // and cleared in one go.
  set_object_on(close_box, 1);
  yield();
  set_object_on(close_box, 0);
  close_parent(close_box);
}

void ignore_choice(UiObject*, InputEvent*) {}

// With continuous moving the window itself follows each pointer move. Otherwise only an outline
// does, and the window keeps its size until notify_resize_box handles the release.
void show_resize(UiObject* window) {
  if (ui_continuous_move) {
    resize_object(window, widget_press.wanted_width, widget_press.wanted_height);
  } else {
    display_rubber_box(window->x1, window->y1, window->x1 + widget_press.wanted_width,
                       window->y1 + widget_press.wanted_height);
  }
}

// Adds the offset kept at the press to the pointer, so the edge does not jump to it. With x1 at
// 100, resize_x 4 and the pointer at 345, the width is 345 + 4 - 100 = 249.
void take_wanted_size(UiObject* window, const InputEvent* e) {
  int32_t width = e->x + widget_press.resize_x - window->x1;
  int32_t height = e->y + widget_press.resize_y - window->y1;
  // The pointer keeps the minimum: the offset gives way.
  if (width < MINIMUM_RESIZE) {
    // A width 5 below the minimum adds 5 to resize_x, so the same pointer position gives exactly
    // the minimum next time and a move outwards enlarges the window at once.
    widget_press.resize_x += MINIMUM_RESIZE - width;
    width = MINIMUM_RESIZE;
  }
  if (height < MINIMUM_RESIZE) {
    widget_press.resize_y += MINIMUM_RESIZE - height;
    height = MINIMUM_RESIZE;
  }
  widget_press.wanted_width = width;
  widget_press.wanted_height = height;
}

// A box or resize box destroyed in the middle of a drag: the pointer, its
// shape and the next drag must not stay caught.
void end_drag_of_destroyed(UiObject* o) {
  // Resize boxes come here without testing widget_press.moving, which only box drags set, so this
  // comparison alone decides whether the destroyed object owns the drag.
  if (captured_object != o) return;
  captured_object = nullptr;
  widget_press.moving = 0;
  remove_rubber_box();
  reset_mouse_area();
  set_mouse_pointer(widget_press.saved_pointer);
}

}  // namespace

void draw_ui_block(UiObject* o) {
  for (int pass = 0; pass < 2; ++pass) {
    draw_clipped_hline(o->x1, o->x2, o->y1 + 1, 0);
    draw_clipped_vline(o->x1, o->y1 + 1, o->y2 - 1, 0);
  }
}

void draw_ui_close_box(UiObject* o) {
  const Sprite* sprite = o->on ? &close_box_on_sprite : &close_box_off_sprite;
  // The pixels are null once free_box_sprites has run; the box then draws nothing.
  if (sprite->pixels) draw_sprite(o->x1, o->y1, sprite);
}

void draw_ui_resize_box(UiObject* o) {
  const Sprite* sprite = o->on ? &resize_box_on_sprite : &resize_box_off_sprite;
  if (sprite->pixels) draw_sprite(o->x1, o->y1, sprite);
}

// A drag spans several calls: the left press records the grab and captures the pointer, moves
// shift the box or its outline, and the release places the box and undoes the capture, confinement
// and pointer shape.
void notify_box(UiObject* box, InputEvent* e) {
  if (e->type == EVENT_BEING_DESTROYED) {
    if (widget_press.moving) end_drag_of_destroyed(box);
    return;
  }
  // The moving test keeps a second press during a drag from replacing the grab offsets and from
  // saving the move shape as the pointer to restore.
  if (is_press(e, MOUSE_BUTTON_LEFT) && (box->flags & UI_MOVEABLE) && !widget_press.moving) {
    widget_press.moving = 1;
    // A box at x1 = 100 pressed at 130 keeps grab_x = 30; with the pointer at 150 its left edge
    // belongs at 120.
    widget_press.grab_x = e->x - box->x1;
    widget_press.grab_y = e->y - box->y1;
    captured_object = box;
    if (const UiObject* p = box->parent) confine_pointer(p->x1, p->y1, p->x2, p->y2, e->x, e->y);
    widget_press.saved_pointer = get_mouse_pointer();
    set_mouse_pointer(mp_move);
    e->type = EVENT_CONSUMED;
    return;
  }
  if (widget_press.moving && captured_object == box) {
    // move_object is given a position relative to the parent, the rubber box one in display
    // pixels. A left edge at 120 inside a parent at 40 is passed as 80; without a parent the two
    // are the same.
    const int32_t origin_x = box->parent ? box->parent->x1 : 0;
    const int32_t origin_y = box->parent ? box->parent->y1 : 0;
    const int32_t x = e->x - widget_press.grab_x, y = e->y - widget_press.grab_y;
    if (e->type == EVENT_POINTER_MOVE) {
      if (ui_continuous_move) {
        move_object(box, x - origin_x, y - origin_y);
      } else {
        display_rubber_box(x, y, x + get_object_width(box), y + get_object_height(box));
      }
    } else if (is_release(e)) {
      // Done in both modes: the outline has not moved the box, and the release may lie at another
      // point than the last move.
      move_object(box, x - origin_x, y - origin_y);
      widget_press.moving = 0;
      captured_object = nullptr;
      remove_rubber_box();
      free_pointer(e->x, e->y);
      set_mouse_pointer(widget_press.saved_pointer);
    }
    // Other events during the drag end here, so a right press cannot open the menu halfway
    // through.
    return;
  }
  if (is_press(e, MOUSE_BUTTON_RIGHT) && (box->flags & UI_DEFAULT_MENU)) {
    e->type = EVENT_CONSUMED;
    if (box->flags & UI_HAS_CLOSE_BOX) {
      create_menu(box, e->x, e->y, TAG_ADD_MENU_TEXT, MENU_TO_TOP, "To Top", TAG_ADD_MENU_TEXT,
                  MENU_TO_BACK, "To Back", TAG_ADD_MENU_LINE, TAG_ADD_MENU_TEXT, MENU_CLOSE,
                  "Close", TAG_NOTIFY, box_menu_chosen, 0);
    } else {
      create_menu(box, e->x, e->y, TAG_ADD_MENU_TEXT, MENU_TO_TOP, "To Top", TAG_ADD_MENU_TEXT,
                  MENU_TO_BACK, "To Back", TAG_NOTIFY, box_menu_chosen, 0);
    }
  }
}

void notify_close_box(UiObject* o, InputEvent* e) {
  if (is_press(e, MOUSE_BUTTON_LEFT)) {
    captured_object = o;
    set_object_on(o, 1);
    widget_press.saved_pointer = get_mouse_pointer();
    set_mouse_pointer(mp_close);
  } else if (is_release(e) && captured_object == o) {
    captured_object = nullptr;
    // Releasing away from the close box cancels the close, but the lit state and pointer shape are
    // restored either way.
    if (is_over(o, e->x, e->y)) close_parent(o);
    set_object_on(o, 0);
    set_mouse_pointer(widget_press.saved_pointer);
  } else if (is_press(e, MOUSE_BUTTON_RIGHT) && (o->flags & UI_DEFAULT_MENU)) {
    create_menu(o, e->x, e->y, TAG_ADD_MENU_TEXT, 1, "Close", TAG_NOTIFY, close_menu_chosen, 0);
  }
}

void notify_resize_box(UiObject* o, InputEvent* e) {
  // Tested before the parent is looked at, so a drag is ended even for a resize box that has no
  // window.
  if (e->type == EVENT_BEING_DESTROYED) {
    end_drag_of_destroyed(o);
    return;
  }
  UiObject* window = o->parent;
  if (!window) return;
  if (is_press(e, MOUSE_BUTTON_LEFT)) {
    captured_object = o;
    set_object_on(o, 1);
    widget_press.resize_x = window->x2 - e->x;
    widget_press.resize_y = window->y2 - e->y;
    widget_press.wanted_width = get_object_width(window);
    widget_press.wanted_height = get_object_height(window);
    widget_press.saved_pointer = get_mouse_pointer();
    set_mouse_pointer(mp_resize);
  } else if (captured_object == o && e->type == EVENT_POINTER_MOVE) {
    take_wanted_size(window, e);
    show_resize(window);
  } else if (captured_object == o && is_release(e)) {
    captured_object = nullptr;
    remove_rubber_box();
    // The size is taken again from the release itself, which may come without a move before it.
    take_wanted_size(window, e);
    resize_object(window, widget_press.wanted_width, widget_press.wanted_height);
    // Sent after the resize, with the new width and height in the x and y fields instead of a
    // pointer position.
    InputEvent resized{EVENT_RESIZED, 0, widget_press.wanted_width, widget_press.wanted_height,
                       clock()};
    notify(window, &resized);
    set_object_on(o, 0);
    set_mouse_pointer(widget_press.saved_pointer);
  } else if (is_press(e, MOUSE_BUTTON_RIGHT) && (o->flags & UI_DEFAULT_MENU)) {
    create_menu(o, e->x, e->y, TAG_ADD_MENU_TEXT, 1, "Resize", TAG_NOTIFY, ignore_choice, 0);
  }
}

}  // namespace vrel
