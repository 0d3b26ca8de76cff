#include "library/animplay/animation_player.h"

namespace vrel {

int32_t animation_playing_routine_flag_for_signalling_whether_to_free_the_buffer_memory_after_playing_or_failing_to_play_an_animation_file = 0;

}  // namespace vrel
