// Least stand-in for the 3D palette's map colour remap.
#pragma once

#include "library/graphics/polygon.h"

namespace vrel {

// Every colour to 2 except the three the map shows.
extern ColourMap remap_map_colours;
// The active colour remap of the 3D view (identity here).
extern ColourMap remap_visual_colours;

}  // namespace vrel
