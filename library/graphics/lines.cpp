// Lines. Every screen line is Bresenham's walk with both ends drawn, and no
// pixel tests a direction or takes an unpredictable branch: short lines go
// through one loop whose steps are set up front and taken through a mask;
// longer ones are drawn from the walk's closed form, y-major lines pixel by
// pixel and x-major ones row by row, each row's run stored whole. The
// display lines work out in closed form which stretch of the walk lies
// inside the display extent and walk only that stretch.
#include "library/graphics/lines.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "library/graphics/display.h"
#include "library/graphics/polygon_range_check.h"
#include "library/graphics/polygon_scan.h"
#include "library/graphics/screen.h"
#include "library/os/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vrel {

uint32_t line_texture = 0xAAAAAAAAu;

namespace {

using i64 = int64_t;
using i128 = __int128;

inline void check_screen_point([[maybe_unused]] i64 x, [[maybe_unused]] i64 y) {
  VREL_RANGE_CHECK(x >= 0 && x < screen_width && y >= 0 && y < screen_height &&
                   y < MAX_SCREEN_ROWS);
}

inline void fill_run(uint8_t* p, uint8_t colour, i64 n) {
  polygon_scan::fill_solid_span(p, static_cast<size_t>(n), colour);
}

// Shorter lines walk the error term: the closed forms' set-up would cost
// more than it saves.
constexpr i64 MIN_CLOSED_FORM = 16;

// The closed form of the walk. The minor steps taken by pixel k number
// floor((k minor + c) / major), c = major - e0 with e0 = (major + 1) / 2 the
// walk's first error term; the first pixel of row j of
// an x-major line is K_j = floor(((j - 1) major + e0 + minor - 1) / minor)
// for j from 1. Either quotient, with M = ceil(2^32 / divisor), is the high
// word of the dividend times M, exact while dividend times divisor stays
// below 2^32, so a pixel's (or a run's) byte offset from the first pixel
// and the quotient's fraction travel as one 64-bit word whose high half is
// the offset, and each pixel or run costs one add. Leftward the word is
// ((X + 1) << 32) - 1 - (dividend) M, whose high half is X - quotient.
struct OffsetWalk {
  uint64_t word;  // the first pixel's or run's
  uint64_t step;  // to the next
};

// A screen's rows are all within the reciprocal table's.
static_assert(MAX_SCREEN_ROWS <= SCAN_TABLE_ROWS);

// Offsets k row_step + SX n(k) of a y-major line, major a screen's rows at
// most.
template <int SX>
inline OffsetWalk steep_walk(i64 major, i64 minor, i64 row_step) {
  const uint64_t m = polygon_scan::reciprocals.of[major];
  const uint64_t start = uint64_t(major - (major + 1) / 2) * m, along = uint64_t(minor) * m;
  return {SX > 0 ? start : (uint64_t{1} << 32) - 1 - start,
          (uint64_t(row_step) << 32) + (SX > 0 ? along : 0 - along)};
}

inline i64 offset_of(uint64_t word) { return static_cast<int64_t>(word) >> 32; }

// Row runs of x-major lines are stored as two overlapping stores of W bytes,
// W the largest power of two up to q = major / minor (the runs between the
// end ones are q or q + 1 long, never more than 2W); W = 0 fills each run
// whole. The walk's words stay exact for every row of a screen while major
// is below this.
constexpr i64 MAX_RUN_SLICED = 8192;

template <int W>
inline void store_colour(uint8_t* at, uint8_t colour) {
  if constexpr (W == 16) {
    polygon_scan::store_16(at, polygon_scan::Bytes16{} + colour);
  } else {
    polygon_scan::store_bytes(at, colour * 0x0101010101010101ull, W);
  }
}

#if defined(__x86_64__)
VREL_BEGIN_AVX2

// Eight rows a round of draw_run_slices: the next eight rows' words in two
// vectors, their offsets read back from the words' high halves. `word` is
// the row's whose first offset is `first`; returns the word `rounds` * 8
// rows on.
template <int W>
uint64_t draw_run_rows_avx2(uint8_t* from_first, uint8_t* from_next, uint8_t colour, uint64_t word,
                            uint64_t step, i64 rounds) {
  alignas(32) int32_t halves[16];
  const uint64_t s = step;
  __m256i low = _mm256_setr_epi64x(int64_t(word + s), int64_t(word + 2 * s), int64_t(word + 3 * s),
                                   int64_t(word + 4 * s));
  __m256i high = _mm256_add_epi64(low, _mm256_set1_epi64x(int64_t(4 * s)));
  const __m256i eight = _mm256_set1_epi64x(int64_t(8 * s));
  i64 first = offset_of(word);
  for (i64 r = 0; r < rounds; ++r) {
    _mm256_store_si256(reinterpret_cast<__m256i*>(halves), low);
    _mm256_store_si256(reinterpret_cast<__m256i*>(halves + 8), high);
    asm("" : "+m"(halves));  // one load an offset, not three extracting instructions
    for (int k = 0; k < 8; ++k) {
      const i64 next = halves[2 * k + 1];
      store_colour<W>(from_first + first, colour);
      store_colour<W>(from_next + next, colour);
      first = next;
    }
    low = _mm256_add_epi64(low, eight);
    high = _mm256_add_epi64(high, eight);
  }
  return word + uint64_t(rounds) * 8 * s;
}

VREL_END_AVX2
#endif

// Row j holds pixels K_j..K_(j+1) - 1 (K_0 = 0, K_(minor+1) = major + 1);
// the walk's words hold each row's first pixel's offset, the one nearest
// the line's start.
template <int SX, int W>
void draw_run_slices(uint8_t* p, uint8_t colour, i64 major, i64 minor, i64 row_step) {
  VREL_RANGE_CHECK(minor > 0 && minor < SCAN_TABLE_ROWS && major < MAX_RUN_SLICED);
  const uint64_t m = polygon_scan::reciprocals.of[minor];
  const uint64_t start = uint64_t((major + 1) / 2 + minor - 1) * m, along = uint64_t(major) * m;
  const i64 k1 = i64(start >> 32);
  fill_run(SX > 0 ? p : p - k1 + 1, colour, k1);
  uint64_t word =
      SX > 0 ? (uint64_t(row_step) << 32) + start : (uint64_t(row_step + 1) << 32) - 1 - start;
  const uint64_t step = (uint64_t(row_step) << 32) + (SX > 0 ? along : 0 - along);
  // A row's stores: from its first offset and from the next row's.
  uint8_t* const from_first = SX > 0 ? p : p - W + 1;
  uint8_t* const from_next = SX > 0 ? p - row_step - W : p - row_step + 1;
  auto row = [=](i64 first, i64 next) {
    if constexpr (W == 0) {
      const i64 n = SX > 0 ? next - row_step - first : first - next + row_step;
      fill_run(SX > 0 ? p + first : p + first - n + 1, colour, n);
    } else {
      store_colour<W>(from_first + first, colour);
      store_colour<W>(from_next + next, colour);
    }
  };
  i64 rows = minor - 1;  // between the end ones
#if defined(__x86_64__)
  if constexpr (W > 0) {
    if (rows >= 8 && vector_level() >= VectorLevel::avx2) {
      word = draw_run_rows_avx2<W>(from_first, from_next, colour, word, step, rows / 8);
      rows %= 8;
    }
  }
#endif
  i64 first = offset_of(word);
  for (; rows >= 2; rows -= 2) {
    word += step;
    const i64 second = offset_of(word);
    row(first, second);
    word += step;
    first = offset_of(word);
    row(second, first);
  }
  if (rows) {
    word += step;
    const i64 next = offset_of(word);
    row(first, next);
    first = next;
  }
  const i64 n = major + 1 - (SX > 0 ? first - minor * row_step : minor * row_step - first);
  fill_run(SX > 0 ? p + first : p + first - n + 1, colour, n);
}

#if defined(__x86_64__)
VREL_BEGIN_AVX2

// A y-major line's pixels eight a round: their words in two vectors, the
// offsets read back from the words' high halves.
void draw_steep_avx2(uint8_t* p, uint8_t colour, i64 major, OffsetWalk walk) {
  alignas(32) int32_t halves[16];
  const uint64_t w = walk.word, s = walk.step;
  __m256i low =
      _mm256_setr_epi64x(int64_t(w), int64_t(w + s), int64_t(w + 2 * s), int64_t(w + 3 * s));
  const __m256i four = _mm256_set1_epi64x(int64_t(4 * s));
  const __m256i eight = _mm256_set1_epi64x(int64_t(8 * s));
  __m256i high = _mm256_add_epi64(low, four);
  auto keep = [&] {
    _mm256_store_si256(reinterpret_cast<__m256i*>(halves), low);
    _mm256_store_si256(reinterpret_cast<__m256i*>(halves + 8), high);
    // Read back as one load a pixel, not three extracting instructions.
    asm("" : "+m"(halves));
  };
  i64 left = major + 1;
  for (; left >= 8; left -= 8) {
    keep();
    for (int k = 0; k < 8; ++k) p[halves[2 * k + 1]] = colour;
    low = _mm256_add_epi64(low, eight);
    high = _mm256_add_epi64(high, eight);
  }
  keep();
  for (i64 k = 0; k < left; ++k) p[halves[2 * k + 1]] = colour;
}

VREL_END_AVX2
#endif

template <int SX>
void draw_steep(uint8_t* p, uint8_t colour, i64 major, i64 minor, i64 row_step) {
  const OffsetWalk walk = steep_walk<SX>(major, minor, row_step);
#if defined(__x86_64__)
  if (vector_level() >= VectorLevel::avx2) return draw_steep_avx2(p, colour, major, walk);
#endif
  uint64_t word = walk.word;
  for (i64 k = 0; k <= major; ++k, word += walk.step) p[offset_of(word)] = colour;
}

// The walk by its error term, for x-major lines too long for the closed
// form's words (screens over MAX_RUN_SLICED wide).
void draw_walk(uint8_t* p, uint8_t colour, i64 major, i64 minor, i64 major_step, i64 minor_step) {
  i64 e = (major + 1) / 2;
  for (i64 left = major;; --left) {
    *p = colour;
    if (left == 0) return;
    p += major_step;
    e -= minor;
    if (e <= 0) {
      e += major;
      p += minor_step;
    }
  }
}

// Lines of MIN_CLOSED_FORM pixels or more, SX the x direction.
template <int SX>
void draw_x_major(uint8_t* p, uint8_t colour, i64 major, i64 minor, i64 row_step) {
  if (minor == 0) return fill_run(SX > 0 ? p : p - major, colour, major + 1);
  if (major >= MAX_RUN_SLICED) return draw_walk(p, colour, major, minor, SX, row_step);
  const i64 q = major / minor;
  if (q >= 32) return draw_run_slices<SX, 0>(p, colour, major, minor, row_step);
  if (q >= 16) return draw_run_slices<SX, 16>(p, colour, major, minor, row_step);
  if (q >= 8) return draw_run_slices<SX, 8>(p, colour, major, minor, row_step);
  if (q >= 4) return draw_run_slices<SX, 4>(p, colour, major, minor, row_step);
  if (q >= 2) return draw_run_slices<SX, 2>(p, colour, major, minor, row_step);
  draw_run_slices<SX, 1>(p, colour, major, minor, row_step);
}

// The deltas and octant of a line, formed in 64 bits so that no end points
// can overflow them.
struct LineWalk {
  i64 major, minor;
  int sx, sy;
  bool major_x;
};

LineWalk measure_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const i64 dx = i64{x2} - x1, dy = i64{y2} - y1;
  const i64 adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  LineWalk w;
  w.major_x = adx > ady;
  w.major = w.major_x ? adx : ady;
  w.minor = w.major_x ? ady : adx;
  w.sx = dx < 0 ? -1 : 1;
  w.sy = dy < 0 ? -1 : 1;
  return w;
}

