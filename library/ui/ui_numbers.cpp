// Number spinners: each digit of a shared integer is one object; a pushed
// digit grows an upper and a lower zone that step it.
#include "library/graphics/fonts.h"
#include "library/system/clock.h"
#include "library/graphics/mouse.h"
#include "library/ui/ui_clipped_drawing.h"
#include "library/ui/ui_kinds.h"
#include "library/ui/ui_repaint.h"
#include "library/ui/ui_widgets.h"

namespace vrel {

namespace {

// ZONE_PUSHED marks the press that opened a closed digit, as distinct from a press on the middle
// of an open one, which is ZONE_NONE.
enum NumberZone : int32_t { ZONE_UPPER = 0, ZONE_LOWER = 1, ZONE_PUSHED = 2, ZONE_NONE = 3 };
constexpr int32_t ZONE_ROWS = 9;
constexpr int32_t FIRST_STEP_DELAY = 100;
constexpr int32_t REPEAT_STEP_DELAY = 20;

// One state serves all spinners, since only the object that holds captured_object is being
// pressed.
struct NumberPress {
  int32_t zone = ZONE_NONE;
  int32_t changed = 0;
  int32_t next_step = 0;
  int32_t was_on = 0;
} number_press;

// Takes 64 bits so that a step past the 32-bit range is still clamped correctly before the result
// is narrowed.
int32_t clamp_value(const UiObject* o, int64_t v) {
  if (v < o->number.min_value) v = o->number.min_value;
  if (v > o->number.max_value) v = o->number.max_value;
  return static_cast<int32_t>(v);
}

// The sibling digits show the same integer, and a carry changes several of them: 199 plus 1 alters
// all three. Repainting the parent covers them together.
void repaint_parent(UiObject* o) { repaint_object(o->parent ? o->parent : o, 0); }

void send(UiObject* o, int32_t type, int32_t value) {
  InputEvent event{type, value, 0, 0, clock()};
  notify(o, &event);
}

// Adds one place value and clamps: 95 with units 10 and a maximum of 99 becomes 99, not 105. The
// action event is sent even if clamping left the value as it was.
void step_number(UiObject* o, int32_t direction) {
  if (!o->number.value) return;
  *o->number.value = clamp_value(o, static_cast<int64_t>(*o->number.value) +
                                        static_cast<int64_t>(direction) * o->number.units);
  repaint_parent(o);
  send(o, EVENT_ACTION, *o->number.value);
}

// For -273 with units 10 this is -27 % 10 = -7, shown as 7. The units test also keeps the division
// from meeting zero.
int32_t digit_of(const UiObject* o) {
  if (!o->number.value || o->number.units <= 0) return 0;
  int32_t v = *o->number.value / o->number.units % 10;
  return v < 0 ? -v : v;
}

// Swaps one digit and leaves the others: choosing 5 for the tens of -273 goes through -203 to
// -253. The result is then clamped, which can alter the other digits. A menu choice is complete at
// once, so the settled event follows directly.
void digit_chosen(UiObject* menu, InputEvent* e) {
  UiObject* o = chosen_for(menu, e);
  if (!o || !o->number.value) return;
  int64_t v = *o->number.value;
  // The digit is one of the integer's size: below zero it counts the other way.
  const int64_t sign = v < 0 ? -1 : 1;
  v -= sign * digit_of(o) * o->number.units;
  v += sign * e->z * o->number.units;
  *o->number.value = clamp_value(o, v);
  repaint_parent(o);
  send(o, EVENT_ACTION, *o->number.value);
  send(o, EVENT_NUMBER_SETTLED, *o->number.value);
}

// A negative count shrinks, so grow(o, -ZONE_ROWS) exactly undoes grow(o, ZONE_ROWS). The two
// repaints cover the rectangle before and after.
void grow(UiObject* o, int32_t rows) {
  repaint_object(o, 0);
  o->y1 -= rows;
  o->y2 += rows;
  retree_pending = 1;
  repaint_object(o, 0);
}

}  // namespace

// Keeps at most one digit open among siblings by closing the others first. A digit that is already
// on is not grown again, so the on field and the extra rows stay in step.
void do_number_push(UiObject* number) {
  if (!number) return;
  if (number->parent) {
    for (UiObject* s = number->parent->first_child; s; s = s->next_sibling) {
      if (s != number && s->kind == UI_NUMBER && s->on) {
        set_object_on(s, 0);
        grow(s, -ZONE_ROWS);
      }
    }
  }
  if (!number->on) {
    set_object_on(number, 1);
    grow(number, ZONE_ROWS);
  }
}

void do_number_pop(UiObject* number) {
  if (!number || !number->parent) return;
  for (UiObject* s = number->parent->first_child; s; s = s->next_sibling) {
    if (s->kind == UI_NUMBER && s->on) {
      set_object_on(s, 0);
      grow(s, -ZONE_ROWS);
    }
  }
}

void draw_ui_number(UiObject* o) {
  fill_clipped_block(o->x1, o->y1, o->x2, o->y2, o->colour);
  const int32_t digit = '0' + digit_of(o);
  if (o->on) {
    draw_clipped_inv_surround(o->x1, o->y1, o->x2, o->y2);
    if (number_press.zone != ZONE_UPPER) draw_clipped_surround(o->x1, o->y1, o->x2, o->y1 + 9);
    if (number_press.zone != ZONE_LOWER) draw_clipped_surround(o->x1, o->y2 - 9, o->x2, o->y2);
    // Opening moved y1 up by 9, so the offset 12 draws the digit on the same row as offset 3 does
    // when closed.
    print_5x9_character(digit, o->x1 + 3, o->y1 + 12, 251);
  } else {
    draw_clipped_surround(o->x1, o->y1, o->x2, o->y2);
    print_5x9_character(digit, o->x1 + 3, o->y1 + 3, 251);
  }
}

// A left press captures the digit, timer ticks repeat the step, pointer moves change the zone and
// the release ends it. A right press offers a menu of digits instead.
void notify_number(UiObject* o, InputEvent* e) {
  const bool press_left = e->type == EVENT_MOUSE_BUTTON && e->z == MOUSE_BUTTON_LEFT;
  const bool press_right = e->type == EVENT_MOUSE_BUTTON && e->z == MOUSE_BUTTON_RIGHT;
  if (press_left && captured_object != o) {
    captured_object = o;
    number_press.was_on = o->on;
    number_press.changed = 0;
    number_press.next_step = clock() + FIRST_STEP_DELAY;
    if (o->on) {
      // The zones are the rows added by opening: a digit at 100 to 114 opens to 91 to 123, so y
      // below 100 steps up and y above 114 steps down.
      if (e->y < o->y1 + ZONE_ROWS) {
        number_press.zone = ZONE_UPPER;
        step_number(o, 1);
      } else if (e->y > o->y2 - ZONE_ROWS) {
        number_press.zone = ZONE_LOWER;
        step_number(o, -1);
      } else {
        number_press.zone = ZONE_NONE;
      }
    } else {
      number_press.zone = ZONE_PUSHED;
    }
    do_number_push(o);
    return;
  }
  if (captured_object == o && e->type == EVENT_TIMER_TICK) {
    if (clock() - number_press.next_step >= 0) {
      // Counted from now, so a late tick makes one step and does not catch up on missed ones.
      number_press.next_step = clock() + REPEAT_STEP_DELAY;
      if (number_press.zone == ZONE_UPPER || number_press.zone == ZONE_LOWER) {
        step_number(o, number_press.zone == ZONE_UPPER ? 1 : -1);
        number_press.changed = 1;
      }
    }
    return;
  }
  if (captured_object == o && e->type == EVENT_POINTER_MOVE) {
    if (is_over(o, e->x, e->y)) {
      if (e->y < o->y1 + ZONE_ROWS) {
        number_press.zone = ZONE_UPPER;
      } else if (e->y > o->y2 - ZONE_ROWS) {
        number_press.zone = ZONE_LOWER;
      } else if (number_press.zone != ZONE_PUSHED) {
        number_press.zone = ZONE_NONE;
      }
    } else {
      number_press.zone = ZONE_NONE;
    }
    repaint_object(o, 0);
    return;
  }
  if (captured_object == o && e->type == EVENT_MOUSE_BUTTON && e->z == 0) {
    captured_object = nullptr;
    if (number_press.changed && o->number.value) send(o, EVENT_NUMBER_SETTLED, *o->number.value);
    // The zone is read here before it is reset. A first click leaves ZONE_PUSHED and the digit
    // open; a click on the middle of an open digit gives ZONE_NONE and closes it, as does a
    // release outside.
    if (!is_over(o, e->x, e->y) || number_press.zone == ZONE_NONE) do_number_pop(o);
    number_press.zone = ZONE_NONE;
    repaint_object(o, 0);
    return;
  }
  if (press_right && captured_object != o) {
    number_press.zone = ZONE_NONE;
    do_number_pop(o);
    // Each item's value is the digit itself, which digit_chosen receives in the event's z.
    create_menu(o, e->x, e->y, TAG_ADD_MENU_TEXT, 0, "0", TAG_ADD_MENU_TEXT, 1, "1",
                TAG_ADD_MENU_TEXT, 2, "2", TAG_ADD_MENU_TEXT, 3, "3", TAG_ADD_MENU_TEXT, 4, "4",
                TAG_ADD_MENU_TEXT, 5, "5", TAG_ADD_MENU_TEXT, 6, "6", TAG_ADD_MENU_TEXT, 7, "7",
                TAG_ADD_MENU_TEXT, 8, "8", TAG_ADD_MENU_TEXT, 9, "9", TAG_NOTIFY, digit_chosen,
                0);
  }
}

}  // namespace vrel
