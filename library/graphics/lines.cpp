// Lines. Every screen line is Bresenham's walk with both ends drawn, and no
// pixel tests a direction or takes an unpredictable branch: short lines go
// through one loop whose steps are set up front and taken through a mask;
// longer ones through a routine per octant, where flat lines are stored as
// run slices (each row a run of q or q + 1 pixels, q = major / minor) and
// the rest take their minor steps from the carry of one add per pixel. The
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

// A flat line whose runs average this many pixels or more is stored run by
// run.
constexpr i64 MIN_RUN = 8;

// The runs of an x-major line, one per row: the first takes the pixels
// before the error term first falls to zero, the others q or q + 1 where
// q = major / minor.
template <int SX>
void draw_runs(uint8_t* p, uint8_t colour, i64 major, i64 minor, i64 row_step) {
  i64 remaining = major + 1;
  if (minor == 0) {
    fill_run(SX > 0 ? p : p - major, colour, remaining);
    return;
  }
  const i64 q = major / minor, leftover = major - q * minor;
  i64 e = (major + 1) / 2;
  i64 run = (e + minor - 1) / minor;
  e -= run * minor;
  for (;;) {
    const i64 n = std::min(run, remaining);
    fill_run(SX > 0 ? p : p - n + 1, colour, n);
    remaining -= n;
    if (remaining == 0) return;
    p += SX * n + row_step;
    e += leftover;
    run = q;
    if (e > 0) {
      ++run;
      e -= minor;
    }
  }
}

// Shorter lines walk the error term: the carry walk's division would cost
// more than it saves.
constexpr i64 MIN_CARRY_WALK = 16;

// One octant: MAJOR_X says which axis is major, SX and SY the directions,
// `pitch` the row pitch; major + 1 pixels from p.
//
// The minor step after pixel k - 1 falls where floor((k minor + c) / major)
// grows (c = major - e0). With M = ceil(2^64 / major) that quotient is the
// carry out of the 64-bit sum k (minor M) + c M, exactly while k minor + c
// stays below 2^32 (the error of M is then too small to cross a whole
// number), so each pixel costs one add whose carry picks the step: no
// error term to test.
#if defined(__x86_64__)
VREL_BEGIN_AVX2

// Eight pixels a round. Lane k holds pixel k's offset from the first pixel
// and the remainder (k minor + c) mod major, c = major - e0, whose quotient
// counts the minor steps taken. Eight pixels on, the quotient grows by
// 8 minor / major, and by one more where the remainder passes major. The
// offsets are counted from the corner of the line's box nearest the first
// byte, so that they never go negative and cost no sign extension.
void draw_walk_avx2(uint8_t* p, uint8_t colour, i64 major, i64 minor, i64 major_step,
                    i64 minor_step) {
  const i64 corner = major * std::min<i64>(major_step, 0) + minor * std::min<i64>(minor_step, 0);
  uint8_t* const base = p + corner;
  alignas(32) uint32_t offsets[8];
  alignas(32) int32_t remainders[8];
  // Pixel 0 has taken no minor step; c < major.
  i64 r = major - (major + 1) / 2, o = -corner;
  for (int k = 0; k < 8; ++k) {
    remainders[k] = static_cast<int32_t>(r);
    offsets[k] = static_cast<uint32_t>(o);
    r += minor;
    const bool passed = r >= major;
    r -= passed ? major : 0;
    o += major_step + (passed ? minor_step : 0);
  }
  __m256i offset = _mm256_load_si256(reinterpret_cast<const __m256i*>(offsets));
  __m256i remainder = _mm256_load_si256(reinterpret_cast<const __m256i*>(remainders));
  const i64 whole = 8 * minor / major;
  const __m256i part = _mm256_set1_epi32(static_cast<int32_t>(8 * minor % major));
  const __m256i limit = _mm256_set1_epi32(static_cast<int32_t>(major - 1));
  const __m256i wrap = _mm256_set1_epi32(static_cast<int32_t>(major));
  const __m256i step = _mm256_set1_epi32(static_cast<int32_t>(8 * major_step + whole * minor_step));
  const __m256i extra = _mm256_set1_epi32(static_cast<int32_t>(minor_step));
  auto round = [&] {
    _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), offset);
    for (int k = 0; k < 8; ++k) base[offsets[k]] = colour;
    remainder = _mm256_add_epi32(remainder, part);
    const __m256i passed = _mm256_cmpgt_epi32(remainder, limit);
    remainder = _mm256_sub_epi32(remainder, _mm256_and_si256(passed, wrap));
    offset = _mm256_add_epi32(_mm256_add_epi32(offset, step), _mm256_and_si256(passed, extra));
  };
  i64 left = major + 1;
  for (; left >= 16; left -= 16) {
    round();
    round();
  }
  if (left >= 8) {
    round();
    left -= 8;
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), offset);
  for (i64 k = 0; k < left; ++k) base[offsets[k]] = colour;
}

