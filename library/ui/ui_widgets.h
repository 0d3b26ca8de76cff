// The widget kinds' shared pieces: the box sprites, the menu font, pop-up
// menus and picture files.
#pragma once
#include <cstddef>
#include <cstdint>

#include "library/graphics/sprites.h"
#include "library/graphics/text.h"
#include "library/ui/ui_object.h"

namespace vrel {

inline constexpr const char* CLOSE_ON_SPRITE_FILE = "uidata\\closeon.bm";
inline constexpr const char* CLOSE_OFF_SPRITE_FILE = "uidata\\closeoff.bm";
inline constexpr const char* RESIZE_ON_SPRITE_FILE = "uidata\\resizing.bm";
inline constexpr const char* RESIZE_OFF_SPRITE_FILE = "uidata\\resize.bm";

extern Sprite close_box_on_sprite, close_box_off_sprite;
extern Sprite resize_box_on_sprite, resize_box_off_sprite;
extern Font menu_font;
// Where the next item of the menu being built goes.
extern int32_t menu_item_y;

void install_close_box_sprites();
void install_resize_box_sprites();
void install_menu_font();

// Opens a pop-up menu for the owner at display point (x, y); the tags add
// its items and its callback, which acts on the owner (the menu's item).
UiObject* create_menu_with_tags(UiObject* owner, int32_t x, int32_t y, const UiTagWord* tags,
                                int32_t count);
template <typename... Tags>
UiObject* create_menu(UiObject* owner, int32_t x, int32_t y, Tags... tags) {
  const UiTagWord words[] = {ui_tag_word(tags)..., 0};
  return create_menu_with_tags(owner, x, y, words,
                               static_cast<int32_t>(sizeof words / sizeof words[0]));
}
void place_menu_at(UiObject* menu, int32_t x, int32_t y);
void reset_menu_object(UiObject* menu);
void add_menu_text_to(UiObject* menu, int32_t value, const char* text);
void add_menu_line_to(UiObject* menu);

// Dragging a box, pressing a button, resizing a window: one at a time.
struct WidgetPress {
  int32_t moving;
  int32_t grab_x, grab_y;
  const MousePointer* saved_pointer;
  int32_t was_on;
  int32_t resize_x, resize_y;  // pointer to the window's bottom-right corner
  int32_t wanted_width, wanted_height;
};
extern WidgetPress widget_press;
constexpr int32_t MINIMUM_RESIZE = 64;

// The pointer events the widgets' state machines turn on.
inline bool is_press(const InputEvent* e, int32_t button) {
  return e->type == EVENT_MOUSE_BUTTON && e->z == button;
}
inline bool is_release(const InputEvent* e) { return e->type == EVENT_MOUSE_BUTTON && e->z == 0; }
inline bool is_over(const UiObject* o, int32_t x, int32_t y) {
  return x >= o->x1 && x <= o->x2 && y >= o->y1 && y <= o->y2;
}
// A menu's callback: the owner the choice acts on, or null when the event
// is no choice or the owner has gone.
inline UiObject* chosen_for(UiObject* menu, const InputEvent* e) {
  if (e->type != EVENT_ACTION) return nullptr;
  UiObject* owner = reinterpret_cast<UiObject*>(menu->item);
  return owner && owner->magic == UI_OBJECT_MAGIC ? owner : nullptr;
}

// This radio button on, every radio-button sibling off.
void do_radio_button_push(UiObject* button);

// Text layout: the line table, rebuilt when the lines are invalid.
void reline_text(UiObject* object);
void scroll_text_object(UiObject* object, UiObject* scroll_bar);
void set_object_text_start_character(UiObject* object, int32_t offset);

// Number spinners.
void do_number_push(UiObject* number);
void do_number_pop(UiObject* number);

// Scroll-bar slider, in rows (vertical) or columns (horizontal).
struct SliderSpan {
  int32_t start, end;
};
SliderSpan get_slider_span(const UiObject* bar, int32_t low, int32_t high);

void set_object_picture_file(UiObject* object, const char* file_name);
void load_object_picture_file(UiObject* object);
void uncompress_picture(UiObject* object);
void scroll_picture_object(UiObject* object, UiObject* scroll_bar);
// Colours a picture's palette sets by its part palette: first and count
// (count 0 for none).
void get_part_palette_range(int32_t part_palette, int32_t* first, int32_t* count);
// Frees the picture memory of every picture object in the sibling list and
// below it that is not displayed.
void free_picture_memory(UiObject* first);
// One object's compressed picture, palette and decoded screen.
void free_picture_memory_of(UiObject* object);
// The memory collector: free_picture_memory over the whole tree.
int garbage_collect_picture_memory(std::size_t size);

}  // namespace vrel
