/*
 * Most of these calls only trace their name; popping the screen stack and clearing the pending
 * relayout also change state.
 */
#include "source/toolkit_least.h"

#include "library/system/install_lib.h"
#include "library/ui/ui_repaint.h"

namespace vrel {

int32_t retree_pending = 0;

void pop_screen_dark() {
  trace_startup_step("pop_screen_dark");
  // An empty stack is left alone, so the index stays at zero.
  if (screen_stack_pointer > 0) screen_stack[--screen_stack_pointer] = nullptr;
}
void set_object_interaction(UiObject*, int32_t) { trace_startup_step("set_object_interaction"); }
void retree() {
  trace_startup_step("retree");
  retree_pending = 0;
}
void repaint_area(int32_t, int32_t, int32_t, int32_t) { trace_startup_step("repaint_area"); }
void fade_in() { trace_startup_step("fade_in"); }

}  // namespace vrel
