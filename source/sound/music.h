// Streamed music and speech.
#pragma once

namespace vrel {

// The title music, when music is switched on.
void start_music();
// Stops the stream and its reader for good; at shut-down.
void terminate_music();

}  // namespace vrel
