// The toolkit's display side: the menu screen's copy to the display, the
// stack of shown screens and the toolkit's own colours 246 to 252.
#pragma once
#include <cstdint>

#include "library/ui/ui_object.h"

namespace vrel {

constexpr int UI_PALETTE_COLOURS = 7;  // entries 246 to 252
constexpr int SCREEN_STACK_SIZE = 32;

// While 0 the menu screen is not copied to the display.
extern int32_t display_screen_active;
// Seven RGB triples replacing the standard toolkit colours, or null.
extern const uint8_t* ui_user_palette;
extern UiObject* screen_stack[SCREEN_STACK_SIZE];
extern int32_t screen_stack_pointer;

// `rgb` holds UI_PALETTE_COLOURS triples of 8-bit components, or is null
// for the standard colours; it must stay valid.
void set_ui_palette(const uint8_t* rgb);

void set_display_screen_active();

// Makes the top-level object the only shown screen, with a fade through
// black; the dark form at once, without fades. A null object does nothing.
void push_screen(UiObject* object);
void push_screen_dark(UiObject* object);

}  // namespace vrel
