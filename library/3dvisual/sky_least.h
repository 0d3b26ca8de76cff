// What the frame needs of the sky and horizon, until they land.
#pragma once

namespace vrel {

void initialise_horizon();
void initialise_star_map();
void draw_ground();
void draw_sky();

}  // namespace vrel
