// Clipping of eye-space polygons, lines and points against the square view
// pyramid (|x| <= depth, |z x scale_z_eye| <= depth, depth >= 1), then
// projection to the 3D viewport. Exact integer arithmetic, no far plane.
//
// Vertices are PolygonVertex records with x right, y depth, z up (scaled
// by scale_z_eye unless a function says otherwise). New vertices come from
// the shared vertex_buffer; a result stays valid until the next clip of
// any kind. A polygon that proves invisible, or would need more than the
// whole pool, gives null.
#pragma once
#include <cstdint>

#include "library/graphics/polygon.h"
#include "library/graphics/texture_spans.h"

namespace vrel {

// Each clipping module's next free record of vertex_buffer.
extern PolygonVertex* next_available_vertex_3d;
extern PolygonVertex* next_available_gouraud_vertex_3d;
extern PolygonVertex* next_available_textured_vertex_3d;
extern PolygonVertex* next_available_gouraud_textured_vertex_3d;

// For polygons already in eye space with outcodes: linked, null-terminated,
// `or_outcodes` their (non-zero) OR, rejected by the caller when their AND
// is non-zero. The caller's surviving records are relinked and get screen
// x and y; intersections are taken from `next_free` on.
PolygonVertex* clip_raw_3d_polygon(uint32_t or_outcodes, PolygonVertex* first,
                                   PolygonVertex* last, PolygonVertex* next_free);
PolygonVertex* clip_raw_3d_gouraud_shaded_polygon(uint32_t or_outcodes, PolygonVertex* first,
                                                  PolygonVertex* last, PolygonVertex* next_free);
PolygonVertex* clip_raw_3d_textured_polygon(uint32_t or_outcodes, PolygonVertex* first,
                                            PolygonVertex* last, PolygonVertex* next_free);
PolygonVertex* clip_raw_3d_gouraud_shaded_textured_polygon(uint32_t or_outcodes,
                                                           PolygonVertex* first,
                                                           PolygonVertex* last,
                                                           PolygonVertex* next_free);

// Full clips of a polygon with unscaled z; the input is not changed. The
// first returns the clipped polygon in eye space (z scaled), unprojected.
PolygonVertex* get_3d_clipped_polygon(const PolygonVertex* first);
PolygonVertex* clip_3d_textured_polygon(const PolygonVertex* first);
// Clips, projects and fills it masked when it faces the eye.
void fill_3d_masked_textured_polygon(const PolygonVertex* first, const TextureDescriptor& texture);

// Ends in eye space with outcodes, not both sharing a bit. An end with a
// non-zero outcode is clipped in a copy (A in the pool's first record, B in
// its second), projected, and its pointer replaced. 1 when visible.
int32_t clip_raw_3d_line(PolygonVertex** a, PolygonVertex** b);

// Plots the pixel of an eye-space point (z unscaled) when it is in view.
void set_3d_point(int32_t x, int32_t depth, int32_t z, uint8_t colour);

// Screen x and y of a vertex inside the view.
void project_3d_vertex(PolygonVertex* v);

}  // namespace vrel