// Minor-axis steps taken after k steps of the walk:
// floor((k * minor + major - e0) / major), e0 = (major + 1) / 2.
i64 minor_steps_after(const LineWalk& w, i64 k) {
  if (w.major == 0) return 0;
  const i64 e0 = (w.major + 1) / 2;
  return static_cast<i64>((i128{k} * w.minor + w.major - e0) / w.major);
}

i128 floor_div(i128 a, i128 b) {  // b > 0
  i128 q = a / b;
  if (a % b != 0 && a < 0) --q;
  return q;
}

i128 ceil_div(i128 a, i128 b) { return -floor_div(-a, b); }

// The steps k (0..major) at which the walk lies inside the display extent.
// Returns false when none does.
bool visible_steps(const LineWalk& w, int32_t x1, int32_t y1, i64* first, i64* last) {
  const i64 major_start = w.major_x ? x1 : y1;
  const i64 minor_start = w.major_x ? y1 : x1;
  const int major_dir = w.major_x ? w.sx : w.sy;
  const int minor_dir = w.major_x ? w.sy : w.sx;
  const i64 major_lo = w.major_x ? video_screen_x_min : video_screen_y_min;
  const i64 major_hi = w.major_x ? video_screen_x_max : video_screen_y_max;
  const i64 minor_lo = w.major_x ? video_screen_y_min : video_screen_x_min;
  const i64 minor_hi = w.major_x ? video_screen_y_max : video_screen_x_max;

  // Along the major axis one step moves one pixel.
  i64 ka = major_dir > 0 ? major_lo - major_start : major_start - major_hi;
  i64 kb = major_dir > 0 ? major_hi - major_start : major_start - major_lo;
  ka = std::max<i64>(ka, 0);
  kb = std::min<i64>(kb, w.major);
  if (ka > kb) return false;

  // Along the minor axis the count of steps n(k) grows monotonically with k.
  const i64 n_lo = minor_dir > 0 ? minor_lo - minor_start : minor_start - minor_hi;
  const i64 n_hi = minor_dir > 0 ? minor_hi - minor_start : minor_start - minor_lo;
  if (n_lo > n_hi) return false;
  if (w.minor == 0) {
    if (n_lo > 0 || n_hi < 0) return false;
  } else {
    const i128 e0 = (w.major + 1) / 2;
    // n(k) >= n_lo  <=>  k * minor >= (n_lo - 1) * major + e0
    const i128 k_from = ceil_div(i128{n_lo - 1} * w.major + e0, w.minor);
    // n(k) <= n_hi  <=>  k * minor <= n_hi * major + e0 - 1
    const i128 k_to = floor_div(i128{n_hi} * w.major + e0 - 1, w.minor);
    if (k_from > ka) ka = k_from > kb ? kb + 1 : static_cast<i64>(k_from);
    if (k_to < kb) kb = k_to < ka ? ka - 1 : static_cast<i64>(k_to);
  }
  if (ka > kb) return false;
  *first = ka;
  *last = kb;
  return true;
}

