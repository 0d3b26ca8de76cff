#include "library/3dvisual/sky_least.h"

namespace vrel {

// No backdrop yet: the caller's cleared viewport shows through.
void initialise_horizon() {}
void initialise_star_map() {}
void draw_ground() {}
void draw_sky() {}

}  // namespace vrel
