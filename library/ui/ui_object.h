// Toolkit objects: every menu screen, dialog, button and picture is a
// UiObject in one tree. Siblings stack top-most first in three layers; the
// layout is computed lazily into a flat drawing list; the "Object Manager"
// thread routes input to the objects, which hand it to their kind's handler
// and then to the creator's callback.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include "library/graphics/display.h"  // MousePointer
#include "library/graphics/palette.h"  // FillPattern
#include "library/graphics/text.h"     // Font
#include "library/system/input.h"      // InputEvent

namespace vrel {

struct Screen;
struct Sprite;

constexpr int32_t UI_OBJECT_MAGIC = 48407;
// Every menu screen with the lobby, the payload panel and the map's boxes
// comes to over 1000 objects; room for twice that.
constexpr int UI_OBJECT_POOL_SIZE = 2048;
constexpr int UI_OBJECT_NAME_SIZE = 32;  // 31 characters and a terminator

constexpr uint32_t OBJECT_MANAGER_PRIORITY = 50;

enum UiObjectKind : int32_t {
  UI_AREA = 0,
  UI_BLOCK = 1,
  UI_BOX = 2,
  UI_BUTTON = 3,
  UI_CLOSE_BOX = 4,
  UI_GRAPHIC = 5,
  UI_MENU = 6,
  UI_MENU_LINE = 7,
  UI_MENU_TEXT = 8,
  UI_PUSH_BUTTON = 9,
  UI_RADIO_BUTTON = 10,
  UI_RESIZE_BOX = 11,
  UI_TEXT = 12,
  UI_VERTICAL_SCROLL_BAR = 13,
  UI_HORIZONTAL_SCROLL_BAR = 14,
  UI_NUMBER = 15,
  UI_PICTURE = 16,
  UI_SPRITE = 17,
  UI_KIND_COUNT = 18,
};

// Flag bits.
constexpr uint32_t UI_DISPLAYABLE = 1u << 0;
constexpr uint32_t UI_HAS_CLOSE_BOX = 1u << 1;
constexpr uint32_t UI_HAS_RESIZE_BOX = 1u << 2;
constexpr uint32_t UI_MOVEABLE = 1u << 3;
constexpr uint32_t UI_SELECTABLE = 1u << 4;
constexpr uint32_t UI_DEFAULT_MENU = 1u << 5;
constexpr uint32_t UI_DEFAULT_ACTION = 1u << 6;
constexpr uint32_t UI_NOTIFY_WHEN_REDRAWN = 1u << 7;
constexpr uint32_t UI_RESIZED = 1u << 8;
constexpr uint32_t UI_BACKGROUND = 1u << 11;
constexpr uint32_t UI_FOREGROUND = 1u << 12;
constexpr uint32_t UI_CLEAR = 1u << 14;
constexpr uint32_t UI_INTERACTION = 1u << 15;
constexpr uint32_t UI_UP_DOWN = 1u << 16;
constexpr uint32_t UI_MOVE_RIGHT = 1u << 17;
constexpr uint32_t UI_TEXT_LINES_VALID = 1u << 19;
constexpr uint32_t UI_JUSTIFIED = 1u << 20;
constexpr uint32_t UI_DESTROY_SOON = 1u << 21;
constexpr uint32_t UI_NO_BORDER = 1u << 22;
// Displayable, moveable, default action, interaction, and bit 18.
constexpr uint32_t UI_CREATION_FLAGS = 0x48049;

constexpr FillPattern UI_DEFAULT_COLOUR = 0xF9F9F9F9;
constexpr FillPattern UI_DEFAULT_TEXT_COLOUR = 0xFBFBFBFB;

// Selected lines of a multiple-line text: 8 bytes at first, never above
// line UI_MAX_SELECTED_LINE.
constexpr int32_t UI_SELECTION_BYTES = 8;
constexpr int32_t UI_MAX_SELECTED_LINE = 8191;

using UiNotifyRoutine = void (*)(struct UiObject* object, InputEvent* event);

// The kind words of the text kinds (button, menu text, push button, radio
// button, text).
struct UiTextFields {
  char* text;                // owned, zero-terminated, lines split at '\n'
  const Font* font;
  int32_t start_line;        // first shown line
  int32_t* line_table;       // owned: where each line starts in the text
  int32_t line_count;
  int32_t selected_line;     // or the bitmap's size in bytes with multiple lines
  uint8_t* selection;        // owned: bit 7 - n % 8 of byte n / 8 is line n
  FillPattern text_colour;
  int32_t shadowed;
};

struct UiScrollFields {
  int32_t range_min, range_max;
  int32_t slider_position, slider_size;
};

struct UiNumberFields {
  int32_t units;      // place value shown: 1, 10, 100 ...
  int32_t* value;     // the integer the digits edit together
  int32_t min_value, max_value;
};

// The picture kind and the buttons that show a picture file.
struct UiPictureFields {
  int32_t width;
  int32_t odd_width;
  int32_t height;
  int32_t body_size;
  int32_t text_stencil;
  int32_t start_line;
  int32_t display_height;  // rows shown; 0 to the object's bottom
  int32_t compression;
  uint8_t* body;           // owned, compressed
  uint8_t* cmap;           // owned, 768 bytes
  int32_t cmap_colours;    // how many of them the file gave
  char* file_name;         // owned
};

struct UiObject {
  int32_t magic;
  int32_t kind;
  UiObject* parent;
  UiObject* first_child;       // the top-most child
  UiObject* previous_sibling;  // the one above; filled in by the layout
  UiObject* next_sibling;      // the one below
  int32_t x1, y1, x2, y2;      // inclusive, display pixels
  int32_t visible_x1, visible_y1, visible_x2, visible_y2;
  uint32_t notify_mask;        // bit n: the callback sees events of type n
  UiNotifyRoutine callback;
  char name[UI_OBJECT_NAME_SIZE];
  void* screen_or_sprite;      // Screen (graphic, picture kinds) or Sprite
  uint32_t thread;
  int32_t displayed;
  uint32_t flags;
  int32_t part_palette;
  int32_t on;
  FillPattern colour;
  intptr_t item;               // a menu item's value; a menu's owner
  const MousePointer* mouse_pointer;
  UiTextFields text;
  UiScrollFields scroll;
  UiNumberFields number;
  UiPictureFields picture;
};

// One entry of the drawing list: the visible rectangle and the object.
struct ObjectRedraw {
  int32_t x1, y1, x2, y2;
  UiObject* object;
};

// The attribute tags; each is followed by its arguments, a list ends with 0.
enum UiAttributeTag : int32_t {
  TAG_END = 0,
  TAG_POSITION = 1,
  TAG_POSITION_CLIP = 2,
  TAG_MOVE = 3,
  TAG_CENTRE = 4,
  TAG_SIZE = 5,
  TAG_CLIENT_AREA = 6,
  TAG_PARENT_AREA = 7,
  TAG_AUTO_SIZE = 8,
  TAG_FIT_TO_PARENT = 9,
  TAG_RANGE = 10,
  TAG_SLIDER = 11,
  TAG_SCROLL = 12,
  TAG_ON = 13,
  TAG_COLOUR = 14,
  TAG_ITEM = 15,
  TAG_TOP = 16,
  TAG_INTERACTION = 17,
  TAG_FOREGROUND = 18,
  TAG_BACKGROUND = 19,
  TAG_DISPLAYABLE = 20,
  TAG_MOVEABLE = 21,
  TAG_SELECTABLE = 22,
  TAG_MULTIPLE_LINES = 23,
  TAG_CLEAR = 24,
  TAG_PART_PALETTE = 25,
  TAG_UP_DOWN = 26,
  TAG_MOVE_RIGHT = 27,
  TAG_DEFAULT_MENU = 28,
  TAG_DEFAULT_ACTION = 29,
  TAG_THREAD = 30,
  TAG_LOW_PRIORITY = 31,
  TAG_HIGH_PRIORITY = 32,
  TAG_NOTIFY = 33,
  TAG_NOTIFY_ONLY = 34,
  TAG_NOTIFY_ALSO = 35,
  TAG_NOTIFY_NOT = 36,
  TAG_NOTIFY_WHEN_REDRAW = 37,
  TAG_MOUSE = 38,
  TAG_SPRITE = 39,
  TAG_FONT = 40,
  TAG_TEXT = 41,
  TAG_ADD_TEXT = 42,
  TAG_TEXT_FILE = 43,
  TAG_TEXT_FILE_WITH_INDEX = 44,
  TAG_TEXT_START_LINE = 45,
  TAG_TEXT_SELECTED_LINE = 46,
  TAG_TEXT_JUSTIFY = 47,
  TAG_TEXT_COLOUR = 48,
  TAG_TEXT_SET_LINE_SELECTED = 49,
  TAG_TEXT_SHADOWED = 50,
  TAG_ADD_MENU_LINE = 51,
  TAG_ADD_MENU_TEXT = 52,
  TAG_CLOSE_BOX = 53,
  TAG_RESIZE_BOX = 54,
  TAG_UNITS = 55,
  TAG_VALUE = 56,
  TAG_MIN_VALUE = 57,
  TAG_MAX_VALUE = 58,
  TAG_PICTURE_FILE = 59,
  TAG_SCREEN = 60,
  TAG_PICTURE_TEXT = 62,
  TAG_PICTURE_START_LINE = 63,
  TAG_PICTURE_DISPLAY_HEIGHT = 64,
  TAG_NO_BORDER = 65,
};

// A tag list is a run of words: tags, their arguments (integers, pointers,
// routines) and the closing 0. The list's length travels with it, so a list
// cut short is refused instead of read past.
using UiTagWord = intptr_t;

template <typename T>
UiTagWord ui_tag_word(T value) {
  if constexpr (std::is_null_pointer_v<T>) {
    return 0;
  } else if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<UiTagWord>(value);
  } else {
    static_assert(std::is_integral_v<T> || std::is_enum_v<T>, "tag words are integers or pointers");
    return static_cast<UiTagWord>(value);
  }
}

