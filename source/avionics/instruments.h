// The instruments and the avionics systems behind them.
#pragma once

namespace vrel {

void initialise_avionics_systems();
void update_avionics_systems();
void draw_avionics_displays();
void register_avionics_keys();

}  // namespace vrel
