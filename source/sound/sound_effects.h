// The game's sound effects: the effect table, its sample banks and the
// volumes.
#pragma once
#include <cstdint>

namespace vrel {

// 0..63; scales every effect and the music.
extern int32_t sound_master_volume;

// Once at start-up, after the preferences: loads the effects the
// preferences ask for and starts the music reader.
void initialise_sound();

}  // namespace vrel
