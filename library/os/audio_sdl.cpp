#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "library/os/audio.h"

namespace vrel {

// Sample bytes shared by a buffer and its duplicates.
struct SampleData {
  int32_t references;
  int32_t bytes;
  uint8_t* samples;
};

// One buffer's playing state. Callers never see its address: an
// AudioBuffer* they hold is a handle naming a slot and the slot's
// generation, so a released handle stays refused after the slot (or the
// memory the allocator hands out) is used again.
struct Voice {
  SampleData* data;
  int32_t channels, bits;
  int32_t frame_bytes;  // channels x bytes per sample
  int32_t frames;       // whole frames in the data
  int32_t original_rate, rate;
  // Frames in 32.32 fixed point: where the mixer reads next, and how far it
  // moves per output frame.
  uint64_t phase, step;
  bool playing, looping;
  int32_t attenuation, pan;
  int32_t gain_left, gain_right;  // 16.16
};

namespace {

constexpr int32_t MIN_RATE = 100, MAX_RATE = 200000;
constexpr int32_t SILENCE = -10000, FULL = 0;
constexpr int32_t FULL_LEFT = -10000, FULL_RIGHT = 10000;
// Device buffer in frames: about 23 ms at 44100 Hz.
constexpr int DEVICE_FRAMES = 1024;
// Output frames mixed per pass; the accumulator is static so that the
// device thread never allocates.
constexpr int32_t MIX_CHUNK = 1024;
constexpr int FRACTION_BITS = 32;
constexpr int INTERPOLATION_BITS = 15;

// A slot's generation changes on every release; 0 is never live.
struct Slot {
  uint32_t generation = 1;
  bool live = false;
  Voice voice{};
};

struct Mixer {
  std::recursive_mutex lock;
  AudioDeviceKind kind = AUDIO_DEVICE_SDL;
  int32_t wanted_rate = DEFAULT_AUDIO_OUTPUT_RATE;
  bool system_started = false;  // SDL audio up (or a device of our own kind)
  bool open = false;
  int32_t rate = 0;
  SDL_AudioDeviceID device = 0;  // window thread only
  std::vector<Slot> slots;
  // Released slots, the latest last: the next buffer takes it again.
  std::vector<uint32_t> free_slots;
  int32_t live_count = 0;
  std::vector<uint32_t> playing;  // slot numbers
  int32_t refused_releases = 0;
  std::string failure;  // why the last start or open failed
  int32_t accumulator[MIX_CHUNK * 2];
};
// Never destroyed: the device thread may still mix while the process ends.
Mixer& mixer = *new Mixer;

using Guard = std::lock_guard<std::recursive_mutex>;

int32_t gain_of(int32_t attenuation) {
  if (attenuation <= SILENCE) return 0;
  return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, attenuation / 2000.0)));
}

void update_gains(Voice* buffer) {
  // The pan attenuates only the side it turns away from.
  const int32_t left = buffer->attenuation - std::max(buffer->pan, 0);
  const int32_t right = buffer->attenuation + std::min(buffer->pan, 0);
  buffer->gain_left = gain_of(left);
  buffer->gain_right = gain_of(right);
}

void update_step(Voice* buffer) {
  buffer->step = mixer.rate > 0 ? (static_cast<uint64_t>(buffer->rate) << FRACTION_BITS) /
                                      static_cast<uint64_t>(mixer.rate)
                                : 0;
}

// A handle is the slot's generation above its number plus one, so null is
// never a handle.
AudioBuffer* handle_of(uint32_t slot) {
  const uint64_t value = uint64_t{mixer.slots[slot].generation} << 32 | (uint64_t{slot} + 1);
  return reinterpret_cast<AudioBuffer*>(static_cast<uintptr_t>(value));
}

// The slot a live handle names; -1 for null, a released or a made-up handle.
int64_t slot_of(const AudioBuffer* buffer) {
  const auto value = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(buffer));
  const uint64_t number = (value & 0xFFFFFFFFu);
  if (number == 0 || number > mixer.slots.size()) return -1;
  const Slot& slot = mixer.slots[number - 1];
  if (!slot.live || slot.generation != value >> 32) return -1;
  return static_cast<int64_t>(number - 1);
}

