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

// ceil(2^64 / n) for every edge height n from 2 to the last table row.
struct Reciprocals {
  uint64_t of[SCAN_TABLE_ROWS];
  constexpr Reciprocals() : of{} {
    for (int n = 2; n < SCAN_TABLE_ROWS; ++n) of[n] = ~uint64_t{0} / uint64_t(n) + 1;
  }
};
inline constexpr Reciprocals reciprocals{};

// The bounds alone (no attributes), in closed form. Every row's column, but
// one row at an end, is D + floor((k adx + B) / ady) for the k-th of ady
// rows; with M = ceil(2^64 / ady) the quotient is the high word of
// (k adx + B) M, exact while (k adx + B) ady < 2^64, so each row costs one
// add and one add-with-carry of the two words of adx M.
// - steep: B = ady - ady / 2, D = 0, the rows from F's; T's row takes T's x
//   (Bresenham's column steps stop at |dx|);
// - shallow, writing run ends: B = adx / 2 + ady - 1, D = -1, rows from
//   F's; T's row takes T's x;
// - shallow, writing run starts: B likewise, D = 0, the rows after F's;
//   F's row takes F's x.
template <bool Leftward, bool Upward, bool Shallow>
[[gnu::always_inline]] inline void walk_bounds(ScanTables& s, const PolygonVertex& f,
                                               const PolygonVertex& t, int32_t adx, int32_t ady) {
  constexpr int32_t row_step = Upward ? -1 : 1;
  constexpr bool starts_special = Shallow && Leftward != Upward;
  int32_t* xs = (Upward ? s.lhs_scan_x_crt : s.rhs_scan_x_crt) + f.screen_y;
  const uint64_t b = Shallow ? uint64_t(adx / 2) + uint64_t(ady) - 1 : uint64_t(ady - ady / 2);
  const int32_t d = Shallow && !starts_special ? -1 : 0;
  if (ady == 1) {  // one step: M would not fit, and a steep edge's error starts at 0
    if constexpr (Shallow) {
      const int32_t column = starts_special ? int32_t(b) : int32_t(b) + d;
      xs[0] = starts_special ? f.screen_x : f.screen_x + (Leftward ? -column : column);
      xs[row_step] = starts_special ? f.screen_x + (Leftward ? -column : column) : t.screen_x;
    } else {
      xs[0] = f.screen_x;
      xs[row_step] = t.screen_x;
    }
    return;
  }
  const uint64_t m = reciprocals.of[ady];
  const unsigned __int128 start = static_cast<unsigned __int128>(b) * m;
  const unsigned __int128 step = static_cast<unsigned __int128>(uint64_t(adx)) * m;
  const uint64_t step_low = static_cast<uint64_t>(step);
  const uint32_t step_high = static_cast<uint32_t>(step >> 64);
  uint64_t fraction = static_cast<uint64_t>(start);
  const uint32_t first = static_cast<uint32_t>(start >> 64) + uint32_t(d);
  uint32_t x = uint32_t(f.screen_x) + (Leftward ? 0u - first : first);
  if constexpr (starts_special) {
    *xs = f.screen_x;
    xs += row_step;
  }
  auto advance = [&] {
    uint64_t next;
    const uint32_t carry = __builtin_add_overflow(fraction, step_low, &next);
    fraction = next;
    if constexpr (Leftward) {
      x -= step_high + carry;
    } else {
      x += step_high + carry;
    }
  };
  int32_t k = 0;
  for (; k + 2 <= ady; k += 2, xs += 2 * row_step) {
    xs[0] = static_cast<int32_t>(x);
    advance();
    xs[row_step] = static_cast<int32_t>(x);
    advance();
  }
  if (k < ady) {
    *xs = static_cast<int32_t>(x);
    xs += row_step;
  }
  if constexpr (!starts_special) *xs = t.screen_x;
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
      if constexpr (Set == CARRY_NONE) {
        // Bounds alone are short enough to walk in place, chosen by tests
        // rather than a table.
        if (dy > 0) {
          if (dx >= 0) {
            if (adx > ady) walk_bounds<false, false, true>(s, *f, t, adx, ady);
            else walk_bounds<false, false, false>(s, *f, t, adx, ady);
          } else {
            if (adx > ady) walk_bounds<true, false, true>(s, *f, t, adx, ady);
            else walk_bounds<true, false, false>(s, *f, t, adx, ady);
          }
        } else {
          if (dx >= 0) {
            if (adx > ady) walk_bounds<false, true, true>(s, *f, t, adx, ady);
            else walk_bounds<false, true, false>(s, *f, t, adx, ady);
          } else {
            if (adx > ady) walk_bounds<true, true, true>(s, *f, t, adx, ady);
            else walk_bounds<true, true, false>(s, *f, t, adx, ady);
          }
        }
      } else {
        const int octant = (dx < 0 ? 4 : 0) + (dy < 0 ? 2 : 0) + (adx > ady ? 1 : 0);
        edge_walkers<Set>[octant](s, *f, t);
      }
    }
    if (!f->next) break;
  }
  s.scan_y_min = y_min;
  s.scan_y_max = y_max;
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
