/*
 * Plays sound through one audio device and keeps a table of channels for sound effects. Starting,
 * stopping, and creating, duplicating or releasing buffers travel as window requests, so callers
 * wait while the window thread runs the handlers that install_sound_requests plugs in. Playing,
 * stopping and setting volume, pan or position go straight to the audio layer on the caller's
 * thread. The channel table and the streaming buffer are shared state, changed under the recursive
 * audio lock, and sound_installed turns the playing calls into no-ops while no device is open.
 */
#include "library/sound/sound.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "library/config/preferences.h"
#include "library/os/application.h"
#include "library/os/audio.h"
#include "library/os/window_requests.h"

namespace vrel {

// A null buffer marks a free channel. A channel owns its buffer: emptying the channel releases it.
SoundChannel channel_info[NUMBER_OF_SOUND_CHANNELS];

int32_t direct_sound = 0;
int32_t primary_sound_buffer = 0;
// Set last, once the device is open, and cleared before the device is closed.
int32_t sound_installed = 0;

SoundBuffer* streaming_sample_buffer = nullptr;
// At most one of these is 1, telling which form the streaming buffer has; both are 0 when there is
// no buffer.
int32_t streaming_mono_sample = 0, streaming_stereo_sample = 0;

int32_t sound_card_type = 1, sound_address = 0, sound_irq = 0, sound_dma = 0;

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

constexpr int32_t SILENCE = -10000;
constexpr int32_t MIN_SOUND_BUFFER_BYTES = 100;

// Operands of requests 14 and 15: wide enough for a buffer's address.
struct SoundRequestBlock {
  intptr_t p[4];
};

bool valid_channel(int32_t channel) { return channel >= 0 && channel < NUMBER_OF_SOUND_CHANNELS; }

// Under the audio lock.
void empty_channel(SoundChannel& channel) {
  // The release must come first, because the reset wipes the channel's pointer to the buffer.
  release_audio_buffer(channel.buffer);
  channel = SoundChannel{0, 0, nullptr, 0};
}

intptr_t internal_create_sound_buffer(int32_t, intptr_t param) {
  auto* block = reinterpret_cast<SoundRequestBlock*>(param);
  if (!block) return 0;
  // Cleared before any check, so that every early return below hands the sender a null buffer.
  block->p[2] = 0;
  const auto format = static_cast<int32_t>(block->p[3]);
  if (!sound_installed || format < SOUND_FORMAT_MONO_8 || format > SOUND_FORMAT_STEREO_16) return 0;
  // This test and the range check above rely on the order of the formats: mono 8 is the lowest,
  // stereo 16 the highest, and both stereo formats come after the mono ones.
  const bool stereo = format >= SOUND_FORMAT_STEREO_8;
  const bool wide = format == SOUND_FORMAT_MONO_16 || format == SOUND_FORMAT_STEREO_16;
  // The operands are pointer-sized, so they are clamped before narrowing: a negative size becomes
  // 0 here and is then raised to the 100-byte minimum.
  const auto bytes = static_cast<int32_t>(std::clamp<intptr_t>(block->p[0], 0, INT32_MAX));
  const auto rate = static_cast<int32_t>(std::clamp<intptr_t>(block->p[1], 0, INT32_MAX));
  block->p[2] = reinterpret_cast<intptr_t>(create_audio_buffer(
      std::max(bytes, MIN_SOUND_BUFFER_BYTES), rate, stereo ? 2 : 1, wide ? 16 : 8));
  return 0;
}

intptr_t internal_duplicate_sound_buffer(int32_t, intptr_t param) {
  auto* block = reinterpret_cast<SoundRequestBlock*>(param);
  if (!block) return 0;
  auto* source = reinterpret_cast<SoundBuffer*>(block->p[2]);
  block->p[2] = sound_installed ? reinterpret_cast<intptr_t>(duplicate_audio_buffer(source)) : 0;
  return 0;
}

intptr_t internal_free_sound_buffer_request(int32_t, intptr_t param) {
  internal_free_sound_buffer(reinterpret_cast<SoundBuffer*>(param));
  return 0;
}

intptr_t start_sound_request(int32_t, intptr_t param) {
  const int32_t result = initialise_direct_sound();
  if (param) *reinterpret_cast<int32_t*>(param) = result;
  return result;
}

intptr_t release_sound_request(int32_t, intptr_t) {
  deinitialise_direct_sound();
  return 0;
}

// Stops what plays and holds it for `reason`; what has finished goes.
void pause_channels(int32_t reason) {
  // `paused` collects one bit per reason. After pause_all_sound and then pause_all_library_sound a
  // channel holds both bits, and resume_all_library_sound clears only its own, so the channel
  // stays silent until resume_all_sound.
  Guard guard(audio_lock());
  for (SoundChannel& channel : channel_info) {
    if (!channel.buffer) continue;
    if (audio_buffer_playing(channel.buffer)) {
      stop_audio_buffer(channel.buffer);
      channel.paused |= reason;
    } else if (channel.paused) {
      // A held channel is not playing either; without this branch it would pass for finished and
      // lose its buffer.
      channel.paused |= reason;
    } else {
      empty_channel(channel);
    }
  }
}

void resume_channels(int32_t reason) {
  Guard guard(audio_lock());
  for (SoundChannel& channel : channel_info) {
    if (!channel.buffer || !(channel.paused & reason)) continue;
    channel.paused &= ~reason;
    // Restarts only when the last reason has gone, with the looping the channel was started with.
    if (!channel.paused) play_audio_buffer(channel.buffer, channel.loop != 0);
  }
}

void store_preference(const char* key, int32_t* setting, int32_t value) {
  *setting = value;
  set_preferences_int(key, value);
}

}  // namespace

