/*
 * Keeps a base palette and derives the displayed one from it through a list of faders. Setters
 * change the base or a fader and set palette_modified; update_palette_registers then rebuilds
 * modified_rgb_values from the base, applies the active faders in list order and sends the result
 * out as a window request. Passing 0 for update lets a caller gather several changes and load them
 * once. initialise_palette overwrites the whole base with the display's colours, so it belongs
 * before the setters.
 */
#include "library/graphics/palette.h"

#include <algorithm>
#include <cstring>

#include "library/debug/debug_log.h"
#include "library/graphics/display.h"
#include "library/os/window_requests.h"
#include "library/system/files.h"
#include "library/system/memory.h"

namespace vrel {

uint8_t original_rgb_values[256 * 3];
uint8_t modified_rgb_values[256 * 3];
int32_t palette_modified = 0;
Fader* fader_list = nullptr;
ShadeTable colour_intensity;
FillPattern solid_colours[256];

namespace {

// The part of [first, first + count) that lies inside the 256 entries.
bool clamp_palette_range(int32_t& first, int32_t& count) {
  const int32_t begin = std::max(first, 0);
  // The 64-bit sum cannot overflow, and a negative count becomes an empty range. 250 with count 10
  // gives 250 and 6; 300 gives a count of 0 and false.
  const int32_t end = std::min<int64_t>(int64_t{first} + std::max(count, 0), 256);
  first = begin;
  count = end > begin ? end - begin : 0;
  return count > 0;
}

// The block lives in this stack frame and p[0] is read back as the result, so the request must be
// finished when send_window_request returns.
intptr_t send_block(WindowRequest code, intptr_t p0, intptr_t p1, intptr_t p2) {
  DisplayRequestBlock block{{p0, p1, p2, 0}};
  send_window_request(code, reinterpret_cast<intptr_t>(&block));
  return block.p[0];
}

// Channel v moved towards the 16.16 target t by the 1.31 level.
uint8_t fade_channel(uint8_t v, int32_t t, int32_t level) {
  const int32_t base = int32_t{v} << 16;
  const int32_t d = static_cast<int32_t>(static_cast<uint32_t>(t) - static_cast<uint32_t>(base));
  const int64_t p = int64_t{d} * level;
  // Bit 30 of the product rounds the step to nearest. From 100 towards 200, level 0x40000000 gives
  // a step of 50 in 16.16 and so 150; at 0x7FFFFFFF the rounding lands exactly on 200.
  const int32_t step = static_cast<int32_t>((p >> 31) + ((p >> 30) & 1));
  return static_cast<uint8_t>((base + step) >> 16);
}

uint8_t grey_of(const uint8_t* rgb) {
  // The weights are about 0.30, 0.59 and 0.11 in 1.31 and add up to just under 1, so white rounds
  // to 255 and the byte cannot overflow.
  const int64_t sum = int64_t{rgb[0]} * 0x26666666 + int64_t{rgb[1]} * 0x4B851EB7 +
                      int64_t{rgb[2]} * 0x0E147AE1;
  return static_cast<uint8_t>((sum >> 31) + ((sum >> 30) & 1));
}

void apply_fader(const Fader& fader) {
  int32_t first = fader.first_colour, count = fader.count;
  if (!clamp_palette_range(first, count)) return;
  uint8_t* rgb = modified_rgb_values + first * 3;
  if (fader.mode == FADER_TOWARDS_COLOUR) {
    for (int32_t i = 0; i < count; ++i, rgb += 3) {
      rgb[0] = fade_channel(rgb[0], fader.r, fader.level);
      rgb[1] = fade_channel(rgb[1], fader.g, fader.level);
      rgb[2] = fade_channel(rgb[2], fader.b, fader.level);
    }
    return;
  }
  // In grey mode the level has no effect beyond being above 0. With only r on, the range turns to
  // shades of red.
  for (int32_t i = 0; i < count; ++i, rgb += 3) {
    const uint8_t grey = grey_of(rgb);
    rgb[0] = fader.r ? grey : 0;
    rgb[1] = fader.g ? grey : 0;
    rgb[2] = fader.b ? grey : 0;
  }
}

// Targets are 16.16 colours towards which a fade runs; a grey fader keeps
// only whether each channel receives the grey.
int32_t fader_channel(int32_t mode, int32_t value) {
  // Only the low 8 bits count, so 256 means 0 in both modes. As a target, 200 becomes 200 x 65536
  // = 13107200.
  const int32_t byte = value & 0xFF;
  return mode == FADER_TOWARDS_COLOUR ? byte << 16 : byte;
}

}  // namespace

void initialise_palette() { get_palette_registers(original_rgb_values, 0, 256); }

void set_palette_colours(const uint8_t* rgb, int32_t first, int32_t count, int32_t update) {
  if (clamp_palette_range(first, count))
    std::memcpy(original_rgb_values + first * 3, rgb, static_cast<std::size_t>(count) * 3);
  palette_modified = 1;
  if (update) update_palette_registers();
}

void load_palette_colours(const char* file_name, int32_t first, int32_t count, int32_t update) {
  if (!clamp_palette_range(first, count)) return;
  uint8_t rgb[256 * 3];
  if (!VREL_LOAD_FILE(file_name, rgb, static_cast<std::size_t>(count) * 3))
    VREL_FATAL("Palette file too short : %s", file_name);
  set_palette_colours(rgb, first, count, update);
}

void update_palette_registers() {
  if (!palette_modified) return;
  // Starting afresh from the base keeps fades from piling up: the same faders give the same
  // colours however often this runs.
  std::memcpy(modified_rgb_values, original_rgb_values, sizeof modified_rgb_values);
  for (const Fader* fader = fader_list; fader; fader = fader->next)
    if (fader->level > 0) apply_fader(*fader);
  set_windows_palette_registers(modified_rgb_values, 0, 256);
  palette_modified = 0;
}

Fader* create_fader(int32_t mode, int32_t priority, int32_t first, int32_t count, int32_t level,
                    int32_t r, int32_t g, int32_t b) {
  auto* fader = static_cast<Fader*>(VREL_MALLOC(sizeof(Fader)));
  *fader = Fader{mode,
                 priority,
                 first,
                 count,
                 level,
                 level,
                 fader_channel(mode, r),
                 fader_channel(mode, g),
                 fader_channel(mode, b),
                 nullptr};
  // After every fader of equal priority.
  Fader** link = &fader_list;
  while (*link && (*link)->priority <= priority) link = &(*link)->next;
  fader->next = *link;
  *link = fader;
  palette_modified = 1;
  update_palette_registers();
  return fader;
}

void destroy_fader(Fader* fader) {
  // Walking the links lets the first fader be unlinked like the others. A pointer that is not in
  // the list, null included, is not freed, but the palette is still reloaded.
  for (Fader** link = &fader_list; *link; link = &(*link)->next) {
    if (*link == fader) {
      *link = fader->next;
      VREL_FREE(fader);
      // After the last fader is unlinked *link is null, and the loop's step would go through it.
      break;
    }
  }
  palette_modified = 1;
  update_palette_registers();
}

void set_fader_level(Fader* fader, int32_t level, int32_t update) {
  if (fader->level == level) return;
  fader->level = level;
  palette_modified = 1;
  if (update) update_palette_registers();
}

void set_fader_rgb(Fader* fader, int32_t r, int32_t g, int32_t b, int32_t update) {
  const int32_t nr = fader_channel(fader->mode, r);
  const int32_t ng = fader_channel(fader->mode, g);
  const int32_t nb = fader_channel(fader->mode, b);
  if (nr == fader->r && ng == fader->g && nb == fader->b) return;
  fader->r = nr;
  fader->g = ng;
  fader->b = nb;
  palette_modified = 1;
  if (update) update_palette_registers();
}

// Leaves palette_modified alone, so the display keeps its colours until a later change brings an
// update. A second call before restore_all_faders would overwrite the saved levels with 0.
void clear_all_faders() {
  for (Fader* fader = fader_list; fader; fader = fader->next) {
    fader->saved_level = fader->level;
    fader->level = 0;
  }
}

void restore_all_faders() {
  for (Fader* fader = fader_list; fader; fader = fader->next) fader->level = fader->saved_level;
}

void set_windows_palette_registers(const uint8_t* rgb, int32_t first, int32_t count) {
  send_block(WindowRequest::SET_PALETTE, reinterpret_cast<intptr_t>(rgb), first, count);
}

void quick_set_palette_registers(const uint8_t* rgb6, int32_t first, int32_t count) {
  send_block(WindowRequest::SET_PALETTE_6BIT, reinterpret_cast<intptr_t>(rgb6), first, count);
}

const uint8_t* quick_set_palette_registers_using_run_list(const uint8_t* runs) {
  return reinterpret_cast<const uint8_t*>(
      send_block(WindowRequest::SET_PALETTE_RUNS, reinterpret_cast<intptr_t>(runs), 0, 0));
}

void get_palette_registers(uint8_t* rgb, int32_t first, int32_t count) {
  send_block(WindowRequest::READ_PALETTE, reinterpret_cast<intptr_t>(rgb), first, count);
}

void initialise_colour_intensity() {
  for (int c = 0; c < 256; ++c) std::memset(colour_intensity[c], c, 256);
}

void initialise_solid_colours() {
  for (uint32_t c = 0; c < 256; ++c) solid_colours[c] = c * 0x01010101u;
}

void spread_colour_intensity(int32_t colour, int32_t start, int32_t step) {
  uint8_t* row = colour_intensity[colour & 0xFF];
  for (int32_t i = 0; i < 256; ++i) {
    // A 16.16 sum, unsigned so that negative steps work by wrapping. Start 16 with step 128
    // reaches 17.5 at i = 3 and stores 17; step -256 gives 12 at i = 4. Nothing is clamped: a ramp
    // rising past 255 goes on from 0.
    const uint32_t value = static_cast<uint32_t>(start) * 65536u +
                           static_cast<uint32_t>(i) * static_cast<uint32_t>(step) * 256u;
    row[i] = static_cast<uint8_t>(value >> 16);
  }
}

}  // namespace vrel
