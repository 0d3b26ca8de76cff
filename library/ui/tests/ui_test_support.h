// Toolkit fixtures: a 640 by 480 display extent, the menu screen, and small
// trees of objects whose events are recorded.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/system/keys.h"
#include "library/system/threads.h"
#include "library/testkit/test_support.h"
#include "library/ui/ui_object.h"
#include "library/ui/ui_repaint.h"

namespace vrel::ui_test {

// An event as a callback saw it, with the object's name.
struct SeenEvent {
  std::string object;
  int32_t type, z, x, y;
  bool operator==(const SeenEvent&) const = default;
};

inline std::vector<SeenEvent> seen;

inline void record_event(UiObject* object, InputEvent* event) {
  seen.push_back({object->name, event->type, event->z, event->x, event->y});
}

inline std::vector<int32_t> seen_types(const std::string& object) {
  std::vector<int32_t> types;
  for (const SeenEvent& e : seen) {
    if (e.object == object) types.push_back(e.type);
  }
  return types;
}

inline void use_display_extent(int32_t width, int32_t height) {
  video_screen_width = width;
  video_screen_height = height;
  video_screen_x_min = 0;
  video_screen_y_min = 0;
  video_screen_x_max = width - 1;
  video_screen_y_max = height - 1;
}

// A root covering the display, with the menu screen ready to draw into.
inline UiObject* make_root(int32_t width = 640, int32_t height = 480) {
  use_display_extent(width, height);
  create_menu_screen();
  return create_object(UI_AREA, nullptr, "Root", TAG_POSITION, 0, 0, width - 1, height - 1,
                       TAG_COLOUR, 0x10101010, TAG_NOTIFY, record_event, 0);
}

// Every queued rectangle, head first.
inline std::vector<std::vector<int32_t>> queued_areas() {
  std::vector<std::vector<int32_t>> areas;
  for (RepaintArea* a = repaint_head; a; a = a->next) areas.push_back({a->x1, a->y1, a->x2, a->y2});
  return areas;
}

inline void redraw_everything() {
  while (repaint_head) update_screen();
}

inline uint8_t menu_pixel(int32_t x, int32_t y) {
  return menu_screen->pixels[y * (menu_screen->width + menu_screen->modulo) + x];
}

// The menu screen's top-left corner as a picture, with the palette made
// from the base palette and the toolkit's colours.
inline void dump_menu_screen(const std::string& suffix, int32_t width, int32_t height) {
  uint8_t palette[256 * 3];
  for (int i = 0; i < 256; ++i) {
    palette[i * 3] = palette[i * 3 + 1] = palette[i * 3 + 2] = static_cast<uint8_t>(i);
  }
  const uint8_t* ui = ui_user_palette ? ui_user_palette : ui_standard_palette;
  for (int i = 0; i < UI_PALETTE_COLOURS * 3; ++i) palette[UI_FIRST_COLOUR * 3 + i] = ui[i];
  test_support::write_test_picture(test_support::test_picture_name(suffix), menu_screen->pixels,
                                   width, height, menu_screen->width + menu_screen->modulo,
                                   palette);
}

// Each case leaves the toolkit as a fresh program has it: no threads, no
// objects, nothing queued for repaint, no key bindings.
inline void restore_toolkit() {
  close_cooperative_threads();
  for (UiObject& object : ui_objects) {
    if (object.magic == UI_OBJECT_MAGIC && !object.parent) destroy_object(&object);
  }
  root_object = mouse_object = keyboard_object = captured_object = nullptr;
  object_count = max_object_count = 0;
  for (UiObject*& screen : screen_stack) screen = nullptr;
  screen_stack_pointer = 0;
  ui_vertical_retrace = wait_for_vertical_retrace;
  ui_continuous_move = 1;
  clear_repaint_queue();
  destroy_key_mappings();
  seen.clear();
}
inline const bool toolkit_restored = test_support::restore_after_each_case(restore_toolkit);

}  // namespace vrel::ui_test