// Module state.
extern UiObject ui_objects[UI_OBJECT_POOL_SIZE];
extern UiObject* root_object;
// 1 while root_object is set: threads that need the tree wait on it.
extern int32_t root_object_exists;
extern UiObject* mouse_object;
extern UiObject* keyboard_object;
extern UiObject* captured_object;
extern int32_t retree_pending;
extern ObjectRedraw object_redraws[UI_OBJECT_POOL_SIZE];
extern int32_t object_count;
extern int32_t max_object_count;
extern int32_t cursor_x, cursor_y, cursor_flag, cursor_on, cursor_flash;

// Installation: the toolkit's sprites and menu font, Alt+S, the picture
// memory collector, the four toolkit threads and the tree's destruction at
// exit.
void install_object_manager();

UiObject* create_object_with_tags(int32_t kind, UiObject* parent, const char* name,
                                  const UiTagWord* tags, int32_t count);
void set_attr_pargs(UiObject* object, const UiTagWord* tags, int32_t count);

// create_object(kind, parent, name, tag, arguments..., 0)
template <typename... Tags>
UiObject* create_object(int32_t kind, UiObject* parent, const char* name, Tags... tags) {
  const UiTagWord words[] = {ui_tag_word(tags)..., 0};
  return create_object_with_tags(kind, parent, name, words,
                                 static_cast<int32_t>(sizeof words / sizeof words[0]));
}

