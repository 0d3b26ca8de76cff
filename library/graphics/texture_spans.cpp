#include "library/graphics/texture_spans.h"

#include <cstddef>

#include "library/graphics/polygon_scan.h"

namespace vrel {

using polygon_scan::CARRY_INTENSITY_TEXTURE;
using polygon_scan::CARRY_TEXTURE;
using polygon_scan::for_each_span;
using polygon_scan::four_pixels;
using polygon_scan::step_of;
using polygon_scan::store_bytes;
using polygon_scan::wrap;

void scan_convert_textured_polygon(const PolygonVertex* first) {
  polygon_scan::scan_convert<CARRY_TEXTURE>(first);
}

void scan_convert_gouraud_shaded_textured_polygon(const PolygonVertex* first) {
  polygon_scan::scan_convert<CARRY_INTENSITY_TEXTURE>(first);
}

namespace {

enum class Shading { none, constant, gouraud };

inline uint32_t shade_column(uint32_t intensity) { return (intensity >> 23) & 0xFF; }

// One row stride per instance, so the texel address is a shift and an add.
// `constant_row` is the shade table offset by the constant column.
template <int Shift, Shading Shade, bool Masked>
void draw_rows(const uint8_t* texels, const uint8_t* constant_row) {
  const ScanTables& s = scan_tables;
  for_each_span([&s, texels, constant_row](uint8_t* row, int32_t y, int32_t left, int32_t right) {
    const uint8_t* const shade = &colour_intensity[0][0];
    const int32_t n = right - left;
    uint32_t u = wrap(s.lhs_scan_x_texture[y]);
    uint32_t v = wrap(s.lhs_scan_y_texture[y]);
    uint32_t intensity = 0;
    if constexpr (Shade == Shading::gouraud) intensity = wrap(s.lhs_scan_intensity[y]);
    uint32_t du = 0, dv = 0, di = 0;
    if (n) {
      du = step_of(s.lhs_scan_x_texture[y], s.rhs_scan_x_texture[y], n);
      dv = step_of(s.lhs_scan_y_texture[y], s.rhs_scan_y_texture[y], n);
      if constexpr (Shade == Shading::gouraud) {
        di = step_of(s.lhs_scan_intensity[y], s.rhs_scan_intensity[y], n);
      }
    }
    // The next pixel's texel and, unless it is transparent in a masked
    // family, its colour; every attribute advances either way.
    auto next = [&](uint8_t& texel) {
      texel = texels[(static_cast<size_t>(v >> 16) << Shift) + (u >> 16)];
      u += du;
      v += dv;
      if constexpr (Shade == Shading::gouraud) {
        const uint32_t column = shade_column(intensity);
        intensity += di;
        return shade[(size_t{texel} << 8) | column];
      } else if constexpr (Shade == Shading::constant) {
        return constant_row[size_t{texel} << 8];
      } else {
        return texel;
      }
    };
    uint8_t* p = row + left;
    uint8_t texel;
    if constexpr (Masked) {
      for (int32_t k = 0; k <= n; ++k) {
        const uint8_t colour = next(texel);
        if (texel) p[k] = colour;
      }
    } else {
      int32_t count = n + 1;
      for (; count >= 4; count -= 4, p += 4) {
        const uint8_t c0 = next(texel), c1 = next(texel), c2 = next(texel), c3 = next(texel);
        store_bytes(p, four_pixels(c0, c1, c2, c3), 4);
      }
      for (int32_t k = 0; k < count; ++k) p[k] = next(texel);
    }
  });
}

using RowDrawer = void (*)(const uint8_t*, const uint8_t*);

template <Shading Shade, bool Masked>
constexpr RowDrawer stride_drawers[MAX_TEXTURE_SIZE_INDEX + 1] = {
    draw_rows<4, Shade, Masked>, draw_rows<5, Shade, Masked>, draw_rows<6, Shade, Masked>,
    draw_rows<7, Shade, Masked>, draw_rows<8, Shade, Masked>, draw_rows<9, Shade, Masked>,
};

template <Shading Shade, bool Masked>
void draw_family(const TextureDescriptor& texture, int32_t intensity) {
  VREL_RANGE_CHECK(texture.size_index >= 0 && texture.size_index <= MAX_TEXTURE_SIZE_INDEX);
  const uint8_t* constant_row = &colour_intensity[0][shade_column(wrap(intensity))];
  stride_drawers<Shade, Masked>[texture.size_index](texture.texels, constant_row);
}

}  // namespace

void draw_textured_scan_lines(const TextureDescriptor& texture) {
  draw_family<Shading::none, false>(texture, 0);
}

void draw_masked_textured_scan_lines(const TextureDescriptor& texture) {
  draw_family<Shading::none, true>(texture, 0);
}

void draw_constant_shaded_textured_scan_lines(const TextureDescriptor& texture, int32_t intensity) {
  draw_family<Shading::constant, false>(texture, intensity);
}

void draw_constant_shaded_masked_textured_scan_lines(const TextureDescriptor& texture,
                                                     int32_t intensity) {
  draw_family<Shading::constant, true>(texture, intensity);
}

void draw_gouraud_shaded_textured_scan_lines(const TextureDescriptor& texture) {
  draw_family<Shading::gouraud, false>(texture, 0);
}

void draw_gouraud_shaded_masked_textured_scan_lines(const TextureDescriptor& texture) {
  draw_family<Shading::gouraud, true>(texture, 0);
}

void fill_textured_polygon(const PolygonVertex* first, const TextureDescriptor& texture) {
  scan_convert_textured_polygon(first);
  draw_textured_scan_lines(texture);
  ++polygons_per_frame;
}

void fill_masked_textured_polygon(const PolygonVertex* first, const TextureDescriptor& texture) {
  scan_convert_textured_polygon(first);
  draw_masked_textured_scan_lines(texture);
  ++polygons_per_frame;
}

void fill_constant_shaded_textured_polygon(const PolygonVertex* first,
                                           const TextureDescriptor& texture, int32_t intensity) {
  scan_convert_textured_polygon(first);
  draw_constant_shaded_textured_scan_lines(texture, intensity);
  ++polygons_per_frame;
}

void fill_constant_shaded_masked_textured_polygon(const PolygonVertex* first,
                                                  const TextureDescriptor& texture,
                                                  int32_t intensity) {
  scan_convert_textured_polygon(first);
  draw_constant_shaded_masked_textured_scan_lines(texture, intensity);
  ++polygons_per_frame;
}

void fill_gouraud_shaded_textured_polygon(const PolygonVertex* first,
                                          const TextureDescriptor& texture) {
  scan_convert_gouraud_shaded_textured_polygon(first);
  draw_gouraud_shaded_textured_scan_lines(texture);
  ++polygons_per_frame;
}

void fill_gouraud_shaded_masked_textured_polygon(const PolygonVertex* first,
                                                 const TextureDescriptor& texture) {
  scan_convert_gouraud_shaded_textured_polygon(first);
  draw_gouraud_shaded_masked_textured_scan_lines(texture);
  ++polygons_per_frame;
}

}  // namespace vrel
