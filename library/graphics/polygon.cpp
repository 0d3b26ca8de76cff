#include "library/graphics/polygon.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "library/debug/debug_log.h"
#include "library/graphics/polygon_scan.h"
#include "library/graphics/polygon_simd.h"
#include "library/os/cpu_features.h"

namespace vrel {

using polygon_scan::CARRY_INTENSITY;
using polygon_scan::CARRY_NONE;
using polygon_scan::for_each_span;
using polygon_scan::step_of;
using polygon_scan::wrap;

ScanTables scan_tables;

namespace {
constexpr PolygonVertex linked_to(PolygonVertex* next) {
  PolygonVertex v{};
  v.next = next;
  return v;
}
}  // namespace

PolygonVertex vertex_buffer[VERTEX_BUFFER_SIZE];
PolygonVertex triangle[3] = {linked_to(&triangle[1]), linked_to(&triangle[2]), linked_to(nullptr)};
PolygonVertex quad[4] = {linked_to(&quad[1]), linked_to(&quad[2]), linked_to(&quad[3]),
                         linked_to(nullptr)};

int32_t polygons_per_frame = 0;

// 0xCC rotated right by 0 to 3 bits.
int32_t heat_haze_offsets[4] = {0xCC, 0x66, 0x33, 0x99};
int32_t heat_haze_index = 0;

void report_range_fault(const char* condition, const char* path, int line) {
  debug_log_fatal_long("Rasteriser out of range: %s", path, line, condition);
  std::abort();  // the fatal report returns while the exit list runs
}

#if defined(__x86_64__)
VREL_BEGIN_AVX2
namespace {

void scan_convert_bounds_avx2(const PolygonVertex* first) {
  polygon_scan::scan_convert_bounds<true>(first);
}

// The right bounds follow the left in memory, so that one index reaches
// either.
static_assert(offsetof(ScanTables, rhs_scan_x_crt) == sizeof(int32_t) * SCAN_TABLE_ROWS);
static_assert(offsetof(PolygonVertex, screen_y) == offsetof(PolygonVertex, screen_x) + 4);

// Lane indexes for vpermd, which reads their low three bits: edge e's
// value in every lane. (Not written as splats, which the compiler would
// build in three instructions rather than load in one.)
alignas(32) constexpr int32_t edge_lanes[3][8] = {{0, 8, 16, 24, 32, 40, 48, 56},
                                                  {1, 9, 17, 25, 33, 41, 49, 57},
                                                  {2, 10, 18, 26, 34, 42, 50, 58}};

// The carried attributes of scan_convert_small_triangle's edges, lane by
// lane: F's value and the step walk_edge takes (per row steep, per column
// shallow).
template <int Set>
struct SmallEdgeAttributes {
  static constexpr int count = polygon_scan::Carried<Set>::count;
  __m256i from[count > 0 ? count : 1];
  __m256i step[count > 0 ? count : 1];
};

// The lanes of one edge of scan_convert_small_triangle.
struct SmallEdgeLanes {
  __m256i table, rows, low, step, special_lane, special_column;
  __m256i fx, up, shallow;
};

// One edge of scan_convert_small_triangle: its rows from the lowest one up,
// eight lanes a store, the last store only as many lanes as are left. A
// row's attribute is F's plus the step times the rows from F's row (steep)
// or the columns from F's x (shallow), as walk_edge has it.
template <int Edge, int Set>
[[gnu::always_inline]] inline void write_small_edge(const SmallEdgeLanes& e,
                                                    const SmallEdgeAttributes<Set>& a) {
  using C = polygon_scan::Carried<Set>;
  const __m256i edge = _mm256_load_si256(reinterpret_cast<const __m256i*>(edge_lanes[Edge]));
  const __m256i index = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const int32_t offset = _mm256_extract_epi32(e.table, Edge);
  int32_t* p = scan_tables.lhs_scan_x_crt + offset;
  const __m256i at = _mm256_permutevar8x32_epi32(e.step, edge);
  const __m256i lane = _mm256_permutevar8x32_epi32(e.special_lane, edge);
  const __m256i column = _mm256_permutevar8x32_epi32(e.special_column, edge);
  const __m256i rows = _mm256_permutevar8x32_epi32(e.rows, edge);
  // `left` counts down the rows left from each lane, so the lanes to store
  // are those above zero and the special one is where it equals the
  // special lane's count.
  __m256i left = _mm256_sub_epi32(rows, index);
  __m256i words =
      _mm256_add_epi32(_mm256_permutevar8x32_epi32(e.low, edge), _mm256_mullo_epi32(index, at));
  __m256i from[C::count > 0 ? C::count : 1], step[C::count > 0 ? C::count : 1];
  __m256i fx{}, up{}, shallow{};
  int32_t* attribute_rows[C::count > 0 ? C::count : 1];
  for (int k = 0; k < C::count; ++k) {
    from[k] = _mm256_permutevar8x32_epi32(a.from[k], edge);
    step[k] = _mm256_permutevar8x32_epi32(a.step[k], edge);
    attribute_rows[k] = (scan_tables.*C::channel(k).lhs) + offset;
  }
  if constexpr (C::count > 0) {
    fx = _mm256_permutevar8x32_epi32(e.fx, edge);
    up = _mm256_permutevar8x32_epi32(e.up, edge);
    shallow = _mm256_permutevar8x32_epi32(e.shallow, edge);
  }
  // This group's eight rows, stored whole or through `keep`.
  auto group = [&](auto store) {
    const __m256i columns =
        _mm256_blendv_epi8(_mm256_srli_epi32(words, 16), column, _mm256_cmpeq_epi32(left, lane));
    store(p, columns);
    if constexpr (C::count > 0) {
      // Rows from F's: upward the rows left less one, downward the rows
      // before.
      const __m256i rows_on = _mm256_blendv_epi8(_mm256_sub_epi32(rows, left),
                                                 _mm256_add_epi32(left, _mm256_set1_epi32(-1)), up);
      const __m256i columns_on = _mm256_abs_epi32(_mm256_sub_epi32(columns, fx));
      const __m256i n = _mm256_blendv_epi8(rows_on, columns_on, shallow);
      for (int k = 0; k < C::count; ++k) {
        store(attribute_rows[k], _mm256_add_epi32(from[k], _mm256_mullo_epi32(n, step[k])));
      }
    }
  };
  const int32_t rows_left = _mm256_extract_epi32(e.rows, Edge);
  if (rows_left > 8) {
    // Eight rows a store, the loop's count not worked out up front for
    // the edges of nine to sixteen rows, the most of the long ones.
    const __m256i ahead = _mm256_slli_epi32(at, 3), eight = _mm256_set1_epi32(8);
    int32_t n = rows_left;
    do {
      group([](int32_t* at_row, __m256i v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(at_row), v);
      });
      words = _mm256_add_epi32(words, ahead);
      left = _mm256_sub_epi32(left, eight);
      p += 8;
      for (int k = 0; k < C::count; ++k) attribute_rows[k] += 8;
      n -= 8;
    } while (__builtin_expect(n > 8, 0));
  }
  const __m256i keep = _mm256_cmpgt_epi32(left, _mm256_setzero_si256());
  group([keep](int32_t* at_row, __m256i v) { _mm256_maskstore_epi32(at_row, keep, v); });
}

// A triangle whose edges are all small, one level at most: the three
// edges' set-up side by side in lanes 0 to 2 of vectors, then each edge's
// rows F.y..T.y written as one run of lanes from its lowest row, with
// walk_bounds' special end row among them, and with them the attributes
// of Set. The two edges that are not level cover every row of both tables
// between the top and the bottom, after whatever a level edge before them
// wrote, so the row range's first writes, which only a level edge reads,
// are left out. Returns false, having written nothing, for any other
// triangle.
template <int Set>
bool scan_convert_small_triangle_avx2(const PolygonVertex& v0, const PolygonVertex& v1,
                                      const PolygonVertex& v2) {
  using C = polygon_scan::Carried<Set>;
  polygon_scan::check_vertex(v0);
  polygon_scan::check_vertex(v1);
  polygon_scan::check_vertex(v2);
  auto xy_of = [](const PolygonVertex& v) {
    return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v.screen_x));
  };
  const __m128i a = xy_of(v0);
  const __m256i xy =
      _mm256_setr_m128i(_mm_unpacklo_epi64(a, xy_of(v1)), _mm_unpacklo_epi64(xy_of(v2), a));
  // F's and T's x and y, edge by edge; the idle lanes' edges run from
  // vertex 0 to vertex 0.
  const __m256i fx = _mm256_permutevar8x32_epi32(xy, _mm256_setr_epi32(0, 2, 4, 6, 6, 6, 6, 6));
  const __m256i fy = _mm256_permutevar8x32_epi32(xy, _mm256_setr_epi32(1, 3, 5, 7, 7, 7, 7, 7));
  const __m256i tx = _mm256_permutevar8x32_epi32(xy, _mm256_setr_epi32(2, 4, 0, 6, 6, 6, 6, 6));
  const __m256i ty = _mm256_permutevar8x32_epi32(xy, _mm256_setr_epi32(3, 5, 1, 7, 7, 7, 7, 7));
  const __m256i dx = _mm256_sub_epi32(tx, fx), dy = _mm256_sub_epi32(ty, fy);
  const __m256i adx = _mm256_abs_epi32(dx), ady = _mm256_abs_epi32(dy);
  // Constants made, not loaded: a splat costs the compiler three
  // instructions.
  const __m256i zero = _mm256_setzero_si256(), all = _mm256_cmpeq_epi32(zero, zero);
  const __m256i one = _mm256_srli_epi32(all, 31);
  static_assert(polygon_scan::SMALL_EDGE == 32);
  const __m256i level = _mm256_cmpeq_epi32(ady, zero);
  const __m256i fit = _mm256_cmpeq_epi32(_mm256_srli_epi32(_mm256_or_si256(adx, ady), 5), zero);
  // One level edge at most: with three the row's first writes would stand.
  const int levels = _mm256_movemask_ps(_mm256_castsi256_ps(level)) & 7;
  if ((_mm256_movemask_ps(_mm256_castsi256_ps(fit)) & 7) != 7 || (levels & (levels - 1))) {
    return false;
  }
  // Masks, all ones where true.
  const __m256i left = _mm256_cmpgt_epi32(zero, dx), up = _mm256_cmpgt_epi32(zero, dy);
  const __m256i shallow = _mm256_cmpgt_epi32(adx, ady);
  const __m256i crossed = _mm256_xor_si256(left, up);
  const __m256i starts = _mm256_and_si256(shallow, crossed);
  const __m256i ends = _mm256_andnot_si256(crossed, shallow);
  // B as walk_bounds has it, but 0 for a steep edge one row tall, whose
  // first row keeps F's x.
  const __m256i b_shallow = _mm256_add_epi32(_mm256_add_epi32(_mm256_srli_epi32(adx, 1), ady), all);
  const __m256i b_steep = _mm256_add_epi32(_mm256_sub_epi32(ady, _mm256_srli_epi32(ady, 1)),
                                           _mm256_cmpeq_epi32(ady, one));
  const __m256i b = _mm256_blendv_epi8(b_steep, b_shallow, shallow);
  // ceil(2^16 / ady), exact in floats for these heights (the idle lanes
  // divide by 1).
  const __m256 height = _mm256_cvtepi32_ps(_mm256_sub_epi32(ady, level));
  const __m256i m =
      _mm256_cvttps_epi32(_mm256_div_ps(_mm256_add_ps(height, _mm256_set1_ps(65535.0f)), height));
  const __m256i start = _mm256_mullo_epi32(b, m), step = _mm256_mullo_epi32(adx, m);
  // Run ends sit one column back from F's x (forward, leftward): ~(2 left)
  // is 1 leftward, -1 forward.
  const __m256i column =
      _mm256_add_epi32(fx, _mm256_andnot_si256(_mm256_add_epi32(left, left), ends));
  // Leftward ((column + 1) << 16) - 1 - start, ~start being -1 - start and
  // left << 16 being -2^16.
  const __m256i first_word = _mm256_add_epi32(
      _mm256_slli_epi32(column, 16),
      _mm256_sub_epi32(_mm256_xor_si256(start, left), _mm256_slli_epi32(left, 16)));
  const __m256i along = _mm256_sign_epi32(step, dx);
  SmallEdgeLanes e;
  // F's row is formula row -1 of an edge whose special row is its first.
  e.low = _mm256_add_epi32(
      first_word, _mm256_mullo_epi32(_mm256_add_epi32(_mm256_and_si256(up, ady), starts), along));
  e.step = _mm256_sign_epi32(along, _mm256_or_si256(up, one));
  e.table = _mm256_add_epi32(_mm256_min_epi32(fy, ty),
                             _mm256_andnot_si256(up, _mm256_set1_epi32(SCAN_TABLE_ROWS)));
  // Starting: F's lane (ady upward, else 0); ending: T's; steep: none.
  // Each counted as the rows left from it (rows - lane), none as 0.
  e.rows = _mm256_sub_epi32(ady, all);
  e.special_lane = _mm256_and_si256(
      shallow, _mm256_sub_epi32(e.rows, _mm256_andnot_si256(_mm256_xor_si256(up, starts), ady)));
  e.special_column = _mm256_blendv_epi8(tx, fx, starts);
  e.fx = fx;
  e.up = up;
  e.shallow = shallow;
  SmallEdgeAttributes<Set> attributes;
  if constexpr (C::count > 0) {
    // walk_edge's steps, (T's - F's) / steps truncated: exact in doubles,
    // whose error stays below the quotient's distance from a whole number.
    const __m256i steps = _mm256_max_epi32(_mm256_blendv_epi8(ady, adx, shallow), one);
    const __m256d steps_low = _mm256_cvtepi32_pd(_mm256_castsi256_si128(steps));
    const __m256i next = _mm256_setr_epi32(1, 2, 0, 3, 4, 5, 6, 7);
    for (int k = 0; k < C::count; ++k) {
      const auto field = C::channel(k).field;
      const __m256i from = _mm256_setr_epi32(v0.*field, v1.*field, v2.*field, 0, 0, 0, 0, 0);
      const __m256i difference = _mm256_sub_epi32(_mm256_permutevar8x32_epi32(from, next), from);
      const __m128i quotient = _mm256_cvttpd_epi32(
          _mm256_div_pd(_mm256_cvtepi32_pd(_mm256_castsi256_si128(difference)), steps_low));
      attributes.from[k] = from;
      attributes.step[k] = _mm256_castsi128_si256(quotient);
    }
  }
  // A level edge moves its row's end out to T's x, if it lies beyond, in
  // its turn.
  auto edge = [&](auto number, const PolygonVertex& f, const PolygonVertex& t) {
    constexpr int n = decltype(number)::value;
    if (levels & (1 << n)) {
      const int32_t row = t.screen_y;
      if (t.screen_x > f.screen_x && t.screen_x > scan_tables.rhs_scan_x_crt[row]) {
        polygon_scan::set_row_end<Set>(scan_tables, row, t, true);
      } else if (t.screen_x < f.screen_x && t.screen_x < scan_tables.lhs_scan_x_crt[row]) {
        polygon_scan::set_row_end<Set>(scan_tables, row, t, false);
      }
    } else {
      write_small_edge<n, Set>(e, attributes);
    }
  };
  edge(std::integral_constant<int, 0>{}, v0, v1);
  edge(std::integral_constant<int, 1>{}, v1, v2);
  edge(std::integral_constant<int, 2>{}, v2, v0);
  const __m128i ys = _mm256_castsi256_si128(fy);
  const __m128i y2 = _mm_shuffle_epi32(ys, 0xAA), y1 = _mm_shuffle_epi32(ys, 0x55);
  scan_tables.scan_y_min = _mm_cvtsi128_si32(_mm_min_epi32(_mm_min_epi32(ys, y1), y2));
  scan_tables.scan_y_max = _mm_cvtsi128_si32(_mm_max_epi32(_mm_max_epi32(ys, y1), y2));
  return true;
}

}  // namespace

