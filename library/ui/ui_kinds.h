// The per-kind routines, three tables indexed by UiObjectKind. A kind whose
// routine is null does nothing there: it draws nothing, handles no event and
// keeps its size.
#pragma once
#include <cstdint>

#include "library/ui/ui_object.h"

namespace vrel {

using UiDrawRoutine = void (*)(UiObject* object);
using UiAutoSizeRoutine = void (*)(UiObject* object);
// Tag 12: the object sets the scroll bar's range and slider from itself.
using UiScrollRoutine = void (*)(UiObject* object, UiObject* scroll_bar);

struct UiKindRoutines {
  UiNotifyRoutine notify;
  UiDrawRoutine draw;
  UiAutoSizeRoutine auto_size;
  UiScrollRoutine scroll;
};

extern const UiKindRoutines ui_kind_routines[UI_KIND_COUNT];

// Null for a kind outside the table.
const UiKindRoutines* get_kind_routines(int32_t kind);

void draw_ui_area(UiObject* object);
void draw_ui_block(UiObject* object);
void draw_ui_box(UiObject* object);
void draw_ui_graphic(UiObject* object);
void draw_ui_sprite(UiObject* object);
void draw_ui_close_box(UiObject* object);
void draw_ui_resize_box(UiObject* object);
void draw_ui_button(UiObject* object);
void draw_ui_push_button(UiObject* object);
void draw_ui_radio_button(UiObject* object);
void draw_ui_menu(UiObject* object);
void draw_ui_menu_line(UiObject* object);
void draw_ui_menu_text(UiObject* object);
void draw_ui_text(UiObject* object);
void draw_ui_vertical_scroll_bar(UiObject* object);
void draw_ui_horizontal_scroll_bar(UiObject* object);
void draw_ui_number(UiObject* object);
void draw_ui_picture(UiObject* object);

void notify_box(UiObject* object, InputEvent* event);
void notify_close_box(UiObject* object, InputEvent* event);
void notify_resize_box(UiObject* object, InputEvent* event);
void notify_button(UiObject* object, InputEvent* event);
void notify_push_button(UiObject* object, InputEvent* event);
void notify_radio_button(UiObject* object, InputEvent* event);
void notify_menu(UiObject* object, InputEvent* event);
void notify_vertical_scroll_bar(UiObject* object, InputEvent* event);
void notify_horizontal_scroll_bar(UiObject* object, InputEvent* event);
void notify_number(UiObject* object, InputEvent* event);
void notify_picture(UiObject* object, InputEvent* event);

void auto_size_menu(UiObject* object);
void auto_size_menu_line(UiObject* object);
void auto_size_menu_text(UiObject* object);

}  // namespace vrel
