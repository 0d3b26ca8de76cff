#include "source/game_state.h"

namespace vrel {

int32_t game_video_card = 0;
int32_t game_video_mode = 1;  // 640 by 480

}  // namespace vrel
