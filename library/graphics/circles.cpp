// Circles from the integer midpoint generator: x' from 0 up, y' from the
// radius down, d = 3 - 2r; each step gives the row offsets x' (half-width
// y') and, when y' is about to drop, y' (half-width x').
//
// Every sum is formed in 64 bits, so any centre and radius of 32 bits is
// safe. A circle wholly inside the clip extent is drawn without a test; a
// clipped one is drawn by one of nine routines chosen by where its centre
// lies, each producing only the halves or quarter that can be visible,
// jumping over the steps that cannot reach the extent (the generator's state
// at any column has a closed form) and stopping when no later step can. So a
// clipped circle costs about the extent's size, whatever its radius.
#include "library/graphics/circles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "library/graphics/polygon_range_check.h"
#include "library/graphics/screen.h"

namespace vrel {

namespace {

using i64 = int64_t;

// The clip extent and the centre, widened once.
struct CircleFrame {
  i64 cx, cy, r;
  i64 x_min, y_min, x_max, y_max;
};

CircleFrame make_frame(int32_t x, int32_t y, int32_t radius) {
  return {x, y, radius, screen_x_min, screen_y_min, screen_x_max, screen_y_max};
}

bool box_outside(const CircleFrame& f) {
  return f.cx - f.r > f.x_max || f.cx + f.r < f.x_min || f.cy - f.r > f.y_max ||
         f.cy + f.r < f.y_min;
}

bool box_inside(const CircleFrame& f) {
  return f.cx - f.r >= f.x_min && f.cx + f.r <= f.x_max && f.cy - f.r >= f.y_min &&
         f.cy + f.r <= f.y_max;
}

// (8 if above) + (4 if below) + (2 if right) + (1 if left) of the extent.
int centre_position(const CircleFrame& f) {
  return (f.cy < f.y_min ? 8 : 0) + (f.cy > f.y_max ? 4 : 0) + (f.cx > f.x_max ? 2 : 0) +
         (f.cx < f.x_min ? 1 : 0);
}

// Offsets from the centre at which the produced sides meet the extent:
// [near, far] along one axis, for a centre at c and an extent lo..hi.
struct OffsetWindow {
  i64 near, far;
};

OffsetWindow offset_window(i64 c, i64 lo, i64 hi) {
  if (c < lo) return {lo - c, hi - c};
  if (c > hi) return {c - hi, c - lo};
  return {0, std::max(c - lo, hi - c)};
}

// The generator's y' at column x', in closed form: the largest y with
// y (y - 1) <= r^2 - x'^2 - 1. It holds at every column up to and including
// the first one after y' - x' last was 2 or more, which
// generator_state_valid tells.
i64 generator_y(i64 r, i64 x) {
  const i64 m = r * r - x * x - 1;
  if (m < 0) return 0;
  i64 y = static_cast<i64>(std::sqrt(static_cast<long double>(m)));
  while ((y + 1) * y <= m) ++y;
  while (y > 0 && y * (y - 1) > m) --y;
  return y;
}

bool generator_state_valid(i64 r, i64 x) {
  return x == 0 || generator_y(r, x - 1) - (x - 1) >= 2;
}

// The first column at which y' is t or less.
i64 column_where_y_reaches(i64 r, i64 t) {
  if (t < 0) return r + 1;
  const i64 q = r * r - 1 - t * (t + 1);
  if (q < 0) return 0;
  i64 x = static_cast<i64>(std::sqrt(static_cast<long double>(q)));
  while (x * x > q) --x;
  while ((x + 1) * (x + 1) <= q) ++x;
  return x + 1;
}

// Steps skipped at a time below this are walked instead: a jump costs a few
// square roots.
constexpr i64 MIN_JUMP = 16;

// Moves the generator to column `target`, or as far toward it as the closed
// form holds.
void jump_generator(i64 r, i64 target, i64* xo, i64* yo, i64* d) {
  if (!generator_state_valid(r, target)) {
    i64 lo = *xo, hi = target;  // lo valid, hi not
    while (hi - lo > 1) {
      const i64 mid = lo + (hi - lo) / 2;
      (generator_state_valid(r, mid) ? lo : hi) = mid;
    }
    target = lo;
  }
  if (target <= *xo) return;
  const i64 y = generator_y(r, target);
  *xo = target;
  *yo = y;
  const __int128 x1 = target + 1;
  *d = static_cast<i64>(2 * x1 * x1 + __int128{y} * y + __int128{y - 1} * (y - 1) -
                        2 * __int128{r} * r);
}

// What a clipped circle can still draw. Step (x', y') gives the pair of
// offsets "A" (column x', row y') and "B" (row x', column y') on both sides
// produced; later steps have x' no smaller and y' no larger, so each pair
// becomes possible at a column that can be computed and, once it has passed
// its window, stays impossible. A disc's span at row offset x' is y' wide
// and at row offset y' is x' wide, so it may reach beyond the far column.
struct StepPlan {
  OffsetWindow rows, cols;
  bool spans;  // disc rows rather than outline points
  // Where y' first comes down to the far row and (outlines) the far column.
  i64 rows_reached, cols_reached;

