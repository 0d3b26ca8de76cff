// Installation, the "Object Manager" routing thread and the text cursor.
#include <atomic>

#include "library/graphics/display.h"
#include "library/graphics/text.h"
#include "library/os/application.h"
#include "library/system/exit_list.h"
#include "library/system/input.h"
#include "library/system/keys.h"
#include "library/system/memory.h"
#include "library/graphics/mouse.h"
#include "library/system/threads.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"
#include "library/ui/ui_widgets.h"

namespace vrel {

// cursor_flag asks for a cursor at pixel (cursor_x, cursor_y); cursor_on and cursor_flash are
// derived from it by the flash thread on each round.
int32_t cursor_x = 0, cursor_y = 0, cursor_flag = 0, cursor_on = 0, cursor_flash = 0;

namespace {

constexpr int32_t CURSOR_WIDTH = 3;
constexpr int32_t CURSOR_HEIGHT = 16;

// The corners are inclusive, hence the - 1: a cursor at (10, 20) covers 10 to 12 by 20 to 35.
void repaint_cursor_place() {
  repaint_area(cursor_x, cursor_y, cursor_x + CURSOR_WIDTH - 1, cursor_y + CURSOR_HEIGHT - 1, 0);
}

// Set by the window thread when the program comes back to the front; the
// queue belongs to the cooperative threads, so the repaint waits for the
// Object Manager, woken by an empty event.
std::atomic<int> whole_repaint_asked{0};

// The flag is stored before the event is posted, so the thread that takes the event finds it set.
void ask_for_whole_repaint() {
  whole_repaint_asked.store(1);
  const InputEvent wake{EVENT_CONSUMED, 0, 0, 0, 0};
  intr_post_event(&wake);
}

void object_manager_thread() {
  set_priority(OBJECT_MANAGER_PRIORITY);
  sleep_on(&db_16bit.events_pending);
  for (;;) {
    InputEvent event;
    if (!get_event(&event)) {
      update_mouse_pointer();
      yield();
      continue;
    }
    // The exchange reads and clears in one step, so a request arriving during the repaint is kept
    // for a later event. This test must precede the next one, because the waking event is itself
    // of type EVENT_CONSUMED.
    if (whole_repaint_asked.exchange(0)) {
      repaint_area(video_screen_x_min, video_screen_y_min, video_screen_x_max,
                   video_screen_y_max, 1);
    }
    if (event.type == EVENT_CONSUMED) continue;
    // Counted while routed, so that a notification that yields finds this
    // thread still runnable.
    db_16bit.events_pending.fetch_add(1, std::memory_order_relaxed);
    route_event(&event);
    db_16bit.events_pending.fetch_sub(1, std::memory_order_relaxed);
    quick_yield();
  }
}

}  // namespace

void install_object_manager() {
  install_close_box_sprites();
  install_resize_box_sprites();
  install_menu_font();
  register_key(SCREEN_SHOT_KEY, screen_shot_key);
  display_screen_active = 1;
  register_garbage_collect(garbage_collect_picture_memory);
  create_thread("Object Manager", object_manager_thread);
  create_thread("Update Screen", update_screen_thread);
  create_thread("Display Screen", display_screen_thread);
  create_thread("Cursor Flash", cursor_flash_thread);
  register_exit(destroy_root_object);
  set_repaint_activation_hook(ask_for_whole_repaint);
}

void set_cursor(int32_t x, int32_t y, int32_t flag) {
  // The old place is repainted while its coordinates are still known; the new place is painted by
  // the flash thread's next round.
  repaint_cursor_place();
  cursor_x = x;
  cursor_y = y;
  cursor_flag = flag;
}

// Puts the cursor just behind the text: with x1 at 100 and a text 40 wide it lands at 141, or at
// 144 with UI_MOVE_RIGHT. An object that is null or destroyed switches the cursor off where it
// stands.
void update_keyboard_cursor(UiObject* object) {
  if (!object || object->magic != UI_OBJECT_MAGIC) {
    set_cursor(cursor_x, cursor_y, 0);
    return;
  }
  if (object->text.font) set_text_font(object->text.font);
  const int32_t width = object->text.text ? get_text_string_width(object->text.text) : 0;
  set_cursor(object->x1 + width + ((object->flags & UI_MOVE_RIGHT) ? 4 : 1), object->y1, 1);
}

void cursor_flash_thread() {
  sleep_on(&cursor_flag);
  sleep_on(nullptr);
  for (;;) {
    cursor_on = cursor_flag;
    // While the flag is set this alternates between 1 and 0; once it is clear, both values drop to
    // 0 and the repaint removes the cursor.
    cursor_flash = cursor_flag ? !cursor_flash : 0;
    repaint_cursor_place();
    sleep(CURSOR_FLASH_STEPS);
  }
}

// Lines of 12 and 30 pixels give a width of 30 and two line heights. A trailing '\n' counts as one
// more line, and an empty text still gets one line's height.
void auto_size_text(UiObject* object) {
  if (!object || !object->text.text) return;
  if (object->text.font) set_text_font(object->text.font);
  int32_t widest = 0, line_width = 0;
  int32_t height = get_text_character_height();
  for (const char* c = object->text.text; *c; ++c) {
    if (*c == '\n') {
      height += get_text_character_height();
      line_width = 0;
      continue;
    }
    line_width += get_text_character_width(static_cast<uint8_t>(*c));
    if (line_width > widest) widest = line_width;
  }
  repaint_object(object, 0);
  object->x2 = object->x1 + widest;
  object->y2 = object->y1 + height;
  // The corners have changed, so the drawing list is out of date before the second repaint, which
  // covers the new rectangle.
  retree_pending = 1;
  repaint_object(object, 0);
}

}  // namespace vrel
