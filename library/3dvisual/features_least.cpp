/*
 * The scenery calls do nothing here, so no features are drawn.
 */
#include "library/3dvisual/features_least.h"

namespace vrel {

void initialise_features() {}
void draw_features() {}
void draw_super_features() {}

}  // namespace vrel