VREL_END_AVX2
#endif

// Offsets of the vector walk are 32-bit.
inline bool fits_vector_walk(i64 major, i64 pitch) {
  return major < 65536 && (major + 16) * (pitch < 0 ? -pitch : pitch) < (i64{1} << 30);
}

template <bool MAJOR_X, int SX, int SY>
void draw_octant(uint8_t* p, uint8_t colour, i64 major, i64 minor, i64 pitch) {
  const i64 row_step = SY * pitch;
  if (MAJOR_X && major >= MIN_RUN * minor) {
    draw_runs<SX>(p, colour, major, minor, row_step);
    return;
  }
  const i64 major_step = MAJOR_X ? SX : row_step;
  const i64 minor_step = MAJOR_X ? row_step : SX;
#if defined(__x86_64__)
  if (major >= MIN_CARRY_WALK && vector_level() >= VectorLevel::avx2 &&
      fits_vector_walk(major, pitch)) {
    draw_walk_avx2(p, colour, major, minor, major_step, minor_step);
    return;
  }
#endif
  if (major >= MIN_CARRY_WALK && minor < major && major < 65536) {
    const uint64_t m = ~uint64_t{0} / static_cast<uint64_t>(major) + 1;
    const uint64_t step = static_cast<uint64_t>(minor) * m;
    uint64_t sum = static_cast<uint64_t>(major - (major + 1) / 2) * m;
    for (i64 left = major;; --left) {
      *p = colour;
      if (left == 0) return;
      const uint64_t before = sum;
      sum += step;
      p += major_step + (sum < before ? minor_step : 0);
    }
  }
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

using OctantRoutine = void (*)(uint8_t*, uint8_t, i64, i64, i64);

// Indexed by (4 if dx < 0) + (2 if dy < 0) + (1 if |dx| > |dy|).
constexpr OctantRoutine octant_routines[8] = {
    draw_octant<false, 1, 1>,  draw_octant<true, 1, 1>,
    draw_octant<false, 1, -1>, draw_octant<true, 1, -1>,
    draw_octant<false, -1, 1>, draw_octant<true, -1, 1>,
    draw_octant<false, -1, -1>, draw_octant<true, -1, -1>,
};

// The deltas and octant of a line, formed in 64 bits so that no end points
// can overflow them.
struct LineWalk {
  i64 major, minor;
  int sx, sy;
  bool major_x;
  int octant;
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
  w.octant = (dx < 0 ? 4 : 0) + (dy < 0 ? 2 : 0) + (w.major_x ? 1 : 0);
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
  const LineWalk w = measure_line(x1, y1, x2, y2);
  uint8_t* p = screen_line_start[y1] + x1;
  if (w.major >= MIN_CARRY_WALK) {
    octant_routines[w.octant](p, colour, w.major, w.minor, screen_y_inc);
    return;
  }
  // Short lines, the most common, in one loop: the steps of the octant are
  // set up front and taken through a mask, so neither the octant nor the
  // error term costs a mispredicted branch.
  const i64 row_step = w.sy * i64{screen_y_inc};
  const i64 major_step = w.major_x ? w.sx : row_step;
  const i64 minor_step = w.major_x ? row_step : w.sx;
  i64 e = (w.major + 1) / 2;
  for (i64 left = w.major;; --left) {
    *p = colour;
    if (left == 0) return;
    e -= w.minor;
    const i64 wrap = (e - 1) >> 63;  // all ones once e is zero or less
    e += w.major & wrap;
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
