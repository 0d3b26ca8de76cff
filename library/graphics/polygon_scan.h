// Internal to the polygon and texture fills: the edge walker that all four
// scan converters share, and the row loop of every span drawer.
#pragma once
#include <bit>
#include <cstdint>
#include <cstring>
#include <utility>

#include "library/graphics/polygon.h"
#include "library/graphics/polygon_range_check.h"
#include "library/graphics/screen.h"
#include "library/os/cpu_features.h"

namespace vrel::polygon_scan {

// Which interpolated attributes a conversion carries.
enum AttributeSet : int {
  CARRY_NONE = 0,
  CARRY_INTENSITY = 1,
  CARRY_TEXTURE = 2,
  CARRY_INTENSITY_TEXTURE = 3,
};

struct Channel {
  int32_t PolygonVertex::*field;
  int32_t (ScanTables::*lhs)[SCAN_TABLE_ROWS];
  int32_t (ScanTables::*rhs)[SCAN_TABLE_ROWS];
};

inline constexpr Channel all_channels[3] = {
    {&PolygonVertex::intensity, &ScanTables::lhs_scan_intensity, &ScanTables::rhs_scan_intensity},
    {&PolygonVertex::u, &ScanTables::lhs_scan_x_texture, &ScanTables::rhs_scan_x_texture},
    {&PolygonVertex::v, &ScanTables::lhs_scan_y_texture, &ScanTables::rhs_scan_y_texture},
};

// Span drawers gather pixels into words, first pixel in the lowest byte.
static_assert(std::endian::native == std::endian::little);

inline void store_bytes(uint8_t* p, uint64_t word, size_t count) { std::memcpy(p, &word, count); }

// Most polygon rows are short: up to 16 bytes go as two overlapping stores
// instead of a call.
inline void fill_short_span(uint8_t* p, size_t n, uint8_t colour) {
  const uint64_t word = colour * 0x0101010101010101ull;
  if (n >= 8) {
    store_bytes(p, word, 8);
    store_bytes(p + n - 8, word, 8);
  } else if (n >= 4) {
    store_bytes(p, word, 4);
    store_bytes(p + n - 4, word, 4);
  } else if (n >= 2) {
    store_bytes(p, word, 2);
    store_bytes(p + n - 2, word, 2);
  } else {
    *p = colour;
  }
}

// Sixteen bytes a store (SSE2 on x86-64, and portable as written).
using Bytes16 = uint8_t __attribute__((vector_size(16)));

inline void store_16(uint8_t* p, Bytes16 v) { std::memcpy(p, &v, 16); }

// Up to 64 bytes as two or four overlapping 16-byte stores, longer rows
// through memset.
inline void fill_solid_span(uint8_t* p, size_t n, uint8_t colour) {
  if (n <= 16) return fill_short_span(p, n, colour);
  if (n > 64) {
    std::memset(p, colour, n);
    return;
  }
  const Bytes16 v = Bytes16{} + colour;
  store_16(p, v);
  store_16(p + n - 16, v);
  if (n > 32) {
    store_16(p + 16, v);
    store_16(p + n - 32, v);
  }
}

// Four pixels' colours in one word, p[0] first.
inline uint32_t four_pixels(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
  return a | uint32_t{b} << 8 | uint32_t{c} << 16 | uint32_t{d} << 24;
}

// The attribute arithmetic wraps at 32 bits, so it is done unsigned.
inline uint32_t wrap(int32_t value) { return static_cast<uint32_t>(value); }

// (to - from) / steps, truncated toward zero, with the difference wrapped.
inline uint32_t step_of(int32_t from, int32_t to, int32_t steps) {
  return static_cast<uint32_t>(static_cast<int32_t>(wrap(to) - wrap(from)) / steps);
}

template <int Set>
struct Carried {
  static constexpr int first = (Set & CARRY_INTENSITY) ? 0 : 1;
  static constexpr int count = ((Set & CARRY_INTENSITY) ? 1 : 0) + ((Set & CARRY_TEXTURE) ? 2 : 0);
  static constexpr const Channel& channel(int k) { return all_channels[first + k]; }
};

// ceil(2^32 / n) for every edge height n from 1 to the last table row.
struct Reciprocals {
  uint64_t of[SCAN_TABLE_ROWS];
  constexpr Reciprocals() : of{} {
    for (int n = 1; n < SCAN_TABLE_ROWS; ++n) of[n] = ((uint64_t{1} << 32) + n - 1) / uint64_t(n);
  }
};
inline constexpr Reciprocals reciprocals{};

// Edges narrower than this keep walk_bounds' 32-bit fractions exact on every
// table row; wider ones take the plain walk.
constexpr int32_t CLOSED_FORM_WIDTH = 4096;

// Edges narrower and shorter than this keep 16-bit fractions exact too
// ((i adx + B) ady < 2^16 on every formula row), so that a vector of eight
// 32-bit words, each a column above its fraction, holds eight rows.
constexpr int32_t SMALL_EDGE = 32;

// ceil(2^16 / n) for every small edge height n.
struct SmallReciprocals {
  uint32_t of[SMALL_EDGE];
  constexpr SmallReciprocals() : of{} {
    for (uint32_t n = 1; n < SMALL_EDGE; ++n) of[n] = ((1u << 16) + n - 1) / n;
  }
};
inline constexpr SmallReciprocals small_reciprocals{};

using Lanes = uint32_t __attribute__((vector_size(32)));
inline constexpr Lanes lane_index = {0, 1, 2, 3, 4, 5, 6, 7};

// Formula rows 0..last of a small edge, eight at a time from the lowest in
// memory; the last eight keep the rows beyond the edge as they were. Columns
// must stay below 2^16 (scan_convert_bounds' callers see to it).
template <bool Leftward, bool Upward>
[[gnu::always_inline]] inline void walk_small_bounds(int32_t* xs, int32_t first_row,
                                                     uint32_t column, uint32_t last, uint32_t b,
                                                     uint32_t adx, uint32_t ady) {
  const uint32_t m = small_reciprocals.of[ady];
  const uint32_t start = b * m, step = adx * m;
  const uint32_t first_word = Leftward ? ((column + 1) << 16) - 1 - start : (column << 16) + start;
  const uint32_t along = Leftward ? 0 - step : step;
  const uint32_t up = Upward ? 0 - along : along;  // from one row to the one above it in memory
  Lanes words = (Upward ? first_word + last * along : first_word) + lane_index * up;
  int32_t* p = xs + first_row - (Upward ? int32_t(last) : 0);
  uint32_t rows = last + 1;
  for (; rows > 8; rows -= 8, p += 8) {
    const Lanes columns = words >> 16;
    std::memcpy(p, &columns, sizeof columns);
    words += up * 8;
  }
  Lanes before;
  std::memcpy(&before, p, sizeof before);
  const Lanes columns = lane_index < rows ? words >> 16 : before;
  std::memcpy(p, &columns, sizeof columns);
}

// The bounds alone (no attributes), in closed form. Every row's column but
// one at an end is X + floor((i adx + B) / ady) (X - ..., leftward) for the
// i-th of the edge's formula rows. With M = ceil(2^32 / ady) the quotient is
// the high word of (i adx + B) M, exact while (i adx + B) ady < 2^32, so the
// column and its fraction travel as one 64-bit word that grows by adx M a
// row (leftward, ((X + 1) << 32) - 1 - (i adx + B) M, whose high word is
// X - quotient). The rows are written from the highest down, each as the
// word's two halves: the fraction lands in the row below, which is written
// next, and the lowest row takes the column alone.
// - steep: B = ady - ady / 2, X = F's x, rows F.y..T.y (T's row comes out
//   as T's x; an edge one row tall keeps F's x on F's row, its error
//   starting at 0);
// - shallow, writing run ends: B = adx / 2 + ady - 1, X = F's x - 1
//   (leftward + 1), the rows from F's; T's row takes T's x;
// - shallow, writing run starts: B likewise, X = F's x, the rows after F's;
//   F's row takes F's x.
// Wide: small edges take walk_small_bounds (built for AVX2).
template <bool Wide, bool Leftward, bool Upward, bool Shallow>
[[gnu::always_inline]] inline void walk_bounds(ScanTables& s, int32_t fx, int32_t fy, int32_t tx,
                                               int32_t ty, int32_t adx, int32_t ady) {
  constexpr int32_t row_step = Upward ? -1 : 1;
  constexpr bool starts_special = Shallow && Leftward != Upward;
  constexpr bool ends_special = Shallow && !starts_special;
  int32_t* const xs = Upward ? s.lhs_scan_x_crt : s.rhs_scan_x_crt;
  if (!Shallow && ady == 1) {
    xs[fy] = fx;
    xs[ty] = tx;
    return;
  }
  const uint32_t uadx = uint32_t(adx), uady = uint32_t(ady);
  const uint32_t b = Shallow ? (uadx >> 1) + uady - 1 : uady - (uady >> 1);
  // Formula rows 0..last.
  const uint32_t last = Shallow ? uady - 1 : uady;
  const int32_t first_row = starts_special ? fy + row_step : fy;
  const uint32_t column = uint32_t(fx) + (ends_special ? (Leftward ? 1u : 0u - 1u) : 0u);
  if (Wide && (adx | ady) < SMALL_EDGE) {
    walk_small_bounds<Leftward, Upward>(xs, first_row, column, last, b, uadx, uady);
  } else {
    const uint64_t m = reciprocals.of[ady];
    const uint64_t start = b * m, step = uint64_t(uadx) * m;
    const uint64_t first_word =
        Leftward ? (uint64_t(column + 1) << 32) - 1 - start : (uint64_t(column) << 32) + start;
    const uint64_t along = Leftward ? 0 - step : step;  // from one formula row to the next
    const uint64_t last_word = first_word + last * along;
    // Downward edges start from their last row, the highest.
    uint64_t word = Upward ? first_word : last_word;
    const uint64_t down = Upward ? along : 0 - along;
    int32_t* p = xs + first_row + (Upward ? 0 : int32_t(last));
    int32_t* const lowest = p - last;
    if (last & 1) {
      std::memcpy(p - 1, &word, 8);
      word += down;
      --p;
    }
    for (; p != lowest; p -= 2) {
      std::memcpy(p - 1, &word, 8);
      word += down;
      std::memcpy(p - 2, &word, 8);
      word += down;
    }
    *lowest = static_cast<int32_t>((Upward ? last_word : first_word) >> 32);
  }
  if constexpr (starts_special) xs[fy] = fx;
  if constexpr (ends_special) xs[ty] = tx;
}

// Writes rows F.y..T.y of one side. Down edges (T below F) feed the right
// bounds, up edges the left. A shallow edge writes, per row, the column of
// its run farthest toward the outside of the polygon.
template <int Set, bool Leftward, bool Upward, bool Shallow>
void walk_edge(ScanTables& s, const PolygonVertex& f, const PolygonVertex& t) {
  using C = Carried<Set>;
  constexpr int n_attr = C::count;
  const int32_t adx = Leftward ? f.screen_x - t.screen_x : t.screen_x - f.screen_x;
  const int32_t ady = Upward ? f.screen_y - t.screen_y : t.screen_y - f.screen_y;
  constexpr int row_step = Upward ? -1 : 1;
  constexpr int col_step = Leftward ? -1 : 1;

  int32_t* xs = (Upward ? s.lhs_scan_x_crt : s.rhs_scan_x_crt) + f.screen_y;
  int32_t* as[n_attr > 0 ? n_attr : 1];
  uint32_t value[n_attr > 0 ? n_attr : 1];
  uint32_t inc[n_attr > 0 ? n_attr : 1];
  const int32_t steps = Shallow ? adx : ady;
  for (int k = 0; k < n_attr; ++k) {
    const Channel& c = C::channel(k);
    as[k] = (Upward ? (s.*c.lhs) : (s.*c.rhs)) + f.screen_y;
    value[k] = wrap(f.*c.field);
    inc[k] = step_of(f.*c.field, t.*c.field, steps);
  }

  if constexpr (!Shallow) {
    // Bresenham's column steps stop once |dx| are taken. Over these rows
    // that limit only bites on a vertical edge one row tall (its error
    // starts at 0), so a vertical edge simply never steps and the loop needs
    // neither the count nor a branch.
    int32_t x = f.screen_x;
    const int32_t x_step = adx ? col_step : 0;
    int32_t e = ady / 2;
    for (int32_t i = 0; i <= ady; ++i) {
      *xs = x;
      xs += row_step;
      for (int k = 0; k < n_attr; ++k) {
        *as[k] = static_cast<int32_t>(value[k]);
        as[k] += row_step;
        value[k] += inc[k];
      }
      e -= adx;
      const bool step = e <= 0;
      x += step ? x_step : 0;
      e += step ? ady : 0;
    }
  } else {
    // One run of columns per row: run j + 1 starts at column
    // ceil((j * adx + adx / 2) / ady), kept as quotient and remainder.
    // Down-right and up-left edges write each run's last column, the
    // other two its first.
    constexpr bool write_run_end = Leftward == Upward;
    const int32_t whole = adx / ady, part = adx % ady;
    int32_t q = (adx / 2) / ady, r = (adx / 2) % ady;
    int32_t start = 0;
    for (int32_t j = 0; j <= ady; ++j) {
      const int32_t next = j < ady ? q + (r != 0) : adx + 1;
      const int32_t column = write_run_end ? next - 1 : start;
      *xs = f.screen_x + col_step * column;
      xs += row_step;
      for (int k = 0; k < n_attr; ++k) {
        *as[k] = static_cast<int32_t>(value[k] + static_cast<uint32_t>(column) * inc[k]);
        as[k] += row_step;
      }
      start = next;
      r += part;
      const bool carry = r >= ady;
      q += whole + carry;
      r -= carry ? ady : 0;
    }
  }
}

using EdgeWalker = void (*)(ScanTables&, const PolygonVertex&, const PolygonVertex&);

// Indexed by (4 if dx < 0) + (2 if dy < 0) + (1 if shallow).
template <int Set>
inline constexpr EdgeWalker edge_walkers[8] = {
    walk_edge<Set, false, false, false>, walk_edge<Set, false, false, true>,
    walk_edge<Set, false, true, false>,  walk_edge<Set, false, true, true>,
    walk_edge<Set, true, false, false>,  walk_edge<Set, true, false, true>,
    walk_edge<Set, true, true, false>,   walk_edge<Set, true, true, true>,
};

inline void check_vertex(const PolygonVertex& v) {
  VREL_RANGE_CHECK(v.screen_x >= 0 && v.screen_x < screen_width);
  VREL_RANGE_CHECK(v.screen_y >= 0 && v.screen_y < screen_height && v.screen_y < SCAN_TABLE_ROWS);
  (void)v;
}

template <int Set>
void set_row_end(ScanTables& s, int32_t row, const PolygonVertex& v, bool right) {
  using C = Carried<Set>;
  (right ? s.rhs_scan_x_crt : s.lhs_scan_x_crt)[row] = v.screen_x;
  for (int k = 0; k < C::count; ++k) {
    const Channel& c = C::channel(k);
    (right ? (s.*c.rhs) : (s.*c.lhs))[row] = v.*c.field;
  }
}

template <int Set>
void scan_convert(const PolygonVertex* first) {
  using C = Carried<Set>;
  ScanTables& s = scan_tables;
  s.first_vertex = first;
  check_vertex(*first);
  const int32_t r0 = first->screen_y;
  s.scan_y_min = s.scan_y_max = r0;
  s.lhs_scan_x_crt[r0] = s.rhs_scan_x_crt[r0] = first->screen_x;
  for (int k = 0; k < C::count; ++k) {
    const Channel& c = C::channel(k);
    (s.*c.lhs)[r0] = (s.*c.rhs)[r0] = first->*c.field;
  }
  if (!first->next) return;

  // The walks never read the row range, so it stays in registers.
  int32_t y_min = r0, y_max = r0;
  for (const PolygonVertex* f = first;; f = f->next) {
    const PolygonVertex& t = f->next ? *f->next : *first;
    check_vertex(t);
    const int32_t row = t.screen_y;
    if (row < y_min) {
      y_min = row;
      s.lhs_scan_x_crt[row] = s.rhs_scan_x_crt[row] = t.screen_x;
    } else if (row > y_max) {
      y_max = row;
      s.lhs_scan_x_crt[row] = s.rhs_scan_x_crt[row] = t.screen_x;
    }
    const int32_t dx = t.screen_x - f->screen_x;
    const int32_t dy = row - f->screen_y;
    if (dy == 0) {
      if (dx > 0 && t.screen_x > s.rhs_scan_x_crt[row]) {
        set_row_end<Set>(s, row, t, true);
      } else if (dx < 0 && t.screen_x < s.lhs_scan_x_crt[row]) {
        set_row_end<Set>(s, row, t, false);
      }
    } else {
      const int32_t adx = dx < 0 ? -dx : dx;
      const int32_t ady = dy < 0 ? -dy : dy;
      const int octant = (dx < 0 ? 4 : 0) + (dy < 0 ? 2 : 0) + (adx > ady ? 1 : 0);
      edge_walkers<Set>[octant](s, *f, t);
    }
    if (!f->next) break;
  }
  s.scan_y_min = y_min;
  s.scan_y_max = y_max;
}

// scan_convert<CARRY_NONE>, written out for the bounds alone: the edge from
// F to T (F's coordinates kept from the edge before), its rows walked in
// place, the octant chosen by tests. Edges too wide for walk_bounds take
// the plain walk.
template <bool Wide>
[[gnu::always_inline]] inline void bounds_edge(ScanTables& s, const PolygonVertex& f,
                                               const PolygonVertex& t, int32_t fx, int32_t fy,
                                               int32_t tx, int32_t ty) {
  const int32_t dx = tx - fx, dy = ty - fy;
  if (dy > 0) {
    if (dx >= 0) {
      if (dx <= dy) return walk_bounds<Wide, false, false, false>(s, fx, fy, tx, ty, dx, dy);
      if (dx < CLOSED_FORM_WIDTH)
        return walk_bounds<Wide, false, false, true>(s, fx, fy, tx, ty, dx, dy);
      return walk_edge<CARRY_NONE, false, false, true>(s, f, t);
    }
    if (-dx <= dy) return walk_bounds<Wide, true, false, false>(s, fx, fy, tx, ty, -dx, dy);
    if (-dx < CLOSED_FORM_WIDTH)
      return walk_bounds<Wide, true, false, true>(s, fx, fy, tx, ty, -dx, dy);
    return walk_edge<CARRY_NONE, true, false, true>(s, f, t);
  }
  if (dy < 0) {
    if (dx >= 0) {
      if (dx <= -dy) return walk_bounds<Wide, false, true, false>(s, fx, fy, tx, ty, dx, -dy);
      if (dx < CLOSED_FORM_WIDTH)
        return walk_bounds<Wide, false, true, true>(s, fx, fy, tx, ty, dx, -dy);
      return walk_edge<CARRY_NONE, false, true, true>(s, f, t);
    }
    if (dx >= dy) return walk_bounds<Wide, true, true, false>(s, fx, fy, tx, ty, -dx, -dy);
    if (-dx < CLOSED_FORM_WIDTH)
      return walk_bounds<Wide, true, true, true>(s, fx, fy, tx, ty, -dx, -dy);
    return walk_edge<CARRY_NONE, true, true, true>(s, f, t);
  }
  if (dx > 0 && tx > s.rhs_scan_x_crt[ty]) {
    s.rhs_scan_x_crt[ty] = tx;
  } else if (dx < 0 && tx < s.lhs_scan_x_crt[ty]) {
    s.lhs_scan_x_crt[ty] = tx;
  }
}

template <bool Wide>
[[gnu::always_inline]] inline void scan_convert_bounds(const PolygonVertex* first) {
  ScanTables& s = scan_tables;
  s.first_vertex = first;
  const PolygonVertex* t = first->next;
  check_vertex(*first);
  int32_t fx = first->screen_x, fy = first->screen_y;
  s.lhs_scan_x_crt[fy] = s.rhs_scan_x_crt[fy] = fx;
  int32_t y_min = fy, y_max = fy;
  const PolygonVertex* f = first;
  // Each edge in the list's order, then the one closing it.
  auto edge_to = [&](const PolygonVertex& t) __attribute__((always_inline)) {
    check_vertex(t);
    const int32_t tx = t.screen_x, ty = t.screen_y;
    if (ty < y_min) {
      y_min = ty;
      s.lhs_scan_x_crt[ty] = s.rhs_scan_x_crt[ty] = tx;
    } else if (ty > y_max) {
      y_max = ty;
      s.lhs_scan_x_crt[ty] = s.rhs_scan_x_crt[ty] = tx;
    }
    bounds_edge<Wide>(s, *f, t, fx, fy, tx, ty);
    fx = tx;
    fy = ty;
  };
  if (t && t->next && !t->next->next) {
    // Triangles, the most common, with the loop and the closing edge's
    // test of the row range unrolled.
    const PolygonVertex& v1 = *t;
    const PolygonVertex& v2 = *t->next;
    edge_to(v1);
    edge_to(v2);
    bounds_edge<Wide>(s, v2, *first, fx, fy, first->screen_x, first->screen_y);
  } else if (t) {
    for (; t; f = t, t = t->next) edge_to(*t);
    edge_to(*first);
  }
  s.scan_y_min = y_min;
  s.scan_y_max = y_max;
}

// Whether the conversions may take their AVX2 forms: the processor has
// them, and the small edges' vector words can hold the screen's columns
// (below 2^16).
inline bool wide_scan_conversion() {
  return vector_level() >= VectorLevel::avx2 && screen_width <= 0xFFFF;
}

// scan_convert<set> of a triangle whose edges are all small, one level at
// most, in AVX2; false, having written nothing, for any other triangle.
// Only where wide_scan_conversion().
bool scan_convert_small_triangle(const PolygonVertex* first, AttributeSet set);

// Converts `first` if it is a triangle scan_convert_small_triangle takes.
inline bool small_triangle_converted(const PolygonVertex* first, AttributeSet set) {
#if defined(__x86_64__)
  if (!wide_scan_conversion()) return false;
  const PolygonVertex* second = first->next;
  if (!second || !second->next || second->next->next) return false;
  scan_tables.first_vertex = first;
  return scan_convert_small_triangle(first, set);
#else
  (void)first;
  (void)set;
  return false;
#endif
}

// Every fill entry point: convert, draw, count.
template <class Draw>
inline void fill_counted(void (*convert)(const PolygonVertex*), const PolygonVertex* first,
                         Draw&& draw) {
  convert(first);
  draw();
  ++polygons_per_frame;
}

// Calls span(row_pixels, y, left, right) for every row of the tables, left to
// right bounds inclusive, after putting reversed bounds in order.
template <class Span>
[[gnu::always_inline]] inline void for_each_span(Span&& span) {
  ScanTables& s = scan_tables;
  const int32_t y_max = s.scan_y_max;
  VREL_RANGE_CHECK(s.scan_y_min > y_max ||
                   (s.scan_y_min >= 0 && y_max < screen_height && y_max < SCAN_TABLE_ROWS));
  for (int32_t y = s.scan_y_min; y <= y_max; ++y) {
    int32_t left = s.lhs_scan_x_crt[y];
    int32_t right = s.rhs_scan_x_crt[y];
    if (right < left) {
      std::swap(left, right);
      s.lhs_scan_x_crt[y] = left;
      s.rhs_scan_x_crt[y] = right;
    }
    VREL_RANGE_CHECK(left >= 0 && right < screen_width);
    span(screen_line_start[y], y, left, right);
  }
}

}  // namespace vrel::polygon_scan
