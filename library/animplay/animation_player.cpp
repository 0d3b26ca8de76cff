#include "library/animplay/animation_player.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/system/clock.h"
#include "library/system/files.h"
#include "library/system/input.h"
#include "library/system/memory.h"
#include "library/system/threads.h"

namespace vrel {

AnimationHeader Animation{};
PreFrame preframes[ANIMATION_FRAME_TABLE_SIZE];
uint8_t* preread_buffer_data = nullptr;
int32_t current_write_data = 0, current_frame_data = 0, preread_length_left = 0;
int32_t CurrentIndex = 0, CurrentPreread = 0, NumberPreread = 0, Totalread = 0;
int32_t preread_state = PREREAD_ALL_READ;
Screen* anim_screen = nullptr;
int32_t BufData = 0;
uint8_t anim_flags = 0;
int32_t anim_flip_time = 0;
int32_t animation_playing_routine_flag_for_signalling_whether_to_free_the_buffer_memory_after_playing_or_failing_to_play_an_animation_file = 0;

namespace {

constexpr int32_t BLOCK = 8;

FileHandle* anim_file = nullptr;
// Set by the first fault found in the file; the player stops there.
const char* anim_problem = nullptr;

std::size_t read_from_file(void* buffer, std::size_t count) {
  return anim_file ? read_file_verbose(anim_file, buffer, count, __FILE__, __LINE__) : 0;
}

void rest_a_little() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

void fail(const char* problem) {
  if (!anim_problem) anim_problem = problem;
}

bool read_exactly(void* buffer, std::size_t count) {
  if (anim_read(buffer, count) == count) return true;
  fail("the file ends inside a frame");
  return false;
}

uint32_t little_u32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
         static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24;
}

// Reads a frame's header into the entry; false (and the problem noted) when
// the lengths cannot be a frame.
bool read_frame_header(PreFrame* entry) {
  uint8_t bytes[9];
  if (!read_exactly(bytes, 5)) return false;
  entry->flags = bytes[0];
  entry->data_length = little_u32(bytes + 1);
  entry->palette_length = 0;
  if (entry->flags & ANIM_RUN_PALETTE) {
    if (!read_exactly(bytes + 5, 4)) return false;
    entry->palette_length = little_u32(bytes + 5);
  }
  if (entry->data_length > static_cast<uint32_t>(ANIMATION_RING_SIZE)) {
    fail("a frame is larger than the ring");
    return false;
  }
  const uint32_t palette =
      (entry->flags & ANIM_RUN_PALETTE) ? entry->palette_length : ANIMATION_PALETTE_BYTES;
  if (palette > entry->data_length) {
    fail("a frame is shorter than its palette");
    return false;
  }
  return true;
}

// The region [start, start + length) is free when no frame still to be shown
// (the one on show included) has data in it.
bool region_is_free(int32_t start, int32_t length) {
  const int64_t end = static_cast<int64_t>(start) + length;
  for (int32_t k = 0; k < NumberPreread; ++k) {
    const PreFrame& f = preframes[(CurrentIndex + k) % ANIMATION_FRAME_TABLE_SIZE];
    const int64_t f_end = static_cast<int64_t>(f.position) + f.data_length;
    if (f.position < end && f_end > start) return false;
    if (f.data_length == 0 && f.position >= start && f.position < end) return false;
  }
  return true;
}

void finish_frame() {
  CurrentPreread = (CurrentPreread + 1) % ANIMATION_FRAME_TABLE_SIZE;
  ++Totalread;
  ++NumberPreread;
  preread_state = Totalread >= Animation.frames ? PREREAD_ALL_READ : PREREAD_HEADER;
  if (NumberPreread >= ANIMATION_FRAME_TABLE_SIZE) preread_state = PREREAD_TABLE_FULL;
}

// Where a frame of `length` bytes goes: on from the write position, or back
// at the ring's start when it would run past the end.
void place_frame(PreFrame* entry) {
  if (static_cast<int64_t>(current_write_data) + entry->data_length > ANIMATION_RING_SIZE) {
    current_write_data = 0;
  }
  entry->position = current_write_data;
  preread_length_left = static_cast<int32_t>(entry->data_length);
}

bool run_fits(const uint8_t* runs, std::size_t size, std::size_t* used) {
  if (size < 1) return false;
  std::size_t at = 1;
  for (int32_t run = 0; run < runs[0]; ++run) {
    if (at + 2 > size) return false;
    const int32_t first = runs[at], count = runs[at + 1];
    at += 2;
    if (first + count > 256) return false;
    if (at + static_cast<std::size_t>(count) * 3 > size) return false;
    at += static_cast<std::size_t>(count) * 3;
  }
  *used = at;
  return true;
}

// Pixel writes into the block at (bx, by).
struct BlockReader {
  const uint8_t* data;
  std::size_t size;
  std::size_t at;
  bool take(std::size_t n, const uint8_t** out) {
    if (at + n > size) return false;
    *out = data + at;
    at += n;
    return true;
  }
};

bool decode_block(BlockReader& in, uint8_t* pixels, int32_t pitch) {
  const uint8_t* mode_byte = nullptr;
  if (!in.take(1, &mode_byte)) return false;
  const int32_t mode = *mode_byte;
  const uint8_t* b = nullptr;
  switch (mode) {
    case 0: {
      if (!in.take(1, &b)) return false;
      for (int32_t y = 0; y < BLOCK; ++y) std::memset(pixels + y * pitch, b[0], BLOCK);
      return true;
    }
    case 1:
    case 2:
    case 3:
    case 4: {
      const int32_t bits = mode;
      const int32_t colours = 1 << bits;
      const uint8_t* palette = nullptr;
      if (!in.take(static_cast<std::size_t>(colours), &palette)) return false;
      if (!in.take(static_cast<std::size_t>(bits) * BLOCK, &b)) return false;
      for (int32_t y = 0; y < BLOCK; ++y) {
        uint32_t row = 0;
        for (int32_t k = 0; k < bits; ++k) row |= static_cast<uint32_t>(b[y * bits + k]) << (8 * k);
        for (int32_t x = 0; x < BLOCK; ++x) {
          pixels[y * pitch + x] = palette[(row >> (x * bits)) & (colours - 1)];
        }
      }
      return true;
    }
    case 5:
      return true;
    case 6: {
      const uint8_t* rows = nullptr;
      if (!in.take(1, &rows)) return false;
      const uint8_t row_mask = rows[0];
      const int32_t marked = __builtin_popcount(row_mask);
      const uint8_t* masks = nullptr;
      if (!in.take(static_cast<std::size_t>(marked), &masks)) return false;
      int32_t m = 0;
      for (int32_t y = 0; y < BLOCK; ++y) {
        if (!(row_mask & (1 << y))) continue;
        const uint8_t pixel_mask = masks[m++];
        for (int32_t x = 0; x < BLOCK; ++x) {
          if (!(pixel_mask & (1 << x))) continue;
          if (!in.take(1, &b)) return false;
          pixels[y * pitch + x] = b[0];
        }
      }
      return true;
    }
    case 7: {
      const uint8_t* masks = nullptr;
      if (!in.take(BLOCK, &masks)) return false;
      for (int32_t y = 0; y < BLOCK; ++y) {
        for (int32_t x = 0; x < BLOCK; ++x) {
          if (!(masks[y] & (1 << x))) continue;
          if (!in.take(1, &b)) return false;
          pixels[y * pitch + x] = b[0];
        }
      }
      return true;
    }
    default:
      return in.take(1, &b);
  }
}

uint8_t* current_data() { return preread_buffer_data + current_frame_data; }

uint8_t* anim_pixels() { return anim_screen ? anim_screen->pixels : nullptr; }

void decode_current(uint8_t kind) {
  const PreFrame& f = preframes[CurrentIndex];
  if (!anim_screen) return;
  if (!decode_animation_image(kind, current_data() + BufData, f.data_length - BufData,
                              anim_pixels(), Animation.width, Animation.height)) {
    fail("a frame's image runs past its data");
  }
}

bool skip_asked() {
  InputEvent event;
  bool skip = false;
  while (get_event(&event)) {
    if ((event.type == EVENT_KEY && !(event.z & 0x80)) || event.type == EVENT_MOUSE_BUTTON) {
      skip = true;
    }
  }
  return skip;
}

void load_frame_palette() {
  const PreFrame& f = preframes[CurrentIndex];
  animation_playing = 1;
  if (f.flags & ANIM_RUN_PALETTE) {
    quick_set_palette_registers_using_run_list(current_data());
  } else {
    quick_set_palette_registers(current_data(), 0, 256);
  }
  animation_playing = 0;
}

void (*present_frame)() = nullptr;

}  // namespace