bool polygon_scan::scan_convert_small_triangle(const PolygonVertex* first, AttributeSet set) {
  const PolygonVertex& v1 = *first->next;
  const PolygonVertex& v2 = *v1.next;
  switch (set) {
    case CARRY_NONE:
      return scan_convert_small_triangle_avx2<CARRY_NONE>(*first, v1, v2);
    case CARRY_INTENSITY:
      return scan_convert_small_triangle_avx2<CARRY_INTENSITY>(*first, v1, v2);
    case CARRY_TEXTURE:
      return scan_convert_small_triangle_avx2<CARRY_TEXTURE>(*first, v1, v2);
    case CARRY_INTENSITY_TEXTURE:
      return scan_convert_small_triangle_avx2<CARRY_INTENSITY_TEXTURE>(*first, v1, v2);
  }
  return false;
}

VREL_END_AVX2
#endif

namespace {
// Out of line, as the AVX2 form is, so that the choice between them costs
// the caller no set-up of either.
[[gnu::noinline]] void scan_convert_bounds_portable(const PolygonVertex* first) {
  polygon_scan::scan_convert_bounds<false>(first);
}
}  // namespace

void scan_convert_polygon(const PolygonVertex* first) {
#if defined(__x86_64__)
  if (polygon_scan::wide_scan_conversion()) {
    // small_triangle_converted without its switch: flat fills are most.
    const PolygonVertex* second = first->next;
    if (second && second->next && !second->next->next) {
      scan_tables.first_vertex = first;
      if (scan_convert_small_triangle_avx2<CARRY_NONE>(*first, *second, *second->next)) return;
    }
    return scan_convert_bounds_avx2(first);
  }
#endif
  scan_convert_bounds_portable(first);
}

