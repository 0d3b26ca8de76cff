// Sound output: one 16-bit stereo stream to the audio device, mixed by us
// from buffers of PCM samples, each with its own play position, volume, pan
// and rate. Duplicates share their source's sample bytes.
//
// Every buffer operation may be called from any thread; one lock (the
// audio lock) guards all buffers against each other and against the mixer.
// An AudioBuffer* is a handle, never an address to read: one that was
// released, or was never made here, is refused by every operation even
// after a new buffer takes its place, so a second release does nothing.
#pragma once
#include <cstdint>
#include <mutex>

namespace vrel {

struct AudioBuffer;

// What the next start of the audio system opens.
enum AudioDeviceKind : int32_t {
  AUDIO_DEVICE_SDL = 0,  // the system's default output (the default)
  AUDIO_DEVICE_MANUAL,   // no device: the mixer runs only through mix_audio_frames
  AUDIO_DEVICE_NONE,     // the system starts but no device can be opened
};
// `rate` is the output rate asked for; a device may give another.
void use_audio_device(AudioDeviceKind kind, int32_t rate);
constexpr int32_t DEFAULT_AUDIO_OUTPUT_RATE = 44100;

// Window thread. The system first (false: no audio at all), then the device
// (false: none can be opened); the mixer plays once the device is open.
// Closing the device releases every buffer left.
bool start_audio_system();
void stop_audio_system();
bool open_audio_device();
void close_audio_device();
bool audio_device_open();
// Why the last start of the system or opening of the device failed, in a
// few words ("no audio device: ..."); empty before any failure.
const char* audio_failure();
// Frames per second of the output; 0 while no device is open.
int32_t audio_output_rate();

// Mixes the next `frames` stereo frames (left, right) of every playing
// buffer into `out` and advances the buffers as the device would. The
// device's own thread calls it; with AUDIO_DEVICE_MANUAL the caller does.
void mix_audio_frames(int16_t* out, int32_t frames);

// A buffer of max(bytes, 1) bytes of silence in `channels` (1 or 2) of
// `bits` (8 unsigned or 16 signed) at `rate` Hz (100..200000); null for any
// other form, for fewer bytes than one frame, while no device is open, or
// when memory runs out. It starts
// stopped at position 0, at full volume, centred.
AudioBuffer* create_audio_buffer(int32_t bytes, int32_t rate, int32_t channels, int32_t bits);
// Shares the source's samples; copies its volume, pan and rate; stopped at 0.
AudioBuffer* duplicate_audio_buffer(AudioBuffer* source);
// False when `buffer` is not a live buffer. The samples go with the last
// buffer that shares them.
bool release_audio_buffer(AudioBuffer* buffer);
bool audio_buffer_live(const AudioBuffer* buffer);
int32_t live_audio_buffers();
// Releases refused so far because the buffer was not live: a caller that
// releases twice shows here.
int32_t refused_audio_releases();

// Play from the current position, to the end or round and round. A buffer
// that plays to its end stops and rewinds to 0; a stopped one keeps its place.
void play_audio_buffer(AudioBuffer* buffer, bool loop);
void stop_audio_buffer(AudioBuffer* buffer);
bool audio_buffer_playing(AudioBuffer* buffer);

// Hundredths of a decibel: volume -10000 (silence) to 0; pan -10000 (left
// only) to 10000 (right only), attenuating the other side. Clamped.
void set_audio_buffer_volume(AudioBuffer* buffer, int32_t attenuation);
int32_t audio_buffer_volume(AudioBuffer* buffer);  // -10000 for a bad buffer
void set_audio_buffer_pan(AudioBuffer* buffer, int32_t pan);
int32_t audio_buffer_pan(AudioBuffer* buffer);
// Hz, 100..200000 (clamped); 0 restores the rate the buffer was made with.
void set_audio_buffer_rate(AudioBuffer* buffer, int32_t rate);
int32_t audio_buffer_rate(AudioBuffer* buffer);

// Byte offsets, always at a whole frame. The position is where the mixer
// reads next; setting one outside the buffer does nothing.
void set_audio_buffer_position(AudioBuffer* buffer, int32_t bytes);
int32_t audio_buffer_position(AudioBuffer* buffer);
int32_t audio_buffer_size(AudioBuffer* buffer);  // 0 for a bad buffer

// The address of `bytes` bytes at `offset` for writing, or null when that
// region is not wholly inside the buffer. The buffer may play meanwhile;
// the caller writes where the mixer is not reading (behind the position).
uint8_t* lock_audio_buffer(AudioBuffer* buffer, int32_t offset, int32_t bytes);
void unlock_audio_buffer(AudioBuffer* buffer, uint8_t* address, int32_t bytes);

// The audio lock, recursive, for callers that must make several buffer
// operations (or their own tables beside the buffers) one step. Hold it
// briefly: the mixer waits on it. Never send a window request while holding
// it, and never ask the device for anything under it.
std::recursive_mutex& audio_lock();

}  // namespace vrel
