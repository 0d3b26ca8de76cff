// Stand-in for the 3D polygon, line and point clippers until the engine's
// own land: eye-space vertices (z scaled by scale_z_eye) against the square
// view pyramid, through the shared vertex_buffer.
#pragma once
#include <cstdint>

#include "library/graphics/polygon.h"

namespace vrel {

PolygonVertex* clip_raw_3d_polygon(uint32_t or_outcodes, PolygonVertex* first, PolygonVertex* last,
                                   PolygonVertex* first_free);
PolygonVertex* clip_raw_3d_gouraud_shaded_polygon(uint32_t or_outcodes, PolygonVertex* first,
                                                  PolygonVertex* last, PolygonVertex* first_free);
PolygonVertex* clip_raw_3d_gouraud_shaded_textured_polygon(uint32_t or_outcodes,
                                                           PolygonVertex* first,
                                                           PolygonVertex* last,
                                                           PolygonVertex* first_free);
// z unscaled on input; the result stays in eye space, unprojected.
PolygonVertex* get_3d_clipped_polygon(const PolygonVertex* first);
int clip_raw_3d_line(PolygonVertex** a, PolygonVertex** b);
void set_3d_point(int32_t x, int32_t depth, int32_t z, uint8_t colour);

}  // namespace vrel
