#include "source/avionics/helmet_sight.h"

namespace vrel {

int32_t hud_mode = HUD_MODE_WEAPONS;
int32_t armed = 0;

void set_hud_mode(int32_t mode) { hud_mode = mode; }

}  // namespace vrel