void scan_convert_gouraud_shaded_polygon(const PolygonVertex* first) {
  if (polygon_scan::small_triangle_converted(first, CARRY_INTENSITY)) return;
  polygon_scan::scan_convert<CARRY_INTENSITY>(first);
}

namespace {

using polygon_scan::fill_short_span;
using polygon_scan::fill_solid_span;
using polygon_scan::four_pixels;
using polygon_scan::store_bytes;

inline uint8_t byte_of(uint32_t value, int index) {
  return static_cast<uint8_t>(value >> (8 * index));
}

#if defined(__x86_64__)
VREL_BEGIN_AVX2

// 32 bytes a store, eight a round, the rest through a jump into the
// unrolled stores, and the last store ending at the span's end: a
// row-length memset pays more for its entry than for its stores.
[[gnu::always_inline]] inline void fill_long_span_avx2(uint8_t* p, size_t n, __m256i v) {
  auto store = [v](uint8_t* at) { _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), v); };
  uint8_t* const last = p + n - 32;
  size_t before_last = (n - 1) / 32;
  for (; before_last >= 8; before_last -= 8, p += 256) {
    for (int k = 0; k < 8; ++k) store(p + 32 * k);
  }
  switch (before_last) {
    case 7: store(p + 192); [[fallthrough]];
    case 6: store(p + 160); [[fallthrough]];
    case 5: store(p + 128); [[fallthrough]];
    case 4: store(p + 96); [[fallthrough]];
    case 3: store(p + 64); [[fallthrough]];
    case 2: store(p + 32); [[fallthrough]];
    case 1: store(p); [[fallthrough]];
    default: break;
  }
  store(last);
}

