// The library's sound: buffers of samples made, duplicated and released on
// the window thread through its requests, 16 effect channels that each hold
// a duplicate of a sample's buffer, the 512 KB streaming buffer for music and
// speech, and the sound card preferences. Volume and pan come in the
// program's own scales. Without sound output every operation does nothing
// and reports silence.
//
// Any thread may call these: one lock (the audio lock of library/os/audio.h)
// guards the channels and the buffers, so the window thread's pause and
// resume on activation, cooperative threads and the mixer never see a
// channel half changed, and no buffer is released twice.
#pragma once
#include <cstdint>

namespace vrel {

struct AudioBuffer;
using SoundBuffer = AudioBuffer;

// The form of a buffer's samples (PCM).
enum SoundFormatCode : int32_t {
  SOUND_FORMAT_MONO_8 = 4,
  SOUND_FORMAT_MONO_16 = 5,
  SOUND_FORMAT_STEREO_8 = 6,
  SOUND_FORMAT_STEREO_16 = 7,
};

// What sample_status and get_channel_sample_status report.
enum SampleStatus : int32_t { SAMPLE_STOPPED = 1, SAMPLE_PLAYING = 2 };

// Why a channel's buffer is held stopped; resuming clears only its own
// reason, so the game's pause and a switch away from the window do not undo
// each other.
enum SoundPauseReason : int32_t { SOUND_PAUSED_BY_GAME = 1, SOUND_PAUSED_BY_ACTIVATION = 2 };

constexpr int NUMBER_OF_SOUND_CHANNELS = 16;
struct SoundChannel {
  int32_t sample;       // the effect number playing here
  int32_t loop;         // 1 when it loops
  SoundBuffer* buffer;  // null: the channel is free
  int32_t paused;       // SoundPauseReason bits; a paused channel is not free
};
// Hold a SoundChannelLock while reading or changing it outside this module;
// while holding it, call none of the operations that go through the window
// thread (create, duplicate and free a buffer, get_streaming_sample).
extern SoundChannel channel_info[NUMBER_OF_SOUND_CHANNELS];

class SoundChannelLock {
 public:
  SoundChannelLock();
  ~SoundChannelLock();
  SoundChannelLock(const SoundChannelLock&) = delete;
  SoundChannelLock& operator=(const SoundChannelLock&) = delete;
};

// 1 while the audio system runs, and while its output device (our mixer's
// one stream) is open; sound_installed is 1 once both are, and is what the
// rest of the program tests (the music reader waits on it).
extern int32_t direct_sound;
extern int32_t primary_sound_buffer;
extern int32_t sound_installed;

// The streaming buffer of the music and speech, or null, and its form.
extern SoundBuffer* streaming_sample_buffer;
extern int32_t streaming_mono_sample, streaming_stereo_sample;
constexpr int32_t STREAMING_SAMPLE_BYTES = 524288;
constexpr int32_t STREAMING_SAMPLE_RATE = 22050;

// Kept for the front end's sound screen as "Sound Card", "Sound Address",
// "Sound IRQ" and "Sound DMA"; the output does not use them.
extern int32_t sound_card_type, sound_address, sound_irq, sound_dma;

// Volume 0..64 to hundredths of a decibel: 1000 - 64000 / v, clamped to
// -10000..0; 0 (and below) is silence. Read back, a gives 64000 / (1000 - a).
int32_t sound_volume_to_attenuation(int32_t volume);
int32_t attenuation_to_sound_volume(int32_t attenuation);
// Pan 0..0xFFFF, centre 0x8000, to -10000 (left) .. 10000 (right).
int32_t sound_pan_to_pan(int32_t pan);

// Registers the handlers of requests 14, 15, 16, 18 and 20 and the pause and
// resume on activation; called once before the window thread starts.
void install_sound_requests();

// Window thread, as requests 18 and 20. The start gives 1 with sound, 0
// when the program is to run silent (no audio system, or no device).
int32_t initialise_direct_sound();
void deinitialise_direct_sound();

// Asks for the sound output (request 18) the first time any sound is
// wanted, so that a program with every sound off opens no audio device.
// Tried once: a machine without one is told so in one line on standard
// error, and the program runs silent. 1 with sound.
int32_t start_sound_output();

// Through requests 14 to 16, from any thread. A buffer of at least 100
// bytes; null without sound, on failure or for a format outside 4..7.
SoundBuffer* create_sound_buffer(int32_t bytes, int32_t rate, int32_t format);
// Shares the samples; null without sound, on failure or for null.
SoundBuffer* duplicate_sound_buffer(SoundBuffer* buffer);
void free_sound_buffer(SoundBuffer* buffer);
// The same release on the calling thread, for those that release many.
void internal_free_sound_buffer(SoundBuffer* buffer);

// Buffer operations; each does nothing without sound or for a null buffer.
void play_sample(SoundBuffer* buffer, int32_t loop);
void end_sample(SoundBuffer* buffer);
int32_t sample_status(SoundBuffer* buffer);  // SampleStatus
void set_sample_volume(SoundBuffer* buffer, int32_t volume);
int32_t sample_volume(SoundBuffer* buffer);  // 0..64; -10000 without sound
void set_sample_pan(SoundBuffer* buffer, int32_t pan);
void set_sample_playback_rate(SoundBuffer* buffer, int32_t rate);
void set_sample_position(SoundBuffer* buffer, int32_t bytes);
int32_t sample_position(SoundBuffer* buffer);  // the play cursor in bytes, 0 on failure
// One region, never wrapping: null when it does not lie inside the buffer.
uint8_t* lock_sound_buffer(SoundBuffer* buffer, int32_t offset, int32_t bytes);
void unlock_sound_buffer(SoundBuffer* buffer, uint8_t* address, int32_t bytes);
// The streaming buffer in the form asked for (SOUND_FORMAT_MONO_8 for
// mono, anything else stereo), made anew when the form changes.
SoundBuffer* get_streaming_sample(int32_t form);

// Channels. A channel whose buffer has stopped, and is not held by a pause,
// has finished: the next request for a free channel releases its buffer.
int32_t get_free_sound_channel();  // 0..15, or -1
// Rewinds the buffer, sets its rate and volume and plays it on the channel;
// size and pan are not used (effects sound centred).
void play_sound_effect_sample(int32_t sample, int32_t channel, SoundBuffer* buffer, int32_t size,
                              int32_t rate, int32_t volume, int32_t pan, int32_t loop);
void end_channel_sample(int32_t channel);
int32_t get_channel_sample_status(int32_t channel);
// The game's pause: playing buffers stop and stay on their channels,
// finished ones are released; resuming plays them on from where they stopped.
void pause_all_sound();
void resume_all_sound();
// The same for switching away from the window and back (window thread).
void pause_all_library_sound();
void resume_all_library_sound();

// The sound card settings and their preferences (card type 1 when absent).
void load_sound_card_preferences();
void set_sound_card_type(int32_t value);
void set_sound_address(int32_t value);
void set_sound_irq(int32_t value);
void set_sound_dma(int32_t value);
// The output started on demand (the preferences screen switching a sound on
// after a start with every sound off); 1 when sound is installed.
int32_t initialise_sound_driver();
void deinitialise_sound_driver();

}  // namespace vrel
