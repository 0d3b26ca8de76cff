#include "library/3dvisual/palette_3d_least.h"

#include <array>

namespace vrel {

namespace {
constexpr std::array<uint8_t, 256> identity() {
  std::array<uint8_t, 256> table{};
  for (int k = 0; k < 256; ++k) table[k] = static_cast<uint8_t>(k);
  return table;
}
}  // namespace

uint8_t remap_visual_colours[256] = {};
int32_t sun_glare_level = 0;

namespace {
// The standard remap sends every colour to itself.
const bool remap_ready = [] {
  const auto table = identity();
  for (int k = 0; k < 256; ++k) remap_visual_colours[k] = table[k];
  return true;
}();
}  // namespace

}  // namespace vrel
