/*
 * Fills a convex polygon the slow, direct way. Conversion walks the vertex list edge by edge and
 * leaves, for each covered row, two end columns with the intensity, u and v there; drawing then
 * steps across those rows and picks each pixel's colour by fill kind. Conversion must run first,
 * since drawing takes its row range and ends from the same tables. Coordinates go unchecked, so
 * vertices must already be clipped to the screen and the table's rows.
 */
#include "library/graphics/polygon_reference.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "library/graphics/palette.h"
#include "library/graphics/screen.h"

namespace vrel {

namespace {

// Intensity, u, v, with the 32-bit wraparound of the fast fills.
struct Attributes {
  uint32_t value[3];
};

Attributes attributes_of(const PolygonVertex& v) {
  return {
      {static_cast<uint32_t>(v.intensity), static_cast<uint32_t>(v.u), static_cast<uint32_t>(v.v)}};
}

// (to - from) / steps, truncated toward zero, per attribute.
Attributes increments(const Attributes& from, const Attributes& to, int32_t steps) {
  Attributes inc{};
  for (int k = 0; k < 3; ++k) {
    // Read as signed, the wrapped difference lets an attribute fall: 10 to 3 in 2 steps gives -3.
    // The divisor must not be zero, so walk_edge gets only edges that change row, and
    // reference_draw tests the width first.
    const auto difference = static_cast<int32_t>(to.value[k] - from.value[k]);
    inc.value[k] = static_cast<uint32_t>(difference / steps);
  }
  return inc;
}

Attributes advanced(const Attributes& a, const Attributes& inc, int32_t times) {
  Attributes r{};
  // One multiplication equals that many wrapped additions. Truncation can leave the far end short:
  // 0 to 10 in 4 steps arrives at 8.
  for (int k = 0; k < 3; ++k) r.value[k] = a.value[k] + inc.value[k] * static_cast<uint32_t>(times);
  return r;
}

void set_end(ScanTables& t, int32_t row, bool right, int32_t x, const Attributes& a) {
  const auto i = static_cast<int32_t>(a.value[0]);
  const auto u = static_cast<int32_t>(a.value[1]);
  const auto v = static_cast<int32_t>(a.value[2]);
  if (right) {
    t.rhs_scan_x_crt[row] = x;
    t.rhs_scan_intensity[row] = i;
    t.rhs_scan_x_texture[row] = u;
    t.rhs_scan_y_texture[row] = v;
  } else {
    t.lhs_scan_x_crt[row] = x;
    t.lhs_scan_intensity[row] = i;
    t.lhs_scan_x_texture[row] = u;
    t.lhs_scan_y_texture[row] = v;
  }
}

// Needs an edge that changes row. In a clockwise polygon with rows growing downward, descending
// edges bound the right side and rising ones the left; both end rows are written.
void walk_edge(ScanTables& t, const PolygonVertex& f, const PolygonVertex& to) {
  const int32_t dx = to.screen_x - f.screen_x, dy = to.screen_y - f.screen_y;
  const int32_t adx = std::abs(dx), ady = std::abs(dy);
  const int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
  const bool right = dy > 0;
  const Attributes start = attributes_of(f);
  const Attributes inc = increments(start, attributes_of(to), std::max(adx, ady));

  if (adx <= ady) {
    // The column count keeps a vertical edge one row tall from stepping sideways, as its error
    // starts at 0 and would pass the test at once. With dx 2 and dy 4 the rows get column offsets
    // 0, 1, 1, 2, 2.
    int32_t x = f.screen_x, e = ady / 2, columns = 0, row = f.screen_y;
    for (int32_t i = 0; i <= ady; ++i, row += sy) {
      set_end(t, row, right, x, advanced(start, inc, i));
      if (columns < adx) {
        e -= adx;
        if (e <= 0) {
          x += sx;
          e += ady;
          ++columns;
        }
      }
    }
    return;
  }

  // Column by column; each row keeps the pixel of its run farthest toward
  // the outside: rightmost for right bounds, leftmost for left bounds.
  int32_t x = f.screen_x, row = f.screen_y, e = adx / 2;
  bool have_pixel = false;
  int32_t best_x = 0;
  Attributes best{};
  for (int32_t c = 0; c <= adx; ++c, x += sx) {
    if (!have_pixel || (right ? x > best_x : x < best_x)) {
      best_x = x;
      best = advanced(start, inc, c);
      have_pixel = true;
    }
    e -= ady;
    const bool next_row = e <= 0;
    if (next_row) e += adx;
    // The last column also closes its run, so that the end vertex's row is written. With dx 4, a
    // drop of 2 rows gives right bounds at offsets 0, 2, 4; a rise of 2 gives left bounds at 0, 1,
    // 3.
    if (next_row || c == adx) {
      set_end(t, row, right, best_x, best);
      have_pixel = false;
      row += sy;
    }
  }
}

uint8_t pattern_colour(FillPattern pattern, int32_t x, int32_t y) {
  return static_cast<uint8_t>(((x + y) % 2 == 0) ? pattern : pattern >> 8);
}

uint8_t shade(uint8_t colour, uint32_t intensity) {
  return colour_intensity[colour][(intensity >> 23) & 0xFF];
}

}  // namespace

void reference_scan_convert(ScanTables& t, const PolygonVertex* first) {
  t.first_vertex = first;
  const int32_t r0 = first->screen_y;
  t.scan_y_min = t.scan_y_max = r0;
  set_end(t, r0, false, first->screen_x, attributes_of(*first));
  set_end(t, r0, true, first->screen_x, attributes_of(*first));
  if (!first->next) return;
  for (const PolygonVertex* f = first;; f = f->next) {
    const PolygonVertex& to = f->next ? *f->next : *first;
    const int32_t row = to.screen_y;
    if (row < t.scan_y_min) {
      t.scan_y_min = row;
      // Rows outside the range are stale, so both bounds are seeded here: the walk below sets only
      // one side, and a horizontal edge coming next compares against the other.
      t.lhs_scan_x_crt[row] = t.rhs_scan_x_crt[row] = to.screen_x;
    }
    if (row > t.scan_y_max) {
      t.scan_y_max = row;
      t.lhs_scan_x_crt[row] = t.rhs_scan_x_crt[row] = to.screen_x;
    }
    // A horizontal edge can only widen its row: going from (9, 3) to (2, 3) lowers a left bound of
    // 9 to 2. A repeated vertex changes nothing.
    if (row == f->screen_y) {
      if (to.screen_x > f->screen_x && to.screen_x > t.rhs_scan_x_crt[row]) {
        set_end(t, row, true, to.screen_x, attributes_of(to));
      }
      if (to.screen_x < f->screen_x && to.screen_x < t.lhs_scan_x_crt[row]) {
        set_end(t, row, false, to.screen_x, attributes_of(to));
      }
    } else {
      walk_edge(t, *f, to);
    }
    if (!f->next) break;
  }
}

void reference_draw(ScanTables& t, ReferenceFill fill, const ReferenceFillParameters& p) {
  uint32_t haze = p.heat_haze_pattern & 0xFF;
  for (int32_t y = t.scan_y_min; y <= t.scan_y_max; ++y) {
    // Only the columns are exchanged; attributes stay with their sides, as in for_each_span.
    if (t.rhs_scan_x_crt[y] < t.lhs_scan_x_crt[y])
      std::swap(t.lhs_scan_x_crt[y], t.rhs_scan_x_crt[y]);
    const int32_t left = t.lhs_scan_x_crt[y], right = t.rhs_scan_x_crt[y], n = right - left;
    const Attributes lhs{{static_cast<uint32_t>(t.lhs_scan_intensity[y]),
                          static_cast<uint32_t>(t.lhs_scan_x_texture[y]),
                          static_cast<uint32_t>(t.lhs_scan_y_texture[y])}};
    const Attributes rhs{{static_cast<uint32_t>(t.rhs_scan_intensity[y]),
                          static_cast<uint32_t>(t.rhs_scan_x_texture[y]),
                          static_cast<uint32_t>(t.rhs_scan_y_texture[y])}};
    const Attributes inc = n ? increments(lhs, rhs, n) : Attributes{};
    uint8_t* row = screen_buffer + static_cast<std::ptrdiff_t>(y) * screen_y_inc;
    // The haze reads neighbouring pixels, so it needs the row as it was; reading pixels already
    // written would smear a right shift along the span.
    const std::vector<uint8_t> before(row, row + screen_width);
    const uint32_t leaving = haze & 1;
    haze = (haze >> 1) | (leaving << 7);

    for (int32_t x = left; x <= right; ++x) {
      const Attributes a = advanced(lhs, inc, x - left);
      uint8_t& pixel = row[x];
      uint8_t texel = 0;
      if (p.texture) {
        // With size_index 2 a texture row is 64 texels, so u = 2.0 and v = 3.0 read texel 3 * 64 +
        // 2 = 194. Nothing wraps here: both must stay within the texture.
        const uint32_t stride = 16u << p.texture->size_index;
        texel = p.texture->texels[(a.value[2] >> 16) * stride + (a.value[1] >> 16)];
      }
      // Tested before shading, so a nonzero texel whose shade is 0 is still drawn.
      const bool masked_out = texel == 0;
      const uint8_t mesh = static_cast<uint8_t>(p.pattern);
      switch (fill) {
        case ReferenceFill::pattern:
          pixel = pattern_colour(p.pattern, x, y);
          break;
        case ReferenceFill::gouraud_shaded:
          pixel = shade(pattern_colour(p.pattern, x, y), a.value[0]);
          break;
        case ReferenceFill::fine_meshed:
          if ((x + y) % 2 == 0) pixel = mesh;
          break;
        case ReferenceFill::medium_meshed:
          if (x % 2 == 0 && y % 2 == 0) pixel = mesh;
          break;
        case ReferenceFill::coarse_meshed:
          if (x % 4 == (y % 2 == 0 ? 0 : 2)) pixel = mesh;
          break;
        case ReferenceFill::translucent:
          pixel = p.map->colour[pixel];
          break;
        case ReferenceFill::heat_hazed:
          // A right shift repeats the span's first pixel, but a left shift reads one pixel past
          // the right bound unless the screen ends there. Columns 10 to 13 take 10, 10, 11, 12 or
          // 11, 12, 13, 14.
          if (leaving) {
            pixel = x == left ? before[x] : before[x - 1];
          } else {
            pixel = x + 1 < screen_width ? before[x + 1] : before[x];
          }
          break;
        case ReferenceFill::textured:
          pixel = texel;
          break;
        case ReferenceFill::masked_textured:
          if (!masked_out) pixel = texel;
          break;
        case ReferenceFill::constant_shaded_textured:
          pixel = shade(texel, static_cast<uint32_t>(p.intensity));
          break;
        case ReferenceFill::constant_shaded_masked_textured:
          if (!masked_out) pixel = shade(texel, static_cast<uint32_t>(p.intensity));
          break;
        case ReferenceFill::gouraud_shaded_textured:
          pixel = shade(texel, a.value[0]);
          break;
        case ReferenceFill::gouraud_shaded_masked_textured:
          if (!masked_out) pixel = shade(texel, a.value[0]);
          break;
      }
    }
  }
}

void reference_fill(const PolygonVertex* first, ReferenceFill fill,
                    const ReferenceFillParameters& p) {
  // Static storage keeps these large tables off the stack and leaves scan_tables untouched, but
  // calls must not overlap.
  static ScanTables tables;
  reference_scan_convert(tables, first);
  reference_draw(tables, fill, p);
}

}  // namespace vrel