// Keeps the channel table steady over several calls; the lock is recursive, so the functions here
// can be called inside it. Any thread but the window thread must not free a buffer while holding
// it: the sender would wait for the window thread, which would wait for this lock.
SoundChannelLock::SoundChannelLock() { audio_lock().lock(); }
SoundChannelLock::~SoundChannelLock() { audio_lock().unlock(); }

// Full volume is 64, and anything above is clamped to 0. Volume 32 gives 1000 - 2000 = -1000;
// volume 5 gives -11800, which is clamped to -10000. Zero and below return early, which also
// avoids dividing by zero.
int32_t sound_volume_to_attenuation(int32_t volume) {
  if (volume <= 0) return SILENCE;
  return std::clamp(1000 - 64000 / volume, SILENCE, 0);
}

// Inverse of the above within integer rounding: -1000 gives 64000 / 2000 = 32. The clamp keeps the
// divisor between 1000 and 11000, so results run from 5 to 64 and a silent buffer reads back as 5,
// not 0.
int32_t attenuation_to_sound_volume(int32_t attenuation) {
  return 64000 / (1000 - std::clamp(attenuation, SILENCE, 0));
}

// Maps 0..0xFFFF to -10000..10000 with the centre at 0x8000. 0x4000 gives 5000 - 10000 = -5000,
// 0x8000 gives 0 and 0xFFFF gives 327670000 / 32767 = 10000. The upper half divides by 0x7FFF so
// that its end is reached exactly; 64-bit arithmetic keeps the product from overflowing for large
// input.
int32_t sound_pan_to_pan(int32_t pan) {
  const int64_t p = pan;
  int64_t result;
  if (p == 0) {
    result = -10000;
  } else if (p > 0x7FFF) {
    result = (p * 10000 - 327680000) / 0x7FFF;
  } else {
    result = p * 10000 / 0x8000 - 10000;
  }
  return static_cast<int32_t>(std::clamp<int64_t>(result, -10000, 10000));
}

// Must run before any sound request is sent. Without these handlers a create request yields null,
// and a duplicate request leaves the source pointer in place as its own result.
void install_sound_requests() {
  set_window_request_handler(WindowRequest::CREATE_SOUND_BUFFER, internal_create_sound_buffer);
  set_window_request_handler(WindowRequest::DUPLICATE_SOUND_BUFFER, internal_duplicate_sound_buffer);
  set_window_request_handler(WindowRequest::RELEASE_SOUND_BUFFER, internal_free_sound_buffer_request);
  set_window_request_handler(WindowRequest::START_SOUND, start_sound_request);
  set_window_request_handler(WindowRequest::RELEASE_SOUND, release_sound_request);
  // The resuming hook comes first, the pausing one second.
  set_sound_activation_hooks(resume_all_library_sound, pause_all_library_sound);
}

int32_t initialise_direct_sound() {
  if (sound_installed) return 1;
  if (!start_audio_system()) return 0;
  direct_sound = 1;
  // Our one output stream stands where a primary buffer would; a machine
  // whose device cannot be opened runs silent rather than stopping.
  if (!open_audio_device()) {
    stop_audio_system();
    direct_sound = 0;
    return 0;
  }
  Guard guard(audio_lock());
  primary_sound_buffer = 1;
  sound_installed = 1;
  return 1;
}

int32_t start_sound_output() {
  static bool tried = false;
  if (sound_installed || tried) return sound_installed;
  // Set before the attempt, so a failure is reported once and not retried; later calls just return
  // the current sound_installed.
  tried = true;
  int32_t started = 0;
  send_window_request(WindowRequest::START_SOUND, reinterpret_cast<intptr_t>(&started));
  if (!started) {
    std::fprintf(stderr, "vrel: sound is off (%s)\n", *audio_failure() ? audio_failure() : "no audio device");
    std::fflush(stderr);
  }
  return started;
}

