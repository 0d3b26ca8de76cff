// The animation player of ".q3" files.
#pragma once
#include <cstdint>

namespace vrel {

// Non-zero: the player frees its buffer after each animation, played or not.
extern int32_t animation_playing_routine_flag_for_signalling_whether_to_free_the_buffer_memory_after_playing_or_failing_to_play_an_animation_file;

}  // namespace vrel
