// The helmet sight: its mode and the armed flag.
#pragma once
#include <cstdint>

namespace vrel {

enum HudMode : int32_t {
  HUD_MODE_WEAPONS = 0,
  HUD_MODE_NAVIGATION = 1,
};

extern int32_t hud_mode;
extern int32_t armed;

void set_hud_mode(int32_t mode);

}  // namespace vrel
