// Vertical and horizontal scroll bars, in the caller's units.
#include "library/system/clock.h"
#include "library/graphics/mouse.h"
#include "library/ui/ui_clipped_drawing.h"
#include "library/ui/ui_kinds.h"
#include "library/ui/ui_repaint.h"
#include "library/ui/ui_widgets.h"

namespace vrel {

namespace {

constexpr int32_t MINIMUM_SLIDER = 12;
// The value is also arithmetic: a page press moves the slider by mode times its size, and the mode
// goes out as the z of EVENT_ACTION.
constexpr int32_t MODE_PAGE_BACK = -1, MODE_DRAG = 0, MODE_PAGE_ON = 1;

// One press serves all bars, since only the bar in captured_object uses it. `grab` is the
// pointer's distance from the slider's start along the bar, and `grab_across` its distance from
// the bar's edge the other way.
struct ScrollPress {
  int32_t mode = MODE_DRAG;
  int32_t grab = 0;
  int32_t grab_across = 0;
} scroll_press;

void send(UiObject* bar, int32_t type, int32_t z, int32_t position) {
  InputEvent event{type, z, position, 0, clock()};
  notify(bar, &event);
}

void draw_bar(UiObject* o, bool vertical) {
  if (!(o->flags & UI_CLEAR)) fill_clipped_block(o->x1, o->y1, o->x2, o->y2, 0xF9F9F9F9);
  draw_clipped_surround(o->x1, o->y1, o->x2, o->y2);
  if (!vertical) {
    // Nine marks, two pixels high, at tenths of the inner width. A bar from x 0 to 104 has a step
    // of 10 and marks at 12, 22 and on to 92.
    const int32_t step = (o->x2 - o->x1 - 4) / 10;
    const int32_t middle = (o->y1 + o->y2) / 2;
    for (int32_t k = 1; k <= 9; ++k) {
      set_clipped_point(o->x1 + 2 + k * step, middle, 251);
      set_clipped_point(o->x1 + 2 + k * step, middle + 1, 251);
    }
  }
  const SliderSpan s = vertical ? get_slider_span(o, o->y1, o->y2) : get_slider_span(o, o->x1, o->x2);
  // Only a drag turns the bar on, so a page press leaves the slider drawn raised.
  const bool dragged = o->on && captured_object == o;
  if (vertical) {
    if (dragged) draw_clipped_inv_surround(o->x1 + 2, s.start, o->x2 - 2, s.end);
    else draw_clipped_surround(o->x1 + 2, s.start, o->x2 - 2, s.end);
  } else {
    if (dragged) draw_clipped_inv_surround(s.start, o->y1 + 2, s.end, o->y2 - 2);
    else draw_clipped_surround(s.start, o->y1 + 2, s.end, o->y2 - 2);
  }
}

// A press captures the bar and picks the mode by where it fell: before the slider, on it or past
// it. Moves matter only in a drag, and the release finishes either kind of press. While the bar is
// not captured, events other than a left press are ignored.
void notify_bar(UiObject* o, InputEvent* e, bool vertical) {
  const int32_t along = vertical ? e->y : e->x;
  const int32_t across = vertical ? e->x - o->x1 : e->y - o->y1;
  if (e->type == EVENT_MOUSE_BUTTON && e->z == MOUSE_BUTTON_LEFT && captured_object != o) {
    const SliderSpan s =
        vertical ? get_slider_span(o, o->y1, o->y2) : get_slider_span(o, o->x1, o->x2);
    scroll_press.grab = along - s.start;
    scroll_press.grab_across = across;
    if (along < s.start) {
      scroll_press.mode = MODE_PAGE_BACK;
    } else if (along > s.end) {
      scroll_press.mode = MODE_PAGE_ON;
    } else {
      scroll_press.mode = MODE_DRAG;
      mouse_off();
      // Pointer moves now report slider positions directly.
      if (vertical) {
        // The pointer's area becomes the slider's range, so with a range of 0 to 50 the event's
        // coordinate is itself a position from 0 to 50 and needs no scaling from pixels.
        set_mouse_area(0, o->scroll.range_min, 0, o->scroll.range_max);
        set_mouse_position(0, o->scroll.slider_position);
      } else {
        set_mouse_area(o->scroll.range_min, 0, o->scroll.range_max, 0);
        set_mouse_position(o->scroll.slider_position, 0);
      }
      set_object_on(o, 1);
    }
    // Taken in the page modes too, so that the release is recognised as the end of this bar's
    // press.
    captured_object = o;
    return;
  }
  if (captured_object != o) return;
  if (e->type == EVENT_BEING_DESTROYED) {
    // Gone in the middle of a press: the pointer is freed and shown again.
    captured_object = nullptr;
    // A page press never hid or confined the pointer, so there is nothing to undo for it.
    if (scroll_press.mode == MODE_DRAG && o->on) {
      reset_mouse_area();
      mouse_on();
    }
    return;
  }
  if (e->type == EVENT_POINTER_MOVE && scroll_press.mode == MODE_DRAG) {
    o->scroll.slider_position = vertical ? e->y : e->x;
    send(o, EVENT_SLIDER_DRAGGED, 0, o->scroll.slider_position);
    repaint_object(o, 0);
    return;
  }
  if (e->type != EVENT_MOUSE_BUTTON || e->z != 0) return;
  if (scroll_press.mode == MODE_DRAG) {
    send(o, EVENT_SLIDER_DRAGGED, 0, o->scroll.slider_position);
    // Comes before the pointer is moved: the drag's area is in slider units, while the position
    // set below is in pixels.
    reset_mouse_area();
    const SliderSpan s =
        vertical ? get_slider_span(o, o->y1, o->y2) : get_slider_span(o, o->x1, o->x2);
    // The slider may have moved, so its span is worked out again and the pointer returns to the
    // same spot on it where it was grabbed.
    const int32_t back = s.start + scroll_press.grab;
    if (vertical) {
      set_mouse_position(o->x1 + scroll_press.grab_across, back);
    } else {
      set_mouse_position(back, o->y1 + scroll_press.grab_across);
    }
    mouse_on();
  } else if (along >= (vertical ? o->y1 : o->x1) && along <= (vertical ? o->y2 : o->x2) &&
             across >= 0 && across <= (vertical ? o->x2 - o->x1 : o->y2 - o->y1)) {
    // Reached only when the release is still on the bar; letting go elsewhere cancels the page.
    // The sum is 64 bits wide so it cannot overflow before clamping: position 95 with size 10 and
    // a maximum of 100 gives 105, then 100.
    int64_t position = static_cast<int64_t>(o->scroll.slider_position) +
                       static_cast<int64_t>(scroll_press.mode) * o->scroll.slider_size;
    if (position < o->scroll.range_min) position = o->scroll.range_min;
    if (position > o->scroll.range_max) position = o->scroll.range_max;
    o->scroll.slider_position = static_cast<int32_t>(position);
    send(o, EVENT_ACTION, scroll_press.mode, o->scroll.slider_position);
    repaint_object(o, 0);
  }
  captured_object = nullptr;
  set_object_on(o, 0);
  repaint_object(o, 0);
}

}  // namespace

// An empty or reversed range counts as one unit, and a track too short for
// the slider keeps the slider inside the bar, so nothing divides by zero.
SliderSpan get_slider_span(const UiObject* bar, int32_t low, int32_t high) {
  // Leaves two pixels free at each end. For low 0, high 104, range 0 to 99, position 25 and size
  // 20, the track is 100 and the slider runs from 27 to 47.
  const int64_t track = static_cast<int64_t>(high) - low - 4;
  int64_t n = static_cast<int64_t>(bar->scroll.range_max) - bar->scroll.range_min + 1;
  if (n < 1) n = 1;
  const int64_t t = track > 0 ? track : 0;
  int64_t start = low + 2 + (static_cast<int64_t>(bar->scroll.slider_position) - bar->scroll.range_min) * t / n;
  int64_t length = static_cast<int64_t>(bar->scroll.slider_size) * t / n;
  if (length < MINIMUM_SLIDER) length = MINIMUM_SLIDER;
  int64_t end = start + length;
  // Near the end of the range the slider is cut at the track's end, and moved back if too little
  // is left. In the same example position 99 gives 101 to 121, cut to 102, so the start becomes
  // 90.
  if (end > high - 2) {
    end = high - 2;
    if (end - start < MINIMUM_SLIDER) start = high - 14;
  }
  if (start < low + 2) start = low + 2;
  if (end < start) end = start;
  return {static_cast<int32_t>(start), static_cast<int32_t>(end)};
}

void draw_ui_vertical_scroll_bar(UiObject* o) { draw_bar(o, true); }
void draw_ui_horizontal_scroll_bar(UiObject* o) { draw_bar(o, false); }
void notify_vertical_scroll_bar(UiObject* o, InputEvent* e) { notify_bar(o, e, true); }
void notify_horizontal_scroll_bar(UiObject* o, InputEvent* e) { notify_bar(o, e, false); }

}  // namespace vrel