Voice* live_buffer(const AudioBuffer* buffer) {
  const int64_t slot = slot_of(buffer);
  return slot < 0 ? nullptr : &mixer.slots[slot].voice;
}

// A slot for a new buffer, or -1 when memory runs out.
int64_t take_slot() {
  if (mixer.free_slots.empty()) {
    try {
      mixer.slots.emplace_back();
      mixer.free_slots.reserve(mixer.slots.size());
      mixer.playing.reserve(mixer.slots.size());
    } catch (const std::bad_alloc&) {
      return -1;
    }
    mixer.free_slots.push_back(static_cast<uint32_t>(mixer.slots.size() - 1));
  }
  const uint32_t slot = mixer.free_slots.back();
  mixer.free_slots.pop_back();
  mixer.slots[slot].live = true;
  ++mixer.live_count;
  return slot;
}

void remove_playing(uint32_t slot) {
  auto& list = mixer.playing;
  const auto it = std::find(list.begin(), list.end(), slot);
  if (it == list.end()) return;
  *it = list.back();
  list.pop_back();
}

void free_slot(uint32_t number) {
  Slot& slot = mixer.slots[number];
  remove_playing(number);
  if (--slot.voice.data->references == 0) {
    delete[] slot.voice.data->samples;
    delete slot.voice.data;
  }
  slot.voice = Voice{};
  slot.live = false;
  if (++slot.generation == 0) slot.generation = 1;
  --mixer.live_count;
  mixer.free_slots.push_back(number);  // room was reserved when the slot was made
}

void release_all_buffers() {
  for (uint32_t number = 0; number < mixer.slots.size(); ++number) {
    if (mixer.slots[number].live) free_slot(number);
  }
}

// One frame's sample of a channel as 16-bit signed.
template <int Bits>
inline int32_t sample_at(const uint8_t* frame, int channel) {
  if constexpr (Bits == 8) {
    return (int32_t{frame[channel]} - 128) << 8;
  } else {
    int16_t value;
    std::memcpy(&value, frame + channel * 2, sizeof value);
    return value;
  }
}

template <int Channels, int Bits>
inline void mix_frame(const uint8_t* a, const uint8_t* b, uint64_t phase, int32_t gain_left,
                      int32_t gain_right, int32_t* __restrict out) {
  const int32_t fraction =
      static_cast<int32_t>(phase >> (FRACTION_BITS - INTERPOLATION_BITS)) & ((1 << INTERPOLATION_BITS) - 1);
  const int32_t l0 = sample_at<Bits>(a, 0), l1 = sample_at<Bits>(b, 0);
  const int32_t left = l0 + (((l1 - l0) * fraction) >> INTERPOLATION_BITS);
  int32_t right = left;
  if constexpr (Channels == 2) {
    const int32_t r0 = sample_at<Bits>(a, 1), r1 = sample_at<Bits>(b, 1);
    right = r0 + (((r1 - r0) * fraction) >> INTERPOLATION_BITS);
  }
  out[0] += (left * gain_left) >> 16;
  out[1] += (right * gain_right) >> 16;
}

// Adds `frames` output frames of one buffer into `out`; false once a buffer
// that does not loop has played out (it is then rewound).
template <int Channels, int Bits>
bool mix_buffer(Voice* buffer, int32_t* __restrict out, int32_t frames) {
  constexpr int frame_bytes = Channels * Bits / 8;
  const uint8_t* __restrict samples = buffer->data->samples;
  const uint64_t end = static_cast<uint64_t>(buffer->frames) << FRACTION_BITS;
  const uint64_t last = end - (uint64_t{1} << FRACTION_BITS);
  const uint64_t step = buffer->step;
  const int32_t gain_left = buffer->gain_left, gain_right = buffer->gain_right;
  uint64_t phase = buffer->phase;
  int32_t n = 0;
  while (n < frames) {
    // Frames whose next sample lies inside the buffer need no checks.
    if (phase < last) {
      int64_t run = static_cast<int64_t>((last - phase + step - 1) / step);
      run = std::min<int64_t>(run, frames - n);
      for (int64_t i = 0; i < run; ++i, ++n) {
        const uint8_t* a = samples + (phase >> FRACTION_BITS) * frame_bytes;
        mix_frame<Channels, Bits>(a, a + frame_bytes, phase, gain_left, gain_right, out + 2 * n);
        phase += step;
      }
      continue;
    }
    if (phase >= end) {
      if (!buffer->looping) {
        buffer->phase = 0;
        return false;
      }
      phase %= end;
      continue;
    }
    // The last frame leans towards the first when looping, else holds.
    const uint8_t* a = samples + (phase >> FRACTION_BITS) * frame_bytes;
    mix_frame<Channels, Bits>(a, buffer->looping ? samples : a, phase, gain_left, gain_right,
                              out + 2 * n);
    phase += step;
    ++n;
  }
  // A buffer that does not loop ends as soon as its last frame is read.
  if (phase >= end && !buffer->looping) {
    buffer->phase = 0;
    return false;
  }
  if (phase >= end) phase %= end;
  buffer->phase = phase;
  return true;
}

