#include "source/sound/sound_effects.h"

namespace vrel {

int32_t sound_master_volume = 63;

// The effect table, its banks and the music reader come with the sound data.
void initialise_sound() {}

}  // namespace vrel
