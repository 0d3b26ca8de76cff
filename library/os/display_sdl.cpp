#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "library/os/display_device.h"
#include "library/os/palette_convert.h"
#include "library/os/sdl_event_hooks.h"
#include "library/os/window.h"
#include "library/os/window_requests.h"

namespace vrel {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr auto VERTICAL_BLANK_PERIOD = std::chrono::nanoseconds(1'000'000'000 / 60);
// Redraws asked for in a burst (rubber bands, pointer moves) share one present.
constexpr auto MIN_REDRAW_INTERVAL = std::chrono::milliseconds(8);
// Below this share of the exact fit, a whole-number scale wastes too much of
// the screen and the picture is scaled by a fraction instead.
constexpr double INTEGER_SCALE_MIN_FILL = 0.8;

const DisplaySize default_modes[] = {{320, 200, 8}, {320, 240, 8}, {640, 480, 8}, {800, 600, 8}};

struct Surface {
  std::vector<uint8_t> pixels;
  int32_t width = 0, height = 0, pitch = 0;
  bool exists = false;
  bool lost = false;
  int32_t restore_failures = 0;
  DisplayResult lock_failure = DISPLAY_OK;
  int32_t lock_failures = 0;
  // The overlay: locked since its rows were last measured, and the rows
  // [first_row, end_row) that may hold bits.
  bool touched = false;
  int32_t first_row = 0, end_row = 0;
};

// The surfaces, shared with cooperative threads under surface_mutex.
std::mutex surface_mutex;
Surface surfaces[DISPLAY_SURFACES];

// Window-thread state: touched only by the window thread (or, without one,
// by the thread that does its work), the read-back of presented frames
// included. Other threads reach the device through the surfaces above and
// the atomics below.
struct Presentation {
  bool open = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  bool own_window = false;  // made here because the shell made none
  // SDL's software renderer draws into the window's own pixels, which keep
  // what they held between presents.
  bool software = false;
  // SDL's dummy driver shows nothing: a present there draws only for the
  // read-back (while frames are captured).
  bool unseen = false;
  SDL_Texture* texture = nullptr;
  int32_t width = 0, height = 0;  // of the mode, and of the texture
  bool integer_scale = false;
  bool palette_exists = false;
  uint8_t palette[768] = {};
  uint32_t argb_lookup[256] = {};
  bool lookup_stale = true;
  std::vector<uint32_t> argb;
  // What the texture holds, as palette indices (width x height): a present
  // converts and uploads only the rectangle that differs from it.
  std::vector<uint8_t> shown;
  bool shown_valid = false;
  std::vector<uint8_t> composed_row;  // a row of the visible surface with the overlay in
  bool capture = false;
  PresentedFrame last;
  SteadyClock::time_point last_present{};
  std::vector<DisplaySize> modes{std::begin(default_modes), std::end(default_modes)};
};
Presentation display;

std::atomic<bool> redraw_pending{false};
std::atomic<bool> redraw_event_queued{false};
std::atomic<Uint32> redraw_event_type{static_cast<Uint32>(-1)};
const SteadyClock::time_point vertical_blank_epoch = SteadyClock::now();

bool push_redraw_event() {
  const Uint32 type = redraw_event_type.load();
  if (type == static_cast<Uint32>(-1)) return false;
  SDL_Event event{};
  event.type = type;
  if (SDL_PushEvent(&event) != 1) return false;
  // A queue that SDL cannot wake from another thread (the dummy driver)
  // waits on this signal instead.
  signal_window_thread();
  return true;
}

void queue_redraw_event() {
  if (redraw_event_queued.exchange(true)) return;
  if (!push_redraw_event()) redraw_event_queued = false;
}

Uint32 redraw_timer(Uint32, void*) {
  queue_redraw_event();
  return 0;
}

// The shell's window shows its start-up lines until it becomes the game window.
bool window_shows_game() { return display.own_window || window_screen.load() != 0; }

void present_frame(bool forced);

// The read-back's record of a frame being presented.
void note_presented_frame() {
  display.last.width = display.width;
  display.last.height = display.height;
  display.last.palette.assign(display.palette, display.palette + 768);
  if (!display.capture) display.last.pixels.clear();
}

void service_redraw() {
  if (!redraw_pending) return;
  const auto since = SteadyClock::now() - display.last_present;
  if (since < MIN_REDRAW_INTERVAL) {
    const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(
        MIN_REDRAW_INTERVAL - since);
    if (!SDL_AddTimer(static_cast<Uint32>(std::max<int64_t>(1, wait.count())), redraw_timer,
                      nullptr))
      present_frame(false);
    return;
  }
  present_frame(false);
}

void display_event_hook(const SDL_Event& event) {
  if (event.type == redraw_event_type.load()) {
    redraw_event_queued = false;
    service_redraw();
  } else if (event.type == SDL_WINDOWEVENT) {
    switch (event.window.event) {
      case SDL_WINDOWEVENT_EXPOSED:
      case SDL_WINDOWEVENT_SIZE_CHANGED:
      case SDL_WINDOWEVENT_RESTORED:
        if (display.width > 0) present_display();
        break;
    }
  } else if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) {
    // The texture's contents may be gone: upload the whole frame again.
    display.shown_valid = false;
    if (display.width > 0) present_display();
  }
}

void destroy_texture() {
  if (display.texture) SDL_DestroyTexture(display.texture);
  display.texture = nullptr;
}

// Whole-number scales keep every pixel the same size; they are used unless
// they would leave much of the window empty. True when the scale changed.
bool choose_scale() {
  int out_w = 0, out_h = 0;
  if (SDL_GetRendererOutputSize(display.renderer, &out_w, &out_h) != 0) return false;
  int logical_w = 0, logical_h = 0;
  SDL_RenderGetLogicalSize(display.renderer, &logical_w, &logical_h);
  if (logical_w <= 0 || logical_h <= 0) return false;
  const double scale = std::min(static_cast<double>(out_w) / logical_w,
                                static_cast<double>(out_h) / logical_h);
  const double whole = static_cast<int>(scale);
  const bool integer = whole >= 1.0 && whole / scale >= INTEGER_SCALE_MIN_FILL;
  if (integer == display.integer_scale) return false;
  SDL_RenderSetIntegerScale(display.renderer, integer ? SDL_TRUE : SDL_FALSE);
  display.integer_scale = integer;
  return true;
}

void rebuild_lookup() {
  build_palette_lookup(display.palette, display.argb_lookup);
  display.lookup_stale = false;
}

// The pixels [x0, x1) by [y0, y1) of a frame.
struct FrameArea {
  int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
};

// The rows of the overlay that hold bits, measured again once it has been
// drawn into: a still overlay costs nothing, an empty one nothing either.
void measure_overlay(Surface& overlay) {
  if (!overlay.touched) return;
  overlay.touched = false;
  overlay.first_row = overlay.end_row = 0;
  bool any = false;
  for (int32_t y = 0; y < overlay.height; ++y) {
    const uint8_t* row = overlay.pixels.data() + static_cast<std::size_t>(y) * overlay.pitch;
    if (std::all_of(row, row + overlay.width, [](uint8_t b) { return b == 0; })) continue;
    if (!any) overlay.first_row = y;
    overlay.end_row = y + 1;
    any = true;
  }
}

// Row y of the frame as presented: the visible surface's, with the overlay
// XORed in where it holds bits.
const uint8_t* frame_row(const Surface& visible, const Surface& overlay, int32_t y) {
  const uint8_t* row = visible.pixels.data() + static_cast<std::size_t>(y) * visible.pitch;
  if (y < overlay.first_row || y >= overlay.end_row || !overlay.exists) return row;
  const uint8_t* bits = overlay.pixels.data() + static_cast<std::size_t>(y) * overlay.pitch;
  uint8_t* out = display.composed_row.data();
  for (int32_t x = 0; x < visible.width; ++x) out[x] = row[x] ^ bits[x];
  return out;
}

// The smallest rectangle holding every pixel of the frame that differs from
// what was shown last; all of it when nothing valid was shown.
FrameArea changed_area(const Surface& visible, const Surface& overlay) {
  const int32_t width = visible.width;
  if (!display.shown_valid) return FrameArea{0, 0, width, visible.height};
  FrameArea area{width, visible.height, 0, 0};
  for (int32_t y = 0; y < visible.height; ++y) {
    const uint8_t* row = frame_row(visible, overlay, y);
    const uint8_t* old = display.shown.data() + static_cast<std::size_t>(y) * width;
    if (std::memcmp(row, old, static_cast<std::size_t>(width)) == 0) continue;
    int32_t left = 0, right = width;
    while (row[left] == old[left]) ++left;
    while (row[right - 1] == old[right - 1]) --right;
    area.x0 = std::min(area.x0, left);
    area.x1 = std::max(area.x1, right);
    area.y0 = std::min(area.y0, y);
    area.y1 = y + 1;
  }
  return area.empty() ? FrameArea{} : area;
}

// Converts `area` of the frame into the staging frame and remembers it as
// shown (under the surface lock).
void convert_area(const Surface& visible, const Surface& overlay, const FrameArea& area) {
  const int32_t width = visible.width;
  for (int32_t y = area.y0; y < area.y1; ++y) {
    const uint8_t* row = frame_row(visible, overlay, y) + area.x0;
    const std::size_t at = static_cast<std::size_t>(y) * width + area.x0;
    convert_palette_frame(row, area.x1 - area.x0, 1, visible.pitch, display.argb_lookup,
                          display.argb.data() + at);
    std::memcpy(display.shown.data() + at, row, static_cast<std::size_t>(area.x1 - area.x0));
  }
  display.shown_valid = true;
}

// Surfaces get a pitch wider than their rows, as display memory has, so
// that code mixing the two up shows it at once.
int32_t pitch_for(int32_t width) { return (width + 64) / 64 * 64; }

}  // namespace