VREL_END_AVX2
#endif

#if defined(__x86_64__)
VREL_BEGIN_AVX2

// Spans of 32 bytes or more take 32-byte stores, inline in the row loop.
void draw_solid_scan_lines_avx2(uint8_t colour) {
  const __m256i v = _mm256_set1_epi8(static_cast<char>(colour));
  for_each_span([colour, v](uint8_t* row, int32_t, int32_t left, int32_t right) {
    const size_t n = static_cast<size_t>(right - left + 1);
    uint8_t* const p = row + left;
    if (n <= 16) {
      fill_short_span(p, n, colour);
    } else if (n >= 32) {
      fill_long_span_avx2(p, n, v);
    } else {
      const __m128i half = _mm256_castsi256_si128(v);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p), half);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(p + n - 16), half);
    }
  });
}

VREL_END_AVX2
#endif

// Two alternating colours: `first_word` starts with p[0]'s colour and
// `second_word` with the other, for stores that begin at odd offsets.
inline void fill_dithered_span(uint8_t* p, size_t n, uint64_t first_word, uint64_t second_word) {
  auto word_at = [&](size_t offset) { return (offset & 1) ? second_word : first_word; };
  if (n >= 8) {
    size_t k = 0;
    for (; k + 8 <= n; k += 8) store_bytes(p + k, first_word, 8);
    if (k < n) store_bytes(p + n - 8, word_at(n - 8), 8);
  } else if (n >= 4) {
    store_bytes(p, first_word, 4);
    store_bytes(p + n - 4, word_at(n - 4), 4);
  } else if (n >= 2) {
    store_bytes(p, first_word, 2);
    store_bytes(p + n - 2, word_at(n - 2), 2);
  } else {
    *p = static_cast<uint8_t>(first_word);
  }
}

