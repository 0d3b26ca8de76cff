#include "library/3dvisual/effects_clip_least.h"

namespace vrel {

int32_t effects_least_masked_fills = 0;
const TextureDescriptor* effects_least_last_texture = nullptr;

void fill_3d_masked_textured_polygon(PolygonVertex*, const TextureDescriptor* texture) {
  ++effects_least_masked_fills;
  effects_least_last_texture = texture;
}

}  // namespace vrel