inline uint8_t* display_pixel(i64 x, i64 y) {
  VREL_RANGE_CHECK(x >= video_screen_x_min && x <= video_screen_x_max &&
                   y >= video_screen_y_min && y <= video_screen_y_max && y >= 0 &&
                   y < DISPLAY_MAX_ROWS);
  // By the locked surface's own pitch: the row offset table follows the back
  // buffer in the page-flipped modes, whose pitch need not be the visible
  // surface's.
  return windows_primary_buffer + y * windows_primary_buffer_pitch + x;
}

// Steps first..last of the walk, exactly as it reads: one pixel at a time,
// directions tested at every step; plot(k, x, y) for each.
template <typename Plot>
void walk_steps(const LineWalk& w, int32_t x1, int32_t y1, i64 first, i64 last, Plot plot) {
  const i64 n = minor_steps_after(w, first);
  const i64 e0 = (w.major + 1) / 2;
  i64 e = static_cast<i64>(e0 - i128{first} * w.minor + i128{n} * w.major);
  i64 x = x1, y = y1;
  if (w.major_x) {
    x += w.sx * first;
    y += w.sy * n;
  } else {
    y += w.sy * first;
    x += w.sx * n;
  }
  for (i64 k = first;; ++k) {
    plot(k, x, y);
    if (k == last) return;
    if (w.major_x) x += w.sx; else y += w.sy;
    e -= w.minor;
    if (e <= 0) {
      e += w.major;
      if (w.major_x) y += w.sy; else x += w.sx;
    }
  }
}

