#include "library/graphics/polygon.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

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

void scan_convert_polygon(const PolygonVertex* first) {
  polygon_scan::scan_convert<CARRY_NONE>(first);
}

void scan_convert_gouraud_shaded_polygon(const PolygonVertex* first) {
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
