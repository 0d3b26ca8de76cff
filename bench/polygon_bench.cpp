// Polygon fills on a 640 by 480 screen: 2000 random clockwise triangles per
// iteration, flat, Gouraud-shaded, textured and Gouraud-shaded textured,
// either spread over the whole screen (large) or within 24-pixel boxes (small,
// the size of most 3D faces). "vs_memset" is the time per iteration over
// that of memset writing the same number of pixels.
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "bench/clockwise_triangle.h"
#include "library/graphics/palette.h"
#include "library/graphics/polygon.h"
#include "library/graphics/screen.h"
#include "library/graphics/texture_spans.h"
#include "library/os/cpu_features.h"

namespace {

using namespace vrel;

// TRIANGLES sets both the number built per scene and the number drawn per iteration, so a scene's
// pixel total always matches one iteration's work.
constexpr int32_t WIDTH = 640, HEIGHT = 480, TRIANGLES = 2000;

enum class Kind { flat, gouraud, textured, gouraud_textured };
enum class Spread { large, small };

struct Scene {
  std::vector<PolygonVertex> vertices;  // three per triangle, linked
  int64_t pixels = 0;
};

// Serves twice: the fills draw into it as the active screen, and memset_seconds overwrites it
// afterwards as the target of its yardstick.
std::vector<uint8_t> screen_pixels(static_cast<size_t>(WIDTH) * HEIGHT);
std::vector<uint8_t> texels(64 * 64);
const TextureDescriptor texture{2, 64, texels.data()};

// The flag lets each benchmark call this on every run and pay for it once. Both call it before
// scene_for, whose scan conversion then runs with this screen active.
void set_up_screen() {
  static bool done = false;
  if (done) return;
  done = true;
  set_active_screen(assign_screen(WIDTH, HEIGHT, 0, screen_pixels.data()));
  std::mt19937 random(7);
  for (uint8_t& t : texels) t = static_cast<uint8_t>(random());
  for (int c = 0; c < 256; ++c) {
    // Exclusive-or gives every row its own shuffle of all 256 values, so c = 3 and i = 5 store 6.
    for (int i = 0; i < 256; ++i) colour_intensity[c][i] = static_cast<uint8_t>(c ^ i);
  }
}

// Builds a scene on its first request and keeps it for the life of the program. References into a
// std::map survive later insertions, so the one returned stays valid when the other spread is
// added.
const Scene& scene_for(Spread spread) {
  static std::map<Spread, Scene> scenes;
  auto found = scenes.find(spread);
  if (found != scenes.end()) return found->second;
  Scene& scene = scenes[spread];
  // Fixed seeds, one per spread, give the same triangles on every run, so timings can be compared.
  std::mt19937 random(spread == Spread::large ? 1 : 2);
  auto below = [&random](int32_t n) {
    return static_cast<int32_t>(random() % static_cast<uint32_t>(n));
  };
  // Sized in full before the loop: v points into this vector and the vertices are linked within
  // it, so it must not grow and move them later.
  scene.vertices.resize(3 * TRIANGLES);
  for (int t = 0; t < TRIANGLES; ++t) {
    PolygonVertex* v = &scene.vertices[3 * t];
    // Zero stands for no box, meaning the whole screen. A small triangle's corner x0 is at most
    // 615 and its offset at most 23, so x reaches 638 and stays on the screen.
    const int32_t box = spread == Spread::large ? 0 : 24;
    const int32_t x0 = box ? below(WIDTH - box) : 0, y0 = box ? below(HEIGHT - box) : 0;
    for (int k = 0; k < 3; ++k) {
      v[k] = PolygonVertex{};
      v[k].screen_x = x0 + below(box ? box : WIDTH);
      v[k].screen_y = y0 + below(box ? box : HEIGHT);
      // Texture coordinates carry 16 fraction bits: the largest draw, (64 << 16) - 1, is just
      // under 64 texels and so stays inside the 64 by 64 texture.
      v[k].u = below(64 << 16);
      v[k].v = below(64 << 16);
      // The shift drops one of the 32 random bits, so the signed intensity is never negative.
      v[k].intensity = static_cast<int32_t>(random() >> 1);
    }
    bench::link_clockwise(v);
    scan_convert_polygon(v);
    // scan_tables is shared and the next conversion overwrites it, so the rows are counted before
    // the loop moves on.
    for (int32_t y = scan_tables.scan_y_min; y <= scan_tables.scan_y_max; ++y) {
      const int32_t l = scan_tables.lhs_scan_x_crt[y], r = scan_tables.rhs_scan_x_crt[y];
      // Both ends are drawn, hence the 1: bounds 10 and 14 count 5 pixels, whichever side is
      // larger. Overlapping triangles count again, as they are also filled again.
      scene.pixels += (r > l ? r - l : l - r) + 1;
    }
  }
  return scene;
}

// This thread's processor time, so that a busy machine skews the ratio less.
double thread_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The best of several runs of memset over the same number of pixels.
double memset_seconds(int64_t pixels) {
  double best = 1e9;
  for (int run = 0; run < 20; ++run) {
    const double start = thread_seconds();
    // A scene can cover more pixels than the buffer's 307200, so the count is written in pieces:
    // 700000 becomes 307200, 307200 and 85600.
    for (int64_t left = pixels; left > 0; left -= static_cast<int64_t>(screen_pixels.size())) {
      const size_t n =
          static_cast<size_t>(std::min<int64_t>(left, static_cast<int64_t>(screen_pixels.size())));
      std::memset(screen_pixels.data(), run, n);
      // Keeps the compiler from dropping writes that nobody reads.
      benchmark::ClobberMemory();
    }
    best = std::min(best, thread_seconds() - start);
  }
  return best;
}

// There is no default case, so a new Kind needs its own line here or it draws nothing.
void fill(Kind kind, const PolygonVertex* v) {
  switch (kind) {
    case Kind::flat:
      return fill_polygon(v, 0x2A2A2A2A);
    case Kind::gouraud:
      return fill_gouraud_shaded_polygon(v, 0x2A2A2A2A);
    case Kind::textured:
      return fill_textured_polygon(v, texture);
    case Kind::gouraud_textured:
      return fill_gouraud_shaded_textured_polygon(v, texture);
  }
}

void polygon_fill(benchmark::State& state, Kind kind, Spread spread) {
  set_up_screen();
  const Scene& scene = scene_for(spread);
  // Taken after the screen and scene are ready, so that building them is not charged to the fills.
  const double start = thread_seconds();
  for (auto _ : state) {
    for (int t = 0; t < TRIANGLES; ++t) fill(kind, &scene.vertices[3 * t]);
    benchmark::ClobberMemory();
  }
  const double per_iteration = (thread_seconds() - start) / static_cast<double>(state.iterations());
  state.counters["pixels"] = static_cast<double>(scene.pixels);
  state.counters["pixel_rate"] = benchmark::Counter(
      static_cast<double>(scene.pixels) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  // Measured last, since it overwrites the screen. A fill of 6 ms against a memset of 2 ms reports
  // 3.
  state.counters["vs_memset"] = per_iteration / memset_seconds(scene.pixels);
}

// The small triangles' scan conversion alone (the bounds of a flat fill),
// at each vector level.
void polygon_scan_small(benchmark::State& state, VectorLevel level) {
  set_up_screen();
  const Scene& scene = scene_for(Spread::small);
  // Set after scene_for, so the scene is built at the level already in force and only the timed
  // conversions use this one.
  set_vector_level(level);
  for (auto _ : state) {
    for (int t = 0; t < TRIANGLES; ++t) scan_convert_polygon(&scene.vertices[3 * t]);
    benchmark::ClobberMemory();
  }
  // polygon_fill chooses no level itself, so without this the fills registered below would run at
  // whichever level was tested last.
  set_vector_level(best_vector_level());
  state.SetItemsProcessed(state.iterations() * TRIANGLES);
}

BENCHMARK_CAPTURE(polygon_scan_small, portable, VectorLevel::portable)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(polygon_scan_small, avx2, VectorLevel::avx2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(polygon_fill, flat_large, Kind::flat, Spread::large)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(polygon_fill, gouraud_large, Kind::gouraud, Spread::large)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(polygon_fill, textured_large, Kind::textured, Spread::large)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(polygon_fill, gouraud_textured_large, Kind::gouraud_textured, Spread::large)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(polygon_fill, flat_small, Kind::flat, Spread::small)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(polygon_fill, gouraud_small, Kind::gouraud, Spread::small)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(polygon_fill, textured_small, Kind::textured, Spread::small)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(polygon_fill, gouraud_textured_small, Kind::gouraud_textured, Spread::small)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
