/*
 * Builds pop-up menus as objects in the tree, fits them around their items and follows the pointer
 * until a button release picks a row. A new menu hangs from its owner's top-level ancestor, takes
 * its items from the tags, is then measured and placed, and captures the input. The release is
 * turned into an EVENT_ACTION carrying the chosen item's value, after which the menu is marked for
 * destruction. The offset for the next item is one variable shared by all menus and reset for a
 * new one, so menus have to be filled one after the other.
 */
#include <cstring>

#include "library/graphics/text.h"
#include "library/ui/ui_clipped_drawing.h"
#include "library/ui/ui_kinds.h"

#include "library/ui/ui_object.h"
#include "library/ui/ui_widgets.h"

namespace vrel {

Font menu_font = standard_5x9;
int32_t menu_item_y = 2;

namespace {

constexpr int32_t MENU_ITEM_WIDTH = 200;

// Items are lowered after creation so that they keep the order they were
// added in.
UiObject* add_menu_child(UiObject* menu, int32_t kind, const char* name, int32_t height) {
  // The corners are inclusive: a height of 11 at offset 2 takes rows 2 to 12. Interaction is off
  // so that get_object_at passes over the item and finds the menu, which handles the pointer for
  // its rows.
  UiObject* child = create_object(kind, menu, name, TAG_POSITION, 2, menu_item_y,
                                  2 + MENU_ITEM_WIDTH - 1, menu_item_y + height - 1,
                                  TAG_INTERACTION, 0, 0);
  object_back(child);
  return child;
}

// Climbs to the object directly below the root: from a button in a panel in a dialog it returns
// the dialog. The root itself, or null, gives root_object.
UiObject* top_level_ancestor(UiObject* object) {
  while (object && object->parent && object->parent->parent) object = object->parent;
  return object && object->parent ? object : root_object;
}

// Run through notify_menu, this press captures the menu and lights the row under (x, y) before any
// real event arrives.
void send_button_2(UiObject* menu, int32_t x, int32_t y) {
  InputEvent press{EVENT_MOUSE_BUTTON, 2, x, y, 0};
  notify(menu, &press);
}

}  // namespace

void install_menu_font() { menu_font = standard_5x9; }

UiObject* create_menu_with_tags(UiObject* owner, int32_t x, int32_t y, const UiTagWord* tags,
                                int32_t count) {
  if (!owner) return nullptr;
  UiObject* parent = top_level_ancestor(owner);
  // The callback is limited to EVENT_ACTION, so it hears of the choice and not of the pointer
  // moves before it. The item field keeps the owner.
  UiObject* menu = create_object(UI_MENU, parent, "Menu", TAG_FOREGROUND, 1, TAG_NOTIFY_ONLY,
                                 EVENT_ACTION, TAG_ITEM, owner, 0);
  // The tags come before the placing, which measures the items they add.
  set_attr_pargs(menu, tags, count);
  place_menu_at(menu, x, y);
  send_button_2(menu, x, y);
  captured_object = menu;
  return menu;
}

void place_menu_at(UiObject* menu, int32_t x, int32_t y) {
  if (!menu || menu->magic != UI_OBJECT_MAGIC) return;
  auto_size_menu(menu);
  const int32_t origin_x = menu->parent ? menu->parent->x1 : 0;
  const int32_t origin_y = menu->parent ? menu->parent->y1 : 0;
  // The tag takes coordinates relative to the parent: (300, 200) under a parent at (100, 50)
  // becomes (200, 150).
  set_attr(menu, TAG_CENTRE, x - origin_x, y - origin_y, TAG_FIT_TO_PARENT, 0);
  send_button_2(menu, x, y);
}

void auto_size_menu_text(UiObject* item) {
  set_text_font(&menu_font);
  // The extra 4 and 2 leave room for the 2-pixel offset at which draw_ui_menu_text starts the
  // text. The font must be set first, since measuring uses the current one.
  const int32_t width = item->text.text ? get_text_string_width(item->text.text) : 0;
  resize_object(item, width + 4, get_text_character_height() + 2);
}

// Width 0 keeps a line from widening the menu; auto_size_menu stretches it afterwards.
void auto_size_menu_line(UiObject* line) { resize_object(line, 0, get_object_height(line)); }

// The first pass finds the widest item, the second stacks the items at that width. Two items of
// height 11 and widths 40 and 60 go to y 2 and 15, and the menu is resized to 64 by 28.
void auto_size_menu(UiObject* menu) {
  int32_t widest = 8;
  for (UiObject* c = menu->first_child; c; c = c->next_sibling) {
    if (c->kind == UI_MENU_TEXT) auto_size_menu_text(c);
    if (c->kind == UI_MENU_LINE) auto_size_menu_line(c);
    if (get_object_width(c) > widest) widest = get_object_width(c);
  }
  // The children lie in the order they were added, the last at the end.
  UiObject* in_order[UI_OBJECT_POOL_SIZE];
  int32_t n = 0;
  for (UiObject* c = menu->first_child; c && n < UI_OBJECT_POOL_SIZE; c = c->next_sibling) {
    in_order[n++] = c;
  }
  int32_t y = 2;
  for (int32_t i = 0; i < n; ++i) {
    UiObject* c = in_order[i];
    const int32_t height = get_object_height(c);
    move_object(c, 2, y);
    resize_object(c, widest, height);
    y += height + 2;
  }
  resize_object(menu, widest + 4, y);
}

void draw_ui_menu(UiObject* o) {
  fill_clipped_block(o->x1, o->y1, o->x2, o->y2, o->colour);
  draw_clipped_surround(o->x1, o->y1, o->x2, o->y2);
}

void draw_ui_menu_line(UiObject* o) {
  draw_clipped_hline(o->x1, o->x2, o->y1 + 1, 247);
  draw_clipped_hline(o->x1, o->x2, o->y1 + 2, 250);
}

void draw_ui_menu_text(UiObject* o) {
  if (o->on) draw_clipped_surround(o->x1, o->y1, o->x2, o->y2);
  if (!o->text.text) return;
  set_text_font(&menu_font);
  text_x_position = o->x1 + 2;
  text_y_position = o->y1 + 2;
  text_colour = 251;
  print_text_string(o->text.text);
}

void notify_menu(UiObject* menu, InputEvent* e) {
  if (e->type != EVENT_POINTER_MOVE && e->type != EVENT_MOUSE_BUTTON) return;
  captured_object = menu;
  UiObject* chosen = nullptr;
  for (UiObject* c = menu->first_child; c; c = c->next_sibling) {
    // The x test is made against the menu and the y test against the row, so a row lights across
    // the menu's whole width. Between rows 2 to 12 and 14 to 24, y = 13 lights nothing.
    const bool lit = c->kind == UI_MENU_TEXT && is_over(menu, e->x, e->y) && e->y >= c->y1 &&
                     e->y <= c->y2;
    set_object_on(c, lit ? 1 : 0);
    if (lit) chosen = c;
  }
  if (e->type == EVENT_MOUSE_BUTTON && e->z == 0) {
    // The capture must be released first, as change_object returns at once while an object holds
    // it.
    captured_object = nullptr;
    change_object(e->x, e->y);
    if (chosen) {
      InputEvent action{EVENT_ACTION, static_cast<int32_t>(chosen->item), e->x, e->y, e->time};
      // This must come before the destruction mark: notify skips the callback of an object that is
      // marked. The nested call re-enters this handler, which ignores EVENT_ACTION.
      notify(menu, &action);
    }
    destroy_object_soon(menu);
  }
}


void reset_menu_object(UiObject*) { menu_item_y = 2; }

void add_menu_text_to(UiObject* menu, int32_t value, const char* text) {
  if (!menu) return;
  UiObject* item = add_menu_child(menu, UI_MENU_TEXT, "MenuItem", 11);
  item->item = value;
  item->text.font = &menu_font;
  set_object_text(item, text);
  // One row more than the item's height, leaving a gap; auto_size_menu later places the items
  // again from their real heights.
  menu_item_y += 12;
}

void add_menu_line_to(UiObject* menu) {
  if (!menu) return;
  add_menu_child(menu, UI_MENU_LINE, "MenuLine", 3);
  menu_item_y += 4;
}

}  // namespace vrel
