// Clipping and projecting 10,000 random eye-space triangles against the view
// (a third inside, a third crossing the view's edges, a third outside or
// behind), beside a plain projection of the same vertices without clipping.
// The counter "ns_per_triangle" is the time per triangle.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "library/3dvisual/clip_3d.h"
#include "library/3dvisual/view_core.h"
#include "library/graphics/screen.h"

namespace {

using namespace vrel;

constexpr int TRIANGLES = 10000;

struct Triangles {
  std::vector<PolygonVertex> vertices;  // three per triangle
};

const Triangles& triangles() {
  static Triangles t;
  if (!t.vertices.empty()) return t;
  std::mt19937 random(3);
  std::uniform_int_distribution<int32_t> near(-3000, 3000), depth(10, 20000), far(-40000, 40000);
  t.vertices.resize(3 * TRIANGLES);
  for (int i = 0; i < TRIANGLES; ++i) {
    const int kind = i % 3;
    // Inside; on a side edge of the view; anywhere around (mostly outside or behind).
    const int32_t cy = kind == 2 ? far(random) : depth(random) + 4000;
    const int32_t side = (random() & 1) ? cy : -cy;
    const int32_t cx = kind == 0 ? near(random) / 4 : kind == 1 ? side : far(random);
    const int32_t cz = kind == 2 ? far(random) / 2 : near(random) / 4;
    for (int k = 0; k < 3; ++k) {
      PolygonVertex& v = t.vertices[3 * i + k];
      v.x = cx + near(random) / (kind == 0 ? 4 : 1);
      v.y = cy + near(random) / 4;
      v.z = scale_eye_z(cz + near(random) / (kind == 0 ? 4 : 1));
      v.outcode = get_3d_outcode(v.x, v.y, v.z);
    }
  }
  return t;
}

void set_up() {
  static std::vector<uint8_t> pixels(640 * 480);
  static bool done = false;
  if (done) return;
  done = true;
  set_active_screen(assign_screen(640, 480, 0, pixels.data()));
  set_3d_viewport(0, 0, 640, 480);
}

void clip_and_project(benchmark::State& state) {
  set_up();
  std::vector<PolygonVertex> work = triangles().vertices;
  int64_t visible = 0;
  for (auto _ : state) {
    for (int i = 0; i < TRIANGLES; ++i) {
      PolygonVertex* v = &work[3 * i];
      const uint32_t all = v[0].outcode & v[1].outcode & v[2].outcode;
      const uint32_t any = v[0].outcode | v[1].outcode | v[2].outcode;
      if (all) continue;
      v[0].next = &v[1];
      v[1].next = &v[2];
      v[2].next = nullptr;
      if (!any) {
        for (int k = 0; k < 3; ++k) project_3d_vertex(&v[k]);
        benchmark::DoNotOptimize(v);
        ++visible;
        continue;
      }
      PolygonVertex* out = clip_raw_3d_polygon(any, &v[0], &v[2], vertex_buffer);
      benchmark::DoNotOptimize(out);
      visible += out != nullptr;
    }
  }
  state.counters["ns_per_triangle"] = benchmark::Counter(
      double(state.iterations()) * TRIANGLES,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["visible"] = double(visible) / double(state.iterations());
}
BENCHMARK(clip_and_project)->Unit(benchmark::kMicrosecond);

// Only the triangles that cross the view's edges: the clipper's own cost.
void clip_crossing_only(benchmark::State& state) {
  set_up();
  std::vector<PolygonVertex> work;
  for (int i = 0; i < TRIANGLES; ++i) {
    const PolygonVertex* v = &triangles().vertices[3 * i];
    const uint32_t all = v[0].outcode & v[1].outcode & v[2].outcode;
    const uint32_t any = v[0].outcode | v[1].outcode | v[2].outcode;
    if (any && !all) work.insert(work.end(), v, v + 3);
  }
  const int crossing = static_cast<int>(work.size() / 3);
  for (auto _ : state) {
    for (int i = 0; i < crossing; ++i) {
      PolygonVertex* v = &work[3 * i];
      v[0].next = &v[1];
      v[1].next = &v[2];
      v[2].next = nullptr;
      PolygonVertex* out = clip_raw_3d_polygon(v[0].outcode | v[1].outcode | v[2].outcode, &v[0],
                                               &v[2], vertex_buffer);
      benchmark::DoNotOptimize(out);
    }
  }
  state.counters["ns_per_triangle"] = benchmark::Counter(
      double(state.iterations()) * crossing,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["crossing"] = crossing;
}
BENCHMARK(clip_crossing_only)->Unit(benchmark::kMicrosecond);

// The same vertices projected without any test (points behind the eye give
// nonsense, which is the point: no clipping).
void project_only(benchmark::State& state) {
  set_up();
  std::vector<PolygonVertex> work = triangles().vertices;
  for (auto& v : work) {
    if (v.y <= 0) v.y = 1;
  }
  for (auto _ : state) {
    for (auto& v : work) project_3d_vertex(&v);
    benchmark::DoNotOptimize(work.data());
  }
  state.counters["ns_per_triangle"] = benchmark::Counter(
      double(state.iterations()) * TRIANGLES,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(project_only)->Unit(benchmark::kMicrosecond);

}  // namespace