// A shade column lasts 2^23 / |increment| pixels. Ramps at least this slow
// (runs of 16 pixels or more) are drawn a run at a time.
constexpr uint32_t SLOW_RAMP = 1u << 19;

// Pixels 0..count-1 alternate between shade rows a and b (the same row for
// a plain colour), at `intensity` rising by `inc` a pixel (wrapping).
void fill_shade_runs(uint8_t* p, int32_t count, uint32_t intensity, uint32_t inc, const uint8_t* a,
                     const uint8_t* b) {
  constexpr uint32_t COLUMN_WIDTH = 1u << 23;
  const bool rising = static_cast<int32_t>(inc) > 0;
  const uint32_t step = rising ? inc : 0u - inc;
  for (int32_t done = 0; done < count;) {
    const uint32_t column = (intensity >> 23) & 0xFF;
    const uint32_t within = intensity & (COLUMN_WIDTH - 1);
    // Pixels until the running intensity crosses into another column.
    int32_t run = count - done;
    if (step) {
      const uint32_t room = rising ? COLUMN_WIDTH - within : within + 1;
      run = std::min<int32_t>(run, static_cast<int32_t>((room + step - 1) / step));
    }
    const uint8_t first = ((done & 1) ? b : a)[column];
    const uint8_t second = ((done & 1) ? a : b)[column];
    if (first == second) {
      fill_solid_span(p + done, static_cast<size_t>(run), first);
    } else {
      const uint64_t pair = first | uint64_t{second} << 8, swapped = second | uint64_t{first} << 8;
      fill_dithered_span(p + done, static_cast<size_t>(run), pair * 0x0001000100010001ull,
                         swapped * 0x0001000100010001ull);
    }
    done += run;
    intensity += static_cast<uint32_t>(run) * inc;
  }
}