// XORs the stretch of the walk inside the display; with a pattern, pixel k
// is drawn when bit 31 of the pattern rotated left by k is set.
void xor_walk(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint32_t* pattern) {
  const LineWalk w = measure_line(x1, y1, x2, y2);
  i64 first, last;
  if (!visible_steps(w, x1, y1, &first, &last)) return;
  walk_steps(w, x1, y1, first, last, [pattern](i64 k, i64 x, i64 y) {
    if (!pattern || (std::rotl(*pattern, static_cast<int>(k & 31)) & 0x80000000u)) {
      *display_pixel(x, y) ^= DISPLAY_XOR_COLOUR;
    }
  });
}

}  // namespace

void draw_line(uint8_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  check_screen_point(x1, y1);
  check_screen_point(x2, y2);
  const i64 dx = i64{x2} - x1, dy = i64{y2} - y1;
  const i64 adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
  uint8_t* p = screen_line_start[y1] + x1;
  const i64 row_step = dy < 0 ? -i64{screen_y_inc} : i64{screen_y_inc};
  if (adx > ady && adx >= MIN_CLOSED_FORM) {
    return dx > 0 ? draw_x_major<1>(p, colour, adx, ady, row_step)
                  : draw_x_major<-1>(p, colour, adx, ady, row_step);
  }
  if (adx <= ady && ady >= MIN_CLOSED_FORM) {
    return dx >= 0 ? draw_steep<1>(p, colour, ady, adx, row_step)
                   : draw_steep<-1>(p, colour, ady, adx, row_step);
  }
  // Short lines, the most common, in one loop: the steps of the octant are
  // set up front and taken through a mask, so neither the octant nor the
  // error term costs a mispredicted branch.
  const bool major_x = adx > ady;
  const i64 major = major_x ? adx : ady, minor = major_x ? ady : adx;
  const i64 sx = dx < 0 ? -1 : 1;
  const i64 major_step = major_x ? sx : row_step;
  const i64 minor_step = major_x ? row_step : sx;
  i64 e = (major + 1) / 2;
  for (i64 left = major;; --left) {
    *p = colour;
    if (left == 0) return;
    e -= minor;
    const i64 wrap = (e - 1) >> 63;  // all ones once e is zero or less
    e += major & wrap;
    p += major_step + (minor_step & wrap);
  }
}

