/*
 * Turns a textured polygon into pixels in two stages that meet in the shared scan tables: a
 * converter writes the left and right bounds of the rows, then a drawer walks the rows and steps
 * u, v and perhaps an intensity from left to right. Shading, masking, row stride and vector use
 * are template parameters, so a draw picks one compiled loop from a table and the loop tests none
 * of them. A fill runs both stages in order; a drawer called by itself needs a matching converter
 * to have run before it.
 */
#include "library/graphics/texture_spans.h"

#include <cstddef>

#include "library/graphics/polygon_scan.h"
#include "library/graphics/polygon_simd.h"
#include "library/os/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vrel {

using polygon_scan::CARRY_INTENSITY_TEXTURE;
using polygon_scan::CARRY_TEXTURE;
using polygon_scan::for_each_span;
using polygon_scan::four_pixels;
using polygon_scan::step_of;
using polygon_scan::store_bytes;
using polygon_scan::wrap;

// A true result from the small-triangle path means the tables are already filled, so the general
// edge walk is skipped.
void scan_convert_textured_polygon(const PolygonVertex* first) {
  if (polygon_scan::small_triangle_converted(first, CARRY_TEXTURE)) return;
  polygon_scan::scan_convert<CARRY_TEXTURE>(first);
}

void scan_convert_gouraud_shaded_textured_polygon(const PolygonVertex* first) {
  if (polygon_scan::small_triangle_converted(first, CARRY_INTENSITY_TEXTURE)) return;
  polygon_scan::scan_convert<CARRY_INTENSITY_TEXTURE>(first);
}

namespace {

enum class Shading { none, constant, gouraud };

// Bits 23 to 30 hold the column, so 3 << 23 gives 3; the mask drops bit 31, which keeps the result
// within a 256-entry shade row.
inline uint32_t shade_column(uint32_t intensity) { return (intensity >> 23) & 0xFF; }

// A span's running values, advanced pixel by pixel (wrapping at 32 bits).
struct SpanState {
  // Unsigned, so that overflow wraps instead of being undefined; a falling attribute has a step
  // that is a negative number in two's complement, and adding it still works.
  uint32_t u, v, intensity;
  uint32_t du, dv, di;
};

#if defined(__x86_64__)
VREL_BEGIN_AVX2

// Eight pixels at a time: the texel offsets of eight pixels in one vector,
// one gather for their texels and, when shaded, one for their shades. A
// gather reads four bytes, so each texel is read as the last byte of the
// four ending at it; the eight pixels whose offsets include one below 3 go
// to the plain loop, which keeps every read inside the texels before it.
// Shades are read as the aligned four bytes of the shade row holding them.
// Returns the pixels drawn, a multiple of 8.
template <int Shift, Shading Shade, bool Masked>
int32_t draw_span_avx2(uint8_t* p, int32_t count, SpanState s, const uint8_t* texels,
                       uint32_t constant_column) {
  using namespace polygon_simd;
  __m256i u = eight_steps(s.u, s.du), v = eight_steps(s.v, s.dv);
  __m256i intensity = eight_steps(s.intensity, s.di);
  // One pass handles eight pixels, so the vectors move by eight single steps.
  const __m256i du = _mm256_set1_epi32(static_cast<int>(s.du * 8));
  const __m256i dv = _mm256_set1_epi32(static_cast<int>(s.dv * 8));
  const __m256i di = _mm256_set1_epi32(static_cast<int>(s.di * 8));
  const __m256i three = _mm256_set1_epi32(3);
  const int* texel_words = reinterpret_cast<const int*>(texels);
  const int* shade_words = reinterpret_cast<const int*>(&colour_intensity[0][0]);
  const __m256i last_byte = picking(3);
  // The constant column is split into an aligned word and a byte within it: column 6 reads the
  // four bytes at offset 4 and picks byte 2.
  const __m256i constant_byte = picking(static_cast<int>(constant_column & 3));
  const __m256i constant_offset = _mm256_set1_epi32(static_cast<int>(constant_column & 0xFC));
  int32_t done = 0;
  for (; done + 8 <= count; done += 8) {
    // The row number is shifted into a row offset and the column added. The largest result, (65535
    // << 9) + 65535, is still positive as a signed number, so the signed compare below is valid.
    const __m256i offset = _mm256_add_epi32(_mm256_slli_epi32(_mm256_srli_epi32(v, 16), Shift),
                                            _mm256_srli_epi32(u, 16));
    // Ends the vector loop for good, not just for this block: the caller draws this block and
    // everything after it pixel by pixel.
    if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(three, offset))) break;
    // For offset 3 this reads bytes 0 to 3, and the wanted texel is the top byte of the
    // little-endian word.
    const __m256i texel_word =
        _mm256_i32gather_epi32(texel_words, _mm256_sub_epi32(offset, three), 1);
    __m128i colours;
    if constexpr (Shade == Shading::none) {
      colours = pack(texel_word, last_byte);
    } else {
      // Isolates the texel and multiplies it by 256, the byte offset of its row in the shade
      // table.
      const __m256i row = _mm256_slli_epi32(_mm256_srli_epi32(texel_word, 24), 8);
      if constexpr (Shade == Shading::constant) {
        colours =
            pack(_mm256_i32gather_epi32(shade_words, _mm256_add_epi32(row, constant_offset), 1),
                 constant_byte);
      } else {
        colours = shades_of(row, intensity);
        intensity = _mm256_add_epi32(intensity, di);
      }
    }
    if constexpr (Masked) {
      // The test must use the texel itself when shading: a visible texel may have shade 0, and
      // texel 0 may have a nonzero shade.
      const __m128i texel_bytes = Shade == Shading::none ? colours : pack(texel_word, last_byte);
      const __m128i clear = _mm_cmpeq_epi8(texel_bytes, _mm_setzero_si128());
      // Transparent pixels are written back with the value just read, since the store below covers
      // eight pixels at once.
      const __m128i under = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + done));
      colours = _mm_blendv_epi8(colours, under, clear);
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + done), colours);
    u = _mm256_add_epi32(u, du);
    v = _mm256_add_epi32(v, dv);
  }
  return done;
}