#if defined(__x86_64__)
VREL_BEGIN_AVX2

// Eight shades a gather, lanes alternating between shade rows a and b.
// Returns the pixels drawn, a multiple of 8.
int32_t draw_shade_span_avx2(uint8_t* p, int32_t count, uint32_t intensity, uint32_t inc,
                             const uint8_t* a, const uint8_t* b) {
  using namespace polygon_simd;
  const int ra = static_cast<int>(a - &colour_intensity[0][0]);
  const int rb = static_cast<int>(b - &colour_intensity[0][0]);
  const __m256i rows = _mm256_setr_epi32(ra, rb, ra, rb, ra, rb, ra, rb);
  __m256i running = eight_steps(intensity, inc);
  const __m256i step = _mm256_set1_epi32(static_cast<int>(inc * 8));
  int32_t done = 0;
  for (; done + 8 <= count; done += 8) {
    _mm_storel_epi64(reinterpret_cast<__m128i*>(p + done), shades_of(rows, running));
    running = _mm256_add_epi32(running, step);
  }
  return done;
}

VREL_END_AVX2
#endif

}  // namespace

void draw_scan_lines(FillPattern pattern) {
  const uint8_t even = byte_of(pattern, 0), odd = byte_of(pattern, 1);
  if (even == odd) {
#if defined(__x86_64__)
    if (vector_level() >= VectorLevel::avx2) return draw_solid_scan_lines_avx2(even);
#endif
    for_each_span([even](uint8_t* row, int32_t, int32_t left, int32_t right) {
      fill_solid_span(row + left, static_cast<size_t>(right - left + 1), even);
    });
    return;
  }
  // Pixel (x, y) takes byte 0 where x + y is even, byte 1 where it is odd.
  const uint64_t even_first = (even | uint64_t{odd} << 8) * 0x0001000100010001ull;
  const uint64_t odd_first = (odd | uint64_t{even} << 8) * 0x0001000100010001ull;
  for_each_span([=](uint8_t* row, int32_t y, int32_t left, int32_t right) {
    const bool starts_odd = ((left + y) & 1) != 0;
    fill_dithered_span(row + left, static_cast<size_t>(right - left + 1),
                       starts_odd ? odd_first : even_first, starts_odd ? even_first : odd_first);
  });
}

