/*
 * Provides the sound and music entry points as functions that trace their own name and do nothing
 * else. The rate, sound and effect numbers passed in are unnamed parameters, so they have no
 * influence.
 */
#include "source/game_sounds_least.h"

#include "library/system/install_lib.h"

namespace vrel {

void start_rotor1_sound() { trace_startup_step("start_rotor1_sound"); }
void set_rotor_rate(int32_t) { trace_startup_step("set_rotor_rate"); }
void set_current_rotor_sound(int32_t) { trace_startup_step("set_current_rotor_sound"); }
void play_cockpit_effect(int32_t) { trace_startup_step("play_cockpit_effect"); }
void stop_game_sounds() { trace_startup_step("stop_game_sounds"); }
void load_minimal_sound_effects() { trace_startup_step("load_minimal_sound_effects"); }
void save_and_stop_music() { trace_startup_step("save_and_stop_music"); }
void restore_music() { trace_startup_step("restore_music"); }

}  // namespace vrel
