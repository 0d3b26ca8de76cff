// The palette conversion of presentation: 8-bit frames to 32-bit colours
// through a 256-entry table.
#pragma once
#include <cstdint>

namespace vrel {

// Entry i is 0xFF000000 | r << 16 | g << 8 | b for the palette's triple i.
void build_palette_lookup(const uint8_t* rgb768, uint32_t* lookup);

// Rows of `width` pixels, `pitch` bytes apart, to rows of `width` colours
// packed one after another.
void convert_palette_frame(const uint8_t* pixels, int32_t width, int32_t height, int32_t pitch,
                           const uint32_t* lookup, uint32_t* argb);

}  // namespace vrel
