// What the game thread needs of the toolkit beyond the screen stack: the
// screen under the top one, button interaction, relayout, repaint and the
// fade back in after a flight.
#pragma once
#include <cstdint>

namespace vrel {

struct UiObject;

void pop_screen_dark();
void set_object_interaction(UiObject* object, int32_t interactive);
extern int32_t retree_pending;
void retree();
void repaint_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void fade_in();

}  // namespace vrel