bool mix_any(Voice* buffer, int32_t* out, int32_t frames) {
  if (buffer->channels == 1) {
    return buffer->bits == 8 ? mix_buffer<1, 8>(buffer, out, frames) : mix_buffer<1, 16>(buffer, out, frames);
  }
  return buffer->bits == 8 ? mix_buffer<2, 8>(buffer, out, frames) : mix_buffer<2, 16>(buffer, out, frames);
}

void mix_chunk(int16_t* out, int32_t frames) {
  int32_t* accumulator = mixer.accumulator;
  std::fill(accumulator, accumulator + 2 * frames, 0);
  auto& list = mixer.playing;
  for (std::size_t i = 0; i < list.size();) {
    Voice* buffer = &mixer.slots[list[i]].voice;
    if (mix_any(buffer, accumulator, frames)) {
      ++i;
      continue;
    }
    buffer->playing = false;
    list[i] = list.back();
    list.pop_back();
  }
  for (int32_t i = 0; i < 2 * frames; ++i)
    out[i] = static_cast<int16_t>(std::clamp(accumulator[i], -32768, 32767));
}

void SDLCALL fill_device(void*, Uint8* stream, int length) {
  mix_audio_frames(reinterpret_cast<int16_t*>(stream), length / static_cast<int>(2 * sizeof(int16_t)));
}

// ALSA, which SDL tries on a machine without a sound server, writes every
// step of a failed device search to standard error (eight lines where there
// is no card). The library is the one SDL loads itself: give it a handler
// that keeps quiet before SDL opens it, and say what failed in our own line.
void ignore_alsa_message(const char*, int, const char*, int, const char*, ...) {}

void quieten_alsa() {
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!alsa) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) {
    set(ignore_alsa_message);
  }
  // Kept loaded: the handler must stay in place for SDL's own use of it.
}

void note_failure(const char* what) {
  const char* reason = SDL_GetError();
  mixer.failure = what;
  if (reason && *reason) mixer.failure += std::string(": ") + reason;
}

}  // namespace

std::recursive_mutex& audio_lock() { return mixer.lock; }

const char* audio_failure() { return mixer.failure.c_str(); }

void use_audio_device(AudioDeviceKind kind, int32_t rate) {
  Guard guard(mixer.lock);
  mixer.kind = kind;
  mixer.wanted_rate = std::clamp(rate, 8000, 192000);
}

bool start_audio_system() {
  if (mixer.system_started) return true;
  if (mixer.kind == AUDIO_DEVICE_SDL || mixer.kind == AUDIO_DEVICE_NONE) {
    quieten_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      note_failure("no audio system");
      return false;
    }
  }
  mixer.system_started = true;
  return true;
}

void stop_audio_system() {
  close_audio_device();
  if (!mixer.system_started) return;
  if (mixer.kind == AUDIO_DEVICE_SDL || mixer.kind == AUDIO_DEVICE_NONE) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  mixer.system_started = false;
}