void deinitialise_direct_sound() {
  {
    // The channels and the streaming buffer are forgotten rather than released one by one, so
    // nothing in the tables points at a buffer once the device is closed.
    Guard guard(audio_lock());
    sound_installed = 0;
    primary_sound_buffer = 0;
    for (SoundChannel& channel : channel_info) channel = SoundChannel{0, 0, nullptr, 0};
    streaming_sample_buffer = nullptr;
    streaming_mono_sample = streaming_stereo_sample = 0;
  }
  // Closing the device releases every buffer still made.
  stop_audio_system();
  direct_sound = 0;
}

SoundBuffer* create_sound_buffer(int32_t bytes, int32_t rate, int32_t format) {
  // The block can live on the stack because send_window_request returns only after the handler has
  // filled in p[2].
  SoundRequestBlock block{{bytes, rate, 0, format}};
  send_window_request(WindowRequest::CREATE_SOUND_BUFFER, reinterpret_cast<intptr_t>(&block));
  return reinterpret_cast<SoundBuffer*>(block.p[2]);
}

SoundBuffer* duplicate_sound_buffer(SoundBuffer* buffer) {
  if (!buffer) return nullptr;
  SoundRequestBlock block{{0, 0, reinterpret_cast<intptr_t>(buffer), 0}};
  send_window_request(WindowRequest::DUPLICATE_SOUND_BUFFER, reinterpret_cast<intptr_t>(&block));
  return reinterpret_cast<SoundBuffer*>(block.p[2]);
}

void free_sound_buffer(SoundBuffer* buffer) {
  if (buffer) send_window_request(WindowRequest::RELEASE_SOUND_BUFFER, reinterpret_cast<intptr_t>(buffer));
}

void internal_free_sound_buffer(SoundBuffer* buffer) {
  // Held from the search to the release, so no other holder of the lock finds a channel with a
  // released buffer.
  Guard guard(audio_lock());
  // A channel or the streaming buffer must not keep a buffer released
  // behind its back.
  for (SoundChannel& channel : channel_info) {
    if (channel.buffer == buffer) channel = SoundChannel{0, 0, nullptr, 0};
  }
  if (buffer && streaming_sample_buffer == buffer) {
    streaming_sample_buffer = nullptr;
    streaming_mono_sample = streaming_stereo_sample = 0;
  }
  release_audio_buffer(buffer);
}

void play_sample(SoundBuffer* buffer, int32_t loop) {
  if (sound_installed) play_audio_buffer(buffer, loop != 0);
}

void end_sample(SoundBuffer* buffer) {
  if (sound_installed) stop_audio_buffer(buffer);
}

int32_t sample_status(SoundBuffer* buffer) {
  return sound_installed && audio_buffer_playing(buffer) ? SAMPLE_PLAYING : SAMPLE_STOPPED;
}

void set_sample_volume(SoundBuffer* buffer, int32_t volume) {
  if (sound_installed) set_audio_buffer_volume(buffer, sound_volume_to_attenuation(volume));
}

int32_t sample_volume(SoundBuffer* buffer) {
  // Callers of the silent system have always read the bare attenuation here.
  if (!sound_installed) return SILENCE;
  // Keeps the buffer from being released between the live check and the read.
  Guard guard(audio_lock());
  if (!audio_buffer_live(buffer)) return 0;
  return attenuation_to_sound_volume(audio_buffer_volume(buffer));
}

void set_sample_pan(SoundBuffer* buffer, int32_t pan) {
  if (sound_installed) set_audio_buffer_pan(buffer, sound_pan_to_pan(pan));
}

void set_sample_playback_rate(SoundBuffer* buffer, int32_t rate) {
  if (sound_installed) set_audio_buffer_rate(buffer, rate);
}

void set_sample_position(SoundBuffer* buffer, int32_t bytes) {
  if (sound_installed) set_audio_buffer_position(buffer, bytes);
}

int32_t sample_position(SoundBuffer* buffer) {
  return sound_installed ? audio_buffer_position(buffer) : 0;
}

// Gives null while sound is off, so callers must check before writing.
uint8_t* lock_sound_buffer(SoundBuffer* buffer, int32_t offset, int32_t bytes) {
  return sound_installed ? lock_audio_buffer(buffer, offset, bytes) : nullptr;
}

void unlock_sound_buffer(SoundBuffer* buffer, uint8_t* address, int32_t bytes) {
  if (sound_installed) unlock_audio_buffer(buffer, address, bytes);
}