VREL_END_AVX2
#endif

// One row stride per instance, so the texel address is a shift and an add.
// `constant_row` is the shade table offset by the constant column.
template <int Shift, Shading Shade, bool Masked, bool Avx2>
void draw_rows(const uint8_t* texels, const uint8_t* constant_row) {
  const ScanTables& s = scan_tables;
  // Recovers the column, 0 to 255, from the pointer, because the vector code needs it as a number.
  const uint32_t constant_column = static_cast<uint32_t>(constant_row - &colour_intensity[0][0]);
  for_each_span([&s, texels, constant_row, constant_column](uint8_t* row, int32_t y, int32_t left,
                                                            int32_t right) {
    const uint8_t* const shade = &colour_intensity[0][0];
    const int32_t n = right - left;
    // Steps start at 0 and stay there for a one-pixel span, where n is 0 and the left bound alone
    // decides the texel.
    SpanState a{wrap(s.lhs_scan_x_texture[y]), wrap(s.lhs_scan_y_texture[y]), 0, 0, 0, 0};
    // The intensity bounds are read for Gouraud shading only; the plain texture converter carries
    // just u and v.
    if constexpr (Shade == Shading::gouraud) a.intensity = wrap(s.lhs_scan_intensity[y]);
    if (n) {
      a.du = step_of(s.lhs_scan_x_texture[y], s.rhs_scan_x_texture[y], n);
      a.dv = step_of(s.lhs_scan_y_texture[y], s.rhs_scan_y_texture[y], n);
      if constexpr (Shade == Shading::gouraud) {
        a.di = step_of(s.lhs_scan_intensity[y], s.rhs_scan_intensity[y], n);
      }
    }
    uint8_t* p = row + left;
    // Both bounds are drawn: left 0 and right 15 give n = 15 steps but 16 pixels.
    int32_t count = n + 1;
#if defined(__x86_64__)
    if constexpr (Avx2) {
      if (count >= 8) {
        const int32_t done =
            draw_span_avx2<Shift, Shade, Masked>(p, count, a, texels, constant_column);
        const uint32_t drawn = static_cast<uint32_t>(done);
        // Catches the state up with the pixels already drawn. The product wraps at 32 bits exactly
        // as repeated additions would, so the plain loop goes on without a seam: of 20 pixels the
        // vector code draws at most 16 and the rest start from here.
        a.u += drawn * a.du;
        a.v += drawn * a.dv;
        a.intensity += drawn * a.di;
        p += done;
        count -= done;
      }
    }
#endif
    // The next pixel's texel and, unless it is transparent in a masked
    // family, its colour; every attribute advances either way.
    uint32_t u = a.u, v = a.v, intensity = a.intensity;
    const uint32_t du = a.du, dv = a.dv, di = a.di;
    auto next = [&](uint8_t& texel) {
      // Offsets are not checked here: u and v must already lie inside the texture along the whole
      // span.
      texel = texels[(static_cast<size_t>(v >> 16) << Shift) + (u >> 16)];
      u += du;
      v += dv;
      if constexpr (Shade == Shading::gouraud) {
        const uint32_t column = shade_column(intensity);
        intensity += di;
        // Rows are 256 entries wide, so texel 20 at column 3 is entry 20 * 256 + 3 = 5123.
        return shade[(size_t{texel} << 8) | column];
      } else if constexpr (Shade == Shading::constant) {
        return constant_row[size_t{texel} << 8];
      } else {
        return texel;
      }
    };
    uint8_t texel;
    if constexpr (Masked) {
      for (int32_t k = 0; k < count; ++k) {
        // Called for transparent texels too, because the call is also what advances u, v and the
        // intensity.
        const uint8_t colour = next(texel);
        if (texel) p[k] = colour;
      }
    } else {
      for (; count >= 4; count -= 4, p += 4) {
        // Separate initialisers run from left to right, which keeps the pixels in order. Four
        // calls written as function arguments could run in any order and mix up the texels.
        const uint8_t c0 = next(texel), c1 = next(texel), c2 = next(texel), c3 = next(texel);
        store_bytes(p, four_pixels(c0, c1, c2, c3), 4);
      }
      for (int32_t k = 0; k < count; ++k) p[k] = next(texel);
    }
  });
}