void draw_gouraud_shaded_scan_lines(FillPattern pattern) {
  const uint8_t* even = colour_intensity[byte_of(pattern, 0)];
  const uint8_t* odd = colour_intensity[byte_of(pattern, 1)];
  const ScanTables& s = scan_tables;
  const bool gather = vector_level() == VectorLevel::avx2_gather;
  for_each_span([&s, even, odd, gather](uint8_t* row, int32_t y, int32_t left, int32_t right) {
    const int32_t n = right - left;
    uint32_t intensity = wrap(s.lhs_scan_intensity[y]);
    const uint32_t inc = n ? step_of(s.lhs_scan_intensity[y], s.rhs_scan_intensity[y], n) : 0;
    const bool starts_odd = ((left + y) & 1) != 0;
    const uint8_t* a = starts_odd ? odd : even;
    const uint8_t* b = starts_odd ? even : odd;
    uint8_t* p = row + left;
    int32_t count = n + 1;
    if (inc + SLOW_RAMP <= 2 * SLOW_RAMP) {
      fill_shade_runs(p, count, intensity, inc, a, b);
      return;
    }
#if defined(__x86_64__)
    if (gather && count >= 8) {
      const int32_t done = draw_shade_span_avx2(p, count, intensity, inc, a, b);
      intensity += static_cast<uint32_t>(done) * inc;
      p += done;
      count -= done;
    }
#else
    (void)gather;
#endif
    auto next = [&intensity, inc](const uint8_t* shades) {
      const uint8_t colour = shades[(intensity >> 23) & 0xFF];
      intensity += inc;
      return colour;
    };
    for (; count >= 4; count -= 4, p += 4) {
      const uint8_t c0 = next(a), c1 = next(b), c2 = next(a), c3 = next(b);
      store_bytes(p, four_pixels(c0, c1, c2, c3), 4);
    }
    for (int32_t k = 0; k < count; ++k) p[k] = next((k & 1) ? b : a);
  });
}

void draw_fine_meshed_scan_lines(uint32_t colour) {
  const uint8_t c = byte_of(colour, 0);
  for_each_span([c](uint8_t* row, int32_t y, int32_t left, int32_t right) {
    for (int32_t x = left + ((left + y) & 1); x <= right; x += 2) row[x] = c;
  });
}

