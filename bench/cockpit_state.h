// A flight state for the cockpit's benchmarks: the helicopter over the
// sample theatre's middle with every instrument off its rest and a missile
// on the radar warning display.
#pragma once
#include "library/3dvisual/view_core.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "source/avionics/cockpits.h"
#include "source/avionics/instruments.h"
#include "source/models/flight_model.h"
#include "source/weapons/threat_warnings.h"

namespace vrel::bench {

inline Viewpoint cockpit_viewpoint{};

// Cockpits and instruments set up over a 640 by 480 screen made active.
inline Screen* set_up_cockpit_frame() {
  initialise_solid_colours();
  cockpit_viewpoint = Viewpoint{};
  cockpit_viewpoint.x = cockpit_viewpoint.y = 0x10000000;
  cockpit_viewpoint.z = 300 * 840;
  cockpit_viewpoint.matrix = Matrix3{{{0x7FFFFFFF, 0, 0}, {0, 0x7FFFFFFF, 0}, {0, 0, 0x7FFFFFFF}}};
  model_vp = &cockpit_viewpoint;
  initialise_avionics_systems();
  initialise_cockpits();
  InstrumentValues& v = instrument_values;
  v.display_heading = 0x2AAAAAAAu;
  v.display_roll = 0x05000000u;
  v.display_fuel_times_ten = 8765;
  v.display_clock_time = 36000;
  v.display_barometric_altitude = 300 * 840;
  v.display_radar_altitude = 150 * 840;
  v.display_rate_of_climb = 5000;
  v.airspeed_km = 180;
  threat_warnings.threat_list[0] = {MISSILE_WARNING_RADAR, 2, THREAT_ABOVE, 1300, nullptr};
  Screen* screen = create_screen(640, 480);
  set_active_screen(screen);
  return screen;
}

}  // namespace vrel::bench
