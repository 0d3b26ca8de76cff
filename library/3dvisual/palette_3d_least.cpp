#include "library/3dvisual/palette_3d_least.h"

namespace vrel {

namespace {
// The standard remap: every colour to itself.
struct IdentityRemap {
  uint8_t colours[256];
  constexpr IdentityRemap() : colours() {
    for (int k = 0; k < 256; ++k) colours[k] = static_cast<uint8_t>(k);
  }
};
constexpr IdentityRemap STANDARD_REMAP;
}  // namespace

uint8_t remap_visual_colours[256];
int32_t sun_glare_level = 0;

namespace {
const bool remap_set = [] {
  for (int k = 0; k < 256; ++k) remap_visual_colours[k] = STANDARD_REMAP.colours[k];
  return true;
}();
}  // namespace

}  // namespace vrel