template <typename... Tags>
void set_attr(UiObject* object, Tags... tags) {
  const UiTagWord words[] = {ui_tag_word(tags)..., 0};
  set_attr_pargs(object, words, static_cast<int32_t>(sizeof words / sizeof words[0]));
}

void destroy_object(UiObject* object);
// Destroyed right after the notification being delivered to it.
void destroy_object_soon(UiObject* object);
void destroy_root_object();

void object_top(UiObject* object);
void object_back(UiObject* object);
// (x, y) relative to the parent's top-left.
void move_object(UiObject* object, int32_t x, int32_t y);
// Width and height are one less than the pixel counts.
void resize_object(UiObject* object, int32_t width, int32_t height);
void retree();
UiObject* get_object_at(int32_t x, int32_t y);
void change_object(int32_t x, int32_t y);
void notify(UiObject* object, InputEvent* event);
// Routes one event taken from the ring as the Object Manager does.
void route_event(InputEvent* event);

void create_screen_for_object(UiObject* object);
void resize_screen_for_object(UiObject* object);
void destroy_screen_for_object(UiObject* object);

void set_cursor(int32_t x, int32_t y, int32_t flag);
void update_keyboard_cursor(UiObject* object);
// Width to the longest line, height to the line count times the line height.
void auto_size_text(UiObject* object);

