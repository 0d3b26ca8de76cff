// Lines and circles on a 640 by 480 screen, each set beside the time memset
// takes to write the same number of pixels (the counter "x_memset": how many
// times slower than memset), and the fast routines beside their plain
// versions.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "library/graphics/circles.h"
#include "library/graphics/lines.h"
#include "library/graphics/screen.h"

namespace vrel {
namespace {

// Times line and circle drawing with Google Benchmark and relates each time to memset writing as
// many pixels. Each registered function only picks flags; line_benchmark or circle_benchmark then
// builds a fixed-seed set of shapes and counts its pixels, and run_against_memset times memset
// first and the drawing second. Everything writes to one shared pixel buffer, so the two timings
// touch the same memory.
constexpr int32_t width = 640, height = 480;
constexpr int line_count = 10000;
constexpr int circle_count = 1000;

std::vector<uint8_t>& bench_pixels() {
  static std::vector<uint8_t> pixels(std::size_t(width) * height);
  return pixels;
}

// Assigned on the first call only, and made active again on every call.
void use_bench_screen() {
  static Screen* screen = assign_screen(width, height, 0, bench_pixels().data());
  set_active_screen(screen);
}

uint32_t next_random(uint32_t* seed) {
  *seed = *seed * 1103515245u + 12345u;
  // Yields 0 to 32767 from the better-mixed upper bits; the caller's seed advances with each call.
  return (*seed >> 16) & 0x7fff;
}

struct Line {
  int32_t x1, y1, x2, y2;
};

// Lines anywhere on the screen, or short ones (up to 16 pixels), as maps and
// wire frames draw them.
std::vector<Line> make_lines(bool short_lines) {
  std::vector<Line> lines;
  uint32_t seed = short_lines ? 2 : 1;
  // Runs until enough lines are kept, since rejected candidates do not count.
  while (lines.size() < line_count) {
    Line l;
    l.x1 = int32_t(next_random(&seed) % width);
    l.y1 = int32_t(next_random(&seed) % height);
    if (short_lines) {
      // The remainder is 0 to 32, so each end lies -16 to 16 from the start on either axis.
      l.x2 = l.x1 + int32_t(next_random(&seed) % 33) - 16;
      l.y2 = l.y1 + int32_t(next_random(&seed) % 33) - 16;
      // Drops the whole candidate, start included, so no kept line needs clipping and line_pixels
      // matches what is drawn.
      if (l.x2 < 0 || l.x2 >= width || l.y2 < 0 || l.y2 >= height) continue;
    } else {
      l.x2 = int32_t(next_random(&seed) % width);
      l.y2 = int32_t(next_random(&seed) % height);
    }
    lines.push_back(l);
  }
  return lines;
}

int64_t line_pixels(const std::vector<Line>& lines) {
  int64_t n = 0;
  // Steps along the longer axis plus the first pixel: offsets of 16 and 3 give 17, and a line of
  // no length gives 1.
  for (const Line& l : lines) n += std::max(std::abs(l.x2 - l.x1), std::abs(l.y2 - l.y1)) + 1;
  return n;
}

struct Circle {
  int32_t x, y, r;
};

// Circles inside the screen, or centred anywhere so that most are clipped.
std::vector<Circle> make_circles(bool clipped) {
  std::vector<Circle> circles;
  uint32_t seed = clipped ? 4 : 3;
  while (circles.size() < circle_count) {
    Circle c;
    c.r = 1 + int32_t(next_random(&seed) % 100);
    // Centres range from -100 to 739 across and -100 to 579 down, and radii from 1 to 100.
    c.x = int32_t(next_random(&seed) % (width + 200)) - 100;
    c.y = int32_t(next_random(&seed) % (height + 200)) - 100;
    const bool inside = c.x - c.r >= 0 && c.x + c.r < width && c.y - c.r >= 0 &&
                        c.y + c.r < height;
    // Keeps only the kind asked for. The clipped set can hold circles wholly off the screen, such
    // as x = -100 with r = 50, which add no pixels.
    if (inside != clipped) circles.push_back(c);
  }
  return circles;
}

// Pixels the circles cover (discs) or light (outlines), each counted alone.
int64_t circle_pixels(const std::vector<Circle>& circles, bool discs) {
  use_bench_screen();
  int64_t n = 0;
  for (const Circle& c : circles) {
    // Clearing before each circle stops overlaps from hiding pixels. It is slow, but happens
    // before any timing starts.
    std::fill(bench_pixels().begin(), bench_pixels().end(), 0);
    if (discs) {
      // Every byte of the word is 1, so each covered pixel matches the count below, and one
      // written twice still counts once.
      fill_circle(0x01010101, c.x, c.y, c.r);
    } else {
      draw_circle(1, c.x, c.y, c.r);
    }
    n += std::count(bench_pixels().begin(), bench_pixels().end(), 1);
  }
  return n;
}

// Seconds memset takes to write `pixels` bytes as whole screen rows.
double memset_seconds(int64_t pixels) {
  using clock = std::chrono::steady_clock;
  uint8_t* base = bench_pixels().data();
  auto once = [&] {
    int64_t left = pixels;
    // Starts again at the top row when the count exceeds a screen: 307840 pixels are 480 full rows
    // and then row 0 once more. The last row may be partial.
    while (left > 0) {
      for (int32_t y = 0; y < height && left > 0; ++y) {
        const int64_t n = std::min<int64_t>(left, width);
        std::memset(base + std::size_t(y) * width, int(left & 0xff), std::size_t(n));
        left -= n;
      }
    }
    // Keeps the compiler from dropping writes that nothing reads.
    benchmark::ClobberMemory();
  };
  // An untimed first pass brings the buffer's pages and the cache into play.
  once();
  int reps = 0;
  const auto start = clock::now();
  // Repeats for at least 50 ms and averages, as a single pass may be too short for the clock.
  do {
    once();
    ++reps;
  } while (clock::now() - start < std::chrono::milliseconds(50));
  return std::chrono::duration<double>(clock::now() - start).count() / reps;
}

// Runs `draw` per iteration and reports its time over memset's for `pixels`.
template <typename Draw>
void run_against_memset(benchmark::State& state, int64_t pixels, Draw draw) {
  using clock = std::chrono::steady_clock;
  // Measured before the clock below starts, so its 50 ms stay out of the drawing time.
  const double baseline = memset_seconds(pixels);
  use_bench_screen();
  const auto start = clock::now();
  for (auto _ : state) {
    draw();
    benchmark::ClobberMemory();
  }
  // Read after the loop, when iterations() holds the completed count. If drawing takes 2 ms and
  // memset 0.5 ms, x_memset is 4.
  const double each =
      std::chrono::duration<double>(clock::now() - start).count() / double(state.iterations());
  state.counters["x_memset"] = each / baseline;
  state.counters["pixels"] = double(pixels);
  // Lets the library report pixels per second.
  state.SetItemsProcessed(state.iterations() * pixels);
}

// Both variants get identical lines because make_lines starts from a fixed seed.
void line_benchmark(benchmark::State& state, bool short_lines, bool reference) {
  const std::vector<Line> lines = make_lines(short_lines);
  run_against_memset(state, line_pixels(lines), [&] {
    // Declared inside the lambda, so every iteration starts from the same colour; it wraps after
    // 255.
    uint8_t colour = 1;
    for (const Line& l : lines) {
      if (reference) {
        draw_line_reference(colour++, l.x1, l.y1, l.x2, l.y2);
      } else {
        draw_line(colour++, l.x1, l.y1, l.x2, l.y2);
      }
    }
  });
}

// BENCHMARK takes a function of the state alone, so these wrappers fix the flags.
void lines_across_the_screen(benchmark::State& s) { line_benchmark(s, false, false); }
void lines_across_the_screen_reference(benchmark::State& s) { line_benchmark(s, false, true); }
void short_lines(benchmark::State& s) { line_benchmark(s, true, false); }
void short_lines_reference(benchmark::State& s) { line_benchmark(s, true, true); }
BENCHMARK(lines_across_the_screen);
BENCHMARK(lines_across_the_screen_reference);
BENCHMARK(short_lines);
BENCHMARK(short_lines_reference);

void circle_benchmark(benchmark::State& state, bool clipped, bool discs, bool reference) {
  const std::vector<Circle> circles = make_circles(clipped);
  run_against_memset(state, circle_pixels(circles, discs), [&] {
    uint8_t colour = 1;
    for (const Circle& c : circles) {
      ++colour;
      if (discs) {
        // Drawing is skipped when the conversion returns false. Otherwise draw_scan_lines, which
        // is given only a colour, uses the spans just converted, so the two calls must stay
        // paired.
        if (reference ? scan_convert_circle_reference(c.x, c.y, c.r)
                      : scan_convert_circle(c.x, c.y, c.r)) {
          // The multiplication repeats the byte four times: 0x2A becomes 0x2A2A2A2A.
          draw_scan_lines(colour * 0x01010101u);
        }
      } else if (reference) {
        draw_circle_reference(colour, c.x, c.y, c.r);
      } else {
        draw_circle(colour, c.x, c.y, c.r);
      }
    }
  });
}

void discs_inside(benchmark::State& s) { circle_benchmark(s, false, true, false); }
void discs_clipped(benchmark::State& s) { circle_benchmark(s, true, true, false); }
void discs_clipped_reference(benchmark::State& s) { circle_benchmark(s, true, true, true); }
void outlines_inside(benchmark::State& s) { circle_benchmark(s, false, false, false); }
void outlines_inside_reference(benchmark::State& s) { circle_benchmark(s, false, false, true); }
void outlines_clipped(benchmark::State& s) { circle_benchmark(s, true, false, false); }
BENCHMARK(discs_inside);
BENCHMARK(discs_clipped);
BENCHMARK(discs_clipped_reference);
BENCHMARK(outlines_inside);
BENCHMARK(outlines_inside_reference);
BENCHMARK(outlines_clipped);

}  // namespace
}  // namespace vrel
