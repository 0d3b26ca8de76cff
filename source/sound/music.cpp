#include "source/sound/music.h"

#include <algorithm>
#include <cstring>

#include "library/system/clock.h"
#include "library/system/threads.h"
#include "source/menus/front_end.h"
#include "source/sound/sound_effects.h"

namespace vrel {

MusicState music_state;
const char title_music_name[] = "sound\\theme.raw";

namespace {

constexpr uint8_t SILENCE = 0x80;  // the middle of unsigned 8-bit PCM
constexpr int32_t FADE_STEPS = 63;
constexpr int32_t FADE_STEP_WAIT = 2;
constexpr int32_t READER_WAIT = 20;
constexpr int32_t READER_LONG_WAIT = 100;
constexpr int32_t MAX_VOLUME = 63;

void sleep_steps(int32_t steps) { sleep(steps); }
void busy_wait_steps(int32_t steps) { wait(steps); }
MusicWaits music_waits{sleep_steps, busy_wait_steps};

bool streams_allowed() { return sound_installed && (sound_music_enabled || sound_speech_enabled); }

// Names longer than the field are cut, always terminated.
void copy_name(char* to, const char* from) {
  const std::size_t n = strnlen(from, MUSIC_STREAM_NAME_SIZE - 1);
  std::memmove(to, from, n);
  to[n] = '\0';
}

void close_stream_file() {
  if (!music_state.music) return;
  close_file(music_state.music);
  music_state.music = nullptr;
}

void advance_head() {
  MusicState& m = music_state;
  m.music_head = (m.music_head + MUSIC_BLOCK_BYTES) % MUSIC_RING_BYTES;
  m.music_space -= MUSIC_BLOCK_BYTES;
}

// Reads up to `count` bytes of the stream into `to` (or nowhere without a
// buffer to lock) with switching forbidden; what the file lacks is silence.
std::size_t read_stream(uint8_t* to, std::size_t count) {
  static uint8_t scratch[MUSIC_BLOCK_BYTES];
  uint8_t* into = to ? to : scratch;
  const std::size_t got = VREL_READ_FILE(music_state.music, into, count);
  std::memset(into + got, SILENCE, count - got);
  return got;
}

int32_t stream_form(int32_t stereo) { return stereo == 2 ? SOUND_FORMAT_STEREO_8 : SOUND_FORMAT_MONO_8; }

// Opens `name` at `position` into a fresh ring and plays it; false when the
// file is missing or there is no buffer to play it in.
bool open_stream(int64_t position) {
  MusicState& m = music_state;
  if (!file_exists(m.current.name)) return false;
  m.music = VREL_OPEN_FILE(m.current.name, FILE_ACCESS_READ, FILE_MODE_EXISTING);
  if (!m.music) return false;
  if (position > 0) seek_file(m.music, position);
  m.music_head = m.music_tail = 0;
  m.music_space = MUSIC_RING_BYTES;
  m.music_sample = get_streaming_sample(stream_form(m.current.stereo));
  m.waiting_for_buffer_empty = 0;
  // With no buffer to play it, a clip would never be heard to end.
  if (!m.music_sample) {
    close_stream_file();
    return false;
  }
  preread_music_data();
  set_sample_position(m.music_sample, 0);
  set_sample_playback_rate(m.music_sample, m.current.rate);
  set_sample_volume(m.music_sample, music_stream_volume());
  play_sample(m.music_sample, 1);
  m.music_fading = 0;
  return true;
}

// Keeps the place of the open stream so that it resumes later.
void store_stream_state() {
  MusicState& m = music_state;
  if (!m.music) return;
  m.stream_store = 1;
  m.stored = m.current;
  // The bytes written and not yet played were read from the file already.
  int64_t unplayed = MUSIC_RING_BYTES - m.music_space;
  const int64_t size = get_file_size(m.music);
  while (size > 0 && unplayed > size) unplayed -= size;
  m.stored_file_position = get_file_position(m.music) - unplayed;
}

// Where a stored stream resumes: inside the file. A place before its start
// means the ring still held bytes from before a repeat; it resumes at the
// loop point.
int64_t resume_position(int64_t size) {
  const MusicState& m = music_state;
  int64_t position = m.stored_file_position;
  if (position < 0) position = m.stored.loop_index;
  return std::clamp<int64_t>(position, 0, std::max<int64_t>(size, 0));
}

void fade(void (*wait_step)(int32_t)) {
  MusicState& m = music_state;
  m.music_fading = 1;
  const int32_t start = sample_volume(m.music_sample);
  for (int32_t n = FADE_STEPS; n >= 0; --n) {
    set_sample_volume(m.music_sample, n * start / FADE_STEPS);
    wait_step(FADE_STEP_WAIT);
  }
  set_sample_volume(m.music_sample, 0);
  end_sample(m.music_sample);
  m.music_fading = 0;
  close_stream_file();
  // A faded clip has stopped too: nothing waits for it to play out.
  m.waiting_for_buffer_empty = 0;
}

bool stream_sounding() {
  const MusicState& m = music_state;
  return m.music || (m.music_sample && sample_status(m.music_sample) == SAMPLE_PLAYING);
}

}  // namespace

void set_music_waits(const MusicWaits& waits) { music_waits = waits; }
void use_default_music_waits() { music_waits = MusicWaits{sleep_steps, busy_wait_steps}; }

int32_t music_stream_volume() {
  return std::clamp(sound_music_volume, 0, MAX_VOLUME) *
         std::clamp(sound_master_volume, 0, MAX_VOLUME) / MAX_VOLUME;
}

void reset_music_state() {
  close_stream_file();
  music_state = MusicState{};
}

void preread_music_block() {
  MusicState& m = music_state;
  if (!m.music) return;
  forbid();
  uint8_t* block = lock_sound_buffer(m.music_sample, m.music_head, MUSIC_BLOCK_BYTES);
  const std::size_t got = read_stream(block, MUSIC_BLOCK_BYTES);
  if (got < static_cast<std::size_t>(MUSIC_BLOCK_BYTES) && m.current.repeating) {
    // The repeat continues inside the same block, so there is no gap.
    seek_file(m.music, m.current.loop_index);
    read_stream(block ? block + got : nullptr, MUSIC_BLOCK_BYTES - got);
  }
  unlock_sound_buffer(m.music_sample, block, MUSIC_BLOCK_BYTES);
  permit();
  if (got == static_cast<std::size_t>(MUSIC_BLOCK_BYTES) || m.current.repeating) {
    advance_head();
    return;
  }
  // The end of a stream that does not repeat: silence after it, then the
  // reader waits for the buffer to play out.
  close_stream_file();
  for (int32_t i = 0; i < MUSIC_SILENT_BLOCKS; ++i) {
    forbid();
    if (uint8_t* silent = lock_sound_buffer(m.music_sample, m.music_head, MUSIC_BLOCK_BYTES)) {
      std::memset(silent, SILENCE, MUSIC_BLOCK_BYTES);
      unlock_sound_buffer(m.music_sample, silent, MUSIC_BLOCK_BYTES);
    }
    permit();
    advance_head();
  }
  m.waiting_for_buffer_empty = 1;
}

void preread_music_data() {
  MusicState& m = music_state;
  while (m.music && m.music_space >= MUSIC_BLOCK_BYTES && m.music_space > MUSIC_PREREAD_LIMIT)
    preread_music_block();
}

void update_music_space() {
  MusicState& m = music_state;
  if (!m.music_sample) {
    m.music_space = MUSIC_RING_BYTES - m.music_head;
    return;
  }
  const int32_t cursor = sample_position(m.music_sample);
  int32_t grown = cursor - m.music_tail;
  if (cursor < m.music_tail) grown += MUSIC_RING_BYTES;
  m.music_tail = cursor;
  // A reader held up for more than a lap cannot tell how far the cursor ran.
  m.music_space = std::clamp(m.music_space + grown, 0, MUSIC_RING_BYTES);
}

int32_t music_reader_pass() {
  MusicState& m = music_state;
  if (m.music) {
    update_music_space();
    if (m.music_space < MUSIC_LOW_SPACE) return READER_LONG_WAIT + READER_WAIT;
    preread_music_data();
    return READER_WAIT;
  }
  // A fade under way ends the clip itself.
  if (m.waiting_for_buffer_empty && !m.music_fading) {
    update_music_space();
    if (m.music_space < MUSIC_PLAYED_OUT_SPACE) return READER_WAIT;
    set_sample_volume(m.music_sample, 0);
    end_sample(m.music_sample);
    m.waiting_for_buffer_empty = 0;
    restore_stream_state();
  }
  return READER_LONG_WAIT;
}

void music_reader_thread() {
  set_thread_non_graphics();
  sleep_on(&sound_installed);
  sleep_on(nullptr);
  set_priority(HIGH_THREAD_PRIORITY);
  for (;;) sleep(music_reader_pass());
}

void music_fader_routine() { fade(music_waits.sleep); }
void nasty_music_fader_routine() { fade(music_waits.busy_wait); }

void restore_stream_state() {
  MusicState& m = music_state;
  if (!m.stream_store) {
    if (stream_sounding()) fade(music_waits.sleep);
    set_sample_volume(m.music_sample, 0);
    end_sample(m.music_sample);
    close_stream_file();
    return;
  }
  const bool waited = m.music_fading;
  while (m.music_fading) music_waits.sleep(READER_WAIT);
  // A stream started while the fade ran plays on; the stored one waits for
  // it to end.
  if (waited && (m.music || m.waiting_for_buffer_empty)) return;
  // The stream it replaces stops before the ring is written anew.
  end_sample(m.music_sample);
  close_stream_file();
  m.stream_store = 0;
  m.current = m.stored;
  const int64_t size = get_file_name_size(m.current.name);
  open_stream(resume_position(size));
}

void stream_sample(const char* name, int32_t channels, int32_t rate, int32_t repeating,
                   int32_t loop_offset) {
  if (!streams_allowed() || !name) return;
  // A clip that is not there leaves the music playing.
  if (!file_exists(name)) return;
  MusicState& m = music_state;
  if (stream_sounding()) {
    if (!m.stream_store && m.current.repeating) store_stream_state();
    music_fader_routine();
  }
  m.current.repeating = repeating ? 1 : 0;
  m.current.loop_index = std::max(loop_offset, 0);
  m.current.stereo = channels;
  m.current.rate = rate;
  copy_name(m.current.name, name);
  open_stream(0);
}

void start_music() {
  if (sound_music_enabled && file_exists(title_music_name))
    stream_sample(title_music_name, 2, TITLE_MUSIC_RATE, 1, TITLE_MUSIC_LOOP_OFFSET);
}

void save_and_stop_music() {
  if (!sound_installed) return;
  MusicState& m = music_state;
  if (sound_music_enabled && !m.stream_store) store_stream_state();
  if (m.music_sample && sample_status(m.music_sample) == SAMPLE_PLAYING) nasty_music_fader_routine();
  close_stream_file();
  m.waiting_for_buffer_empty = 0;
  m.music_sample = nullptr;
  sound_effects.radio_channel = -1;
}

void restore_music() {
  if (sound_installed) restore_stream_state();
}

void terminate_music() {
  MusicState& m = music_state;
  // An ended clip still playing out counts too: nothing may resume after.
  if (!m.music && !m.waiting_for_buffer_empty) return;
  set_sample_volume(m.music_sample, 0);
  end_sample(m.music_sample);
  close_stream_file();
  m.waiting_for_buffer_empty = 0;
  m.stream_store = 0;
}

int32_t playing_non_repeating_sample() {
  const MusicState& m = music_state;
  if (!streams_allowed() || m.current.repeating) return 0;
  return m.music || m.waiting_for_buffer_empty ? 1 : 0;
}

int32_t playing_theme() { return music_state.stream_store ? 0 : 1; }

}  // namespace vrel
