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
void draw_ui_box(UiObject* object);
void draw_ui_graphic(UiObject* object);
void draw_ui_sprite(UiObject* object);

}  // namespace vrel
