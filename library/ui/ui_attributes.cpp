// The attribute tags: each acts, in list order, on the state the tags before
// it left.
#include <cstring>

#include "library/debug/debug_log.h"
#include "library/graphics/display.h"
#include "library/system/clock.h"
#include "library/system/memory.h"
#include "library/graphics/mouse.h"
#include "library/system/threads.h"
#include "library/ui/ui_kinds.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "library/ui/ui_text_content.h"
#include "library/ui/ui_widgets.h"

namespace vrel {

namespace {

// Reads a tag list; a list that ends before a tag's arguments is refused
// like an unknown tag.
struct TagReader {
  // Borrowed from the caller: the reader never copies or frees the words, so they must stay valid
  // until the whole list is applied.
  const UiTagWord* words;
  int32_t count;
  // Index of the next unread word. set_attr_pargs and apply_tag advance it in turn, so a tag must
  // take exactly its own arguments or the next argument is read as a tag.
  int32_t next;

  UiTagWord take() {
    // If the fatal report returns, a missing argument reads as 0, which a pointer tag sees as
    // null.
    if (next >= count) {
      VREL_FATAL("Set Attr Invalid");
      return 0;
    }
    return words[next++];
  }
  int32_t take_int() { return static_cast<int32_t>(take()); }
  // Pointers travel in the list as integers and nothing records their type, so the caller must
  // pass exactly the type that the tag's case asks for here.
  template <typename T>
  T take_pointer() {
    return reinterpret_cast<T>(take());
  }
};

// Any value other than 0 sets the bit. Callers that need a redraw ask for it themselves.
void set_flag(UiObject* object, uint32_t bit, int32_t on) {
  if (on) {
    object->flags |= bit;
  } else {
    object->flags &= ~bit;
  }
}

// Takes display coordinates, where move_object takes an offset from the parent. Both events go out
// on every call, even if the area is the same as before.
void set_area(UiObject* object, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Repainted at the old corners and again at the new ones; without the first call the place the
  // object leaves would keep its old picture.
  repaint_object(object, 0);
  object->x1 = x1;
  object->y1 = y1;
  object->x2 = x2;
  object->y2 = y2;
  retree_pending = 1;
  repaint_object(object, 0);
  InputEvent moved{EVENT_MOVED, 0, get_object_x(object), get_object_y(object), clock()};
  notify(object, &moved);
  // Size is reported as the difference of the corners: an object from 100 to 299 reports 199.
  InputEvent resized{EVENT_RESIZED, 0, x2 - x1, y2 - y1, clock()};
  notify(object, &resized);
}

void set_object_position_clip(UiObject* object, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  set_object_position(object, x1, y1, x2, y2);
  const UiObject* parent = object->parent;
  if (parent) {
    // Each edge is cut by itself, so an object that sticks out gets smaller instead of moving.
    // With the parent's left edge at 100, an object from 90 to 150 becomes 100 to 150.
    if (object->x1 < parent->x1) object->x1 = parent->x1;
    if (object->y1 < parent->y1) object->y1 = parent->y1;
    if (object->x2 > parent->x2) object->x2 = parent->x2;
    if (object->y2 > parent->y2) object->y2 = parent->y2;
  }
  // The corners were just written directly, so the tree is brought up to date here at once.
  retree();
}

// The least move that brings the left and top edges inside the parent, or
// else the right and bottom ones; left and top win.
void fit_to_parent(UiObject* object) {
  const UiObject* parent = object->parent;
  if (!parent) return;
  int32_t x = object->x1;
  int32_t y = object->y1;
  // With a parent from 100 to 299, an object from 250 to 349 sticks out by 50 and x becomes 200.
  // One from 100 to 399 is too wide: x becomes 0, and the next line brings it back to 100.
  if (object->x2 > parent->x2) x -= object->x2 - parent->x2;
  if (x < parent->x1) x = parent->x1;
  if (object->y2 > parent->y2) y -= object->y2 - parent->y2;
  if (y < parent->y1) y = parent->y1;
  // move_object counts from the parent's corner, so the display coordinates are turned back into
  // offsets.
  move_object(object, x - parent->x1, y - parent->y1);
}

// Does not move the slider. Since set_object_slider limits a position to the range in force at
// that moment, TAG_RANGE belongs before TAG_SLIDER in a list.
void set_object_range(UiObject* object, int32_t minimum, int32_t maximum) {
  if (object->scroll.range_min == minimum && object->scroll.range_max == maximum) return;
  object->scroll.range_min = minimum;
  object->scroll.range_max = maximum;
  repaint_object(object, 0);
}

// Foreground and background exclude each other, so switching one on clears the other. Switching
// one off restacks too: an object that leaves the foreground goes to the back, one that leaves the
// background goes to the top.
void set_object_foreground(UiObject* object, int32_t on) {
  set_flag(object, UI_FOREGROUND, on);
  if (on) {
    object->flags &= ~UI_BACKGROUND;
    object_top(object);
  } else {
    object_back(object);
  }
}

void set_object_background(UiObject* object, int32_t on) {
  set_flag(object, UI_BACKGROUND, on);
  if (on) {
    object->flags &= ~UI_FOREGROUND;
    object_back(object);
  } else {
    object_top(object);
  }
}

// text.selected_line has two meanings: without a bitmap it is the selected line, with one it is
// the bitmap's size in bytes. Bitmap and field must therefore change together. Either value of on
// also makes the object selectable.
void set_object_multiple_lines(UiObject* object, int32_t on) {
  mem_free(object->text.selection, __FILE__, __LINE__);
  object->text.selection = nullptr;
  // Without this reset the old bitmap size would be taken for a line number.
  object->text.selected_line = 0;
  object->flags |= UI_SELECTABLE;
  if (!on) return;
  object->text.selection =
      static_cast<uint8_t*>(mem_malloc(UI_SELECTION_BYTES, __FILE__, __LINE__));
  // Every line starts out unselected.
  std::memset(object->text.selection, 0, UI_SELECTION_BYTES);
  object->text.selected_line = UI_SELECTION_BYTES;
}

void set_object_text_set_line_selected(UiObject* object, int32_t line, int32_t on) {
  if (line < 0 || line > UI_MAX_SELECTED_LINE) {
    VREL_FATAL("Set Object Text Set Line Selected (%08x, %d, %d)",
               static_cast<unsigned>(reinterpret_cast<uintptr_t>(object)), line, on);
    return;
  }
  const int32_t byte = line / 8;
  if (!object->text.selection || byte >= object->text.selected_line) {
    // Rounds up to whole blocks of UI_SELECTION_BYTES: the first byte past one block asks for two.
    // An object with no bitmap yet gets one here, even if TAG_MULTIPLE_LINES was never used.
    const int32_t size = (byte / UI_SELECTION_BYTES + 1) * UI_SELECTION_BYTES;
    uint8_t* grown = static_cast<uint8_t*>(mem_malloc(size, __FILE__, __LINE__));
    // Cleared before the copy, so the lines beyond the old bitmap read as unselected.
    std::memset(grown, 0, size);
    if (object->text.selection) {
      // selected_line still holds the old size here; it may be replaced only after this copy.
      std::memcpy(grown, object->text.selection, object->text.selected_line);
      mem_free(object->text.selection, __FILE__, __LINE__);
    }
    object->text.selection = grown;
    object->text.selected_line = size;
  }
  const uint8_t bit = static_cast<uint8_t>(0x80u >> (line % 8));
  const uint8_t old = object->text.selection[byte];
  object->text.selection[byte] = on ? (old | bit) : (old & ~bit);
  // Selecting a line that is already selected costs no redraw.
  if (object->text.selection[byte] != old) repaint_object(object, 0);
}

// The number belongs to the program and is reached through a pointer, so this writes into the
// program's own variable. The maximum is applied last and wins if the two limits cross.
void clamp_number(UiObject* object) {
  int32_t* value = object->number.value;
  if (!value) return;
  if (*value < object->number.min_value) *value = object->number.min_value;
  if (*value > object->number.max_value) *value = object->number.max_value;
}

// Redraws the parent along with the object; an object without a parent redraws itself.
void repaint_parent(UiObject* object) {
  repaint_object(object->parent ? object->parent : object, 0);
}

// The corners are inclusive, so x to x + 15 makes a box of 16 by 16 pixels. TAG_FOREGROUND also
// puts it on top of its siblings.
void add_box_child(UiObject* object, int32_t kind, const char* name, int32_t x, int32_t y) {
  create_object(kind, object, name, TAG_POSITION, x, y, x + 15, y + 15, TAG_FOREGROUND, 1, 0);
}

// A tag with arguments must take all of them even when it has nothing to do, because the reader
// cannot skip them otherwise.
void apply_tag(UiObject* object, int32_t tag, TagReader& in) {
  switch (tag) {
    case TAG_POSITION: {
      // Read into named values one by one. Taken inside the call itself, the arguments could be
      // evaluated in any order and the corners swapped.
      const int32_t x1 = in.take_int(), y1 = in.take_int(), x2 = in.take_int(),
                    y2 = in.take_int();
      set_object_position(object, x1, y1, x2, y2);
      break;
    }
    case TAG_POSITION_CLIP: {
      const int32_t x1 = in.take_int(), y1 = in.take_int(), x2 = in.take_int(),
                    y2 = in.take_int();
      set_object_position_clip(object, x1, y1, x2, y2);
      break;
    }
    case TAG_MOVE: {
      const int32_t x = in.take_int(), y = in.take_int();
      move_object(object, x, y);
      break;
    }
    case TAG_CENTRE: {
      const int32_t x = in.take_int(), y = in.take_int();
      // Puts the middle at x, y: an object 80 wide centred on 100 starts at 60. It uses the size
      // of the moment, so a size tag must come earlier in the list.
      move_object(object, x - get_object_width(object) / 2, y - get_object_height(object) / 2);
      break;
    }
    case TAG_SIZE: {
      const int32_t width = in.take_int(), height = in.take_int();
      resize_object(object, width, height);
      break;
    }
    case TAG_CLIENT_AREA:
      // One pixel inside the parent on each side, which leaves its outermost pixels uncovered. An
      // object without a parent keeps its area.
      if (const UiObject* p = object->parent) set_area(object, p->x1 + 1, p->y1 + 1, p->x2 - 1, p->y2 - 1);
      break;
    case TAG_PARENT_AREA:
      if (const UiObject* p = object->parent) set_area(object, p->x1, p->y1, p->x2, p->y2);
      break;
    case TAG_AUTO_SIZE:
      // Sizing depends on the kind; a kind without an auto_size routine ignores the tag.
      if (const UiKindRoutines* r = get_kind_routines(object->kind); r && r->auto_size) {
        r->auto_size(object);
      }
      break;
    case TAG_FIT_TO_PARENT:
      fit_to_parent(object);
      break;
    case TAG_RANGE: {
      const int32_t minimum = in.take_int(), maximum = in.take_int();
      set_object_range(object, minimum, maximum);
      break;
    }
    case TAG_SLIDER: {
      const int32_t position = in.take_int(), size = in.take_int();
      set_object_slider(object, position, size);
      break;
    }
    case TAG_SCROLL: {
      // The bar is taken before any test, so the word is consumed even if this kind cannot scroll.
      UiObject* bar = in.take_pointer<UiObject*>();
      const UiKindRoutines* r = get_kind_routines(object->kind);
      if (bar && r && r->scroll) r->scroll(object, bar);
      break;
    }
    case TAG_ON:
      set_object_on(object, in.take_int());
      break;
    case TAG_COLOUR: {
      const FillPattern colour = static_cast<FillPattern>(in.take());
      // Setting the same colour again causes no repaint.
      if (colour != object->colour) {
        object->colour = colour;
        repaint_object(object, 0);
      }
      break;
    }
    case TAG_ITEM: {
      const intptr_t item = in.take();
      if (item != object->item) {
        object->item = item;
        repaint_object(object, 0);
      }
      break;
    }
    case TAG_TOP:
      object_top(object);
      break;
    case TAG_INTERACTION:
      set_flag(object, UI_INTERACTION, in.take_int());
      break;
    case TAG_FOREGROUND:
      set_object_foreground(object, in.take_int());
      break;
    case TAG_BACKGROUND:
      set_object_background(object, in.take_int());
      break;
    case TAG_DISPLAYABLE:
      set_object_displayable(object, in.take_int());
      break;
    case TAG_MOVEABLE:
      set_flag(object, UI_MOVEABLE, in.take_int());
      break;
    case TAG_SELECTABLE:
      set_flag(object, UI_SELECTABLE, in.take_int());
      break;
    case TAG_MULTIPLE_LINES:
      set_object_multiple_lines(object, in.take_int());
      break;
    case TAG_CLEAR:
      set_flag(object, UI_CLEAR, in.take_int());
      repaint_object(object, 0);
      break;
    case TAG_PART_PALETTE:
      object->part_palette = in.take_int();
      break;
    case TAG_UP_DOWN:
      set_flag(object, UI_UP_DOWN, in.take_int());
      break;
    case TAG_MOVE_RIGHT:
      set_flag(object, UI_MOVE_RIGHT, in.take_int());
      break;
    case TAG_DEFAULT_MENU:
      set_flag(object, UI_DEFAULT_MENU, in.take_int());
      break;
    case TAG_DEFAULT_ACTION:
      set_flag(object, UI_DEFAULT_ACTION, in.take_int());
      break;
    case TAG_THREAD:
      object->thread = static_cast<uint32_t>(in.take());
      break;
    case TAG_LOW_PRIORITY:
      // Lowers, as its name says: closing a window must not put its thread
      // above the toolkit's own.
      if (object->thread) set_thread_low_priority(object->thread);
      break;
    case TAG_HIGH_PRIORITY:
      if (object->thread) set_thread_high_priority(object->thread);
      break;
    case TAG_NOTIFY:
      // Takes effect from here on: events caused by earlier tags in the same list do not reach
      // this routine.
      object->callback = in.take_pointer<UiNotifyRoutine>();
      break;
    case TAG_NOTIFY_ONLY:
    case TAG_NOTIFY_ALSO:
    case TAG_NOTIFY_NOT: {
      const uint32_t type = static_cast<uint32_t>(in.take_int());
      // The mask has 32 bits, and a shift by 32 or more is undefined. A type out of range,
      // negative ones included, gives no bit: TAG_NOTIFY_ONLY then clears the mask, and the other
      // two leave it alone.
      const uint32_t bit = type < 32 ? 1u << type : 0;
      if (tag == TAG_NOTIFY_ONLY) object->notify_mask = bit;
      if (tag == TAG_NOTIFY_ALSO) object->notify_mask |= bit;
      if (tag == TAG_NOTIFY_NOT) object->notify_mask &= ~bit;
      break;
    }
    case TAG_NOTIFY_WHEN_REDRAW:
      set_flag(object, UI_NOTIFY_WHEN_REDRAWN, in.take_int());
      break;
    case TAG_MOUSE:
      set_object_mouse(object, in.take_pointer<const MousePointer*>());
      break;
    case TAG_SPRITE:
    case TAG_SCREEN:
      // Sprite and screen share one field, so the later of the two tags replaces the earlier.
      object->screen_or_sprite = in.take_pointer<void*>();
      repaint_object(object, 0);
      break;
    case TAG_FONT:
      object->text.font = in.take_pointer<const Font*>();
      // The stored line breaks depend on the font, so they are marked for working out again.
      object->flags &= ~UI_TEXT_LINES_VALID;
      repaint_object(object, 0);
      break;
    case TAG_TEXT:
      set_object_text(object, in.take_pointer<const char*>());
      break;
    case TAG_ADD_TEXT:
      add_object_text(object, in.take_pointer<const char*>());
      break;
    case TAG_TEXT_FILE:
      set_text_from_file(object, in.take_pointer<const char*>());
      break;
    case TAG_TEXT_FILE_WITH_INDEX: {
      const char* file = in.take_pointer<const char*>();
      const char* key = in.take_pointer<const char*>();
      set_text_from_file_with_index(object, file, key);
      break;
    }
    case TAG_TEXT_START_LINE: {
      const int32_t line = in.take_int();
      if (line != object->text.start_line) {
        object->text.start_line = line;
        object->flags &= ~UI_TEXT_LINES_VALID;
        repaint_object(object, 0);
      }
      break;
    }
    case TAG_TEXT_SELECTED_LINE: {
      const int32_t line = in.take_int();
      // With a selection bitmap the field is the bitmap's size: the bitmap
      // alone says which lines are selected.
      if (!object->text.selection && line != object->text.selected_line) {
        object->text.selected_line = line;
        repaint_object(object, 0);
      }
      break;
    }
    case TAG_TEXT_JUSTIFY:
      set_flag(object, UI_JUSTIFIED, in.take_int());
      // Justifying changes where lines break, so an old start line would no longer point at the
      // same text. Both are reset, even if the flag did not change.
      object->flags &= ~UI_TEXT_LINES_VALID;
      object->text.start_line = 0;
      repaint_object(object, 0);
      break;
    case TAG_TEXT_COLOUR:
      object->text.text_colour = static_cast<FillPattern>(in.take());
      repaint_object(object, 0);
      break;
    case TAG_TEXT_SET_LINE_SELECTED: {
      const int32_t line = in.take_int(), on = in.take_int();
      set_object_text_set_line_selected(object, line, on);
      break;
    }
    case TAG_TEXT_SHADOWED: {
      const int32_t on = in.take_int();
      if (on != object->text.shadowed) {
        object->text.shadowed = on;
        repaint_object(object, 0);
      }
      break;
    }
    case TAG_ADD_MENU_LINE:
      add_menu_line_to(object);
      break;
    case TAG_ADD_MENU_TEXT: {
      // The value comes before the text in the list; reading it in its own statement fixes that
      // order.
      const int32_t value = in.take_int();
      add_menu_text_to(object, value, in.take_pointer<const char*>());
      break;
    }
    case TAG_CLOSE_BOX:
      object->flags |= UI_HAS_CLOSE_BOX;
      add_box_child(object, UI_CLOSE_BOX, "CloseBox", 0, 0);
      break;
    case TAG_RESIZE_BOX:
      object->flags |= UI_HAS_RESIZE_BOX;
      // Width is x2 - x1, so a window from 100 to 299 gives 199 - 15 = 184, and the box ends
      // exactly in the corner. The place is worked out now, so the window's size must be set
      // before this tag.
      add_box_child(object, UI_RESIZE_BOX, "ResizeBox", get_object_width(object) - 15,
                    get_object_height(object) - 15);
      break;
    case TAG_UNITS:
      object->number.units = in.take_int();
      break;
    case TAG_VALUE:
      // Only the address is kept, so the variable must live as long as the object uses it. Nothing
      // is limited here: TAG_MIN_VALUE and TAG_MAX_VALUE do that, and only when the address is
      // already set.
      object->number.value = in.take_pointer<int32_t*>();
      repaint_parent(object);
      break;
    case TAG_MIN_VALUE:
      object->number.min_value = in.take_int();
      clamp_number(object);
      repaint_parent(object);
      break;
    case TAG_MAX_VALUE:
      object->number.max_value = in.take_int();
      clamp_number(object);
      repaint_parent(object);
      break;
    case TAG_PICTURE_FILE:
      set_object_picture_file(object, in.take_pointer<const char*>());
      break;
    case TAG_PICTURE_TEXT:
      object->picture.text_stencil = in.take_int();
      break;
    case TAG_PICTURE_START_LINE:
      object->picture.start_line = in.take_int();
      break;
    case TAG_PICTURE_DISPLAY_HEIGHT:
      object->picture.display_height = in.take_int();
      break;
    case TAG_NO_BORDER:
      object->flags |= UI_NO_BORDER;
      break;
    // Reached by a number within the valid range that has no case of its own.
    default:
      VREL_FATAL("Set Attr Invalid");
      break;
  }
}

}  // namespace

// Applies tags until TAG_END or until count words are used up. A null object, one whose magic does
// not match, or a null list is ignored without a report.
void set_attr_pargs(UiObject* object, const UiTagWord* tags, int32_t count) {
  if (!object || object->magic != UI_OBJECT_MAGIC || !tags) return;
  TagReader in{tags, count, 0};
  while (in.next < count) {
    const UiTagWord tag = in.take();
    if (tag == TAG_END) return;
    // Checked on the whole word, before it is narrowed to 32 bits, so a pointer read as a tag
    // cannot pass for a valid number by losing its upper half.
    if (tag < 0 || tag > TAG_NO_BORDER) {
      VREL_FATAL("Set Attr Invalid");
      return;
    }
    apply_tag(object, static_cast<int32_t>(tag), in);
    // A fatal report returns only while the exit list runs: stop there.
    if (object->magic != UI_OBJECT_MAGIC) return;
  }
}

// Takes corners relative to the parent and turns the second one into a size: 10, 10, 89, 29 moves
// to 10, 10 and resizes to 79 by 19.
void set_object_position(UiObject* object, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  move_object(object, x1, y1);
  resize_object(object, x2 - x1, y2 - y1);
}

void set_object_displayable(UiObject* object, int32_t displayable) {
  if (!object || object->magic != UI_OBJECT_MAGIC) return;
  const int32_t flag = displayable ? 1 : 0;
  // Both sides are reduced to true or false, so 1 and any other nonzero value count as the same
  // state, and no event is sent without a real change.
  if (((object->flags & UI_DISPLAYABLE) != 0) == (flag != 0)) return;
  // Asked for on both sides of the flag change, so one of the two calls is made while the object
  // is displayable, whether it is being shown or hidden.
  repaint_object(object, 0);
  set_flag(object, UI_DISPLAYABLE, flag);
  retree_pending = 1;
  repaint_object(object, 0);
  InputEvent event{EVENT_DISPLAYABLE_CHANGED, flag, 0, 0, clock()};
  notify(object, &event);
  // Showing or hiding can change which object lies under a pointer that has not moved, so it is
  // looked up again.
  change_object(mouse_pointer_x, mouse_pointer_y);
}

void set_object_on(UiObject* object, int32_t on) {
  // Compares the raw values, so 1 and 2 count as different states here.
  if (!object || object->magic != UI_OBJECT_MAGIC || object->on == on) return;
  object->on = on;
  repaint_object(object, 0);
  // The new state travels in the event's second field. This is a state change and not an
  // EVENT_ACTION, and the siblings are left alone: the rule that one radio button turns off the
  // others is not applied here.
  InputEvent event{EVENT_STATE_CHANGED, on, 0, 0, clock()};
  notify(object, &event);
}

void set_object_slider(UiObject* object, int32_t position, int32_t size) {
  // With a range of 0 to 99, position 120 becomes 99. The minimum is applied last and wins if the
  // range is reversed. The size does not limit the position.
  if (position > object->scroll.range_max) position = object->scroll.range_max;
  if (position < object->scroll.range_min) position = object->scroll.range_min;
  if (object->scroll.slider_position == position && object->scroll.slider_size == size) return;
  object->scroll.slider_position = position;
  object->scroll.slider_size = size;
  repaint_object(object, 0);
}

void set_object_mouse(UiObject* object, const MousePointer* shape) {
  object->mouse_pointer = shape;
  // If the pointer is over the object now, the new shape shows at once. Null stands for the arrow.
  if (mouse_object == object) set_mouse_pointer(shape ? shape : mp_arrow);
}

// Each of these setters passes a single tag, so a change to what it does belongs in that tag's
// case in apply_tag.
void set_object_colour(UiObject* object, FillPattern colour) { set_attr(object, TAG_COLOUR, colour); }
void set_object_interaction(UiObject* object, int32_t on) { set_attr(object, TAG_INTERACTION, on); }
void set_object_notify(UiObject* object, UiNotifyRoutine routine) { set_attr(object, TAG_NOTIFY, routine); }
void set_object_sprite(UiObject* object, void* sprite) { set_attr(object, TAG_SPRITE, sprite); }
void set_object_text_start_line(UiObject* object, int32_t line) { set_attr(object, TAG_TEXT_START_LINE, line); }
void set_object_text_selected_line(UiObject* object, int32_t line) {
  set_attr(object, TAG_TEXT_SELECTED_LINE, line);
}
void set_object_text_justify(UiObject* object, int32_t on) { set_attr(object, TAG_TEXT_JUSTIFY, on); }
void set_object_min_value(UiObject* object, int32_t minimum) { set_attr(object, TAG_MIN_VALUE, minimum); }
void set_object_max_value(UiObject* object, int32_t maximum) { set_attr(object, TAG_MAX_VALUE, maximum); }
// Has an effect only for kinds that supply a scroll routine, and only when the bar is not null.
void scroll_object(UiObject* object, UiObject* scroll_bar) { set_attr(object, TAG_SCROLL, scroll_bar); }

}  // namespace vrel
