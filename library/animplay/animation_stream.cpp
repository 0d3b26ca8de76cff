/*
 * Plays an animation by streaming its frames from anim_read into a ring of bytes, with a table
 * entry per frame for its flags, lengths and ring position. preread_first_frames loads frames
 * until the ring, the table or the file runs out; preread_chunk then goes on in small steps as a
 * state machine. play_animation_frames takes frames out in order and steps the reader itself when
 * none is ready. Before playing, Animation must hold the checked header, preread_buffer_data the
 * ring, and CurrentIndex must be 0, since the burst fills the table from entry 0.
 */
#include <cstring>

#include "library/animplay/animation_player.h"
#include "library/graphics/screen.h"

namespace vrel {

AnimationHeader Animation{};
PreFrame preframes[ANIMATION_FRAME_TABLE_SIZE];
uint8_t* preread_buffer_data = nullptr;
int32_t current_write_data = 0, current_frame_data = 0, preread_length_left = 0;
// After the burst, CurrentPreread (the entry to fill) is CurrentIndex (the entry to show) plus
// NumberPreread, modulo 300; Totalread counts over the whole file and does not wrap.
int32_t CurrentIndex = 0, CurrentPreread = 0, NumberPreread = 0, Totalread = 0;
int32_t preread_state = PREREAD_ALL_READ;
Screen* anim_screen = nullptr;
int32_t BufData = 0;
uint8_t anim_flags = 0;
int32_t anim_flip_time = 0;
int32_t animation_playing_routine_flag_for_signalling_whether_to_free_the_buffer_memory_after_playing_or_failing_to_play_an_animation_file = 0;

AnimationRead anim_read = nullptr;
AnimationSkipCheck anim_skip_check = nullptr;

namespace {

// Set by the first fault found in the file; the player stops there.
const char* anim_problem = nullptr;

void fail(const char* problem) {
  if (!anim_problem) anim_problem = problem;
}

bool read_exactly(void* buffer, std::size_t count) {
  if (anim_read && anim_read(buffer, count) == count) return true;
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
  // Checked while unsigned: past here the length fits an int32_t, and the frame fits the ring when
  // placed at 0.
  if (entry->data_length > static_cast<uint32_t>(ANIMATION_RING_SIZE)) {
    fail("a frame is larger than the ring");
    return false;
  }
  const uint32_t palette =
      (entry->flags & ANIM_RUN_PALETTE) ? entry->palette_length : ANIMATION_PALETTE_BYTES;
  // data_length counts palette and image together, and decode_current subtracts the palette: 700
  // bytes less 768 would wrap round to a huge unsigned size.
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
    // Both ranges are half open, so touching is no overlap: a frame of 400 bytes at 0 leaves a
    // region starting at 400 free.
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
  // A frame is never split, so the decoders can read it through one pointer: at 900000, a frame of
  // 200000 bytes would end at 1100000, past 1048576, and goes to 0.
  if (static_cast<int64_t>(current_write_data) + entry->data_length > ANIMATION_RING_SIZE) {
    current_write_data = 0;
  }
  entry->position = current_write_data;
  preread_length_left = static_cast<int32_t>(entry->data_length);
}

uint8_t* current_data() { return preread_buffer_data + current_frame_data; }

uint8_t* anim_pixels() { return anim_screen ? anim_screen->pixels : nullptr; }

// Decodes by the one kind the caller chose, not by the frame's full flags. current_frame_data and
// BufData must already be set for this frame; with no screen it does nothing and reports no fault.
void decode_current(uint8_t kind) {
  const PreFrame& f = preframes[CurrentIndex];
  if (!anim_screen) return;
  if (!decode_animation_image(kind, current_data() + BufData, f.data_length - BufData,
                              anim_pixels(), Animation.width, Animation.height)) {
    fail("a frame's image runs past its data");
  }
}

void (*present_frame)() = nullptr;

}  // namespace

void preread_first_frames() {
  current_write_data = 0;
  CurrentPreread = NumberPreread = Totalread = 0;
  preread_state = PREREAD_ALL_READ;
  while (Totalread < Animation.frames && !anim_problem) {
    PreFrame& entry = preframes[Totalread];
    if (!read_frame_header(&entry)) return;
    // The header has been consumed, so the state must be waiting and not PREREAD_HEADER, or image
    // bytes would be parsed as a header. With frames of 384768 bytes the third would end at
    // 1154304, past the ring's 1048576.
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
      // A frame of 1300 bytes takes 512, 512 and 276 over three calls; an empty one reads nothing
      // and finishes in one.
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

void PlotWholeAnimScreen() {
  decode_current(ANIM_WHOLE);
  if (present_frame) present_frame();
}

void AnimUndelta() {
  decode_current(ANIM_DELTA);
  if (present_frame) present_frame();
}

void AnimUnblock() {
  decode_current(ANIM_BLOCKS);
  if (present_frame) present_frame();
}

int32_t play_animation_frames(void (*present)(), const char** problem) {
  present_frame = present;
  for (PreFrame& entry : preframes) entry = PreFrame{};
  anim_problem = nullptr;
  preread_first_frames();
  int32_t result = 0;
  for (int32_t frame = 0; frame < Animation.frames && !anim_problem; ++frame) {
    while (NumberPreread == 0 && !anim_problem) {
      const int32_t before = preread_state;
      preread_chunk();
      // With no frame ready, a wait for space or for a table entry ends in one step, so an
      // unchanged state means nothing more will come, and the loop would spin forever. A data step
      // may rightly leave its state unchanged.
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
    // With several image bits set the first match wins: 0x03 is drawn as a whole image. With none,
    // the frame is neither drawn nor presented.
    if (f.flags & ANIM_WHOLE) {
      PlotWholeAnimScreen();
    } else if (f.flags & ANIM_DELTA) {
      AnimUndelta();
    } else if (f.flags & ANIM_BLOCKS) {
      AnimUnblock();
    }
    // Released only after presenting: `present` may call preread_chunk, and region_is_free must
    // still count the frame on show.
    CurrentIndex = (CurrentIndex + 1) % ANIMATION_FRAME_TABLE_SIZE;
    --NumberPreread;
    if (anim_skip_check && anim_skip_check()) {
      result = 1;
      break;
    }
  }
  // A fault outranks a skip noted in the same pass, and *problem is written only here.
  if (anim_problem) {
    *problem = anim_problem;
    return -1;
  }
  return result;
}

}  // namespace vrel