SoundBuffer* get_streaming_sample(int32_t form) {
  if (!sound_installed) return nullptr;
  // Any form other than mono 8 is served as stereo 8.
  const bool mono = form == SOUND_FORMAT_MONO_8;
  if (streaming_sample_buffer && audio_buffer_live(streaming_sample_buffer) &&
      (mono ? streaming_mono_sample : streaming_stereo_sample)) {
    return streaming_sample_buffer;
  }
  // There is one streaming buffer, so a change of form replaces it. The audio lock is not yet
  // taken here: the release runs on the window thread, which needs that lock while this thread
  // waits.
  free_sound_buffer(streaming_sample_buffer);
  SoundBuffer* buffer = create_sound_buffer(STREAMING_SAMPLE_BYTES, STREAMING_SAMPLE_RATE,
                                            mono ? SOUND_FORMAT_MONO_8 : SOUND_FORMAT_STEREO_8);
  Guard guard(audio_lock());
  streaming_sample_buffer = buffer;
  streaming_mono_sample = buffer && mono;
  streaming_stereo_sample = buffer && !mono;
  return buffer;
}

int32_t get_free_sound_channel() {
  Guard guard(audio_lock());
  if (!sound_installed) return -1;
  for (int32_t i = 0; i < NUMBER_OF_SOUND_CHANNELS; ++i) {
    SoundChannel& channel = channel_info[i];
    if (!channel.buffer) return i;
    // Finished effects are cleared away lazily, when a channel is wanted; a paused one still
    // counts as busy.
    if (channel.paused || audio_buffer_playing(channel.buffer)) continue;
    empty_channel(channel);
    // The channel is not reserved. Hold a SoundChannelLock until play_sound_effect_sample has
    // filled it, or another thread may be given the same one.
    return i;
  }
  return -1;
}

void play_sound_effect_sample(int32_t sample, int32_t channel, SoundBuffer* buffer, int32_t,
                              int32_t rate, int32_t volume, int32_t, int32_t loop) {
  Guard guard(audio_lock());
  if (!sound_installed || !valid_channel(channel) || !buffer) return;
  // The channel takes over the buffer from here. The old entry is overwritten, not released, so
  // the channel should be one that get_free_sound_channel returned. On the early return above the
  // buffer stays with the caller.
  channel_info[channel] = SoundChannel{sample, loop ? 1 : 0, buffer, 0};
  set_audio_buffer_position(buffer, 0);
  set_audio_buffer_rate(buffer, rate);
  set_audio_buffer_volume(buffer, sound_volume_to_attenuation(volume));
  play_audio_buffer(buffer, loop != 0);
}

void end_channel_sample(int32_t channel) {
  Guard guard(audio_lock());
  if (!sound_installed || !valid_channel(channel) || !channel_info[channel].buffer) return;
  stop_audio_buffer(channel_info[channel].buffer);
  empty_channel(channel_info[channel]);
}

int32_t get_channel_sample_status(int32_t channel) {
  Guard guard(audio_lock());
  if (!valid_channel(channel)) return SAMPLE_STOPPED;
  // Judges by the buffer alone and does not look at the channel's paused bits.
  return sample_status(channel_info[channel].buffer);
}

void pause_all_sound() { pause_channels(SOUND_PAUSED_BY_GAME); }
void resume_all_sound() { resume_channels(SOUND_PAUSED_BY_GAME); }
void pause_all_library_sound() { pause_channels(SOUND_PAUSED_BY_ACTIVATION); }
void resume_all_library_sound() { resume_channels(SOUND_PAUSED_BY_ACTIVATION); }

void load_sound_card_preferences() {
  // Only the card type is put back to 1 before reading. No playback code here uses these four
  // settings.
  sound_card_type = 1;
  get_preferences_int("Sound Card", &sound_card_type);
  get_preferences_int("Sound Address", &sound_address);
  get_preferences_int("Sound IRQ", &sound_irq);
  get_preferences_int("Sound DMA", &sound_dma);
}

void set_sound_card_type(int32_t value) { store_preference("Sound Card", &sound_card_type, value); }
void set_sound_address(int32_t value) { store_preference("Sound Address", &sound_address, value); }
void set_sound_irq(int32_t value) { store_preference("Sound IRQ", &sound_irq, value); }
void set_sound_dma(int32_t value) { store_preference("Sound DMA", &sound_dma, value); }

int32_t initialise_sound_driver() { return start_sound_output(); }
// Nothing to do: the device is closed by the RELEASE_SOUND request that deinitialise_windows
// sends.
void deinitialise_sound_driver() {}

}  // namespace vrel