void draw_hline(uint8_t colour, int32_t x1, int32_t x2, int32_t y) {
  if (x1 > x2) std::swap(x1, x2);
  check_screen_point(x1, y);
  check_screen_point(x2, y);
  fill_run(screen_line_start[y] + x1, colour, i64{x2} - x1 + 1);
}

void draw_vline(uint8_t colour, int32_t x, int32_t y1, int32_t y2) {
  if (y1 > y2) std::swap(y1, y2);
  check_screen_point(x, y1);
  check_screen_point(x, y2);
  uint8_t* p = screen_line_start[y1] + x;
  for (int32_t y = y1; y <= y2; ++y, p += screen_y_inc) *p = colour;
}

void draw_xored_video_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  xor_walk(x1, y1, x2, y2, nullptr);
}

void draw_textured_xored_video_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const uint32_t pattern = line_texture;
  xor_walk(x1, y1, x2, y2, &pattern);
  const LineWalk w = measure_line(x1, y1, x2, y2);
  line_texture = std::rotl(pattern, static_cast<int>((w.major + 1) & 31));
}

void xor_video_point(int32_t x, int32_t y) {
  if (x >= video_screen_x_min && x <= video_screen_x_max && y >= video_screen_y_min &&
      y <= video_screen_y_max) {
    *display_pixel(x, y) ^= DISPLAY_XOR_COLOUR;
  }
}

void draw_line_reference(uint8_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const LineWalk w = measure_line(x1, y1, x2, y2);
  walk_steps(w, x1, y1, 0, w.major, [colour](i64, i64 x, i64 y) {
    check_screen_point(x, y);
    screen_line_start[y][x] = colour;
  });
}

void draw_xored_video_line_reference(int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                        bool patterned) {
  uint32_t bits = line_texture;
  const LineWalk w = measure_line(x1, y1, x2, y2);
  walk_steps(w, x1, y1, 0, w.major, [&](i64, i64 x, i64 y) {
    bits = std::rotl(bits, 1);
    if (!patterned || (bits & 1u)) {
      xor_video_point(static_cast<int32_t>(x), static_cast<int32_t>(y));
    }
  });
  if (patterned) line_texture = bits;
}

}  // namespace vrel
