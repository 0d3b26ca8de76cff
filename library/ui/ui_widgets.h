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

void reset_menu_object(UiObject* menu);
void add_menu_text_to(UiObject* menu, int32_t value, const char* text);
void add_menu_line_to(UiObject* menu);

void set_object_picture_file(UiObject* object, const char* file_name);
// Frees the picture memory of every picture object in the sibling list and
// below it that is not displayed.
void free_picture_memory(UiObject* first);
// The memory collector: free_picture_memory over the whole tree.
int garbage_collect_picture_memory(std::size_t size);

}  // namespace vrel
