// Streamed music and long speech: headerless 8-bit PCM files played through
// the library's 512 KB streaming buffer, which loops while the "Music Reader
// Thread" refills it 2 KB at a time ahead of the play cursor. A stream
// either repeats from a loop point or ends; starting a stream while a
// repeating one plays stores the repeating one, which resumes afterwards.
#pragma once
#include <cstdint>

#include "library/sound/sound.h"
#include "library/system/files.h"

namespace vrel {

constexpr int32_t MUSIC_BLOCK_BYTES = 2048;
constexpr int32_t MUSIC_RING_BYTES = STREAMING_SAMPLE_BYTES;
// Pre-reading stops once no more than this is free.
constexpr int32_t MUSIC_PREREAD_LIMIT = 65536;
// The reader waits while less than this is free.
constexpr int32_t MUSIC_LOW_SPACE = 0x3000;
// Free space at which an ended stream has played out.
constexpr int32_t MUSIC_PLAYED_OUT_SPACE = 512001;
constexpr int32_t MUSIC_SILENT_BLOCKS = 5;
constexpr int32_t MUSIC_STREAM_NAME_SIZE = 256;

extern const char title_music_name[];  // "sound\theme.raw"
constexpr int32_t TITLE_MUSIC_RATE = 22000;
constexpr int32_t TITLE_MUSIC_LOOP_OFFSET = 0x75600;
constexpr int32_t SPEECH_RATE = 22000;

// What a stream is: its file, form and rate, and where a repeat goes on.
struct MusicStream {
  char name[MUSIC_STREAM_NAME_SIZE] = {};
  int32_t stereo = 0;  // 2 stereo, else mono
  int32_t repeating = 0;
  int32_t loop_index = 0;  // byte offset in the file where a repeat continues
  int32_t rate = 0;
};

struct MusicState {
  FileHandle* music = nullptr;           // the stream being read, null when none
  SoundBuffer* music_sample = nullptr;   // the streaming buffer in use
  int32_t music_head = 0;                // where the next block goes
  int32_t music_tail = 0;                // the play cursor seen last
  int32_t music_space = MUSIC_RING_BYTES;  // bytes free for writing
  int32_t music_fading = 0;
  int32_t waiting_for_buffer_empty = 0;  // an ended stream is still playing out
  MusicStream current;
  int32_t stream_store = 0;  // a stored stream waits to resume
  MusicStream stored;
  int64_t stored_file_position = 0;
};
extern MusicState music_state;
// Closes any stream file and forgets everything; at start-up.
void reset_music_state();

// Starts a stream (channels 2 stereo, else mono); nothing without sound, with
// music and speech both off, or when the file does not exist.
void stream_sample(const char* name, int32_t channels, int32_t rate, int32_t repeating,
                   int32_t loop_offset);
// The title music, when music is switched on and its file exists.
void start_music();
// Before a flight: stores the stream, fades it out at once and lets go of
// the streaming buffer and the radio channel.
void save_and_stop_music();
// Resumes the stored stream, or fades the current one out.
void restore_music();
// Silences and stops the stream at once and drops any stored one.
void terminate_music();
int32_t playing_non_repeating_sample();
// 1 when no stream is stored (nothing is interrupting the title music).
int32_t playing_theme();

// The reader's parts, in the order it uses them.
void preread_music_block();
void preread_music_data();
void update_music_space();
// One pass of the reader; the clock steps it then sleeps.
int32_t music_reader_pass();
void music_reader_thread();
void music_fader_routine();
void nasty_music_fader_routine();
void restore_stream_state();
// The level the stream plays at: the music volume under the master volume.
int32_t music_stream_volume();

// How the stream waits: sleeping (other threads run) and busy (switching
// may be forbidden). Tests count the steps instead of waiting.
struct MusicWaits {
  void (*sleep)(int32_t steps);
  void (*busy_wait)(int32_t steps);
};
void set_music_waits(const MusicWaits& waits);
void use_default_music_waits();

}  // namespace vrel