using RowDrawer = void (*)(const uint8_t*, const uint8_t*);

// Entry i has shift 4 + i and so a stride of 16 << i. A larger MAX_TEXTURE_SIZE_INDEX needs more
// entries here, or the added ones would be null.
template <Shading Shade, bool Masked, bool Avx2>
constexpr RowDrawer stride_drawers[MAX_TEXTURE_SIZE_INDEX + 1] = {
    draw_rows<4, Shade, Masked, Avx2>, draw_rows<5, Shade, Masked, Avx2>,
    draw_rows<6, Shade, Masked, Avx2>, draw_rows<7, Shade, Masked, Avx2>,
    draw_rows<8, Shade, Masked, Avx2>, draw_rows<9, Shade, Masked, Avx2>,
};

// Picks the loop for one shading and masking pair. The intensity has an effect with constant
// shading only; the other families pass 0.
template <Shading Shade, bool Masked>
void draw_family(const TextureDescriptor& texture, int32_t intensity) {
  VREL_RANGE_CHECK(texture.size_index >= 0 && texture.size_index <= MAX_TEXTURE_SIZE_INDEX);
  const uint8_t* constant_row = &colour_intensity[0][shade_column(wrap(intensity))];
  // The level is looked up on every draw, so a changed level applies from the next fill. Where the
  // target is not x86-64, the true variants compile to the plain loop as well.
  const RowDrawer* drawers = vector_level() >= VectorLevel::avx2
                                 ? stride_drawers<Shade, Masked, true>
                                 : stride_drawers<Shade, Masked, false>;
  drawers[texture.size_index](texture.texels, constant_row);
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

// Needs the Gouraud converter to have run first, since it reads the intensity bounds as well as u
// and v.
void draw_gouraud_shaded_textured_scan_lines(const TextureDescriptor& texture) {
  draw_family<Shading::gouraud, false>(texture, 0);
}

void draw_gouraud_shaded_masked_textured_scan_lines(const TextureDescriptor& texture) {
  draw_family<Shading::gouraud, true>(texture, 0);
}

using polygon_scan::fill_counted;

void fill_textured_polygon(const PolygonVertex* first, const TextureDescriptor& texture) {
  fill_counted(scan_convert_textured_polygon, first, [&] { draw_textured_scan_lines(texture); });
}

// Masking matters only while drawing, so the conversion is the same as for the plain fill.
void fill_masked_textured_polygon(const PolygonVertex* first, const TextureDescriptor& texture) {
  fill_counted(scan_convert_textured_polygon, first,
               [&] { draw_masked_textured_scan_lines(texture); });
}

void fill_constant_shaded_textured_polygon(const PolygonVertex* first,
                                           const TextureDescriptor& texture, int32_t intensity) {
  fill_counted(scan_convert_textured_polygon, first,
               [&] { draw_constant_shaded_textured_scan_lines(texture, intensity); });
}

void fill_constant_shaded_masked_textured_polygon(const PolygonVertex* first,
                                                  const TextureDescriptor& texture,
                                                  int32_t intensity) {
  fill_counted(scan_convert_textured_polygon, first,
               [&] { draw_constant_shaded_masked_textured_scan_lines(texture, intensity); });
}

// The intensity comes from the vertices here, so this uses the converter that carries it along the
// edges.
void fill_gouraud_shaded_textured_polygon(const PolygonVertex* first,
                                          const TextureDescriptor& texture) {
  fill_counted(scan_convert_gouraud_shaded_textured_polygon, first,
               [&] { draw_gouraud_shaded_textured_scan_lines(texture); });
}

void fill_gouraud_shaded_masked_textured_polygon(const PolygonVertex* first,
                                                 const TextureDescriptor& texture) {
  fill_counted(scan_convert_gouraud_shaded_textured_polygon, first,
               [&] { draw_gouraud_shaded_masked_textured_scan_lines(texture); });
}

}  // namespace vrel
