/*
 * Plays an animation file from start to finish: it checks the header, prepares a screen and the
 * read buffer, installs the read and skip callbacks, and hands control to the frame loop. That
 * loop calls back to show each frame, and the time spent waiting for a frame to fall due goes into
 * reading ahead. The file handle, screen and buffer are shared through globals, so the clean-up
 * routines clear each pointer they release. Each exit after forbid() also calls permit().
 */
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

namespace {

FileHandle* anim_file = nullptr;

// Reports 0 bytes when no file is open, so the reader sees an end of data.
std::size_t read_from_file(void* buffer, std::size_t count) {
  return anim_file ? read_file_verbose(anim_file, buffer, count, __FILE__, __LINE__) : 0;
}

void rest_a_little() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

// A key press or a mouse button among the pending events; all are taken.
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

// Must run while CurrentIndex and current_frame_data still describe the frame being shown, because
// the palette is read in place from the read-ahead buffer. The animation_playing flag is raised
// only around the palette calls.
void load_frame_palette() {
  const PreFrame& f = preframes[CurrentIndex];
  const uint8_t* palette = preread_buffer_data + current_frame_data;
  animation_playing = 1;
  if (f.flags & ANIM_RUN_PALETTE) {
    quick_set_palette_registers_using_run_list(palette);
  } else {
    quick_set_palette_registers(palette, 0, 256);
  }
  animation_playing = 0;
}

}  // namespace

AnimationWait anim_wait = rest_a_little;

void OpenAnimScreen() {
  set_video_mode(VIDEO_MODE_320_200);
  // A picture of 96 lines still gets a 200-line screen, matching the video mode.
  const int32_t height = Animation.height > 200 ? Animation.height : 200;
  anim_screen = create_screen(Animation.width, height);
  set_active_screen(anim_screen);
  clear_screen(0);
}

void CloseAnimScreen() {
  // Makes a second call harmless.
  if (!anim_screen) return;
  destroy_screen(anim_screen);
  anim_screen = nullptr;
}

// Holds the frame until more than ANIMATION_FRAME_STEPS clock steps have passed since the last
// one. The unsigned subtraction keeps the elapsed time right when the clock wraps.
void FlipAnimScreens() {
  while (static_cast<int32_t>(static_cast<uint32_t>(fast_clock()) -
                              static_cast<uint32_t>(anim_flip_time)) <= ANIMATION_FRAME_STEPS) {
    // Rests only if reading was already idle and the extra call did not change that; otherwise it
    // loops at once to keep reading.
    const int32_t before = preread_state;
    preread_chunk();
    if ((before == PREREAD_ALL_READ || before == PREREAD_WAIT_FOR_SPACE ||
         before == PREREAD_TABLE_FULL) &&
        preread_state == before) {
      anim_wait();
    }
  }
  // Timed from the actual flip, so a late frame delays the following ones instead of making them
  // hurry.
  anim_flip_time = fast_clock();
  if (anim_screen) {
    set_active_screen(anim_screen);
    down_load_windows_screen();
    display_windows_screen();
  }
  load_frame_palette();
}

void reset_anim_player() {
  if (anim_file) {
    close_file(anim_file);
    anim_file = nullptr;
  }
  // When the flag is set, the buffer outlives this call and the next anim_play uses it again.
  if (!animation_playing_routine_flag_for_signalling_whether_to_free_the_buffer_memory_after_playing_or_failing_to_play_an_animation_file &&
      preread_buffer_data) {
    mem_free(preread_buffer_data, __FILE__, __LINE__);
    preread_buffer_data = nullptr;
  }
}

bool anim_play(const char* path) {
  // Without this mode nothing is opened or shown, and the caller still gets true.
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
  // Fills Animation, which OpenAnimScreen needs for its size. If the file did not open, got is 0
  // and the check refuses before looking at the unset header bytes.
  const char* problem = check_animation_header(header, got, &Animation);
  if (problem) {
    // Only a file with the right signature earns a message; others fail silently.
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
  // Makes the first frame due immediately: the elapsed time starts at ANIMATION_FRAME_STEPS + 1,
  // just over the limit.
  anim_flip_time = fast_clock() - ANIMATION_FRAME_STEPS - 1;
  anim_read = read_from_file;
  anim_skip_check = skip_asked;
  OpenAnimScreen();
  const int32_t result = play_animation_frames(FlipAnimScreens, &problem);
  CloseAnimScreen();
  reset_anim_player();
  permit();
  // A negative result is an error with its reason in problem. Of the rest, only 1 returns true,
  // and other values return false without a message.
  if (result < 0) {
    std::fprintf(stderr, "Animation %s not played to its end: %s\n", path, problem);
    return false;
  }
  return result == 1;
}

}  // namespace vrel
