// Buttons, push buttons and radio buttons, plain or with a picture.
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/graphics/text.h"
#include "library/graphics/mouse.h"
#include "library/system/threads.h"
#include "library/ui/ui_clipped_drawing.h"
#include "library/ui/ui_kinds.h"
#include "library/ui/ui_widgets.h"

namespace vrel {

namespace {

// A plain button held in, or a toggle or radio button that is on: the dark
// edge shade.
constexpr FillPattern PRESSED_FILL = 0xF7F7F7F7;

// The sunken surround alone hardly shows in the menus' reds, so a toggle or
// radio button that is on is filled as a held push button; its colour stays
// its own for when it is off.
FillPattern kept_state_fill(const UiObject* o, FillPattern off) {
  return o->on ? PRESSED_FILL : off;
}

void send_action(UiObject* o, int32_t z, const InputEvent* e) {
  InputEvent action{EVENT_ACTION, z, e ? e->x : 0, e ? e->y : 0, e ? e->time : 0};
  notify(o, &action);
}

void draw_centred_text(UiObject* o, int32_t raise) {
  if (!o->text.text) return;
  if (o->text.font) set_text_font(o->text.font);
  const int32_t width = get_text_string_width(o->text.text);
  const int32_t height = get_text_character_height();
  text_x_position = (o->x1 + o->x2) / 2 - width / 2;
  text_y_position = (o->y1 + o->y2) / 2 - height / 2 + raise;
  text_colour = static_cast<int32_t>(o->text.text_colour & 0xFF);
  print_text_string(o->text.text);
}

// Picture buttons show their picture only while on; the text sits 2 pixels
// above the centre line.
bool draw_picture_button(UiObject* o) {
  if (!o->picture.file_name) return false;
  if (o->on) {
    if (!o->picture.body) load_object_picture_file(o);
    if (!o->screen_or_sprite) uncompress_picture(o);
    if (const Screen* own = static_cast<const Screen*>(o->screen_or_sprite)) {
      set_clipped_block(o->x1, o->y1, o->x1 + own->width - 1, o->y1 + own->height - 1,
                        own->pixels, own->modulo);
    }
  }
  draw_centred_text(o, -2);
  return true;
}

void draw_border(UiObject* o) {
  if (o->on) {
    draw_clipped_inv_surround(o->x1, o->y1, o->x2, o->y2);
  } else {
    draw_clipped_surround(o->x1, o->y1, o->x2, o->y2);
  }
}

void draw_up_down_marks(const UiObject* o) {
  const uint8_t c = static_cast<uint8_t>(o->text.text_colour & 0xFF);
  const int32_t x = o->x2, y = o->y1;
  set_clipped_point(x - 9, y + 3, c);
  for (int32_t row = 0; row < 3; ++row) {
    draw_clipped_hline(x - 10 - row, x - 8 + row, y + 4 + row, c);
    draw_clipped_hline(x - 12 + row, x - 6 - row, y + 9 + row, c);
  }
  set_clipped_point(x - 9, y + 12, c);
}

// Shows and hides a picture button's picture memory with the button.
void follow_displayable(UiObject* o, const InputEvent* e) {
  if (e->type != EVENT_DISPLAYABLE_CHANGED || !o->picture.file_name) return;
  if (e->z == 0) {
    destroy_screen_for_object(o);
  } else if (!o->picture.body) {
    load_object_picture_file(o);
  }
}

void on_off_chosen(UiObject* menu, InputEvent* e) {
  UiObject* button = chosen_for(menu, e);
  if (!button) return;
  set_object_on(button, e->z);
  send_action(button, e->z, e);
}

void push_chosen(UiObject* menu, InputEvent* e) {
  UiObject* button = chosen_for(menu, e);
  if (!button) return;
  set_object_on(button, 1);
  yield();
  set_object_on(button, 0);
  send_action(button, 1, e);
}

void radio_chosen(UiObject* menu, InputEvent* e) {
  UiObject* button = chosen_for(menu, e);
  if (!button) return;
  do_radio_button_push(button);
  send_action(button, 1, e);
}

// How a kind of button answers the mouse.
struct ButtonPressRules {
  bool keeps_state;         // false: lit only while held (a push button)
  bool yields_after_press;  // shows itself pressed before anything else runs
  void (*released_over)(UiObject* o, InputEvent* e);
  void (*open_default_menu)(UiObject* o, InputEvent* e);
};

// The left button captures the button and lights it; its release over the
// button acts, elsewhere it puts back the state the press found. The right
// button opens the kind's default menu when the button has one.
void notify_pressable(UiObject* o, InputEvent* e, const ButtonPressRules& rules) {
  follow_displayable(o, e);
  if (is_press(e, MOUSE_BUTTON_LEFT)) {
    captured_object = o;
    if (rules.keeps_state) widget_press.was_on = o->on;
    set_object_on(o, 1);
    if (rules.yields_after_press) yield();
  } else if (is_release(e) && captured_object == o) {
    captured_object = nullptr;
    if (!rules.keeps_state) set_object_on(o, 0);
    if (is_over(o, e->x, e->y)) {
      rules.released_over(o, e);
    } else if (rules.keeps_state) {
      set_object_on(o, widget_press.was_on);
    }
  } else if (is_press(e, MOUSE_BUTTON_RIGHT) && (o->flags & UI_DEFAULT_MENU)) {
    rules.open_default_menu(o, e);
  }
}

constexpr ButtonPressRules button_rules = {
    true, true,
    [](UiObject* o, InputEvent* e) {
      const int32_t now_on = !widget_press.was_on;
      set_object_on(o, now_on);
      send_action(o, now_on, e);
    },
    [](UiObject* o, InputEvent* e) {
      create_menu(o, e->x, e->y, TAG_ADD_MENU_TEXT, 1, "On", TAG_ADD_MENU_TEXT, 0, "Off",
                  TAG_NOTIFY, on_off_chosen, 0);
    },
};

constexpr ButtonPressRules push_button_rules = {
    false, false,
    [](UiObject* o, InputEvent* e) { send_action(o, 0, e); },
    [](UiObject* o, InputEvent* e) {
      create_menu(o, e->x, e->y, TAG_ADD_MENU_TEXT, 1, "Push Button", TAG_NOTIFY, push_chosen, 0);
    },
};

constexpr ButtonPressRules radio_button_rules = {
    true, false,
    [](UiObject* o, InputEvent* e) {
      do_radio_button_push(o);
      send_action(o, 1, e);
    },
    [](UiObject* o, InputEvent* e) {
      create_menu(o, e->x, e->y, TAG_ADD_MENU_TEXT, 1, "Push", TAG_NOTIFY, radio_chosen, 0);
    },
};

}  // namespace

void draw_ui_button(UiObject* o) {
  if (draw_picture_button(o)) return;
  if (!(o->flags & UI_CLEAR)) {
    fill_clipped_block(o->x1, o->y1, o->x2, o->y2,
                       kept_state_fill(o, solid_colours[o->colour & 0xFF]));
  }
  if (!(o->flags & UI_NO_BORDER)) draw_border(o);
  draw_centred_text(o, 1);
}

void draw_ui_push_button(UiObject* o) {
  if (!draw_picture_button(o)) {
    o->colour = o->on ? PRESSED_FILL : UI_DEFAULT_COLOUR;
    if (!(o->flags & UI_CLEAR)) fill_clipped_block(o->x1, o->y1, o->x2, o->y2, o->colour);
    if (!(o->flags & UI_NO_BORDER)) draw_border(o);
    draw_centred_text(o, 1);
  }
  if (o->flags & UI_UP_DOWN) draw_up_down_marks(o);
}

void draw_ui_radio_button(UiObject* o) {
  if (draw_picture_button(o)) return;
  if (!(o->flags & UI_CLEAR))
    fill_clipped_block(o->x1, o->y1, o->x2, o->y2, kept_state_fill(o, o->colour));
  draw_border(o);
  draw_centred_text(o, 1);
}

void notify_button(UiObject* o, InputEvent* e) { notify_pressable(o, e, button_rules); }

void notify_push_button(UiObject* o, InputEvent* e) { notify_pressable(o, e, push_button_rules); }

void do_radio_button_push(UiObject* button) {
  if (!button) return;
  set_object_on(button, 1);
  if (!button->parent) return;
  for (UiObject* s = button->parent->first_child; s; s = s->next_sibling) {
    if (s != button && s->kind == UI_RADIO_BUTTON) set_object_on(s, 0);
  }
}

void notify_radio_button(UiObject* o, InputEvent* e) { notify_pressable(o, e, radio_button_rules); }

}  // namespace vrel
