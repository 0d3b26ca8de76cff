#include "library/ui/ui_repaint.h"

namespace vrel {

int32_t display_screen_active = 0;
const uint8_t* ui_user_palette = nullptr;
UiObject* screen_stack[SCREEN_STACK_SIZE] = {};
int32_t screen_stack_pointer = 0;

// The palette reaches the display with the display pass.
void set_ui_palette(const uint8_t* rgb) { ui_user_palette = rgb; }

// The display pass itself comes with the repaint threads.
void set_display_screen_active() { display_screen_active = 1; }

// Fades, the displayable flags and the repaint come with the repaint
// threads; the stack is kept already.
void push_screen(UiObject* object) { push_screen_dark(object); }

void push_screen_dark(UiObject* object) {
  if (!object || screen_stack_pointer == SCREEN_STACK_SIZE) return;
  screen_stack[screen_stack_pointer++] = object;
}

}  // namespace vrel
