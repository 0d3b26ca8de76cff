// The game's sound effects: a fixed table of sampled effects named by row,
// two cached banks that load the whole table or its small set in one pass,
// the rules that decide which effect may sound (one engine loop, one radio
// and one cockpit message at a time, a throttle on explosions), and the
// volumes with their preferences.
//
// Every operation runs on cooperative threads; without sound output, with
// effects switched off or with every channel busy, effects are silently not
// played (-1).
#pragma once
#include <cstdint>

#include "library/sound/sound.h"

namespace vrel {

constexpr int32_t NUMBER_OF_SOUND_EFFECTS = 448;

struct SoundEffectEntry {
  const char* file_name;  // null ends the table
  int32_t rate;           // Hz
  int32_t loop;           // 1: plays round and round until ended
  int32_t size;           // bytes, at least 4 once loaded
  SoundBuffer* buffer;    // null until loaded
  int32_t small;          // 1: belongs to the minimal bank
};
// The rows, then one whose file name is null.
extern SoundEffectEntry effect[NUMBER_OF_SOUND_EFFECTS + 1];

// Rows the game names.
enum SoundEffectRow : int32_t {
  EFFECT_ROTOR = 0,
  EFFECT_CARGO_DOORS_OPEN = 2,
  EFFECT_CARGO_DOORS_CLOSE = 3,
  EFFECT_GATLING_GUN = 12,
  EFFECT_CANNON = 13,
  EFFECT_SMALL_ARMS = 23,
  EFFECT_SURFACE_TO_AIR = 25,
  EFFECT_EXPLOSION_BIG = 31,
  EFFECT_EXPLOSION_SMALL = 34,
  EFFECT_WARNING = 37,
  EFFECT_STOP_COCKPIT_SPEECH = 79,
  EFFECT_FIRST_GROUND_CALL = 85,  // the first of the ground-control calls
  EFFECT_WSO_ACTIVE = 139,
  EFFECT_WSO_OFF = 140,
  EFFECT_WSO_LAST_PRIORITY = 153,
  EFFECT_TROOPS_DEPLOYED = 297,
  EFFECT_JET = 444,
  EFFECT_TRAIN = 445,
  EFFECT_TANK = 446,
  EFFECT_TRUCK = 447,
};

constexpr int32_t SOUND_BANK_END = -1;
// A bank record larger than this is corrupt, whatever the file claims.
constexpr int32_t MAX_SOUND_SAMPLE_BYTES = 16 * 1024 * 1024;
extern const char full_sound_bank_name[];     // "sound\maximal.blk"
extern const char minimal_sound_bank_name[];  // "sound\minimal.blk"

// State of the effect channels; reset at start-up in one place.
struct SoundEffectsState {
  int32_t radio_channel = -1;    // channels of the library's table, -1 none
  int32_t cockpit_channel = -1;
  int32_t rotor_channel = -1;
  int32_t current_rotor_sound_effect = -1;  // the engine loop counted as playing
  int32_t last_cockpit_effect = -1;
  int32_t gun_playing = 0;
  int32_t radio_effects_on = 1;  // cockpit and radio effects play only while set
  int32_t sound_data_installed = 0;
};
extern SoundEffectsState sound_effects;
void reset_sound_effects_state();

// 0..63. The master volume scales every effect and the music; the music
// volume is applied to the music stream; speech and effects are only kept.
extern int32_t sound_master_volume;
extern int32_t sound_music_volume;
extern int32_t sound_speech_volume;
extern int32_t sound_effects_volume;

// Once at start-up, after the preferences: loads the effects the
// preferences ask for and starts the music reader.
void initialise_sound();
// The full bank, read from its cache or built from the sample files.
void initialise_sound_data();
// The small bank; at take-off when effects are set to the small set.
void load_minimal_sound_effects();
// Releases every row's buffer, on the calling thread.
void deinitialise_sound_data();

// Plays `row` on a free channel at volume 0..63 (scaled by the master
// volume); the channel, or -1. The hint and the pan are not used.
int32_t play_sound_effect(int32_t row, int32_t channel_hint, int32_t volume, int32_t pan);
void set_channel_volume(int32_t channel, int32_t volume);  // 0..64
int32_t set_channel_panning(int32_t channel, int32_t pan);  // the status; pan not applied

void play_cockpit_effect(int32_t row);
void play_radio_effect(int32_t row);
void play_wso_active_sound();
void play_wso_off_sound();
void play_explosion1_sound(int32_t volume, int32_t pan);
void play_missile_warning_sound();
void play_vmax_speed_sound();
void start_gattling_gun_sound();
void start_cannon_gun_sound();
void stop_gattling_gun_sound();
void stop_cannon_gun_sound();

void start_rotor1_sound();
void start_rotor2_sound();
void start_jet_sound();
void start_train_sound();
void start_tank_sound();
void start_truck_sound();
void stop_rotor_sound();
void set_rotor_rate(int32_t rate);
void set_rotor_volume(int32_t volume);
void set_rotor_pan(int32_t pan);
void set_current_rotor_sound(int32_t row);

void stop_game_sounds();
int32_t too_many_explosion_sounds_playing();
void play_failure_sound();
void play_hit_metal_sound();

void load_sound_preferences();
void set_sound_master_volume(int32_t volume);
void set_sound_music_volume(int32_t volume);

}  // namespace vrel
