// The toolkit's display side. A change queues a dirty rectangle; the
// "Update Screen" thread redraws the objects meeting it into the 800 by 600
// menu screen, and the "Display Screen" thread copies the touched rows to
// the display between taking the pointer off and putting it back (the
// rubber bands lie on the display's overlay, over every copy). Also the stack of shown screens with its fades, the
// toolkit's colours 246 to 252 and the Alt+S menu shot.
#pragma once
#include <cstdint>

#include "library/ui/ui_object.h"

namespace vrel {

struct Fader;
struct Screen;

constexpr int REPAINT_AREA_POOL_SIZE = 128;
// Beyond this many queued, the queue collapses into one rectangle.
constexpr int REPAINT_MERGE_COUNT = 64;
constexpr int32_t MENU_SCREEN_WIDTH = 800;
constexpr int32_t MENU_SCREEN_HEIGHT = 600;
constexpr int UI_PALETTE_COLOURS = 7;  // entries 246 to 252
constexpr int32_t UI_FIRST_COLOUR = 246;
constexpr int SCREEN_STACK_SIZE = 32;
constexpr int RUBBER_LINE_COUNT = 64;
constexpr int32_t FADE_STEPS = 10;
constexpr uint32_t UPDATE_SCREEN_PRIORITY = 1;
constexpr uint32_t DISPLAY_SCREEN_PRIORITY = 10;
constexpr int32_t CURSOR_FLASH_STEPS = 50;

struct RepaintArea {
  RepaintArea* next;
  int32_t in_use;
  int32_t x1, y1, x2, y2;
};

extern RepaintArea repaint_areas[REPAINT_AREA_POOL_SIZE];
extern RepaintArea* repaint_head;
extern RepaintArea* repaint_tail;
extern int32_t repaint_count;
extern int32_t update_required;
extern int32_t max_repaint_count;

extern Screen* menu_screen;
// While 0 the menu screen is not copied to the display.
extern int32_t display_screen_active;
extern int32_t redisplay_screen_x1, redisplay_screen_y1, redisplay_screen_x2,
    redisplay_screen_y2;
extern int32_t redisplay_screen_semaphore;  // 1 while a band is pending
// The band copied by the last display pass.
extern int32_t displayed_screen_y1, displayed_screen_y2;

extern int32_t rubber_box;
extern int32_t rubber_box_x1, rubber_box_y1, rubber_box_x2, rubber_box_y2;
extern int32_t rubber_line[RUBBER_LINE_COUNT];
extern int32_t rubber_line_x1[RUBBER_LINE_COUNT], rubber_line_y1[RUBBER_LINE_COUNT];
extern int32_t rubber_line_x2[RUBBER_LINE_COUNT], rubber_line_y2[RUBBER_LINE_COUNT];
extern int32_t rubber_lines;

// 1: windows follow the pointer while dragged; 0: a rubber box is dragged.
extern int32_t ui_continuous_move;

extern UiObject* screen_stack[SCREEN_STACK_SIZE];
extern int32_t screen_stack_pointer;
extern Fader* fade_to_black;

extern const uint8_t ui_standard_palette[UI_PALETTE_COLOURS * 3];
// Seven RGB triples replacing the standard toolkit colours, or null.
extern const uint8_t* ui_user_palette;

// What the fades wait on between steps: the vertical retrace, unless a test
// counts the steps instead.
using RetraceRoutine = void (*)();
extern RetraceRoutine ui_vertical_retrace;

// Repainting.
void repaint_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t priority);
void repaint_object(UiObject* object, int32_t priority);
// Empties the queue and returns every entry to the pool.
void clear_repaint_queue();
void set_display_screen_active();
void set_display_screen_inactive();

// The menu screen the toolkit draws into; made by the Update Screen thread.
void create_menu_screen();
void destroy_menu_screen();
// One rectangle off the queue, redrawn and handed to the display.
void update_screen();
void redisplay_screen(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
// One copy of the pending band to the display.
void do_display_screen();

// Rubber bands, in display coordinates, XORed onto the display's overlay:
// drawing one again takes it off exactly, whatever was copied beneath.
void display_rubber_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void remove_rubber_box();
// An index outside 0 to 63 does nothing.
void display_rubber_line(int32_t index, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void remove_rubber_line(int32_t index);
void remove_all_rubber_lines();
// The pointer off the display with its on-count held at 0 (returned), and
// back again with that count.
int32_t take_pointer_off_display();
void put_pointer_back_on_display(int32_t count);

// The screen stack.
void push_screen(UiObject* object);
void push_screen_dark(UiObject* object);
void pop_screen();
void pop_screen_dark();
void fade_out();
void fade_in();

// `rgb` holds UI_PALETTE_COLOURS triples of 8-bit components, or is null
// for the standard colours; it must stay valid.
void set_ui_palette(const uint8_t* rgb);
void update_ui_palette();

// Keys.
void do_screen_shot();
void toggle_continuous_move();
int screen_shot_key(int32_t key, struct KeyBinding* binding);
int continuous_move_key(int32_t key, struct KeyBinding* binding);
constexpr int32_t SCREEN_SHOT_KEY = 4127;      // Alt+S
constexpr int32_t CONTINUOUS_MOVE_KEY = 4146;  // Alt+M

// The toolkit's threads.
void update_screen_thread();
void display_screen_thread();
void cursor_flash_thread();

}  // namespace vrel
