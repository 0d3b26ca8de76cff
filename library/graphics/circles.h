// Circles: filled discs and one-pixel outlines from one midpoint generator.
// Unlike the other rasterisers they clip themselves to the active screen's
// clip extent, and draw exactly the pixels of the whole circle that lie
// inside it. A radius of 0 or less draws nothing.
#pragma once
#include <cstdint>

#include "library/graphics/polygon.h"

namespace vrel {

void fill_circle(FillPattern pattern, int32_t x, int32_t y, int32_t radius);
// The colour is the low byte.
void fill_coarse_meshed_circle(uint32_t colour, int32_t x, int32_t y, int32_t radius);
// Every pixel of the disc becomes its map entry.
void fill_translucent_circle(const ColourMap& map, int32_t x, int32_t y, int32_t radius);
void draw_circle(uint8_t colour, int32_t x, int32_t y, int32_t radius);

// Writes the disc's clipped rows into the scan tables, as a polygon would.
// Returns 1 when at least one row was written; 0 when nothing of the disc
// lies in the clip extent, and then the tables are untouched.
int32_t scan_convert_circle(int32_t x, int32_t y, int32_t radius);

// Plain versions, for tests and benchmarks: every row and point generated
// and tested against the clip extent one by one.
int32_t scan_convert_circle_reference(int32_t x, int32_t y, int32_t radius);
void draw_circle_reference(uint8_t colour, int32_t x, int32_t y, int32_t radius);

}  // namespace vrel
