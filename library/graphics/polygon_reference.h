// The plain polygon rasteriser: every fill of the polygon and texture
// modules, written one pixel and one Bresenham step at a time with no
// specialisation, as the yardstick the fast fills are tested against. It
// works on its own scan tables and addresses pixels from screen_buffer and
// screen_y_inc, not through the row table. Not for drawing the game.
#pragma once
#include <cstdint>

#include "library/graphics/polygon.h"
#include "library/graphics/texture_spans.h"

namespace vrel {

enum class ReferenceFill {
  pattern,
  gouraud_shaded,
  fine_meshed,
  medium_meshed,
  coarse_meshed,
  translucent,
  heat_hazed,
  textured,
  masked_textured,
  constant_shaded_textured,
  constant_shaded_masked_textured,
  gouraud_shaded_textured,
  gouraud_shaded_masked_textured,
};

struct ReferenceFillParameters {
  FillPattern pattern = 0;  // pattern, gouraud_shaded; the meshes' colour
  const ColourMap* map = nullptr;
  const TextureDescriptor* texture = nullptr;
  int32_t intensity = 0;  // the constant-shaded fills
  uint32_t heat_haze_pattern = 0xCC;
};

// Bounds and every attribute of every covered row, step by step.
void reference_scan_convert(ScanTables& tables, const PolygonVertex* first);
// Draws the tables' rows into the active screen.
void reference_draw(ScanTables& tables, ReferenceFill fill, const ReferenceFillParameters& p);
void reference_fill(const PolygonVertex* first, ReferenceFill fill,
                    const ReferenceFillParameters& p);

}  // namespace vrel