// The setters behind the tags that other modules call by name.
void set_object_displayable(UiObject* object, int32_t displayable);
void set_object_on(UiObject* object, int32_t on);
void set_object_text(UiObject* object, const char* text);
void add_object_text(UiObject* object, const char* text);
void set_object_position(UiObject* object, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// The position is clamped into the scroll bar's range.
void set_object_slider(UiObject* object, int32_t position, int32_t size);
void set_object_mouse(UiObject* object, const MousePointer* shape);
void set_object_colour(UiObject* object, FillPattern colour);
void set_object_interaction(UiObject* object, int32_t on);
void set_object_notify(UiObject* object, UiNotifyRoutine routine);
void set_object_sprite(UiObject* object, void* sprite);
void set_object_text_start_line(UiObject* object, int32_t line);
void set_object_text_selected_line(UiObject* object, int32_t line);
void set_object_text_justify(UiObject* object, int32_t on);
// A number's limits; its integer is clamped into them.
void set_object_min_value(UiObject* object, int32_t minimum);
void set_object_max_value(UiObject* object, int32_t maximum);
// A text or picture object sets the scroll bar's range and slider from itself.
void scroll_object(UiObject* object, UiObject* scroll_bar);

// Accessors; coordinates relative to the parent are absolute for the root.
int32_t get_object_x(const UiObject* object);
int32_t get_object_y(const UiObject* object);
int32_t get_object_left(const UiObject* object);
int32_t get_object_top(const UiObject* object);
int32_t get_object_right(const UiObject* object);
int32_t get_object_bottom(const UiObject* object);
int32_t get_object_relative_y(const UiObject* object, int32_t y);
int32_t get_object_width(const UiObject* object);
int32_t get_object_height(const UiObject* object);
UiObject* get_object_parent(const UiObject* object);
int32_t get_object_on(const UiObject* object);
intptr_t get_object_item(const UiObject* object);
Screen* get_object_screen(const UiObject* object);
Sprite* get_object_sprite(const UiObject* object);
const char* get_object_text(const UiObject* object);
const Font* get_object_font(const UiObject* object);
int32_t get_object_range_min(const UiObject* object);
int32_t get_object_range_max(const UiObject* object);
int32_t get_object_slider_position(const UiObject* object);
int32_t get_object_min_value(const UiObject* object);
int32_t get_object_text_start_line(const UiObject* object);
int32_t get_object_text_selected_line(const UiObject* object);
int32_t get_object_displayable(const UiObject* object);
int32_t get_object_displayed(UiObject* object);
// 0 for a line outside the bitmap, below 0 included.
int32_t get_object_text_line_selected(const UiObject* object, int32_t line);

}  // namespace vrel