AnimationRead anim_read = read_from_file;
AnimationWait anim_wait = rest_a_little;

const char* check_animation_header(const uint8_t* b, std::size_t size, AnimationHeader* header) {
  if (size < ANIMATION_HEADER_SIZE || std::memcmp(b, "ANIM", 4) != 0) return "not an animation";
  header->frames = static_cast<uint16_t>(b[4] | b[5] << 8);
  header->width = static_cast<uint16_t>(b[6] | b[7] << 8);
  header->height = static_cast<uint16_t>(b[8] | b[9] << 8);
  header->unused = static_cast<uint16_t>(b[10] | b[11] << 8);
  if (header->width < ANIMATION_MIN_WIDTH || header->width > ANIMATION_MAX_WIDTH ||
      header->width % BLOCK != 0) {
    return "the width is not a multiple of 8 from 320 to 800";
  }
  if (header->height < BLOCK || header->height > ANIMATION_MAX_HEIGHT ||
      header->height % BLOCK != 0) {
    return "the height is not a multiple of 8 from 8 to 600";
  }
  return nullptr;
}

bool check_run_palette(const uint8_t* runs, std::size_t size) {
  std::size_t used = 0;
  return run_fits(runs, size, &used);
}

bool decode_animation_image(uint8_t flags, const uint8_t* image, std::size_t size, uint8_t* pixels,
                            int32_t width, int32_t height) {
  const std::size_t area = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  if (flags & ANIM_WHOLE) {
    if (size < area) return false;
    std::memcpy(pixels, image, area);
    return true;
  }
  if (flags & ANIM_DELTA) {
    const std::size_t mask_bytes = area / 8;
    if (size < mask_bytes + 1) return false;
    std::size_t colour = mask_bytes + 1;
    for (std::size_t m = 0; m < mask_bytes; ++m) {
      const uint8_t mask = image[m];
      for (int32_t bit = 0; bit < 8; ++bit) {
        if (!(mask & (0x80 >> bit))) continue;
        if (colour >= size) return false;
        pixels[m * 8 + bit] = image[colour++];
      }
    }
    return true;
  }
  if (flags & ANIM_BLOCKS) {
    BlockReader in{image, size, 0};
    for (int32_t by = 0; by < height; by += BLOCK) {
      for (int32_t bx = 0; bx < width; bx += BLOCK) {
        if (!decode_block(in, pixels + static_cast<std::size_t>(by) * width + bx, width)) {
          return false;
        }
      }
    }
    return true;
  }
  return false;
}