bool open_audio_device() {
  if (!mixer.system_started) return false;
  if (mixer.open) return true;
  int32_t rate = mixer.wanted_rate;
  switch (mixer.kind) {
    case AUDIO_DEVICE_NONE:
      mixer.failure = "no audio device";
      return false;
    case AUDIO_DEVICE_MANUAL:
      break;
    case AUDIO_DEVICE_SDL: {
      SDL_AudioSpec wanted{}, obtained{};
      wanted.freq = rate;
      wanted.format = AUDIO_S16SYS;
      wanted.channels = 2;
      wanted.samples = DEVICE_FRAMES;
      wanted.callback = fill_device;
      // SDL converts to the device's own format; only the rate is taken
      // from the device, to resample once.
      const SDL_AudioDeviceID device = SDL_OpenAudioDevice(
          nullptr, 0, &wanted, &obtained, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
      if (device == 0) {
        note_failure("no audio device");
        return false;
      }
      mixer.device = device;
      rate = obtained.freq;
      break;
    }
  }
  {
    Guard guard(mixer.lock);
    mixer.rate = rate;
    mixer.open = true;
    mixer.playing.reserve(64);
  }
  if (mixer.device) SDL_PauseAudioDevice(mixer.device, 0);
  return true;
}

void close_audio_device() {
  // Without the lock: closing waits for the device thread, which may be
  // waiting for the lock inside the mixer.
  if (mixer.device) {
    SDL_CloseAudioDevice(mixer.device);
    mixer.device = 0;
  }
  Guard guard(mixer.lock);
  release_all_buffers();
  mixer.open = false;
  mixer.rate = 0;
}

bool audio_device_open() {
  Guard guard(mixer.lock);
  return mixer.open;
}

int32_t audio_output_rate() {
  Guard guard(mixer.lock);
  return mixer.rate;
}

void mix_audio_frames(int16_t* out, int32_t frames) {
  Guard guard(mixer.lock);
  // Nothing plays for most of the program's life: silence costs one fill.
  if (mixer.playing.empty()) {
    std::memset(out, 0, static_cast<std::size_t>(std::max(frames, 0)) * 2 * sizeof(int16_t));
    return;
  }
  while (frames > 0) {
    const int32_t chunk = std::min(frames, MIX_CHUNK);
    mix_chunk(out, chunk);
    out += 2 * chunk;
    frames -= chunk;
  }
}

AudioBuffer* create_audio_buffer(int32_t bytes, int32_t rate, int32_t channels, int32_t bits) {
  if ((channels != 1 && channels != 2) || (bits != 8 && bits != 16)) return nullptr;
  if (rate < MIN_RATE || rate > MAX_RATE) return nullptr;
  const int32_t frame_bytes = channels * bits / 8;
  bytes = std::max(bytes, 1);
  if (bytes / frame_bytes == 0) return nullptr;
  auto* samples = new (std::nothrow) uint8_t[bytes];
  auto* data = new (std::nothrow) SampleData{1, bytes, samples};
  if (!samples || !data) {
    delete[] samples;
    delete data;
    return nullptr;
  }
  std::memset(samples, bits == 8 ? 0x80 : 0, bytes);
  Guard guard(mixer.lock);
  const int64_t slot = mixer.open ? take_slot() : -1;
  if (slot < 0) {
    delete[] samples;
    delete data;
    return nullptr;
  }
  Voice& buffer = mixer.slots[slot].voice;
  buffer = Voice{data, channels, bits, frame_bytes, bytes / frame_bytes, rate, rate, 0, 0,
                 false, false, FULL, 0, 0, 0};
  update_gains(&buffer);
  update_step(&buffer);
  return handle_of(static_cast<uint32_t>(slot));
}

AudioBuffer* duplicate_audio_buffer(AudioBuffer* source) {
  Guard guard(mixer.lock);
  if (!live_buffer(source)) return nullptr;
  const int64_t slot = take_slot();
  if (slot < 0) return nullptr;
  // Read after take_slot: growing the table moves the voices.
  Voice& buffer = mixer.slots[slot].voice;
  buffer = *live_buffer(source);
  buffer.phase = 0;
  buffer.playing = false;
  buffer.looping = false;
  ++buffer.data->references;
  return handle_of(static_cast<uint32_t>(slot));
}

bool release_audio_buffer(AudioBuffer* buffer) {
  Guard guard(mixer.lock);
  const int64_t slot = slot_of(buffer);
  if (slot < 0) {
    if (buffer) ++mixer.refused_releases;
    return false;
  }
  free_slot(static_cast<uint32_t>(slot));
  return true;
}

bool audio_buffer_live(const AudioBuffer* buffer) {
  Guard guard(mixer.lock);
  return live_buffer(buffer) != nullptr;
}

int32_t refused_audio_releases() {
  Guard guard(mixer.lock);
  return mixer.refused_releases;
}

int32_t live_audio_buffers() {
  Guard guard(mixer.lock);
  return mixer.live_count;
}

namespace {
// Every query and setting below: under the lock, on a live buffer only.
template <typename Result, typename Action>
Result on_live(AudioBuffer* buffer, Result otherwise, Action action) {
  Guard guard(mixer.lock);
  Voice* voice = live_buffer(buffer);
  return voice ? action(*voice) : otherwise;
}

template <typename Action>
void on_live(AudioBuffer* buffer, Action action) {
  Guard guard(mixer.lock);
  if (Voice* voice = live_buffer(buffer)) action(*voice);
}
}  // namespace

void play_audio_buffer(AudioBuffer* buffer, bool loop) {
  on_live(buffer, [&](Voice& voice) {
    voice.looping = loop;
    if (voice.playing) return;
    voice.playing = true;
    mixer.playing.push_back(static_cast<uint32_t>(slot_of(buffer)));
  });
}

void stop_audio_buffer(AudioBuffer* buffer) {
  on_live(buffer, [&](Voice& voice) {
    if (!voice.playing) return;
    voice.playing = false;
    remove_playing(static_cast<uint32_t>(slot_of(buffer)));
  });
}

bool audio_buffer_playing(AudioBuffer* buffer) {
  return on_live(buffer, false, [](Voice& voice) { return voice.playing; });
}

void set_audio_buffer_volume(AudioBuffer* buffer, int32_t attenuation) {
  on_live(buffer, [&](Voice& voice) {
    voice.attenuation = std::clamp(attenuation, SILENCE, FULL);
    update_gains(&voice);
  });
}

int32_t audio_buffer_volume(AudioBuffer* buffer) {
  return on_live(buffer, SILENCE, [](Voice& voice) { return voice.attenuation; });
}

void set_audio_buffer_pan(AudioBuffer* buffer, int32_t pan) {
  on_live(buffer, [&](Voice& voice) {
    voice.pan = std::clamp(pan, FULL_LEFT, FULL_RIGHT);
    update_gains(&voice);
  });
}

int32_t audio_buffer_pan(AudioBuffer* buffer) {
  return on_live(buffer, 0, [](Voice& voice) { return voice.pan; });
}

void set_audio_buffer_rate(AudioBuffer* buffer, int32_t rate) {
  on_live(buffer, [&](Voice& voice) {
    voice.rate = rate == 0 ? voice.original_rate : std::clamp(rate, MIN_RATE, MAX_RATE);
    update_step(&voice);
  });
}

int32_t audio_buffer_rate(AudioBuffer* buffer) {
  return on_live(buffer, 0, [](Voice& voice) { return voice.rate; });
}

void set_audio_buffer_position(AudioBuffer* buffer, int32_t bytes) {
  on_live(buffer, [&](Voice& voice) {
    if (bytes < 0 || bytes >= voice.data->bytes) return;
    const int32_t frame = std::min(bytes / voice.frame_bytes, voice.frames - 1);
    voice.phase = static_cast<uint64_t>(frame) << FRACTION_BITS;
  });
}

int32_t audio_buffer_position(AudioBuffer* buffer) {
  return on_live(buffer, 0, [](Voice& voice) {
    return static_cast<int32_t>(voice.phase >> FRACTION_BITS) * voice.frame_bytes;
  });
}

int32_t audio_buffer_size(AudioBuffer* buffer) {
  return on_live(buffer, 0, [](Voice& voice) { return voice.data->bytes; });
}

uint8_t* lock_audio_buffer(AudioBuffer* buffer, int32_t offset, int32_t bytes) {
  return on_live(buffer, static_cast<uint8_t*>(nullptr), [&](Voice& voice) -> uint8_t* {
    if (offset < 0 || bytes <= 0 || int64_t{offset} + bytes > voice.data->bytes) return nullptr;
    return voice.data->samples + offset;
  });
}

void unlock_audio_buffer(AudioBuffer*, uint8_t*, int32_t) {
  // The writes went straight into the samples; nothing to hand back.
}

}  // namespace vrel
