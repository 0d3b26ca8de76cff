// What the flight core needs of the time of day: the light at take-off and
// once per running frame.
#pragma once

namespace vrel {

void initialise_lighting();
void update_lighting();

}  // namespace vrel
