// The helmet sight: its mode, the armed flag and the symbols' colour.
#pragma once
#include <cstdint>

namespace vrel {

enum HudMode : int32_t {
  HUD_MODE_WEAPONS = 0,
  HUD_MODE_NAVIGATION = 1,
};

extern int32_t hud_mode;
extern int32_t armed;
// The palette colour of every symbol: one of the two below.
extern int32_t ihadss_colour;
constexpr int32_t IHADSS_DAY_COLOUR = 230;
constexpr int32_t IHADSS_NIGHT_COLOUR = 245;

void set_hud_mode(int32_t mode);
// At flight start, from the cockpits' set-up.
void initialise_ihadss_display();
// The I key: the other of the two colours.
void change_ihadss_contrast();

}  // namespace vrel
