// What the flight core needs of the sound effects and the music: the rotor
// loop, the cockpit calls, the small bank and the music's pause.
#pragma once
#include <cstdint>

namespace vrel {

constexpr int32_t ROTOR_START_RATE = 9600;
constexpr int32_t EFFECT_FIRST_GROUND_CALL = 85;

void start_rotor1_sound();
void set_rotor_rate(int32_t rate);
// -1: no rotor loop counts as playing.
void set_current_rotor_sound(int32_t sound);
void play_cockpit_effect(int32_t effect);
void stop_game_sounds();
void load_minimal_sound_effects();
void save_and_stop_music();
void restore_music();

}  // namespace vrel
