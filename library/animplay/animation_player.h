// The animation player: ".q3" files shown full screen in the 320 by 200
// mode while they stream from disk through a 1 MB ring of up to 300 frames.
// Frames come whole, as a bitmask delta on the previous frame, or as 8 by 8
// blocks, each with its palette; a key press or a mouse button ends it.
//
// Files are outside input: the header, every frame length and every byte a
// decoder reads are checked against the ring, the file and the frame, so a
// damaged file ends the animation with a message on standard error instead
// of reading or writing out of bounds.
#pragma once
#include <cstddef>
#include <cstdint>

namespace vrel {

struct Screen;

constexpr int32_t ANIMATION_RING_SIZE = 0x100000;
constexpr int32_t ANIMATION_FRAME_TABLE_SIZE = 300;
constexpr int32_t ANIMATION_READ_PIECE = 512;
constexpr int32_t ANIMATION_HEADER_SIZE = 12;
constexpr int32_t ANIMATION_PALETTE_BYTES = 768;
// Frames are at least this many fast_clock steps apart, plus one.
constexpr int32_t ANIMATION_FRAME_STEPS = 15;
constexpr int32_t ANIMATION_MIN_WIDTH = 320, ANIMATION_MAX_WIDTH = 800;
constexpr int32_t ANIMATION_MAX_HEIGHT = 600;

enum AnimationFrameFlags : uint8_t {
  ANIM_WHOLE = 0x01,
  ANIM_DELTA = 0x02,
  ANIM_BLOCKS = 0x10,
  ANIM_RUN_PALETTE = 0x20,
};

enum PrereadState : int32_t {
  PREREAD_ALL_READ = 0,
  PREREAD_TABLE_FULL = 1,
  PREREAD_WAIT_FOR_SPACE = 2,
  PREREAD_HEADER = 3,
  PREREAD_DATA = 4,
};

struct AnimationHeader {
  uint16_t frames, width, height, unused;
};

struct PreFrame {
  uint8_t flags;
  uint32_t data_length;
  uint32_t palette_length;
  int32_t position;  // of the frame's data in the ring
};

extern AnimationHeader Animation;
extern PreFrame preframes[ANIMATION_FRAME_TABLE_SIZE];
extern uint8_t* preread_buffer_data;
extern int32_t current_write_data, current_frame_data, preread_length_left;
extern int32_t CurrentIndex, CurrentPreread, NumberPreread, Totalread, preread_state;
extern Screen* anim_screen;
extern int32_t BufData;
extern uint8_t anim_flags;
extern int32_t anim_flip_time;

// 0: the ring is freed after each animation; set: kept for the next one.
extern int32_t animation_playing_routine_flag_for_signalling_whether_to_free_the_buffer_memory_after_playing_or_failing_to_play_an_animation_file;

// True when the player ended it with a key press or a mouse button, or when
// the display has no 320 by 200 mode; false after a normal end, or when the
// file is missing, is no animation, or is damaged (said on standard error).
bool anim_play(const char* path);
void reset_anim_player();
// The streaming reader: the first burst, then one step per call.
void preread_first_frames();
void preread_chunk();

void OpenAnimScreen();
void CloseAnimScreen();
void PlotWholeAnimScreen();
void AnimUndelta();
void AnimUnblock();
void FlipAnimScreens();

// Where the player's bytes come from (the file being played, unless a test
// or the fuzzer gives others): the count actually read.
using AnimationRead = std::size_t (*)(void* buffer, std::size_t count);
extern AnimationRead anim_read;
// Whether the player asked to skip, looked at after each frame.
using AnimationSkipCheck = bool (*)();
extern AnimationSkipCheck anim_skip_check;
// How the player spends a pass of its wait for the next frame's time, when
// there is nothing to read ahead: a short rest, or a virtual clock's tick.
using AnimationWait = void (*)();
extern AnimationWait anim_wait;

// The header checked: "ANIM", a width of 320 to 800 and a height of 8 to
// 600, both multiples of 8. Null when it is fine, else what is wrong.
const char* check_animation_header(const uint8_t* bytes, std::size_t size, AnimationHeader* header);
// Decodes one frame's image (its data after the palette) into `pixels`, a
// width by height picture holding the previous frame; false when the data
// runs short or the flags name no image.
bool decode_animation_image(uint8_t flags, const uint8_t* image, std::size_t size, uint8_t* pixels,
                            int32_t width, int32_t height);
// A run-list palette that stays within its bytes and within 256 colours.
bool check_run_palette(const uint8_t* runs, std::size_t size);

// Plays the frames of an animation whose header has been read, from
// anim_read, presenting each through `present` (none when null).
// 1: skipped by the player; 0: played to the end; -1: damaged (`*problem`).
int32_t play_animation_frames(void (*present)(), const char** problem);

}  // namespace vrel
