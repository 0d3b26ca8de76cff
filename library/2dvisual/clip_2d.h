// Polygons in 2D world coordinates: taken through the 2D transform, clipped
// against the window one edge at a time and mapped to the viewport, then
// filled. The vertices of a clipped polygon come from the shared
// vertex_buffer and stay valid only until the next clip of any kind.
//
// Input polygons are null-terminated lists of at least three vertices, in
// order around the polygon; their x and y are world coordinates relative to
// the 2D object origin. The full clips never change the input list.
#pragma once
#include <cstdint>

#include "library/graphics/polygon.h"

namespace vrel {

// Each clipper's next free record of vertex_buffer; a full clip starts again
// at the first record.
extern PolygonVertex* next_available_vertex_2d;
extern PolygonVertex* next_available_gouraud_vertex_2d;

void fill_2d_polygon(const PolygonVertex* first, FillPattern pattern);
void fill_2d_translucent_polygon(const PolygonVertex* first, const ColourMap& map);
// Carries each vertex's intensity through the clip; the value is passed on.
void fill_2d_gouraud_shaded_polygon(const PolygonVertex* first, FillPattern value);

// The clips on their own: the clipped polygon with screen x and y set and
// every outcode 0, or null when nothing is visible.
PolygonVertex* clip_2d_polygon(const PolygonVertex* first);
PolygonVertex* clip_2d_gouraud_shaded_polygon(const PolygonVertex* first);

// For a polygon already in window space: every vertex has x, y and outcode
// set, the list is linked and null-terminated, and the caller has rejected
// it when the AND of the outcodes is non-zero. `or_outcodes` is their OR;
// intersections are taken from vertex_buffer from `next_free` on. The
// caller's records are relinked and their screen x and y overwritten.
PolygonVertex* clip_raw_2d_polygon(uint32_t or_outcodes, PolygonVertex* first,
                                   PolygonVertex* last, PolygonVertex* next_free);

}  // namespace vrel
