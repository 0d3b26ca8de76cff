/*
 * Turns sound requests into records on the shared stage: effect numbers are kept in call order,
 * starts, stops and warnings are counted, and a new rotor rate replaces the last one.
 */
#include "source/models/models_sound_effects_least.h"

#include "source/models/models_stage_least.h"

namespace vrel {

void play_cockpit_effect(int32_t effect) { models_least_stage.cockpit_effects.push_back(effect); }
void start_rotor1_sound() { ++models_least_stage.rotor1_starts; }
void start_rotor2_sound() { ++models_least_stage.rotor2_starts; }
void stop_rotor_sound() { ++models_least_stage.rotor_stops; }
void set_rotor_rate(int32_t hertz) { models_least_stage.rotor_rate = hertz; }
void play_missile_warning_sound() { ++models_least_stage.missile_warnings; }
void play_vmax_speed_sound() { ++models_least_stage.vmax_warnings; }

}  // namespace vrel
