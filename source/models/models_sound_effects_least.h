// Least stand-ins for the sound effects the flight models play.
#pragma once
#include <cstdint>

namespace vrel {

void play_cockpit_effect(int32_t effect);
void start_rotor1_sound();
void start_rotor2_sound();
void stop_rotor_sound();
void set_rotor_rate(int32_t hertz);
void play_missile_warning_sound();
void play_vmax_speed_sound();

}  // namespace vrel
