#include "source/sound/music.h"

namespace vrel {

// The stream and its reader thread come with the music files.
void start_music() {}
void terminate_music() {}

}  // namespace vrel