void preread_first_frames() {
  current_write_data = 0;
  CurrentPreread = NumberPreread = Totalread = 0;
  preread_state = PREREAD_ALL_READ;
  while (Totalread < Animation.frames && !anim_problem) {
    PreFrame& entry = preframes[Totalread];
    if (!read_frame_header(&entry)) return;
    if (static_cast<int64_t>(current_write_data) + entry.data_length > ANIMATION_RING_SIZE) {
      current_write_data = 0;
      entry.position = 0;
      preread_length_left = static_cast<int32_t>(entry.data_length);
      preread_state = PREREAD_WAIT_FOR_SPACE;
      CurrentPreread = NumberPreread = Totalread;
      return;
    }
    entry.position = current_write_data;
    if (!read_exactly(preread_buffer_data + current_write_data, entry.data_length)) return;
    current_write_data += static_cast<int32_t>(entry.data_length);
    ++Totalread;
    if (Totalread == ANIMATION_FRAME_TABLE_SIZE) {
      preread_state = Totalread < Animation.frames ? PREREAD_TABLE_FULL : PREREAD_ALL_READ;
      CurrentPreread = 0;
      NumberPreread = Totalread;
      return;
    }
  }
  CurrentPreread = NumberPreread = Totalread;
}

void preread_chunk() {
  if (anim_problem) return;
  switch (preread_state) {
    case PREREAD_ALL_READ:
      return;
    case PREREAD_TABLE_FULL:
      if (NumberPreread < ANIMATION_FRAME_TABLE_SIZE) preread_state = PREREAD_HEADER;
      return;
    case PREREAD_HEADER: {
      PreFrame& entry = preframes[CurrentPreread];
      if (!read_frame_header(&entry)) return;
      place_frame(&entry);
      preread_state = region_is_free(entry.position, preread_length_left) ? PREREAD_DATA
                                                                          : PREREAD_WAIT_FOR_SPACE;
      return;
    }
    case PREREAD_WAIT_FOR_SPACE: {
      const PreFrame& entry = preframes[CurrentPreread];
      if (region_is_free(entry.position, static_cast<int32_t>(entry.data_length))) {
        preread_state = PREREAD_DATA;
      }
      return;
    }
    case PREREAD_DATA: {
      const int32_t piece =
          preread_length_left >= ANIMATION_READ_PIECE ? ANIMATION_READ_PIECE : preread_length_left;
      if (piece > 0 && !read_exactly(preread_buffer_data + current_write_data, piece)) return;
      current_write_data += piece;
      preread_length_left -= piece;
      if (preread_length_left == 0) finish_frame();
      return;
    }
    default:
      fail("the reader lost its place");
      return;
  }
}

void OpenAnimScreen() {
  set_video_mode(VIDEO_MODE_320_200);
  const int32_t height = Animation.height > 200 ? Animation.height : 200;
  anim_screen = create_screen(Animation.width, height);
  set_active_screen(anim_screen);
  clear_screen(0);
}