bool open_display() {
  if (display.open) return true;
  if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  SDL_InitSubSystem(SDL_INIT_TIMER);
  if (main_window && main_renderer) {
    display.window = main_window;
    display.renderer = main_renderer;
    display.own_window = false;
  } else {
    display.window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 640,
                                      480, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!display.window) return false;
    display.renderer = SDL_CreateRenderer(display.window, -1, 0);
    if (!display.renderer)
      display.renderer = SDL_CreateRenderer(display.window, -1, SDL_RENDERER_SOFTWARE);
    if (!display.renderer) {
      SDL_DestroyWindow(display.window);
      display.window = nullptr;
      return false;
    }
    display.own_window = true;
  }
  const char* driver = SDL_GetCurrentVideoDriver();
  display.unseen = driver && std::strcmp(driver, "dummy") == 0;
  SDL_RendererInfo info{};
  display.software = SDL_GetRendererInfo(display.renderer, &info) == 0 &&
                     (info.flags & SDL_RENDERER_SOFTWARE) != 0;
  if (redraw_event_type.load() == static_cast<Uint32>(-1)) redraw_event_type = SDL_RegisterEvents(1);
  add_sdl_event_hook(display_event_hook);
  display.open = true;
  display.last.presents = 0;
  return true;
}

void close_display() {
  if (!display.open) return;
  release_display_surfaces();
  remove_sdl_event_hook(display_event_hook);
  if (display.own_window) {
    SDL_DestroyRenderer(display.renderer);
    SDL_DestroyWindow(display.window);
  }
  display.window = nullptr;
  display.renderer = nullptr;
  display.own_window = false;
  display.palette_exists = false;
  display.open = false;
}

