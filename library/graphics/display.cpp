/*
 * Runs the display through requests: functions called on cooperative threads pack their arguments
 * into a block, send it to the window thread, and handlers there open the device, set modes, load
 * the palette, copy the active screen and flip. The mouse pointer is the exception, drawn by the
 * calling thread through its own surface lock. Handlers have to be installed and the display
 * started before a mode can be set, and until a mode set succeeds transfers, flips and pointer
 * drawing do nothing. A frame goes from the active screen to the back buffer or the primary
 * surface, then to view by a flip or a redraw request.
 */
#include "library/graphics/display.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "library/debug/debug_log.h"
#include "library/graphics/lines.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/os/application.h"
#include "library/os/display_device.h"
#include "library/os/window.h"
#include "library/os/window_requests.h"
#include "library/system/exit_list.h"
#include "library/system/threads.h"

namespace vrel {

int32_t video_card = 0;
// The values from here down to the half sizes describe one mode and are replaced together by
// internal_set_windows_video_mode. The maxima are inclusive, so a width of 320 gives 319.
int32_t video_mode = VIDEO_MODE_320_240;
int32_t video_double_buffer = 0;
int32_t video_screen_width = 320, video_screen_height = 240;
int32_t video_screen_x_min = 0, video_screen_y_min = 0;
int32_t video_screen_x_max = 319, video_screen_y_max = 239;
int32_t half_video_screen_width = 160, half_video_screen_height = 120;
// Non-zero while the mode draws into a back buffer. set_video_mode writes it before it sends the
// mode request, because the handler reads it to decide whether to ask for a flipping display.
int32_t vesa_double_buffer = 0;

// Set to 1 by start_direct_draw for each size the device lists; set_video_mode refuses a mode
// whose flag is still 0.
int32_t windows_320_200 = 0, windows_320_240 = 0, windows_640_480 = 0, windows_800_600 = 0;

uint8_t* windows_primary_buffer = nullptr;
int32_t windows_primary_buffer_pitch = 0;
// Byte offset of each display row from the start of the surface, refilled at every mode set
// because the pitch can change. Rows below the mode's height hold 0.
int32_t windows_buffer_steps[DISPLAY_MAX_ROWS];

// Above zero while display_screen is transferring, including the time spent waiting for a lost
// display.
int32_t display_screen_semaphore = 0;
int32_t animation_playing = 0;

int32_t mouse_pointer_x = 160, mouse_pointer_y = 120;
// While this is null the store, draw and restore calls return without touching a surface.
const MousePointer* current_mouse_pointer = nullptr;
// One saved background per page, packed in rows of the pointer's own width, not of the display's
// pitch.
uint8_t mouse_pointer_background[2][MOUSE_BACKGROUND_SIZE];
// Top left corner of the saved background, with the hot spot already taken off. Restore uses it
// because the pointer has usually moved since the store.
int32_t last_mouse_pointer_x[2], last_mouse_pointer_y[2];

namespace {

// The display device, changed only on the window thread. Cooperative
// threads read whether it is open and has its surfaces (the mode set, the
// pointer drawing) while the window thread may release them at shut-down:
// those two flags are atomic, and a surface released meanwhile fails its
// lock, which every reader handles.
struct DisplayDevice {
  std::atomic<bool> direct_draw{false};  // the device is open
  bool cooperative_level = false;        // set once per run
  std::atomic<bool> primary_surface{false};
  // Kept up to date even while no palette object exists, so that the first mode set can create the
  // palette from whatever was loaded before it.
  uint8_t palette_entries[256 * 3] = {};  // last handed to the palette object
};
DisplayDevice device;
// Atomic because a thread waiting in down_load_windows_screen reads it afresh before each sleep,
// while another may change it.
std::atomic<int32_t> display_retry_wait_ms{1000};

void default_pointer_centre(int32_t x, int32_t y) {
  mouse_pointer_x = x;
  mouse_pointer_y = y;
}
// Never null: set_pointer_centre_hook puts the default back when given null, so set_video_mode
// calls it without a test.
PointerCentreHook pointer_centre_hook = default_pointer_centre;

// What set_video_mode needs to know of a mode. `available` points at the mode's global flag, so
// the table itself can stay constant, and `flip` asks for a back buffer.
struct ModeShape {
  int32_t width, height;
  int32_t* available;
  bool flip;
};

// The mode number is the index into the table, so the order of the entries matters: 0 is 320 by
// 240 and 3 is 320 by 200. Any other number gives null, which callers have to test.
const ModeShape* mode_shape(int32_t mode) {
  static const ModeShape shapes[] = {
      {320, 240, &windows_320_240, true},
      {640, 480, &windows_640_480, false},
      {800, 600, &windows_800_600, false},
      {320, 200, &windows_320_200, true},
  };
  if (mode < 0 || mode > 3) return nullptr;
  return &shapes[mode];
}

// The block stays on the caller's stack and only its address travels. Handlers also write results
// into it, which the sender reads as soon as the request returns.
intptr_t send_block(WindowRequest code, DisplayRequestBlock& block) {
  return send_window_request(code, reinterpret_cast<intptr_t>(&block));
}

// For handlers that answer through a pointer to a 32-bit word; a parameter of 0 means the sender
// wants no answer.
void store_result_word(intptr_t param, int32_t value) {
  if (param) *reinterpret_cast<int32_t*>(param) = value;
}

// The surface drawn into: the back buffer while the mode flips.
DisplaySurface drawing_surface() { return vesa_double_buffer ? DISPLAY_BACK : DISPLAY_PRIMARY; }

// --- Window thread ---------------------------------------------------------

intptr_t start_direct_draw(int32_t, intptr_t param) {
  device.direct_draw = open_display();
  if (device.direct_draw) {
    // Cleared first so that a second start does not keep sizes from an earlier device.
    windows_320_200 = windows_320_240 = windows_640_480 = windows_800_600 = 0;
    DisplaySize sizes[64];
    // The cap keeps the loop inside the array even if the reported count is larger than 64.
    const int32_t count = std::min(get_display_modes(sizes, 64), 64);
    // Any colour depth will do: every mode is shown through our own palette.
    for (int32_t i = 0; i < count; ++i) {
      // No break after a match is needed: the four sizes differ, so a listed size sets at most one
      // flag, and a size listed twice just sets it again.
      for (int32_t mode = 0; mode < 4; ++mode) {
        const ModeShape* shape = mode_shape(mode);
        if (sizes[i].width == shape->width && sizes[i].height == shape->height)
          *shape->available = 1;
      }
    }
  }
  store_result_word(param, device.direct_draw ? 1 : 0);
  return 0;
}

// A second release returns at once, since the first clears the open flag. The surfaces go before
// the device that owns them.
intptr_t release_direct_draw(int32_t, intptr_t) {
  if (!device.direct_draw) return 0;
  release_display_surfaces();
  close_display();
  device.direct_draw = false;
  device.primary_surface = false;
  return 0;
}

intptr_t set_cooperative_level(int32_t, intptr_t param) {
  if (device.direct_draw) device.cooperative_level = true;
  store_result_word(param, device.direct_draw ? 1 : 0);
  return 0;
}

// Returns 1 only when the mode is really set. The old surfaces are released first, so after a
// failed set primary_surface stays false and drawing is skipped, while the size globals keep the
// previous mode's values.
intptr_t internal_set_windows_video_mode(int32_t, intptr_t param) {
  const ModeShape* shape = mode_shape(static_cast<int32_t>(param));
  if (!device.direct_draw || !shape) return 0;
  release_display_surfaces();
  device.primary_surface = false;
  const bool flip = vesa_double_buffer != 0;
  if (!set_display_mode(shape->width, shape->height, flip)) return 0;
  device.primary_surface = true;
  video_screen_width = shape->width;
  video_screen_height = shape->height;
  half_video_screen_width = shape->width / 2;
  half_video_screen_height = shape->height / 2;
  video_screen_x_min = 0;
  video_screen_y_min = 0;
  video_screen_x_max = shape->width - 1;
  video_screen_y_max = shape->height - 1;
  // The palette object outlives a mode change, so it is created only if there is none yet.
  if (!display_palette_exists()) create_display_palette(device.palette_entries);
  // Taken from the surface that will be drawn into, since the back buffer's pitch need not equal
  // the primary's.
  const int32_t pitch = display_surface_pitch(flip ? DISPLAY_BACK : DISPLAY_PRIMARY);
  for (int32_t row = 0; row < DISPLAY_MAX_ROWS; ++row)
    windows_buffer_steps[row] = row < shape->height ? row * pitch : 0;
  request_display_redraw();
  return 1;
}

// Palette loads during an animation wait for the blank so as not to tear.
void wait_before_palette_load() {
  if (animation_playing && display_flip_done()) wait_for_vertical_blank();
}

// The part of [first, first + count) that lies inside the 256 entries.
bool clamp_entries(intptr_t& first, intptr_t& count) {
  // The end is worked out from the unclamped first, so entries cut off at the front are not made
  // up at the back. First -2 with count 5 becomes 0 with count 3; first 250 with count 10 keeps
  // count 6. A negative count counts as none.
  const intptr_t begin = std::max<intptr_t>(first, 0);
  const intptr_t end = std::min<intptr_t>(first + std::max<intptr_t>(count, 0), 256);
  first = begin;
  count = end > begin ? end - begin : 0;
  return count > 0;
}

// Expects a range already inside the 256 entries. Without a palette object the entries simply wait
// in the device's copy.
void hand_entries_to_palette(intptr_t first, intptr_t count) {
  if (count > 0 && display_palette_exists()) {
    set_display_palette(static_cast<int32_t>(first), static_cast<int32_t>(count),
                        device.palette_entries + first * 3);
    request_display_redraw();
  }
}

intptr_t set_palette_entries(int32_t code, intptr_t param) {
  auto& block = *reinterpret_cast<DisplayRequestBlock*>(param);
  const auto* rgb = reinterpret_cast<const uint8_t*>(block.p[0]);
  intptr_t first = block.p[1], count = block.p[2];
  // Has to be read before clamp_entries raises a negative first to 0. With first -2 the source
  // moves on by two entries, 6 bytes, so that entry 0 gets the third colour given.
  const intptr_t skipped = std::max<intptr_t>(0, -first);
  if (!rgb || !clamp_entries(first, count)) return 0;
  wait_before_palette_load();
  // One handler serves both codes. The 6-bit form is scaled to bytes by two places, so 63 becomes
  // 252.
  const int shift = code == static_cast<int32_t>(WindowRequest::SET_PALETTE_6BIT) ? 2 : 0;
  rgb += skipped * 3;
  for (intptr_t i = 0; i < count * 3; ++i)
    device.palette_entries[first * 3 + i] = static_cast<uint8_t>(rgb[i] << shift);
  hand_entries_to_palette(first, count);
  return 0;
}

// The list is a byte with the number of runs, then for each run its first entry, its count and
// three bytes per entry. All runs are stored first and the palette object is loaded once, over the
// span from the lowest entry to the highest.
intptr_t set_palette_run_list(int32_t, intptr_t param) {
  auto& block = *reinterpret_cast<DisplayRequestBlock*>(param);
  const auto* list = reinterpret_cast<const uint8_t*>(block.p[0]);
  if (!list) return 0;
  wait_before_palette_load();
  const int runs = *list++;
  // Start values that leave end below lowest, so a list with no runs, or only empty ones, loads
  // nothing.
  int lowest = 256, end = 0;
  for (int run = 0; run < runs; ++run) {
    const int first = list[0], count = list[1];
    list += 2;
    // A run may claim entries past the last one; those bytes are skipped.
    const int stored = std::min(count, 256 - first);
    for (int i = 0; i < stored * 3; ++i)
      device.palette_entries[first * 3 + i] = static_cast<uint8_t>(list[i] << 2);
    // Steps over the full count, not just the stored part, or the next run would be read from the
    // wrong place. A run at 250 with count 10 stores 6 entries, 18 bytes, but moves on 30.
    list += count * 3;
    if (count > 0) {
      lowest = std::min(lowest, first);
      end = std::max(end, first + stored);
    }
  }
  // Gives the sender the address just past the list.
  block.p[0] = reinterpret_cast<intptr_t>(list);
  // Entries in gaps between runs are sent again too; the device's copy holds their current
  // colours, so they do not change.
  if (end > lowest) hand_entries_to_palette(lowest, end - lowest);
  return 0;
}

intptr_t read_palette_entries(int32_t, intptr_t param) {
  auto& block = *reinterpret_cast<DisplayRequestBlock*>(param);
  auto* rgb = reinterpret_cast<uint8_t*>(block.p[0]);
  intptr_t first = block.p[1], count = block.p[2];
  // As in set_palette_entries: colours asked for below entry 0 leave their places in the caller's
  // buffer unwritten.
  const intptr_t skipped = std::max<intptr_t>(0, -first);
  if (!rgb || !display_palette_exists() || !clamp_entries(first, count)) return 0;
  get_display_palette(static_cast<int32_t>(first), static_cast<int32_t>(count),
                      rgb + skipped * 3);
  return 0;
}

// Null for a result without a message of its own, which copy_active_screen then treats as a lost
// display without a fatal report.
const char* lock_failure_message(DisplayResult result) {
  switch (result) {
    case DISPLAY_INVALID_OBJECT: return "Unable to lock video memory - invalid object";
    case DISPLAY_SURFACE_LOST: return "Unable to lock video memory - surface lost";
    case DISPLAY_OUT_OF_MEMORY: return "Unable to lock video memory - out of memory";
    case DISPLAY_INVALID_PARAMS: return "Unable to lock video memory - invalid params";
    case DISPLAY_SURFACE_BUSY: return "Unable to lock video memory - surface busy";
    case DISPLAY_WAS_STILL_DRAWING: return "Unable to lock video memory - was still drawing";
    default: return nullptr;
  }
}

// Copies `width` bytes of each source row into display rows first..last.
void copy_rows(uint8_t* surface, int32_t pitch, int32_t first, int32_t last,
               int32_t surface_x, int32_t source_y0, int32_t source_x, int32_t width) {
  // `source_y0` is the display row on which screen row 0 falls: with 20, display row 25 reads
  // screen row 5. Callers clip beforehand, and a last row above the first copies nothing.
  for (int32_t row = first; row <= last; ++row)
    std::memcpy(surface + row * pitch + surface_x,
                screen_line_start[row - source_y0] + source_x, static_cast<std::size_t>(width));
}

// Result 1: copied (or nothing to copy); 0: the display is lost for now.
int32_t copy_active_screen() {
  // Without a display or a mode there is nothing to wait for.
  if (!device.direct_draw || !device.primary_surface) return 1;
  // A lost surface is restored before the lock. The primary is checked even when the back buffer
  // is the target.
  if (display_surface_lost(DISPLAY_PRIMARY) && !restore_display_surface(DISPLAY_PRIMARY))
    return 0;
  const DisplaySurface target = drawing_surface();
  if (target == DISPLAY_BACK && display_surface_lost(DISPLAY_BACK) &&
      !restore_display_surface(DISPLAY_BACK))
    return 0;
  uint8_t* surface = nullptr;
  int32_t pitch = 0;
  const DisplayResult result = lock_display_surface(target, &surface, &pitch);
  if (result != DISPLAY_OK) {
    if (const char* message = lock_failure_message(result)) VREL_FATAL("%s", message);
    return 0;  // any other failure: as if the surface were lost
  }
  const int32_t rows = std::min(screen_height, MAX_SCREEN_ROWS);
  if (full_size_screen) {
    // A full-size screen left over from another mode shows what overlaps.
    const int32_t width = std::min(screen_width, video_screen_width);
    // Inclusive, as copy_rows expects, hence the 1 taken off.
    const int32_t last = std::min(rows, video_screen_height) - 1;
    copy_rows(surface, pitch, 0, last, 0, 0, 0, width);
  } else {
    int32_t first = screen_video_y_position;
    int32_t last = screen_video_y_position + rows - 1;
    // Only the columns the screen really has; the rest keep what they held.
    const int32_t left = std::max(0, screen_video_x_position);
    // One past the last column. A 100-wide screen at position -10 gives left 0 and right 90, so 90
    // bytes are copied from source column 10.
    const int32_t right = std::min(video_screen_width, screen_video_x_position + screen_width);
    if (first <= video_screen_y_max && last >= video_screen_y_min && right > left) {
      first = std::max(first, video_screen_y_min);
      last = std::min(last, video_screen_y_max);
      copy_rows(surface, pitch, first, last, left, screen_video_y_position,
                left - screen_video_x_position, right - left);
    }
  }
  unlock_display_surface(target);
  // The back buffer needs no redraw here, as it comes into view only when present_windows_screen
  // flips.
  if (target == DISPLAY_PRIMARY) request_display_redraw();
  return 1;
}

// The outcome goes back in the block, where down_load_windows_screen looks for it, and not as the
// handler's return value.
intptr_t internal_down_load_windows_screen(int32_t, intptr_t param) {
  reinterpret_cast<DisplayRequestBlock*>(param)->p[0] = copy_active_screen();
  return 0;
}

intptr_t present_windows_screen(int32_t, intptr_t) {
  if (device.direct_draw && device.primary_surface && vesa_double_buffer) flip_display();
  return 0;
}

intptr_t wait_for_retrace(int32_t, intptr_t) {
  if (device.direct_draw) wait_for_vertical_blank();
  return 0;
}

intptr_t draw_xor_line(int32_t code, intptr_t param) {
  if (!device.direct_draw || !device.primary_surface) return 0;
  const auto& block = *reinterpret_cast<DisplayRequestBlock*>(param);
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  // Onto the overlay: the frame shows it over whatever the visible surface
  // holds, and drawing the line again takes it off exactly.
  if (lock_display_surface(DISPLAY_OVERLAY, &pixels, &pitch) != DISPLAY_OK) return 0;
  // Set under the lock and before the line is drawn, because the line routines are handed only
  // coordinates and the lock may give another address each time.
  windows_primary_buffer = pixels;
  windows_primary_buffer_pitch = pitch;
  const auto x1 = static_cast<int32_t>(block.p[0]), y1 = static_cast<int32_t>(block.p[1]);
  const auto x2 = static_cast<int32_t>(block.p[2]), y2 = static_cast<int32_t>(block.p[3]);
  if (code == static_cast<int32_t>(WindowRequest::DRAW_XOR_LINE))
    draw_xored_video_line(x1, y1, x2, y2);
  else
    draw_textured_xored_video_line(x1, y1, x2, y2);
  unlock_display_surface(DISPLAY_OVERLAY);
  request_display_redraw();
  return 0;
}

// --- Pointer, on the calling cooperative thread ----------------------------

enum class PointerWork { store, draw, restore };

// Shared by the three pointer calls. The expected order is store, draw, then restore before the
// pointer is stored again elsewhere. The shape has to stay the same from store to restore, because
// its width and height lay out the saved background.
void work_mouse_pointer(int32_t page, PointerWork work) {
  const MousePointer* shape = current_mouse_pointer;
  page = page ? 1 : 0;
  // The background buffer has a fixed size, so a shape with more pixels than that is not drawn at
  // all.
  if (!shape || shape->width <= 0 || shape->height <= 0 ||
      shape->width * shape->height > MOUSE_BACKGROUND_SIZE)
    return;
  const int32_t left = work == PointerWork::restore ? last_mouse_pointer_x[page]
                                                    : mouse_pointer_x - shape->hot_spot_x;
  const int32_t top = work == PointerWork::restore ? last_mouse_pointer_y[page]
                                                   : mouse_pointer_y - shape->hot_spot_y;
  const int32_t right = left + shape->width - 1, bottom = top + shape->height - 1;
  if (right < video_screen_x_min || left > video_screen_x_max || bottom < video_screen_y_min ||
      top > video_screen_y_max)
    return;
  if (!device.direct_draw || !device.primary_surface) return;
  if (display_surface_lost(DISPLAY_PRIMARY) && !restore_display_surface(DISPLAY_PRIMARY)) return;
  // Page 0 is the surface being drawn into and page 1 the visible one; in a mode without flipping
  // both are the primary.
  const DisplaySurface surface = page == 0 ? drawing_surface() : DISPLAY_PRIMARY;
  if (surface == DISPLAY_BACK && display_surface_lost(DISPLAY_BACK) &&
      !restore_display_surface(DISPLAY_BACK))
    return;
  uint8_t* pixels = nullptr;
  int32_t pitch = 0;
  if (lock_display_surface(surface, &pixels, &pitch) != DISPLAY_OK) return;
  const int32_t x0 = std::max(left, video_screen_x_min), x1 = std::min(right, video_screen_x_max);
  const int32_t y0 = std::max(top, video_screen_y_min), y1 = std::min(bottom, video_screen_y_max);
  uint8_t* buffer = mouse_pointer_background[page];
  for (int32_t y = y0; y <= y1; ++y) {
    uint8_t* row = pixels + y * pitch;
    // Lets the inner loop index by display column. With width 16, left 100 and top 50, row 52
    // gives 32 - 100 = -68, and column 100 then lands on 32, the start of the shape's third row.
    // The sum is never negative because x starts at left or beyond.
    const int32_t at = (y - top) * shape->width - left;  // buffer index of column 0
    for (int32_t x = x0; x <= x1; ++x) {
      switch (work) {
        case PointerWork::store: buffer[at + x] = row[x]; break;
        case PointerWork::restore: row[x] = buffer[at + x]; break;
        case PointerWork::draw:
          // Colour 0 is transparent and leaves the display pixel as it was.
          if (const uint8_t colour = shape->pixels[at + x]) row[x] = colour;
          break;
      }
    }
  }
  // Recorded even when the pointer is partly off the display; restore then clips the same
  // rectangle in the same way and meets the same buffer cells.
  if (work == PointerWork::store) {
    last_mouse_pointer_x[page] = left;
    last_mouse_pointer_y[page] = top;
  }
  unlock_display_surface(surface);
  // A store only reads the surface, so there is nothing new to show.
  if (surface == DISPLAY_PRIMARY && work != PointerWork::store) request_display_redraw();
}

}  // namespace

// --- Public operations (cooperative threads) -------------------------------

int32_t initialise_graphics_library(int32_t card, int32_t mode) {
  set_video_card(card);
  const int32_t result = set_video_mode(mode);
  // Colours are set up only once a mode is in place; after a failure the caller gets 0 and they
  // are left alone.
  if (result) {
    initialise_colour_intensity();
    initialise_solid_colours();
    initialise_palette();
  }
  return result;
}

void set_video_card(int32_t card) { video_card = card; }

// Returns 1 once the mode is set. A number outside the table is fatal, and so is a missing size in
// a mode without flipping, whereas a missing flipping mode just returns 0, so the caller can try
// another.
int32_t set_video_mode(int32_t mode) {
  video_mode = mode;
  video_double_buffer = 0;
  if (!device.direct_draw) return 0;
  int32_t level = 0;
  send_window_request(WindowRequest::SET_COOPERATIVE_LEVEL, reinterpret_cast<intptr_t>(&level));
  const ModeShape* shape = mode_shape(mode);
  if (!shape) {
    VREL_FATAL("Video mode unknown");
    return 0;
  }
  vesa_double_buffer = shape->flip ? 1 : 0;
  if (!*shape->available) {
    if (shape->flip) return 0;
    VREL_FATAL("Video mode not supported");
    return 0;
  }
  if (!send_window_request(WindowRequest::SET_DISPLAY_MODE, mode)) return 0;
  // These follow the mode set because it is what updates the display size; at 640 by 480 the
  // pointer is centred on 320, 240.
  set_window_screen();
  pointer_centre_hook(half_video_screen_width, half_video_screen_height);
  return 1;
}

int32_t set_bios_video_mode(int32_t mode) { return mode; }

void wait_for_vertical_retrace() { wait_for_windows_vertical_retrace(); }

void set_pointer_centre_hook(PointerCentreHook hook) {
  pointer_centre_hook = hook ? hook : default_pointer_centre;
}

// Transfers, flips and then updates the palette, whereas display_screen only transfers, so in a
// flipping mode its picture is not yet in view.
void down_load_screen() {
  down_load_windows_screen();
  display_windows_screen();
  update_palette_registers();
}

void display_screen() {
  ++display_screen_semaphore;
  down_load_windows_screen();
  --display_screen_semaphore;
}

void display_video_screen() {
  display_windows_screen();
  update_palette_registers();
}

// A negative wait becomes 0, which makes the retries follow each other without a pause.
void set_display_retry_wait(int32_t milliseconds) { display_retry_wait_ms = std::max(milliseconds, 0); }

// Returns 1 when the screen was copied or there was no display to copy to. Tries are counted only
// while the program is in front, so a thread can wait in the background for any length of time;
// the count is not reset when the user comes back.
int32_t down_load_windows_screen() {
  int32_t active_tries = 0;
  for (;;) {
    // Cleared for each try, so the result reads as a failure unless the handler writes a 1.
    DisplayRequestBlock block{};
    send_block(WindowRequest::TRANSFER_SCREEN, block);
    if (block.p[0]) return 1;
    // The display is lost (the user switched away): hold this thread, not
    // the others' turn, until it can be restored. Lost while the program is
    // in front, or while it ends, it is not coming back.
    if (application_active.load() && ++active_tries >= DISPLAY_LOST_RETRIES) break;
    // Tested before the sleep, so that a program that is ending does not wait out another
    // interval.
    if (already_exiting.load() || end_threading.load()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(display_retry_wait_ms.load()));
  }
  VREL_FATAL("%s", lock_failure_message(DISPLAY_SURFACE_LOST));
  return 0;
}

void display_windows_screen() { send_window_request(WindowRequest::PRESENT_DISPLAY, 0); }

void wait_for_windows_vertical_retrace() {
  send_window_request(WindowRequest::WAIT_FOR_RETRACE, 0);
}

// Drawing the same line a second time removes it, so the caller has to repeat the exact
// coordinates to erase.
void draw_windows_xored_video_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  DisplayRequestBlock block{{x1, y1, x2, y2}};
  send_block(WindowRequest::DRAW_XOR_LINE, block);
}

