// Affine textured polygon fills: plain, masked (texel 0 leaves the pixel),
// shaded by one intensity or by a per-pixel interpolated one, through the
// shade table. They share the scan tables and edge walk of the flat fills.
#pragma once
#include <cstdint>

#include "library/graphics/polygon.h"

namespace vrel {

struct TextureDescriptor {
  int32_t size_index;     // 0..5: rows are 16 << size_index texels apart
  int32_t size;           // used extent in texels; for whoever sets u and v
  const uint8_t* texels;  // row after row, one palette index each
};

constexpr int MAX_TEXTURE_SIZE_INDEX = 5;

// Fill entry points: convert, draw, count. The texel at column c, row r is
// texels[r * stride + c], with c and r the unsigned 16-bit integer parts of
// u and v, neither wrapped nor clamped; callers keep them inside the texture.
void fill_textured_polygon(const PolygonVertex* first, const TextureDescriptor& texture);
void fill_masked_textured_polygon(const PolygonVertex* first, const TextureDescriptor& texture);
void fill_constant_shaded_textured_polygon(const PolygonVertex* first,
                                           const TextureDescriptor& texture, int32_t intensity);
void fill_constant_shaded_masked_textured_polygon(const PolygonVertex* first,
                                                  const TextureDescriptor& texture,
                                                  int32_t intensity);
void fill_gouraud_shaded_textured_polygon(const PolygonVertex* first,
                                          const TextureDescriptor& texture);
void fill_gouraud_shaded_masked_textured_polygon(const PolygonVertex* first,
                                                 const TextureDescriptor& texture);

// Scan converters: bounds with u and v, or with intensity, u and v.
void scan_convert_textured_polygon(const PolygonVertex* first);
void scan_convert_gouraud_shaded_textured_polygon(const PolygonVertex* first);

// Span drawers over rows scan_y_min..scan_y_max. Reversed rows have only
// their x bounds exchanged, so their texture comes out mirrored.
void draw_textured_scan_lines(const TextureDescriptor& texture);
void draw_masked_textured_scan_lines(const TextureDescriptor& texture);
void draw_constant_shaded_textured_scan_lines(const TextureDescriptor& texture, int32_t intensity);
void draw_constant_shaded_masked_textured_scan_lines(const TextureDescriptor& texture,
                                                     int32_t intensity);
void draw_gouraud_shaded_textured_scan_lines(const TextureDescriptor& texture);
void draw_gouraud_shaded_masked_textured_scan_lines(const TextureDescriptor& texture);

}  // namespace vrel
