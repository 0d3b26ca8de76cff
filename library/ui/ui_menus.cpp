#include <cstring>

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
  UiObject* child = create_object(kind, menu, name, TAG_POSITION, 2, menu_item_y,
                                  2 + MENU_ITEM_WIDTH - 1, menu_item_y + height - 1,
                                  TAG_INTERACTION, 0, 0);
  object_back(child);
  return child;
}

}  // namespace

void install_menu_font() { menu_font = standard_5x9; }

void reset_menu_object(UiObject*) { menu_item_y = 2; }

void add_menu_text_to(UiObject* menu, int32_t value, const char* text) {
  if (!menu) return;
  UiObject* item = add_menu_child(menu, UI_MENU_TEXT, "MenuItem", 11);
  item->item = value;
  item->text.font = &menu_font;
  set_object_text(item, text);
  menu_item_y += 12;
}

void add_menu_line_to(UiObject* menu) {
  if (!menu) return;
  add_menu_child(menu, UI_MENU_LINE, "MenuLine", 3);
  menu_item_y += 4;
}

}  // namespace vrel