void draw_windows_textured_xored_video_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  DisplayRequestBlock block{{x1, y1, x2, y2}};
  send_block(WindowRequest::DRAW_PATTERNED_XOR_LINE, block);
}

void store_mouse_pointer_background(int32_t page) { work_mouse_pointer(page, PointerWork::store); }
void restore_mouse_pointer_background(int32_t page) {
  work_mouse_pointer(page, PointerWork::restore);
}
void draw_mouse_pointer(int32_t page) { work_mouse_pointer(page, PointerWork::draw); }

// Has to run before any display request is sent. Two handlers appear twice, for the two palette
// formats and the two line styles, and tell them apart by the code they are passed.
void install_display_requests() {
  struct Entry {
    WindowRequest code;
    WindowRequestHandler handler;
  };
  static const Entry entries[] = {
      {WindowRequest::SET_DISPLAY_MODE, internal_set_windows_video_mode},
      {WindowRequest::SET_PALETTE, set_palette_entries},
      {WindowRequest::SET_PALETTE_6BIT, set_palette_entries},
      {WindowRequest::SET_PALETTE_RUNS, set_palette_run_list},
      {WindowRequest::READ_PALETTE, read_palette_entries},
      {WindowRequest::TRANSFER_SCREEN, internal_down_load_windows_screen},
      {WindowRequest::PRESENT_DISPLAY, present_windows_screen},
      {WindowRequest::WAIT_FOR_RETRACE, wait_for_retrace},
      {WindowRequest::DRAW_XOR_LINE, draw_xor_line},
      {WindowRequest::DRAW_PATTERNED_XOR_LINE, draw_xor_line},
      {WindowRequest::START_DISPLAY, start_direct_draw},
      {WindowRequest::RELEASE_DISPLAY, release_direct_draw},
      {WindowRequest::SET_COOPERATIVE_LEVEL, set_cooperative_level},
  };
  for (const Entry& entry : entries) set_window_request_handler(entry.code, entry.handler);
}

}  // namespace vrel