void draw_medium_meshed_scan_lines(uint32_t colour) {
  const uint8_t c = byte_of(colour, 0);
  for_each_span([c](uint8_t* row, int32_t y, int32_t left, int32_t right) {
    if (y & 1) return;
    for (int32_t x = left + (left & 1); x <= right; x += 2) row[x] = c;
  });
}

void draw_coarse_meshed_scan_lines(uint32_t colour) {
  // Columns 0, 4, 8.. on even rows and 2, 6, 10.. on odd rows: the distance
  // to the first by (left mod 4) + 4 * (y mod 2).
  static constexpr int32_t first_column[8] = {0, 3, 2, 1, 2, 1, 0, 3};
  const uint8_t c = byte_of(colour, 0);
  for_each_span([c](uint8_t* row, int32_t y, int32_t left, int32_t right) {
    for (int32_t x = left + first_column[(left & 3) + 4 * (y & 1)]; x <= right; x += 4) {
      row[x] = c;
    }
  });
}

void draw_translucent_scan_lines(const ColourMap& map) {
  const uint8_t* colour = map.colour;
  for_each_span([colour](uint8_t* row, int32_t, int32_t left, int32_t right) {
    for (uint8_t *p = row + left, *end = row + right; p <= end; ++p) *p = colour[*p];
  });
}

void draw_translucent_heat_hazed_scan_lines(uint32_t pattern) {
  uint32_t bits = pattern & 0xFF;
  for_each_span([&bits](uint8_t* row, int32_t, int32_t left, int32_t right) {
    const uint32_t leaving = bits & 1;
    bits = (bits >> 1) | (leaving << 7);
    const size_t n = static_cast<size_t>(right - left);
    if (leaving) {
      std::memmove(row + left + 1, row + left, n);
    } else {
      // At the screen's last column there is no neighbour to take: that
      // pixel keeps its colour rather than read past the row.
      std::memmove(row + left, row + left + 1, right + 1 < screen_width ? n + 1 : n);
    }
  });
}

using polygon_scan::fill_counted;

void fill_polygon(const PolygonVertex* first, FillPattern pattern) {
  fill_counted(scan_convert_polygon, first, [=] { draw_scan_lines(pattern); });
}

void fill_gouraud_shaded_polygon(const PolygonVertex* first, FillPattern pattern) {
  fill_counted(scan_convert_gouraud_shaded_polygon, first,
               [=] { draw_gouraud_shaded_scan_lines(pattern); });
}

void fill_fine_meshed_polygon(const PolygonVertex* first, uint32_t colour) {
  fill_counted(scan_convert_polygon, first, [=] { draw_fine_meshed_scan_lines(colour); });
}

void fill_medium_meshed_polygon(const PolygonVertex* first, uint32_t colour) {
  fill_counted(scan_convert_polygon, first, [=] { draw_medium_meshed_scan_lines(colour); });
}

void fill_coarse_meshed_polygon(const PolygonVertex* first, uint32_t colour) {
  fill_counted(scan_convert_polygon, first, [=] { draw_coarse_meshed_scan_lines(colour); });
}

void fill_translucent_polygon(const PolygonVertex* first, const ColourMap& map) {
  fill_counted(scan_convert_polygon, first, [&] { draw_translucent_scan_lines(map); });
}

void fill_translucent_heat_hazed_polygon(const PolygonVertex* first) {
  const auto pattern = static_cast<uint32_t>(heat_haze_offsets[heat_haze_index]);
  fill_counted(scan_convert_polygon, first,
               [=] { draw_translucent_heat_hazed_scan_lines(pattern); });
}

int point_inside_polygon(const PolygonVertex* first, int32_t x, int32_t y) {
  // Exact in 128 bits: 64 would overflow for points far apart.
  for (const PolygonVertex* s = first; s; s = s->next) {
    const PolygonVertex* t = s->next ? s->next : first;
    const __int128 side = static_cast<__int128>(int64_t{t->x} - x) * (int64_t{s->y} - t->y) -
                          static_cast<__int128>(int64_t{s->x} - t->x) * (int64_t{t->y} - y);
    if (side < 0) return 0;
  }
  return 1;
}

}  // namespace vrel
