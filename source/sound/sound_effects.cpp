/*
 * Keeps a table of sound effects, fills its rows with sample buffers and plays copies of them on
 * the sound channels. The rows are loaded from a cached bank, or from the single sample files when
 * the bank is absent or refused, and the bank is then written for the next start. Playing goes
 * through play_sound_effect, which hands back a channel number; sound_effects remembers which
 * channels carry the radio, cockpit and engine sounds. Those numbers go stale when a channel is
 * reused, so each new allocation clears them first. initialise_sound has to run before the rest,
 * and the volumes here also govern the music stream.
 */
#include "source/sound/sound_effects.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "library/config/preferences.h"
#include "library/debug/debug_log.h"
#include "library/maths/random.h"
#include "library/system/exit_list.h"
#include "library/system/files.h"
#include "library/system/threads.h"
#include "source/menus/front_end.h"
#include "source/sound/music.h"

namespace vrel {

// One entry more than there are effects: the last one stays blank, and valid_row refuses its
// index.
SoundEffectEntry effect[NUMBER_OF_SOUND_EFFECTS + 1];
SoundEffectsState sound_effects;

// Levels run from 0 to 63. A master of 63 leaves the other levels unscaled, since they are
// multiplied by it and divided by 63.
int32_t sound_master_volume = 63;
int32_t sound_music_volume = 0;
int32_t sound_speech_volume = 0;
int32_t sound_effects_volume = 0;

const char full_sound_bank_name[] = "sound\\maximal.blk";
const char minimal_sound_bank_name[] = "sound\\minimal.blk";

namespace {

constexpr int32_t RATE_11K = 11025;
constexpr int32_t RATE_22K = 22050;
// Shorter samples are padded to this size when read from a file or a bank, because make_row_buffer
// copies at least this many bytes.
constexpr int32_t MIN_SAMPLE_BYTES = 4;
constexpr int32_t MAX_VOLUME = 63;
constexpr int32_t CENTRE = 0x8000;
// These levels are on the 0 to 63 scale, before play_sound_effect scales them by the master
// volume.
constexpr int32_t ROTOR_VOLUME = 30;
constexpr int32_t GUN_VOLUME = 40;
constexpr int32_t WARNING_VOLUME = 40;
constexpr int32_t COCKPIT_VOLUME = 35;
constexpr int32_t RADIO_VOLUME = 10;
constexpr int32_t MAX_EXPLOSION_SOUNDS = 8;
constexpr int32_t FILE_NAME_SIZE = 32;
constexpr int32_t BARE_NAME_SIZE = 20;
constexpr uint8_t SILENT_SAMPLE = 0x80;  // the middle of unsigned 8-bit PCM

// A non-zero small puts the row in the minimal bank as well as the full one.
struct SingleSample {
  const char* name;
  int32_t rate, loop, small;
};
// Rows 0 to 39.
constexpr SingleSample single_samples[] = {
    {"HEL222.raw", RATE_11K, 1, 1}, {"UNDRCR22.raw", RATE_22K, 0, 0},
    {"CARGOP22.raw", RATE_22K, 0, 0}, {"CARGCL22.raw", RATE_22K, 0, 0},
    {"AIRFM222.raw", RATE_22K, 0, 0}, {"LAND1_22.raw", RATE_22K, 0, 1},
    {"LAND2_22.raw", RATE_22K, 0, 0}, {"LAND3_22.raw", RATE_22K, 0, 0},
    {"LAND4_22.raw", RATE_22K, 0, 0}, {"LAND5_22.raw", RATE_22K, 0, 0},
    {"WATSPL22.raw", RATE_22K, 0, 0}, {"TURRET22.raw", RATE_22K, 0, 1},
    {"GAT22.raw", RATE_22K, 1, 1},    {"30MCN122.raw", RATE_22K, 1, 1},
    {"ROCKET22.raw", RATE_22K, 0, 1}, {"ROK222.raw", RATE_22K, 0, 0},
    {"AIR2S22.raw", RATE_22K, 0, 1},  {"AIR2AR22.raw", RATE_22K, 0, 1},
    {"A2A222K.raw", RATE_22K, 0, 1},  {"BOMRAC22.raw", RATE_22K, 0, 0},
    {"FUELAR22.raw", RATE_22K, 0, 0}, {"MNELY122.raw", RATE_22K, 0, 0},
    {"MNELY222.raw", RATE_22K, 0, 0}, {"SMARMS22.raw", RATE_22K, 0, 0},
    {"AA22.raw", RATE_22K, 0, 1},     {"SRF2AR22.raw", RATE_22K, 0, 0},
    {"FEET8522.raw", RATE_22K, 0, 0}, {"FEETIN22.raw", RATE_22K, 0, 1},
    {"HLCRSH22.raw", RATE_22K, 0, 0}, {"MEDHIT22.raw", RATE_22K, 0, 1},
    {"SMLHIT22.raw", RATE_22K, 0, 0}, {"XPLBIG22.raw", RATE_22K, 0, 1},
    {"XPLLRG22.raw", RATE_22K, 0, 1}, {"XPLMED22.raw", RATE_22K, 0, 0},
    {"XPLSML22.raw", RATE_22K, 0, 0}, {"XPLSPL22.raw", RATE_22K, 0, 1},
    {"ATTEN22.raw", RATE_22K, 0, 0},  {"WARNNG22.raw", RATE_22K, 0, 0},
    {"BUTTNS22.raw", RATE_22K, 0, 0}, {"CHUFF22.raw", RATE_22K, 0, 1},
};

// Rows 40 to 438: numbered speech clips at 11025 Hz.
struct NumberedRange {
  const char* format;
  int32_t first_row, first_number, count;
};
// Each range must start where the one before ends. DRONE starts at row 67 with number 19 and has
// 18 clips, so it fills rows 67 to 84 with DRONE019 to DRONE036, and GNDC follows at 85.
constexpr NumberedRange numbered_ranges[] = {
    {"BANDIT%02d.raw", 40, 1, 27},  {"DRONE%03d.raw", 67, 19, 18},
    {"GNDC%04d.raw", 85, 1, 54},    {"WSO%04d.RAW", 139, 1, 156},
    {"FENG%04d.RAW", 295, 1, 8},    {"NATA%04d.RAW", 303, 1, 26},
    {"TPLR%04d.RAW", 329, 1, 30},   {"CHAT%04d.raw", 359, 1, 80},
};

// Rows 439 to 447.
constexpr SingleSample last_samples[] = {
    {"M60.raw", RATE_11K, 0, 0},      {"AK47.raw", RATE_11K, 0, 0},
    {"MORTAR.raw", RATE_11K, 0, 0},   {"ARTILERY.raw", RATE_11K, 0, 0},
    {"AIR2S22.raw", RATE_22K, 0, 1},  {"JET.raw", RATE_11K, 1, 0},
    {"TRAIN.raw", RATE_11K, 1, 0},    {"TANK.raw", RATE_11K, 1, 0},
    {"TRUCK.raw", RATE_11K, 1, 0},
};

// The table's rows point into this storage, so it has to live as long as they do.
char effect_file_names[NUMBER_OF_SOUND_EFFECTS][FILE_NAME_SIZE];

void set_row(int32_t row, const char* name, int32_t rate, int32_t loop, int32_t small) {
  std::snprintf(effect_file_names[row], FILE_NAME_SIZE, "sound\\%s", name);
  effect[row] = SoundEffectEntry{effect_file_names[row], rate, loop, 0, nullptr, small};
}

// Rows are placed by position, so adding or removing a sample in the first list shifts the later
// ones away from their row numbers and into the numbered ranges.
void make_effect_table() {
  int32_t row = 0;
  for (const SingleSample& s : single_samples) set_row(row++, s.name, s.rate, s.loop, s.small);
  for (const NumberedRange& range : numbered_ranges) {
    for (int32_t i = 0; i < range.count; ++i) {
      char name[BARE_NAME_SIZE];
      std::snprintf(name, sizeof name, range.format, static_cast<int>(range.first_number + i));
      set_row(range.first_row + i, name, RATE_11K, 0, 0);
    }
  }
  row = 439;
  for (const SingleSample& s : last_samples) set_row(row++, s.name, s.rate, s.loop, s.small);
  effect[NUMBER_OF_SOUND_EFFECTS] = SoundEffectEntry{};
}

// Fills the table during static initialisation. It has to stay below effect and effect_file_names,
// because objects in one source file are initialised in order of definition.
const bool effect_table_made = (make_effect_table(), true);

bool valid_row(int32_t row) { return row >= 0 && row < NUMBER_OF_SOUND_EFFECTS; }
bool valid_channel(int32_t channel) { return channel >= 0 && channel < NUMBER_OF_SOUND_CHANNELS; }
bool wso_speech(int32_t row) { return row >= EFFECT_WSO_ACTIVE && row <= EFFECT_WSO_LAST_PRIORITY; }

// Clearing the pointer matters as much as freeing: a null buffer is how the rest of the code knows
// that a row has nothing to play.
void release_row(SoundEffectEntry& entry) {
  internal_free_sound_buffer(entry.buffer);
  entry.buffer = nullptr;
}

// The row's buffer of `size` bytes with the sample in it; null when it could
// not be made.
SoundBuffer* make_row_buffer(SoundEffectEntry& entry, int32_t size, const uint8_t* bytes) {
  // The old buffer goes first, so a failed creation leaves the row empty rather than holding an
  // outdated sample. The caller must supply at least MIN_SAMPLE_BYTES bytes, since the copy below
  // uses the raised size.
  if (entry.buffer) release_row(entry);
  entry.size = std::max(size, MIN_SAMPLE_BYTES);
  SoundBuffer* buffer = create_sound_buffer(entry.size, entry.rate, SOUND_FORMAT_MONO_8);
  if (!buffer) return nullptr;
  if (uint8_t* data = lock_sound_buffer(buffer, 0, entry.size)) {
    std::memcpy(data, bytes, entry.size);
    unlock_sound_buffer(buffer, data, entry.size);
  }
  entry.buffer = buffer;
  return buffer;
}

// A bank's words, written as the file holds them.
void put_word(std::vector<uint8_t>& out, int32_t value) {
  // Lowest byte first, whatever the machine's own order: 439 is 0x1B7 and becomes B7 01 00 00.
  // read_word puts it together the same way.
  const auto v = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// The whole of a file that exists, through a handle; false when it is
// larger than any sample may be.
bool read_whole_file(const char* name, std::vector<uint8_t>& bytes) {
  FileHandle* handle = VREL_OPEN_FILE(name, FILE_ACCESS_READ, FILE_MODE_EXISTING);
  if (!handle) return false;
  const int64_t size = get_file_size(handle);
  const bool fits = size >= 0 && size <= MAX_SOUND_SAMPLE_BYTES;
  if (fits) {
    bytes.resize(static_cast<std::size_t>(size));
    // The second resize cuts the vector to the bytes really read, so a short read leaves no
    // made-up tail.
    bytes.resize(VREL_READ_FILE(handle, bytes.data(), bytes.size()));
  }
  close_file(handle);
  return fits;
}

// The sample of a row as it goes into a bank: the file's bytes, and silence
// up to the least size (a shorter file is never read past its end). The
// file's own size, or -1 when it is missing or too large; a missing sample
// of the small set is fatal.
int64_t read_row_sample(int32_t row, bool required, std::vector<uint8_t>& sample) {
  const char* name = effect[row].file_name;
  if (!file_exists(name)) {
    if (required) VREL_FATAL("Cannot open : Load File %s", name);
    return -1;
  }
  if (!read_whole_file(name, sample)) return -1;
  const auto file_bytes = static_cast<int64_t>(sample.size());
  // The size was taken before padding, so a 3-byte file returns 3 but yields 4 bytes. Even an
  // empty file yields 4 bytes of silence, so an accepted sample is not empty.
  if (sample.size() < MIN_SAMPLE_BYTES) sample.resize(MIN_SAMPLE_BYTES, SILENT_SAMPLE);
  return file_bytes;
}

// Builds a bank from the single files, loading each row on the way, and
// caches it (a bank that cannot be written is only a slower next start).
void build_sound_bank(const char* bank_name, bool full) {
  // Works in two passes: the first reads the samples and adds up their sizes, the second writes
  // the records and makes the buffers. A record is the row, the size and then the bytes. The full
  // bank has the total in front and skips files that are missing; the minimal one has no total and
  // takes only the small rows.
  std::vector<uint8_t> bank;
  std::vector<std::vector<uint8_t>> samples(NUMBER_OF_SOUND_EFFECTS);
  int64_t total = 0;     // the files' sizes, as the bank's first word holds them
  int64_t recorded = 0;  // the samples as recorded, short ones padded
  for (int32_t row = 0; row < NUMBER_OF_SOUND_EFFECTS; ++row) {
    if (!full && !effect[row].small) continue;
    const int64_t file_bytes = read_row_sample(row, !full, samples[row]);
    if (file_bytes < 0) continue;
    total += file_bytes;
    recorded += static_cast<int64_t>(samples[row].size());
  }
  // Sized once: the bank is as large as all the samples together, and
  // growing it by doubling would hold twice that at the start-up's peak.
  bank.reserve(static_cast<std::size_t>(recorded) + 8 * (NUMBER_OF_SOUND_EFFECTS + 1));
  if (full) put_word(bank, static_cast<int32_t>(std::min<int64_t>(total, INT32_MAX)));
  for (int32_t row = 0; row < NUMBER_OF_SOUND_EFFECTS; ++row) {
    std::vector<uint8_t>& sample = samples[row];
    // Empty means the first pass skipped this row or could not read it.
    if (sample.empty()) continue;
    const auto size = static_cast<int32_t>(sample.size());
    put_word(bank, row);
    put_word(bank, size);
    bank.insert(bank.end(), sample.begin(), sample.end());
    // Rows of the small set loaded before keep their buffers.
    if (full || !effect[row].buffer) make_row_buffer(effect[row], size, sample.data());
    // Swapping with a temporary gives the memory back at once, where clear() may keep it. The
    // samples therefore shrink away as the bank grows.
    std::vector<uint8_t>().swap(sample);
    yield();
  }
  // read_sound_bank refuses a bank that ends without this mark, which is how a file cut off
  // between two records is noticed.
  put_word(bank, SOUND_BANK_END);
  save_cache_file(bank_name, bank.data(), bank.size());
}

// One word of a bank; false at the end of the file.
bool read_word(FileHandle* handle, int32_t* value) {
  uint8_t p[4];
  if (VREL_READ_FILE(handle, p, 4) != 4) return false;
  *value = static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 |
                                static_cast<uint32_t>(p[3]) << 24);
  return true;
}

// Reads a cached bank into the rows, a record at a time. A bank is a cache:
// one whose records do not fit the table or the file is refused (false) and
// built anew, and the rows it loaded are released again. Rows of the small
// set loaded before keep their buffers.
bool read_sound_bank(const char* bank_name, bool full) {
  FileHandle* handle = VREL_OPEN_FILE(bank_name, FILE_ACCESS_READ, FILE_MODE_EXISTING);
  if (!handle) return false;
  const int64_t file_size = get_file_size(handle);
  std::vector<int32_t> loaded;
  std::vector<uint8_t> sample;
  int32_t total = 0;
  // Only the full bank opens with a total. It has to be read here, though its value is not used,
  // or the first record's row would be taken from it.
  bool good = !full || read_word(handle, &total);
  while (good) {
    int32_t row = 0, n = 0;
    if (!read_word(handle, &row)) {
      good = false;
    } else if (row == SOUND_BANK_END) {
      break;
    } else if (!valid_row(row) || !read_word(handle, &n) || n < 0 ||
               n > MAX_SOUND_SAMPLE_BYTES || n > file_size - get_file_position(handle)) {
      good = false;
    } else if (full || !effect[row].buffer) {
      // The size was checked against what remains of the file before this allocation, so a damaged
      // record cannot ask for more bytes than the file has.
      sample.resize(static_cast<std::size_t>(n));
      VREL_READ_FILE(handle, sample.data(), sample.size());
      if (sample.size() < MIN_SAMPLE_BYTES) sample.resize(MIN_SAMPLE_BYTES, SILENT_SAMPLE);
      // A buffer that cannot be made does not condemn the bank; the row just stays silent.
      if (make_row_buffer(effect[row], static_cast<int32_t>(sample.size()), sample.data()))
        loaded.push_back(row);
    } else {
      effect[row].size = std::max(n, MIN_SAMPLE_BYTES);
      // Steps over the sample of a row that keeps its buffer, so that the next read starts on the
      // following record.
      seek_file_relative(handle, n);
    }
    if (good) yield();
  }
  close_file(handle);
  // Only rows filled by this call are released. For the minimal bank, rows that had a buffer
  // beforehand are not in the list and stay.
  if (!good) {
    for (int32_t row : loaded) release_row(effect[row]);
  }
  return good;
}

// A build fills the rows straight from the single files, so the new bank is not read back in this
// run.
void load_sound_bank(const char* bank_name, bool full) {
  if (cache_file_readable(bank_name) && read_sound_bank(bank_name, full)) return;
  build_sound_bank(bank_name, full);
}

// Called for a channel about to be reused. Without it the radio could look busy because of someone
// else's sound, or a rotor rate change could land on an explosion.
void forget_channel(int32_t channel) {
  if (sound_effects.radio_channel == channel) sound_effects.radio_channel = -1;
  if (sound_effects.cockpit_channel == channel) sound_effects.cockpit_channel = -1;
  if (sound_effects.rotor_channel == channel) sound_effects.rotor_channel = -1;
}

bool channel_playing(int32_t channel) {
  return valid_channel(channel) && get_channel_sample_status(channel) == SAMPLE_PLAYING;
}

// Ends every channel holding one of the rows.
template <typename Rows>
void end_channels_holding(Rows rows) {
  // The rows argument is a test on the row number. The inner braces drop the lock before
  // end_channel_sample is called, so the lock covers only the look at the channel.
  for (int32_t channel = 0; channel < NUMBER_OF_SOUND_CHANNELS; ++channel) {
    bool holds;
    {
      SoundChannelLock lock;
      holds = channel_info[channel].buffer && rows(channel_info[channel].sample);
    }
    if (holds) end_channel_sample(channel);
  }
}

// Callers hold a SoundChannelLock for as long as they use the result, as this function takes none
// itself. It gives null for -1 or any other number out of range.
SoundBuffer* channel_buffer(int32_t channel) {
  return valid_channel(channel) ? channel_info[channel].buffer : nullptr;
}

// Asking again for the loop already running does nothing, so it does not restart. Changing to
// another one first ends the old loop, which also resets the current row to -1; a failed start
// therefore leaves it at -1.
void start_engine_loop(int32_t row) {
  if (sound_effects.current_rotor_sound_effect == row) return;
  stop_rotor_sound();
  const int32_t channel = play_sound_effect(row, 0, ROTOR_VOLUME, CENTRE);
  sound_effects.rotor_channel = channel;
  // A loop that found no channel is tried again at the next start.
  if (channel >= 0) sound_effects.current_rotor_sound_effect = row;
}

// One flag serves both guns: while either is marked as firing, a start of the other is ignored
// until stop_guns clears it.
void start_gun(int32_t row) {
  if (sound_effects.gun_playing) return;
  play_sound_effect(row, 0, GUN_VOLUME, CENTRE);
  sound_effects.gun_playing = 1;
}

void stop_guns() {
  end_channels_holding([](int32_t row) { return row == EFFECT_GATLING_GUN || row == EFFECT_CANNON; });
  sound_effects.gun_playing = 0;
}

void fade_music_at_exit() {
  if (!music_state.music) return;
  forbid();
  // The busy-waiting fader is needed here because switching is forbidden around it; that also
  // keeps the reader thread from refilling the ring during the fade.
  nasty_music_fader_routine();
  permit();
}

int32_t clamp_volume(int32_t volume) { return std::clamp(volume, 0, MAX_VOLUME); }

// A missing key leaves the volume as it was, so callers set defaults beforehand. Stored values out
// of range are pulled in: 100 becomes 63.
void read_volume(const char* key, int32_t* volume) {
  int value = *volume;
  if (get_preferences_int(key, &value)) *volume = clamp_volume(value);
}

// While a stream plays and is not fading.
void apply_music_volume() {
  // A fade sets its own falling level at each step, so a change from here in the middle would make
  // the sound jump.
  const MusicState& m = music_state;
  if (m.music_sample && !m.music_fading && sample_status(m.music_sample) == SAMPLE_PLAYING)
    set_sample_volume(m.music_sample, music_stream_volume());
}

}  // namespace

// Forgets the buffers without freeing them; deinitialise_sound_data is the one that frees. Names,
// rates and loop flags stay, since the table is built only once.
void reset_sound_effects_state() {
  for (int32_t row = 0; row < NUMBER_OF_SOUND_EFFECTS; ++row) {
    effect[row].buffer = nullptr;
    effect[row].size = 0;
  }
  sound_effects = SoundEffectsState{};
}

void initialise_sound() {
  register_exit_once(fade_music_at_exit);
  load_sound_card_preferences();
  // The music plays at full level unless the player chose otherwise.
  sound_music_volume = MAX_VOLUME;
  // Has to come after the default above, which would otherwise overwrite the player's stored music
  // volume.
  load_sound_preferences();
  if (sound_music_enabled || sound_effects_enabled || sound_speech_enabled) start_sound_output();
  initialise_sound_data();
  reset_music_state();
  // The thread comes last because reset_music_state replaces the whole state that the reader works
  // on.
  create_thread("Music Reader Thread", music_reader_thread);
}

// Loads the full bank only. With the minimal set chosen, the installed flag stays 0 until
// load_minimal_sound_effects runs.
void initialise_sound_data() {
  sound_effects.sound_data_installed = 0;
  if (sound_installed && sound_effects_enabled && !sound_effects_minimal) {
    load_sound_bank(full_sound_bank_name, true);
    sound_effects.sound_data_installed = 1;
  }
  register_exit_once(deinitialise_sound_data);
}

void load_minimal_sound_effects() {
  if (!sound_installed || !sound_effects_minimal) return;
  load_sound_bank(minimal_sound_bank_name, false);
  sound_effects.sound_data_installed = 1;
}

void deinitialise_sound_data() {
  for (int32_t row = 0; row < NUMBER_OF_SOUND_EFFECTS; ++row) {
    if (effect[row].buffer) release_row(effect[row]);
  }
  sound_effects.sound_data_installed = 0;
}

// Returns the channel the effect plays on, or -1 when sound is off, the row is not loaded, or no
// channel or copy can be had. Callers keep the number only if they want to change or follow the
// sound later.
int32_t play_sound_effect(int32_t row, int32_t, int32_t volume, int32_t pan) {
  if (!sound_installed || !sound_effects_enabled || !valid_row(row) || !effect[row].buffer) return -1;
  const int32_t channel = get_free_sound_channel();
  if (channel < 0) return -1;
  forget_channel(channel);
  // Each playing gets its own copy, so one effect can sound on several channels at once while the
  // row keeps its original.
  SoundBuffer* copy = duplicate_sound_buffer(effect[row].buffer);
  // A channel that never plays is no channel: the caller would wait on it.
  if (!copy) return -1;
  const SoundEffectEntry& entry = effect[row];
  // The level is scaled in whole numbers, rounding down: volume 40 under a master of 31 gives 40 *
  // 31 / 63 = 19.
  play_sound_effect_sample(row, channel, copy, entry.size, entry.rate,
                           clamp_volume(volume) * clamp_volume(sound_master_volume) / MAX_VOLUME,
                           pan, entry.loop);
  return channel;
}

// The level goes to the buffer as given, without the clamp and master scaling of
// play_sound_effect, so callers pass the final value.
void set_channel_volume(int32_t channel, int32_t volume) {
  SoundChannelLock lock;
  set_sample_volume(channel_buffer(channel), volume);
}

int32_t set_channel_panning(int32_t channel, int32_t) { return get_channel_sample_status(channel); }

// Decides whether a new cockpit line may cut off the one being spoken. A repeat of the same line
// is dropped. Otherwise only the cargo doors line or WSO speech gives way, and only to WSO speech
// or the troops deployed line; anything else new is dropped, not queued.
void play_cockpit_effect(int32_t row) {
  if (!sound_installed) return;
  SoundEffectsState& s = sound_effects;
  if (s.cockpit_channel >= 0) {
    if (row == EFFECT_STOP_COCKPIT_SPEECH) end_channel_sample(s.cockpit_channel);
    if (channel_playing(s.cockpit_channel)) {
      if (row == s.last_cockpit_effect) return;
      const bool interruptible = s.last_cockpit_effect == EFFECT_CARGO_DOORS_OPEN ||
                                 wso_speech(s.last_cockpit_effect);
      if (!interruptible || !(wso_speech(row) || row == EFFECT_TROOPS_DEPLOYED)) return;
      end_channel_sample(s.cockpit_channel);
    }
  }
  // Tested only after the stop request has been dealt with, so speech can still be stopped while
  // these effects are switched off.
  if (!s.radio_effects_on) return;
  s.cockpit_channel = play_sound_effect(row, 0, COCKPIT_VOLUME, CENTRE);
  // Stored even if no channel was found. That does no harm, because it is read only while
  // cockpit_channel is playing.
  s.last_cockpit_effect = row;
}

void play_radio_effect(int32_t row) {
  if (!sound_installed) return;
  // Radio lines do not interrupt each other: one that arrives during another is dropped.
  if (channel_playing(sound_effects.radio_channel)) return;
  if (!sound_effects.radio_effects_on) return;
  sound_effects.radio_channel = play_sound_effect(row, 0, RADIO_VOLUME, CENTRE);
}

void play_wso_active_sound() { play_cockpit_effect(EFFECT_WSO_ACTIVE); }
void play_wso_off_sound() { play_cockpit_effect(EFFECT_WSO_OFF); }

void play_explosion1_sound(int32_t volume, int32_t pan) {
  // Picks one of three neighbouring rows, so the explosion rows must stay next to each other in
  // the table.
  play_sound_effect(EFFECT_EXPLOSION_BIG + get_runtime_random_number() % 3, 0, volume, pan);
}

void play_missile_warning_sound() { play_sound_effect(EFFECT_WARNING, 0, WARNING_VOLUME, CENTRE); }

void play_vmax_speed_sound() {
  const int32_t channel = play_sound_effect(EFFECT_WARNING, 0, WARNING_VOLUME, CENTRE);
  if (channel < 0) return;
  SoundChannelLock lock;
  // Doubling the rate makes the ordinary warning sound an octave higher and last half as long. The
  // buffer is looked up again under the lock instead of being kept from the play call.
  set_sample_playback_rate(channel_buffer(channel), 2 * effect[EFFECT_WARNING].rate);
}

void start_gattling_gun_sound() { start_gun(EFFECT_GATLING_GUN); }
void start_cannon_gun_sound() { start_gun(EFFECT_CANNON); }
void stop_gattling_gun_sound() { stop_guns(); }
void stop_cannon_gun_sound() { stop_guns(); }

void start_rotor1_sound() { start_engine_loop(EFFECT_ROTOR); }
void start_rotor2_sound() { start_engine_loop(EFFECT_ROTOR); }
void start_jet_sound() { start_engine_loop(EFFECT_JET); }
void start_train_sound() { start_engine_loop(EFFECT_TRAIN); }
void start_tank_sound() { start_engine_loop(EFFECT_TANK); }
void start_truck_sound() { start_engine_loop(EFFECT_TRUCK); }

// Searches the channels by row instead of trusting rotor_channel, so it also finds a loop whose
// number was forgotten. The range test relies on jet, train, tank and truck being neighbours in
// the table.
void stop_rotor_sound() {
  end_channels_holding([](int32_t row) { return row == EFFECT_ROTOR || (row >= EFFECT_JET && row <= EFFECT_TRUCK); });
  sound_effects.current_rotor_sound_effect = -1;
  sound_effects.rotor_channel = -1;
}

// Acts on whichever engine loop is running, not just a rotor, since start_engine_loop records them
// all in rotor_channel.
void set_rotor_rate(int32_t rate) {
  SoundChannelLock lock;
  set_sample_playback_rate(channel_buffer(sound_effects.rotor_channel), rate);
}

void set_rotor_volume(int32_t volume) {
  SoundChannelLock lock;
  set_sample_volume(channel_buffer(sound_effects.rotor_channel), volume);
}

void set_rotor_pan(int32_t pan) {
  SoundChannelLock lock;
  set_sample_pan(channel_buffer(sound_effects.rotor_channel), pan);
}

// Changes only the record and plays nothing. Setting -1 lets the next start go ahead, while
// setting a row makes a start of that same row return at once.
void set_current_rotor_sound(int32_t row) { sound_effects.current_rotor_sound_effect = row; }

void stop_game_sounds() {
  for (int32_t channel = 0; channel < NUMBER_OF_SOUND_CHANNELS; ++channel) end_channel_sample(channel);
  // Every loop is gone with its channel: the next start must sound again.
  sound_effects.radio_channel = sound_effects.cockpit_channel = sound_effects.rotor_channel = -1;
  sound_effects.current_rotor_sound_effect = -1;
  // Left set, this would make start_gun ignore the next burst.
  sound_effects.gun_playing = 0;
}

// Small arms, surface-to-air and warning sounds count along with the explosions. Eight playing
// still gives 0; the ninth gives 1.
int32_t too_many_explosion_sounds_playing() {
  SoundChannelLock lock;
  int32_t count = 0;
  for (const SoundChannel& channel : channel_info) {
    if (!channel.buffer || sample_status(channel.buffer) != SAMPLE_PLAYING) continue;
    switch (channel.sample) {
      case EFFECT_SMALL_ARMS: case EFFECT_SURFACE_TO_AIR: case EFFECT_WARNING:
        ++count;
        break;
      default:
        // Covers every row from the big to the small explosion, so it also depends on their order
        // in the table.
        if (channel.sample >= EFFECT_EXPLOSION_BIG && channel.sample <= EFFECT_EXPLOSION_SMALL) ++count;
    }
  }
  return count > MAX_EXPLOSION_SOUNDS ? 1 : 0;
}

void play_failure_sound() {}
void play_hit_metal_sound() {}

void load_sound_preferences() {
  // Read after the start-up's older "Sound Volume" key: this one wins when
  // both are there.
  read_volume("Sound Master Volume", &sound_master_volume);
  read_volume("Sound Music Volume", &sound_music_volume);
  read_volume("Sound Speech Volume", &sound_speech_volume);
  read_volume("Sound Effects Volume", &sound_effects_volume);
}

void set_sound_master_volume(int32_t volume) {
  sound_master_volume = clamp_volume(volume);
  // The clamped value is saved, not the one asked for, so the stored key and the level in use
  // agree.
  set_preferences_int("Sound Master Volume", sound_master_volume);
  // The player's music volume and its key stay; the stream follows.
  apply_music_volume();
}

void set_sound_music_volume(int32_t volume) {
  sound_music_volume = clamp_volume(volume);
  set_preferences_int("Sound Music Volume", sound_music_volume);
  apply_music_volume();
}

}  // namespace vrel
