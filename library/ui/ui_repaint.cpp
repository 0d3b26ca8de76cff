/*
 * Collects the screen areas that need repainting, redraws the objects in them on an off-screen
 * menu screen and sends the changed rows to the display. repaint_area clips a rectangle and queues
 * only the parts not queued yet. The update thread takes one rectangle at a time, draws the
 * entries of object_redraws that meet it and passes it to redisplay_screen, which widens the
 * pending area and raises redisplay_screen_semaphore. The display thread waits for that flag and
 * for display_screen_active, then sends the rows. It also has to wait for the update thread to
 * create menu_screen.
 */
#include "library/ui/ui_repaint.h"

#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/graphics/display.h"
#include "library/graphics/lines.h"
#include "library/graphics/picture.h"
#include "library/graphics/screen.h"
#include "library/system/exit_list.h"
#include "library/system/keys.h"
#include "library/graphics/mouse.h"
#include "library/system/threads.h"
#include "library/ui/ui_clipped_drawing.h"
#include "library/ui/ui_kinds.h"

namespace vrel {

RepaintArea repaint_areas[REPAINT_AREA_POOL_SIZE];
// Queued rectangles do not overlap one another: add_piecewise cuts away what is already covered
// before it appends.
RepaintArea* repaint_head = nullptr;
RepaintArea* repaint_tail = nullptr;
int32_t repaint_count = 0;
// Counts the queued rectangles plus the one being drawn, since update_screen lowers it only after
// drawing.
int32_t update_required = 0;
int32_t max_repaint_count = 0;

Screen* menu_screen = nullptr;
int32_t display_screen_active = 0;
int32_t redisplay_screen_x1 = 0, redisplay_screen_y1 = 0, redisplay_screen_x2 = 0,
        redisplay_screen_y2 = 0;
int32_t redisplay_screen_semaphore = 0;
// The rows of the previous redisplay, which do_display_screen sends again together with the new
// ones.
int32_t displayed_screen_y1 = 0, displayed_screen_y2 = 0;

int32_t ui_continuous_move = 1;

namespace {

constexpr const char* CONTINUOUS_MOVE_PREFERENCE = "UI Continuous Move";
constexpr int32_t MENU_SHOT_WIDTH = 640;
constexpr int32_t MENU_SHOT_HEIGHT = 480;
constexpr int32_t MENU_SHOT_TRANSPARENT_COLOUR = 80;
constexpr uint8_t CURSOR_COLOUR = 251;

struct Rectangle {
  int32_t x1, y1, x2, y2;
};

bool contains(const RepaintArea& outer, const Rectangle& inner) {
  return outer.x1 <= inner.x1 && outer.y1 <= inner.y1 && outer.x2 >= inner.x2 &&
         outer.y2 >= inner.y2;
}

// Edges are inclusive: columns 0 to 9 and 9 to 20 overlap, 0 to 9 and 10 to 20 do not.
bool overlaps(const RepaintArea& a, const Rectangle& b) {
  return a.x1 <= b.x2 && a.x2 >= b.x1 && a.y1 <= b.y2 && a.y2 >= b.y1;
}

// Searches the fixed pool for an unused entry. Callers must still test for null, the result when
// the pool is used up.
RepaintArea* allocate_area() {
  for (RepaintArea& area : repaint_areas) {
    if (!area.in_use) {
      area.in_use = 1;
      area.next = nullptr;
      return &area;
    }
  }
  VREL_FATAL("Cannot Allocate Repaint Area");
  return nullptr;
}

// The in_use test catches an entry being released twice.
void free_area(RepaintArea* area) {
  if (!area || !area->in_use) {
    VREL_FATAL("Cannot Free Repaint Area");
    return;
  }
  area->in_use = 0;
  area->next = nullptr;
}

// Does not look for overlaps; the caller must have ruled them out.
void append_area(const Rectangle& r) {
  RepaintArea* area = allocate_area();
  if (!area) return;
  area->x1 = r.x1;
  area->y1 = r.y1;
  area->x2 = r.x2;
  area->y2 = r.y2;
  if (repaint_tail) {
    repaint_tail->next = area;
  } else {
    repaint_head = area;
  }
  repaint_tail = area;
  ++repaint_count;
  ++update_required;
  if (repaint_count > max_repaint_count) max_repaint_count = repaint_count;
}

// Detaches the whole queue; the caller frees its entries.
RepaintArea* take_queue() {
  RepaintArea* first = repaint_head;
  // Subtracts the queued entries only, so a rectangle being drawn stays counted: with 3 queued and
  // a count of 4, 1 remains.
  update_required -= repaint_count;
  if (update_required < 0) update_required = 0;
  repaint_head = repaint_tail = nullptr;
  repaint_count = 0;
  return first;
}

// Queues r without the parts already covered, calling itself for each remaining piece. An r that
// lies wholly inside a queued rectangle adds nothing.
void add_piecewise(Rectangle r) {
  // A long queue is collapsed into one bounding box with r, which limits the use of the pool at
  // the price of redrawing more. {0,0,9,9} and {20,20,29,29} become {0,0,29,29}.
  if (repaint_count > REPAINT_MERGE_COUNT) {
    for (RepaintArea* area = take_queue(); area;) {
      RepaintArea* next = area->next;
      if (area->x1 < r.x1) r.x1 = area->x1;
      if (area->y1 < r.y1) r.y1 = area->y1;
      if (area->x2 > r.x2) r.x2 = area->x2;
      if (area->y2 > r.y2) r.y2 = area->y2;
      free_area(area);
      area = next;
    }
  }
  // All entries are tested for containment before any cutting, so that r is not split against one
  // entry when a later one covers it whole.
  for (RepaintArea* area = repaint_head; area; area = area->next) {
    if (contains(*area, r)) return;
  }
  for (RepaintArea* area = repaint_head; area; area = area->next) {
    if (!overlaps(*area, r)) continue;
    // The parts outside the overlap: above and below across the full
    // width, left and right across the overlap's rows.
    const RepaintArea q = *area;
    // With q at {10,10,19,19} and r at {5,5,14,14}, top is 10 and bottom 14. That queues
    // {5,5,14,9} above and {5,10,9,14} on the left. q has to be a copy, because a nested call may
    // merge the queue and free the entry.
    const int32_t top = r.y1 > q.y1 ? r.y1 : q.y1;
    const int32_t bottom = r.y2 < q.y2 ? r.y2 : q.y2;
    if (r.y1 < q.y1) add_piecewise({r.x1, r.y1, r.x2, q.y1 - 1});
    if (r.x1 < q.x1) add_piecewise({r.x1, top, q.x1 - 1, bottom});
    if (r.x2 > q.x2) add_piecewise({q.x2 + 1, top, r.x2, bottom});
    if (r.y2 > q.y2) add_piecewise({r.x1, q.y2 + 1, r.x2, r.y2});
    return;
  }
  append_area(r);
}

void reset_display_extent_of_menu_screen() {
  if (menu_screen) reset_screen_extent();
}

// Limits drawing to the part the object shares with the dirty rectangle, so pixels outside it stay
// as they are. Objects flagged UI_NOTIFY_WHEN_REDRAWN get an event instead of their kind's draw
// routine.
void draw_entry(const ObjectRedraw& entry, const Rectangle& dirty) {
  UiObject* object = entry.object;
  if (!object || object->magic != UI_OBJECT_MAGIC) return;
  const int32_t x1 = entry.x1 > dirty.x1 ? entry.x1 : dirty.x1;
  const int32_t y1 = entry.y1 > dirty.y1 ? entry.y1 : dirty.y1;
  const int32_t x2 = entry.x2 < dirty.x2 ? entry.x2 : dirty.x2;
  const int32_t y2 = entry.y2 < dirty.y2 ? entry.y2 : dirty.y2;
  if (x1 > x2 || y1 > y2) return;
  set_screen_extent(x1, y1, x2, y2);
  if (object->flags & UI_NOTIFY_WHEN_REDRAWN) {
    InputEvent redraw{EVENT_REDRAW, 0, 0, 0, 0};
    notify(object, &redraw);
  } else if (const UiKindRoutines* routines = get_kind_routines(object->kind);
             routines && routines->draw) {
    routines->draw(object);
  }
}

void clean_up_menu_screen() {
  clear_repaint_queue();
  update_required = 0;
  redisplay_screen_semaphore = 0;
  destroy_menu_screen();
}

// While a redraw step runs the display is held inactive; what the display
// should be afterwards follows whoever sets it meanwhile (the redraw yields
// between objects).
int32_t redraw_in_progress = 0;
int32_t display_active_after_redraw = 0;

// Asleep until the tree is made (by the front end), not polling for it.
void wait_for_root_object() {
  while (!root_object) one_shot_sleep_on(&root_object_exists);
}

}  // namespace

// Takes inclusive coordinates. Empty or wholly off-screen rectangles are dropped, as are all
// requests once the program is exiting. With priority set, the rectangle goes to the front of the
// queue.
void repaint_area(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t priority) {
  if (already_exiting.load(std::memory_order_acquire)) return;
  if (x1 > x2 || y1 > y2 || x2 < video_screen_x_min || x1 > video_screen_x_max ||
      y2 < video_screen_y_min || y1 > video_screen_y_max) {
    return;
  }
  Rectangle r{x1 < video_screen_x_min ? video_screen_x_min : x1,
              y1 < video_screen_y_min ? video_screen_y_min : y1,
              x2 > video_screen_x_max ? video_screen_x_max : x2,
              y2 > video_screen_y_max ? video_screen_y_max : y2};
  if (!priority) {
    add_piecewise(r);
    return;
  }
  // The new rectangle enters the emptied queue whole, then the old ones are added back less
  // whatever it covers. Each old entry is freed before its pieces are added, so its slot can be
  // used for them.
  RepaintArea* old = take_queue();
  append_area(r);
  while (old) {
    RepaintArea* next = old->next;
    const Rectangle piece{old->x1, old->y1, old->x2, old->y2};
    free_area(old);
    add_piecewise(piece);
    old = next;
  }
}

// The old position is noted before retree, which can move or hide the object. Both places are
// queued, so the background left behind is redrawn too; a hidden object queues just its old place.
void repaint_object(UiObject* object, int32_t priority) {
  if (!object || object->magic != UI_OBJECT_MAGIC) return;
  const bool was_displayed = object->displayed != 0;
  const Rectangle before{object->visible_x1, object->visible_y1, object->visible_x2,
                         object->visible_y2};
  if (retree_pending) retree();
  if (was_displayed) repaint_area(before.x1, before.y1, before.x2, before.y2, priority);
  if (object->displayed) {
    repaint_area(object->visible_x1, object->visible_y1, object->visible_x2, object->visible_y2,
                 priority);
  }
}

void clear_repaint_queue() {
  for (RepaintArea* area = take_queue(); area;) {
    RepaintArea* next = area->next;
    free_area(area);
    area = next;
  }
}

void set_display_screen_active() {
  // The flag is held at 0 during a redraw, so the request is stored for update_screen to apply at
  // the end.
  if (redraw_in_progress) {
    display_active_after_redraw = 1;
  } else {
    display_screen_active = 1;
  }
  repaint_area(0, 0, MENU_SCREEN_WIDTH - 1, MENU_SCREEN_HEIGHT - 1, 1);
}

// Both values are cleared, otherwise a redraw in progress would switch the display back on when it
// finishes.
void set_display_screen_inactive() {
  display_screen_active = 0;
  display_active_after_redraw = 0;
}

void create_menu_screen() {
  if (!menu_screen) menu_screen = create_screen(MENU_SCREEN_WIDTH, MENU_SCREEN_HEIGHT);
  set_active_screen(menu_screen);
  reset_screen_extent();
}

void destroy_menu_screen() {
  if (!menu_screen) return;
  destroy_screen(menu_screen);
  menu_screen = nullptr;
}

// Handles one rectangle per call, so the calling thread can yield between them.
void update_screen() {
  if (retree_pending) retree();
  RepaintArea* head = repaint_head;
  if (!head) {
    update_required = 0;
    return;
  }
  // The entry is unlinked and freed before any drawing, with its bounds kept in dirty, because the
  // yields below let other threads add to the queue or merge it.
  repaint_head = head->next;
  if (!repaint_head) repaint_tail = nullptr;
  --repaint_count;
  const Rectangle dirty{head->x1, head->y1, head->x2, head->y2};
  free_area(head);

  display_active_after_redraw = display_screen_active;
  redraw_in_progress = 1;
  display_screen_active = 0;
  for (int32_t i = 0; i < object_count; ++i) {
    draw_entry(object_redraws[i], dirty);
    quick_yield();
    update_mouse_pointer();
  }
  // draw_entry leaves the extent at the last object's clipped area, which would cut off the cursor
  // line.
  reset_display_extent_of_menu_screen();
  if (cursor_flash) {
    draw_clipped_vline(cursor_x + 1, cursor_y + 3, cursor_y + 11, CURSOR_COLOUR);
  }
  // The pending area is recorded before the display is made active again, so the display thread
  // finds it complete.
  redisplay_screen(dirty.x1, dirty.y1, dirty.x2, dirty.y2);
  redraw_in_progress = 0;
  display_screen_active = display_active_after_redraw;
  if (update_required > 0) --update_required;
}

// Widens the area still waiting to be shown, or starts a new one if none is. Rows 10 to 20 and
// then 50 to 60 become 10 to 60, including the rows between.
void redisplay_screen(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  auto clamp = [](int32_t v, int32_t high) { return v < 0 ? 0 : (v > high ? high : v); };
  x1 = clamp(x1, video_screen_width);
  x2 = clamp(x2, video_screen_width);
  y1 = clamp(y1, video_screen_height);
  y2 = clamp(y2, video_screen_height);
  if (redisplay_screen_semaphore) {
    if (x1 < redisplay_screen_x1) redisplay_screen_x1 = x1;
    if (y1 < redisplay_screen_y1) redisplay_screen_y1 = y1;
    if (x2 > redisplay_screen_x2) redisplay_screen_x2 = x2;
    if (y2 > redisplay_screen_y2) redisplay_screen_y2 = y2;
  } else {
    redisplay_screen_x1 = x1;
    redisplay_screen_y1 = y1;
    redisplay_screen_x2 = x2;
    redisplay_screen_y2 = y2;
  }
  redisplay_screen_semaphore = 1;
}

// Returns the old count, which the caller must hand to put_pointer_back_on_display. Changes made
// to mouse_on_count in between are overwritten there.
int32_t take_pointer_off_display() {
  if (mouse_has_been_saved) {
    restore_mouse_pointer_background(1);
    mouse_has_been_saved = 0;
  }
  const int32_t count = mouse_on_count;
  mouse_on_count = 0;
  return count;
}

void put_pointer_back_on_display(int32_t count) {
  mouse_on_count = count;
  if (mouse_on_count > 0 && !mouse_has_been_saved) {
    store_mouse_pointer_background(1);
    draw_mouse_pointer(1);
    mouse_has_been_saved = 1;
  }
}

// Sends the rows of this redisplay joined with those of the last. If 100 to 150 went before and
// 120 to 200 are pending, 100 to 200 are sent and 120 to 200 remembered.
void do_display_screen() {
  if (!menu_screen) return;
  int32_t first = redisplay_screen_y1 < displayed_screen_y1 ? redisplay_screen_y1
                                                            : displayed_screen_y1;
  int32_t last = redisplay_screen_y2 > displayed_screen_y2 ? redisplay_screen_y2
                                                           : displayed_screen_y2;
  const int32_t bottom = (video_screen_height < menu_screen->height ? video_screen_height
                                                                    : menu_screen->height) -
                         1;
  if (first < 0) first = 0;
  if (last > bottom) last = bottom;
  if (first <= last) {
    const int32_t pitch = menu_screen->width + menu_screen->modulo;
    // The band is a view into menu_screen's pixels starting at row first; its modulo makes each
    // row advance by the full pitch.
    Screen* band = assign_screen(MENU_SCREEN_WIDTH, last - first + 1, pitch - MENU_SCREEN_WIDTH,
                                 menu_screen->pixels + static_cast<intptr_t>(first) * pitch);
    set_active_screen(band);
    set_screen_video_position(video_screen_x_min, first);
    const int32_t on_count = take_pointer_off_display();
    display_screen();
    ++display_screen_semaphore;
    display_video_screen();
    update_ui_palette();
    --display_screen_semaphore;
    put_pointer_back_on_display(on_count);
    // The menu screen is made active again before the band is destroyed, so the active screen is
    // not a destroyed one.
    set_active_screen(menu_screen);
    destroy_screen(band);
  }
  // Done even when no row was in range, or the display thread would find the flag still raised and
  // repeat the same request.
  displayed_screen_y1 = redisplay_screen_y1;
  displayed_screen_y2 = redisplay_screen_y2;
  redisplay_screen_semaphore = 0;
}

void do_screen_shot() {
  if (!menu_screen) return;
  write_screen_shot("shot%04d.lbm", "Too many Screen Shots", menu_screen->pixels, MENU_SHOT_WIDTH,
                    MENU_SHOT_HEIGHT, menu_screen->width + menu_screen->modulo,
                    MENU_SHOT_TRANSPARENT_COLOUR);
}

void toggle_continuous_move() {
  ui_continuous_move = !ui_continuous_move;
  set_preferences_int(CONTINUOUS_MOVE_PREFERENCE, ui_continuous_move);
}

int screen_shot_key(int32_t, KeyBinding*) {
  do_screen_shot();
  return 1;
}

int continuous_move_key(int32_t, KeyBinding*) {
  toggle_continuous_move();
  return 1;
}

// Restores the saved move setting, queues the whole screen and creates the menu screen before
// entering the drawing loop.
void update_screen_thread() {
  set_priority(UPDATE_SCREEN_PRIORITY);
  wait_for_root_object();
  int value = ui_continuous_move;
  if (get_preferences_int(CONTINUOUS_MOVE_PREFERENCE, &value)) ui_continuous_move = value ? 1 : 0;
  // Written back at once, so the preference is stored as 0 or 1 even if it was absent or held
  // another number.
  set_preferences_int(CONTINUOUS_MOVE_PREFERENCE, ui_continuous_move);
  register_key(CONTINUOUS_MOVE_KEY, continuous_move_key);
  repaint_area(0, 0, MENU_SCREEN_WIDTH - 1, MENU_SCREEN_HEIGHT - 1, 1);
  create_menu_screen();
  register_exit(clean_up_menu_screen);
  sleep_on(&update_required);
  for (;;) {
    update_screen();
    if (repaint_head) {
      quick_yield();
    } else {
      yield();
    }
  }
}

void display_screen_thread() {
  set_priority(DISPLAY_SCREEN_PRIORITY);
  wait_for_root_object();
  while (!menu_screen) sleep(1);
  set_active_screen(menu_screen);
  // Starting with the full height makes the first display send every row, whatever area is
  // pending.
  displayed_screen_y1 = 0;
  displayed_screen_y2 = video_screen_height - 1;
  // Each wait is followed by a fresh pass through all the tests, since the other conditions may
  // have changed during the sleep. The exit test comes first, keeping the thread away from
  // menu_screen, which clean_up_menu_screen destroys.
  for (;;) {
    if (already_exiting.load(std::memory_order_acquire)) {
      sleep_on(nullptr);
      sleep(CURSOR_FLASH_STEPS);
    } else if (!display_screen_active) {
      sleep_on(&display_screen_active);
    } else if (!redisplay_screen_semaphore) {
      sleep_on(&redisplay_screen_semaphore);
    } else {
      do_display_screen();
      yield();
    }
  }
}

}  // namespace vrel
