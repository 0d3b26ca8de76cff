// The effects in a whole 640 by 480 frame of a sample theatre over a town
// with 100 tanks: their 100 shadows and a column of 2,000 smoke puffs, each
// with and without, counted in instructions where the system lets a process
// count its own. Under callgrind:
//   VREL_BENCH_DATA=<a built tree> valgrind --tool=callgrind
//     --toggle-collect='vrel::draw_3d_visual*' vrel-bench
//     --benchmark_filter='BM_EffectsFrame/shadows:1/puffs:2000$' --benchmark_min_time=0.001
#include <benchmark/benchmark.h>

#include <vector>

#include "bench/sample_theatre_bench.h"
#include "library/3dvisual/frame_driver.h"
#include "library/graphics/screen.h"
#include "tools/tests/sample_scene.h"

namespace vrel {
namespace {

void BM_EffectsFrame(benchmark::State& state) {
  initialise_3d_visual(bench::sample_theatre());
  std::vector<uint8_t> pixels;
  Screen* screen = test::set_up_effects_frame(pixels);
  if (state.range(0) == 0) {
    VisualConfig config = visual_configuration;
    config.flags &= ~VISUAL_FLAG_SHADOWS;
    set_3d_visual_configuration(config);
  }
  const Viewpoint eye = test::look_at_busiest_sector(300);
  test::place_effects_scene(eye, 100, static_cast<int>(state.range(1)));
  bench::draw_counted_frames(state, eye);
  test::remove_effects_scene();
  destroy_screen(screen);
}
BENCHMARK(BM_EffectsFrame)
    ->ArgsProduct({{0, 1}, {0, 2000}})
    ->ArgNames({"shadows", "puffs"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vrel
