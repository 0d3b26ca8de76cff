#include "source/avionics/helmet_sight.h"

#include "library/3dvisual/view_core.h"
#include "source/avionics/views.h"

namespace vrel {

int32_t hud_mode = HUD_MODE_WEAPONS;
int32_t armed = 0;
int32_t ihadss_colour = IHADSS_DAY_COLOUR;

void set_hud_mode(int32_t mode) { hud_mode = mode; }

void initialise_ihadss_display() {
  ihadss_colour =
      visual_configuration.darkness != 0 ? IHADSS_NIGHT_COLOUR : IHADSS_DAY_COLOUR;
  set_pilots_view_mode_position(0, 0);
  set_gunners_view_mode_position(0, 0);
}

void change_ihadss_contrast() {
  ihadss_colour = ihadss_colour == IHADSS_DAY_COLOUR ? IHADSS_NIGHT_COLOUR : IHADSS_DAY_COLOUR;
}

}  // namespace vrel