bool display_is_open() { return display.open; }

int32_t get_display_modes(DisplaySize* sizes, int32_t capacity) {
  const auto count = static_cast<int32_t>(display.modes.size());
  std::copy_n(display.modes.begin(), std::clamp(capacity, 0, count), sizes);
  return count;
}

namespace {
std::atomic<int32_t> extent_width{320}, extent_height{240};
}  // namespace

void get_display_extent(int32_t* width, int32_t* height) {
  *width = extent_width.load(std::memory_order_relaxed);
  *height = extent_height.load(std::memory_order_relaxed);
}

void set_display_extent(int32_t width, int32_t height) {
  extent_width.store(width, std::memory_order_relaxed);
  extent_height.store(height, std::memory_order_relaxed);
}

bool set_display_mode(int32_t width, int32_t height, bool back_buffer) {
  if (!display.open || width <= 0 || height <= 0) return false;
  set_display_extent(width, height);
  release_display_surfaces();
  {
    std::lock_guard lock(surface_mutex);
    for (const int i : {int{DISPLAY_PRIMARY}, int{DISPLAY_BACK}, int{DISPLAY_OVERLAY}}) {
      if (i == DISPLAY_BACK && !back_buffer) continue;
      Surface& surface = surfaces[i];
      surface = Surface{};
      surface.width = width;
      surface.height = height;
      surface.pitch = pitch_for(width);
      surface.pixels.assign(static_cast<std::size_t>(surface.pitch) * height, 0);
      surface.exists = true;
    }
  }
  display.width = width;
  display.height = height;
  display.argb.assign(static_cast<std::size_t>(width) * height, 0xFF000000u);
  display.shown.assign(static_cast<std::size_t>(width) * height, 0);
  display.composed_row.assign(static_cast<std::size_t>(width), 0);
  display.shown_valid = false;
  display.texture = SDL_CreateTexture(display.renderer, SDL_PIXELFORMAT_ARGB8888,
                                      SDL_TEXTUREACCESS_STREAMING, width, height);
  if (!display.texture) return false;
  SDL_SetTextureScaleMode(display.texture, SDL_ScaleModeNearest);
  // 320 by 200 was shown on a 4:3 monitor, with pixels taller than wide.
  const int32_t shown_height = width * 3 == height * 4 ? height : width * 3 / 4;
  SDL_RenderSetLogicalSize(display.renderer, width, shown_height);
  display.integer_scale = false;
  SDL_RenderSetIntegerScale(display.renderer, SDL_FALSE);
  return true;
}

