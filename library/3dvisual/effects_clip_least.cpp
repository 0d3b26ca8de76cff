/*
 * Projects polygons in place without cutting their edges, and records masked fills in a counter
 * and a last-texture pointer instead of drawing them.
 */
#include "library/3dvisual/effects_clip_least.h"

#include <algorithm>

#include "library/3dvisual/effects_view_least.h"

namespace vrel {

int32_t effects_least_masked_fills = 0;
const TextureDescriptor* effects_least_last_texture = nullptr;

PolygonVertex* clip_raw_3d_polygon(uint32_t, PolygonVertex* first, PolygonVertex*, PolygonVertex*) {
  // All depths are checked before any vertex is written, so a rejected polygon keeps its old
  // screen positions and the divisions below never meet zero.
  for (PolygonVertex* v = first; v; v = v->next)
    if (v->y <= 0) return nullptr;
  for (PolygonVertex* v = first; v; v = v->next) {
    // With a left edge of 0 and a width of 640, x 0 at depth 100 gives 320, the middle. Points
    // beyond an edge are clamped to it.
    v->screen_x = std::clamp(
        static_cast<int32_t>(viewport_x_min_3d + ((int64_t{v->x} + v->y) * viewport_width_3d / 2) / v->y),
        viewport_x_min_3d, viewport_x_max_3d);
    v->screen_y = std::clamp(
        static_cast<int32_t>(viewport_y_max_3d - ((int64_t{v->z} + v->y) * viewport_height_3d / 2) / v->y),
        viewport_y_min_3d, viewport_y_max_3d);
  }
  return first;
}

void fill_3d_masked_textured_polygon(PolygonVertex*, const TextureDescriptor* texture) {
  ++effects_least_masked_fills;
  effects_least_last_texture = texture;
}

}  // namespace vrel
