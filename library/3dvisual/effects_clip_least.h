// Least stand-in for the 3D clippers' masked textured fill.
#pragma once
#include <cstdint>

#include "library/graphics/polygon.h"
#include "library/graphics/texture_spans.h"

namespace vrel {

// Least: nothing when a vertex lies behind the eye, else every vertex
// projected without clipping.
PolygonVertex* clip_raw_3d_polygon(uint32_t or_outcodes, PolygonVertex* first, PolygonVertex* last,
                                   PolygonVertex* next_free);
void fill_3d_masked_textured_polygon(PolygonVertex* first, const TextureDescriptor* texture);

// How many polygons the least fill was given, and the last texture.
extern int32_t effects_least_masked_fills;
extern const TextureDescriptor* effects_least_last_texture;

}  // namespace vrel