void release_display_surfaces() {
  {
    std::lock_guard lock(surface_mutex);
    for (Surface& surface : surfaces) surface = Surface{};
  }
  destroy_texture();
  display.shown_valid = false;
  display.width = display.height = 0;
  display.last.width = display.last.height = 0;  // nothing of this mode shown yet
}

void flip_display() {
  {
    std::lock_guard lock(surface_mutex);
    if (!surfaces[DISPLAY_PRIMARY].exists || !surfaces[DISPLAY_BACK].exists) return;
    std::swap(surfaces[DISPLAY_PRIMARY].pixels, surfaces[DISPLAY_BACK].pixels);
  }
  present_frame(false);
}

bool display_flip_done() { return true; }

void wait_for_vertical_blank() {
  const auto now = SteadyClock::now();
  const auto blanks = (now - vertical_blank_epoch) / VERTICAL_BLANK_PERIOD;
  std::this_thread::sleep_until(vertical_blank_epoch + (blanks + 1) * VERTICAL_BLANK_PERIOD);
}

bool display_palette_exists() { return display.palette_exists; }

void create_display_palette(const uint8_t* rgb768) {
  std::memcpy(display.palette, rgb768, sizeof display.palette);
  display.palette_exists = true;
  display.lookup_stale = true;
}

void set_display_palette(int32_t first, int32_t count, const uint8_t* rgb) {
  if (!display.palette_exists || first < 0 || count <= 0 || first + count > 256) return;
  std::memcpy(display.palette + first * 3, rgb, static_cast<std::size_t>(count) * 3);
  display.lookup_stale = true;
}

void get_display_palette(int32_t first, int32_t count, uint8_t* rgb) {
  if (!display.palette_exists || first < 0 || count <= 0 || first + count > 256) return;
  std::memcpy(rgb, display.palette + first * 3, static_cast<std::size_t>(count) * 3);
}

void present_display() { present_frame(true); }

namespace {

// Shows the visible surface. Only what changed since the last present is
// converted and uploaded; unless `forced` (the window was exposed or
// resized, or a caller asked for it), a frame with nothing changed is not
// presented at all, so a still picture costs nothing.
void present_frame(bool forced) {
  redraw_pending = false;
  if (!display.open || !display.renderer || !window_shows_game()) return;
  if (display.lookup_stale) {
    rebuild_lookup();
    display.shown_valid = false;  // every pixel's colour may have changed
  }
  bool shown = false;
  FrameArea area;
  {
    std::lock_guard lock(surface_mutex);
    const Surface& visible = surfaces[DISPLAY_PRIMARY];
    Surface& overlay = surfaces[DISPLAY_OVERLAY];
    if (visible.exists && display.texture && visible.width == display.width &&
        visible.height == display.height) {
      measure_overlay(overlay);
      area = changed_area(visible, overlay);
      if (area.empty() && !forced) return;
      convert_area(visible, overlay, area);
      if (display.capture) display.last.pixels = display.shown;
      shown = true;
    }
  }
  display.last_present = SteadyClock::now();
  if (shown) note_presented_frame();
  if (display.unseen && !display.capture) {
    ++display.last.presents;
    return;
  }
  const bool rescaled = shown && choose_scale();
  int logical_w = 0, logical_h = 0;
  SDL_RenderGetLogicalSize(display.renderer, &logical_w, &logical_h);
  // The software renderer copies a change alone into the window's pixels,
  // where every frame pixel covers whole window pixels (a 4:3 mode at a
  // whole-number scale), so the copy lands exactly where the whole frame's
  // would. Other renderers draw the whole frame (on the graphics card).
  const bool partial = display.software && shown && !forced && !rescaled &&
                       display.integer_scale && logical_h == display.height;
  if (!partial) {
    SDL_SetRenderDrawColor(display.renderer, 0, 0, 0, 255);
    SDL_RenderClear(display.renderer);
  }
  if (shown) {
    if (!area.empty()) {
      const SDL_Rect rect{area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0};
      SDL_UpdateTexture(display.texture, &rect,
                        display.argb.data() + static_cast<std::size_t>(area.y0) * display.width + area.x0,
                        display.width * static_cast<int>(sizeof(uint32_t)));
      if (partial) SDL_RenderSetClipRect(display.renderer, &rect);
    }
    const SDL_Rect whole{0, 0, logical_w, logical_h};
    SDL_RenderCopy(display.renderer, display.texture, nullptr, &whole);
    if (partial) SDL_RenderSetClipRect(display.renderer, nullptr);
  }
  SDL_RenderPresent(display.renderer);
  ++display.last.presents;
}

}  // namespace

