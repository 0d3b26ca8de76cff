// The shared state of the game and its flights.
#pragma once
#include <cstdint>

namespace vrel {

// Video card type 0 to 3 (command line) and the VideoMode of flights
// (preference "Visual Resolution"), handed to the graphics library when a
// flight sets its display mode.
extern int32_t game_video_card;
extern int32_t game_video_mode;

}  // namespace vrel
