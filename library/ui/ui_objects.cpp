/*
 * Keeps the object tree in a fixed pool, turns it into a flat drawing list and delivers events to
 * its members. Changes to the tree only set retree_pending; code that needs current rectangles
 * lays the tree out first, and the same list, read backwards, answers which object lies under the
 * pointer. Events go from route_event to notify, which runs the kind's handler, then the callback,
 * then any destruction asked for meanwhile. Since handlers can destroy objects, the magic number
 * is tested again after such calls, and a destroyed object's slot is zeroed for reuse.
 */
#include <cstring>

#include "library/debug/debug_log.h"
#include "library/graphics/blocks.h"
#include "library/graphics/display.h"
#include "library/graphics/screen.h"
#include "library/system/clock.h"
#include "library/system/keys.h"
#include "library/system/memory.h"
#include "library/graphics/mouse.h"
#include "library/system/threads.h"
#include "library/ui/ui_kinds.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "library/ui/ui_widgets.h"

namespace vrel {

// A slot is free while its magic differs from UI_OBJECT_MAGIC. Slots are reused, so an old pointer
// may come to refer to a different object.
UiObject ui_objects[UI_OBJECT_POOL_SIZE];
UiObject* root_object = nullptr;
int32_t root_object_exists = 0;
UiObject* mouse_object = nullptr;
UiObject* keyboard_object = nullptr;
UiObject* captured_object = nullptr;
// Set by whatever changes order, size or visibility, cleared by retree; until then object_redraws
// and the visible rectangles may be stale.
int32_t retree_pending = 0;
// Ordered from back to front, a parent before its children, so later entries cover earlier ones.
ObjectRedraw object_redraws[UI_OBJECT_POOL_SIZE];
int32_t object_count = 0;
int32_t max_object_count = 0;

namespace {

enum class Layer { foreground, normal, background };

// Foreground wins if both flags are set.
Layer layer_of(const UiObject* object) {
  if (object->flags & UI_FOREGROUND) return Layer::foreground;
  if (object->flags & UI_BACKGROUND) return Layer::background;
  return Layer::normal;
}

UiObject* allocate_object() {
  for (UiObject& object : ui_objects) {
    if (object.magic != UI_OBJECT_MAGIC) {
      // The rest of the code relies on this: owned pointers start null and the name is already
      // terminated.
      std::memset(&object, 0, sizeof object);
      return &object;
    }
  }
  VREL_FATAL("Allocate Object - too many");
  return nullptr;
}

// Walking the links themselves, not the objects, lets the first child be removed like any other.
// The parent field is kept, because insert_above needs it to put the object back.
void unlink_object(UiObject* object) {
  UiObject* parent = object->parent;
  if (!parent) return;
  UiObject** link = &parent->first_child;
  while (*link && *link != object) link = &(*link)->next_sibling;
  if (*link) *link = object->next_sibling;
  object->next_sibling = nullptr;
}

// Links `object` into its parent's list just above `below` (at the end when
// `below` is null).
void insert_above(UiObject* object, UiObject* below) {
  UiObject** link = &object->parent->first_child;
  while (*link && *link != below) link = &(*link)->next_sibling;
  object->next_sibling = *link;
  *link = object;
}

// Null when nothing matches, which insert_above takes as the end of the list.
UiObject* first_sibling_where(UiObject* parent, bool (*test)(const UiObject*)) {
  for (UiObject* s = parent->first_child; s; s = s->next_sibling) {
    if (test(s)) return s;
  }
  return nullptr;
}

// For foreground A, B and normal C this returns C. Without foreground objects it is the first
// child, and with nothing else it is null, the end of the list.
UiObject* sibling_below_last_foreground(UiObject* parent) {
  UiObject* below = parent->first_child;
  for (UiObject* s = parent->first_child; s; s = s->next_sibling) {
    if (layer_of(s) == Layer::foreground) below = s->next_sibling;
  }
  return below;
}

// object_top calls back here, so the raise climbs through all ancestors: raising a button brings
// its dialog forward too. At the root it ends by asking for a new layout.
void raise_parent(UiObject* object) {
  if (object->parent) {
    object_top(object->parent);
  } else {
    retree_pending = 1;
  }
}

void check_tree(const UiObject* object) {
  for (const UiObject* child = object->first_child; child; child = child->next_sibling) {
    if (child->parent != object) VREL_FATAL("Object's Child's Parent is not Object");
    check_tree(child);
  }
}

// The bounds are the inclusive clip rectangle inherited from the parent. The first loop fills in
// the upward links, so that the second can run from the bottom-most sibling to the top-most and
// append in drawing order.
void lay_out_siblings(UiObject* first, bool parent_shown, int32_t cx1, int32_t cy1, int32_t cx2,
                      int32_t cy2) {
  if (!first) return;
  UiObject* last = first;
  first->previous_sibling = nullptr;
  for (UiObject* s = first; s->next_sibling; s = s->next_sibling) {
    s->next_sibling->previous_sibling = s;
    last = s->next_sibling;
  }
  for (UiObject* s = last; s; s = s->previous_sibling) {
    // An object needs a visible parent, its own displayable flag, some overlap with the clip and
    // corners that are not reversed.
    const bool shown = parent_shown && (s->flags & UI_DISPLAYABLE) && s->x1 <= cx2 &&
                       s->x2 >= cx1 && s->y1 <= cy2 && s->y2 >= cy1 && s->x1 <= s->x2 &&
                       s->y1 <= s->y2;
    if (shown) {
      s->displayed = 1;
      // The visible part is the intersection with the clip: an object at 80 to 150 in a clip of 0
      // to 99 shows 80 to 99. Its children are clipped to that in turn.
      s->visible_x1 = s->x1 > cx1 ? s->x1 : cx1;
      s->visible_y1 = s->y1 > cy1 ? s->y1 : cy1;
      s->visible_x2 = s->x2 < cx2 ? s->x2 : cx2;
      s->visible_y2 = s->y2 < cy2 ? s->y2 : cy2;
      object_redraws[object_count++] = {s->visible_x1, s->visible_y1, s->visible_x2,
                                        s->visible_y2, s};
      lay_out_siblings(s->first_child, true, s->visible_x1, s->visible_y1, s->visible_x2,
                       s->visible_y2);
    } else {
      s->displayed = 0;
      // Hidden branches are still walked, so that their displayed fields drop to 0 and their
      // upward links are filled in. Their visible rectangles keep old values.
      lay_out_siblings(s->first_child, false, cx1, cy1, cx2, cy2);
    }
  }
}

void lay_out_if_pending() {
  if (retree_pending) retree();
}

// Coordinates are absolute, so moving an object means moving its descendants by the same amount.
void shift_subtree(UiObject* object, int32_t dx, int32_t dy) {
  object->x1 += dx;
  object->x2 += dx;
  object->y1 += dy;
  object->y2 += dy;
  object->visible_x1 += dx;
  object->visible_x2 += dx;
  object->visible_y1 += dy;
  object->visible_y2 += dy;
  for (UiObject* child = object->first_child; child; child = child->next_sibling) {
    shift_subtree(child, dx, dy);
  }
}

void free_owned(void* pointer) { mem_free(pointer, __FILE__, __LINE__); }

void free_text_fields(UiObject* object) {
  free_owned(object->text.text);
  free_owned(object->text.line_table);
  free_owned(object->text.selection);
  object->text.text = nullptr;
  object->text.line_table = nullptr;
  object->text.selection = nullptr;
}

void free_picture_fields(UiObject* object) {
  free_owned(object->picture.body);
  free_owned(object->picture.cmap);
  free_owned(object->picture.file_name);
  object->picture.body = nullptr;
  object->picture.cmap = nullptr;
  object->picture.file_name = nullptr;
}

// For these kinds screen_or_sprite is a screen that destroy_object releases. For the others, such
// as UI_SPRITE, the pointer is merely dropped.
bool owns_screen(const UiObject* object) {
  return object->kind == UI_GRAPHIC || object->kind == UI_PICTURE || object->kind == UI_BUTTON ||
         object->kind == UI_PUSH_BUTTON || object->kind == UI_RADIO_BUTTON;
}

// Clears the routing pointers, which would otherwise lead events to an emptied or reused slot.
void forget_object(UiObject* object) {
  if (mouse_object == object) mouse_object = nullptr;
  if (keyboard_object == object) keyboard_object = nullptr;
  if (captured_object == object) captured_object = nullptr;
}

}  // namespace

// Without a parent the new object becomes the root. With one it is linked in on top first, and
// moved to its proper layer by object_top once the tags have set its flags.
UiObject* create_object_with_tags(int32_t kind, UiObject* parent, const char* name,
                                  const UiTagWord* tags, int32_t count) {
  // A parent that is no object (destroyed, or never made) would start a
  // second tree in place of the root.
  if (parent && parent->magic != UI_OBJECT_MAGIC) {
    VREL_FATAL("Object's Child's Parent is not Object");
    return nullptr;
  }
  UiObject* object = allocate_object();
  if (!object) return nullptr;
  object->magic = UI_OBJECT_MAGIC;
  object->kind = kind;
  object->parent = parent;
  if (parent) {
    object->next_sibling = parent->first_child;
    parent->first_child = object;
  } else {
    root_object = object;
    root_object_exists = 1;
  }
  // Copies at most 31 characters; the last byte stays 0 from the cleared slot, so a longer name is
  // cut but still terminated.
  if (name) std::strncpy(object->name, name, UI_OBJECT_NAME_SIZE - 1);
  object->notify_mask = 0xFFFFFFFFu;
  object->displayed = 1;
  object->x1 = object->y1 = object->x2 = object->y2 = -1;
  object->colour = UI_DEFAULT_COLOUR;
  object->flags = UI_CREATION_FLAGS;
  if (kind == UI_BUTTON || kind == UI_PUSH_BUTTON || kind == UI_RADIO_BUTTON || kind == UI_TEXT) {
    object->text.text_colour = UI_DEFAULT_TEXT_COLOUR;
    object->text.shadowed = 0;
  }
  // Must precede the tags, since these add the menu's items at the running offset.
  if (kind == UI_MENU) reset_menu_object(object);
  // The tags may lay the tree out: it must hold the new object by then.
  retree_pending = 1;
  set_attr_pargs(object, tags, count);
  // Set again because a layout made while the tags were applied has cleared it.
  retree_pending = 1;
  object_top(object);
  repaint_object(object, 0);
  if (root_object) check_tree(root_object);
  return object;
}

// The object is notified while it is still whole and linked, with its children in place. After
// that its children go, then its link, its owned memory and finally the slot.
void destroy_object(UiObject* object) {
  if (!object || object->magic != UI_OBJECT_MAGIC) return;
  // With the mark left set, notify would skip the callback and call destroy_object again, without
  // end.
  object->flags &= ~UI_DESTROY_SOON;
  InputEvent event{EVENT_BEING_DESTROYED, 0, 0, 0, fast_clock()};
  notify(object, &event);
  // The callback may have destroyed it already.
  if (object->magic != UI_OBJECT_MAGIC) return;
  // Done after the notification, whose handlers could have made the object captured or current
  // again.
  forget_object(object);
  repaint_object(object, 0);
  while (object->first_child) destroy_object(object->first_child);
  // A cooperative thread cannot be ended from outside: the object lets go
  // of it and the thread runs on.
  object->thread = 0;
  if (object->parent) {
    unlink_object(object);
  } else if (root_object == object) {
    root_object = nullptr;
    root_object_exists = 0;
  }
  // The pointers must be released before the slot is cleared, which would lose them.
  free_text_fields(object);
  free_picture_fields(object);
  if (owns_screen(object) && object->screen_or_sprite) destroy_screen_for_object(object);
  // This also wipes the magic number, so later calls with the old pointer are refused until the
  // slot is used again.
  std::memset(object, 0, sizeof *object);
  retree_pending = 1;
}

// Only marks the object; notify destroys it at its end. If no notification is under way, the next
// one to reach the object does it.
void destroy_object_soon(UiObject* object) {
  if (object && object->magic == UI_OBJECT_MAGIC) object->flags |= UI_DESTROY_SOON;
}

void destroy_root_object() { destroy_object(root_object); }

// Raises the object within its own layer, after raising its ancestors: a normal object stops below
// the last foreground sibling.
void object_top(UiObject* object) {
  if (!object || object->magic != UI_OBJECT_MAGIC) return;
  raise_parent(object);
  UiObject* parent = object->parent;
  // An only child has no order to change.
  if (!parent || (parent->first_child == object && !object->next_sibling)) return;
  UiObject* old_below = object->next_sibling;
  unlink_object(object);
  switch (layer_of(object)) {
    case Layer::foreground:
      insert_above(object, parent->first_child);
      break;
    case Layer::background:
      // Goes above the first background sibling, or to the end if there is none, keeping below the
      // normal ones.
      insert_above(object, first_sibling_where(parent, [](const UiObject* s) {
                     return layer_of(s) == Layer::background;
                   }));
      break;
    case Layer::normal:
      insert_above(object, sibling_below_last_foreground(parent));
      break;
  }
  // The same neighbour below means the object went back to its old place, so the repaint is saved.
  if (object->next_sibling != old_below) {
    retree_pending = 1;
    repaint_object(object, 0);
  }
}

// Lowers the object within its own layer, not beneath the layers below it. The ancestors are still
// raised, as in object_top.
void object_back(UiObject* object) {
  if (!object || object->magic != UI_OBJECT_MAGIC) return;
  raise_parent(object);
  UiObject* parent = object->parent;
  if (!parent) return;
  unlink_object(object);
  switch (layer_of(object)) {
    case Layer::foreground:
      // The end of the foreground layer is just above the first sibling that is not in it.
      insert_above(object, first_sibling_where(parent, [](const UiObject* s) {
                     return layer_of(s) != Layer::foreground;
                   }));
      break;
    case Layer::background:
      insert_above(object, nullptr);
      break;
    case Layer::normal:
      insert_above(object, first_sibling_where(parent, [](const UiObject* s) {
                     return layer_of(s) == Layer::background;
                   }));
      break;
  }
  retree_pending = 1;
  repaint_object(object, 0);
}

// Rebuilds the whole list from the root, clipped to the screen. Without a root the list is simply
// empty.
void retree() {
  object_count = 0;
  if (root_object) {
    root_object->previous_sibling = nullptr;
    lay_out_siblings(root_object, true, video_screen_x_min, video_screen_y_min,
                     video_screen_x_max, video_screen_y_max);
  }
  retree_pending = 0;
  if (object_count > max_object_count) max_object_count = object_count;
}

void move_object(UiObject* object, int32_t x, int32_t y) {
  if (!object || object->magic != UI_OBJECT_MAGIC) return;
  const int32_t origin_x = object->parent ? object->parent->x1 : 0;
  const int32_t origin_y = object->parent ? object->parent->y1 : 0;
  // With the parent at 100 and x = 2, an object at 90 moves by 12. The subtree is shifted by this
  // difference, so children keep their places within it.
  const int32_t dx = origin_x + x - object->x1;
  const int32_t dy = origin_y + y - object->y1;
  if (dx == 0 && dy == 0) return;
  // The visible rectangle must be current before it is used to repaint the place being left.
  lay_out_if_pending();
  if (object->displayed) {
    repaint_area(object->visible_x1, object->visible_y1, object->visible_x2, object->visible_y2,
                 0);
  }
  shift_subtree(object, dx, dy);
  // Laid out at once rather than left pending, because the second repaint needs the new visible
  // rectangle.
  retree();
  if (object->displayed) {
    repaint_area(object->visible_x1, object->visible_y1, object->visible_x2, object->visible_y2,
                 0);
  }
  InputEvent event{EVENT_MOVED, 0, object->x1 - origin_x, object->y1 - origin_y, clock()};
  notify(object, &event);
}

// Keeps the top-left corner and moves the bottom-right one. Children stay where they are, except a
// resize box.
void resize_object(UiObject* object, int32_t width, int32_t height) {
  if (!object || object->magic != UI_OBJECT_MAGIC) return;
  if (object->x2 - object->x1 == width && object->y2 - object->y1 == height) return;
  object->flags |= UI_RESIZED;
  if (object->displayed) {
    // The old and the new rectangle are both repainted: shrinking uncovers what lies behind,
    // growing covers more.
    repaint_area(object->x1, object->y1, object->x2, object->y2, 0);
    repaint_area(object->x1, object->y1, object->x1 + width, object->y1 + height, 0);
  }
  object->x2 = object->x1 + width;
  object->y2 = object->y1 + height;
  for (UiObject* child = object->first_child; child; child = child->next_sibling) {
    // Keeps the box in the corner: a width of 99 puts it at x = 84, leaving columns 84 to 99 for
    // it.
    if (child->kind == UI_RESIZE_BOX) move_object(child, width - 15, height - 15);
  }
  retree_pending = 1;
  InputEvent event{EVENT_RESIZED, 0, width, height, clock()};
  notify(object, &event);
}

UiObject* get_object_at(int32_t x, int32_t y) {
  lay_out_if_pending();
  // The list runs from back to front, so going backwards finds the top-most object first. Objects
  // without UI_INTERACTION let the search pass through to what lies behind.
  for (int32_t i = object_count - 1; i >= 0; --i) {
    const ObjectRedraw& entry = object_redraws[i];
    if ((entry.object->flags & UI_INTERACTION) && x >= entry.x1 && x <= entry.x2 &&
        y >= entry.y1 && y <= entry.y2) {
      return entry.object;
    }
  }
  return nullptr;
}

void change_object(int32_t x, int32_t y) {
  // During a capture the object under the pointer stays as it was, so no enter or leave events are
  // sent until the capture ends.
  if (captured_object) return;
  UiObject* found = get_object_at(x, y);
  if (found != mouse_object) {
    InputEvent leaves{EVENT_POINTER_LEAVES, 0, x, y, fast_clock()};
    // The old object is told before mouse_object changes. Either side may be null, which notify
    // ignores.
    notify(mouse_object, &leaves);
    mouse_object = found;
    InputEvent enters{EVENT_POINTER_ENTERS, 0, x, y, fast_clock()};
    notify(mouse_object, &enters);
  }
  const MousePointer* shape =
      mouse_object && mouse_object->mouse_pointer ? mouse_object->mouse_pointer : mp_arrow;
  set_mouse_pointer(shape);
}

// Raises the object on a left press, then runs the kind's handler and the callback in that order.
// The handler may destroy or mark the object, so its state is tested again before each later step.
void notify(UiObject* object, InputEvent* event) {
  if (!object || object->magic != UI_OBJECT_MAGIC) return;
  if (object->thread) {
    if (event->type == EVENT_MOUSE_BUTTON && event->z == MOUSE_BUTTON_LEFT) {
      object_top(object);
      set_thread_high_priority(object->thread);
    } else {
      set_thread_higher_priority(object->thread);
    }
  } else if (event->type == EVENT_MOUSE_BUTTON && event->z == MOUSE_BUTTON_LEFT) {
    object_top(object);
  }
  if (object->flags & UI_DEFAULT_ACTION) {
    const UiKindRoutines* routines = get_kind_routines(object->kind);
    if (routines && routines->notify) routines->notify(object, event);
  }
  if (object->magic != UI_OBJECT_MAGIC) return;
  // As unsigned, a negative type becomes a large number, so the single test below 32 rejects it
  // and keeps the shift within the mask's width.
  const uint32_t type = static_cast<uint32_t>(event->type);
  if (object->callback && !(object->flags & UI_DESTROY_SOON) && type < 32 &&
      (object->notify_mask & (1u << type))) {
    object->callback(object, event);
  }
  // Destruction waits until here so that handler and callback can finish with the object still
  // intact.
  if (object->magic == UI_OBJECT_MAGIC && (object->flags & UI_DESTROY_SOON)) {
    destroy_object(object);
  }
}

void route_event(InputEvent* event) {
  // Done before the delivery below, so that the move reaches the object now under the pointer.
  if (event->type == EVENT_POINTER_MOVE && !captured_object) change_object(event->x, event->y);
  switch (event->type) {
    case EVENT_KEY:
      // The keyboard object gets the key only if do_key_event returns 0.
      if (!do_key_event(event)) notify(keyboard_object, event);
      break;
    case 6: case 7: case 8: case 9: case 10:
      break;
    default:
      // A captured object receives these events even when the pointer is elsewhere, which lets it
      // see the release that ends a drag.
      notify(captured_object ? captured_object : mouse_object, event);
      break;
  }
}

void create_screen_for_object(UiObject* object) {
  if (!object) return;
  destroy_screen_for_object(object);
  // The corners are inclusive, so 10 to 19 needs 10 pixels, hence the + 1.
  object->screen_or_sprite =
      create_screen(object->x2 - object->x1 + 1, object->y2 - object->y1 + 1);
}

// Makes a screen of the object's present size and copies over the part that both sizes share. The
// new screen is left active on return.
void resize_screen_for_object(UiObject* object) {
  if (!object) return;
  Screen* old = static_cast<Screen*>(object->screen_or_sprite);
  Screen* fresh = create_screen(object->x2 - object->x1 + 1, object->y2 - object->y1 + 1);
  set_active_screen(fresh);
  if (old) {
    const int32_t width = old->width < fresh->width ? old->width : fresh->width;
    const int32_t height = old->height < fresh->height ? old->height : fresh->height;
    // The last argument is the step from the end of one copied row to the start of the next: an
    // old screen 100 wide with modulo 0, copied at width 60, skips 40.
    set_block(0, 0, width, height, old->pixels, old->width + old->modulo - width);
    destroy_screen(old);
    set_active_screen(fresh);
  }
  object->screen_or_sprite = fresh;
}

void destroy_screen_for_object(UiObject* object) {
  if (!object || !object->screen_or_sprite) return;
  destroy_screen(static_cast<Screen*>(object->screen_or_sprite));
  object->screen_or_sprite = nullptr;
}

int32_t get_object_x(const UiObject* o) { return o->parent ? o->x1 - o->parent->x1 : o->x1; }
int32_t get_object_y(const UiObject* o) { return o->parent ? o->y1 - o->parent->y1 : o->y1; }
int32_t get_object_left(const UiObject* o) { return get_object_x(o); }
int32_t get_object_top(const UiObject* o) { return get_object_y(o); }
int32_t get_object_right(const UiObject* o) { return o->parent ? o->x2 - o->parent->x1 : o->x2; }
int32_t get_object_bottom(const UiObject* o) { return o->parent ? o->y2 - o->parent->y1 : o->y2; }
int32_t get_object_relative_y(const UiObject* o, int32_t y) { return y - o->y1; }
int32_t get_object_width(const UiObject* o) { return o->x2 - o->x1; }
int32_t get_object_height(const UiObject* o) { return o->y2 - o->y1; }
UiObject* get_object_parent(const UiObject* o) { return o->parent; }
int32_t get_object_on(const UiObject* o) { return o->on; }
intptr_t get_object_item(const UiObject* o) { return o->item; }
Screen* get_object_screen(const UiObject* o) { return static_cast<Screen*>(o->screen_or_sprite); }
Sprite* get_object_sprite(const UiObject* o) { return static_cast<Sprite*>(o->screen_or_sprite); }
const char* get_object_text(const UiObject* o) { return o->text.text; }
const Font* get_object_font(const UiObject* o) { return o->text.font; }
int32_t get_object_range_min(const UiObject* o) { return o->scroll.range_min; }
int32_t get_object_range_max(const UiObject* o) { return o->scroll.range_max; }
int32_t get_object_slider_position(const UiObject* o) { return o->scroll.slider_position; }
int32_t get_object_min_value(const UiObject* o) { return o->number.min_value; }
int32_t get_object_text_start_line(const UiObject* o) { return o->text.start_line; }
int32_t get_object_text_selected_line(const UiObject* o) { return o->text.selected_line; }
int32_t get_object_displayable(const UiObject* o) { return (o->flags & UI_DISPLAYABLE) != 0; }

int32_t get_object_displayed(UiObject* o) {
  // The displayed field is filled in by the layout, so a pending one has to be done before it is
  // read.
  lay_out_if_pending();
  return o->displayed;
}

int32_t get_object_text_line_selected(const UiObject* o, int32_t line) {
  if (!o->text.selection || line < 0 || line / 8 >= o->text.selected_line) return 0;
  return (o->text.selection[line / 8] >> (7 - line % 8)) & 1;
}

}  // namespace vrel
