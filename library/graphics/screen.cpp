#include "library/graphics/screen.h"

#include <cstring>

#include "library/debug/debug_log.h"
#include "library/graphics/blocks.h"
#include "library/graphics/display.h"
#include "library/system/memory.h"
#include "library/system/threads.h"

namespace vrel {

Screen screen_pool[MAX_SCREENS];
uint8_t screen_in_use[MAX_SCREENS];

Screen* active_screen = nullptr;
int32_t screen_width = 0, screen_height = 0, screen_modulo = 0;
int32_t screen_video_x_position = 0, screen_video_y_position = 0;
int32_t screen_y_inc = 0;
int32_t screen_x_min = 0, screen_y_min = 0, screen_x_max = -1, screen_y_max = -1;
int32_t screen_x_centre = 0, screen_y_centre = 0;
uint8_t* screen_buffer = nullptr;
int32_t full_size_screen = 0;
uint8_t* screen_line_start[MAX_SCREEN_ROWS];

uint8_t screen_sink[SCREEN_SINK_SIZE];

namespace {

// -1 when the record is not a live member of the pool.
int pool_index(const Screen* screen) {
  if (screen < screen_pool || screen >= screen_pool + MAX_SCREENS) return -1;
  const int index = static_cast<int>(screen - screen_pool);
  return screen_in_use[index] ? index : -1;
}

Screen* allocate_screen_record() {
  for (int i = 0; i < MAX_SCREENS; ++i) {
    if (!screen_in_use[i]) {
      screen_in_use[i] = 1;
      screen_pool[i] = Screen{};
      return &screen_pool[i];
    }
  }
  VREL_FATAL("Not Enough Screens");
  return nullptr;
}

void check_screen_size(int32_t width, int32_t height, int32_t modulo) {
  // The row table has room for MAX_SCREEN_ROWS rows and no more.
  if (width < 0 || height < 0 || height > MAX_SCREEN_ROWS || width + modulo < 0)
    VREL_FATAL("Bad screen size %d x %d", width, height);
}

// What the drawing globals describe while no live screen backs them.
void point_globals_at_sink() {
  screen_width = 1;
  screen_height = 1;
  screen_modulo = 0;
  screen_y_inc = 1;
  screen_x_min = screen_y_min = screen_x_max = screen_y_max = 0;
  screen_x_centre = screen_y_centre = 0;
  full_size_screen = 0;
  screen_buffer = screen_sink;
  for (auto& row : screen_line_start) row = screen_sink;
}

}  // namespace

Screen* create_screen(int32_t width, int32_t height) {
  check_screen_size(width, height, 0);
  Screen* screen = allocate_screen_record();
  screen->width = width;
  screen->height = height;
  screen->pixels = static_cast<uint8_t*>(
      VREL_MALLOC(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)));
  screen->flags = SCREEN_OWNS_PIXELS;
  if (width == video_screen_width && height == video_screen_height)
    screen->flags |= SCREEN_FULL_SIZE;
  return screen;
}

Screen* assign_screen(int32_t width, int32_t height, int32_t modulo, uint8_t* pixels) {
  check_screen_size(width, height, modulo);
  Screen* screen = allocate_screen_record();
  screen->width = width;
  screen->height = height;
  screen->modulo = modulo;
  screen->pixels = pixels;
  return screen;
}

void destroy_screen(Screen* screen) {
  const int index = pool_index(screen);
  if (index < 0) {
    VREL_FATAL("Too many Screens");
    return;
  }
  // The globals may still describe the screen after set_active_screen(none),
  // or another active screen may draw into the pixels freed here. A second
  // record around the active screen's memory goes without touching it.
  const bool globals_use_pixels = screen->pixels && screen_buffer == screen->pixels;
  if (screen == active_screen ||
      (globals_use_pixels && (active_screen == nullptr || (screen->flags & SCREEN_OWNS_PIXELS)))) {
    active_screen = nullptr;
    point_globals_at_sink();
  }
  if (screen->flags & SCREEN_OWNS_PIXELS) VREL_FREE(screen->pixels);
  screen_pool[index] = Screen{};
  screen_in_use[index] = 0;
}

void set_active_screen(Screen* screen) {
  if (screen == nullptr) {
    active_screen = nullptr;
    return;
  }
  if (pool_index(screen) < 0) {
    // A record destroyed behind the caller's back (another thread's screen)
    // must not hand its freed pixels to the rasterisers.
    active_screen = nullptr;
    point_globals_at_sink();
    return;
  }
  active_screen = screen;
  screen_width = screen->width;
  screen_height = screen->height;
  screen_modulo = screen->modulo;
  screen_y_inc = screen->width + screen->modulo;
  screen_video_x_position = screen->video_x;
  screen_video_y_position = screen->video_y;
  screen_buffer = screen->pixels;
  full_size_screen = (screen->flags & SCREEN_FULL_SIZE) ? 1 : 0;
  screen_x_centre = screen->width / 2;
  screen_y_centre = screen->height / 2;
  reset_screen_extent();
  uint8_t* row = screen->pixels;
  for (int32_t i = 0; i < screen->height; ++i, row += screen_y_inc) screen_line_start[i] = row;
}

Screen* get_active_screen() { return active_screen; }

void set_screen_video_position(int32_t x, int32_t y) {
  if (active_screen) {
    active_screen->video_x = x;
    active_screen->video_y = y;
  }
  screen_video_x_position = x;
  screen_video_y_position = y;
}

void set_screen_extent(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  screen_x_min = x1;
  screen_y_min = y1;
  screen_x_max = x2;
  screen_y_max = y2;
}

void reset_screen_extent() { set_screen_extent(0, 0, screen_width - 1, screen_height - 1); }

void clear_screen(FillPattern pattern) { fill_block(pattern, 0, 0, screen_width, screen_height); }

namespace {
// Each cooperative thread that draws keeps its own active screen and clip;
// the clip goes back last, over what the screen and the 2D world set.
void save_screen(void* part) { std::memcpy(part, &active_screen, sizeof active_screen); }
void restore_screen(const void* part) {
  Screen* screen;
  std::memcpy(&screen, part, sizeof screen);
  if (screen != active_screen) set_active_screen(screen);
}
void begin_screen(void* part) { std::memset(part, 0, sizeof(Screen*)); }

void save_clip(void* part) {
  const int32_t clip[4] = {screen_x_min, screen_y_min, screen_x_max, screen_y_max};
  std::memcpy(part, clip, sizeof clip);
}
void restore_clip(const void* part) {
  int32_t clip[4];
  std::memcpy(clip, part, sizeof clip);
  screen_x_min = clip[0];
  screen_y_min = clip[1];
  screen_x_max = clip[2];
  screen_y_max = clip[3];
}
void begin_clip(void* part) { std::memset(part, 0, 4 * sizeof(int32_t)); }

[[maybe_unused]] const bool context_hooked =
    (add_thread_context_part(0, sizeof(Screen*), save_screen, restore_screen, begin_screen),
     add_thread_context_part(2, 4 * sizeof(int32_t), save_clip, restore_clip, begin_clip), true);
}  // namespace

}  // namespace vrel