bool display_surface_exists(DisplaySurface surface) {
  std::lock_guard lock(surface_mutex);
  return surfaces[surface].exists;
}

int32_t display_surface_pitch(DisplaySurface surface) {
  std::lock_guard lock(surface_mutex);
  return surfaces[surface].pitch;
}

bool display_surface_lost(DisplaySurface surface) {
  std::lock_guard lock(surface_mutex);
  return surfaces[surface].exists && surfaces[surface].lost;
}

bool restore_display_surface(DisplaySurface surface) {
  std::lock_guard lock(surface_mutex);
  Surface& s = surfaces[surface];
  if (!s.exists) return false;
  if (s.lost && s.restore_failures > 0) {
    --s.restore_failures;
    return false;
  }
  s.lost = false;
  return true;
}

DisplayResult lock_display_surface(DisplaySurface surface, uint8_t** pixels, int32_t* pitch) {
  surface_mutex.lock();
  Surface& s = surfaces[surface];
  DisplayResult result = DISPLAY_OK;
  if (!s.exists) {
    result = DISPLAY_INVALID_OBJECT;
  } else if (s.lock_failures > 0) {
    --s.lock_failures;
    result = s.lock_failure;
  } else if (s.lost) {
    result = DISPLAY_SURFACE_LOST;
  }
  if (result != DISPLAY_OK) {
    surface_mutex.unlock();
    return result;
  }
  *pixels = s.pixels.data();
  *pitch = s.pitch;
  if (surface == DISPLAY_OVERLAY) s.touched = true;
  return DISPLAY_OK;  // held until unlock_display_surface
}

void unlock_display_surface(DisplaySurface) { surface_mutex.unlock(); }

void request_display_redraw() {
  redraw_pending = true;
  queue_redraw_event();
}

void capture_presented_frames(bool on) { display.capture = on; }

bool read_presented_frame(PresentedFrame* frame) {
  if (display.last.width == 0) return false;
  *frame = display.last;
  // The staging frame holds what was uploaded until the next present.
  frame->argb = display.argb;
  return true;
}

bool read_window_pixels(std::vector<uint32_t>* argb, int32_t* width, int32_t* height) {
  int w = 0, h = 0;
  if (!display.renderer || SDL_GetRendererOutputSize(display.renderer, &w, &h) != 0) return false;
  argb->assign(static_cast<std::size_t>(w) * h, 0);
  *width = w;
  *height = h;
  return SDL_RenderReadPixels(display.renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, argb->data(),
                              w * static_cast<int>(sizeof(uint32_t))) == 0;
}

void set_display_driver_modes(const DisplaySize* sizes, int32_t count) {
  if (count < 0)
    display.modes.assign(std::begin(default_modes), std::end(default_modes));
  else
    display.modes.assign(sizes, sizes + count);
}

void inject_display_surface_lost(DisplaySurface surface, int32_t restore_failures) {
  std::lock_guard lock(surface_mutex);
  surfaces[surface].lost = true;
  surfaces[surface].restore_failures = restore_failures;
}

void inject_display_lock_failure(DisplaySurface surface, DisplayResult result, int32_t times) {
  std::lock_guard lock(surface_mutex);
  surfaces[surface].lock_failure = result;
  surfaces[surface].lock_failures = times;
}

}  // namespace vrel
