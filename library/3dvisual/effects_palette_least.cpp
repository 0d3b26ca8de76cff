/*
 * Builds two colour maps during static initialisation, one sending all but three colours to 2, the
 * other leaving each index unchanged.
 */
#include "library/3dvisual/effects_palette_least.h"

namespace vrel {

namespace {
ColourMap make_map_remap() {
  ColourMap map;
  for (auto& c : map.colour) c = 2;
  map.colour[106] = 201;
  map.colour[126] = 202;
  map.colour[154] = 200;
  return map;
}
}  // namespace

ColourMap remap_map_colours = make_map_remap();
ColourMap remap_visual_colours = [] {
  ColourMap map;
  for (int i = 0; i < 256; ++i) map.colour[i] = static_cast<uint8_t>(i);
  return map;
}();

}  // namespace vrel