  StepPlan(const CircleFrame& f, bool disc)
      : rows(offset_window(f.cy, f.y_min, f.y_max)),
        cols(offset_window(f.cx, f.x_min, f.x_max)),
        spans(disc),
        rows_reached(column_where_y_reaches(f.r, rows.far)),
        cols_reached(disc ? 0 : column_where_y_reaches(f.r, cols.far)) {}

  // The next column at which a step can draw, at or after x'; -1 when no
  // step can.
  i64 next_column(i64 xo, i64 yo) const {
    constexpr i64 none = INT64_MAX;
    if (xo > rows.far || (!spans && xo > cols.far)) return -1;
    i64 a = none, b = none;
    if (yo >= rows.near) a = std::max({xo, cols.near, yo > rows.far ? rows_reached : xo});
    if (yo >= cols.near) {
      b = std::max({xo, rows.near, !spans && yo > cols.far ? cols_reached : xo});
    }
    const i64 next = std::min(a, b);
    return next == none ? -1 : next;
  }
};

// The generator. `step(x', y', drop)` is called once per step with drop set
// when the step also moves y' down. With a plan, steps that cannot draw are
// jumped over and the walk stops when none can.
template <typename Step>
inline void run_midpoint(i64 r, Step step, const StepPlan* plan = nullptr) {
  i64 xo = 0, yo = r, d = 3 - 2 * r;
  while (xo <= yo) {
    if (plan) {
      const i64 next = plan->next_column(xo, yo);
      if (next < 0) return;
      if (next - xo >= MIN_JUMP) {
        jump_generator(r, next, &xo, &yo, &d);
        if (xo > yo) return;
      }
    }
    const bool drop = d >= 0;
    step(xo, yo, drop);
    if (drop) {
      d += 4 * (xo - yo) + 10;
      --yo;
    } else {
      d += 4 * xo + 6;
    }
    ++xo;
  }
}

inline void write_row(i64 row, i64 lhs, i64 rhs) {
  VREL_RANGE_CHECK(row >= 0 && row < SCAN_TABLE_ROWS);
  scan_tables.lhs_scan_x_crt[row] = static_cast<int32_t>(lhs);
  scan_tables.rhs_scan_x_crt[row] = static_cast<int32_t>(rhs);
}

// A disc wholly inside the extent.
void scan_disc_inside(const CircleFrame& f) {
  const i64 cx = f.cx, cy = f.cy;
  run_midpoint(
      f.r,
      [&](i64 xo, i64 yo, bool drop) {
        write_row(cy + xo, cx - yo, cx + yo);
        write_row(cy - xo, cx - yo, cx + yo);
        if (drop) {
          write_row(cy + yo, cx - xo, cx + xo);
          write_row(cy - yo, cx - xo, cx + xo);
        }
      });
  scan_tables.scan_y_min = static_cast<int32_t>(cy - f.r);
  scan_tables.scan_y_max = static_cast<int32_t>(cy + f.r);
}

// A clipped disc: UP and DOWN say whether rows above and below the centre
// can be visible. Spans never narrow when a row is written again, so a row
// is written only once its clipped span is non-empty, and the rows kept are
// one unbroken run.
template <bool UP, bool DOWN>
int32_t scan_disc_clipped(const CircleFrame& f) {
  const StepPlan plan(f, true);
  i64 kept_min = f.y_max + 1, kept_max = f.y_min - 1;
  auto put = [&](i64 row, i64 half) {
    if (row < f.y_min || row > f.y_max) return;
    const i64 lhs = std::max(f.cx - half, f.x_min), rhs = std::min(f.cx + half, f.x_max);
    if (lhs > rhs) return;
    write_row(row, lhs, rhs);
    kept_min = std::min(kept_min, row);
    kept_max = std::max(kept_max, row);
  };
  auto put_pair = [&](i64 offset, i64 half) {
    if constexpr (UP) put(f.cy - offset, half);
    if constexpr (DOWN) put(f.cy + offset, half);
  };
  run_midpoint(
      f.r,
      [&](i64 xo, i64 yo, bool drop) {
        put_pair(xo, yo);
        if (drop) put_pair(yo, xo);
      },
      &plan);
  if (kept_min > kept_max) return 0;
  scan_tables.scan_y_min = static_cast<int32_t>(kept_min);
  scan_tables.scan_y_max = static_cast<int32_t>(kept_max);
  return 1;
}

using DiscRoutine = int32_t (*)(const CircleFrame&);

// By centre_position; impossible combinations draw nothing.
constexpr DiscRoutine disc_routines[16] = {
    scan_disc_clipped<true, true>,   // inside
    scan_disc_clipped<true, true>,   // left
    scan_disc_clipped<true, true>,   // right
    nullptr,
    scan_disc_clipped<true, false>,  // below
    scan_disc_clipped<true, false>,  // below-left
    scan_disc_clipped<true, false>,  // below-right
    nullptr,
    scan_disc_clipped<false, true>,  // above
    scan_disc_clipped<false, true>,  // above-left
    scan_disc_clipped<false, true>,  // above-right
    nullptr, nullptr, nullptr, nullptr, nullptr,
};

inline void put_pixel(i64 x, i64 y, uint8_t colour) {
  VREL_RANGE_CHECK(x >= 0 && x < screen_width && y >= 0 && y < screen_height &&
                   y < MAX_SCREEN_ROWS);
  screen_line_start[y][x] = colour;
}

// The eight points of a step: (cx +- x', cy +- y') and (cx +- y', cy +- x').
template <bool CLIPPED, bool UP, bool DOWN, bool LEFT, bool RIGHT>
void draw_outline(const CircleFrame& f, uint8_t colour) {
  auto put = [&](i64 x, i64 y) {
    if constexpr (CLIPPED) {
      if (x < f.x_min || x > f.x_max || y < f.y_min || y > f.y_max) return;
    }
    put_pixel(x, y, colour);
  };
  auto put_four = [&](i64 col, i64 row) {
    if constexpr (LEFT && UP) put(f.cx - col, f.cy - row);
    if constexpr (RIGHT && UP) put(f.cx + col, f.cy - row);
    if constexpr (LEFT && DOWN) put(f.cx - col, f.cy + row);
    if constexpr (RIGHT && DOWN) put(f.cx + col, f.cy + row);
  };
  auto step = [&](i64 xo, i64 yo, bool) {
    put_four(xo, yo);
    put_four(yo, xo);
  };
  if constexpr (CLIPPED) {
    const StepPlan plan(f, false);
    run_midpoint(f.r, step, &plan);
  } else {
    run_midpoint(f.r, step);
  }
}

using OutlineRoutine = void (*)(const CircleFrame&, uint8_t);

constexpr OutlineRoutine outline_routines[16] = {
    draw_outline<true, true, true, true, true>,    // inside
    draw_outline<true, true, true, false, true>,   // left
    draw_outline<true, true, true, true, false>,   // right
    nullptr,
    draw_outline<true, true, false, true, true>,   // below
    draw_outline<true, true, false, false, true>,  // below-left
    draw_outline<true, true, false, true, false>,  // below-right
    nullptr,
    draw_outline<true, false, true, true, true>,   // above
    draw_outline<true, false, true, false, true>,  // above-left
    draw_outline<true, false, true, true, false>,  // above-right
    nullptr, nullptr, nullptr, nullptr, nullptr,
};

}  // namespace

int32_t scan_convert_circle(int32_t x, int32_t y, int32_t radius) {
  if (radius <= 0) return 0;
  const CircleFrame f = make_frame(x, y, radius);
  if (box_outside(f)) return 0;
  if (box_inside(f)) {
    scan_disc_inside(f);
    return 1;
  }
  const DiscRoutine routine = disc_routines[centre_position(f)];
  return routine ? routine(f) : 0;
}

void fill_circle(FillPattern pattern, int32_t x, int32_t y, int32_t radius) {
  if (scan_convert_circle(x, y, radius)) draw_scan_lines(pattern);
}

void fill_coarse_meshed_circle(uint32_t colour, int32_t x, int32_t y, int32_t radius) {
  if (scan_convert_circle(x, y, radius)) draw_coarse_meshed_scan_lines(colour);
}

void fill_translucent_circle(const ColourMap& map, int32_t x, int32_t y, int32_t radius) {
  if (scan_convert_circle(x, y, radius)) draw_translucent_scan_lines(map);
}

void draw_circle(uint8_t colour, int32_t x, int32_t y, int32_t radius) {
  if (radius <= 0) return;
  const CircleFrame f = make_frame(x, y, radius);
  if (box_outside(f)) return;
  if (box_inside(f)) {
    draw_outline<false, true, true, true, true>(f, colour);
    return;
  }
  const OutlineRoutine routine = outline_routines[centre_position(f)];
  if (routine) routine(f, colour);
}

// The generator run to the end, every row kept in a list (a later write
// wins), then cut to the extent as a whole.
int32_t scan_convert_circle_reference(int32_t x, int32_t y, int32_t radius) {
  if (radius <= 0) return 0;
  const CircleFrame f = make_frame(x, y, radius);
  std::vector<i64> half(static_cast<size_t>(f.r) + 1, -1);  // by row offset
  run_midpoint(
      f.r,
      [&](i64 xo, i64 yo, bool drop) {
        half[static_cast<size_t>(xo)] = yo;
        if (drop) half[static_cast<size_t>(yo)] = xo;
      });
  i64 first = -1, last = -1;
  for (i64 row = f.cy - f.r; row <= f.cy + f.r; ++row) {
    if (row < f.y_min || row > f.y_max) continue;
    const i64 h = half[static_cast<size_t>(row < f.cy ? f.cy - row : row - f.cy)];
    const i64 lhs = std::max(f.cx - h, f.x_min), rhs = std::min(f.cx + h, f.x_max);
    if (lhs > rhs) continue;
    write_row(row, lhs, rhs);
    if (first < 0) first = row;
    last = row;
  }
  if (first < 0) return 0;
  scan_tables.scan_y_min = static_cast<int32_t>(first);
  scan_tables.scan_y_max = static_cast<int32_t>(last);
  return 1;
}

void draw_circle_reference(uint8_t colour, int32_t x, int32_t y, int32_t radius) {
  if (radius <= 0) return;
  const CircleFrame f = make_frame(x, y, radius);
  auto put = [&](i64 px, i64 py) {
    if (px >= f.x_min && px <= f.x_max && py >= f.y_min && py <= f.y_max) {
      put_pixel(px, py, colour);
    }
  };
  run_midpoint(
      f.r,
      [&](i64 xo, i64 yo, bool) {
        for (int sx = -1; sx <= 1; sx += 2) {
          for (int sy = -1; sy <= 1; sy += 2) {
            put(f.cx + sx * xo, f.cy + sy * yo);
            put(f.cx + sx * yo, f.cy + sy * xo);
          }
        }
      });
}

}  // namespace vrel
