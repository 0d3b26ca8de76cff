// What the frame needs of the scenery, until it lands.
#pragma once

namespace vrel {

void initialise_features();
void draw_features();
void draw_super_features();

}  // namespace vrel
