/*
 * Switches between full screens, which are children of the root object, and remembers the way back
 * on a stack. A switch hides the other children, makes the wanted one displayable and queues a
 * repaint or leaves it to that call. The plain versions wrap this in a fade: out to black first,
 * then a wait on Idle, then back in. The dark versions do no fading and make the change between
 * forbid and permit instead. Screens that are left are hidden, not destroyed.
 */
#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/system/threads.h"
#include "library/ui/ui_repaint.h"

namespace vrel {

UiObject* screen_stack[SCREEN_STACK_SIZE] = {};
int32_t screen_stack_pointer = 0;
Fader* fade_to_black = nullptr;
RetraceRoutine ui_vertical_retrace = wait_for_vertical_retrace;

const uint8_t ui_standard_palette[UI_PALETTE_COLOURS * 3] = {
    66,  97,  100,  // darkest shade: outer corner of surrounds
    76,  112, 116,  // dark edge
    135, 169, 171,  // mid corner
    102, 151, 154,  // default object colour
    178, 203, 204,  // light edge
    255, 255, 255,  // text, cursor, highlight corner
    0,   127, 127,  // dark teal
};
const uint8_t* ui_user_palette = nullptr;

namespace {

constexpr int32_t POP_WAIT_STEPS = 20;

void clear_keyboard_and_cursor() {
  keyboard_object = nullptr;
  update_keyboard_cursor(nullptr);
}

// Only hides: the caller makes `shown` displayable itself, after the fade where there is one.
void show_only(UiObject* shown) {
  if (!root_object) return;
  for (UiObject* child = root_object->first_child; child; child = child->next_sibling) {
    if (child != shown) set_object_displayable(child, 0);
  }
}

void repaint_whole_display() {
  repaint_area(video_screen_x_min, video_screen_y_min, video_screen_x_max, video_screen_y_max, 1);
}

// A screen already on the stack is not added twice: the stack is cut back to it. With A, B, C
// stacked, pushing B leaves A, B, so a later pop goes to A.
void stack_screen(UiObject* screen) {
  for (int32_t i = 0; i < screen_stack_pointer; ++i) {
    if (screen_stack[i] == screen) {
      screen_stack_pointer = i;
      break;
    }
  }
  if (screen_stack_pointer < SCREEN_STACK_SIZE) screen_stack[screen_stack_pointer++] = screen;
}

}  // namespace

void set_ui_palette(const uint8_t* rgb) { ui_user_palette = rgb; }

void update_ui_palette() {
  set_palette_colours(ui_user_palette ? ui_user_palette : ui_standard_palette, UI_FIRST_COLOUR,
                      UI_PALETTE_COLOURS, 1);
}

void fade_out() {
  // Made on first use and kept, so later fades only change its level.
  if (!fade_to_black) fade_to_black = create_fader(FADER_TOWARDS_COLOUR, 0, 0, 256, 0, 0, 0, 0);
  for (int64_t k = 0; k < FADE_STEPS; ++k) {
    // The steps run from 0 to nine tenths of the full level; full black is set after the loop. The
    // product is 64 bits wide so it cannot overflow before the division.
    set_fader_level(fade_to_black, static_cast<int32_t>(k * FADER_LEVEL_FULL / FADE_STEPS), 1);
    ui_vertical_retrace();
  }
  set_fader_level(fade_to_black, FADER_LEVEL_FULL, 1);
}

void fade_in() {
  if (fade_to_black) set_fader_level(fade_to_black, 0, 1);
}

// A null screen is no screen to show: nothing happens.
void push_screen(UiObject* screen) {
  if (!screen || screen->magic != UI_OBJECT_MAGIC) return;
  clear_keyboard_and_cursor();
  stack_screen(screen);
  show_only(screen);
  fade_out();
  set_object_displayable(screen, 1);
  repaint_whole_display();
  // Cleared before the wait, so that an earlier run of Idle does not count. The wait stands
  // between queueing the repaint and fading in.
  has_been_idle = 0;
  sleep_on_idle();
  fade_in();
}

void push_screen_dark(UiObject* screen) {
  if (!screen || screen->magic != UI_OBJECT_MAGIC) return;
  forbid();
  clear_keyboard_and_cursor();
  stack_screen(screen);
  show_only(screen);
  set_object_displayable(screen, 1);
  repaint_whole_display();
  permit();
}

// With fewer than two screens stacked there is nothing to go back to: the
// shown screen stays.
void pop_screen() {
  clear_keyboard_and_cursor();
  if (screen_stack_pointer < 2) return;
  // Drops the top entry and reads the one below it: a pointer of 3 becomes 2 and entry 1 is shown.
  // The test for two screens keeps the index from going below 0.
  UiObject* screen = screen_stack[--screen_stack_pointer - 1];
  show_only(screen);
  fade_out();
  set_object_displayable(screen, 1);
  repaint_whole_display();
  has_been_idle = 0;
  // Only a cooperative thread can wait for Idle to have run.
  while (!has_been_idle && get_current_thread_id() != 0) sleep(POP_WAIT_STEPS);
  fade_in();
}

void pop_screen_dark() {
  if (screen_stack_pointer < 2) return;
  forbid();
  UiObject* screen = screen_stack[--screen_stack_pointer - 1];
  show_only(screen);
  set_object_displayable(screen, 1);
  permit();
}

}  // namespace vrel