void CloseAnimScreen() {
  if (!anim_screen) return;
  destroy_screen(anim_screen);
  anim_screen = nullptr;
}

void PlotWholeAnimScreen() {
  decode_current(ANIM_WHOLE);
  present_frame();
}

void AnimUndelta() {
  decode_current(ANIM_DELTA);
  present_frame();
}

void AnimUnblock() {
  decode_current(ANIM_BLOCKS);
  present_frame();
}

void FlipAnimScreens() {
  while (static_cast<int32_t>(static_cast<uint32_t>(fast_clock()) -
                              static_cast<uint32_t>(anim_flip_time)) <= ANIMATION_FRAME_STEPS) {
    const int32_t before = preread_state;
    preread_chunk();
    if ((before == PREREAD_ALL_READ || before == PREREAD_WAIT_FOR_SPACE ||
         before == PREREAD_TABLE_FULL) &&
        preread_state == before) {
      anim_wait();
    }
  }
  anim_flip_time = fast_clock();
  if (anim_screen) {
    set_active_screen(anim_screen);
    down_load_windows_screen();
    display_windows_screen();
  }
  load_frame_palette();
}

int32_t play_animation_frames(void (*present)(), const char** problem) {
  present_frame = present ? present : FlipAnimScreens;
  for (PreFrame& entry : preframes) entry = PreFrame{};
  anim_problem = nullptr;
  preread_first_frames();
  int32_t result = 0;
  for (int32_t frame = 0; frame < Animation.frames && !anim_problem; ++frame) {
    while (NumberPreread == 0 && !anim_problem) {
      const int32_t before = preread_state;
      preread_chunk();
      if (preread_state == before && before != PREREAD_DATA && before != PREREAD_HEADER) {
        fail("the reader stopped before the last frame");
      }
    }
    if (anim_problem) break;
    const PreFrame& f = preframes[CurrentIndex];
    current_frame_data = f.position;
    anim_flags = f.flags;
    if (f.flags & ANIM_RUN_PALETTE) {
      if (!check_run_palette(current_data(), f.palette_length)) {
        fail("a palette run list runs past its bytes or its 256 colours");
        break;
      }
      BufData = static_cast<int32_t>(f.palette_length);
    } else {
      BufData = ANIMATION_PALETTE_BYTES;
    }
    if (f.flags & ANIM_WHOLE) {
      PlotWholeAnimScreen();
    } else if (f.flags & ANIM_DELTA) {
      AnimUndelta();
    } else if (f.flags & ANIM_BLOCKS) {
      AnimUnblock();
    }
    CurrentIndex = (CurrentIndex + 1) % ANIMATION_FRAME_TABLE_SIZE;
    --NumberPreread;
    if (skip_asked()) {
      result = 1;
      break;
    }
  }
  if (anim_problem) {
    *problem = anim_problem;
    return -1;
  }
  return result;
}

void reset_anim_player() {
  if (anim_file) {
    close_file(anim_file);
    anim_file = nullptr;
  }
  if (!animation_playing_routine_flag_for_signalling_whether_to_free_the_buffer_memory_after_playing_or_failing_to_play_an_animation_file &&
      preread_buffer_data) {
    mem_free(preread_buffer_data, __FILE__, __LINE__);
    preread_buffer_data = nullptr;
  }
}

bool anim_play(const char* path) {
  if (!windows_320_200) return true;
  forbid();
  if (!path || !file_exists(path)) {
    reset_anim_player();
    permit();
    return false;
  }
  anim_file = open_file_verbose(path, FILE_ACCESS_READ, FILE_MODE_EXISTING, __FILE__, __LINE__);
  uint8_t header[ANIMATION_HEADER_SIZE];
  const std::size_t got = anim_file ? read_file_verbose(anim_file, header, sizeof header, __FILE__, __LINE__) : 0;
  const char* problem = check_animation_header(header, got, &Animation);
  if (problem) {
    if (got >= 4 && std::memcmp(header, "ANIM", 4) == 0) {
      std::fprintf(stderr, "Animation %s not played: %s\n", path, problem);
    }
    reset_anim_player();
    permit();
    return false;
  }
  if (!preread_buffer_data) {
    preread_buffer_data = static_cast<uint8_t*>(mem_malloc(ANIMATION_RING_SIZE, __FILE__, __LINE__));
  }
  CurrentIndex = 0;
  anim_flip_time = fast_clock() - ANIMATION_FRAME_STEPS - 1;
  OpenAnimScreen();
  const int32_t result = play_animation_frames(nullptr, &problem);
  CloseAnimScreen();
  reset_anim_player();
  permit();
  if (result < 0) {
    std::fprintf(stderr, "Animation %s not played to its end: %s\n", path, problem);
    return false;
  }
  return result == 1;
}

}  // namespace vrel
